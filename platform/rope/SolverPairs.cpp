// Capsule pairs of a substep: settle the sides, screen, measure four at a time, solve.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>

#include "platform/rope/SolverCore.h"
#include "platform/rope/SolverLanes.h"
#include "platform/rope/SolverSegments.h"

#if RG_ROPE_WIDE
#include <immintrin.h>  // the screen's gathers
#endif

namespace rope {

using namespace lanes;
using segments::ClosestParams;
using segments::Depth;
using segments::FallbackNormal;
using segments::Lerp;
using segments::RightSide;

namespace {

// Four pairs side by side in the vector lanes, the same operations in the same order as
// ClosestParams, so the result is the same to the bit. Degenerate and parallel pairs, rare,
// take the scalar path.
struct Measured {
  float s[4], t[4], dx[4], dy[4], dz[4];
};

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

[[gnu::always_inline]] inline void MeasureFour(const glm::vec3* x, const int* pa, const int* pb,
                                               const int (&pairs)[4], Measured& out) {
  int ia[4], ib[4], ia1[4], ib1[4];
  for (int l = 0; l < 4; ++l) {
    ia[l] = pa[pairs[l]];
    ib[l] = pb[pairs[l]];
    ia1[l] = ia[l] + 1;
    ib1[l] = ib[l] + 1;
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
    float ss, tt;
    const glm::vec3 &P1 = x[ia[l]], &Q1 = x[ia1[l]], &P2 = x[ib[l]], &Q2 = x[ib1[l]];
    ClosestParams(P1, Q1, P2, Q2, ss, tt);
    const glm::vec3 dd = Lerp(P1, Q1, ss) - Lerp(P2, Q2, tt);
    out.s[l] = ss;
    out.t[l] = tt;
    out.dx[l] = dd.x;
    out.dy[l] = dd.y;
    out.dz[l] = dd.z;
  }
}

#if RG_ROPE_WIDE
// Eight pairs' travel test of the screen at once (wide build only): their particles' summed
// travel, as the one-by-one test adds it, into moved, and as bits the pairs that have moved
// their slack or more since last screened. Called, not inlined: the body that calls it is
// built for the baseline too.
[[gnu::target("arch=x86-64-v3")]] unsigned MovedEight(const int* pa, const int* pb,
                                                      const float* travel, const float* base,
                                                      const float* slack, float* moved) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pa));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pb));
  const __m256i one = _mm256_set1_epi32(1);
  __m256 sum = _mm256_i32gather_ps(travel, a, 4);
  sum = _mm256_add_ps(sum, _mm256_i32gather_ps(travel, _mm256_add_epi32(a, one), 4));
  sum = _mm256_add_ps(sum, _mm256_i32gather_ps(travel, b, 4));
  sum = _mm256_add_ps(sum, _mm256_i32gather_ps(travel, _mm256_add_epi32(b, one), 4));
  _mm256_storeu_ps(moved, sum);
  const __m256 since = _mm256_sub_ps(sum, _mm256_loadu_ps(base));
  const __m256 still = _mm256_cmp_ps(since, _mm256_loadu_ps(slack), _CMP_LT_OQ);
  return ~static_cast<unsigned>(_mm256_movemask_ps(still)) & 0xffu;
}
#endif

}  // namespace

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
[[gnu::always_inline]] inline std::int64_t SolverCore::SettleRun(const int* ks, std::size_t n,
                                                                 const glm::vec3* x) {
  std::int64_t crossed = 0;
  std::size_t i = 0;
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
    runs_[r].crossed = SettleRun(near_.data() + begin, end - begin, x);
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
  if (C < 0.0f)
    out.touching.push_back(static_cast<int>(k));
  else if (C > floor)  // cannot come below the floor before its particles move that far
    activeSlack_[slot] = C - floor;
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
    out.crossed = SettleRun(near_.data() + (from - near_.begin()),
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
    base[i] = moved;
    slack[i] = gap;
    if (gap > 0.0f) {
      state[k] = 0;
      return;
    }
    screenedOut[m++] = static_cast<int>(i);  // by its place among the active pairs
  };
  std::size_t at = begin;
#if RG_ROPE_WIDE
  if constexpr (W == 2)
    for (; at + 8 <= end; at += 8) {
      float moved[8];
      for (unsigned due = MovedEight(pa + at, pb + at, travel, base + at, slack + at, moved); due;
           due &= due - 1) {
        const int l = __builtin_ctz(due);
        screen(at + static_cast<std::size_t>(l), moved[l]);
      }
    }
#endif
  for (; at < end; ++at) {
    const int a = pa[at], b = pb[at];
    const float moved = travel[a] + travel[a + 1] + travel[b] + travel[b + 1];
    if (moved - base[at] < slack[at]) continue;
    screen(at, moved);
  }
  const int* const screened = screenedOut;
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
  for (const int kk : touching_) {
    const std::size_t k = static_cast<std::size_t>(kk);
    const int a = pa[k], b = pb[k];
    const float R = pr[k];
    glm::vec3& a0 = x[a];
    glm::vec3& a1 = x[a + 1];
    glm::vec3& b0 = x[b];
    glm::vec3& b1 = x[b + 1];
    // Pairs solved before this one may have moved it: measured again where it now is.
    float s, t;
    ClosestParams(a0, a1, b0, b1, s, t);
    pairS_[k] = s;
    pairT_[k] = t;
    const glm::vec3 d = Lerp(a0, a1, s) - Lerp(b0, b1, t);
    const float d2 = glm::dot(d, d);
    glm::vec3 n;
    const float C = Depth(d, d2, ref[k], RightSide(d, d2, ref[k]), R, n);
    if (C >= 0.0f) continue;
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
  for (const int kk : touching_) {
    const std::size_t k = static_cast<std::size_t>(kk);
    for (const int i : {pa[k], pa[k] + 1, pb[k], pb[k] + 1}) {
      const int at = slot[i];
      if (at < 0) continue;  // asleep: not in the lanes, and not moved
      lanes[at] = x[i].x;
      lanes[at + 4] = x[i].y;
      lanes[at + 8] = x[i].z;
    }
  }
}

RG_ROPE_LANE_PASS_ROWS(ScreenAndMeasure,
                       (std::size_t run, std::size_t begin, std::size_t end, bool first),
                       (run, begin, end, first))
RG_ROPE_LANE_PASS(SolveTouching, (), ())

}  // namespace rope
