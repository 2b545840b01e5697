// Candidate pairs: segment bounds, the sweep and the hash, and the sides pairs carry over.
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

using segments::BoxesApart;
using segments::ClosestParams;
using segments::FallbackNormal;
using segments::Lerp;

namespace {

constexpr float kSweepMeetings = 32.0f;
enum SweepRow : std::size_t {
  kSweepKey,
  kSweepEnd,
  kSweepLoU,
  kSweepHiU,
  kSweepLoW,
  kSweepHiW,
  kSweepRows
};

constexpr int kCoordLimit = (1 << 20) - 1;
// Cells are at least an eighth of the longest segment's bounds, so no sound segment spans
// more than nine; a span past this is a blown-up segment's.
constexpr int kMaxCellSpan = 16;

inline int CellCoord(float v, float inv) {
  float c = std::floor(v * inv);
  if (!(c > -static_cast<float>(kCoordLimit))) c = -static_cast<float>(kCoordLimit);
  if (!(c < static_cast<float>(kCoordLimit))) c = static_cast<float>(kCoordLimit);
  return static_cast<int>(c);
}

inline std::uint64_t CellKey(int x, int y, int z) {
  const auto u = [](int c) { return static_cast<std::uint64_t>(c + (1 << 20)); };
  return (u(x) << 42) | (u(y) << 21) | u(z);
}

inline std::uint32_t CellHash(int x, int y, int z) {
  return (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u) ^
         (static_cast<std::uint32_t>(z) * 83492791u);
}

inline std::uint64_t PairKey(int a, int b) {
  return ((static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b)) + 1;
}
inline std::size_t PairSlot(std::uint64_t key, std::size_t mask) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
}

// The range of the boxes' centres of segments [q, n), and their extents summed in order.
inline void CentreSpread(const glm::vec3* lo, const glm::vec3* hi, std::size_t q, std::size_t n,
                         glm::vec3& cLo, glm::vec3& cHi, glm::vec3& extent) {
  for (; q < n; ++q) {
    const glm::vec3 c = (lo[q] + hi[q]) * 0.5f;
    cLo = glm::min(cLo, c);
    cHi = glm::max(cHi, c);
    extent += hi[q] - lo[q];
  }
}

// The sweep's rows, a column per segment in sweep order (`order`), for columns [q, n).
inline void SweepRows(const glm::vec3* lo, const glm::vec3* hi, const int* order, const int* phase,
                      std::size_t q, std::size_t n, int axis, float* rows, std::size_t st,
                      int* phaseOut) {
  const int u = (axis + 1) % 3, w = (axis + 2) % 3;
  for (; q < n; ++q) {
    const std::size_t a = static_cast<std::size_t>(order[q]);
    rows[kSweepKey * st + q] = lo[a][axis];
    rows[kSweepEnd * st + q] = hi[a][axis];
    rows[kSweepLoU * st + q] = lo[a][u];
    rows[kSweepHiU * st + q] = hi[a][u];
    rows[kSweepLoW * st + q] = lo[a][w];
    rows[kSweepHiW * st + q] = hi[a][w];
    phaseOut[q] = phase[a];
  }
}

// The bounds of `count` segments from particle i of one rope: where each is and where the
// velocity may carry it in `reach` (dt, or 0 asleep), grown by `grow`; and each one's largest
// extent.
inline void SegmentBounds(const glm::vec3* x, const glm::vec3* v, int i, int count, float reach,
                          float grow, glm::vec3* lo, glm::vec3* hi, float* extent) {
  for (int k = 0; k < count; ++k, ++i) {
    const glm::vec3 a = x[i], b = x[i + 1];
    const glm::vec3 a2 = a + v[i] * reach;
    const glm::vec3 b2 = b + v[i + 1] * reach;
    lo[k] = glm::min(glm::min(a, b), glm::min(a2, b2)) - glm::vec3(grow);
    hi[k] = glm::max(glm::max(a, b), glm::max(a2, b2)) + glm::vec3(grow);
    const glm::vec3 ext = hi[k] - lo[k];
    extent[k] = std::max(ext.x, std::max(ext.y, ext.z));
  }
}

