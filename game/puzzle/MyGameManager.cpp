/*
 * Runs a level from set-up to win or failure. SetUpBoard places the ropes and reads them into
 * board_, the twist model that later decides which ropes are held. A drop updates board_ first and
 * then judges the ropes; a free rope is told to go and comes back through RemoveRope, which judges
 * the rest again until none is left. Normal levels and challenges share this path, and challenges
 * add a step limit or a countdown. The handles' isMoving flag is the shared input lock: set on a
 * win or when the steps run out, cleared by a load.
 */
#include "game/puzzle/MyGameManager.h"

#include <algorithm>
#include <stdexcept>

#include "game/host/AdControl.h"
#include "game/levels/LayoutReader.h"
#include "game/puzzle/CameraManager.h"
#include "game/puzzle/Effects.h"
#include "game/puzzle/Gang.h"
#include "game/puzzle/Hint.h"
#include "game/puzzle/PermutationAndCombination.h"
#include "game/puzzle/RopeActor.h"
#include "game/puzzle/RopeHandleControl.h"
#include "game/puzzle/RopeSolver.h"
#include "game/puzzle/RuntimeRope.h"
#include "game/puzzle/Utilty.h"
#include "platform/audio/AudioPlayer.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessStatics.h"
#include "platform/base/Random.h"
#include "platform/base/Text.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneLoader.h"
#include "platform/rope/Blueprint.h"
#include "platform/rope/Solver.h"
#include "platform/tween/TweenEngine.h"

namespace {

const platform::ResetOnStop resetWindowSeams([] {
  MyGameManager::ShowWind = nullptr;
  MyGameManager::IsOpenWindow = nullptr;
});

const glm::vec3 kStandHigh(0.0f, 4.07f, -2.23f);
const glm::vec3 kStandLow(0.0f, 2.0f, -2.23f);

engine::Scene& CurrentScene() {
  engine::Scene* scene = engine::Scene::Current();
  if (!scene) throw std::logic_error("the level session needs the game scene");
  return *scene;
}

}  // namespace

// The events keep this object's address, so it must leave them before it dies. After ForgetScene
// the rope list is empty and handleControl is null, and nothing of the old scene is touched here.
MyGameManager::~MyGameManager() {
  if (MyGameInfo::GetLevelStyle() == this) MyGameInfo::SetLevelStyle(nullptr);
  for (RuntimeRope* r : ropes)
    r->OnLeave.RemoveOwner(this);
  if (handleControl) {
    handleControl->OnHintStep.RemoveOwner(this);
    handleControl->OnGone.RemoveOwner(this);
    handleControl->OnDown.RemoveOwner(this);
    handleControl->OnMove.RemoveOwner(this);
  }
}

void MyGameManager::OnInit() {
  engine::Scene& scene = CurrentScene();
  engine::GameObject* floor = scene.Find("Floor");
  engine::GameObject* stand = scene.Find("Gang");
  handleControl = floor ? floor->GetComponent<RopeHandleControl>() : nullptr;
  gang = stand ? stand->GetComponent<Gang>() : nullptr;
  if (!handleControl || !gang) throw std::logic_error("the scene needs \"Floor\" and \"Gang\"");

  auto* solver = scene.FindObjectOfType<RopeSolver>();
  if (!solver) throw std::logic_error("the scene has no rope solver");
  const std::string solverPath = solver->transform().Path();
  ropes.clear();
  // A rope's index in this list is its id throughout the session: "Rope1" is 0 and "Rope4" is 3.
  // The heads, ends and pin boxes use the same index.
  for (int n = 1; n <= 4; ++n) {
    engine::GameObject* o = scene.FindPath(solverPath + "/Rope" + std::to_string(n));
    RuntimeRope* r = o ? o->GetComponent<RuntimeRope>() : nullptr;
    if (!r) throw std::logic_error("the solver has no rope \"Rope" + std::to_string(n) + "\"");
    ropes.push_back(r);
    r->OnLeave.Add(this, &MyGameManager::RemoveRope);
  }

  handleControl->OnDown.Add(this, &MyGameManager::HandleControl_OnDown);
  handleControl->OnHintStep.Add(this, &MyGameManager::HandleControl_OnStep);
  handleControl->OnGone.Add(this, &MyGameManager::ForgetScene);
  intersectionRope.clear();
  RebuildPairs();
  MyGameInfo::SetLevelStyle(this);
  LoadLevel(MyGameInfo::Instance().currLevel());
  UpdataSkin();
  UpdataPin();
  UpdataGang();
  AdControl::Instance().GetAdIntExtraParams("level_win",
                                            [this](const std::string& t) { OnWinPacing(t); });
}

