/*
 * Requests store their callbacks and raise pending flags before they go to the host by method
 * name; answers come back through HandleAnswer, which picks a handler by message name. A handler
 * that owns a callback tests the flag, lowers it and only then runs the callback. Answers carry no
 * request identity, so each is matched to the latest request of its kind. The window opener is
 * kept in a static outside the instance and has to be installed before a no-ad answer can open
 * anything.
 */
#include "game/host/AndroidControl.h"

#include <utility>

#include "game/state/MyGameInfo.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessStatics.h"

using platform::Log;

namespace {

// The function-local static is built on first use, so an opener can be installed before this
// file's own globals are initialised.
std::function<void(const std::string&)>& WindowOpener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}

const platform::ResetOnStop resetOpener([] { WindowOpener() = nullptr; });

void Ignored(std::string_view answer) {
  Log::Warning(std::string("安卓回调无对应请求，已忽略:") + std::string(answer));
}

}  // namespace

void AndroidControl::SetWindowOpener(std::function<void(const std::string&)> opener) {
  WindowOpener() = std::move(opener);
}

native::HostPlatform AndroidControl::Platform() {
  return native::Host().Platform();
}

// Outside Android the call is dropped without a log line. A refused call is logged but not
// reported back, so the caller's pending flags stay as they were.
void AndroidControl::CallHost(std::string_view method, const native::HostArgs& args) {
  if (Platform() != native::HostPlatform::Android) return;
  if (!native::Host().Call(method, args)) Log::Warning("安卓请求未被接受:" + std::string(method));
}

// An empty id gives an empty argument list, so the host method is called with no argument instead
// of an empty string.
native::HostArgs AndroidControl::IdArgs(const std::string& id) {
  if (id.empty()) return {};
  return {id};
}

void AndroidControl::ShowRwAd(const std::string& id, Callback complete, Callback close,
                              Callback fail) {
  AdCompleteCallback = std::move(complete);
  AdCloseCallback = std::move(close);
  AdErrorCallback = std::move(fail);
  // The flags go up before the switch, because in the editor AdComplete runs inside this very call
  // and would ignore the answer if rwPending_ were still false.
  rwPending_ = true;
  rwClosePending_ = true;
  errorPending_ = true;
  MyGameInfo::isVedioing = true;
  switch (Platform()) {
    case native::HostPlatform::Android:
      CallHost("showRwAd", IdArgs(id));
      break;
    case native::HostPlatform::IOS:
      break;
    case native::HostPlatform::Editor:
      AdComplete();  // no host: the video counts as watched
      break;
  }
}

void AndroidControl::ShowIntAd(const std::string& id, Callback succ, Callback fail) {
  AdIntCompleteCallback = std::move(succ);
  // The failure callback and errorPending_ are shared with ShowRwAd, so an interstitial requested
  // after a video replaces the video's failure callback.
  AdErrorCallback = std::move(fail);
  intPending_ = true;
  errorPending_ = true;
  MyGameInfo::isVedioing = true;
  switch (Platform()) {
    case native::HostPlatform::Android:
      CallHost("showIntAd", IdArgs(id));
      break;
    case native::HostPlatform::IOS:
      break;
    case native::HostPlatform::Editor:
      AdIntComplete();
      break;
  }
}

void AndroidControl::GetAdIntExtraParams(const std::string& id, Callback2 succ) {
  AdIntExtraParamsCallback = std::move(succ);
  extraPending_ = true;
  CallHost("GetExtraParams", IdArgs(id));
}

void AndroidControl::SendEvent(const std::string& id) {
  CallHost("umengOnEvent", {id});
}

void AndroidControl::SendEvent(const std::string& id, const std::string& value) {
  CallHost("umengOnEvent", {id, value});
}

void AndroidControl::UMStatistics(const std::string& id, const std::string& num) {
  if (num.empty()) {
    CallHost("UMOnEvent", {id});
  } else {
    CallHost("UMOnEvent", {id, num});
  }
}

