/*
 * Keeps the selected and previous page of a named state. Selection by name resolves to an index
 * and goes through SetSelectedIndex, the one place after construction that changes the page and
 * raises onChanged.
 */
#include "platform/uikit/Controller.h"

#include "platform/base/Log.h"

namespace uikit {

namespace {
const std::string kNoPage;
}

Controller::Controller(std::string name, std::vector<std::string> pages, int selected)
    : name_(std::move(name)), pages_(std::move(pages)) {
  // An out-of-range start is dropped without a log, and index 0 stays selected.
  if (selected >= 0 && selected < PageCount()) selected_ = selected;
}

const std::string& Controller::PageName(int index) const {
  if (index < 0 || index >= PageCount()) return kNoPage;
  return pages_[static_cast<std::size_t>(index)];
}

int Controller::PageIndex(std::string_view pageName) const {
  for (int i = 0; i < PageCount(); ++i) {
    if (pages_[static_cast<std::size_t>(i)] == pageName) return i;
  }
  return -1;
}

void Controller::SetSelectedIndex(int index) {
  if (index < 0 || index >= PageCount()) {
    platform::Log::Error("uikit: controller " + name_ + " has no page " + std::to_string(index));
    return;
  }
  if (index == selected_) return;
  // Both indices are written before the signal, so handlers already see the new state: going from
  // 0 to 2 gives previous 0, selected 2.
  previous_ = selected_;
  selected_ = index;
  onChanged.Invoke(*this);
}

void Controller::SetSelectedPage(std::string_view pageName) {
  const int index = PageIndex(pageName);
  if (index < 0) {
    platform::Log::Error("uikit: controller " + name_ + " has no page " + std::string(pageName));
    return;
  }
  SetSelectedIndex(index);
}

}  // namespace uikit