#if RG_ROPE_WIDE
using wide::Lower;
using wide::Upper;
// One axis of SegmentBounds, eight segments from p to q with velocities vp, vq.
[[gnu::target("arch=x86-64-v3")]] inline void AxisBounds(__m256 p, __m256 q, __m256 vp, __m256 vq,
                                                         __m256 reach, __m256 grow, __m256& lo,
                                                         __m256& hi) {
  const __m256 p2 = _mm256_add_ps(p, _mm256_mul_ps(vp, reach));
  const __m256 q2 = _mm256_add_ps(q, _mm256_mul_ps(vq, reach));
  lo = _mm256_sub_ps(Lower(Lower(p, q), Lower(p2, q2)), grow);
  hi = _mm256_add_ps(Upper(Upper(p, q), Upper(p2, q2)), grow);
}
// CentreSpread over all n, the centres' range eight at a time (a range the same whatever the
// order), the extents still summed one by one in order.
[[gnu::target("arch=x86-64-v3")]] void CentreSpreadWide(const glm::vec3* lo, const glm::vec3* hi,
                                                        std::size_t n, glm::vec3& cLo,
                                                        glm::vec3& cHi, glm::vec3& extent) {
  const __m256 half = _mm256_set1_ps(0.5f);
  wide::Points8 mn{_mm256_set1_ps(kInf), _mm256_set1_ps(kInf), _mm256_set1_ps(kInf)};
  wide::Points8 mx{_mm256_set1_ps(-kInf), _mm256_set1_ps(-kInf), _mm256_set1_ps(-kInf)};
  std::size_t q = 0;
  for (; q + 8 <= n; q += 8) {
    const wide::Points8 l = wide::LoadPoints8(&lo[q].x), h = wide::LoadPoints8(&hi[q].x);
    const __m256 cx = _mm256_mul_ps(_mm256_add_ps(l.x, h.x), half);
    const __m256 cy = _mm256_mul_ps(_mm256_add_ps(l.y, h.y), half);
    const __m256 cz = _mm256_mul_ps(_mm256_add_ps(l.z, h.z), half);
    mn = {Lower(mn.x, cx), Lower(mn.y, cy), Lower(mn.z, cz)};
    mx = {Upper(mx.x, cx), Upper(mx.y, cy), Upper(mx.z, cz)};
    float e[3][8];
    _mm256_storeu_ps(e[0], _mm256_sub_ps(h.x, l.x));
    _mm256_storeu_ps(e[1], _mm256_sub_ps(h.y, l.y));
    _mm256_storeu_ps(e[2], _mm256_sub_ps(h.z, l.z));
    for (int k = 0; k < 8; ++k)
      extent += glm::vec3(e[0][k], e[1][k], e[2][k]);
  }
  float m[6][8];
  _mm256_storeu_ps(m[0], mn.x);
  _mm256_storeu_ps(m[1], mn.y);
  _mm256_storeu_ps(m[2], mn.z);
  _mm256_storeu_ps(m[3], mx.x);
  _mm256_storeu_ps(m[4], mx.y);
  _mm256_storeu_ps(m[5], mx.z);
  for (int k = 0; k < 8; ++k) {
    cLo = glm::min(cLo, glm::vec3(m[0][k], m[1][k], m[2][k]));
    cHi = glm::max(cHi, glm::vec3(m[3][k], m[4][k], m[5][k]));
  }
  CentreSpread(lo, hi, q, n, cLo, cHi, extent);
}

// SweepRows eight columns at a time, gathered; returns how many it filled.
[[gnu::target("arch=x86-64-v3")]] std::size_t SweepRowsWide(const glm::vec3* lo,
                                                            const glm::vec3* hi, const int* order,
                                                            const int* phase, std::size_t n,
                                                            int axis, float* rows, std::size_t st,
                                                            int* phaseOut) {
  const int u = (axis + 1) % 3, w = (axis + 2) % 3;
  const float* const l = &lo[0].x;
  const float* const h = &hi[0].x;
  std::size_t q = 0;
  for (; q + 8 <= n; q += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(order + q));
    const __m256i a3 = _mm256_add_epi32(_mm256_add_epi32(a, a), a);
    _mm256_storeu_ps(rows + kSweepKey * st + q, _mm256_i32gather_ps(l + axis, a3, 4));
    _mm256_storeu_ps(rows + kSweepEnd * st + q, _mm256_i32gather_ps(h + axis, a3, 4));
    _mm256_storeu_ps(rows + kSweepLoU * st + q, _mm256_i32gather_ps(l + u, a3, 4));
    _mm256_storeu_ps(rows + kSweepHiU * st + q, _mm256_i32gather_ps(h + u, a3, 4));
    _mm256_storeu_ps(rows + kSweepLoW * st + q, _mm256_i32gather_ps(l + w, a3, 4));
    _mm256_storeu_ps(rows + kSweepHiW * st + q, _mm256_i32gather_ps(h + w, a3, 4));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(phaseOut + q),
                        _mm256_i32gather_epi32(phase, a, 4));
  }
  return q;
}

