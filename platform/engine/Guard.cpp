/*
 * Joins a place and a message as "where: what" in the error log.
 */
#include "platform/engine/Guard.h"

#include "platform/base/Log.h"

namespace engine::detail {

void LogEscaped(std::string_view where, std::string_view what) {
  std::string line(where);
  line += ": ";
  line += what;
  platform::Log::Error(line);
}

}  // namespace engine::detail
