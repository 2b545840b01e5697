// Particle passes: blocks of four ropes side by side, each folded in two, eight lanes a row.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <glm/geometric.hpp>

#include "platform/rope/SolverCore.h"
#include "platform/rope/SolverLanes.h"
#include "platform/rope/SolverSegments.h"
#include "platform/rope/SolverWide.h"

namespace rope {

using namespace lanes;
using segments::Lerp;

namespace {

// Moves a particle out of the board along n by `pen`, then removes (static) or reduces
// (kinetic) its sliding over the substep.
inline void BoardContact(glm::vec3& x, const glm::vec3& xp, const glm::vec3& n, float pen,
                         float mu) {
  x += n * pen;
  const glm::vec3 rel = x - xp;
  const glm::vec3 tang = rel - n * glm::dot(rel, n);
  const float tl2 = glm::dot(tang, tang);
  const float limit = mu * pen;
  x -= tl2 <= limit * limit ? tang : tang * (limit / std::sqrt(tl2));
}

// One half of a rope out of its lanes: `count` particles from `row0` a row at a time by `step`,
// in `lane`, into x and travel in particle order.
inline void CopyOutRun(const float* rows, const float* travelRows, int row0, int step, int lane,
                       int count, glm::vec3* x, float* travel) {
  for (int k = 0; k < count; ++k) {
    const int row = row0 + k * step;
    x[k] = GetLane(rows, row * SolverCore::kLaneRow + lane);
    travel[k] = travelRows[row * SolverCore::kRowLanes + lane];
  }
}

#if RG_ROPE_WIDE
// The same, eight particles at a time: gathered down the rows, then interleaved.
[[gnu::target("arch=x86-64-v3")]] void CopyOutRunWide(const float* rows, const float* travelRows,
                                                      int row0, int step, int lane, int count,
                                                      glm::vec3* x, float* travel) {
  const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i row =
      _mm256_add_epi32(_mm256_set1_epi32(row0), _mm256_mullo_epi32(k, _mm256_set1_epi32(step)));
  __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(row, _mm256_set1_epi32(SolverCore::kLaneRow)),
                                _mm256_set1_epi32(lane));
  __m256i tat = _mm256_add_epi32(_mm256_mullo_epi32(row, _mm256_set1_epi32(SolverCore::kRowLanes)),
                                 _mm256_set1_epi32(lane));
  const __m256i next = _mm256_set1_epi32(8 * step * SolverCore::kLaneRow);
  const __m256i tnext = _mm256_set1_epi32(8 * step * SolverCore::kRowLanes);
  int done = 0;
  for (; done + 8 <= count; done += 8) {
    const __m256 px = _mm256_i32gather_ps(rows, at, 4);
    const __m256 py = _mm256_i32gather_ps(rows + SolverCore::kRowLanes, at, 4);
    const __m256 pz = _mm256_i32gather_ps(rows + 2 * SolverCore::kRowLanes, at, 4);
    _mm256_storeu_ps(travel + done, _mm256_i32gather_ps(travelRows, tat, 4));
    wide::StorePoints8(&x[done].x, {px, py, pz});
    at = _mm256_add_epi32(at, next);
    tat = _mm256_add_epi32(tat, tnext);
  }
  CopyOutRun(rows, travelRows, row0 + done * step, step, lane, count - done, x + done,
             travel + done);
}

// GatherSlots of a whole row, into a row at out.
[[gnu::target("arch=x86-64-v3")]] void GatherSlotsWide(const float* rows, const int* slots,
                                                       float* out) {
  const __m256i at = _mm256_max_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(slots)),
                                      _mm256_setzero_si256());
  _mm256_storeu_ps(out, _mm256_i32gather_ps(rows, at, 4));
  _mm256_storeu_ps(out + SolverCore::kRowLanes,
                   _mm256_i32gather_ps(rows + SolverCore::kRowLanes, at, 4));
  _mm256_storeu_ps(out + 2 * SolverCore::kRowLanes,
                   _mm256_i32gather_ps(rows + 2 * SolverCore::kRowLanes, at, 4));
}
#endif

}  // namespace

