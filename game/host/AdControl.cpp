/*
 * Passes ad, analytics and vibration requests on to AndroidControl, moving any callbacks along
 * with them. Only SendClickEvent makes a decision, by asking MyGameInfo about the click. The one
 * piece of state kept here is the model made in Init.
 */
#include "game/host/AdControl.h"

#include <memory>
#include <utility>

#include "game/host/AndroidControl.h"
#include "game/state/MyGameInfo.h"

// Singleton runs this once, right after construction, so Model() is not null for callers that come
// through Instance().
void AdControl::Init() {
  model_ = std::make_unique<AdModel>();
}

void AdControl::SendEvent(const std::string& id) {
  AndroidControl::Instance().SendEvent(id);
}

void AdControl::SendEvent(const std::string& id, const std::string& value) {
  AndroidControl::Instance().SendEvent(id, value);
}

// For kRedRainButton this sends RBY_Click, then RBY_Click2 only if IsClick(1) returns false.
void AdControl::SendClickEvent(const AdIds::ClickEvent& event) {
  SendEvent(event.id);
  if (!MyGameInfo::Instance().IsClick(event.clickId)) SendEvent(event.firstOfDayId);
}

void AdControl::UMStatistics(const std::string& id, const std::string& num) {
  AndroidControl::Instance().UMStatistics(id, num);
}

void AdControl::ShowRwAd(const std::string& id, Callback complete, Callback close, Callback fail) {
  AndroidControl::Instance().ShowRwAd(id, std::move(complete), std::move(close), std::move(fail));
}

void AdControl::ShowIntAd(const std::string& id, Callback succ, Callback fail) {
  AndroidControl::Instance().ShowIntAd(id, std::move(succ), std::move(fail));
}

void AdControl::GetAdIntExtraParams(const std::string& id, Callback2 succ) {
  AndroidControl::Instance().GetAdIntExtraParams(id, std::move(succ));
}

void AdControl::ShowSplash() {
  AndroidControl::Instance().ShowSplash();
}
void AdControl::ShowBanner() {
  AndroidControl::Instance().ShowBanner();
}
void AdControl::HideBanner() {
  AndroidControl::Instance().HideBanner();
}

// The callbacks are unnamed because they are dropped here; a caller must not make later work
// depend on one of them running.
void AdControl::ShowMessageAd(const std::string& id, int x, int y, Callback, Callback, Callback) {
  AndroidControl::Instance().ShowMessageAd(id, x, y);
}

void AdControl::HideMessageAd() {
  AndroidControl::Instance().HideMessageAd();
}
void AdControl::SetMessageAdWithDP(int x, int y) {
  AndroidControl::Instance().SetMessageAdWithDP(x, y);
}
void AdControl::CallShake() {
  AndroidControl::Instance().CallShake();
}
void AdControl::Quit() {
  AndroidControl::Instance().Quit();
}
