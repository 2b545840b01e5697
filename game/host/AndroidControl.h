// AndroidControl: the bridge between the ad facade and the host. It makes every ad, analytics,
// vibration and quit call by name with its argument list, holds the callbacks of the latest
// request of each kind, and runs them when AndroidHelper hands it the host's answers.
//  - Platforms: on Android every call goes to the host; on iOS nothing is sent; in the editor
//    (desktop) a rewarded video completes at once and an interstitial "completes" at once.
//  - Each request's callbacks run at most once: an answer with no request waiting for it
//    (a second "AdCompleteCallback", say) runs nothing and is logged, so a reward is granted
//    once per watched video. A new request of a kind replaces the one before it.
//  - isVedioing of MyGameInfo is set by every video or interstitial request and cleared by
//    the completion of a video and the close of an interstitial.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "game/core/Callbacks.h"
#include "game/core/Event.h"
#include "game/core/Singleton.h"
#include "platform/native/HostBridge.h"

class AndroidControl : public Util::Singleton<AndroidControl> {
 public:
  using Callback = core::Callback;
  using Callback2 = core::Callback2;

  static constexpr const char* kNoAdWindow = "NoADView";

  Callback AdCompleteCallback;
  Callback AdCloseCallback;
  Callback AdIntCompleteCallback;
  Callback AdErrorCallback;
  Callback2 AdIntExtraParamsCallback;
  // Raised when any rewarded video or interstitial is closed.
  core::Event<> OnAdClose;

  void ShowRwAd(const std::string& id, Callback complete = {}, Callback close = {},
                Callback fail = {});
  void ShowIntAd(const std::string& id, Callback succ = {}, Callback fail = {});
  void GetAdIntExtraParams(const std::string& id, Callback2 succ);
  void SendEvent(const std::string& id);
  void SendEvent(const std::string& id, const std::string& value);
  void UMStatistics(const std::string& id, const std::string& num = {});
  void ShowSplash();
  void ShowBanner();
  void HideBanner();
  void ShowMessageAd(const std::string& id, int x, int y);
  void HideMessageAd();
  void SetMessageAdWithDP(int x, int y);
  void CallShake();
  void Quit();

  // The host's ad answers, by message name; false (and a log line) for a name not known here.
  bool HandleAnswer(const std::string& method, const std::string& text);
  void AdComplete();
  void AdClosed();
  void AdIntComplete();
  void AdIntClosed();
  void AdError();
  void AdSkip();
  void AdReady();
  void AdNoAd();
  void IntAdExtraParams(const std::string& info);

  // Opens a window by name for the "no ad" answer; the window registry installs itself here.
  static void SetWindowOpener(std::function<void(const std::string&)> opener);

 protected:
  AndroidControl() = default;
  friend class Util::Singleton<AndroidControl>;

 private:
  static native::HostPlatform Platform();
  static void CallHost(std::string_view method, const native::HostArgs& args);
  static native::HostArgs IdArgs(const std::string& id);

  // Which requests still wait for their answer; answers without one are ignored.
  bool rwPending_ = false;
  bool rwClosePending_ = false;
  bool intPending_ = false;
  bool errorPending_ = false;
  bool extraPending_ = false;
};
