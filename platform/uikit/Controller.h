// uikit::Controller: a named state of a component with a list of pages and a selected one.
// Children may be shown only on some pages; radio buttons select pages. Changing the page
// raises onChanged (setting the page already selected raises nothing).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/uikit/Signal.h"

namespace uikit {

class Component;

class Controller {
 public:
  Controller(std::string name, std::vector<std::string> pages, int selected = 0);
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  const std::string& Name() const { return name_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  const std::string& PageName(int index) const;
  // Page index for a name, or -1.
  int PageIndex(std::string_view pageName) const;

  int SelectedIndex() const { return selected_; }
  // An index outside the pages is a programmer's mistake: logged and ignored.
  void SetSelectedIndex(int index);
  const std::string& SelectedPage() const { return PageName(selected_); }
  void SetSelectedPage(std::string_view pageName);
  int PreviousIndex() const { return previous_; }

  Component* Parent() const { return parent_; }

  Signal<Controller&> onChanged;

 private:
  friend class Component;
  std::string name_;
  std::vector<std::string> pages_;
  int selected_ = 0;
  int previous_ = -1;
  Component* parent_ = nullptr;
};

}  // namespace uikit