// Where particle p of a rope of n sits in its block: the first (n + 1) / 2 in the low lanes from
// row 0 down, the others in the high lanes from the rope's far end, row 0 down.
inline int FoldRow(int p, int n) {
  return p < (n + 1) / 2 ? p : n - 1 - p;
}
inline int FoldSlot(int p, int n, int lane) {
  return FoldRow(p, n) * SolverCore::kLaneRow + (p < (n + 1) / 2 ? lane : 4 + lane);
}

void SolverCore::PlanBlocks() {
  blocks_.clear();
  int rows = 0;
  for (std::size_t r = 0; r < awake_.size(); r += 4) {
    Block b{{nullptr, nullptr, nullptr, nullptr}, 0, rows, {}, {}, {}};
    for (std::size_t l = 0; l < 4 && r + l < awake_.size(); ++l) {
      b.rope[l] = awake_[r + l];
      b.rows = std::max(b.rows, (b.rope[l]->count_ + 1) / 2);
    }
    for (int shift = 0; shift < 2; ++shift)
      for (int l = 0; l < 4; ++l) {
        const Actor* rope = b.rope[l];
        const int n = rope ? rope->count_ : 0, c = (n + 1) / 2 - 1 + shift;
        const bool on = c >= 1 && c + 1 < n;
        b.crossOn[shift][l] = on ? -1 : 0;
        for (int p = 0; p < 3; ++p) {
          b.crossSlot[shift][p][l] = on ? FoldSlot(c - 1 + p, n, l) : 0;
          b.crossW[shift][p][l] =
              on ? w_[static_cast<std::size_t>(rope->first_ + c - 1 + p)] : 0.0f;
        }
      }
    rows += b.rows;
    blocks_.push_back(b);
  }
  // Where each awake particle sits in the lanes, for the touching solve to write back its moves;
  // where each awake rope's pins sit in its block.
  pinSlot_.resize(pinIndex_.size());
  for (const Block& b : blocks_)
    for (int l = 0; l < 4; ++l)
      if (const Actor* rope = b.rope[l])
        for (int p = rope->pinFirst_; p < rope->pinFirst_ + rope->pinCount_; ++p)
          pinSlot_[static_cast<std::size_t>(p)] =
              FoldSlot(pinIndex_[static_cast<std::size_t>(p)] - rope->first_, rope->count_, l);
  laneSlot_.assign(x_.size(), -1);
  for (const Block& b : blocks_)
    for (int l = 0; l < 4; ++l)
      if (const Actor* rope = b.rope[l]) {
        // The first half down the rows in lane l, the second back up them in lane 4 + l.
        int* const slot = laneSlot_.data() + rope->first_;
        const int n = rope->count_, low = (n + 1) / 2, at = b.at * kLaneRow;
        for (int j = 0; j < low; ++j)
          slot[j] = at + j * kLaneRow + l;
        for (int j = low; j < n; ++j)
          slot[j] = at + (n - 1 - j) * kLaneRow + 4 + l;
      }
  const std::size_t n = static_cast<std::size_t>(rows);
  laneX_.resize(n * kLaneRow);
  laneXp_.resize(n * kLaneRow);
  laneV_.resize(n * kLaneRow);
  laneXm_.resize(n * kLaneRow);
  laneTravel_.resize(n * kRowLanes);
  laneFixed_.resize(n * 4 * kRowLanes);
  laneTether_.resize(n * 2 * kRowLanes);
  laneTetherNew_.resize(n);
  laneBend_.resize(n * 2 * kRowLanes);
}

static_assert(SolverCore::kRowLanes == lanes::kRowLanes);

