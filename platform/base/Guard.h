// platform::Guarded: the one exception guard around every callback the game's machinery makes
// (the engine's components, phases and message handlers, the tweens' getters, setters and
// callbacks). An exception that escapes is logged as an error with its message and counted;
// the caller learns that the work failed and carries on, so only the operation in progress
// stops, never the frame.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

namespace detail {
void LogEscaped(std::string_view where, std::string_view what);
}

// Every exception the guard has caught in this process, for the monkey and the tests.
struct Escaped {
  long count = 0;
  std::string last;  // "<where>: <message>" of the latest
};
const Escaped& EscapedSoFar();

// Runs `work`; on an exception logs "<describe()>: <message>" and returns false. `describe`
// is only called on failure, so the happy path builds no strings.
template <typename Work, typename Describe>
bool Guarded(Work&& work, Describe&& describe) {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (const std::exception& e) {
    detail::LogEscaped(std::string(describe()), e.what());
  } catch (...) {
    detail::LogEscaped(std::string(describe()), "unknown exception");
  }
  return false;
}

}  // namespace platform
