// What start-up wires for the screens, for the suites that build it piece by piece: the host's
// answer receivers in the scene, a scripted host delivering to them, a fresh UI root at the
// design size with the "MainPanel" package, and the session's window seams.
#pragma once

#include <memory>
#include <string>

#include "game/account/WeChat_AndroidHelps.h"
#include "game/host/AndroidHelper.h"
#include "game/puzzle/MyGameManager.h"
#include "game/ui/UiManager.h"
#include "platform/engine/Scene.h"
#include "platform/native/ScriptedHost.h"
#include "platform/tween/TweenEngine.h"
#include "platform/uikit/Package.h"
#include "platform/uikit/Root.h"

namespace ui_testing {

// Returns the installed scripted host.
inline native::ScriptedHost* WireScreens(engine::Scene& scene, const std::string& assetsRoot) {
  scene.CreateObject(AndroidHelper::kObjectName).AddComponent<AndroidHelper>();
  WeChat_AndroidHelps::Create(scene);
  auto scripted = std::make_unique<native::ScriptedHost>();
  native::ScriptedHost* host = scripted.get();
  host->SetSink([](const native::HostMessage& m) {
    engine::Scene::Current()->SendMessage(m.receiver, m.method, m.text);
  });
  native::InstallHost(std::move(scripted));

  tween::Default().KillAll();
  UiManager::Depose();
  uikit::Root::ResetMain();
  uikit::Root::Main().SetScreenSize(750, 1334);
  uikit::Packages::Clear();
  uikit::Packages::SetAssetsRoot(assetsRoot);
  uikit::Packages::Load("FGUI/MainPanel");
  MyGameManager::ShowWind = [](const std::string& n) { UiManager::Instance().ShowWind(n); };
  MyGameManager::IsOpenWindow = [](const std::string& n) {
    return UiManager::Instance().IsOpenWindow(n);
  };
  return host;
}

}  // namespace ui_testing
