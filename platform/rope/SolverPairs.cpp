// Capsule pairs of a substep: settle the sides, screen, measure four at a time, solve.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>

#include "platform/rope/SolverCore.h"
#include "platform/rope/SolverLanes.h"
#include "platform/rope/SolverSegments.h"
#include "platform/rope/SolverWide.h"  // and the processor's intrinsics

namespace rope {

using namespace lanes;
using segments::ClosestParams;
using segments::Depth;
using segments::FallbackNormal;
using segments::Lerp;
using segments::RightSide;

namespace {

// The gap between a pair's boxes grows by no more than its four particles' travel since it was
// taken. Boxes last this far inside each other (a margin for rounding) after that growth still
// overlap: the pair goes on to be measured without the boxes being taken again.
constexpr float kSureOverlap = 1e-3f;

// Where a measured pair that does not touch must next be measured: once it comes below `floor`
// (the report then says so, at whatever distance it is measured), only where it could touch;
// before, where it could come below the floor. A floor at the margin or above keeps every pair
// within reach measured every substep, so every reported distance is exact.
inline float NextWatch(float min, float floor, float margin) {
  return min < floor && floor < margin ? 0.0f : floor;
}

// Four pairs side by side in the vector lanes, the same operations in the same order as
// ClosestParams, so the result is the same to the bit. Degenerate and parallel pairs, rare,
// take the scalar path.
struct Measured {
  float s[4], t[4], dx[4], dy[4], dz[4];
};

// The segments from x[i[l]] to x[i[l] + 1] of four pairs, turned into lanes: each segment's six
// floats are read as two overlapping fours (x, y, z, next x; and last z, next x, y, z), which
// never reach past the segment, and transposed.
[[gnu::always_inline]] inline void LoadSegments(const glm::vec3* x, const int (&i)[4], Four& p,
                                                Four& q) {
  const float* const f = &x[0].x;
  F4 r[4], u[4], rc[4], uc[4];
  for (int l = 0; l < 4; ++l) {
    r[l] = LoadLane(f + 3 * i[l]);
    u[l] = LoadLane(f + 3 * i[l] + 2);
  }
  Transpose(r, rc);
  Transpose(u, uc);
  p = {rc[0], rc[1], rc[2]};
  q = {uc[1], uc[2], uc[3]};
}

// A degenerate or parallel pair, one at a time.
inline void MeasureOdd(const glm::vec3* x, int a, int b, float& s, float& t, glm::vec3& d) {
  ClosestParams(x[a], x[a + 1], x[b], x[b + 1], s, t);
  d = Lerp(x[a], x[a + 1], s) - Lerp(x[b], x[b + 1], t);
}

[[gnu::always_inline]] inline void MeasureFour(const glm::vec3* x, const int* pa, const int* pb,
                                               const int (&pairs)[4], Measured& out) {
  int ia[4], ib[4];
  for (int l = 0; l < 4; ++l) {
    ia[l] = pa[pairs[l]];
    ib[l] = pb[pairs[l]];
  }
  Four p1, q1, p2, q2;
  LoadSegments(x, ia, p1, q1);
  LoadSegments(x, ib, p2, q2);
  const Four d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const F4 a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r), c = Dot(d1, r), b = Dot(d1, d2);
  const F4 denom = a * e - b * b;
  F4 s = Clamp01((b * f - c * e) / denom);
  const F4 tu = (b * s + f) / e;
  const F4 t = Clamp01(tu);
  const F4 se = Clamp01((b * t - c) / a);
  s = ((tu < 0.0f) | (tu > 1.0f)) ? se : s;
  const Four d = (p1 + d1 * s) - (p2 + d2 * t);
  StoreLane(out.s, s);
  StoreLane(out.t, t);
  StoreLane(out.dx, d.x);
  StoreLane(out.dy, d.y);
  StoreLane(out.dz, d.z);
  constexpr float kEps = 1e-12f;
  const I4 odd = (a <= kEps) | (e <= kEps) | ~(denom > 1e-6f * a * e);
  if (!Any(odd)) return;
  for (int l = 0; l < 4; ++l) {
    if (!odd[l]) continue;
    glm::vec3 dd;
    MeasureOdd(x, ia[l], ib[l], out.s[l], out.t[l], dd);
    out.dx[l] = dd.x;
    out.dy[l] = dd.y;
    out.dz[l] = dd.z;
  }
}

}  // namespace