// SegmentBounds eight segments at a time.
[[gnu::target("arch=x86-64-v3")]] void SegmentBoundsWide(const glm::vec3* x, const glm::vec3* v,
                                                         int i, int count, float reach, float grow,
                                                         glm::vec3* lo, glm::vec3* hi,
                                                         float* extent) {
  const __m256 r = _mm256_set1_ps(reach), g = _mm256_set1_ps(grow);
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    const wide::Points8 a = wide::LoadPoints8(&x[i + k].x), b = wide::LoadPoints8(&x[i + k + 1].x);
    const wide::Points8 va = wide::LoadPoints8(&v[i + k].x);
    const wide::Points8 vb = wide::LoadPoints8(&v[i + k + 1].x);
    wide::Points8 l, h;
    AxisBounds(a.x, b.x, va.x, vb.x, r, g, l.x, h.x);
    AxisBounds(a.y, b.y, va.y, vb.y, r, g, l.y, h.y);
    AxisBounds(a.z, b.z, va.z, vb.z, r, g, l.z, h.z);
    wide::StorePoints8(&lo[k].x, l);
    wide::StorePoints8(&hi[k].x, h);
    const __m256 ex = _mm256_sub_ps(h.x, l.x), ey = _mm256_sub_ps(h.y, l.y);
    const __m256 ez = _mm256_sub_ps(h.z, l.z);
    _mm256_storeu_ps(extent + k, Upper(ex, Upper(ey, ez)));
  }
  SegmentBounds(x, v, i + k, count - k, reach, grow, lo + k, hi + k, extent + k);
}
#endif

}  // namespace

