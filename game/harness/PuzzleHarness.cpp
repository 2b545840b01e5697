/*
 * Drives the real board from code and compares it with a model of the level. The constructor sets
 * the process-wide hooks, then builds the runtime, the scene and the session, which the other
 * methods rely on. Play calls Move, which taps two holes and lets Settle advance frames until the
 * handles rest. The hooks, save and managers are shared, so one harness must be gone before the
 * next is made.
 */
#include "game/harness/PuzzleHarness.h"

#include <algorithm>
#include <stdexcept>

#include "game/puzzle/HandlePoint.h"
#include "game/puzzle/MyGameManager.h"
#include "game/puzzle/PuzzleComponents.h"
#include "game/puzzle/RopeHandleControl.h"
#include "game/puzzle/RopeSolver.h"
#include "game/puzzle/RuntimeRope.h"
#include "game/state/ConfigTables.h"
#include "game/state/MyGameInfo.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Time.h"
#include "platform/pool/PoolManager.h"
#include "platform/store/SaveFile.h"
#include "platform/tween/TweenEngine.h"

namespace levelcheck {

namespace {

// The board runs without the start-up (no UI, no music, no account): it stands in for the
// scene's MainGame component and the harness starts the session itself.
class StartUpStandIn : public engine::Component {
 public:
  // Reads the two fields MainGame::Load reads, but into locals that are dropped, so the board
  // keeps its authored scale.
  void Load(engine::Fields& fields) override {
    std::string click;
    engine::GameObject* plan = nullptr;
    fields.Get("click", click);
    fields.Get("plan", plan);
  }
};

}  // namespace

PuzzleHarness::PuzzleHarness(const std::filesystem::path& assets, int startLevel) {
  engine::Resources::SetRoot(assets);
  ConfigTables::SetDefaultDirectory(assets / "Tables");
  store::SaveFile::SetDefault(store::SaveFile::OpenInMemory());
  // Forgetting both managers makes the next Instance() build new ones, so nothing they held for an
  // earlier harness carries over.
  MyGameManager::Depose();
  MyGameInfo::Depose();
  tween::Default().KillAll();
  puzzle::RegisterPuzzleComponents();
  engine::ComponentRegistry::Register<StartUpStandIn>("MainGame");
  MyGameManager::IsOpenWindow = [](const std::string&) { return true; };
  MyGameManager::ShowWind = [](const std::string&) {};
  RopeHandleControl::touchOverUI = [] { return false; };

  runtime_ = std::make_unique<engine::Runtime>();
  runtime_->AddPhase(engine::Phase::Tweens, "tweens", [] {
    tween::Default().Update(engine::Time::deltaTime(), engine::Time::unscaledDeltaTime());
  });
  RopeSolver::AddPhase(*runtime_);
  pool::PoolManager::Install(*runtime_);

  MyGameInfo& info = MyGameInfo::Instance();
  info.OnInit();
  // Set between the record's OnInit and the session's, because the session starts from currLevel.
  info.currLevel(startLevel);
  runtime_->LoadScene("Scenes/MainGame");
  MyGameManager::Instance().OnInit();
  Frames(1);
}

PuzzleHarness::~PuzzleHarness() {
  tween::Default().KillAll();
  runtime_.reset();
  MyGameManager::Depose();
  MyGameInfo::SetLevelStyle(nullptr);
}

MyGameManager& PuzzleHarness::session() {
  return MyGameManager::Instance();
}

int PuzzleHarness::HoleCount() const {
  return static_cast<int>(MyGameManager::Instance().handleControl->points.size());
}

// Throws std::out_of_range for a hole outside 0 to HoleCount() - 1. The depth of the projected
// point is dropped.
glm::vec2 PuzzleHarness::HoleScreen(int hole) const {
  const auto& points = MyGameManager::Instance().handleControl->points;
  const glm::vec3 p = engine::Camera::main()->WorldToScreenPoint(points.at(hole)->position());
  return {p.x, p.y};
}

int PuzzleHarness::HoleOf(int rope) const {
  return MyGameManager::Instance().handleControl->HoleOf(rope);
}

// Finds the hole's handle in ends, whose index is the rope number. An empty hole gives -1, and so
// does a handle that ends does not hold.
int PuzzleHarness::RopeIn(int hole) const {
  const RopeHandleControl& h = *MyGameManager::Instance().handleControl;
  auto* hp = h.points.at(hole)->gameObject().GetComponent<HandlePoint>();
  if (!hp || !hp->handle) return -1;
  for (int r = 0; r < static_cast<int>(h.ends.size()); ++r) {
    if (h.ends[r] == hp->handle) return r;
  }
  return -1;
}

void PuzzleHarness::Frames(int n) {
  runtime_->RunFrames(n);
}

void PuzzleHarness::Seconds(double s) {
  runtime_->RunSeconds(s);
}

// Press and release each get their own frame, so the board can see the pointer down before it is
// up.
void PuzzleHarness::Tap(glm::vec2 at) {
  engine::Input::PointerMove(at);
  engine::Input::PointerDown(at);
  Frames(1);
  engine::Input::PointerUp(at);
  Frames(1);
}

// Both points are projected before the press. With 20 frames the pointer covers 5% of the way per
// frame. It returns one frame after the release, so call Settle before reading the board.
void PuzzleHarness::Drag(int from, int to, int frames) {
  const glm::vec2 a = HoleScreen(from), b = HoleScreen(to);
  engine::Input::PointerMove(a);
  engine::Input::PointerDown(a);
  Frames(1);
  // The lift takes 0.2 s; the drag starts once the handle is up.
  Frames(14);
  for (int i = 1; i <= frames; ++i) {
    engine::Input::PointerMove(a + (b - a) * (static_cast<float>(i) / static_cast<float>(frames)));
    Frames(1);
  }
  engine::Input::PointerUp(b);
  Frames(1);
}

// Looks before each frame, so a board at rest returns true without advancing. The default 5 s
// allows 300 frames; 0 s returns false without looking.
bool PuzzleHarness::Settle(double maxSeconds) {
  const int frames = static_cast<int>(maxSeconds * 60.0);
  for (int i = 0; i < frames; ++i) {
    const RopeHandleControl& h = *MyGameManager::Instance().handleControl;
    if (!h.currHandle && !h.isMoving) return true;
    if (!h.currHandle && h.isMoving && RopesLeft() == 0) return true;  // won: locked
    Frames(1);
  }
  return false;
}

// The default hold of 14 frames waits 12 more after the tap's two. True means the handles came to
// rest, not that the rope reached `to`.
bool PuzzleHarness::Move(int from, int to, double hold) {
  TapHole(from);
  // The tap's own two frames count towards the hold.
  Seconds(std::max(0.0, hold - 2.0 / 60.0));
  TapHole(to);
  const bool settled = Settle();
  Frames(2);  // the contact report after the drop
  return settled;
}

PuzzleHarness::PlayResult PuzzleHarness::Play(const levels::LevelLayout& layout,
                                              const levels::Solution& solution,
                                              const levels::Pace& pace) {
  PlayResult out;
  MyGameManager& s = session();
  // Leaving times count from the latest drop: a drop at frame 100 and a rope leaving at frame 130
  // store 0.5. The -1 keeps out ropes that leave before any drop.
  int dropFrame = -1;
  const auto onDown = s.handleControl->OnDown.Add([&] { dropFrame = engine::Time::frameCount(); });
  std::vector<std::pair<RuntimeRope*, core::Event<int>::Token>> leaves;
  for (RuntimeRope* r : s.ropes) {
    leaves.emplace_back(r, r->OnLeave.Add([&](int) {
      if (dropFrame >= 0)
        out.leaves.push_back(static_cast<double>(engine::Time::frameCount() - dropFrame) / 60.0);
    }));
  }
  if (pace.look < 0.1) {
    Frames(static_cast<int>(pace.look * 60.0 + 0.5));
  } else {
    Seconds(pace.look);
  }
  levels::BoardState model(layout);
  for (const levels::Action& a : solution.actions) {
    const int from = HoleOf(a.rope);
    const std::string move = "rope " + std::to_string(a.rope) + " -> " + std::to_string(a.hole);
    if (from < 0 || !Move(from, a.hole, pace.hold)) {
      out.lost = "could not play " + move;
      break;
    }
    model.Move(a.rope, a.hole);
    model.Drop();
    // Move already ran two frames after the drop, so they come off the pause.
    Seconds(std::max(0.0, pace.between - 2.0 / 60.0));
    if (RopesLeft() != model.RemainingCount()) {
      out.lost = "after " + move + " the board has " + std::to_string(RopesLeft()) +
                 " ropes, the paper " + std::to_string(model.RemainingCount());
      break;
    }
  }
  out.won = out.lost.empty() && Won();
  if (out.lost.empty() && !out.won) out.lost = "the board is not clear";
  // Reached after a break too: the callbacks refer to dropFrame, a local that ends with this
  // method.
  s.handleControl->OnDown.Remove(onDown);
  for (auto& [r, token] : leaves)
    r->OnLeave.Remove(token);
  return out;
}

bool PuzzleHarness::Won() const {
  return RopesLeft() == 0;
}

int PuzzleHarness::RopesLeft() const {
  return static_cast<int>(MyGameManager::Instance().currRopes.size());
}

}  // namespace levelcheck
