// The wide build's helpers for eight points at a time between the solver's arrays (x, y, z of
// each point side by side) and the lanes (eight x, eight y, eight z). Only pure moves: whatever
// is done with the lanes gives the baseline's bits.
#pragma once

#include "platform/rope/SolverCore.h"

#if RG_ROPE_WIDE
#include <immintrin.h>

namespace rope::wide {

struct Points8 {
  __m256 x, y, z;
};

// std::min(p, q) and glm::min(p, q) (q < p ? q : p) are _mm256_min_ps(q, p), and so for the
// maxima: the same lane for lane, NaN and all.
[[gnu::target("arch=x86-64-v3")]] inline __m256 Lower(__m256 p, __m256 q) {
  return _mm256_min_ps(q, p);
}
[[gnu::target("arch=x86-64-v3")]] inline __m256 Upper(__m256 p, __m256 q) {
  return _mm256_max_ps(q, p);
}

// Points p[0..8) (24 floats from p) into lanes.
[[gnu::target("arch=x86-64-v3")]] inline Points8 LoadPoints8(const float* p) {
  const __m256 m03 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)),
                                          _mm_loadu_ps(p + 12), 1);  // x0 y0 z0 x1 | x4 y4 z4 x5
  const __m256 m14 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + 4)),
                                          _mm_loadu_ps(p + 16), 1);  // y1 z1 x2 y2 | y5 z5 x6 y6
  const __m256 m25 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + 8)),
                                          _mm_loadu_ps(p + 20), 1);  // z2 x3 y3 z3 | z6 x7 y7 z7
  const __m256 xy = _mm256_shuffle_ps(m14, m25, _MM_SHUFFLE(2, 1, 3, 2));
  const __m256 yz = _mm256_shuffle_ps(m03, m14, _MM_SHUFFLE(1, 0, 2, 1));
  return {_mm256_shuffle_ps(m03, xy, _MM_SHUFFLE(2, 0, 3, 0)),
          _mm256_shuffle_ps(yz, xy, _MM_SHUFFLE(3, 1, 2, 0)),
          _mm256_shuffle_ps(yz, m25, _MM_SHUFFLE(3, 0, 3, 1))};
}

// Lanes out to points p[0..8).
[[gnu::target("arch=x86-64-v3")]] inline void StorePoints8(float* p, const Points8& v) {
  const __m256 xy = _mm256_shuffle_ps(v.x, v.y, _MM_SHUFFLE(2, 0, 2, 0));
  const __m256 yz = _mm256_shuffle_ps(v.y, v.z, _MM_SHUFFLE(3, 1, 3, 1));
  const __m256 zx = _mm256_shuffle_ps(v.z, v.x, _MM_SHUFFLE(3, 1, 2, 0));
  const __m256 r03 = _mm256_shuffle_ps(xy, zx, _MM_SHUFFLE(2, 0, 2, 0));
  const __m256 r14 = _mm256_shuffle_ps(yz, xy, _MM_SHUFFLE(3, 1, 2, 0));
  const __m256 r25 = _mm256_shuffle_ps(zx, yz, _MM_SHUFFLE(3, 1, 3, 1));
  _mm256_storeu_ps(p, _mm256_permute2f128_ps(r03, r14, 0x20));
  _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(r25, r03, 0x30));
  _mm256_storeu_ps(p + 16, _mm256_permute2f128_ps(r14, r25, 0x31));
}

}  // namespace rope::wide
#endif