void SolverCore::HashPairs(float sumExtent, float maxExtent) {
  const std::size_t nSeg = segs_.size();
  // Cells about the size of a typical segment's bounds; a few long ones may span many.
  float cell = sumExtent / static_cast<float>(nSeg);
  cell = std::max({cell, maxExtent / 8.0f, 1e-4f});
  if (!std::isfinite(cell)) cell = 1.0f;
  cellSize_ = cell;
  const float inv = 1.0f / cell;

  // The table's buckets fall into kBucketRanges ranges, each sorted and searched apart. The
  // segments go in chunks: each chunk counts its entries per range, then writes them in
  // segment order at its place in the range, so the order in a bucket is the segment order.
  const std::size_t chunks = Units(nSeg, kSegmentChunk);
  segEntries_.resize(chunks);
  SpreadUnits(nSeg, kSegmentChunk, [&](std::size_t ch, std::size_t begin, std::size_t end) {
    std::size_t count = 0;
    for (std::size_t q = begin; q < end; ++q) {
      int* c = &segCell_[q * 6];
      c[0] = CellCoord(segMin_[q].x, inv);
      c[1] = CellCoord(segMin_[q].y, inv);
      c[2] = CellCoord(segMin_[q].z, inv);
      c[3] = CellCoord(segMax_[q].x, inv);
      c[4] = CellCoord(segMax_[q].y, inv);
      c[5] = CellCoord(segMax_[q].z, inv);
      // A blown-up segment (bounds past any cell) keeps to its low corner's few cells rather
      // than filling the table.
      for (int axis = 0; axis < 3; ++axis)
        c[3 + axis] = std::min(c[3 + axis], c[axis] + kMaxCellSpan);
      count += static_cast<std::size_t>(c[3] - c[0] + 1) *
               static_cast<std::size_t>(c[4] - c[1] + 1) *
               static_cast<std::size_t>(c[5] - c[2] + 1);
    }
    segEntries_[ch] = count;
  });
  std::size_t entries = 0;
  for (std::size_t ch = 0; ch < chunks; ++ch)
    entries += segEntries_[ch];
  stats_.hashEntries = static_cast<int>(entries);
  std::size_t tableSize = kBucketRanges;
  int shift = 0;  // bucket >> shift is its range
  while (tableSize < 2 * entries) {
    tableSize <<= 1;
    ++shift;
  }
  const std::uint32_t mask = static_cast<std::uint32_t>(tableSize - 1);
  const std::size_t perRange = tableSize / kBucketRanges;
  entries_.resize(entries);
  sortedEntries_.resize(entries);

  auto forCells = [&](std::size_t q, auto&& fn) {
    const int* c = &segCell_[q * 6];
    for (int x = c[0]; x <= c[3]; ++x)
      for (int y = c[1]; y <= c[4]; ++y)
        for (int z = c[2]; z <= c[5]; ++z)
          fn(x, y, z, CellHash(x, y, z) & mask);
  };
  chunkRange_.assign(chunks * kBucketRanges, 0);
  SpreadUnits(nSeg, kSegmentChunk, [&](std::size_t ch, std::size_t begin, std::size_t end) {
    int* count = &chunkRange_[ch * kBucketRanges];
    for (std::size_t q = begin; q < end; ++q)
      forCells(q, [&](int, int, int, std::uint32_t h) { ++count[h >> shift]; });
  });
  // Range by range, chunk by chunk: where each chunk's entries of each range start.
  rangeStart_.resize(kBucketRanges + 1);
  int at = 0;
  for (std::size_t r = 0; r < kBucketRanges; ++r) {
    rangeStart_[r] = at;
    for (std::size_t ch = 0; ch < chunks; ++ch) {
      const int n = chunkRange_[ch * kBucketRanges + r];
      chunkRange_[ch * kBucketRanges + r] = at;
      at += n;
    }
  }
  rangeStart_[kBucketRanges] = at;
  // A rope's segments in a row end where segRunEnd_ says.
  segRunEnd_.resize(nSeg);
  for (std::size_t q = 0; q < nSeg;) {
    const Actor* actor = owner_[segs_[q]];
    std::size_t r = q;
    while (r < nSeg && owner_[segs_[r]] == actor)
      ++r;
    for (; q < r; ++q)
      segRunEnd_[q] = static_cast<int>(r);
  }
  // Everything the pair search reads of a segment goes with its entry, so that search reads
  // memory in order.
  SpreadUnits(nSeg, kSegmentChunk, [&](std::size_t ch, std::size_t begin, std::size_t end) {
    int* slot = &chunkRange_[ch * kBucketRanges];
    for (std::size_t q = begin; q < end; ++q) {
      const int phase = owner_[segs_[q]]->phase_;
      const int* c = &segCell_[q * 6];
      const glm::vec3 lo = segMin_[q], hi = segMax_[q];
      forCells(q, [&](int x, int y, int z, std::uint32_t h) {
        Entry& en = entries_[static_cast<std::size_t>(slot[h >> shift]++)];
        en.key = CellKey(x, y, z);
        en.seg = static_cast<int>(q);
        en.phase = phase;
        en.lo = lo;
        en.hi = hi;
        en.bucket = h;
        en.lowSides = static_cast<std::uint8_t>((x == c[0] ? 1 : 0) | (y == c[1] ? 2 : 0) |
                                                (z == c[2] ? 4 : 0));
      });
    }
  });

  // Each range sorts its entries by bucket (keeping their order within one), then searches
  // them cell by cell. Each pair is taken once: in the cell holding the low corner of the two
  // bounds' overlap. Entries of a bucket are in segment order, so the lower segment comes
  // first. The ranges' pairs are joined in order.
  if (runs_.size() < kBucketRanges) runs_.resize(kBucketRanges);
  Spread(kBucketRanges, [&](std::size_t r) {
    const int rBegin = rangeStart_[r], rEnd = rangeStart_[r + 1];
    std::vector<int>& start = runs_[r].bucketStart;
    start.assign(perRange + 1, 0);
    const std::uint32_t base = static_cast<std::uint32_t>(r * perRange);
    for (int e = rBegin; e < rEnd; ++e)
      ++start[entries_[static_cast<std::size_t>(e)].bucket - base + 1];
    start[0] = rBegin;
    for (std::size_t b = 1; b <= perRange; ++b)
      start[b] += start[b - 1];
    for (int e = rBegin; e < rEnd; ++e) {
      const Entry& en = entries_[static_cast<std::size_t>(e)];
      sortedEntries_[static_cast<std::size_t>(start[en.bucket - base]++)] = en;
    }
    for (std::size_t b = perRange; b > 0; --b)
      start[b] = start[b - 1];
    start[0] = rBegin;

    const Entry* const en = sortedEntries_.data();
    std::vector<int>& foundA = runs_[r].foundA;
    std::vector<int>& foundB = runs_[r].foundB;
    foundA.clear();
    foundB.clear();
    for (std::size_t h = 0; h < perRange; ++h) {
      const int end = start[h + 1];
      for (int e = start[h]; e + 1 < end; ++e) {
        const Entry& A = en[e];
        // A rope's own segments follow it in the bucket (segment order): skip them in one go.
        const int runEnd = segRunEnd_[static_cast<std::size_t>(A.seg)];
        int f = e + 1;
        while (f < end && en[f].seg < runEnd)
          ++f;
        for (; f < end; ++f) {
          const Entry& B = en[f];
          if (B.key != A.key || B.phase == A.phase) continue;
          // The low corner's cell is the larger of the two low cells, axis by axis: on each
          // axis one of the two must start in this cell.
          if ((A.lowSides | B.lowSides) != 7) continue;
          if (BoxesApart(A.lo, A.hi, B.lo, B.hi)) continue;
          foundA.push_back(segs_[static_cast<std::size_t>(A.seg)]);
          foundB.push_back(segs_[static_cast<std::size_t>(B.seg)]);
        }
      }
    }
  });
  for (std::size_t r = 0; r < kBucketRanges; ++r) {
    pairA_.insert(pairA_.end(), runs_[r].foundA.begin(), runs_[r].foundA.end());
    pairB_.insert(pairB_.end(), runs_[r].foundB.begin(), runs_[r].foundB.end());
  }
}

