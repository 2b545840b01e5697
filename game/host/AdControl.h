// AdControl: the one facade screens call for ads, analytics and vibration, with placement and
// event ids from AdIds. It forwards to AndroidControl, which talks to the host; a rewarded
// video's `complete` runs only when the host answers that the video was watched (at once in
// the editor, where there is no host).
#pragma once

#include <string>

#include "game/core/Callbacks.h"
#include "game/core/Singleton.h"
#include "game/host/AdIds.h"

// Kept from the SDK setup; no feature reads it.
struct AdModel {
  bool IsRedEnvelope = false;
  bool IsChannel = false;
  bool IsLoad = false;
  std::string SDKInfo;
};

class AdControl : public Util::Singleton<AdControl> {
 public:
  using Callback = core::Callback;
  using Callback2 = core::Callback2;

  AdModel* Model() { return model_.get(); }

  void SendEvent(const std::string& id);
  void SendEvent(const std::string& id, const std::string& value);
  // The pair of a feature button: the first id always, the second on the day's first press.
  void SendClickEvent(const AdIds::ClickEvent& event);
  void UMStatistics(const std::string& id, const std::string& num = {});
  void ShowRwAd(const std::string& id, Callback complete = {}, Callback close = {},
                Callback fail = {});
  void ShowIntAd(const std::string& id, Callback succ = {}, Callback fail = {});
  void GetAdIntExtraParams(const std::string& id, Callback2 succ);
  void ShowSplash();
  void ShowBanner();
  void HideBanner();
  // The three callbacks are accepted for the callers' sake; the host reports nothing back.
  void ShowMessageAd(const std::string& id, int x, int y, Callback succ = {}, Callback close = {},
                     Callback fail = {});
  void HideMessageAd();
  void SetMessageAdWithDP(int x, int y);
  void CallShake();
  void Quit();

 protected:
  AdControl() = default;
  friend class Util::Singleton<AdControl>;
  void Init() override;

 private:
  std::unique_ptr<AdModel> model_;
};