void AndroidControl::ShowSplash() {
  CallHost("showSplash", {});
}
void AndroidControl::ShowBanner() {
  CallHost("showBanner", {});
}
void AndroidControl::HideBanner() {
  CallHost("hideBanner", {});
}

void AndroidControl::ShowMessageAd(const std::string& id, int x, int y) {
  // Without an id the position is dropped too: x and y are sent only as the arguments after an id.
  if (id.empty()) {
    CallHost("showMessageAd", {});
  } else {
    CallHost("showMessageAd", {id, std::int32_t{x}, std::int32_t{y}});
  }
}

void AndroidControl::HideMessageAd() {
  CallHost("hideMessageAd", {});
}
void AndroidControl::SetMessageAdWithDP(int x, int y) {
  CallHost("setMessageAdSizeDP", {std::int32_t{x}, std::int32_t{y}});
}
void AndroidControl::CallShake() {
  CallHost("vibrate", {});
}
void AndroidControl::Quit() {
  CallHost("quit", {});
}

// Names are matched exactly, and text is used only for the extra parameters. The result tells
// whether the name was known, not whether a request was waiting, so a repeated answer still
// returns true.
bool AndroidControl::HandleAnswer(const std::string& method, const std::string& text) {
  if (method == "AdCompleteCallback") {
    AdComplete();
  } else if (method == "AdCloseCallback") {
    AdClosed();
  } else if (method == "AdIntCompleteCallback") {
    AdIntComplete();
  } else if (method == "AdIntCloseCallback") {
    AdIntClosed();
  } else if (method == "AdErrorCallback") {
    AdError();
  } else if (method == "AdSkipCallback") {
    AdSkip();
  } else if (method == "AdReadyCallback") {
    AdReady();
  } else if (method == "AdNoAdCallback") {
    AdNoAd();
  } else if (method == "IntAdExtraParamsCallback") {
    IntAdExtraParams(text);
  } else {
    Log::Warning("未知的安卓回调，已忽略:" + method);
    return false;
  }
  return true;
}

void AndroidControl::AdComplete() {
  Log::Info("AndroidControl call succ");
  if (rwPending_) {
    // Lowered before the callback runs, so a callback that starts another video leaves that new
    // request's flag raised.
    rwPending_ = false;
    core::TakeAndCall(AdCompleteCallback);
  } else {
    Ignored("AdCompleteCallback");
  }
  MyGameInfo::isVedioing = false;
}

void AndroidControl::AdClosed() {
  // Listeners hear every close, even a repeated one; the flag limits only the request's own
  // callback.
  OnAdClose.Invoke();
  if (!rwClosePending_) return;
  rwClosePending_ = false;
  core::TakeAndCall(AdCloseCallback);
}

void AndroidControl::AdIntComplete() {
  Log::Info("AndroidControl call succ");
  if (!intPending_) {
    Ignored("AdIntCompleteCallback");
    return;
  }
  intPending_ = false;
  core::TakeAndCall(AdIntCompleteCallback);
}

void AndroidControl::AdIntClosed() {
  OnAdClose.Invoke();
  // Cleared after the listeners have run, so a listener that reads it sees the value from before
  // the close.
  MyGameInfo::isVedioing = false;
}

void AndroidControl::AdError() {
  Log::Info("AndroidControl call Fail");
  if (!errorPending_) {
    Ignored("AdErrorCallback");
    return;
  }
  errorPending_ = false;
  core::TakeAndCall(AdErrorCallback);
}

void AndroidControl::AdSkip() {
  Log::Info("AndroidControl call Fail");
}

void AndroidControl::AdReady() {}

void AndroidControl::AdNoAd() {
  auto& opener = WindowOpener();
  if (!opener) {
    Log::Error(std::string("无法打开窗口(未接入窗口管理):") + kNoAdWindow);
    return;
  }
  opener(kNoAdWindow);
}

void AndroidControl::IntAdExtraParams(const std::string& info) {
  Log::Info("AndroidControl call succ");
  if (!extraPending_) {
    Ignored("IntAdExtraParamsCallback");
    return;
  }
  extraPending_ = false;
  core::TakeAndCall(AdIntExtraParamsCallback, info);
}