// A few ropes (the game's case) are paired faster by sweeping their segments along the axis
// they spread over most than by hashing them. Declines, leaving it to the hash, when each
// segment would meet too many others on the way.
bool SolverCore::SweepPairs() {
  const std::size_t nSeg = segs_.size();
  constexpr std::size_t kMaxSegments = 4096;
  if (nSeg > kMaxSegments) return false;
  glm::vec3 lo(kInf), hi(-kInf), extent(0.0f);
#if RG_ROPE_WIDE
  if (lanes::Wide())
    CentreSpreadWide(segMin_.data(), segMax_.data(), nSeg, lo, hi, extent);
  else
#endif
    CentreSpread(segMin_.data(), segMax_.data(), 0, nSeg, lo, hi, extent);
  const glm::vec3 spread = hi - lo;
  int axis = 0;
  if (spread.y > spread[axis]) axis = 1;
  if (spread.z > spread[axis]) axis = 2;
  // Each segment meets about (sum of extents) / spread others along the axis.
  if (!(extent[axis] <= kSweepMeetings * spread[axis])) return false;
  // Last step's order, sorted again by insertion: ropes move little in a step.
  if (sweepOrder_.size() != nSeg) {
    sweepOrder_.resize(nSeg);
    for (std::size_t q = 0; q < nSeg; ++q)
      sweepOrder_[q] = static_cast<int>(q);
  }
  sweepKey_.resize(nSeg);
  for (std::size_t q = 0; q < nSeg; ++q)
    sweepKey_[q] = segMin_[q][axis];
  int* const order = sweepOrder_.data();
  const float* const key = sweepKey_.data();
  for (std::size_t q = 1; q < nSeg; ++q) {
    const int v = order[q];
    std::size_t r = q;
    for (; r > 0 && key[order[r - 1]] > key[v]; --r)
      order[r] = order[r - 1];
    order[r] = v;
  }
  // What the sweep reads of each segment, in sweep order, so it reads memory in order: along
  // the sweep's axis two boxes met in the sweep overlap by their order; across it, the other
  // two axes' bounds.
  constexpr std::size_t kPad = 8;  // the widest vector's lanes
  sweepStride_ = nSeg + kPad;
  const std::size_t st = sweepStride_;
  sweepRows_.resize(kSweepRows * st);
  sweepPhase_.resize(st);
  float* const rows = sweepRows_.data();
  for (std::size_t row = 0; row < kSweepRows; ++row)  // padding meets nothing
    std::fill(rows + row * st + nSeg, rows + (row + 1) * st, kInf);
  std::fill(sweepPhase_.begin() + static_cast<std::ptrdiff_t>(nSeg), sweepPhase_.end(), 0);
  std::size_t q = 0;
#if RG_ROPE_WIDE
  if (lanes::Wide())
    q = SweepRowsWide(segMin_.data(), segMax_.data(), order, segPhase_.data(), nSeg, axis, rows, st,
                      sweepPhase_.data());
#endif
  SweepRows(segMin_.data(), segMax_.data(), order, segPhase_.data(), q, nSeg, axis, rows, st,
            sweepPhase_.data());
  bool within = true;
  SweepMeet(nSeg, within);
  return within;
}

// What the sweep's loop reads of the segments (its rows, in sweep order).
struct SweepView {
  const float *key, *end, *loU, *hiU, *loW, *hiW;
  const int* phase;
};

