// Particle passes: blocks of four ropes side by side, one particle of each per row.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include <glm/geometric.hpp>

#include "platform/rope/SolverCore.h"
#include "platform/rope/SolverLanes.h"
#include "platform/rope/SolverSegments.h"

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

}  // namespace

void SolverCore::PlanBlocks() {
  blocks_.clear();
  int rows = 0;
  for (std::size_t r = 0; r < awake_.size(); r += 4) {
    Block b{{nullptr, nullptr, nullptr, nullptr}, 0, rows};
    for (std::size_t l = 0; l < 4 && r + l < awake_.size(); ++l) {
      b.rope[l] = awake_[r + l];
      b.rows = std::max(b.rows, b.rope[l]->count_);
    }
    b.rows += b.rows % 2;  // the row passes take two rows at a time; padding is held and still
    rows += b.rows;
    blocks_.push_back(b);
  }
  // Where each awake particle sits in the lanes, for the touching solve to write back its moves.
  laneSlot_.assign(x_.size(), -1);
  for (const Block& b : blocks_)
    for (int l = 0; l < 4; ++l)
      if (const Actor* rope = b.rope[l])
        for (int j = 0; j < rope->count_; ++j)
          laneSlot_[static_cast<std::size_t>(rope->first_ + j)] = (b.at + j) * 12 + l;
  const std::size_t n = static_cast<std::size_t>(rows);
  laneX_.resize(n * 12);
  laneXp_.resize(n * 12);
  laneV_.resize(n * 12);
  laneXm_.resize(n * 12);
  laneTravel_.resize(n * 4);
  laneFixed_.resize(n * 16);
  laneTether_.resize(n * 8);
  laneBend_.resize(n * 8);
}