#if RG_ROPE_WIDE
// The wide build's eight-pair passes, with the processor's gathers. Each is called, not
// inlined (the bodies that call them are built for the baseline too), and does the same
// operations in the same order as the one-pair code beside it, so the bits are the same.
namespace wide {
namespace {

using V8 = __m256;
using I8v = __m256i;

[[gnu::target("arch=x86-64-v3")]] inline V8 Gather(const float* p, I8v i) {
  return _mm256_i32gather_ps(p, i, 4);
}
[[gnu::target("arch=x86-64-v3")]] inline I8v GatherInt(const int* p, I8v i) {
  return _mm256_i32gather_epi32(p, i, 4);
}
struct V3 {
  V8 x, y, z;
};
// Point i (solver index) of x as lanes: its three floats at 3i.
[[gnu::target("arch=x86-64-v3")]] inline V3 GatherPoint(const float* x, I8v i3) {
  const I8v one = _mm256_set1_epi32(1);
  return {Gather(x, i3), Gather(x, _mm256_add_epi32(i3, one)),
          Gather(x, _mm256_add_epi32(i3, _mm256_add_epi32(one, one)))};
}
// The segments from point i[l] to i[l] + 1 of eight pairs as lanes, without gathers (slow on
// some processors): each segment's six floats read as two overlapping fours (x, y, z, next x;
// last z, next x, y, z), which never reach past it, two segments to a vector, transposed.
[[gnu::target("arch=x86-64-v3")]] inline void LoadSegments(const float* x, const int* i, V3& p,
                                                           V3& q) {
  __m256 r[4], u[4];
  for (int l = 0; l < 4; ++l) {
    const float* lo = x + 3 * i[l];
    const float* hi = x + 3 * i[l + 4];
    r[l] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo)), _mm_loadu_ps(hi), 1);
    u[l] =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(lo + 2)), _mm_loadu_ps(hi + 2), 1);
  }
  const __m256 r01 = _mm256_unpacklo_ps(r[0], r[1]), r23 = _mm256_unpacklo_ps(r[2], r[3]);
  const __m256 r01h = _mm256_unpackhi_ps(r[0], r[1]), r23h = _mm256_unpackhi_ps(r[2], r[3]);
  const __m256 u01h = _mm256_unpackhi_ps(u[0], u[1]), u23h = _mm256_unpackhi_ps(u[2], u[3]);
  p = {_mm256_shuffle_ps(r01, r23, 0x44), _mm256_shuffle_ps(r01, r23, 0xEE),
       _mm256_shuffle_ps(r01h, r23h, 0x44)};
  q = {_mm256_shuffle_ps(r01h, r23h, 0xEE), _mm256_shuffle_ps(u01h, u23h, 0x44),
       _mm256_shuffle_ps(u01h, u23h, 0xEE)};
}
// The two segments of eight pairs, the pairs' segments found through pa[i[l]] and pb[i[l]].
[[gnu::target("arch=x86-64-v3")]] inline void LoadPairs(const float* x, const int* pa,
                                                        const int* pb, const int* i, V3& p1, V3& q1,
                                                        V3& p2, V3& q2) {
  int ia[8], ib[8];
  for (int l = 0; l < 8; ++l) {
    ia[l] = pa[i[l]];
    ib[l] = pb[i[l]];
  }
  LoadSegments(x, ia, p1, q1);
  LoadSegments(x, ib, p2, q2);
}
[[gnu::target("arch=x86-64-v3")]] inline I8v Times3(I8v i) {
  return _mm256_add_epi32(_mm256_add_epi32(i, i), i);
}
[[gnu::target("arch=x86-64-v3")]] inline V3 Sub(const V3& a, const V3& b) {
  return {_mm256_sub_ps(a.x, b.x), _mm256_sub_ps(a.y, b.y), _mm256_sub_ps(a.z, b.z)};
}
[[gnu::target("arch=x86-64-v3")]] inline V3 Add(const V3& a, const V3& b) {
  return {_mm256_add_ps(a.x, b.x), _mm256_add_ps(a.y, b.y), _mm256_add_ps(a.z, b.z)};
}
[[gnu::target("arch=x86-64-v3")]] inline V3 Mul(const V3& a, V8 s) {
  return {_mm256_mul_ps(a.x, s), _mm256_mul_ps(a.y, s), _mm256_mul_ps(a.z, s)};
}
// (x x + y y) + z z, as glm::dot and the lanes' Dot add them.
[[gnu::target("arch=x86-64-v3")]] inline V8 Dot(const V3& a, const V3& b) {
  return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(a.x, b.x), _mm256_mul_ps(a.y, b.y)),
                       _mm256_mul_ps(a.z, b.z));
}
// v < 0 ? 0 : (1 < v ? 1 : v), NaN kept, as the lanes' Clamp01.
[[gnu::target("arch=x86-64-v3")]] inline V8 Clamp01(V8 v) {
  const V8 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
  const V8 up = _mm256_blendv_ps(v, one, _mm256_cmp_ps(one, v, _CMP_LT_OQ));
  return _mm256_blendv_ps(up, zero, _mm256_cmp_ps(v, zero, _CMP_LT_OQ));
}
[[gnu::target("arch=x86-64-v3")]] inline V8 Lt(V8 a, V8 b) {
  return _mm256_cmp_ps(a, b, _CMP_LT_OQ);
}
[[gnu::target("arch=x86-64-v3")]] inline unsigned Bits(V8 m) {
  return static_cast<unsigned>(_mm256_movemask_ps(m));
}
[[gnu::target("arch=x86-64-v3")]] inline void Put(float* p, V8 v) {
  _mm256_storeu_ps(p, v);
}
[[gnu::target("arch=x86-64-v3")]] inline void Put(float* p, const V3& v) {
  _mm256_storeu_ps(p, v.x);
  _mm256_storeu_ps(p + 8, v.y);
  _mm256_storeu_ps(p + 16, v.z);
}

