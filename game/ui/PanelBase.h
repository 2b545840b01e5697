// PanelBase: a group of UI packages plus the window shown first when the panel is entered.
// Entering loads each non-empty package path of AssetsGroup, shows FirstWinName and makes the
// UI root touchable again; leaving unloads the packages when IsUnLoad says so.
#pragma once

#include <any>
#include <string>
#include <vector>

class PanelBase {
 public:
  PanelBase() = default;
  virtual ~PanelBase() = default;
  PanelBase(const PanelBase&) = delete;
  PanelBase& operator=(const PanelBase&) = delete;

  std::any PanelData;
  std::string PanelName;

  virtual std::string FirstWinName() const = 0;
  virtual bool IsUnLoad() const = 0;
  virtual std::string PackageName() const = 0;
  virtual std::vector<std::string> AssetsGroup() const = 0;

  virtual void Enter();
  virtual void Leave();
  // An empty payload keeps the earlier one.
  void SetData(std::any data);
  virtual void OnDestroy() {}
};
