// native::EditorHost: the desktop build's host, which is no host at all. Calls go nowhere and
// no answer ever comes; the game's facades see HostPlatform::Editor and answer themselves.
#pragma once

#include "platform/native/HostBridge.h"

namespace native {

class EditorHost final : public HostBridge {
 public:
  HostPlatform Platform() const override { return HostPlatform::Editor; }
  bool Call(std::string_view, const HostArgs&) override { return true; }
};

}  // namespace native
