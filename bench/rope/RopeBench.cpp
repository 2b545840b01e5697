// Rope solver benchmarks, and the same scenes run side by side in Bullet's soft-body ropes.
//
// Scenes (shared by both engines, 1/60 s frames):
//  (a) the game's case: 4 ropes of 50 particles, radius 0.05, lying across each other on the
//      board, ends pinned, one end handle circling slowly as if dragged; 16 substeps.
//  (b) a dense pile: 100 ropes of 100 particles, radius 0.025, anchors on a 10 x 10 grid 0.3
//      apart at height 2.5, ends on the same grid permuted at height 0, rest length 4.5, the
//      board at height 0; 10 substeps.
// Sleeping is off in both engines so neither wins by idling. Each engine is measured by the same
// independent checker after every frame (outside the timings): stretch, penetration of
// capsules of different ropes, and pass-throughs (the side of a close pair of segments flipping
// between frames while both closest points lie inside them).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <ode/ode.h>
#include <glm/geometric.hpp>

#include "platform/rope/Solver.h"
#include "platform/rope/SolverCore.h"  // which build of the passes runs

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct RopeSpec {
  glm::vec3 from, to;  // its first and last particle at the start
  int count;
  float restLength;
  glm::vec3 endTarget;  // where its end is carried to over the first two seconds

  // Evenly along the straight line, as Bullet's CreateRope lays its nodes.
  std::vector<glm::vec3> Points() const {
    std::vector<glm::vec3> p(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      p[i] = from + (to - from) * (static_cast<float>(i) / static_cast<float>(count - 1));
    return p;
  }
};

struct Scene {
  const char* name;
  std::vector<RopeSpec> ropes;
  float radius;
  int substeps;
  bool circleHandle;  // the end of rope 0 circles, as a dragged handle
};

// Where rope r's end is pinned in a frame.
glm::vec3 EndAt(const Scene& s, std::size_t r, int frame) {
  const RopeSpec& rope = s.ropes[r];
  const float t = static_cast<float>(frame) * kDt;
  glm::vec3 end = rope.to + (rope.endTarget - rope.to) * std::min(1.0f, t / 2.0f);
  if (s.circleHandle && r == 0)
    end += glm::vec3(0.15f * std::sin(3.14159f * t), 0.0f, 0.15f * (std::cos(3.14159f * t) - 1));
  return end;
}

Scene SceneA() {
  Scene s{"a: 4 ropes x 50, 16 substeps", {}, 0.05f, 16, true};
  const float za[4] = {-0.6f, -0.2f, 0.2f, 0.6f};
  const float zb[4] = {0.6f, -0.6f, 0.2f, -0.2f};
  for (int i = 0; i < 4; ++i) {
    const glm::vec3 from{-1.2f, 0.05f + 0.11f * static_cast<float>(i), za[i]};
    const glm::vec3 to{1.2f, 0.05f + 0.11f * static_cast<float>(3 - i), zb[i]};
    s.ropes.push_back({from, to, 50, 1.05f * glm::distance(from, to), to});
  }
  return s;
}

std::vector<int> Permutation(int n) {
  std::vector<int> p(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    p[i] = i;
  std::uint32_t state = 12345u;
  for (int i = n - 1; i > 0; --i) {
    state = state * 1664525u + 1013904223u;
    std::swap(p[i], p[(state >> 8) % static_cast<std::uint32_t>(i + 1)]);
  }
  return p;
}

// `side` x `side` ropes of `count` particles between a grid at height 2.5 and the same grid
// permuted on the board.
Scene Pile(int side, int count, int substeps) {
  Scene s{"b: 100 ropes x 100, 10 substeps", {}, 0.025f, substeps, false};
  const int n = side * side;
  const auto perm = Permutation(n);
  auto grid = [&](int k, float y) {
    const float half = 0.15f * static_cast<float>(side - 1);
    return glm::vec3(-half + 0.3f * static_cast<float>(k % side), y,
                     -half + 0.3f * static_cast<float>(k / side));
  };
  std::vector<int> end = perm;
  // No rope ends up pulled past its length: swap ends that sit too far apart.
  for (int pass = 0; pass < 4; ++pass)
    for (int i = 0; i < n; ++i)
      if (glm::distance(grid(i, 2.5f), grid(end[i], 0.0f)) > 4.4f)
        for (int j = 0; j < n; ++j)
          if (glm::distance(grid(i, 2.5f), grid(end[j], 0.0f)) <= 4.4f &&
              glm::distance(grid(j, 2.5f), grid(end[i], 0.0f)) <= 4.4f) {
            std::swap(end[i], end[j]);
            break;
          }
  // Each rope starts on the straight line from its anchor to its end, shorter than its rest
  // length: it sags and the ropes fall into a pile.
  for (int i = 0; i < n; ++i)
    s.ropes.push_back({grid(i, 2.5f), grid(end[i], 0.0f), count, 4.5f, grid(end[i], 0.0f)});
  return s;
}

// ---- the independent checker ----------------------------------------------------------

struct Figures {
  double stretchMax = 0, stretchMeanSum = 0, penetrationMax = 0;
  long passThroughs = 0;
  long frames = 0;
  long nonFinite = 0;  // frames with a NaN or infinite position
};

class Checker {
 public:
  Checker(const Scene& s) : scene_(s) {}

  void Measure(const std::vector<std::vector<glm::vec3>>& ropes, Figures& f) {
    for (const auto& rope : ropes)
      for (const glm::vec3& p : rope)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
          ++f.nonFinite;
          return;
        }
    double sum = 0;
    std::size_t counted = 0;
    for (std::size_t r = 0; r < ropes.size(); ++r) {
      if (ropes[r].empty()) continue;
      ++counted;
      double len = 0;
      for (std::size_t i = 1; i < ropes[r].size(); ++i)
        len += glm::distance(ropes[r][i - 1], ropes[r][i]);
      const double e = std::abs(len / scene_.ropes[r].restLength - 1.0);
      f.stretchMax = std::max(f.stretchMax, e);
      sum += e;
    }
    f.stretchMeanSum += sum / static_cast<double>(std::max<std::size_t>(1, counted));
    ++f.frames;

    // Segments into a grid of cells one reach wide.
    const float R = 2 * scene_.radius;
    const float reach = 2 * R;
    std::unordered_map<std::int64_t, std::vector<std::int64_t>> cells;
    auto key = [&](int x, int y, int z) {
      return (static_cast<std::int64_t>(x + 4096) << 26) |
             (static_cast<std::int64_t>(y + 4096) << 13) | static_cast<std::int64_t>(z + 4096);
    };
    for (std::size_t r = 0; r < ropes.size(); ++r)
      for (std::size_t i = 0; i + 1 < ropes[r].size(); ++i) {
        const glm::vec3 c = (ropes[r][i] + ropes[r][i + 1]) * 0.5f;
        cells[key(static_cast<int>(std::floor(c.x / reach)),
                  static_cast<int>(std::floor(c.y / reach)),
                  static_cast<int>(std::floor(c.z / reach)))]
            .push_back(static_cast<std::int64_t>(r) << 32 | static_cast<std::int64_t>(i));
      }
    std::unordered_map<std::int64_t, std::pair<float, glm::vec3>> sides;
    for (const auto& [k, segs] : cells) {
      const int cx = static_cast<int>((k >> 26) - 4096),
                cy = static_cast<int>(((k >> 13) & 8191) - 4096),
                cz = static_cast<int>((k & 8191) - 4096);
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          for (int dz = -1; dz <= 1; ++dz) {
            auto it = cells.find(key(cx + dx, cy + dy, cz + dz));
            if (it == cells.end()) continue;
            for (std::int64_t a : segs)
              for (std::int64_t b : it->second) {
                const int ra = static_cast<int>(a >> 32), rb = static_cast<int>(b >> 32);
                if (ra >= rb) continue;
                const int ia = static_cast<int>(a & 0xffffffff),
                          ib = static_cast<int>(b & 0xffffffff);
                Pair(ropes[ra][ia], ropes[ra][ia + 1], ropes[rb][ib], ropes[rb][ib + 1],
                     (static_cast<std::int64_t>(ra) << 48) | (static_cast<std::int64_t>(ia) << 32) |
                         (static_cast<std::int64_t>(rb) << 16) | ib,
                     R, reach, sides, f);
              }
          }
    }
    prev_.swap(sides);
  }

 private:
  void Pair(glm::vec3 p1, glm::vec3 q1, glm::vec3 p2, glm::vec3 q2, std::int64_t id, float R,
            float reach, std::unordered_map<std::int64_t, std::pair<float, glm::vec3>>& sides,
            Figures& f) {
    const glm::vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), ff = glm::dot(d2, r);
    if (a < 1e-12f || e < 1e-12f) return;
    const float c = glm::dot(d1, r), b = glm::dot(d1, d2), den = a * e - b * b;
    float s = den > 1e-9f ? std::clamp((b * ff - c * e) / den, 0.0f, 1.0f) : 0.0f;
    float t = (b * s + ff) / e;
    if (t < 0) {
      t = 0;
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else if (t > 1) {
      t = 1;
      s = std::clamp((b - c) / a, 0.0f, 1.0f);
    }
    const glm::vec3 d = (p1 + d1 * s) - (p2 + d2 * t);
    const float dist = glm::length(d);
    if (dist > reach) return;
    f.penetrationMax = std::max(f.penetrationMax, static_cast<double>((R - dist) / R));
    const glm::vec3 cr = glm::cross(d1, d2);
    const float crl = glm::length(cr);
    const bool interior = s > 0.02f && s < 0.98f && t > 0.02f && t < 0.98f;
    if (crl < 0.2f * std::sqrt(a * e) || !interior) return;  // near parallel or at an end
    const float side = glm::dot(d, cr) >= 0 ? 1.0f : -1.0f;
    sides[id] = {side, cr};
    auto it = prev_.find(id);
    if (it != prev_.end() && it->second.first != side && glm::dot(it->second.second, cr) > 0)
      ++f.passThroughs;
  }

  const Scene& scene_;
  std::unordered_map<std::int64_t, std::pair<float, glm::vec3>> prev_;
};

// ---- the engines ------------------------------------------------------------------------

// One engine stepping a scene frame by frame; the checker reads its ropes' particles (for the
// rigid chains, the joints between capsules) after each frame.
class Engine {
 public:
  virtual ~Engine() = default;
  virtual void Frame(int frame) = 0;
  virtual void Positions(std::vector<std::vector<glm::vec3>>& out) const = 0;
  virtual int Lost() const { return 0; }  // ropes gone non-finite or flung away
  virtual long InternalPassThroughs() const { return -1; }
};

// ---- our solver -------------------------------------------------------------------------

class Ours : public Engine {
 public:
  explicit Ours(const Scene& s, bool sleeping = false, int threads = 1) : scene_(s) {
    rope::SolverDef def;
    def.substeps = s.substeps;
    def.threads = threads;
    if (!sleeping) def.sleepSpeed = 0.0f;
    solver_ = std::make_unique<rope::Solver>(def);
    solver_->Ground({});
    int phase = 0;
    for (const RopeSpec& r : s.ropes) {
      rope::Actor& a = solver_->AddActor();
      a.Phase(phase++);
      a.AssignBlueprint(std::make_shared<const rope::Blueprint>(
          r.Points(), r.count, s.radius,
          std::vector<rope::ParticleGroup>{{"start", {0}}, {"end", {r.count - 1}}}));
      a.RestLength(r.restLength);
      auto& start = a.AddAttachment();
      start.Target(rope::Pose{r.Points().front(), {}});
      start.Group(0);
      auto& end = a.AddAttachment();
      end.Target(rope::Pose{r.Points().back(), {}});
      end.Group(1);
      actors_.push_back(&a);
      ends_.push_back(&end);
    }
  }

  void Frame(int frame) override {
    for (std::size_t r = 0; r < ends_.size(); ++r)
      ends_[r]->Target(rope::Pose{EndAt(scene_, r, frame), {}});
    solver_->Step(kDt);
  }

  void Positions(std::vector<std::vector<glm::vec3>>& out) const override {
    out.resize(actors_.size());
    for (std::size_t i = 0; i < actors_.size(); ++i)
      actors_[i]->CopyPositions(out[i]);
  }
  long InternalPassThroughs() const override { return static_cast<long>(solver_->PassThroughs()); }
  const rope::Solver& Solver() const { return *solver_; }

 private:
  const Scene& scene_;
  std::unique_ptr<rope::Solver> solver_;
  std::vector<rope::Actor*> actors_;
  std::vector<rope::Attachment*> ends_;
};

// ---- Bullet soft-body ropes ------------------------------------------------------------

class Bullet : public Engine {
 public:
  explicit Bullet(const Scene& s) : scene_(s) {
    config_ = std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btSoftRigidDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                        solver_.get(), config_.get());
    world_->setGravity(btVector3(0, -9.81f, 0));
    world_->setInternalTickCallback(&Bullet::AfterSubstep, this);
    btSoftBodyWorldInfo& wi = world_->getWorldInfo();
    wi.m_gravity = btVector3(0, -9.81f, 0);
    wi.m_broadphase = broadphase_.get();
    wi.m_dispatcher = dispatcher_.get();
    wi.m_sparsesdf.Initialize();
    // The board: a static box whose top is at height 0.
    groundShape_ = std::make_unique<btBoxShape>(btVector3(20, 0.5f, 20));
    btTransform t;
    t.setIdentity();
    t.setOrigin(btVector3(0, -0.5f, 0));
    groundMotion_ = std::make_unique<btDefaultMotionState>(t);
    ground_ = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0, groundMotion_.get(), groundShape_.get()));
    ground_->setFriction(0.5f);
    world_->addRigidBody(ground_.get());

    const float h = kDt / static_cast<float>(s.substeps);
    for (const RopeSpec& r : s.ropes) {
      btSoftBody* sb =
          btSoftBodyHelpers::CreateRope(wi, btVector3(r.from.x, r.from.y, r.from.z),
                                        btVector3(r.to.x, r.to.y, r.to.z), r.count - 2, 1 | 2);
      // Same rest length as ours: every link scaled evenly.
      const float rl = r.restLength / static_cast<float>(r.count - 1);
      for (int i = 0; i < sb->m_links.size(); ++i)
        sb->m_links[i].m_rl = rl;
      const auto points = r.Points();
      for (int i = 0; i < sb->m_nodes.size(); ++i)
        sb->m_nodes[i].m_x = sb->m_nodes[i].m_q = btVector3(points[i].x, points[i].y, points[i].z);
      sb->m_materials[0]->m_kLST = 1;
      sb->m_cfg.piterations = 1;  // one iteration per substep, as ours
      sb->m_cfg.kDF = 0.5f;       // friction, as ours
      sb->m_cfg.kDP = 1.0f * h;   // damping of 1 per second, per substep
      sb->m_cfg.kSSHR_CL = 1.0f;
      sb->m_cfg.kCHR = 1.0f;
      sb->m_cfg.collisions = btSoftBody::fCollision::CL_SS | btSoftBody::fCollision::CL_RS;
      sb->getCollisionShape()->setMargin(s.radius);
      sb->updateConstants();
      // Clusters of two nodes (a capsule each, like ours) for soft-soft collision; larger
      // ones went NaN within a few seconds in scene (a). Nodes of a straight rope are
      // collinear, which leaves a cluster's inertia singular (NaN on the first step); give each
      // node the inertia of a ball of the rope's radius so the inverse stays finite.
      sb->generateClusters(std::max(1, r.count / 2));
      for (int c = 0; c < sb->m_clusters.size(); ++c) {
        btSoftBody::Cluster& cl = *sb->m_clusters[c];
        btMatrix3x3 ii;
        ii.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
        bool pinned = false;
        for (int n = 0; n < cl.m_nodes.size(); ++n)
          pinned = pinned || cl.m_nodes[n]->m_im == 0;
        if (pinned) {
          // A cluster holding a fixed node weighs 1e18 in Bullet: its inertia overflows and
          // two such clusters meeting went NaN. It neither turns nor collides (the two end
          // segments of each rope, where ours still collide).
          cl.m_locii = ii;
          cl.m_collide = false;
          continue;
        }
        for (int n = 0; n < cl.m_nodes.size(); ++n) {
          const btVector3 k = cl.m_nodes[n]->m_x - cl.m_com;
          const btScalar m = cl.m_masses[n];
          const btScalar ball = 0.4f * m * s.radius * s.radius;
          ii[0][0] += m * (k[1] * k[1] + k[2] * k[2]) + ball;
          ii[1][1] += m * (k[0] * k[0] + k[2] * k[2]) + ball;
          ii[2][2] += m * (k[0] * k[0] + k[1] * k[1]) + ball;
          ii[0][1] -= m * k[0] * k[1];
          ii[0][2] -= m * k[0] * k[2];
          ii[1][2] -= m * k[1] * k[2];
        }
        ii[1][0] = ii[0][1];
        ii[2][0] = ii[0][2];
        ii[2][1] = ii[1][2];
        cl.m_locii = ii.inverse();
      }
      sb->setActivationState(DISABLE_DEACTIVATION);
      world_->addSoftBody(sb);
      bodies_.push_back(sb);
      lost_.push_back(false);
    }
  }

  ~Bullet() {
    for (std::size_t r = 0; r < bodies_.size(); ++r) {
      if (!lost_[r]) world_->removeSoftBody(bodies_[r]);
      delete bodies_[r];
    }
    world_->removeRigidBody(ground_.get());
  }

  void Frame(int frame) override {
    // Ends are fixed nodes, driven by their velocity over the frame.
    for (std::size_t r = 0; r < bodies_.size(); ++r) {
      if (lost_[r]) continue;
      btSoftBody::Node& end = bodies_[r]->m_nodes[bodies_[r]->m_nodes.size() - 1];
      const glm::vec3 target = EndAt(scene_, r, frame);
      end.m_v = (btVector3(target.x, target.y, target.z) - end.m_x) / kDt;
    }
    world_->stepSimulation(kDt, scene_.substeps, kDt / static_cast<float>(scene_.substeps));
    world_->getWorldInfo().m_sparsesdf.GarbageCollect();  // as Bullet's own demos do
  }
  int Lost() const override { return lostCount_; }

 private:
  static void AfterSubstep(btDynamicsWorld* world, btScalar) {
    static_cast<Bullet*>(world->getWorldUserInfo())->TakeOutNonFinite();
  }

  // A rope gone non-finite is taken out after the substep, before its NaNs reach the next
  // collision pass (where they crash Bullet's SDF lookup); the count is reported.
  void TakeOutNonFinite() {
    for (std::size_t r = 0; r < bodies_.size(); ++r) {
      if (lost_[r]) continue;
      for (int n = 0; n < bodies_[r]->m_nodes.size(); ++n) {
        const btVector3& x = bodies_[r]->m_nodes[n].m_x;
        if (!std::isfinite(x.x()) || !std::isfinite(x.y()) || !std::isfinite(x.z())) {
          world_->removeSoftBody(bodies_[r]);
          lost_[r] = true;
          ++lostCount_;
          break;
        }
      }
    }
  }

 public:
  void Positions(std::vector<std::vector<glm::vec3>>& out) const override {
    out.resize(bodies_.size());
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
      if (lost_[i]) {
        out[i].clear();
        continue;
      }
      out[i].resize(static_cast<std::size_t>(bodies_[i]->m_nodes.size()));
      for (int n = 0; n < bodies_[i]->m_nodes.size(); ++n) {
        const btVector3& x = bodies_[i]->m_nodes[n].m_x;
        out[i][n] = glm::vec3(x.x(), x.y(), x.z());
      }
    }
  }

 private:
  const Scene& scene_;
  std::unique_ptr<btSoftBodyRigidBodyCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btSoftRigidDynamicsWorld> world_;
  std::unique_ptr<btBoxShape> groundShape_;
  std::unique_ptr<btDefaultMotionState> groundMotion_;
  std::unique_ptr<btRigidBody> ground_;
  std::vector<btSoftBody*> bodies_;
  std::vector<bool> lost_;
  int lostCount_ = 0;
};