// The gap between two segments' spans on one axis, as the one-by-one screen takes it.
[[gnu::target("arch=x86-64-v3")]] inline V8 AxisGap(V8 a0, V8 a1, V8 b0, V8 b1) {
  return Upper(_mm256_sub_ps(Lower(a0, a1), Upper(b0, b1)),
               _mm256_sub_ps(Lower(b0, b1), Upper(a0, a1)));
}

// The travel test of eight active pairs (the one-by-one test's operations): returned, as
// bits, the pairs due a screen, and above them (<< 8) those whose boxes are sure to stay in
// each other (see kSureOverlap), which need no screen. A due pair's base becomes its summed
// travel, and a sure one's slack its bound (slack less the travel since). No branch: the
// tests of a run's pairs go first, one after another, so one group's gathers overlap the
// next's.
[[gnu::target("arch=x86-64-v3")]] unsigned DueEight(const int* pa, const int* pb,
                                                    const float* travel, float* base, float* slack,
                                                    bool first) {
  const V8 sum =
      _mm256_add_ps(Gather(travel, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pa))),
                    Gather(travel, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pb))));
  const V8 was = _mm256_loadu_ps(base);
  const V8 since = _mm256_sub_ps(sum, was);
  const V8 s = _mm256_loadu_ps(slack);
  const V8 bound = _mm256_add_ps(s, since);
  const V8 due = _mm256_cmp_ps(since, s, _CMP_NLT_UQ);  // not (since < slack)
  const V8 sure =
      first ? _mm256_setzero_ps()
            : _mm256_and_ps(due, _mm256_cmp_ps(bound, _mm256_set1_ps(-kSureOverlap), _CMP_LE_OQ));
  Put(base, _mm256_blendv_ps(was, sum, due));
  Put(slack, _mm256_blendv_ps(s, bound, sure));
  return Bits(due) | Bits(sure) << 8;
}

// The box screen of eight active pairs (list[0..8)): into gap the gap between each one's
// segments' boxes less its reach.
[[gnu::target("arch=x86-64-v3")]] void ScreenEight(const float* x, const int* pa, const int* pb,
                                                   const int* act, const float* pr, float margin,
                                                   const int* list, float* gap) {
  int ia[8], ib[8], k[8];
  for (int l = 0; l < 8; ++l) {
    ia[l] = pa[list[l]];
    ib[l] = pb[list[l]];
    k[l] = act[list[l]];
  }
  V3 A0, A1, B0, B1;
  LoadSegments(x, ia, A0, A1);
  LoadSegments(x, ib, B0, B1);
  const V8 gx = AxisGap(A0.x, A1.x, B0.x, B1.x);
  const V8 gy = AxisGap(A0.y, A1.y, B0.y, B1.y);
  const V8 gz = AxisGap(A0.z, A1.z, B0.z, B1.z);
  const V8 R = Gather(pr, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(k)));
  const V8 g = _mm256_max_ps(_mm256_max_ps(gz, gy), gx);
  Put(gap, _mm256_sub_ps(g, _mm256_add_ps(R, _mm256_set1_ps(margin))));
}