// Called through OnGone, possibly before this object dies. The delayed callbacks are stopped
// because they would act on a scene that is gone, and the box ids are zeroed without RemoveBox
// because they mean nothing to another solver.
void MyGameManager::ForgetScene() {
  for (RuntimeRope* r : ropes)
    r->OnLeave.RemoveOwner(this);
  stepWait_.Kill(false);
  timer.Kill(false);
  pinBox_.fill(0);
  handleControl = nullptr;
  ropes.clear();
  gang = nullptr;
  hint = nullptr;
}

// Both loaders call this first, so that nothing of the old board reaches the new one: a pending
// failure, a countdown, an undo or the move counter. It needs a live handleControl.
void MyGameManager::EndPlay() {
  undo_.reset();
  undoing_ = false;
  handleControl->EndMove();
  stepWait_.Kill(false);
  timer.Kill(false);
  UnsubscribeMoves();
  if (hint) {
    engine::Destroy(hint->gameObject());
    hint = nullptr;
    // The hand had left a single hole open; without it the others must take input again.
    handleControl->OpenPoints();
  }
}

// The order matters. ReadPaper needs currRopes and the blueprints of the ropes just reset, and
// SyncPins comes before SettleRopes so that the ropes come to rest with the pin boxes in place.
void MyGameManager::SetUpBoard(int ropeNumber, const std::vector<int>& layouts, int type) {
  gang->transform().position(type == 1 ? kStandHigh : kStandLow);
  if (CameraManager* camera = CameraManager::Instance()) camera->FrameStand(type);
  currRopes.clear();
  handleControl->CheckHandle();
  handleControl->SetHeadPoints(ropeNumber);
  for (int i = 0; i < 4; ++i) {
    RuntimeRope* r = ropes[static_cast<std::size_t>(i)];
    if (i < ropeNumber) {
      r->gameObject().SetActive(true);
      currRopes.push_back(i);
      // at() throws when the level lists fewer layouts than ropes.
      r->ReSetRope(layouts.at(static_cast<std::size_t>(i)), type);
    } else {
      r->gameObject().SetActive(false);
      // A rope that is not in the level shows neither its handle nor its anchor.
      handleControl->ends.at(static_cast<std::size_t>(i))->gameObject().SetActive(false);
      handleControl->heads.at(static_cast<std::size_t>(i))->gameObject().SetActive(false);
    }
  }
  ReadPaper(type);
  SyncPins();
  SettleRopes();
}

// The ropes were all found under one solver, so the first one's solver serves for the whole board.
// Null until that rope has one.
rope::Solver* MyGameManager::Ropes() const {
  if (ropes.empty() || !ropes[0]->rope || !ropes[0]->rope->solver()) return nullptr;
  return &ropes[0]->rope->solver()->solver();
}