// ---- rigid capsule chains: Bullet and ODE ----------------------------------------------
//
// Each rope is a chain of count - 1 capsules of the rope's radius, each as long as one rest
// segment, joined by ball joints at the particles; the two ends are ball joints to the world,
// the end's anchor carried along its path within each frame. Capsules of one rope do not
// collide with each other (as one rope's segments in ours); the board is a plane with friction
// 0.5; damping loses 1 - 1/e of the velocity a second (ours: 1 per second). Set up as each
// engine's manual advises for chains: Bullet, fixed internal steps of dt / substeps, the
// default sequential-impulse solver (10 iterations), joined bodies not colliding, continuous
// collision for the thin capsules, no deactivation; ODE, dWorldQuickStep (20 iterations), the
// default ERP 0.2 and CFM 1e-5, contacts with soft ERP and CFM and friction pyramid
// (dContactApprox1), a thin contact surface layer, collision and a step per substep.

// Where a chain's joints are: capsule centres c and unit axes u of half length hl.
void ChainPoints(const std::vector<glm::vec3>& c, const std::vector<glm::vec3>& u, float hl,
                 std::vector<glm::vec3>& out) {
  out.resize(c.size() + 1);
  for (std::size_t i = 0; i < c.size(); ++i)
    out[i] = c[i] - u[i] * hl;
  out[c.size()] = c.back() + u.back() * hl;
}