// Eight screened pairs measured (the lanes' closest points, as MeasureFour) and, for a pair
// already within reach, judged (as MeasureOne): its side, depth and normal.
struct Judged {
  float s[8], t[8], d[24], C[8], n[24], outSlack[8];
  unsigned odd, out, lower, touching;
};
[[gnu::target("arch=x86-64-v3")]] void MeasureEight(const float* x, const int* pa, const int* pb,
                                                    const int* act, const int* slots,
                                                    const float* ref, const float* pr,
                                                    const float* pmin, float margin, Judged& out) {
  const I8v slot = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(slots));
  V3 p1, q1, p2, q2;
  LoadPairs(x, pa, pb, slots, p1, q1, p2, q2);
  const V3 d1 = Sub(q1, p1), d2 = Sub(q2, p2), r = Sub(p1, p2);
  const V8 a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r), c = Dot(d1, r), b = Dot(d1, d2);
  const V8 denom = _mm256_sub_ps(_mm256_mul_ps(a, e), _mm256_mul_ps(b, b));
  V8 s = Clamp01(_mm256_div_ps(_mm256_sub_ps(_mm256_mul_ps(b, f), _mm256_mul_ps(c, e)), denom));
  const V8 tu = _mm256_div_ps(_mm256_add_ps(_mm256_mul_ps(b, s), f), e);
  const V8 t = Clamp01(tu);
  const V8 se = Clamp01(_mm256_div_ps(_mm256_sub_ps(_mm256_mul_ps(b, t), c), a));
  const V8 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
  s = _mm256_blendv_ps(s, se, _mm256_or_ps(Lt(tu, zero), Lt(one, tu)));
  const V3 d = Sub(Add(p1, Mul(d1, s)), Add(p2, Mul(d2, t)));
  const V8 eps = _mm256_set1_ps(1e-12f);
  const V8 odd = _mm256_or_ps(
      _mm256_or_ps(_mm256_cmp_ps(a, eps, _CMP_LE_OQ), _mm256_cmp_ps(e, eps, _CMP_LE_OQ)),
      _mm256_cmp_ps(denom, _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(1e-6f), a), e), _CMP_NGT_UQ));
  Put(out.s, s);
  Put(out.t, t);
  Put(out.d, d);
  out.odd = Bits(odd);

  const I8v k = GatherInt(act, slot), k3 = Times3(k);
  const V3 rf = GatherPoint(ref, k3);
  const V8 R = Gather(pr, k);
  const V8 reach = _mm256_add_ps(R, _mm256_set1_ps(margin));
  const V8 d2s = Dot(d, d);
  const V8 right =
      _mm256_and_ps(_mm256_cmp_ps(Dot(d, rf), zero, _CMP_GE_OQ), Lt(_mm256_set1_ps(1e-14f), d2s));
  const V8 outOfReach =
      _mm256_and_ps(right, _mm256_cmp_ps(d2s, _mm256_mul_ps(reach, reach), _CMP_GE_OQ));
  const V8 len = _mm256_sqrt_ps(d2s);
  Put(out.outSlack, _mm256_sub_ps(len, reach));
  // The right side: along d. The wrong one: back along the reference, normalised as glm does.
  const V3 nRight = Mul(d, _mm256_div_ps(one, len));
  const V3 nWrong = Mul(rf, _mm256_div_ps(one, _mm256_sqrt_ps(Dot(rf, rf))));
  const V3 n{_mm256_blendv_ps(nWrong.x, nRight.x, right),
             _mm256_blendv_ps(nWrong.y, nRight.y, right),
             _mm256_blendv_ps(nWrong.z, nRight.z, right)};
  const V8 C = _mm256_blendv_ps(_mm256_sub_ps(Dot(d, nWrong), R), _mm256_sub_ps(len, R), right);
  Put(out.C, C);
  Put(out.n, n);
  out.out = Bits(outOfReach);
  out.lower = Bits(Lt(C, Gather(pmin, k)));
  out.touching = Bits(Lt(C, zero));
}

// Eight near pairs' ends of a substep (as SettleRun): which are on the wrong side, which keep
// d as their reference.
[[gnu::target("arch=x86-64-v3")]] void SettleEight(const float* x, const int* ks, const int* pa,
                                                   const int* pb, const float* ps, const float* pt,
                                                   const float* pr, const float* ref, float* d,
                                                   unsigned& wrong, unsigned& keep) {
  const I8v k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ks));
  V3 p1, q1, p2, q2;
  LoadPairs(x, pa, pb, ks, p1, q1, p2, q2);
  const V8 s = Gather(ps, k), t = Gather(pt, k), R = Gather(pr, k);
  const V3 rf = GatherPoint(ref, Times3(k));
  const V3 dv = Sub(Add(p1, Mul(Sub(q1, p1), s)), Add(p2, Mul(Sub(q2, p2), t)));
  Put(d, dv);
  wrong = Bits(Lt(Dot(dv, rf), _mm256_setzero_ps()));
  keep = Bits(Lt(_mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(0.25f), R), R), Dot(dv, dv)));
}

}  // namespace
}  // namespace wide
#endif

// Where a pair ended its last substep (x holds those positions): on the right side the
// reference follows the pair round (it turns little in a substep, also when one slides round
// the other's end); on the wrong side it is kept, so the next substep pushes the pair back, and
// with both closest points inside the segments that is a pass-through.
inline bool SolverCore::Settle(std::size_t k, const glm::vec3* x) {
  const int a = pairA_[k], b = pairB_[k];
  const float s = pairS_[k], t = pairT_[k];
  const glm::vec3 d = Lerp(x[a], x[a + 1], s) - Lerp(x[b], x[b + 1], t);
  if (glm::dot(d, pairRef_[k]) < 0.0f) {
    constexpr float kIn = 1e-3f;
    const bool interior = s > kIn && s < 1.0f - kIn && t > kIn && t < 1.0f - kIn;
    if (interior && !(pairState_[k] & kCrossed)) {
      pairState_[k] |= kCrossed;
      return true;
    }
    return false;
  }
  pairState_[k] &= static_cast<std::uint8_t>(~kCrossed);
  // Deep in each other the direction between the cores says little: keep the last good one.
  const float R = pairR_[k];
  if (glm::dot(d, d) > 0.25f * R * R) pairRef_[k] = d;
  return false;
}