// Brings the pin boxes in line with the handles and changes just what differs. If rope 1 went from
// hole 2 to hole 4, its box is removed and a new one added at hole 4, while the others are left
// alone. A rope that is off the board or in no hole ends up without a box; box id 0 means none.
void MyGameManager::SyncPins() {
  rope::Solver* ropeSolver = Ropes();
  if (!ropeSolver) return;
  rope::Solver& solver = *ropeSolver;
  for (int id = 0; id < 4; ++id) {
    const bool present = std::find(currRopes.begin(), currRopes.end(), id) != currRopes.end();
    const int hole = present ? handleControl->HoleOf(id) : -1;
    auto& box = pinBox_[static_cast<std::size_t>(id)];
    auto& at = pinHole_[static_cast<std::size_t>(id)];
    if (box != 0 && at == hole) continue;
    if (box != 0) solver.RemoveBox(box);
    box = 0;
    if (hole < 0) continue;
    // The pin's body, below the collar the rope is tied to.
    const glm::vec3 base = handleControl->points.at(static_cast<std::size_t>(hole))->position();
    box = solver.AddBox(rope::BoxCollider{rope::Pose{base + glm::vec3(0.0f, 0.16f, 0.0f)},
                                          glm::vec3(0.1f, 0.16f, 0.1f)});
    at = hole;
  }
}

void MyGameManager::HandleControl_OnStep() {
  SyncPins();
  HintNext();
}

// The layout numbers ropes by their place in currRopes. Here, straight after set-up, that list is
// 0, 1, 2 and so on, so the numbers equal the rope ids and board_ can be asked by id from then on.
void MyGameManager::ReadPaper(int type) {
  std::vector<levels::RopeShape> shapes;
  for (int id : currRopes) {
    const RuntimeRope* r = ropes[static_cast<std::size_t>(id)];
    levels::RopeShape shape;
    shape.hole = handleControl->HoleOf(id);
    if (r->blueprint) {
      for (const glm::vec3& p : r->blueprint->Positions())
        shape.points.push_back({p.x, p.y, p.z});
    }
    // A rope without a usable blueprint still gets two points, so that its place in the layout is
    // kept and the later ropes are not renumbered.
    if (shape.points.size() < 2) shape.points.assign(2, levels::Vec3{});
    shapes.push_back(std::move(shape));
  }
  paper = levels::ReadLayout(shapes, type);
  // A mismatch is only logged; the board is built from the layout all the same.
  if (const std::string why = paper.Validate(); !why.empty())
    platform::Log::Warning("关卡布局与绳子不符：" + why);
  board_ = levels::BoardState(paper);
}

// Steps the solver here and now, within the load, until the ropes sleep or kSettleSteps is
// reached. A rope without a blueprint counts as resting, or it would keep the loop going to the
// limit.
void MyGameManager::SettleRopes() {
  for (int id : currRopes)
    ropes[static_cast<std::size_t>(id)]->FinishLength();
  rope::Solver* ropeSolver = Ropes();
  if (!ropeSolver) return;
  rope::Solver& solver = *ropeSolver;
  const float dt = solver.Def().stepTime;
  for (int step = 0; step < kSettleSteps; ++step) {
    solver.Step(dt);
    const bool resting = std::all_of(currRopes.begin(), currRopes.end(), [this](int id) {
      const RuntimeRope* r = ropes[static_cast<std::size_t>(id)];
      return !r->rope || !r->rope->HasBlueprint() || r->rope->actor().IsSleeping();
    });
    if (resting) break;
  }
}

void MyGameManager::LoadLevel(int level) {
  EndPlay();
  MyGameInfo& info = MyGameInfo::Instance();
  if (level > info.maxLevel) {
    level = platform::Random::Fresh().Range(30, 54);
    // The drawn level is stored, so ReStart and Replay load the same one instead of drawing again.
    info.currLevel(level);
  }
  levelConfig = info.GetLevelConfig(level);
  if (!levelConfig) throw std::out_of_range("没有关卡配置：" + std::to_string(level));
  SetUpBoard(levelConfig->ropeNumber, levelConfig->levelConfig, levelConfig->type);
  // The pairs come from currRopes, which SetUpBoard has just refilled.
  RebuildPairs();
  counter = 0;
  isChallengeLevel = false;
  handleControl->isMoving = false;
  AdControl::Instance().ShowBanner();
  UnsubscribeMoves();
  if (level == 1) ShowHint();
}

