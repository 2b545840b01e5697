// levelcheck::PuzzleHarness: the game's board running headless, as a player would meet it:
// the scene "MainGame" loaded by the engine runtime with the tween, rope and pool phases, the
// player record on an in-memory save, and the level session started on it. Moves go through
// the real input path: the pointer is put on the screen projection of a hole and the runtime
// advances frames. The scene's start-up component is replaced by a stand-in that does
// nothing, the window registry answers that the main screen is open and no touch is over the UI.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "game/levels/LevelModel.h"
#include "game/levels/Pace.h"

namespace engine {
class Runtime;
}
class MyGameManager;

namespace levelcheck {

class PuzzleHarness {
 public:
  // `assets`: the assets root. `startLevel`: currLevel before the session starts.
  explicit PuzzleHarness(const std::filesystem::path& assets, int startLevel = 1);
  ~PuzzleHarness();
  PuzzleHarness(const PuzzleHarness&) = delete;
  PuzzleHarness& operator=(const PuzzleHarness&) = delete;

  engine::Runtime& runtime() { return *runtime_; }
  MyGameManager& session();

  int HoleCount() const;
  // Pixels from the bottom-left corner.
  glm::vec2 HoleScreen(int hole) const;
  // The hole whose handle belongs to `rope`, or -1.
  int HoleOf(int rope) const;
  // The rope whose handle sits in `hole`, or -1.
  int RopeIn(int hole) const;

  void Frames(int n);
  void Seconds(double s);
  // A press and, a frame later, a release at a screen point.
  void Tap(glm::vec2 at);
  void TapHole(int hole) { Tap(HoleScreen(hole)); }
  // Press on `from`, drag the pointer to `to` over `frames` frames, release there.
  void Drag(int from, int to, int frames = 20);

  // Waits until no handle moves; false after `maxSeconds`.
  bool Settle(double maxSeconds = 5.0);
  // Taps the handle in `from`, then (`hold` seconds later) the free hole `to`, and waits for
  // the drop and the contact report after it.
  bool Move(int from, int to, double hold = 14.0 / 60.0);

  struct PlayResult {
    bool won = false;
    std::string lost;            // where the board stopped following the paper
    std::vector<double> leaves;  // seconds from a drop to each rope it freed leaving
  };
  // Plays `solution` on the board just loaded (from paper `layout`) at `pace`: looks, then
  // each move, watching after each drop; the board must keep the paper's rope count.
  PlayResult Play(const levels::LevelLayout& layout, const levels::Solution& solution,
                  const levels::Pace& pace);

  bool Won() const;
  int RopesLeft() const;

 private:
  std::unique_ptr<engine::Runtime> runtime_;
};

}  // namespace levelcheck
