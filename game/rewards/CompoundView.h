// CompoundView: the pieces held of the five pig parts; with at least one of each, the merge
// button turns a full set into a pig (AcquirePigView).
#pragma once

#include <string>

#include "game/ui/UiBase.h"

class CompoundView : public UiBase {
 public:
  static constexpr int kParts = 5;

  // Every part has at least one piece.
  bool canCompound = false;

  std::string WinName() const override { return "CompoundView"; }
  std::string PanelName() const override { return "MainPanel"; }

  void Refresh();
  void OnCompound();
  void OnBack();

 protected:
  void OnInit() override;
  void OnShown() override;
};
