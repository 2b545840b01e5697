// Lane helpers of the rope solver (internal): four floats side by side in the processor's
// vector lanes (SSE or NEON through the compiler's vector types).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/vec3.hpp>

#if defined(__SSE__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace rope::lanes {

using F4 = float __attribute__((vector_size(16)));

struct Four {
  F4 x, y, z;
};

[[gnu::always_inline]] inline Four operator-(const Four& a, const Four& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
[[gnu::always_inline]] inline Four operator+(const Four& a, const Four& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
[[gnu::always_inline]] inline Four operator*(const Four& a, F4 s) {
  return {a.x * s, a.y * s, a.z * s};
}
[[gnu::always_inline]] inline F4 Dot(const Four& a, const Four& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
[[gnu::always_inline]] inline F4 Clamp01(F4 v) {
  const F4 zero{}, one = zero + 1.0f;
  return v < zero ? zero : (one < v ? one : v);
}

using I4 = int __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Four Select(I4 m, const Four& a, const Four& b) {
  return {m ? a.x : b.x, m ? a.y : b.y, m ? a.z : b.z};
}
[[gnu::always_inline]] inline Four Splat(const glm::vec3& v) {
  return {F4{} + v.x, F4{} + v.y, F4{} + v.z};
}
[[gnu::always_inline]] inline Four operator*(const Four& a, float s) {
  return a * (F4{} + s);
}
[[gnu::always_inline]] inline F4 Abs(F4 v) {  // the sign bit cleared, without a branch
  return reinterpret_cast<F4>(reinterpret_cast<I4>(v) & (I4{} + 0x7fffffff));
}
[[gnu::always_inline]] inline F4 Sqrt(F4 v) {
  for (int l = 0; l < 4; ++l)
    v[l] = std::sqrt(v[l]);
  return v;
}
// A row of four: x, y, z of the four lanes, 12 floats.
[[gnu::always_inline]] inline F4 LoadLane(const float* p) {
  F4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline Four LoadRow(const float* p) {
  return {LoadLane(p), LoadLane(p + 4), LoadLane(p + 8)};
}
[[gnu::always_inline]] inline void StoreRow(float* p, const Four& v) {
  std::memcpy(p, &v.x, sizeof v.x);
  std::memcpy(p + 4, &v.y, sizeof v.y);
  std::memcpy(p + 8, &v.z, sizeof v.z);
}
// Whether any lane is set, for passes that most rows skip.
[[gnu::always_inline]] inline bool Any(I4 m) {
#if defined(__SSE__)
  return _mm_movemask_ps(_mm_castsi128_ps(reinterpret_cast<__m128i>(m))) != 0;
#else
  return (m[0] | m[1] | m[2] | m[3]) != 0;
#endif
}
[[gnu::always_inline]] inline void StoreLane(float* p, F4 v) {
  std::memcpy(p, &v, sizeof v);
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

}  // namespace rope::lanes
