// NewHintView: the offer of the level hint. Accepting frees the board for dragging again,
// shows the hint hand and closes the dialog.
#pragma once

#include <string>

#include "game/ui/UiBase.h"

class NewHintView : public UiBase {
 public:
  std::string WinName() const override { return "NewHintView"; }
  std::string PanelName() const override { return "MainPanel"; }

 protected:
  void OnInit() override;
};