void MyGameManager::NextLevel() {
  MyGameInfo& info = MyGameInfo::Instance();
  info.currLevel(info.currLevel() + 1);
  // playerLevel keeps counting up even when LoadLevel replaces currLevel with a drawn one.
  info.playerLevel(info.playerLevel() + 1);
  info.TodayLevels(info.TodayLevels() + 1);
  LoadLevel(info.currLevel());
  ShowMainView();
}

void MyGameManager::ReStart() {
  LoadLevel(MyGameInfo::Instance().currLevel());
  ShowMainView();
}

void MyGameManager::ShowMainView() {
  if (!IsOpenWindow || !ShowWind) return;
  if (!IsOpenWindow("MainView")) ShowWind("MainView");
}

// Ropes 0, 1 and 3 give the pairs 0-1, 0-3 and 1-3. Must run again whenever currRopes changes,
// since ListenFree tests just these pairs.
void MyGameManager::RebuildPairs() {
  ropeIds.clear();
  if (auto pairs = PermutationAndCombination<int>::GetCombination(currRopes, 2)) {
    for (const auto& p : *pairs)
      ropeIds.emplace_back(p[0], p[1]);
  }
}

void MyGameManager::HandleControl_OnDown() {
  SyncPins();
  // Counts the ropes that leave after this drop; RemoveRope raises it.
  counter = 0;
  // board_ must know the move before ListenFree asks it which ropes are held.
  FollowDrop();
  ListenFree();
}

// Finds the moved rope by comparing handles with board_. If rope 2 stood in hole 1 and its handle
// is now in hole 3, undo_ becomes rope 2 to hole 1 and board_ carries it to hole 3. The old hole
// has to be read before Carry overwrites it.
void MyGameManager::FollowDrop() {
  for (int id : currRopes) {
    const int hole = handleControl->HoleOf(id);
    if (hole < 0 || hole == board_.Hole(id)) continue;
    // An undone move is not undone again.
    if (undoing_) {
      undo_.reset();
    } else {
      undo_ = levels::Action{id, board_.Hole(id)};
    }
    // Carry has no depth limit. Move could refuse a deep wrap and leave board_ out of step with
    // the handles.
    board_.Carry(id, hole);
  }
  undoing_ = false;
}

// A rope is let go when it passes two tests: its straight line crosses no other rope's, and board_
// says it is wrapped around none. The second catches a rope with an even twist, say 2, which looks
// free on paper.
void MyGameManager::ListenFree() {
  intersectionRope.clear();
  auto add = [this](int id) {
    if (std::find(intersectionRope.begin(), intersectionRope.end(), id) == intersectionRope.end())
      intersectionRope.push_back(id);
  };
  const auto& heads = handleControl->heads;
  const auto& ends = handleControl->ends;
  for (const auto& [p, q] : ropeIds) {
    const auto pi = static_cast<std::size_t>(p);
    const auto qi = static_cast<std::size_t>(q);
    if (Utilty::IsIntersection(heads[pi]->position(), ends[pi]->position(), heads[qi]->position(),
                               ends[qi]->position())) {
      add(p);
      add(q);
    }
  }
  // RemoveRope erases from currRopes, so the loop walks a copy and stays valid should a rope leave
  // meanwhile.
  const std::vector<int> ids = currRopes;
  for (int id : ids) {
    if (std::find(intersectionRope.begin(), intersectionRope.end(), id) != intersectionRope.end())
      continue;
    if (board_.Held(id)) continue;  // wrapped around a rope still on the board
    ropes[static_cast<std::size_t>(id)]->AddParticleCollision();
  }
}

