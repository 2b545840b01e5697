// ZhuanpanView: the lucky wheel. Up to 10 spins in each of three daily time windows (up to
// 12:00, to 18:00, after 18:00), alternating a free spin and a spin paid by a rewarded video
// with better odds. A sector pays a full envelope through the award screen (which comes back
// here), a pig, or nothing; PigTimes counts down to a guaranteed pig.
//
// The wheel is authored so that a turn of n x 60 + 1800 degrees from 0 stops on sector n:
// 0 and 3 nothing, 1 and 4 an envelope, 2 and 5 a pig. Times of day come from the live clock,
// the one each spin is stamped with.
#pragma once

#include <string>
#include <vector>

#include "game/ui/UiBase.h"
#include "platform/base/DateTime.h"

namespace platform {
class Random;
}

class ZhuanpanView : public UiBase {
 public:
  static constexpr int kSpinsPerWindow = 10;
  static constexpr float kSpinSeconds = 4.5f;
  static constexpr int kTopGrade = 8;

  uikit::Object* pan = nullptr;

  std::string WinName() const override { return "ZhuanpanView"; }
  std::string PanelName() const override { return "MainPanel"; }
  std::vector<std::string> TionNameArray() const override { return {"t0"}; }

  struct SpinDraw {
    int a;  // 0 to 99
    int r;  // 1 or 2
  };
  // Both drawn from one generator, a first.
  static SpinDraw Draw(platform::Random& draw);
  // Sector of a free or a video spin.
  static int FreePrize(int grade, int pigTimes, int a, int r);
  static int VideoPrize(int grade, int pigTimes, int a, int r);
  // Whether the count of spins starts again, for the last spin at `last` and the clock at `now`.
  static bool WindowResets(platform::DateTime last, platform::DateTime now);
  static float TurnFor(int sector) { return static_cast<float>(sector * 60 + 1800); }

  void WindowReset();
  void Check();
  void OnFree();
  void OnVideo();
  void OnBack();
  void Settle(int n);

 protected:
  void OnInit() override;
  void OnShown() override;

 private:
  int DrawPrize(bool video) const;
  void Spin(int n);
  void SetSpinButtonsTouchable(bool touchable);
};
