#include "game/host/AndroidHelper.h"

#include "game/host/AndroidControl.h"
#include "platform/engine/ComponentRegistry.h"

void AndroidHelper::Register() {
  engine::ComponentRegistry::Register<AndroidHelper>("AndroidHelper");
}

bool AndroidHelper::OnMessage(const std::string& method, const std::string& text) {
  // An unknown answer is logged there and counts as taken: nobody else should act on it.
  AndroidControl::Instance().HandleAnswer(method, text);
  return true;
}
