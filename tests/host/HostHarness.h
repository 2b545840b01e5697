// The scripted host wired as the app wires a real one: answers are routed by receiver name to
// the objects of the current scene. A fresh in-memory save and fresh managers per test.
#pragma once

#include <memory>
#include <string>

#include "game/host/AdControl.h"
#include "game/host/AndroidControl.h"
#include "game/host/AndroidHelper.h"
#include "game/state/MyGameInfo.h"
#include "platform/base/Log.h"
#include "platform/engine/Scene.h"
#include "platform/native/ScriptedHost.h"
#include "platform/store/SaveFile.h"

class HostHarness {
 public:
  explicit HostHarness(native::HostPlatform platform = native::HostPlatform::Android) {
    store::SaveFile::SetDefault(store::SaveFile::OpenInMemory());
    MyGameInfo::Depose();
    AndroidControl::Depose();
    AdControl::Depose();
    MyGameInfo::isVedioing = false;
    engine::Scene::SetCurrent(&scene);
    scene.CreateObject(AndroidHelper::kObjectName).AddComponent<AndroidHelper>();
    auto scripted = std::make_unique<native::ScriptedHost>(platform);
    host = scripted.get();
    host->SetSink([](const native::HostMessage& m) {
      if (!engine::Scene::Current()->SendMessage(m.receiver, m.method, m.text))
        platform::Log::Warning("unhandled host answer: " + m.receiver + "." + m.method);
    });
    native::InstallHost(std::move(scripted));
  }

  ~HostHarness() {
    native::InstallHost(nullptr);
    AdControl::Depose();
    AndroidControl::Depose();
    MyGameInfo::Depose();
    engine::Scene::SetCurrent(nullptr);
    AndroidControl::SetWindowOpener(nullptr);
  }

  HostHarness(const HostHarness&) = delete;
  HostHarness& operator=(const HostHarness&) = delete;

  // An ad answer as the host sends it.
  void Ad(const std::string& method, const std::string& text = {}) {
    host->Send(AndroidHelper::kObjectName, method, text);
  }

  engine::Scene scene{"MainGame"};
  native::ScriptedHost* host = nullptr;
};