bool ChainSound(const std::vector<glm::vec3>& p) {
  for (const glm::vec3& x : p)
    if (!(std::abs(x.x) < 1e3f && std::abs(x.y) < 1e3f && std::abs(x.z) < 1e3f)) return false;
  return true;
}

// Takes out each rope gone non-finite or flung away (takeOut), marks it lost; returns how many.
template <class Ropes, class PointsFn, class TakeOutFn>
int TakeOutUnsound(Ropes& ropes, PointsFn points, TakeOutFn takeOut) {
  std::vector<glm::vec3> p;
  int lost = 0;
  for (auto& rope : ropes) {
    if (rope.lost) continue;
    points(rope, p);
    if (ChainSound(p)) continue;
    takeOut(rope);
    rope.lost = true;
    ++lost;
  }
  return lost;
}

template <class Ropes, class PointsFn>
void ChainPositions(const Ropes& ropes, PointsFn points, std::vector<std::vector<glm::vec3>>& out) {
  out.resize(ropes.size());
  for (std::size_t r = 0; r < ropes.size(); ++r) {
    if (ropes[r].lost)
      out[r].clear();
    else
      points(ropes[r], out[r]);
  }
}

constexpr float kChainDamping = 0.632f;  // 1 - 1/e a second

class BulletChain : public Engine {
 public:
  explicit BulletChain(const Scene& s) : scene_(s) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get());
    world_->setGravity(btVector3(0, -9.81f, 0));
    world_->setInternalTickCallback(&BulletChain::BeforeSubstep, this, true);
    groundShape_ = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
    groundMotion_ = std::make_unique<btDefaultMotionState>();
    ground_ = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0, groundMotion_.get(), groundShape_.get()));
    ground_->setFriction(0.5f);
    ground_->setUserIndex(-1);
    world_->addRigidBody(ground_.get());
    for (std::size_t r = 0; r < s.ropes.size(); ++r) {
      const RopeSpec& line = s.ropes[r];
      Rope rope;
      const int n = line.count - 1;
      rope.half = 0.5f * line.restLength / static_cast<float>(n);
      rope.shape = std::make_unique<btCapsuleShape>(s.radius, 2 * rope.half);
      btVector3 inertia;
      rope.shape->calculateLocalInertia(1, inertia);
      const glm::vec3 dir = glm::normalize(line.to - line.from);
      const float d = glm::distance(line.from, line.to) / static_cast<float>(n);
      const btQuaternion turn = shortestArcQuat(btVector3(0, 1, 0), btVector3(dir.x, dir.y, dir.z));
      for (int i = 0; i < n; ++i) {
        const glm::vec3 c = line.from + dir * (d * (static_cast<float>(i) + 0.5f));
        btTransform t(turn, btVector3(c.x, c.y, c.z));
        rope.motion.push_back(std::make_unique<btDefaultMotionState>(t));
        btRigidBody::btRigidBodyConstructionInfo info(1, rope.motion.back().get(), rope.shape.get(),
                                                      inertia);
        info.m_friction = 0.5f;
        info.m_linearDamping = kChainDamping;
        info.m_angularDamping = kChainDamping;
        auto body = std::make_unique<btRigidBody>(info);
        body->setUserIndex(static_cast<int>(r));
        body->setActivationState(DISABLE_DEACTIVATION);
        body->setCcdMotionThreshold(s.radius);
        body->setCcdSweptSphereRadius(0.9f * s.radius);
        world_->addRigidBody(body.get());
        rope.bodies.push_back(std::move(body));
      }
      const btVector3 down(0, -rope.half, 0), up(0, rope.half, 0);
      for (int i = 0; i + 1 < n; ++i)
        rope.joints.push_back(std::make_unique<btPoint2PointConstraint>(
            *rope.bodies[i], *rope.bodies[i + 1], up, down));
      rope.joints.push_back(std::make_unique<btPoint2PointConstraint>(*rope.bodies[0], down));
      rope.joints.back()->setPivotB(btVector3(line.from.x, line.from.y, line.from.z));
      rope.joints.push_back(std::make_unique<btPoint2PointConstraint>(*rope.bodies.back(), up));
      rope.end = rope.joints.back().get();
      rope.end->setPivotB(btVector3(line.to.x, line.to.y, line.to.z));
      for (auto& j : rope.joints)
        world_->addConstraint(j.get(), true);
      ropes_.push_back(std::move(rope));
    }
  }

  ~BulletChain() override {
    for (Rope& rope : ropes_)
      if (!rope.lost) TakeOut(rope);
    world_->removeRigidBody(ground_.get());
  }

  void Frame(int frame) override {
    frame_ = frame;
    substep_ = 0;
    world_->stepSimulation(kDt, scene_.substeps, kDt / static_cast<float>(scene_.substeps));
    lost_ += TakeOutUnsound(
        ropes_, [this](const Rope& r, std::vector<glm::vec3>& p) { Points(r, p); },
        [this](Rope& r) { TakeOut(r); });
  }

  void Positions(std::vector<std::vector<glm::vec3>>& out) const override {
    ChainPositions(
        ropes_, [this](const Rope& r, std::vector<glm::vec3>& p) { Points(r, p); }, out);
  }
  int Lost() const override { return lost_; }

 private:
  struct Rope {
    float half = 0;
    std::unique_ptr<btCapsuleShape> shape;
    std::vector<std::unique_ptr<btDefaultMotionState>> motion;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btPoint2PointConstraint>> joints;
    btPoint2PointConstraint* end = nullptr;
    bool lost = false;
  };

  // Capsules of one rope never meet (the default group test still applies).
  struct SameRopeFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
      if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
          !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
        return false;
      const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
      const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
      return oa->getUserIndex() < 0 || oa->getUserIndex() != ob->getUserIndex();
    }
  };

  static void BeforeSubstep(btDynamicsWorld* world, btScalar) {
    auto* self = static_cast<BulletChain*>(world->getWorldUserInfo());
    const float alpha =
        static_cast<float>(++self->substep_) / static_cast<float>(self->scene_.substeps);
    for (std::size_t r = 0; r < self->ropes_.size(); ++r) {
      const glm::vec3 from = EndAt(self->scene_, r, std::max(0, self->frame_ - 1));
      const glm::vec3 at = from + (EndAt(self->scene_, r, self->frame_) - from) * alpha;
      self->ropes_[r].end->setPivotB(btVector3(at.x, at.y, at.z));
    }
  }

  void Points(const Rope& rope, std::vector<glm::vec3>& out) const {
    std::vector<glm::vec3> c, u;
    for (const auto& b : rope.bodies) {
      const btTransform& t = b->getWorldTransform();
      const btVector3 o = t.getOrigin(), y = t.getBasis().getColumn(1);
      c.emplace_back(o.x(), o.y(), o.z());
      u.emplace_back(y.x(), y.y(), y.z());
    }
    ChainPoints(c, u, rope.half, out);
  }

  void TakeOut(Rope& rope) {
    for (auto& j : rope.joints)
      world_->removeConstraint(j.get());
    for (auto& b : rope.bodies)
      world_->removeRigidBody(b.get());
  }

  const Scene& scene_;
  SameRopeFilter filter_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btStaticPlaneShape> groundShape_;
  std::unique_ptr<btDefaultMotionState> groundMotion_;
  std::unique_ptr<btRigidBody> ground_;
  std::vector<Rope> ropes_;
  int frame_ = 0, substep_ = 0, lost_ = 0;
};

