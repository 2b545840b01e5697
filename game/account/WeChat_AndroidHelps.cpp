/*
 * Turns the host's two message names into one call on a queue of callback pairs. Expect appends at
 * the back, Answer takes from the front, and TakeNewest undoes an Expect whose call was refused by
 * popping the back. Awake publishes the object through the static Instance, which Wechat checks
 * before it sends a request.
 */
#include "game/account/WeChat_AndroidHelps.h"

#include <utility>

#include "game/state/MyGameInfo.h"
#include "platform/base/Log.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

using platform::Log;

WeChat_AndroidHelps* WeChat_AndroidHelps::Instance = nullptr;

WeChat_AndroidHelps& WeChat_AndroidHelps::Create(engine::Scene& scene) {
  return *scene.CreateObject(kObjectName).AddComponent<WeChat_AndroidHelps>();
}

void WeChat_AndroidHelps::Register() {
  engine::ComponentRegistry::Register<WeChat_AndroidHelps>("WeChat_AndroidHelps");
}

void WeChat_AndroidHelps::Awake() {
  Instance = this;
}

void WeChat_AndroidHelps::OnDestroy() {
  // The test keeps an old receiver, destroyed after a newer one woke, from clearing the newer
  // one's pointer.
  if (Instance == this) Instance = nullptr;
}

bool WeChat_AndroidHelps::OnMessage(const std::string& method, const std::string& text) {
  if (method == "OnCompleteCallback") {
    OnCompleteCallback(text);
  } else if (method == "OnFaildCallback") {
    OnFaildCallback(text);
  } else {
    Log::Warning("未知的微信回调，已忽略:" + method);
  }
  return true;
}

void WeChat_AndroidHelps::Expect(Callback complete, Callback faild) {
  pending_.push_back(Request{std::move(complete), std::move(faild)});
}

WeChat_AndroidHelps::Callback WeChat_AndroidHelps::TakeNewest() {
  if (pending_.empty()) return {};
  Callback faild = std::move(pending_.back().faild);
  pending_.pop_back();
  return faild;
}

void WeChat_AndroidHelps::Answer(const std::string& message, bool complete) {
  Log::Info("安卓回调:" + message);
  // Cleared first: the callback may hand the foreground away again (a new login).
  MyGameInfo::isVedioing = false;
  if (pending_.empty()) {
    Log::Warning("微信回调无对应请求，已丢弃:" + message);
    return;
  }
  // The request leaves the queue before its callback runs, so a callback that makes a new request,
  // or throws, cannot disturb the order of the others.
  Request request = std::move(pending_.front());
  pending_.pop_front();
  const Callback& callback = complete ? request.complete : request.faild;
  if (callback) callback(message);
}

void WeChat_AndroidHelps::OnCompleteCallback(const std::string& message) {
  Answer(message, true);
}

void WeChat_AndroidHelps::OnFaildCallback(const std::string& message) {
  Answer(message, false);
}
