// app::RecordingEditorHost: the desktop build's host (no host at all: the game answers its
// own requests in the editor), which records the calls that still reach it, so automation
// dumps and expectations see them.
#pragma once

#include <vector>

#include "platform/native/HostBridge.h"
#include "platform/native/ScriptedHost.h"

namespace app {

class RecordingEditorHost final : public native::HostBridge {
 public:
  native::HostPlatform Platform() const override { return native::HostPlatform::Editor; }
  bool Call(std::string_view method, const native::HostArgs& args) override {
    calls_.push_back(native::HostCall{calls_.size() + 1, std::string(method), args, true});
    return true;
  }
  const std::vector<native::HostCall>& Calls() const { return calls_; }

 private:
  std::vector<native::HostCall> calls_;
};

}  // namespace app