class OdeChain : public Engine {
 public:
  explicit OdeChain(const Scene& s) : scene_(s) {
    dInitODE2(0);
    world_ = dWorldCreate();
    dWorldSetGravity(world_, 0, -9.81, 0);
    dWorldSetQuickStepNumIterations(world_, 20);
    dWorldSetContactSurfaceLayer(world_, 0.001);
    dWorldSetAutoDisableFlag(world_, 0);
    const dReal h = kDt / static_cast<dReal>(s.substeps);
    dWorldSetLinearDamping(world_, kChainDampingPerSecond * h);
    dWorldSetAngularDamping(world_, kChainDampingPerSecond * h);
    space_ = dHashSpaceCreate(nullptr);
    contacts_ = dJointGroupCreate(0);
    dCreatePlane(space_, 0, 1, 0, 0);  // its data stays 0: no rope
    for (std::size_t r = 0; r < s.ropes.size(); ++r) {
      const RopeSpec& line = s.ropes[r];
      Rope rope;
      const int n = line.count - 1;
      const float len = line.restLength / static_cast<float>(n);
      rope.half = 0.5f * len;
      const glm::vec3 dir = glm::normalize(line.to - line.from);
      const float d = glm::distance(line.from, line.to) / static_cast<float>(n);
      dMatrix3 turn;
      dRFromZAxis(turn, dir.x, dir.y, dir.z);
      // Joined first along a chain of full segments, so each joint sits at a capsule's end,
      // then moved onto the scene's shorter line, as our particles start.
      for (int i = 0; i < n; ++i) {
        dBodyID b = dBodyCreate(world_);
        dMass m;
        dMassSetCapsuleTotal(&m, 1, 3, s.radius, len);
        dBodySetMass(b, &m);
        const glm::vec3 c = line.from + dir * (len * (static_cast<float>(i) + 0.5f));
        dBodySetPosition(b, c.x, c.y, c.z);
        dBodySetRotation(b, turn);
        dGeomID g = dCreateCapsule(space_, s.radius, len);
        dGeomSetBody(g, b);
        dGeomSetData(g, reinterpret_cast<void*>(r + 1));
        rope.bodies.push_back(b);
      }
      for (int i = 0; i + 1 < n; ++i) {
        dJointID j = dJointCreateBall(world_, nullptr);
        dJointAttach(j, rope.bodies[i], rope.bodies[i + 1]);
        const glm::vec3 a = line.from + dir * (len * static_cast<float>(i + 1));
        dJointSetBallAnchor(j, a.x, a.y, a.z);
      }
      dJointID start = dJointCreateBall(world_, nullptr);
      dJointAttach(start, rope.bodies.front(), nullptr);
      dJointSetBallAnchor(start, line.from.x, line.from.y, line.from.z);
      rope.end = dJointCreateBall(world_, nullptr);
      dJointAttach(rope.end, rope.bodies.back(), nullptr);
      const glm::vec3 e = line.from + dir * (len * static_cast<float>(n));
      dJointSetBallAnchor(rope.end, e.x, e.y, e.z);
      dJointSetBallAnchor2(rope.end, line.to.x, line.to.y, line.to.z);
      for (int i = 0; i < n; ++i) {
        const glm::vec3 c = line.from + dir * (d * (static_cast<float>(i) + 0.5f));
        dBodySetPosition(rope.bodies[i], c.x, c.y, c.z);
      }
      ropes_.push_back(std::move(rope));
    }
  }