// The particle passes of one block of four ropes, which touch only the block's own particles.
// Each lane does what it would with the same rope in any other block, operation for operation,
// so a rope moves the same whichever ropes it is stepped beside (a lane's work depends on its
// own rope's count alone); where that rope would skip a particle, the lane keeps it. V is the
// vector a row's work goes in: F8 (the whole row) in the wide build, F4 (each half in turn,
// the same operations) in the baseline, where eight lanes would be split in two by the
// compiler, and poorly.
template <class V>
[[gnu::always_inline]] inline void SolverCore::MoveRopesBody(std::size_t index, float h, int k,
                                                             int count) {
  using M = typename Width<V>::Mask;
  using R = Three<V>;
  constexpr int kW = static_cast<int>(sizeof(V) / sizeof(float));  // lanes a vector
  constexpr int kParts = kRowLanes / kW;                           // vectors a row
  const Block& blk = blocks_[index];
  const bool first = k == 0;
  const float alpha = static_cast<float>(k + 1) / static_cast<float>(count);
  const float damp = std::max(0.0f, 1.0f - def_.damping * h);
  const float invH = 1.0f / h;
  const float bendAlpha = def_.bendCompliance * invH * invH;
  const int rows = blk.rows;
  const std::size_t at = static_cast<std::size_t>(blk.at);
  float* const X = laneX_.data() + at * kLaneRow;
  float* const XP = laneXp_.data() + at * kLaneRow;
  float* const VL = laneV_.data() + at * kLaneRow;
  float* const XM = laneXm_.data() + at * kLaneRow;
  float* const TR = laneTravel_.data() + at * kRowLanes;
  float* const F = laneFixed_.data() + at * 4 * kRowLanes;  // w, rest, tether lengths: 8 each
  int* const T = laneTether_.data() + at * 2 * kRowLanes;
  std::uint8_t* const TN = laneTetherNew_.data() + at;
  float* const B = laneBend_.data() + at * 2 * kRowLanes;  // triple weight, step: 8 each
  constexpr int kF = 4 * kRowLanes, kT = 2 * kRowLanes, kB = 2 * kRowLanes;
  int lo[4], n[4], lowRows[4], highRows[4];
  float scale[4], radius[4];
  // Per lane of a row: its rope's radius and velocity cap, and the rows of its half.
  float radiusL[kRowLanes], vmaxL[kRowLanes];
  int halfL[kRowLanes];
  for (int l = 0; l < 4; ++l) {
    const Actor* rope = blk.rope[l];
    lo[l] = rope ? rope->first_ : 0;
    n[l] = rope ? rope->count_ : 0;
    scale[l] = rope ? rope->scale_ : 0.0f;
    radius[l] = rope ? rope->radius_ : 0.0f;
    lowRows[l] = (n[l] + 1) / 2;
    highRows[l] = n[l] / 2;
    const float vmax = rope ? def_.maxTravel * rope->radius_ * invH : 0.0f;
    for (const int lane : {l, 4 + l}) {
      radiusL[lane] = radius[l];
      vmaxL[lane] = vmax;
    }
    halfL[l] = lowRows[l];
    halfL[4 + l] = highRows[l];
  }
  // In: the positions, and once a step what stays through it. Padding is still and held.
  if (first) {
    std::fill(X, X + static_cast<std::size_t>(rows) * kLaneRow, 0.0f);
    std::fill(VL, VL + static_cast<std::size_t>(rows) * kLaneRow, 0.0f);
    for (int r = 0; r < rows; ++r) {  // padding: no mass, no rest length, no tethers
      std::fill(F + r * kF, F + r * kF + 16, 0.0f);
      std::fill(F + r * kF + 16, F + (r + 1) * kF, kInf);
    }
    std::fill(T, T + static_cast<std::size_t>(rows) * kT, -1);
    for (int l = 0; l < 4; ++l) {
      std::copy(x_.data() + lo[l], x_.data() + lo[l] + n[l], xs_.data() + lo[l]);
      // Most particles share their tethers' ends with the one before.
      int lastA = -2, lastB = -2, slotA = -1, slotB = -1;
      // Particle i at `row` in `lane`, `rest` to the next row's particle.
      auto put = [&](int i, int row, int lane, float rest) {
        const int slot = row * kLaneRow + lane;
        PutLane(X, slot, x_[i]);
        PutLane(VL, slot, v_[i]);
        float* f = F + row * kF;
        f[lane] = w_[i];
        f[8 + lane] = rest * scale[l];
        if (tetherA_[i] != lastA) {
          lastA = tetherA_[i];
          slotA = lastA >= 0 ? FoldSlot(lastA - lo[l], n[l], l) : -1;
        }
        if (tetherB_[i] != lastB) {
          lastB = tetherB_[i];
          slotB = lastB >= 0 ? FoldSlot(lastB - lo[l], n[l], l) : -1;
        }
        T[row * kT + lane] = slotA;
        T[row * kT + 8 + lane] = slotB;
        // Scaled once a step; a held particle, or one without the tether, is never taut.
        const bool free = w_[i] != 0.0f;
        f[16 + lane] = free && slotA >= 0 ? tetherLenA_[i] * scale[l] : kInf;
        f[24 + lane] = free && slotB >= 0 ? tetherLenB_[i] * scale[l] : kInf;
      };
      // To the next row's particle: the next one in the first half (and across the fold),
      // the one before in the second.
      for (int r = 0; r < lowRows[l]; ++r)
        put(lo[l] + r, r, l, restNext_[lo[l] + r]);
      for (int r = 0; r < highRows[l]; ++r)
        put(lo[l] + n[l] - 1 - r, r, 4 + l, restNext_[lo[l] + n[l] - 2 - r]);
    }
    // Which rows' tether ends differ from the row before's: bit 2 * side + half (four lanes).
    for (int r = 0; r < rows; ++r) {
      unsigned fresh = 0;
      for (int side = 0; side < 2; ++side)
        for (int half = 0; half < 2; ++half) {
          const int* const t = T + r * kT + side * 8 + half * 4;
          if (r == 0 || !std::equal(t, t + 4, t - kT)) fresh |= 1u << (2 * side + half);
        }
      TN[r] = static_cast<std::uint8_t>(fresh);
    }
    // Each triple's weight and step within a half (bendAlpha is the same all step).
    for (int i = 1; i + 1 < rows; ++i)
      for (int o = 0; o < kRowLanes; o += kW) {
        const V w0 = LoadV<V>(F + (i - 1) * kF + o), w1 = LoadV<V>(F + i * kF + o);
        const V w2 = LoadV<V>(F + (i + 1) * kF + o);
        const V wsum = (w0 + 4.0f * w1 + w2) * (1.0f / 9.0f);
        StoreV(B + i * kB + o, wsum);
        StoreV(B + i * kB + 8 + o, -1.0f / (wsum + bendAlpha));
      }
  }
  // After the first substep the lanes already hold the positions: the last substep's passes
  // left them there, and the touching solve wrote its moves back.
  for (int l = 0; l < 4; ++l)
    std::copy(x_.data() + lo[l], x_.data() + lo[l] + n[l], xp_.data() + lo[l]);

  // The pins' places for this substep first: predicting leaves a held particle where it is.
  for (int l = 0; l < 4; ++l) {
    const Actor* rope = blk.rope[l];
    if (!rope) continue;
    for (int p = rope->pinFirst_; p < rope->pinFirst_ + rope->pinCount_; ++p)
      PutLane(X, pinSlot_[p], Lerp(pinStart_[p], pinEnd_[p], alpha));
  }

  // Predict, row by row, just before the stretch sweep reaches the row: the sweep is one long
  // chain of dependent steps, and a row's predicting, which depends on no other row, runs in
  // its shadow. The velocity of the substep before is taken here rather than in a pass of its
  // own. o is the first lane of the vector.
  const R gh = Splat<V>(def_.gravity * h);
  auto predict = [&](int r, int o) {
    float* const xr = X + r * kLaneRow + o;
    const R xi = LoadRowV<V>(xr);
    R vi = first ? LoadRowV<V>(VL + r * kLaneRow + o)
                 : (xi - LoadRowV<V>(XP + r * kLaneRow + o)) * invH;
    StoreRowV(XP + r * kLaneRow + o, xi);
    vi = (vi + gh) * damp;
    const V vmax = LoadV<V>(vmaxL + o);
    const V s2 = Dot(vi, vi);
    const M fast = s2 > vmax * vmax;
    if (Any(fast)) vi = Select(fast, vi * (vmax / Sqrt(s2)), vi);
    const R moved = Select(LoadV<V>(F + r * kF + o) != 0.0f, xi + vi * h, xi);
    StoreRowV(xr, moved);
    return moved;
  };

  // Stretch, zero compliance. Each sweep runs down both halves of every rope at once (a long
  // chain of dependent steps, half as long as the rope): in from both ends, the link across
  // the fold last; next substep out from the fold, that link first, so no part lags. The link
  // between rows r and r + 1 joins a lane's particle and the next in its half; a link gives
  // the same bits whichever of its two particles comes first.
  auto link = [&](int r, int o, R& a, R& b) {
    const V wa = LoadV<V>(F + r * kF + o), wb = LoadV<V>(F + (r + 1) * kF + o);
    const V wsum = wa + wb;
    const R d = b - a;
    const V len2 = Dot(d, d);
    const V len = Sqrt(len2);
    const R corr = d * ((len - LoadV<V>(F + r * kF + 8 + o)) / (len * wsum));
    const M on = (M{} + (r + 1) < LoadMask<V>(halfL + o)) & (wsum != 0.0f) & (len2 >= 1e-18f);
    a = Select(on, a + corr * wa, a);
    b = Select(on, b - corr * wb, b);
  };
  // The link across rope l's fold, as one lane of link() does it.
  auto foldLink = [&](int l) {
    if (n[l] < 2) return;
    const int sa = FoldSlot(lowRows[l] - 1, n[l], l), sb = FoldSlot(lowRows[l], n[l], l);
    const float wa = F[sa / kLaneRow * kF + l], wb = F[sb / kLaneRow * kF + 4 + l];
    const float wsum = wa + wb;
    const glm::vec3 a = GetLane(X, sa), b = GetLane(X, sb);
    const glm::vec3 d = b - a;
    const float len2 = d.x * d.x + d.y * d.y + d.z * d.z;
    const float len = std::sqrt(len2);
    const float rest = F[sa / kLaneRow * kF + 8 + l];
    const glm::vec3 corr = d * ((len - rest) / (len * wsum));
    if (!(wsum != 0.0f) || !(len2 >= 1e-18f)) return;
    PutLane(X, sa, a + corr * wa);
    PutLane(X, sb, b - corr * wb);
  };
  R a[kParts], b[kParts];
  auto storeRow = [&](int r, const R(&v)[kParts]) {
    for (int p = 0; p < kParts; ++p)
      StoreRowV(X + r * kLaneRow + p * kW, v[p]);
  };
  auto loadRow = [&](int r, R(&v)[kParts]) {
    for (int p = 0; p < kParts; ++p)
      v[p] = LoadRowV<V>(X + r * kLaneRow + p * kW);
  };
  if (rows > 0 && k % 2 == 0) {
    for (int p = 0; p < kParts; ++p)
      a[p] = predict(0, p * kW);
    for (int r = 0; r + 1 < rows; ++r) {
      for (int p = 0; p < kParts; ++p)
        b[p] = predict(r + 1, p * kW);
      for (int p = 0; p < kParts; ++p)
        link(r, p * kW, a[p], b[p]);
      storeRow(r, a);
      for (int p = 0; p < kParts; ++p)
        a[p] = b[p];
    }
    storeRow(rows - 1, a);
    for (int l = 0; l < 4; ++l)
      foldLink(l);
  } else if (rows > 0) {
    // A rope's fold is linked once both its rows are predicted, before its halves' links: at
    // the row of its second half's end.
    int folds[4];
    for (int l = 0; l < 4; ++l)
      folds[l] = n[l] >= 2 ? highRows[l] - 1 : -1;
    auto foldsAt = [&](int r) {
      return folds[0] == r || folds[1] == r || folds[2] == r || folds[3] == r;
    };
    auto foldAt = [&](int r) {
      for (int l = 0; l < 4; ++l)
        if (folds[l] == r) foldLink(l);
    };
    for (int p = 0; p < kParts; ++p)
      b[p] = predict(rows - 1, p * kW);
    if (foldsAt(rows - 1)) {
      foldAt(rows - 1);
      loadRow(rows - 1, b);
    }
    for (int r = rows - 2; r >= 0; --r) {
      for (int p = 0; p < kParts; ++p)
        a[p] = predict(r, p * kW);
      if (foldsAt(r)) {
        storeRow(r + 1, b);
        foldAt(r);
        loadRow(r, a);
        loadRow(r + 1, b);
      }
      for (int p = 0; p < kParts; ++p)
        link(r, p * kW, a[p], b[p]);
      storeRow(r + 1, b);
      for (int p = 0; p < kParts; ++p)
        b[p] = a[p];
    }
    storeRow(0, b);
  }

  // Bending: the middle particle is drawn towards the centroid of its triple, in three
  // interleaved passes, so no triple waits on the one before; then the two triples across
  // each rope's fold, the four ropes' side by side (the same operations as a lane of the
  // passes before).
  auto bendAcross = [&](int shift) {
    const I4 valid = LoadLane(blk.crossOn[shift]);
    if (!Any(valid)) return;
    const int(&slot)[3][4] = blk.crossSlot[shift];
    Four x[3];
    for (int p = 0; p < 3; ++p)
      for (int l = 0; l < 4; ++l) {
        const float* at3 = X + slot[p][l];
        x[p].x[l] = at3[0];
        x[p].y[l] = at3[kRowLanes];
        x[p].z[l] = at3[2 * kRowLanes];
      }
    const F4 w0 = LoadLane(blk.crossW[shift][0]), w1 = LoadLane(blk.crossW[shift][1]);
    const F4 w2 = LoadLane(blk.crossW[shift][2]);
    const F4 wsum = (w0 + 4.0f * w1 + w2) * (1.0f / 9.0f);
    const Four d = x[1] - (x[0] + x[1] + x[2]) * (1.0f / 3.0f);
    const I4 on = valid & (wsum != 0.0f) & (Dot(d, d) >= 1e-18f);
    if (!Any(on)) return;
    const Four nn = d * (-1.0f / (wsum + bendAlpha));  // d/|d| times the step
    const Four y[3] = {x[0] - nn * (w0 * (1.0f / 3.0f)), x[1] + nn * (w1 * (2.0f / 3.0f)),
                       x[2] - nn * (w2 * (1.0f / 3.0f))};
    for (int l = 0; l < 4; ++l)
      if (on[l])
        for (int p = 0; p < 3; ++p)
          PutLane(X, slot[p][l], glm::vec3(y[p].x[l], y[p].y[l], y[p].z[l]));
  };
  if (bendAlpha < 1e9f) {
    for (int color = 0; color < 3; ++color)
      for (int i = 1 + color; i + 1 < rows; i += 3)
        for (int o = 0; o < kRowLanes; o += kW) {
          float* const r0 = X + (i - 1) * kLaneRow + o;
          const R x0 = LoadRowV<V>(r0), x1 = LoadRowV<V>(r0 + kLaneRow);
          const R x2 = LoadRowV<V>(r0 + 2 * kLaneRow);
          const V w0 = LoadV<V>(F + (i - 1) * kF + o), w1 = LoadV<V>(F + i * kF + o);
          const V w2 = LoadV<V>(F + (i + 1) * kF + o);
          const V wsum = LoadV<V>(B + i * kB + o);
          const R d = x1 - (x0 + x1 + x2) * (1.0f / 3.0f);
          const M on =
              (M{} + (i + 1) < LoadMask<V>(halfL + o)) & (wsum != 0.0f) & (Dot(d, d) >= 1e-18f);
          const R nn = d * LoadV<V>(B + i * kB + 8 + o);  // d/|d| times the step
          StoreRowV(r0, Select(on, x0 - nn * (w0 * (1.0f / 3.0f)), x0));
          StoreRowV(r0 + kLaneRow, Select(on, x1 + nn * (w1 * (2.0f / 3.0f)), x1));
          StoreRowV(r0 + 2 * kLaneRow, Select(on, x2 - nn * (w2 * (1.0f / 3.0f)), x2));
        }
    bendAcross(0);
    bendAcross(1);
  }

  // Tethers (one-sided: only the free particle moves), then the board, particle by particle.
  // A tether's far end is held, so no particle here moves it.
  const bool hasPlane = plane_.has_value();
  const R planeN = Splat<V>(hasPlane ? plane_->normal : glm::vec3(0.0f));
  const float planeOffset = hasPlane ? plane_->offset : 0.0f;
  const V mu = V{} + def_.friction;
  R xt[kParts][2];  // most rows share their tethers' ends with the last
  auto tetherEnds = [&](const int* to) {
#if RG_ROPE_WIDE
    if constexpr (kW == 8) {
      float ends[kLaneRow];
      GatherSlotsWide(X, to, ends);
      return LoadRowV<V>(ends);
    }
#endif
    return GatherSlots<V>(X, LoadMask<V>(to));
  };
  for (int r = 0; r < rows; ++r)
    for (int p = 0; p < kParts; ++p) {
      const int o = p * kW;
      R xi = LoadRowV<V>(X + r * kLaneRow + o);
      for (int side = 0; side < 2; ++side) {
        if ((TN[r] >> (2 * side)) & (kParts == 1 ? 3u : 1u << p))
          xt[p][side] = tetherEnds(T + r * kT + side * 8 + o);
        const V l = LoadV<V>(F + r * kF + 16 + side * 8 + o);
        const R d = xi - xt[p][side];
        const V d2 = Dot(d, d);
        const M taut = d2 > l * l;
        if (Any(taut)) xi = Select(taut, xi - d * (1.0f - l / Sqrt(d2)), xi);
      }
      const M free = LoadV<V>(F + r * kF + o) != 0.0f;
      const V dist = Dot(planeN, xi) - planeOffset - LoadV<V>(radiusL + o);
      const M onBoard = free & (dist < 0.0f);
      if (hasPlane && Any(onBoard)) {
        const V pen = -dist;
        const R xc = xi + planeN * pen;
        const R rel = xc - LoadRowV<V>(XP + r * kLaneRow + o);
        const R tang = rel - planeN * Dot(rel, planeN);
        const V tl2 = Dot(tang, tang);
        const V limit = mu * pen;
        const M held = tl2 <= limit * limit;
        const R slide =
            Any(onBoard & ~held) ? Select(held, tang, tang * (limit / Sqrt(tl2))) : tang;
        xi = Select(onBoard, xc - slide, xi);
      }
      StoreRowV(X + r * kLaneRow + o, xi);
    }

  // Boxes, rare, particle by particle, through the solver's arrays (the copy out below then
  // writes the same positions again).
  if (!boxes_.empty())
    for (int l = 0; l < 4; ++l)
      for (int j = 0; j < n[l]; ++j) {
        const int i = lo[l] + j, slot = FoldSlot(j, n[l], l);
        x_[i] = GetLane(X, slot);
        if (w_[i] != 0.0f) {
          CollideBoxes(i, radius[l]);
          PutLane(X, slot, x_[i]);
        }
      }
  // How far each particle may have moved since this step's first measurements: the sum of its
  // moves between measurements, each taken along the axes (never less than its length).
  for (int r = 0; r < rows; ++r)
    for (int o = 0; o < kRowLanes; o += kW) {
      const R xi = LoadRowV<V>(X + r * kLaneRow + o);
      const R d = xi - LoadRowV<V>(XM + r * kLaneRow + o);
      const V sum = LoadV<V>(TR + r * kRowLanes + o) + Abs(d.x) + Abs(d.y) + Abs(d.z);
      StoreV(TR + r * kRowLanes + o, first ? V{} : sum);
      StoreRowV(XM + r * kLaneRow + o, xi);
    }
  // Out, a rope's half at a time, in particle order.
  auto copyOut = CopyOutRun;
#if RG_ROPE_WIDE
  if constexpr (kW == 8) copyOut = CopyOutRunWide;
#endif
  for (int l = 0; l < 4; ++l) {
    copyOut(X, TR, 0, 1, l, lowRows[l], x_.data() + lo[l], travel_.data() + lo[l]);
    const int high = lo[l] + lowRows[l];
    copyOut(X, TR, highRows[l] - 1, -1, 4 + l, highRows[l], x_.data() + high,
            travel_.data() + high);
  }
  // Each segment's, for the screen: its two particles' (the last particle has no segment).
  for (int l = 0; l < 4; ++l) {
    float* const t = travel_.data() + lo[l];
    for (int j = 0; j + 1 < n[l]; ++j)
      t[j] = t[j] + t[j + 1];
  }
}

