// HongBaoRainView: the red-envelope rain. After the intro, envelopes fall from above the top
// edge at random columns for eight seconds, one every 0.18 s or so (never faster than the
// frames allow) and at most 40; the player touches as many as possible. Any catch pays half an
// envelope of the current grade through the award screen, none pays 0; the count is only shown.
// A caught envelope counts once, however often it is touched again on its way down. The first
// catch draws the amount the rain pays and floats it ("+0.37元") over the envelope; later
// catches float "+1", the count, since they do not change the amount.
#pragma once

#include <string>
#include <vector>

#include "game/ui/UiBase.h"
#include "platform/base/Random.h"

class HongBaoRainView : public UiBase {
 public:
  static constexpr float kRainSeconds = 8.0f;
  static constexpr float kSpawnEvery = 0.18f;
  static constexpr int kMaxEnvelopes = 40;
  static constexpr float kFallSeconds = 3.0f;
  static constexpr float kStartY = -160.0f;
  // About a sixth of the screen's width: big enough for a finger.
  static constexpr int kEnvelopeWidth = 120;
  static constexpr float kFloatSeconds = 0.8f;
  static constexpr const char* kEnvelope = "HongBaoIcon";
  static constexpr const char* kCatchEffect = "effect_hongbao";

  platform::Random random;
  bool haveClick = false;
  int hbn = 0;
  int num = 0;

  std::string WinName() const override { return "HongBaoRainView"; }
  std::string PanelName() const override { return "MainPanel"; }
  std::vector<std::string> TionNameArray() const override { return {"t0"}; }

  // The envelopes on screen now, caught ones included.
  std::vector<uikit::Component*> Envelopes() const;
  void Catch(uikit::Component& envelope);

 protected:
  void OnInit() override;
  void OnShown() override;

 private:
  void StartRain();
  void Tick();
  void SpawnOne();
  void ShowCatchEffect(uikit::Component& envelope);
  void ShowCatchFloat(const uikit::Component& envelope);
  void Settle();
  void ShowCount();

  float amount_ = 0.0f;  // what this rain pays, drawn at its first catch
  float i_ = 0.0f;
  float t_ = 0.0f;
  bool warnedNoEffect_ = false;
};
