// Rope layouts (assets/Blueprints): parsed, and what parses builds and writes back.
#include <cstdlib>

#include "platform/rope/Blueprint.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const rope::Blueprint blueprint = rope::Blueprint::Parse(fuzz::Text(data, size), "fuzz");
    const rope::Blueprint again = rope::Blueprint::Parse(blueprint.ToJson(), "again");
    if (again.ActiveCount() != blueprint.ActiveCount()) std::abort();
  } catch (const rope::BlueprintError&) {
  }
  return 0;
}
