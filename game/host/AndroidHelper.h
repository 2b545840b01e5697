// AndroidHelper: the scene component that receives the host's ad answers ("AdCompleteCallback",
// "IntAdExtraParamsCallback", ...) and hands them to AndroidControl. The host addresses its
// answers to the object carrying it (named kObjectName in the authored scene).
#pragma once

#include <string>

#include "platform/engine/Component.h"

class AndroidHelper : public engine::Component {
 public:
  static constexpr const char* kObjectName = "AndroidHelper";

  // For the scene loader, under the class name; start-up calls it before loading a scene.
  static void Register();

  bool OnMessage(const std::string& method, const std::string& text) override;
};
