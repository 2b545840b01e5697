// Lane helpers of the rope solver (internal): floats side by side in the processor's vector
// lanes (SSE, AVX or NEON through the compiler's vector types). Four lanes hold one row of a
// block (a particle of each of four ropes); eight hold two rows at once, for passes whose rows
// do not depend on each other. Eight-lane values are only ever passed between inlined helpers
// (the library is built with -Wno-psabi): without AVX the compiler splits them in two.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include <glm/vec3.hpp>

#if defined(__SSE__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace rope::lanes {

using F4 = float __attribute__((vector_size(16)));
using I4 = int __attribute__((vector_size(16)));
using F8 = float __attribute__((vector_size(32)));
using I8 = int __attribute__((vector_size(32)));

template <class V>
struct Three {
  V x, y, z;
};
using Four = Three<F4>;
using Eight = Three<F8>;

template <class V>
[[gnu::always_inline]] inline Three<V> operator-(const Three<V>& a, const Three<V>& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template <class V>
[[gnu::always_inline]] inline Three<V> operator+(const Three<V>& a, const Three<V>& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <class V>
[[gnu::always_inline]] inline Three<V> operator*(const Three<V>& a, V s) {
  return {a.x * s, a.y * s, a.z * s};
}
template <class V>
[[gnu::always_inline]] inline Three<V> operator*(const Three<V>& a, float s) {
  return a * (V{} + s);
}
template <class V>
[[gnu::always_inline]] inline V Dot(const Three<V>& a, const Three<V>& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
[[gnu::always_inline]] inline F4 Clamp01(F4 v) {
  const F4 zero{}, one = zero + 1.0f;
  return v < zero ? zero : (one < v ? one : v);
}
template <class V, class M>
[[gnu::always_inline]] inline Three<V> Select(M m, const Three<V>& a, const Three<V>& b) {
  return {m ? a.x : b.x, m ? a.y : b.y, m ? a.z : b.z};
}
template <class V = F4>
[[gnu::always_inline]] inline Three<V> Splat(const glm::vec3& v) {
  return {V{} + v.x, V{} + v.y, V{} + v.z};
}
[[gnu::always_inline]] inline F4 Abs(F4 v) {  // the sign bit cleared, without a branch
  return reinterpret_cast<F4>(reinterpret_cast<I4>(v) & (I4{} + 0x7fffffff));
}
[[gnu::always_inline]] inline F8 Abs(F8 v) {
  return reinterpret_cast<F8>(reinterpret_cast<I8>(v) & (I8{} + 0x7fffffff));
}
template <class V>
[[gnu::always_inline]] inline V Sqrt(V v) {
  for (std::size_t l = 0; l < sizeof(V) / sizeof(float); ++l)
    v[l] = std::sqrt(v[l]);
  return v;
}
// Two fours as one eight, and back.
[[gnu::always_inline]] inline F8 Cat(F4 a, F4 b) {
  return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
}
[[gnu::always_inline]] inline I8 Cat(I4 a, I4 b) {
  return __builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7);
}
[[gnu::always_inline]] inline F4 Low(F8 v) {
  return __builtin_shufflevector(v, v, 0, 1, 2, 3);
}
[[gnu::always_inline]] inline F4 High(F8 v) {
  return __builtin_shufflevector(v, v, 4, 5, 6, 7);
}
[[gnu::always_inline]] inline I4 Low(I8 v) {
  return __builtin_shufflevector(v, v, 0, 1, 2, 3);
}
[[gnu::always_inline]] inline I4 High(I8 v) {
  return __builtin_shufflevector(v, v, 4, 5, 6, 7);
}
// Four lanes of a, then four of b.
[[gnu::always_inline]] inline I8 Halves(int a, int b) {
  return I8{a, a, a, a, b, b, b, b};
}

// A row of four: x, y, z of the four lanes, 12 floats.
[[gnu::always_inline]] inline F4 LoadLane(const float* p) {
  F4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline I4 LoadLane(const int* p) {
  I4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void StoreLane(float* p, F4 v) {
  std::memcpy(p, &v, sizeof v);
}
[[gnu::always_inline]] inline Four LoadRow(const float* p) {
  return {LoadLane(p), LoadLane(p + 4), LoadLane(p + 8)};
}
[[gnu::always_inline]] inline void StoreRow(float* p, const Four& v) {
  StoreLane(p, v.x);
  StoreLane(p + 4, v.y);
  StoreLane(p + 8, v.z);
}
// The lanes at p and at p + stride as one eight (two rows, or two triples' rows).
[[gnu::always_inline]] inline F8 LoadLanes(const float* p, std::ptrdiff_t stride) {
  return Cat(LoadLane(p), LoadLane(p + stride));
}
[[gnu::always_inline]] inline I8 LoadLanes(const int* p, std::ptrdiff_t stride) {
  return Cat(LoadLane(p), LoadLane(p + stride));
}
[[gnu::always_inline]] inline void StoreLanes(float* p, std::ptrdiff_t stride, F8 v) {
  StoreLane(p, Low(v));
  StoreLane(p + stride, High(v));
}
[[gnu::always_inline]] inline Eight LoadRows(const float* p, std::ptrdiff_t stride) {
  return {LoadLanes(p, stride), LoadLanes(p + 4, stride), LoadLanes(p + 8, stride)};
}
[[gnu::always_inline]] inline void StoreRows(float* p, std::ptrdiff_t stride, const Eight& v) {
  StoreLanes(p, stride, v.x);
  StoreLanes(p + 4, stride, v.y);
  StoreLanes(p + 8, stride, v.z);
}
// The same for a pass written once for either width: V is F4 (one row, the stride unused) or
// F8 (two rows, the second at p + stride).
template <class V>
struct Width;
template <>
struct Width<F4> {
  using Mask = I4;
  static constexpr int kRows = 1;
  static F4 Load(const float* p, std::ptrdiff_t) { return LoadLane(p); }
  static I4 Load(const int* p, std::ptrdiff_t) { return LoadLane(p); }
  static void Store(float* p, std::ptrdiff_t, F4 v) { StoreLane(p, v); }
  static F4 Both(F4 v) { return v; }  // the four lanes in each row
  static I4 Both(I4 v) { return v; }
  static I4 Rows(int a, int) { return I4{} + a; }  // a in the first row, b in the second
};
template <>
struct Width<F8> {
  using Mask = I8;
  static constexpr int kRows = 2;
  static F8 Load(const float* p, std::ptrdiff_t stride) { return LoadLanes(p, stride); }
  static I8 Load(const int* p, std::ptrdiff_t stride) { return LoadLanes(p, stride); }
  static void Store(float* p, std::ptrdiff_t stride, F8 v) { StoreLanes(p, stride, v); }
  static F8 Both(F4 v) { return Cat(v, v); }
  static I8 Both(I4 v) { return Cat(v, v); }
  static I8 Rows(int a, int b) { return Halves(a, b); }
};
template <class V>
[[gnu::always_inline]] inline Three<V> LoadRowsAs(const float* p, std::ptrdiff_t stride) {
  return {Width<V>::Load(p, stride), Width<V>::Load(p + 4, stride), Width<V>::Load(p + 8, stride)};
}
template <class V>
[[gnu::always_inline]] inline void StoreRowsAs(float* p, std::ptrdiff_t stride, const Three<V>& v) {
  Width<V>::Store(p, stride, v.x);
  Width<V>::Store(p + 4, stride, v.y);
  Width<V>::Store(p + 8, stride, v.z);
}

// Rows r[0..3] of a four by four block as its columns c[0..3].
[[gnu::always_inline]] inline void Transpose(const F4 (&r)[4], F4 (&c)[4]) {
  const F4 lo01 = __builtin_shufflevector(r[0], r[1], 0, 4, 1, 5);
  const F4 lo23 = __builtin_shufflevector(r[2], r[3], 0, 4, 1, 5);
  const F4 hi01 = __builtin_shufflevector(r[0], r[1], 2, 6, 3, 7);
  const F4 hi23 = __builtin_shufflevector(r[2], r[3], 2, 6, 3, 7);
  c[0] = __builtin_shufflevector(lo01, lo23, 0, 1, 4, 5);
  c[1] = __builtin_shufflevector(lo01, lo23, 2, 3, 6, 7);
  c[2] = __builtin_shufflevector(hi01, hi23, 0, 1, 4, 5);
  c[3] = __builtin_shufflevector(hi01, hi23, 2, 3, 6, 7);
}

// The lanes set, as bits from the first lane up.
[[gnu::always_inline]] inline unsigned Bits(I4 m) {
#if defined(__SSE__)
  return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(reinterpret_cast<__m128i>(m))));
#else
  unsigned bits = 0;
  for (int l = 0; l < 4; ++l)
    bits |= m[l] ? 1u << l : 0u;
  return bits;
#endif
}
[[gnu::always_inline]] inline unsigned Bits(I8 m) {
  return Bits(Low(m)) | Bits(High(m)) << 4;
}
// Whether any lane is set, for passes that most rows skip.
[[gnu::always_inline]] inline bool Any(I4 m) {
  return Bits(m) != 0;
}
[[gnu::always_inline]] inline bool Any(I8 m) {
  return Any(Low(m) | High(m));
}
[[gnu::always_inline]] inline void PutLane(float* row, int l, const glm::vec3& v) {
  row[l] = v.x;
  row[4 + l] = v.y;
  row[8 + l] = v.z;
}
[[gnu::always_inline]] inline glm::vec3 GetLane(const float* row, int l) {
  return {row[l], row[4 + l], row[8 + l]};
}
// Lane l of row rows[l] (row 0 where that is negative).
[[gnu::always_inline]] inline Four Gather(const float* X, I4 rows) {
  Four out;
  for (int l = 0; l < 4; ++l) {
    const float* row = X + std::max(rows[l], 0) * 12;
    out.x[l] = row[l];
    out.y[l] = row[4 + l];
    out.z[l] = row[8 + l];
  }
  return out;
}
[[gnu::always_inline]] inline Eight Gather(const float* X, I8 rows) {
  const Four a = Gather(X, Low(rows)), b = Gather(X, High(rows));
  return {Cat(a.x, b.x), Cat(a.y, b.y), Cat(a.z, b.z)};
}

}  // namespace rope::lanes
