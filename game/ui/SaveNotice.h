// SaveNotice: tells the player, in a short toast over every screen, that progress was not
// saved: when the save cannot be written from the start, and when a set fails (a full
// phone). Sets fail in bursts, one per value, so the toast shows at most once a minute.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/DateTime.h"
#include "platform/store/SaveProblem.h"

namespace store {
class SaveFile;
}
namespace uikit {
class Component;
}

class SaveNotice {
 public:
  static constexpr double kQuietSeconds = 60.0;
  static constexpr float kShowSeconds = 2.5f;
  static constexpr const char* kToastName = "saveToast";

  static SaveNotice& Instance();

  // Listens to the default save (one at a time); one already unwritable is told about at once.
  void Watch(store::SaveFile& save);
  void Unwatch();

  static std::string TextFor(store::SaveProblem problem);
  // The toast on the main UI root while it shows, else nullptr.
  static uikit::Component* Toast();

 private:
  void OnWriteFailed(store::SaveProblem problem);
  void Show(const std::string& text);

  store::SaveFile* save_ = nullptr;
  std::uint64_t token_ = 0;
  bool told_ = false;
  platform::DateTime last_;
};
