// The board headless for the puzzle suites: the harness on the real assets with a scripted
// host that records what the game asks of the phone (vibration, ads, events).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "game/harness/PuzzleHarness.h"
#include "game/host/AdControl.h"
#include "game/host/AndroidControl.h"
#include "game/puzzle/MyGameManager.h"
#include "game/puzzle/RopeActor.h"
#include "game/puzzle/RopeCursor.h"
#include "game/puzzle/RopeHandleControl.h"
#include "game/puzzle/RopeSolver.h"
#include "game/puzzle/RuntimeRope.h"
#include "game/state/MyGameInfo.h"
#include "platform/native/HostBridge.h"
#include "platform/native/ScriptedHost.h"

namespace puzzletest {

class PuzzleFixture : public ::testing::Test {
 protected:
  void Start(int level) {
    auto host = std::make_unique<native::ScriptedHost>();
    host_ = host.get();
    native::InstallHost(std::move(host));
    board_ = std::make_unique<levelcheck::PuzzleHarness>(RG_ASSETS_DIR, level);
  }

  void TearDown() override {
    board_.reset();
    AdControl::Depose();
    AndroidControl::Depose();
    native::InstallHost(nullptr);
    MyGameManager::IsOpenWindow = nullptr;
    MyGameManager::ShowWind = nullptr;
  }

  levelcheck::PuzzleHarness& board() { return *board_; }
  MyGameManager& session() { return MyGameManager::Instance(); }
  RopeHandleControl& handles() { return *session().handleControl; }
  MyGameInfo& info() { return MyGameInfo::Instance(); }
  native::ScriptedHost& host() { return *host_; }

  // Lifts the handle in `hole` and waits for the lift to finish.
  void Lift(int hole) {
    board().TapHole(hole);
    board().Frames(14);
  }

  native::ScriptedHost* host_ = nullptr;
  std::unique_ptr<levelcheck::PuzzleHarness> board_;
};

}  // namespace puzzletest