// currRopes and board_ drop the rope first, because SyncPins, RebuildPairs and the ListenFree at
// the end all work from them.
void MyGameManager::RemoveRope(int id) {
  std::erase(currRopes, id);
  board_.Remove(id);
  undo_.reset();  // the board it was made on is gone
  SyncPins();
  counter += 1;
  // Pairs of the ropes still on the board only: a lone last rope must not be judged against
  // the hidden handle of one that left.
  RebuildPairs();
  if (currRopes.size() >= 2) {
    audio::Player().PlaySound("wanc");
  } else if (currRopes.empty()) {
    OnWin();
    // A countdown still running would otherwise fail a board already won.
    timer.Kill(false);
    if (isChallengeLevel && challengeLevelConfig && challengeLevelConfig->challengeType == 1)
      UnsubscribeMoves();
    if (handleControl->points.size() > 2) {
      puzzle::SpawnEffect("effect_shengli", handleControl->points[2]->position(),
                          glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)), 2.0f);
    }
    audio::Player().PlaySound("wancall");
    if (hint) {
      engine::Destroy(hint->gameObject());
      hint = nullptr;
      handleControl->OpenPoints();
    }
    // Locks the handles on the won board; the next load unlocks them.
    handleControl->isMoving = true;
  }
  // Three ropes leaving after one drop report 2 and then 3; the first one alone reports nothing.
  if (counter >= 2) OnRopeHint(counter);
  if (MyGameInfo::Instance().IsVibrator() == 1) RopeShake();
  // The ropes left are judged again against the board without it (the last one alone, say).
  if (!currRopes.empty()) ListenFree();
}

// The tween moves nothing visible. It is a half-second delay between two shakes, and while it runs
// further calls are dropped, so ropes leaving together do not pile up vibrations.
void MyGameManager::RopeShake() {
  if (tween.IsPlaying()) return;
  AdControl::Instance().CallShake();
  auto value = std::make_shared<float>(0.0f);
  tween = tween::To<float>([value] { return *value; }, [value](float v) { *value = v; }, 1.0f, 0.5f)
              .OnComplete([] { AdControl::Instance().CallShake(); });
}

// With winStart 5 and winInterval 3, levels 6 and 9 pass while 4 (too early) and 7 (no multiple)
// do not. Without pacing text every level passes.
bool MyGameManager::HaveWinIntAd(int level) const {
  if (winExtraParams.empty()) return true;
  if (level < winStart) return false;
  // No spacing: only level 0 is a multiple of 0.
  if (winInterval == 0) return level == 0;
  if (winInterval == -1) return true;
  return level % winInterval == 0;
}

void MyGameManager::SetHandle() {
  if (handleControl) handleControl->isMoving = true;
}

// "5#3" sets winStart to 5 and winInterval to 3; parts after the second are ignored. Both must
// parse before either is stored, so the pair is never half updated.
void MyGameManager::OnWinPacing(const std::string& text) {
  platform::Log::Info("胜利插屏信息：" + text);
  winExtraParams = text;
  if (!text.empty()) {
    const auto parts = platform::Split(text, '#');
    const auto start = parts.size() >= 2 ? platform::ParseInt(parts[0]) : std::nullopt;
    const auto interval = parts.size() >= 2 ? platform::ParseInt(parts[1]) : std::nullopt;
    if (start && interval) {
      winStart = *start;
      winInterval = *interval;
    } else {
      // Unreadable pacing is no pacing: every win may get its interstitial.
      platform::Log::Warning("胜利插屏信息无法解析：" + text);
      winExtraParams.clear();
    }
  }
  // The fail pacing is asked for once the win pacing has answered, whatever that answer was.
  AdControl::Instance().GetAdIntExtraParams("level_fail",
                                            [this](const std::string& t) { OnFailPacing(t); });
}

// Reads single digits at positions 0 and 2: "3#2" gives failStar 3 and failInterval 2. Text that
// does not fit leaves both numbers as they were.
void MyGameManager::OnFailPacing(const std::string& text) {
  platform::Log::Info("失败插屏信息：" + text);
  failExtraParams = text;
  if (text.empty()) return;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (text.size() >= 3 && digit(text[0]) && digit(text[2])) {
    failStar = text[0] - '0';
    failInterval = text[2] - '0';
  } else {
    platform::Log::Warning("失败插屏信息无法解析：" + text);
  }
}