// Settles pairs ks[0, n), four side by side: the closest points and the sides in the lanes
// (the same operations as Settle), the rare ones on the wrong side one by one. Each pair's
// settling touches only that pair, so the order does not matter.
template <int W>
[[gnu::always_inline]] inline std::int64_t SolverCore::SettleRun(const int* ks, std::size_t n,
                                                                 const glm::vec3* x) {
  std::int64_t crossed = 0;
  std::size_t i = 0;
#if RG_ROPE_WIDE
  if constexpr (W == 2)
    for (; i + 8 <= n; i += 8) {
      float d[24];
      unsigned wrong, keep;
      wide::SettleEight(&x[0].x, ks + i, pairA_.data(), pairB_.data(), pairS_.data(), pairT_.data(),
                        pairR_.data(), &pairRef_[0].x, d, wrong, keep);
      for (int l = 0; l < 8; ++l) {
        const std::size_t k = static_cast<std::size_t>(ks[i + static_cast<std::size_t>(l)]);
        if ((wrong >> l) & 1u) {
          crossed += Settle(k, x) ? 1 : 0;
          continue;
        }
        pairState_[k] &= static_cast<std::uint8_t>(~kCrossed);
        if ((keep >> l) & 1u) pairRef_[k] = glm::vec3(d[l], d[8 + l], d[16 + l]);
      }
    }
#endif
  for (; i + 4 <= n; i += 4) {
    int ia[4], ib[4];
    float sv[4], tv[4], rv[4], refv[3][4];
    for (int l = 0; l < 4; ++l) {
      const std::size_t k = static_cast<std::size_t>(ks[i + static_cast<std::size_t>(l)]);
      ia[l] = pairA_[k];
      ib[l] = pairB_[k];
      sv[l] = pairS_[k];
      tv[l] = pairT_[k];
      rv[l] = pairR_[k];
      refv[0][l] = pairRef_[k].x;
      refv[1][l] = pairRef_[k].y;
      refv[2][l] = pairRef_[k].z;
    }
    const F4 s = LoadLane(sv), t = LoadLane(tv), R = LoadLane(rv);
    const Four ref{LoadLane(refv[0]), LoadLane(refv[1]), LoadLane(refv[2])};
    Four p1, q1, p2, q2;
    LoadSegments(x, ia, p1, q1);
    LoadSegments(x, ib, p2, q2);
    const Four d = (p1 + (q1 - p1) * s) - (p2 + (q2 - p2) * t);
    const I4 wrong = Dot(d, ref) < 0.0f;
    const I4 keep = Dot(d, d) > 0.25f * R * R;
    for (int l = 0; l < 4; ++l) {
      const std::size_t k = static_cast<std::size_t>(ks[i + static_cast<std::size_t>(l)]);
      if (wrong[l]) {
        crossed += Settle(k, x) ? 1 : 0;
        continue;
      }
      pairState_[k] &= static_cast<std::uint8_t>(~kCrossed);
      if (keep[l]) pairRef_[k] = glm::vec3(d.x[l], d.y[l], d.z[l]);
    }
  }
  for (; i < n; ++i)
    crossed += Settle(static_cast<std::size_t>(ks[i]), x) ? 1 : 0;
  return crossed;
}

// Settles the pairs within reach (each run apart), counting the pass-throughs.
void SolverCore::SettleNear(const glm::vec3* x) {
  const std::size_t runs = Units(near_.size(), kPairRun);
  if (runs_.size() < runs) runs_.resize(runs);
  SpreadUnits(near_.size(), kPairRun, [&](std::size_t r, std::size_t begin, std::size_t end) {
    runs_[r].crossed = lanes::Wide() ? SettleRun<2>(near_.data() + begin, end - begin, x)
                                     : SettleRun<1>(near_.data() + begin, end - begin, x);
  });
  for (std::size_t r = 0; r < runs; ++r)
    passThroughs_ += runs_[r].crossed;
}

// One pair of the measuring pass, from its closest points and their difference.
[[gnu::always_inline]] inline void SolverCore::MeasureOne(std::size_t k, std::size_t slot, float s,
                                                          float t, const glm::vec3& d,
                                                          PairRun& out) {
  const glm::vec3* const xp = xp_.data();
  const int a = pairA_[k], b = pairB_[k];
  const float R = pairR_[k];
  const float reach = R + def_.contactMargin;
  // Never below zero: the bound must not let a pair reach touching unmeasured.
  const float floor = std::max(def_.contactFloor, 0.0f);
  const float d2 = glm::dot(d, d);
  if (!(pairState_[k] & kNear)) {
    if (d2 >= reach * reach) {  // near the bounds, not the surfaces
      activeSlack_[slot] = std::sqrt(d2) - reach;
      return;
    }
    // Coming within reach: remember which side of each other the two were on at the start
    // of this substep, when they were still apart.
    float s0, t0;
    ClosestParams(xp[a], xp[a + 1], xp[b], xp[b + 1], s0, t0);
    const glm::vec3 d0 = Lerp(xp[a], xp[a + 1], s0) - Lerp(xp[b], xp[b + 1], t0);
    pairRef_[k] =
        glm::dot(d0, d0) > 1e-14f ? d0 : FallbackNormal(xp[a + 1] - xp[a], xp[b + 1] - xp[b]);
    pairState_[k] = kNear;
  }
  pairS_[k] = s;
  pairT_[k] = t;
  const bool right = RightSide(d, d2, pairRef_[k]);
  if (right && d2 >= reach * reach) {  // gone out of reach the right way round
    activeSlack_[slot] = std::sqrt(d2) - reach;
    pairState_[k] = 0;
    return;
  }
  glm::vec3 n;
  const float C = Depth(d, d2, pairRef_[k], right, R, n);
  out.near.push_back(static_cast<int>(k));
  if (C < pairMin_[k]) {
    pairMin_[k] = C;
    pairMinN_[k] = n;
  }
  if (C < 0.0f) {
    out.touching.push_back({static_cast<int>(k), C, n});
    return;
  }
  const float watch = NextWatch(pairMin_[k], floor, def_.contactMargin);
  if (C > watch) activeSlack_[slot] = C - watch;
}