  ~OdeChain() override {
    dJointGroupDestroy(contacts_);
    dSpaceDestroy(space_);
    dWorldDestroy(world_);
    dCloseODE();
  }

  void Frame(int frame) override {
    const dReal h = kDt / static_cast<dReal>(scene_.substeps);
    for (int k = 0; k < scene_.substeps; ++k) {
      const float alpha = static_cast<float>(k + 1) / static_cast<float>(scene_.substeps);
      for (std::size_t r = 0; r < ropes_.size(); ++r) {
        const glm::vec3 from = EndAt(scene_, r, std::max(0, frame - 1));
        const glm::vec3 at = from + (EndAt(scene_, r, frame) - from) * alpha;
        dJointSetBallAnchor2(ropes_[r].end, at.x, at.y, at.z);
      }
      dSpaceCollide(space_, this, &OdeChain::Near);
      dWorldQuickStep(world_, h);
      dJointGroupEmpty(contacts_);
    }
    lost_ += TakeOutUnsound(
        ropes_, [this](const Rope& r, std::vector<glm::vec3>& p) { Points(r, p); },
        [](Rope& r) {
          for (dBodyID b : r.bodies) {
            dBodyDisable(b);
            for (dGeomID g = dBodyGetFirstGeom(b); g; g = dBodyGetNextGeom(g))
              dGeomDisable(g);
          }
        });
  }