void MyGameManager::UnsubscribeMoves() {
  if (handleControl) handleControl->OnMove.Remove(this, &MyGameManager::HandleControl_OnMove);
}

// ---------------------------------------------------------------- challenges

void MyGameManager::LoadChallengeLevel(int level) {
  // The same sequence as LoadLevel: clear the old play, set up, then rebuild the pairs.
  EndPlay();
  challengeLevelConfig = MyGameInfo::Instance().GetChallengeLevelsConfig(level);
  if (!challengeLevelConfig) throw std::out_of_range("没有挑战配置：" + std::to_string(level));
  const ChallengeLevelsConfig& row = *challengeLevelConfig;
  SetUpBoard(row.ropeNumber, row.levelConfig, row.type);
  RebuildPairs();
  counter = 0;
  isChallengeLevel = true;
  curChallengeLevel = row.level;
  if (row.challengeType == 1) {
    // Removed before it is added, so that one move cannot be counted twice.
    UnsubscribeMoves();
    handleControl->OnMove.Add(this, &MyGameManager::HandleControl_OnMove);
    steps = row.steps;
  }
  handleControl->isMoving = false;
  isResurgence = false;
  OnchallengeLevel(row);
  AdControl::Instance().ShowBanner();
}

// The last step locks the handles and waits half a second, giving ropes freed by that move time to
// leave. Failure then needs at least two ropes on the board, since a lone rope has nothing left to
// hold it.
void MyGameManager::HandleControl_OnMove() {
  steps -= 1;
  OnSteps();
  if (steps != 0) return;
  handleControl->isMoving = true;
  auto value = std::make_shared<int>(0);
  stepWait_ = tween::To<int>([value] { return *value; }, [value](int v) { *value = v; }, 1, 0.5f)
                  .OnComplete([this] {
                    if (currRopes.size() >= 2) {
                      OnFail();
                      UnsubscribeMoves();
                    }
                  });
}

void MyGameManager::OnResurgence() {
  if (!challengeLevelConfig) return;
  handleControl->isMoving = false;
  isResurgence = true;
  if (challengeLevelConfig->challengeType == 1) {
    UnsubscribeMoves();
    handleControl->OnMove.Add(this, &MyGameManager::HandleControl_OnMove);
    // Half the steps, rounded down: 7 gives 3.
    steps = challengeLevelConfig->steps / 2;
  }
  OnchallengeLevel(*challengeLevelConfig);
}

// Only the completion matters here; the counted value is not read elsewhere. EndPlay and a win
// stop the timer before it can fail the level.
void MyGameManager::CountDown(float time) {
  auto value = std::make_shared<int>(static_cast<int>(time));
  timer = tween::To<int>([value] { return *value; }, [value](int v) { *value = v; }, 0, time)
              .OnComplete([this] { OnFail(); });
}

// ---------------------------------------------------------------- the hand

void MyGameManager::ShowHint() {
  if (!levelConfig || levelConfig->level > 1) return;
  MakeHand({});
  AdControl::Instance().SendEvent("ShowGuideStep");
}

void MyGameManager::ShowNextMove() {
  if (!levelConfig || !handleControl) return;
  const auto move = NextMove();
  if (!move) return;
  const int from = handleControl->HoleOf(move->rope);
  // A rope whose handle is in no hole has no starting point to show.
  if (from < 0) return;
  MakeHand({from, move->hole});
}