// The particle passes of one block of four ropes, which touch only the block's own particles.
// Each lane does what a loop over its rope alone would, operation for operation, so the
// result is the same to the bit; where that loop would skip a particle, the lane keeps it.
// W is how many rows a vector holds: two in the wide build, one in the baseline (where eight
// lanes would be split in two by the compiler, and poorly).
template <int W>
[[gnu::always_inline]] inline void SolverCore::MoveRopesBody(std::size_t index, float h, int k,
                                                             int count) {
  using V = std::conditional_t<W == 2, F8, F4>;
  using Wd = Width<V>;
  using M = typename Wd::Mask;
  using R3 = Three<V>;
  const Block& blk = blocks_[index];
  const bool first = k == 0;
  const float alpha = static_cast<float>(k + 1) / static_cast<float>(count);
  const float damp = std::max(0.0f, 1.0f - def_.damping * h);
  const float invH = 1.0f / h;
  const float bendAlpha = def_.bendCompliance * invH * invH;
  const int rows = blk.rows;
  const std::size_t at = static_cast<std::size_t>(blk.at);
  float* const X = laneX_.data() + at * 12;
  float* const XP = laneXp_.data() + at * 12;
  float* const VL = laneV_.data() + at * 12;
  float* const XM = laneXm_.data() + at * 12;
  float* const TR = laneTravel_.data() + at * 4;
  float* const F = laneFixed_.data() + at * 16;
  int* const T = laneTether_.data() + at * 8;
  float* const B = laneBend_.data() + at * 8;
  int lo[4], n[4];
  F4 scale{}, radius{}, vmax{};
  for (int l = 0; l < 4; ++l) {
    const Actor* rope = blk.rope[l];
    lo[l] = rope ? rope->first_ : 0;
    n[l] = rope ? rope->count_ : 0;
    scale[l] = rope ? rope->scale_ : 0.0f;
    radius[l] = rope ? rope->radius_ : 0.0f;
    vmax[l] = rope ? def_.maxTravel * rope->radius_ * invH : 0.0f;
  }

  // In: the positions, and once a step what stays through it. Padding is still and held.
  if (first) {
    std::fill(X, X + static_cast<std::size_t>(rows) * 12, 0.0f);
    std::fill(VL, VL + static_cast<std::size_t>(rows) * 12, 0.0f);
    std::fill(F, F + static_cast<std::size_t>(rows) * 16, 0.0f);
    std::fill(T, T + static_cast<std::size_t>(rows) * 8, -1);
    for (int l = 0; l < 4; ++l) {
      std::copy(x_.data() + lo[l], x_.data() + lo[l] + n[l], xs_.data() + lo[l]);
      for (int j = 0; j < n[l]; ++j) {
        const int i = lo[l] + j;
        PutLane(VL + j * 12, l, v_[i]);
        float* f = F + j * 16;
        f[l] = w_[i];
        f[4 + l] = restNext_[i];
        f[8 + l] = tetherLenA_[i];
        f[12 + l] = tetherLenB_[i];
        T[j * 8 + l] = tetherA_[i] >= 0 ? tetherA_[i] - lo[l] : -1;
        T[j * 8 + 4 + l] = tetherB_[i] >= 0 ? tetherB_[i] - lo[l] : -1;
      }
    }
    // Each triple's weight and step (bendAlpha is the same all step).
    for (int i = 1; i + 1 < rows; ++i) {
      const F4 w0 = LoadLane(F + (i - 1) * 16), w1 = LoadLane(F + i * 16);
      const F4 w2 = LoadLane(F + (i + 1) * 16);
      const F4 wsum = (w0 + 4.0f * w1 + w2) * (1.0f / 9.0f);
      StoreLane(B + i * 8, wsum);
      StoreLane(B + i * 8 + 4, -1.0f / (wsum + bendAlpha));
    }
  }
  // After the first substep the lanes already hold the positions: the last substep's passes
  // left them there, and the touching solve wrote its moves back.
  for (int l = 0; l < 4; ++l) {
    std::copy(x_.data() + lo[l], x_.data() + lo[l] + n[l], xp_.data() + lo[l]);
    for (int j = 0; first && j < n[l]; ++j)
      PutLane(X + j * 12, l, x_[lo[l] + j]);
  }

  // The pins' places for this substep first: predicting leaves a held particle where it is.
  for (int l = 0; l < 4; ++l) {
    const Actor* rope = blk.rope[l];
    if (!rope) continue;
    for (int p = rope->pinFirst_; p < rope->pinFirst_ + rope->pinCount_; ++p)
      PutLane(X + (pinIndex_[p] - lo[l]) * 12, l, Lerp(pinStart_[p], pinEnd_[p], alpha));
  }

  // Predict, row by row, just before the stretch sweep reaches the row: the sweep is one long
  // chain of dependent steps, and a row's predicting, which depends on no other row, runs in
  // its shadow. The velocity of the substep before is taken here rather than in a pass of its
  // own.
  const Four gh = Splat(def_.gravity * h);
  const F4 vmax2 = vmax * vmax;
  auto predict = [&](int j) {
    float* const xr = X + j * 12;
    const Four xi = LoadRow(xr);
    Four vi = first ? LoadRow(VL + j * 12) : (xi - LoadRow(XP + j * 12)) * invH;
    StoreRow(XP + j * 12, xi);
    vi = (vi + gh) * damp;
    const F4 s2 = Dot(vi, vi);
    const I4 fast = s2 > vmax2;
    if (Any(fast)) vi = Select(fast, vi * (vmax / Sqrt(s2)), vi);
    const Four moved = Select(LoadLane(F + j * 16) != 0.0f, xi + vi * h, xi);
    StoreRow(xr, moved);
    return moved;
  };

  // Stretch, zero compliance, swept from one end and then, next substep, from the other, so
  // neither end lags. Each sweep is one long chain of dependent steps, the four ropes' side by
  // side. Link j joins rows j and j + 1.
  const I4 links = I4{n[0], n[1], n[2], n[3]} - 1;
  auto link = [&](int j, Four& a, Four& b) {
    const F4 wa = LoadLane(F + j * 16), wb = LoadLane(F + (j + 1) * 16);
    const F4 wsum = wa + wb;
    const Four d = b - a;
    const F4 len2 = Dot(d, d);
    const F4 len = Sqrt(len2);
    const Four corr = d * ((len - LoadLane(F + j * 16 + 4) * scale) / (len * wsum));
    const I4 on = (I4{} + j < links) & (wsum != 0.0f) & (len2 >= 1e-18f);
    a = Select(on, a + corr * wa, a);
    b = Select(on, b - corr * wb, b);
  };
  if (rows == 1) {
    predict(0);
  } else if (k % 2 == 0) {
    Four a = predict(0);
    for (int j = 0; j + 1 < rows; ++j) {
      Four b = predict(j + 1);
      link(j, a, b);
      StoreRow(X + j * 12, a);
      a = b;
    }
    StoreRow(X + (rows - 1) * 12, a);
  } else {
    Four b = predict(rows - 1);
    for (int j = rows - 2; j >= 0; --j) {
      Four a = predict(j);
      link(j, a, b);
      StoreRow(X + (j + 1) * 12, b);
      b = a;
    }
    StoreRow(X, b);
  }

  // Bending: the middle particle is drawn towards the centroid of its triple, in three
  // interleaved passes, so no triple waits on the one before.
  // Triples three apart share no row, so two of them go side by side.
  const I4 counts{n[0], n[1], n[2], n[3]};
  if (bendAlpha < 1e9f)
    for (int color = 0; color < 3; ++color) {
      int i = 1 + color;
      for (; W == 2 && i + 4 < rows; i += 6) {
        float* const r0 = X + (i - 1) * 12;
        Eight x0 = LoadRows(r0, 36), x1 = LoadRows(r0 + 12, 36), x2 = LoadRows(r0 + 24, 36);
        const F8 w0 = LoadLanes(F + (i - 1) * 16, 48), w1 = LoadLanes(F + i * 16, 48);
        const F8 w2 = LoadLanes(F + (i + 1) * 16, 48);
        const F8 wsum = LoadLanes(B + i * 8, 24), step = LoadLanes(B + i * 8 + 4, 24);
        const Eight d = x1 - (x0 + x1 + x2) * (1.0f / 3.0f);
        const I8 on =
            (Halves(i + 1, i + 4) < Cat(counts, counts)) & (wsum != 0.0f) & (Dot(d, d) >= 1e-18f);
        const Eight nn = d * step;  // d/|d| times the step
        StoreRows(r0, 36, Select(on, x0 - nn * (w0 * (1.0f / 3.0f)), x0));
        StoreRows(r0 + 12, 36, Select(on, x1 + nn * (w1 * (2.0f / 3.0f)), x1));
        StoreRows(r0 + 24, 36, Select(on, x2 - nn * (w2 * (1.0f / 3.0f)), x2));
      }
      for (; i + 1 < rows; i += 3) {
        const F4 w0 = LoadLane(F + (i - 1) * 16), w1 = LoadLane(F + i * 16);
        const F4 w2 = LoadLane(F + (i + 1) * 16);
        const F4 wsum = LoadLane(B + i * 8);
        const Four x0 = LoadRow(X + (i - 1) * 12), x1 = LoadRow(X + i * 12);
        const Four x2 = LoadRow(X + (i + 1) * 12);
        const Four d = x1 - (x0 + x1 + x2) * (1.0f / 3.0f);
        const I4 on = (I4{} + (i + 1) < counts) & (wsum != 0.0f) & (Dot(d, d) >= 1e-18f);
        const Four nn = d * LoadLane(B + i * 8 + 4);  // d/|d| times the step
        StoreRow(X + (i - 1) * 12, Select(on, x0 - nn * (w0 * (1.0f / 3.0f)), x0));
        StoreRow(X + i * 12, Select(on, x1 + nn * (w1 * (2.0f / 3.0f)), x1));
        StoreRow(X + (i + 1) * 12, Select(on, x2 - nn * (w2 * (1.0f / 3.0f)), x2));
      }
    }

  // Tethers (one-sided: only the free particle moves), then the board, particle by particle.
  // A tether's far end is held, so no particle here moves it.
  const bool hasPlane = plane_.has_value();
  const R3 planeN = Splat<V>(hasPlane ? plane_->normal : glm::vec3(0.0f));
  const float planeOffset = hasPlane ? plane_->offset : 0.0f;
  const V mu = V{} + def_.friction;
  const V scale8 = Wd::Both(scale), radius8 = Wd::Both(radius);
  M lastTo[2] = {M{} - 2, M{} - 2};  // most rows share their tethers' ends with the last
  R3 xt[2];
  for (int j = 0; j < rows; j += W) {
    const M free = Wd::Load(F + j * 16, 16) != 0.0f;
    R3 xi = LoadRowsAs<V>(X + j * 12, 12);
    for (int side = 0; side < 2; ++side) {
      const M to = Wd::Load(T + j * 8 + side * 4, 8);
      if (Any(to != lastTo[side])) {
        xt[side] = Gather(X, to);
        lastTo[side] = to;
      }
      const V l = Wd::Load(F + j * 16 + 8 + side * 4, 16) * scale8;
      const R3 d = xi - xt[side];
      const V d2 = Dot(d, d);
      const M taut = free & (to >= 0) & (d2 > l * l);
      if (Any(taut)) xi = Select(taut, xi - d * (1.0f - l / Sqrt(d2)), xi);
    }
    const V dist = Dot(planeN, xi) - planeOffset - radius8;
    const M onBoard = free & (dist < 0.0f);
    if (hasPlane && Any(onBoard)) {
      const V pen = -dist;
      const R3 xc = xi + planeN * pen;
      const R3 rel = xc - LoadRowsAs<V>(XP + j * 12, 12);
      const R3 tang = rel - planeN * Dot(rel, planeN);
      const V tl2 = Dot(tang, tang);
      const V limit = mu * pen;
      const M held = tl2 <= limit * limit;
      const R3 slide = Any(onBoard & ~held) ? Select(held, tang, tang * (limit / Sqrt(tl2))) : tang;
      xi = Select(onBoard, xc - slide, xi);
    }
    StoreRowsAs(X + j * 12, 12, xi);
  }

  // Out; boxes, rare, particle by particle. Without boxes, a row goes out as four columns of
  // four floats, each running a float into its rope's next particle, which the next row writes.
  const bool hasBoxes = !boxes_.empty();
  int columns = hasBoxes ? 0 : rows;  // rows whose every lane has a next particle
  for (int l = 0; l < 4; ++l)
    columns = std::min(columns, n[l] - 1);
  for (int j = 0; j < columns; ++j) {
    const F4 r[4] = {LoadLane(X + j * 12), LoadLane(X + j * 12 + 4), LoadLane(X + j * 12 + 8),
                     F4{}};
    F4 c[4];
    Transpose(r, c);
    for (int l = 0; l < 4; ++l)
      std::memcpy(&x_[lo[l] + j], &c[l], sizeof c[l]);
  }
  for (int l = 0; l < 4; ++l) {
    const Actor* rope = blk.rope[l];
    if (!rope) continue;
    for (int j = std::max(columns, 0); j < n[l]; ++j) {
      const int i = lo[l] + j;
      x_[i] = GetLane(X + j * 12, l);
      if (hasBoxes && w_[i] != 0.0f) {
        CollideBoxes(i, rope->radius_);
        PutLane(X + j * 12, l, x_[i]);
      }
    }
  }
  // How far each particle may have moved since this step's first measurements: the sum of its
  // moves between measurements, each taken along the axes (never less than its length).
  for (int j = 0; j < rows; j += W) {
    const R3 xi = LoadRowsAs<V>(X + j * 12, 12);
    const R3 d = xi - LoadRowsAs<V>(XM + j * 12, 12);
    const V sum = Wd::Load(TR + j * 4, 4) + Abs(d.x) + Abs(d.y) + Abs(d.z);
    Wd::Store(TR + j * 4, 4, first ? V{} : sum);
    StoreRowsAs(XM + j * 12, 12, xi);
  }
  for (int l = 0; l < 4; ++l)
    for (int j = 0; j < n[l]; ++j)
      travel_[lo[l] + j] = TR[j * 4 + l];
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

RG_ROPE_LANE_PASS_ROWS(MoveRopes, (std::size_t block, float h, int k, int n), (block, h, k, n))

}  // namespace rope