void SolverCore::CollideBoxes(int i, float r) {
  const float mu = def_.friction;
  for (const auto& [id, box] : boxes_) {
    const glm::vec3 local = box.pose.InverseTransformPoint(x_[i]);
    const glm::vec3 he = box.halfExtents;
    if (std::abs(local.x) > he.x + r || std::abs(local.y) > he.y + r ||
        std::abs(local.z) > he.z + r)
      continue;
    const glm::vec3 q = glm::clamp(local, -he, he);
    const glm::vec3 diff = local - q;
    const float d2 = glm::dot(diff, diff);
    glm::vec3 nl;
    float pen;
    if (d2 > 1e-12f) {
      const float len = std::sqrt(d2);
      if (len >= r) continue;
      nl = diff / len;
      pen = r - len;
    } else {
      // Inside: leave through the nearest face.
      const glm::vec3 depth = he - glm::abs(local);
      int axis = 0;
      if (depth.y < depth[axis]) axis = 1;
      if (depth.z < depth[axis]) axis = 2;
      nl = glm::vec3(0.0f);
      nl[axis] = local[axis] < 0.0f ? -1.0f : 1.0f;
      pen = depth[axis] + r;
    }
    BoardContact(x_[i], xp_[i], box.pose.rotation * nl, pen, mu);
  }
}

void SolverCore::EndSubsteps(float h) {
  const float invH = 1.0f / h;
  SpreadUnits(awake_.size(), kRopeGroup, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t r = begin; r < end; ++r) {
      const int lo = awake_[r]->first_, hi = lo + awake_[r]->count_;
      for (int i = lo; i < hi; ++i)
        v_[i] = (x_[i] - xp_[i]) * invH;
    }
  });
  SettleNear(x_.data());
}

RG_ROPE_LANE_PASS_OF(MoveRopes, (std::size_t block, float h, int k, int n), (block, h, k, n),
                     MoveRopesBody<F4>, MoveRopesBody<F8>)

}  // namespace rope