// One run of active pairs. A pair last seen `slack` beyond reach cannot have come within it
// before its four particles have moved that far between them. The others are screened by the
// gap between the two segments' boxes (a distance the segments are at least apart), and those
// within reach are measured against this substep's positions, side by side.
template <int W>
[[gnu::always_inline]] inline void SolverCore::ScreenAndMeasureBody(std::size_t run,
                                                                    std::size_t begin,
                                                                    std::size_t end, bool first) {
  PairRun& out = runs_[run];
  // The run's pairs within reach at the end of the substep before (both lists go by pair
  // index): where did they end it?
  out.crossed = 0;
  if (!first) {
    const auto from = std::lower_bound(near_.begin(), near_.end(), activePairs_[begin]);
    const auto to = std::upper_bound(from, near_.end(), activePairs_[end - 1]);
    out.crossed = SettleRun<W>(near_.data() + (from - near_.begin()),
                               static_cast<std::size_t>(to - from), xp_.data());
  }
  out.near.clear();
  out.touching.clear();
  const float margin = def_.contactMargin;
  const glm::vec3* const x = x_.data();
  const int* const act = activePairs_.data();
  const int* const pa = activeA_.data();
  const int* const pb = activeB_.data();
  const float* const pr = pairR_.data();
  const float* const travel = travel_.data();
  std::uint8_t* const state = pairState_.data();
  float* const slack = activeSlack_.data();
  float* const base = activeBase_.data();
  out.screened.resize(end - begin);
  int* const screenedOut = out.screened.data();
  std::size_t m = 0;
  // A pair whose particles have moved far enough since it was last screened: is it still out
  // of reach by the gap between the two segments' boxes?
  auto screen = [&](std::size_t i, float moved) {
    const float bound = slack[i] + (moved - base[i]);
    base[i] = moved;
    if (!first && bound <= -kSureOverlap) {
      slack[i] = bound;
      screenedOut[m++] = static_cast<int>(i);
      return;
    }
    const int a = pa[i], b = pb[i];
    const std::size_t k = static_cast<std::size_t>(act[i]);
    const glm::vec3& a0 = x[a];
    const glm::vec3& a1 = x[a + 1];
    const glm::vec3& b0 = x[b];
    const glm::vec3& b1 = x[b + 1];
    const float gx = std::max(std::min(a0.x, a1.x) - std::max(b0.x, b1.x),
                              std::min(b0.x, b1.x) - std::max(a0.x, a1.x));
    const float gy = std::max(std::min(a0.y, a1.y) - std::max(b0.y, b1.y),
                              std::min(b0.y, b1.y) - std::max(a0.y, a1.y));
    const float gz = std::max(std::min(a0.z, a1.z) - std::max(b0.z, b1.z),
                              std::min(b0.z, b1.z) - std::max(a0.z, a1.z));
    const float gap = std::max(gx, std::max(gy, gz)) - (pr[k] + margin);
    slack[i] = gap;
    if (gap > 0.0f) {
      state[k] = 0;
      return;
    }
    screenedOut[m++] = static_cast<int>(i);  // by its place among the active pairs
  };
  std::size_t at = begin;
#if RG_ROPE_WIDE
  if constexpr (W == 2) {
    const std::size_t groups = (end - at) / 8;
    out.due.resize(groups);
    for (std::size_t g = 0; g < groups; ++g) {
      const std::size_t i = at + 8 * g;
      out.due[g] = wide::DueEight(pa + i, pb + i, travel, base + i, slack + i, first);
    }
    // The due pairs whose boxes are not sure to stay in each other are screened eight at a
    // time, whichever groups they are in.
    std::size_t boxes = 0;
    out.boxed.resize(groups * 8 + 8);
    int* const boxed = out.boxed.data();
    for (std::size_t g = 0; g < groups; ++g)
      for (unsigned d = out.due[g] & ~(out.due[g] >> 8) & 0xffu; d; d &= d - 1)
        boxed[boxes++] = static_cast<int>(at + 8 * g + static_cast<std::size_t>(__builtin_ctz(d)));
    for (std::size_t b = 0; b < boxes; b += 8) {
      const std::size_t lanes = std::min<std::size_t>(8, boxes - b);
      for (std::size_t l = lanes; l < 8; ++l)
        boxed[b + l] = boxed[b + lanes - 1];
      float gap[8];
      wide::ScreenEight(&x[0].x, pa, pb, act, pr, margin, boxed + b, gap);
      for (std::size_t l = 0; l < lanes; ++l)
        slack[static_cast<std::size_t>(boxed[b + l])] = gap[l];
    }
    // In order: the ones out of reach by their boxes lose their state, the others are measured.
    for (std::size_t g = 0; g < groups; ++g, at += 8)
      for (unsigned d = out.due[g] & 0xffu; d; d &= d - 1) {
        const std::size_t i = at + static_cast<std::size_t>(__builtin_ctz(d));
        if (slack[i] > 0.0f)
          state[act[i]] = 0;
        else
          screenedOut[m++] = static_cast<int>(i);
      }
  }
#endif
  for (; at < end; ++at) {
    const float moved = travel[pa[at]] + travel[pb[at]];
    if (moved - base[at] < slack[at]) continue;
    screen(at, moved);
  }
  const int* const screened = screenedOut;
#if RG_ROPE_WIDE
  if constexpr (W == 2) {
    const float floor = std::max(def_.contactFloor, 0.0f);
    for (std::size_t g = 0; g < m; g += 8) {
      const std::size_t lanes = std::min<std::size_t>(8, m - g);
      int slots[8];
      for (std::size_t l = 0; l < 8; ++l)
        slots[l] = screened[g + std::min(l, lanes - 1)];
      wide::Judged j;
      wide::MeasureEight(&x[0].x, pa, pb, act, slots, &pairRef_[0].x, pr, pairMin_.data(), margin,
                         j);
      for (std::size_t l = 0; l < lanes; ++l) {
        const std::size_t slot = static_cast<std::size_t>(slots[l]);
        const std::size_t k = static_cast<std::size_t>(act[slot]);
        glm::vec3 d(j.d[l], j.d[8 + l], j.d[16 + l]);
        float ps = j.s[l], pt = j.t[l];
        if ((j.odd >> l) & 1u) MeasureOdd(x, pa[slot], pb[slot], ps, pt, d);
        if (((j.odd >> l) & 1u) || !(state[k] & kNear)) {
          MeasureOne(k, slot, ps, pt, d, out);
          continue;
        }
        // Within reach already: judged in the lanes, as MeasureOne would.
        pairS_[k] = ps;
        pairT_[k] = pt;
        if ((j.out >> l) & 1u) {
          slack[slot] = j.outSlack[l];
          state[k] = 0;
          continue;
        }
        out.near.push_back(static_cast<int>(k));
        const float C = j.C[l];
        if ((j.lower >> l) & 1u) {
          pairMin_[k] = C;
          pairMinN_[k] = glm::vec3(j.n[l], j.n[8 + l], j.n[16 + l]);
        }
        if ((j.touching >> l) & 1u) {
          out.touching.push_back(
              {static_cast<int>(k), C, glm::vec3(j.n[l], j.n[8 + l], j.n[16 + l])});
          continue;
        }
        const float watch = NextWatch(pairMin_[k], floor, margin);
        if (C > watch) slack[slot] = C - watch;
      }
    }
    return;
  }
#endif
  // A batch of fours is measured before any is taken in, so the fours' long chains of
  // divisions overlap.
  constexpr std::size_t kBatch = 8;
  for (std::size_t b0 = 0; b0 < m; b0 += 4 * kBatch) {
    const std::size_t bEnd = std::min(m, b0 + 4 * kBatch);
    int chunk[kBatch][4];
    Measured four[kBatch];
    for (std::size_t g = 0; b0 + 4 * g < bEnd; ++g) {
      const std::size_t i0 = b0 + 4 * g;
      const std::size_t lanes = std::min<std::size_t>(4, bEnd - i0);
      for (std::size_t l = 0; l < 4; ++l)
        chunk[g][l] = screened[i0 + std::min(l, lanes - 1)];
      MeasureFour(x, pa, pb, chunk[g], four[g]);
    }
    for (std::size_t i = b0; i < bEnd; ++i) {
      const std::size_t g = (i - b0) / 4, l = (i - b0) % 4;
      const std::size_t slot = static_cast<std::size_t>(chunk[g][l]);
      MeasureOne(static_cast<std::size_t>(act[slot]), slot, four[g].s[l], four[g].t[l],
                 glm::vec3(four[g].dx[l], four[g].dy[l], four[g].dz[l]), out);
    }
  }
}