// At most one hand exists, so the old one goes first. An empty path makes the hand follow the
// authored sequence. Handle and path are filled in here because Hint::Start uses them for its
// first step.
void MyGameManager::MakeHand(std::vector<int> path) {
  if (hint) engine::Destroy(hint->gameObject());
  auto prefab = engine::Prefab::Load("Prefabs/Hint");
  engine::GameObject& hand = engine::Instantiate(*prefab);
  hint = hand.GetComponent<Hint>();
  if (hint) {
    hint->handle = handleControl;
    hint->path = std::move(path);
  }
}

// For a live path of 3 then 0, the hand starts over hole 3, the next step moves it to hole 0, and
// the step after that finds the path used up and removes it.
void MyGameManager::HintNext() {
  if (!levelConfig || !hint) return;
  if (hint->path.empty()) {
    if (levelConfig->level > 1) return;
    hint->Next();
    return;
  }
  // A live hint shows one move: the handle, then its hole; it goes once the move is made.
  if (!hint->UsedUp()) {
    hint->Next();
    return;
  }
  engine::Destroy(hint->gameObject());
  hint = nullptr;
  handleControl->OpenPoints();
}

// Solves from the current position. If ropes 1 and 3 are left, they become 0 and 1 in the layout,
// and an answer for rope 1 is turned back into rope 3. currRopes stays ascending, so the
// left-to-right order, and with it the sign of the twists, is kept. Empty when Solve finds nothing
// within its move limit.
std::optional<levels::Action> MyGameManager::NextMove() const {
  // The ropes still on the board, numbered anew, with their holes and wraps.
  levels::LevelLayout now;
  const std::vector<int>& ids = currRopes;
  if (ids.empty()) return std::nullopt;
  now.ropes = static_cast<int>(ids.size());
  now.type = paper.type;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    now.holes[i] = board_.Hole(ids[i]);
    for (std::size_t k = i + 1; k < ids.size(); ++k)
      now.twist[i][k] = board_.Twist(ids[i], ids[k]);
  }
  if (now.ropes < 2) {
    // One rope left is free; any free hole takes it.
    for (int h = 0; h < levels::kHoleCount; ++h) {
      if (h != now.holes[0]) return levels::Action{ids[0], h};
    }
    return std::nullopt;
  }
  const levels::Solution best = levels::Solve(now);
  if (!best.solved || best.actions.empty()) return std::nullopt;
  const levels::Action& a = best.actions.front();
  return levels::Action{ids[static_cast<std::size_t>(a.rope)], a.hole};
}

void MyGameManager::Replay() {
  if (isChallengeLevel) return;
  LoadLevel(MyGameInfo::Instance().currLevel());
}

bool MyGameManager::CanUndo() const {
  return undo_.has_value() && !isChallengeLevel && handleControl;
}

bool MyGameManager::Undo() {
  // Not while a handle is up or on its way.
  if (!CanUndo() || handleControl->isMoving || handleControl->currHandle) return false;
  if (!handleControl->SendBack(undo_->rope, undo_->hole)) return false;
  // FollowDrop reads and clears this when the handle lands. It is set only once SendBack has
  // accepted; otherwise the player's next ordinary move would go unrecorded.
  undoing_ = true;
  return true;
}

// ---------------------------------------------------------------- skins

void MyGameManager::UpdataSkin() {
  // Before the scene objects are found there is nothing to dress; OnInit calls all three updates
  // itself.
  if (!IsInitialised()) return;
  const int skin = MyGameInfo::Instance().currSkin();
  for (RuntimeRope* r : ropes)
    r->ChangeMaterial(skin);
  // The colour is applied after the material is changed, so that it lands on the new one.
  ChangeColor();
}

void MyGameManager::UpdataPin() {
  if (!IsInitialised()) return;
  handleControl->ChangePin(MyGameInfo::Instance().currPin());
  ChangeColor();
}

void MyGameManager::UpdataGang() {
  if (!IsInitialised()) return;
  gang->SetGang(MyGameInfo::Instance().currGang());
  ChangeColor();
}

void MyGameManager::ChangeColor() {
  for (RuntimeRope* r : ropes)
    r->ChangeColor();
}
