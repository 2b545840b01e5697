// UiConfig: the UI's fixed settings; the design resolution sets the root's content scale.
#pragma once

#include <string>

#include "game/core/Singleton.h"

class UiConfig : public Util::Singleton<UiConfig> {
 public:
  std::string DefaultPanel = "LoadingPanel";
  int DefaultResolutionX = 750;
  int DefaultResolutionY = 1334;
};