  void Positions(std::vector<std::vector<glm::vec3>>& out) const override {
    ChainPositions(
        ropes_, [this](const Rope& r, std::vector<glm::vec3>& p) { Points(r, p); }, out);
  }
  int Lost() const override { return lost_; }

 private:
  static constexpr dReal kChainDampingPerSecond = 1.0;

  struct Rope {
    float half = 0;
    std::vector<dBodyID> bodies;
    dJointID end = nullptr;
    bool lost = false;
  };

  static void Near(void* data, dGeomID a, dGeomID b) {
    auto* self = static_cast<OdeChain*>(data);
    if (dGeomGetData(a) == dGeomGetData(b)) return;  // one rope's capsules, or nothing
    constexpr int kMax = 4;
    dContact c[kMax];
    const int n = dCollide(a, b, kMax, &c[0].geom, sizeof(dContact));
    for (int i = 0; i < n; ++i) {
      c[i].surface.mode = dContactApprox1 | dContactSoftERP | dContactSoftCFM;
      c[i].surface.mu = 0.5;
      c[i].surface.soft_erp = 0.2;
      c[i].surface.soft_cfm = 1e-5;
      dJointID j = dJointCreateContact(self->world_, self->contacts_, &c[i]);
      dJointAttach(j, dGeomGetBody(a), dGeomGetBody(b));
    }
  }

  void Points(const Rope& rope, std::vector<glm::vec3>& out) const {
    std::vector<glm::vec3> c, u;
    for (dBodyID b : rope.bodies) {
      const dReal* p = dBodyGetPosition(b);
      const dReal* R = dBodyGetRotation(b);  // rows of 4: its z axis is the third column
      c.emplace_back(p[0], p[1], p[2]);
      u.emplace_back(R[2], R[6], R[10]);
    }
    ChainPoints(c, u, rope.half, out);
  }

  const Scene& scene_;
  dWorldID world_;
  dSpaceID space_;
  dJointGroupID contacts_;
  std::vector<Rope> ropes_;
  int lost_ = 0;
};

