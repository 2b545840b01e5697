// What every fuzz target shares: the libFuzzer entry point and a quiet log. A target is one
// LLVMFuzzerTestOneInput; under `make fuzz` libFuzzer drives it, under `make test` the plain
// driver Replay.cpp feeds it every seed and every crash input found so far.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Refusals are logged, thousands a second: keep them off the terminal and out of memory.
inline void QuietLog() {
  static platform::LogCapture capture;
  capture.Clear();
}

}  // namespace fuzz
