#include "platform/base/ProcessStatics.h"

#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {

struct Entry {
  ProcessStatics::Stage stage;
  std::function<void()> reset;
};

struct Registry {
  std::mutex mutex;
  std::vector<Entry> entries;  // in order of registration
};

Registry& Reg() {
  static Registry registry;
  return registry;
}

}  // namespace

void ProcessStatics::Add(Stage stage, std::function<void()> reset) {
  Registry& r = Reg();
  std::lock_guard lock(r.mutex);
  r.entries.push_back({stage, std::move(reset)});
}

void ProcessStatics::ResetAll() {
  Registry& r = Reg();
  for (Stage stage : {Stage::Managers, Stage::Values, Stage::Services}) {
    // By index and without the lock: a reset may register another, which grows the list.
    for (std::size_t i = 0;; ++i) {
      std::function<void()> reset;
      {
        std::lock_guard lock(r.mutex);
        if (i >= r.entries.size()) break;
        if (r.entries[i].stage != stage) continue;
        reset = r.entries[i].reset;
      }
      reset();
    }
  }
}

}  // namespace platform
