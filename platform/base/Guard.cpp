/*
 * Keeps one process-wide record of the exceptions that escaped guarded work: each is counted and
 * kept as the latest, then logged as an error.
 */
#include "platform/base/Guard.h"

#include "platform/base/Log.h"

namespace platform {
namespace {

Escaped& Record() {
  static Escaped escaped;
  return escaped;
}

}  // namespace

const Escaped& EscapedSoFar() {
  return Record();
}

namespace detail {

void LogEscaped(std::string_view where, std::string_view what) {
  std::string line(where);
  line += ": ";
  line += what;
  ++Record().count;
  Record().last = line;
  Log::Error(line);
}

}  // namespace detail
}  // namespace platform
