// platform::ProcessStatics: the values a start of the game leaves behind in statics (seams that
// start-up fills in, flags, the managers, caches, the main UI root). Each registers, where it is
// defined, how it goes back to what a fresh process starts with; stopping the game runs every
// reset once, so a start after a stop in the same process begins as a new launch does, and a
// new static cannot be left out of a hand-kept list.
//  - Stages run in order: Managers (objects whose teardown may still use the rest), then
//    Values, then Services (the platform's shared services and caches).
//  - Within a stage the resets are independent of each other: no order is promised.
//  - Registrations last for the process. A reset registered while the resets run (a first use
//    during teardown) runs in the same pass unless its stage is already over.
//
//   namespace { const platform::ResetOnStop resetFlag([] { Foo::flag = false; }); }
#pragma once

#include <functional>

namespace platform {

class ProcessStatics {
 public:
  enum class Stage { Managers, Values, Services };

  static void Add(Stage stage, std::function<void()> reset);
  // Every registered reset, stage by stage. Called once per stop, from the main thread.
  static void ResetAll();
};

// Registers a reset from a static initialiser beside the static it resets.
class ResetOnStop {
 public:
  explicit ResetOnStop(std::function<void()> reset,
                       ProcessStatics::Stage stage = ProcessStatics::Stage::Values) {
    ProcessStatics::Add(stage, std::move(reset));
  }
};

}  // namespace platform