// One segment's tests against the segments after it, four at a time: which start within its
// end along the axis, and which of those its box meets across it (another rope's).
struct MeetFour {
  static constexpr std::size_t kLanes = 4;
  using V = lanes::F4;
  using M = lanes::I4;
  static V Load(const float* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  MeetFour(const SweepView& s, std::size_t q)
      : v(s),
        end(V{} + s.end[q]),
        loU(V{} + s.loU[q]),
        hiU(V{} + s.hiU[q]),
        loW(V{} + s.loW[q]),
        hiW(V{} + s.hiW[q]),
        ph(M{} + s.phase[q]) {}
  unsigned Within(std::size_t r) const { return lanes::Bits(Load(v.key + r) <= end); }
  unsigned Meets(std::size_t r) const {
    M other;
    std::memcpy(&other, v.phase + r, sizeof other);
    return lanes::Bits((other != ph) & ~(loU > Load(v.hiU + r)) & ~(Load(v.loU + r) > hiU) &
                       ~(loW > Load(v.hiW + r)) & ~(Load(v.loW + r) > hiW));
  }
  const SweepView v;
  V end, loU, hiU, loW, hiW;
  M ph;
};

#if RG_ROPE_WIDE
// The same eight at a time, in the processor's own compares: each "not greater" one compare,
// not a compare and a not.
struct MeetEight {
  static constexpr std::size_t kLanes = 8;
  [[gnu::target("arch=x86-64-v3")]] MeetEight(const SweepView& s, std::size_t q)
      : v(s),
        end(_mm256_set1_ps(s.end[q])),
        loU(_mm256_set1_ps(s.loU[q])),
        hiU(_mm256_set1_ps(s.hiU[q])),
        loW(_mm256_set1_ps(s.loW[q])),
        hiW(_mm256_set1_ps(s.hiW[q])),
        ph(_mm256_set1_epi32(s.phase[q])) {}
  [[gnu::target("arch=x86-64-v3")]] unsigned Within(std::size_t r) const {
    return static_cast<unsigned>(
        _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(v.key + r), end, _CMP_LE_OQ)));
  }
  [[gnu::target("arch=x86-64-v3")]] unsigned Meets(std::size_t r) const {
    const __m256 across =
        _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(loU, _mm256_loadu_ps(v.hiU + r), _CMP_NGT_UQ),
                                    _mm256_cmp_ps(_mm256_loadu_ps(v.loU + r), hiU, _CMP_NGT_UQ)),
                      _mm256_and_ps(_mm256_cmp_ps(loW, _mm256_loadu_ps(v.hiW + r), _CMP_NGT_UQ),
                                    _mm256_cmp_ps(_mm256_loadu_ps(v.loW + r), hiW, _CMP_NGT_UQ)));
    const __m256i same =
        _mm256_cmpeq_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v.phase + r)), ph);
    return static_cast<unsigned>(
        _mm256_movemask_ps(_mm256_andnot_ps(_mm256_castsi256_ps(same), across)));
  }
  const SweepView v;
  __m256 end, loU, hiU, loW, hiW;
  __m256i ph;
};
#endif

// Each segment against those after it in the sweep until one starts past its end, Meet::kLanes
// at a time: the same pairs in the same order as one at a time.
template <class Meet>
[[gnu::always_inline]] inline void SolverCore::SweepMeetWith(std::size_t nSeg, bool& within) {
  constexpr std::size_t kLanes = Meet::kLanes;
  const std::size_t st = sweepStride_;
  const float* const rows = sweepRows_.data();
  const SweepView view{rows + kSweepKey * st, rows + kSweepEnd * st, rows + kSweepLoU * st,
                       rows + kSweepHiU * st, rows + kSweepLoW * st, rows + kSweepHiW * st,
                       sweepPhase_.data()};
  const int* const sweepSeg = sweepOrder_.data();
  const int* const seg = segs_.data();
  // Segments bunched in one part of the spread meet more than the estimate says: past a budget
  // the sweep gives up and the hash takes over.
  const std::size_t budget = 2 * static_cast<std::size_t>(kSweepMeetings) * nSeg;
  std::size_t tests = 0;
  for (std::size_t q = 0; q < nSeg; ++q) {
    const Meet meet(view, q);
    const int a = sweepSeg[q];
    for (std::size_t r = q + 1;; r += kLanes) {
      // Keys are sorted, so those within reach come first; past the first that is not (or a
      // NaN), none counts.
      const std::size_t left = nSeg - r;
      const unsigned valid = left >= kLanes ? (1u << kLanes) - 1 : (1u << left) - 1;
      const unsigned in = meet.Within(r) & valid;
      const unsigned run = ~in & (in + 1);  // the first lane not within
      const unsigned prefix = run - 1;
      for (unsigned m = meet.Meets(r) & prefix; m; m &= m - 1) {
        const int b = sweepSeg[r + static_cast<std::size_t>(__builtin_ctz(m))];
        // The lower segment first, as the hash gives them.
        pairA_.push_back(seg[std::min(a, b)]);
        pairB_.push_back(seg[std::max(a, b)]);
      }
      if (run != (1u << kLanes)) {
        tests += static_cast<std::size_t>(__builtin_popcount(prefix));
        break;
      }
      tests += kLanes;
    }
    if (tests > budget) {
      pairA_.clear();
      pairB_.clear();
      within = false;
      return;
    }
  }
  stats_.hashEntries = static_cast<int>(tests);
}

