// HongBaoNewView: the closed red envelope offered after a won level. Opening it costs the
// rewarded video "hb_video" (the first level opens it for free, with 66.66 yuan) and hands
// the amount to ObtainView; closing it gives the envelope up and starts the next level.
#pragma once

#include <string>

#include "game/ui/UiBase.h"

class HongBaoNewView : public UiBase {
 public:
  static constexpr float kFirstLevelHongbao = 66.66f;

  std::string WinName() const override { return "HongBaoNewView"; }
  std::string PanelName() const override { return "MainPanel"; }

  void OnOpen();
  void OnClose();

 protected:
  void OnInit() override;
  void OnShown() override;

 private:
  void HandOver();
};
