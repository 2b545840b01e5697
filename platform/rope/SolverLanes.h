// Lane helpers of the rope solver (internal): floats side by side in the processor's vector
// lanes (SSE, AVX or NEON through the compiler's vector types). A row of a block holds eight
// lanes (four ropes, each folded in two): its positions are the eight x, then the eight y, then
// the eight z. The wide build takes a row as one eight-lane vector, the baseline as two of four.
// Eight-lane values are only ever passed between inlined helpers (the library is built with
// -Wno-psabi).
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
// The halves of an eight.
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
// Four lanes from p.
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

template <class V>
struct Width;
template <>
struct Width<F4> {
  using Mask = I4;
};
template <>
struct Width<F8> {
  using Mask = I8;
};

// A row: kRowLanes lanes of x, then of y, then of z. V is the vector its work goes in (F8, the
// whole row, or F4, half of it); p points at the vector's first lane of x.
constexpr int kRowLanes = 8;
template <class V>
[[gnu::always_inline]] inline V LoadV(const float* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
[[gnu::always_inline]] inline typename Width<V>::Mask LoadMask(const int* p) {
  typename Width<V>::Mask v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
[[gnu::always_inline]] inline void StoreV(float* p, V v) {
  std::memcpy(p, &v, sizeof v);
}
template <class V>
[[gnu::always_inline]] inline Three<V> LoadRowV(const float* p) {
  return {LoadV<V>(p), LoadV<V>(p + kRowLanes), LoadV<V>(p + 2 * kRowLanes)};
}
template <class V>
[[gnu::always_inline]] inline void StoreRowV(float* p, const Three<V>& v) {
  StoreV(p, v.x);
  StoreV(p + kRowLanes, v.y);
  StoreV(p + 2 * kRowLanes, v.z);
}
// One lane's point at `slot` (row * 3 * kRowLanes + lane) of the rows from `rows`.
[[gnu::always_inline]] inline void PutLane(float* rows, int slot, const glm::vec3& v) {
  rows[slot] = v.x;
  rows[slot + kRowLanes] = v.y;
  rows[slot + 2 * kRowLanes] = v.z;
}
[[gnu::always_inline]] inline glm::vec3 GetLane(const float* rows, int slot) {
  return {rows[slot], rows[slot + kRowLanes], rows[slot + 2 * kRowLanes]};
}
// Each lane's point at its slot (the first where that is negative).
template <class V>
[[gnu::always_inline]] inline Three<V> GatherSlots(const float* rows,
                                                   const typename Width<V>::Mask& slots) {
  Three<V> out;
  for (std::size_t l = 0; l < sizeof(V) / sizeof(float); ++l) {
    const float* at = rows + std::max(slots[l], 0);
    out.x[l] = at[0];
    out.y[l] = at[kRowLanes];
    out.z[l] = at[2 * kRowLanes];
  }
  return out;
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

}  // namespace rope::lanes