RG_ROPE_LANE_PASS_OF(SweepMeet, (std::size_t nSeg, bool& within), (nSeg, within),
                     SweepMeetWith<MeetFour>, SweepMeetWith<MeetEight>)

void SolverCore::BuildPairs(float dt) {
  std::size_t nSeg = 0;
  for (const auto& ap : actors_)
    nSeg += static_cast<std::size_t>(std::max(ap->count_ - 1, 0));
  segs_.resize(nSeg);
  segPhase_.resize(nSeg);
  std::size_t at = 0;
  for (const auto& ap : actors_)
    for (int i = ap->first_; i < ap->first_ + ap->count_ - 1; ++i, ++at) {
      segs_[at] = i;
      segPhase_[at] = ap->phase_;
    }
  segMin_.resize(nSeg);
  segMax_.resize(nSeg);
  segCell_.resize(nSeg * 6);
  pairA_.clear();
  pairB_.clear();

  // Bounds: where each segment is and where its velocity and its rope's pins may carry it.
  segExtent_.resize(nSeg);
  auto bounds = SegmentBounds;
#if RG_ROPE_WIDE
  if (lanes::Wide()) bounds = SegmentBoundsWide;
#endif
  SpreadUnits(nSeg, kSegmentChunk, [&](std::size_t, std::size_t begin, std::size_t end) {
    // A rope's segments at a time (a rope's come in a row, one particle apart).
    for (std::size_t q = begin; q < end;) {
      const int i = segs_[q];
      const Actor& actor = *owner_[i];
      const std::size_t count =
          std::min(end - q, static_cast<std::size_t>(actor.first_ + actor.count_ - 1 - i));
      const float step = actor.sleeping_ ? 0.0f : 1.0f;
      const float grow = actor.radius_ + 0.5f * def_.contactMargin + actor.travel_;
      bounds(x_.data(), v_.data(), i, static_cast<int>(count), step * dt, grow, &segMin_[q],
             &segMax_[q], &segExtent_[q]);
      q += count;
    }
  });
  float sumExtent = 0.0f;  // summed in order, whatever the threads
  float maxExtent = 0.0f;
  for (const float e : segExtent_) {
    if (!(e < kFarCoordinate)) continue;  // a blown-up segment does not size the cells
    sumExtent += e;
    maxExtent = std::max(maxExtent, e);
  }
  stats_.candidatePairs = 0;
  // Fewer than two segments make no pair, but the awake list below is still rebuilt: it may
  // name a rope just removed.
  if (nSeg >= 2 && !(def_.sweepPairs && SweepPairs())) HashPairs(sumExtent, maxExtent);

  const std::size_t nPairs = pairA_.size();
  stats_.candidatePairs = static_cast<int>(nPairs);
  pairRef_.resize(nPairs);
  pairR_.resize(nPairs);
  pairMinN_.resize(nPairs);
  pairS_.resize(nPairs);
  pairT_.resize(nPairs);
  pairMin_.assign(nPairs, kInf);
  pairState_.assign(nPairs, 0);
  pairActive_.assign(nPairs, 0);

  // A moving rope wakes a sleeping one it may touch; a rope that is merely still does not,
  // or two resting ropes would keep each other awake.
  bool anyAsleep = false;
  for (const auto& ap : actors_)
    anyAsleep = anyAsleep || (ap->blueprint_ && ap->sleeping_);
  for (std::size_t k = 0; anyAsleep && k < nPairs; ++k) {
    Actor* A = owner_[pairA_[k]];
    Actor* B = owner_[pairB_[k]];
    if (A->sleeping_ && !B->sleeping_ && B->stillTime_ <= 0.0f) A->Wake();
    if (B->sleeping_ && !A->sleeping_ && A->stillTime_ <= 0.0f) B->Wake();
  }

  awake_.clear();
  int awakeParticles = 0;
  int particles = 0;
  for (auto& ap : actors_) {
    Actor& actor = *ap;
    if (!actor.blueprint_) continue;
    particles += actor.count_;
    const bool asleep = actor.sleeping_;
    for (int i = actor.first_; i < actor.first_ + actor.count_; ++i) {
      wc_[i] = asleep ? 0.0f : w_[i];
      travel_[i] = 0.0f;
    }
    if (!asleep) {
      awake_.push_back(&actor);
      awakeParticles += actor.count_;
    }
  }
  stats_.particles = particles;
  stats_.awakeParticles = awakeParticles;

  SpreadUnits(nPairs, kPairRun, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      const Actor* A = owner_[pairA_[k]];
      const Actor* B = owner_[pairB_[k]];
      pairR_[k] = A->radius_ + B->radius_;
      pairActive_[k] = !(A->sleeping_ && B->sleeping_);
    }
  });
  activePairs_.resize(nPairs);
  activeA_.resize(nPairs);
  activeB_.resize(nPairs);
  std::size_t nActive = 0;
  for (std::size_t k = 0; k < nPairs; ++k) {
    activePairs_[nActive] = static_cast<int>(k);
    activeA_[nActive] = pairA_[k];
    activeB_[nActive] = pairB_[k];
    nActive += pairActive_[k];
  }
  activePairs_.resize(nActive);
  activeA_.resize(nActive);
  activeB_.resize(nActive);
  activeSlack_.assign(nActive, -1.0f);  // screened in the first substep
  activeBase_.assign(nActive, 0.0f);    // travel counts from this step, not from another pair's
  near_.clear();
  RestoreSides();
  StaticPairDistances();
}

