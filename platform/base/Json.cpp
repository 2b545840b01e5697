/*
 * Parses JSON through a callback that counts values, checks depth and moves a Path along with the
 * parser's events. A fault then reads the Path to name the field it struck. Limits are raised as
 * OverLimit, syntax and number faults as the library's own exceptions, and both leave as
 * JsonError.
 */
#include "platform/base/Json.h"

#include <string>
#include <vector>

namespace platform {
namespace {

// Not a std::exception, so it stays apart from library faults; its text already holds the field.
struct OverLimit {
  std::string what;
};

// Where the parser is, kept from its events so that a fault can name the field.
class Path {
 public:
  // A value, object or array begins at the current place.
  void Element() {
    if (!frames_.empty() && frames_.back().array) {
      Frame& f = frames_.back();
      f.index = f.started ? f.index + 1 : 0;
      f.started = true;
    }
  }
  void Open(bool array) { frames_.push_back({array, {}, 0, false}); }
  void Close() {
    if (!frames_.empty()) frames_.pop_back();
  }
  void Key(std::string key) {
    if (!frames_.empty()) frames_.back().key = std::move(key);
  }

  // `pending`: the fault is in an element whose start was not reported yet.
  std::string Text(bool pending) const {
    std::string text;
    for (std::size_t i = 0; i < frames_.size(); ++i) {
      const Frame& f = frames_[i];
      const bool last = i + 1 == frames_.size();
      if (f.array) {
        // Only the innermost array can hold the unreported element: for {"a":[1,x]} the last index
        // started is 0, so the text is a[1].
        if (pending && last) {
          text += "[" + std::to_string(f.started ? f.index + 1 : 0) + "]";
        } else if (f.started) {
          text += "[" + std::to_string(f.index) + "]";
        }
      } else if (!f.key.empty()) {
        text += (text.empty() ? "" : ".") + f.key;
      }
    }
    return text;
  }

 private:
  struct Frame {
    bool array;
    std::string key;
    std::size_t index;
    bool started;
  };
  std::vector<Frame> frames_;
};

std::string At(const std::string& path) {
  return path.empty() ? std::string() : "field '" + path + "': ";
}

}  // namespace

nlohmann::json ParseJson(std::string_view text, const JsonLimits& limits) {
  using Event = nlohmann::json::parse_event_t;
  std::size_t values = 0;
  Path path;
  const auto check = [&](int depth, Event event, nlohmann::json& parsed) {
    switch (event) {
      case Event::object_start:
      case Event::array_start:
        path.Element();
        // The root arrives with depth 0, so a maxDepth of 2 admits [[]] and refuses the third
        // bracket of [[[]]]. The new frame is not opened yet, so the path names the refused
        // container itself.
        if (depth >= limits.maxDepth) {
          throw OverLimit{At(path.Text(false)) + "nested deeper than " +
                          std::to_string(limits.maxDepth) + " levels"};
        }
        path.Open(event == Event::array_start);
        break;
      case Event::value:
        path.Element();
        break;
      case Event::key:
        path.Key(parsed.get<std::string>());
        return true;
      case Event::object_end:
      case Event::array_end:
        path.Close();
        return true;
    }
    // Keys and closings returned above, so {"a":[1,2]} counts four: the object, the array and two
    // numbers.
    if (++values > limits.maxValues) {
      throw OverLimit{At(path.Text(false)) + "more than " + std::to_string(limits.maxValues) +
                      " values"};
    }
    return true;
  };
  try {
    return nlohmann::json::parse(text.begin(), text.end(), check);
  } catch (const OverLimit& e) {
    throw JsonError(e.what);
  } catch (const nlohmann::json::exception& e) {
    throw JsonError(At(path.Text(true)) + e.what());
  }
}

}  // namespace platform