void SolverCore::CollidePairs(bool first) {
  // Settled, screened and measured run by run (nothing there writes a particle), then joined in
  // order; the few that touch are solved after, in order. The pairs still within reach stay on
  // the list, for the sides to be settled at the substep's end.
  const std::size_t runs = Units(activePairs_.size(), kPairRun);
  if (runs_.size() < runs) runs_.resize(runs);
  SpreadUnits(activePairs_.size(), kPairRun,
              [this, first](std::size_t r, std::size_t b, std::size_t e) {
                ScreenAndMeasure(r, b, e, first);
              });
  for (std::size_t r = 0; r < runs; ++r)
    passThroughs_ += runs_[r].crossed;
  near_.clear();
  touching_.clear();
  for (std::size_t r = 0; r < runs; ++r) {
    near_.insert(near_.end(), runs_[r].near.begin(), runs_[r].near.end());
    touching_.insert(touching_.end(), runs_[r].touching.begin(), runs_[r].touching.end());
  }
  SolveTouching();
}

// The touching pairs, in order (Gauss-Seidel: each sees the moves of the ones before).
[[gnu::always_inline]] inline void SolverCore::SolveTouchingBody() {
  const float mu = def_.friction;
  glm::vec3* const x = x_.data();
  const glm::vec3* const xp = xp_.data();
  const float* const wc = wc_.data();
  const int* const pa = pairA_.data();
  const int* const pb = pairB_.data();
  const float* const pr = pairR_.data();
  glm::vec3* const ref = pairRef_.data();
  if (touchMoved_.size() < x_.size()) touchMoved_.resize(x_.size(), 0);
  std::uint32_t* const moved = touchMoved_.data();
  const std::uint32_t solve = ++touchSolves_;
  for (const Touch& touch : touching_) {
    const std::size_t k = static_cast<std::size_t>(touch.pair);
    const int a = pa[k], b = pb[k];
    const float R = pr[k];
    glm::vec3& a0 = x[a];
    glm::vec3& a1 = x[a + 1];
    glm::vec3& b0 = x[b];
    glm::vec3& b1 = x[b + 1];
    float s = pairS_[k], t = pairT_[k];
    float C = touch.C;
    glm::vec3 n = touch.n;
    // A pair solved before this one may have moved it: measured again where it now is (the
    // same operations as the measuring, so an unmoved pair is as it was measured).
    if (moved[a] == solve || moved[a + 1] == solve || moved[b] == solve || moved[b + 1] == solve) {
      ClosestParams(a0, a1, b0, b1, s, t);
      pairS_[k] = s;
      pairT_[k] = t;
      const glm::vec3 d = Lerp(a0, a1, s) - Lerp(b0, b1, t);
      const float d2 = glm::dot(d, d);
      C = Depth(d, d2, ref[k], RightSide(d, d2, ref[k]), R, n);
      if (C >= 0.0f) continue;
    }
    const float wa0 = wc[a] * (1.0f - s), wa1 = wc[a + 1] * s;
    const float wb0 = wc[b] * (1.0f - t), wb1 = wc[b + 1] * t;
    const float W = wa0 * (1.0f - s) + wa1 * s + wb0 * (1.0f - t) + wb1 * t;
    if (W <= 1e-9f) continue;  // both held: nothing can give
    // Touching right by a held particle, the free one would have to swing the segment round
    // by an unbounded amount: the floor keeps a contact there from flinging it. A deep or
    // crossed pair is undone over a few substeps rather than in one jolt.
    const float invW = 1.0f / std::max(W, 0.25f);
    const glm::vec3 push = n * (-std::max(C, -0.5f * R) * invW);
    a0 += push * wa0;
    a1 += push * wa1;
    b0 -= push * wb0;
    b1 -= push * wb1;
    moved[a] = moved[a + 1] = moved[b] = moved[b + 1] = solve;
    // Friction on the contact points' relative sliding over this substep: held below the
    // static limit, slowed above it.
    const glm::vec3 rel = (Lerp(a0, a1, s) - Lerp(xp[a], xp[a + 1], s)) -
                          (Lerp(b0, b1, t) - Lerp(xp[b], xp[b + 1], t));
    const glm::vec3 tang = rel - n * glm::dot(rel, n);
    const float tl2 = glm::dot(tang, tang);
    if (tl2 <= 1e-24f) continue;
    const float limit = mu * -C;
    const float f = tl2 <= limit * limit ? 1.0f : limit / std::sqrt(tl2);
    const glm::vec3 corr = tang * (f * invW);
    a0 -= corr * wa0;
    a1 -= corr * wa1;
    b0 += corr * wb0;
    b1 += corr * wb1;
  }
  // The particle passes of the next substep read the positions from their lanes.
  float* const lanes = laneX_.data();
  const int* const slot = laneSlot_.data();
  for (const Touch& touch : touching_) {
    const std::size_t k = static_cast<std::size_t>(touch.pair);
    for (const int i : {pa[k], pa[k] + 1, pb[k], pb[k] + 1}) {
      const int at = slot[i];
      if (at < 0) continue;  // asleep: not in the lanes, and not moved
      lanes[at] = x[i].x;
      lanes[at + kRowLanes] = x[i].y;
      lanes[at + 2 * kRowLanes] = x[i].z;
    }
  }
}

RG_ROPE_LANE_PASS_ROWS(ScreenAndMeasure,
                       (std::size_t run, std::size_t begin, std::size_t end, bool first),
                       (run, begin, end, first))
RG_ROPE_LANE_PASS(SolveTouching, (), ())

}  // namespace rope
