// screens_shots: draws each window over the board, as a player sees it at the design size,
// into PNG files (one per window) for a look at the layouts:
//   screens_shots OUT_DIR
// Not a test: nothing is compared. Built on request (`--target screens_shots`).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/harness/PuzzleHarness.h"
#include "game/puzzle/MyGameManager.h"
#include "game/state/MyGameInfo.h"
#include "game/ui/UiManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneLoader.h"
#include "platform/render/FrameRenderer.h"
#include "platform/store/ObjectStore.h"
#include "platform/store/SaveFile.h"
#include "platform/tween/TweenEngine.h"
#include "platform/uikit/Package.h"
#include "platform/uikit/Root.h"

namespace {

// The scene's start-up component, silent: this tool builds what it needs itself.
class QuietStartUp : public engine::Component {
 public:
  void Load(engine::Fields& fields) override {
    (void)fields.Raw("click");
    (void)fields.Raw("plan");
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: screens_shots OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  engine::ComponentRegistry::Register<QuietStartUp>("MainGame");
  levelcheck::PuzzleHarness board(RG_ASSETS_DIR, 5);
  // A player some way in: a balance, pig pieces, a dividend ranking and challenges in each state.
  MyGameInfo& info = MyGameInfo::Instance();
  info.playerLevel(5);
  info.Golds(12.34f);
  info.dayEarnings(345.67f);
  info.lastEarnings(298.5f);
  info.HistoryEarnings(35012.8f);
  info.PlayerID(5201314);
  for (int part : {1, 2, 3, 4, 4})
    info.SetAnimNum(part);
  info.MyPigs(2);
  store::ObjectStore& objects = store::SaveFile::Default().Objects();
  objects.SetIntList(MyGameInfo::kFengHongNum, std::vector<int>{5, 4, 3, 2, 2, 1, 1});
  objects.SetIntList(MyGameInfo::kFengHongId, std::vector<int>{3812934, 1290384, 8012345, 6623410,
                                                               2093841, 7712093, 4409123});
  objects.SetIntList(MyGameInfo::kFengHongHead, std::vector<int>{3, 17, 8, 1, 12, 20, 5});
  info.SetChallengeLevelState(1, 1);
  info.SetChallengeScore(1, "3步");
  info.SetChallengeLevelState(2, -1);
  info.SetChallengeLevelState(3, 2);
  info.SetChallengeLevelState(4, 2);
  uikit::Root::ResetMain();
  uikit::Root::Main().SetScreenSize(750, 1334);
  uikit::Packages::SetAssetsRoot(RG_ASSETS_DIR);
  uikit::Packages::Load("FGUI/MainPanel");
  const std::filesystem::path roots[] = {std::filesystem::path(RG_BIN_DIR).parent_path() / "assets",
                                         RG_ASSETS_DIR};
  // ChallengeWinView last: it needs a challenge level loaded.
  const std::vector<std::string> windows = {
      "MainView",     "GameView",        "WinView",      "FailView",        "ExitView",
      "StrategyView", "NewHintView",     "NoADView",     "BoxView",         "ShopView",
      "GiftView",     "SignInView",      "ZhuanpanView", "HongBaoRainView", "AcquireAnimView",
      "CompoundView", "AcquirePigView",  "DividendView", "ChallengeView",   "GetChallengeView",
      "SettingsView", "ChallengeWinView"};
  int failed = 0;
  for (const std::string& name : windows) {
    for (const std::string& open : UiManager::Instance().GetAllOpenWindows())
      UiManager::Instance().CloseWind(open);
    if (name == "ChallengeWinView") MyGameManager::Instance().LoadChallengeLevel(4);
    UiManager::Instance().ShowWind(name);
    if (name == "GameView") MyGameManager::Instance().OnRopeHint(3);
    board.Seconds(name == "WinView" ? 3.5 : 0.5);
    const auto png = out / (name + ".png");
    if (!render::RenderToPng(engine::Scene::Current(), &uikit::Root::Main(), 750, 1334, png, roots))
      ++failed;
    std::printf("%s\n", png.string().c_str());
  }
  tween::Default().KillAll();
  UiManager::Depose();
  return failed == 0 ? 0 : 1;
}