// Pairs are found afresh every step, but a pair that was touching keeps the side it was on:
// read back from the end of the last step, not taken from where it now overlaps.
void SolverCore::RestoreSides() {
  if (carryCount_ == 0) return;
  const std::size_t mask = carryKey_.size() - 1;
  const std::size_t nPairs = pairA_.size();
  SpreadUnits(nPairs, kPairRun, [&](std::size_t, std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      const std::uint64_t key = PairKey(pairA_[k], pairB_[k]);
      for (std::size_t slot = PairSlot(key, mask);; slot = (slot + 1) & mask) {
        if (carryKey_[slot] == 0) break;
        if (carryKey_[slot] == key) {
          pairRef_[k] = carryRef_[slot];
          pairState_[k] = carryState_[slot];
          break;
        }
      }
    }
  });
}

void SolverCore::KeepSides() {
  std::size_t near = 0;
  for (std::size_t k = 0; k < pairA_.size(); ++k)
    near += (pairState_[k] & kNear) ? 1 : 0;
  carryCount_ = near;
  if (near == 0) return;
  std::size_t size = 64;
  while (size < 2 * near)
    size <<= 1;
  carryKey_.assign(size, 0);
  carryRef_.resize(size);
  carryState_.resize(size);
  const std::size_t mask = size - 1;
  for (std::size_t k = 0; k < pairA_.size(); ++k) {
    if (!(pairState_[k] & kNear)) continue;
    const std::uint64_t key = PairKey(pairA_[k], pairB_[k]);
    std::size_t slot = PairSlot(key, mask);
    while (carryKey_[slot] != 0)
      slot = (slot + 1) & mask;
    carryKey_[slot] = key;
    carryRef_[slot] = pairRef_[k];
    carryState_[slot] = pairState_[k];
  }
}

void SolverCore::StaticPairDistances() {
  // Ropes asleep on each other still report their contact every step.
  for (std::size_t k = 0; k < pairA_.size(); ++k) {
    if (pairActive_[k]) continue;
    const int a = pairA_[k], b = pairB_[k];
    float s, t;
    ClosestParams(x_[a], x_[a + 1], x_[b], x_[b + 1], s, t);
    const glm::vec3 d = Lerp(x_[a], x_[a + 1], s) - Lerp(x_[b], x_[b + 1], t);
    const float len = glm::length(d);
    pairMin_[k] = len - owner_[a]->radius_ - owner_[b]->radius_;
    if (!(pairState_[k] & kNear) && len > 1e-7f) {
      pairRef_[k] = d / len;
      pairState_[k] = kNear;
    }
    pairMinN_[k] = len > 1e-7f ? d / len : FallbackNormal(x_[a + 1] - x_[a], x_[b + 1] - x_[b]);
  }
}

}  // namespace rope