// ---- side by side ------------------------------------------------------------------------

struct Run {
  std::vector<double> ms;
  Figures figures;
};

void Frames(Engine& engine, Checker& checker, Run& run, int& frame, int count, bool timed) {
  std::vector<std::vector<glm::vec3>> pos;
  for (int i = 0; i < count; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    engine.Frame(frame++);
    const auto t1 = std::chrono::steady_clock::now();
    if (timed) run.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    engine.Positions(pos);
    checker.Measure(pos, run.figures);
  }
}

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// One engine's run of a scene side by side with the others.
struct Entry {
  std::string name;
  std::unique_ptr<Engine> engine;
  bool peer;  // not ours
  Checker checker;
  Run run;
  int frame = 0;
  long internalBefore = 0;
  std::string failure;  // why no ratio is taken against it
};

void Print(const Entry& e, const Scene& s, double oursMedian) {
  const Run& r = e.run;
  std::printf(
      "%-12s %-32s median %8.3f ms  p95 %8.3f ms  stretch max %6.2f%% mean %6.3f%%  "
      "penetration max %5.1f%% of diameter  pass-throughs %ld  ropes lost %d of %zu",
      e.name.c_str(), s.name, Percentile(r.ms, 0.5), Percentile(r.ms, 0.95),
      100 * r.figures.stretchMax,
      100 * r.figures.stretchMeanSum / static_cast<double>(std::max(1L, r.figures.frames)),
      100 * r.figures.penetrationMax, r.figures.passThroughs, e.engine->Lost(), s.ropes.size());
  const long internal = e.engine->InternalPassThroughs();
  if (internal >= 0) std::printf(" (solver's own pass-throughs %ld)", internal - e.internalBefore);
  if (r.figures.nonFinite > 0) std::printf("  NON-FINITE in %ld frames", r.figures.nonFinite);
  if (e.peer) {
    if (e.failure.empty())
      std::printf("  ratio to ours %.2f", Percentile(r.ms, 0.5) / oursMedian);
    else
      std::printf("  failed (%s)", e.failure.c_str());
  }
  std::printf("\n");
}

// Threads for our big scene besides the one-core run: as many as a phone has, at most.
int SpreadThreads() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// Runs ours and the peers alternately, prints each one's figures and returns the frame ratio
// of the fastest peer that lost no rope and let none pass through, to ours on one core
// ("failed" if no peer did). With `threads` above 1, ours also runs spread over that many.
std::string SideBySide(const Scene& s, int warmup, int framesPerRep, int threads = 1) {
  std::vector<Entry> entries;
  auto add = [&](std::string name, std::unique_ptr<Engine> engine, bool peer) {
    entries.push_back({std::move(name), std::move(engine), peer, Checker(s), {}, 0, 0, {}});
  };
  add("ours", std::make_unique<Ours>(s), false);
  if (threads > 1)
    add("ours x" + std::to_string(threads), std::make_unique<Ours>(s, false, threads), false);
  add("bullet-soft", std::make_unique<Bullet>(s), true);
  add("bullet-rigid", std::make_unique<BulletChain>(s), true);
  add("ode", std::make_unique<OdeChain>(s), true);
  for (Entry& e : entries)
    Frames(*e.engine, e.checker, e.run, e.frame, warmup, false);
  // Figures count from the end of the warm-up: the piles start from straight lines.
  for (Entry& e : entries) {
    e.run.figures = {};
    e.internalBefore = e.engine->InternalPassThroughs();
  }
  for (int rep = 0; rep < 5; ++rep)
    for (Entry& e : entries)
      Frames(*e.engine, e.checker, e.run, e.frame, framesPerRep, true);
  const double oursMedian = Percentile(entries[0].run.ms, 0.5);
  const Entry* best = nullptr;
  for (Entry& e : entries) {
    if (!e.peer) continue;
    if (e.engine->Lost() > 0)
      e.failure = "lost " + std::to_string(e.engine->Lost()) + " ropes";
    else if (e.run.figures.nonFinite > 0)
      e.failure = "non-finite positions";
    else if (e.run.figures.passThroughs > 0)
      e.failure = std::to_string(e.run.figures.passThroughs) + " pass-throughs";
    else if (!best || Percentile(e.run.ms, 0.5) < Percentile(best->run.ms, 0.5))
      best = &e;
  }
  for (const Entry& e : entries)
    Print(e, s, oursMedian);
  if (threads > 1) {
    std::vector<std::vector<glm::vec3>> one, many;
    entries[0].engine->Positions(one);
    entries[1].engine->Positions(many);
    std::printf("ours on %d threads gives the same positions as on one: %s\n", threads,
                one == many ? "yes" : "NO");
  }
  char ratio[64] = "failed";
  if (best) {
    std::snprintf(ratio, sizeof ratio, "%.2f", Percentile(best->run.ms, 0.5) / oursMedian);
    std::printf("best peer (%s): %s\n", s.name, best->name.c_str());
  } else {
    std::printf("best peer (%s): none lost no rope and let none through\n", s.name);
  }
  std::fflush(stdout);
  return ratio;
}

// ---- Google Benchmark: our step time by size ---------------------------------------------

void BM_OursSceneA(benchmark::State& state) {
  static const Scene s = SceneA();
  Ours ours(s);
  int frame = 0;
  for (int i = 0; i < 120; ++i)
    ours.Frame(frame++);
  for (auto _ : state)
    ours.Frame(frame++);
  state.counters["pairs"] = ours.Solver().Stats().candidatePairs;
  state.counters["entries"] = ours.Solver().Stats().hashEntries;
  state.counters["contacts"] = ours.Solver().Stats().contacts;
}
BENCHMARK(BM_OursSceneA)->Unit(benchmark::kMicrosecond);

void BM_OursSceneAResting(benchmark::State& state) {
  static const Scene s = [] {
    Scene r = SceneA();
    r.circleHandle = false;
    return r;
  }();
  Ours ours(s, true);
  int frame = 0;
  for (int i = 0; i < 300; ++i)
    ours.Frame(frame++);
  for (auto _ : state)
    ours.Frame(frame++);
  state.counters["awake"] = ours.Solver().Stats().awakeParticles;
  state.counters["contacts"] = ours.Solver().Stats().contacts;
}
BENCHMARK(BM_OursSceneAResting)->Unit(benchmark::kMicrosecond);

