// platform::ParseJson: JSON from outside the program (content files, saves, host answers) read
// with bounds. Nesting deeper than the limit or more values than the limit are refused while
// parsing, before anything is built, so a small hostile file can neither exhaust the stack of
// code that walks the tree nor the memory. Every fault, a number beyond double's range
// included, is one JsonError whose message says what and where; callers add the file name.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace platform {

struct JsonLimits {
  // Our deepest authored file nests 15 levels and the largest holds under 3,000 values.
  int maxDepth = 100;
  std::size_t maxValues = 500'000;
};

class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

nlohmann::json ParseJson(std::string_view text, const JsonLimits& limits = {});

}  // namespace platform