// Piles of 100-particle ropes, 10 substeps: 1,000 to 20,000 particles.
void BM_OursPile(benchmark::State& state) {
  const int particles = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  const int ropes = particles / 100;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(ropes))));
  Scene s = Pile(side, 100, 10);
  s.ropes.resize(static_cast<std::size_t>(ropes));
  Ours ours(s, false, threads);
  int frame = 0;
  for (int i = 0; i < 60; ++i)
    ours.Frame(frame++);
  for (auto _ : state)
    ours.Frame(frame++);
  state.counters["particles"] = particles;
  state.counters["pairs"] = ours.Solver().Stats().candidatePairs;
  state.counters["entries"] = ours.Solver().Stats().hashEntries;
  state.counters["contacts"] = ours.Solver().Stats().contacts;
}
// The second argument is the number of threads: one core, then spread over up to eight.
BENCHMARK(BM_OursPile)
    ->ArgNames({"particles", "threads"})
    ->ArgsProduct({{1000, 2000, 5000, 10000, 20000},
                   SpreadThreads() > 1 ? std::vector<std::int64_t>{1, SpreadThreads()}
                                       : std::vector<std::int64_t>{1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// --scene a|b --frames N --ours-only [--baseline] [--substeps S]: a fixed warm-up, then N frames
// of our solver alone, and exit; under callgrind this gives the instructions a frame without
// timing noise. --substeps runs the scene at another substep count (the game's scenes use 8).
int OursOnly(int argc, char** argv) {
  std::string scene = "a";
  long frames = 600;
  int threads = 1;
  int substeps = 0;  // the scene's own
  bool load = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--baseline")
      rope::lanes::ForceBaseline(true);
    else if (arg == "--scene" && i + 1 < argc)
      scene = argv[++i];
    else if (arg == "--frames" && i + 1 < argc)
      frames = std::strtol(argv[++i], nullptr, 10);
    else if (arg == "--threads" && i + 1 < argc)
      threads = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
    else if (arg == "--load")
      load = true;
    else if (arg == "--substeps" && i + 1 < argc)
      substeps = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
  }
  if ((scene != "a" && scene != "b") || frames < 0 || threads < 1 || substeps < 0) {
    std::fprintf(stderr,
                 "usage: bench_rope --ours-only [--scene a|b] [--frames N] [--threads T] [--load] "
                 "[--baseline] [--substeps S]\n");
    return 2;
  }
  Scene s = scene == "a" ? SceneA() : Pile(10, 100, 10);
  if (substeps > 0) s.substeps = substeps;
  Ours ours(s, false, threads);
  int frame = 0;
  for (int i = 0; i < 120; ++i)
    ours.Frame(frame++);
  // A busy machine, as a phone with background work: a spinning thread per core.
  std::atomic<bool> busy{load};
  std::vector<std::thread> loops;
  for (unsigned t = 0; load && t < std::thread::hardware_concurrency(); ++t)
    loops.emplace_back([&busy] {
      for (volatile std::uint64_t n = 0; busy.load(std::memory_order_relaxed);)
        n = n + 1;
    });
  std::vector<double> times;
  for (long i = 0; i < frames; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    ours.Frame(frame++);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  busy = false;
  for (auto& t : loops)
    t.join();
  double ms = 0;
  for (const double t : times)
    ms += t;
  // FNV-1a over the positions' bits: the same figure means the same motion.
  std::uint64_t hash = 1469598103934665603ull;
  for (int i = 0; i < ours.Solver().ParticleCapacity(); ++i) {
    const glm::vec3 p = ours.Solver().Position(i);
    std::uint32_t bits[3];
    std::memcpy(bits, &p, sizeof bits);
    for (const std::uint32_t b : bits)
      hash = (hash ^ b) * 1099511628211ull;
  }
  std::printf(
      "ours %s (run at %d substeps, %s passes, %d thread%s%s): %ld frames after 120 of warm-up, "
      "%.3f ms a frame (mean), median %.3f, %d contacts, positions %016llx\n",
      s.name, s.substeps, rope::lanes::Wide() ? "x86-64-v3" : "baseline", threads,
      threads == 1 ? "" : "s", load ? ", machine loaded" : "", frames,
      frames > 0 ? ms / static_cast<double>(frames) : 0.0,
      frames > 0 ? Percentile(times, 0.5) : 0.0, ours.Solver().Stats().contacts,
      static_cast<unsigned long long>(hash));
  return 0;
}

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--ours-only") return OursOnly(argc, argv);
  // --side_by_side_only a|b: one scene's race alone.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string_view(argv[i]) == "--side_by_side_only") {
      const bool a = std::string_view(argv[i + 1]) == "a";
      const std::string r = a ? SideBySide(SceneA(), 120, 120)
                              : SideBySide(Pile(10, 100, 10), 60, 24, SpreadThreads());
      std::printf("rope frame ratio best-peer/ours (%s): %s\n", a ? "a" : "b", r.c_str());
      return 0;
    }
  // --no_side_by_side: the Google Benchmark part alone (for profiling).
  bool sideBySide = true;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--no_side_by_side") {
      sideBySide = false;
      for (int j = i; j + 1 < argc; ++j)
        argv[j] = argv[j + 1];
      --argc;
      break;
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!sideBySide) return 0;
  std::printf("\nSide by side: 1/60 s frames, warm-up then 5 alternating repetitions\n");
  const std::string a = SideBySide(SceneA(), 120, 120);
  const std::string b = SideBySide(Pile(10, 100, 10), 60, 24, SpreadThreads());
  std::printf("rope frame ratio best-peer/ours (a): %s\n", a.c_str());
  std::printf("rope frame ratio best-peer/ours (b): %s\n", b.c_str());
  return 0;
}
