/*
 * Keeps a map from class name to factories, which registration fills and MakeWindow and MakePanel
 * look up and call.
 */
#include "game/ui/UiClassRegistry.h"

#include <map>

#include "game/ui/PanelBase.h"
#include "game/ui/UiBase.h"
#include "game/ui/UiError.h"

namespace {

std::map<std::string, UiClassRegistry::Entry, std::less<>>& Classes() {
  // A local static is built on first use, so registrations from other files' static initialisers
  // can arrive in whatever order.
  static std::map<std::string, UiClassRegistry::Entry, std::less<>> classes;
  return classes;
}

const UiClassRegistry::Entry& Find(std::string_view className) {
  auto it = Classes().find(className);
  if (it == Classes().end()) throw TypeNotFoundError(std::string(className));
  return it->second;
}

}  // namespace

void UiClassRegistry::Add(std::string className, Entry entry) {
  Classes()[std::move(className)] = std::move(entry);
}

bool UiClassRegistry::Has(std::string_view className) {
  return Classes().find(className) != Classes().end();
}

std::unique_ptr<UiBase> UiClassRegistry::MakeWindow(std::string_view className) {
  const Entry& e = Find(className);
  // A class of another kind left this factory empty, and calling an empty std::function would
  // throw std::bad_function_call.
  return e.window ? e.window() : nullptr;
}

std::unique_ptr<PanelBase> UiClassRegistry::MakePanel(std::string_view className) {
  const Entry& e = Find(className);
  return e.panel ? e.panel() : nullptr;
}

std::vector<std::string> UiClassRegistry::Names() {
  std::vector<std::string> names;
  for (const auto& [name, e] : Classes())
    names.push_back(name);
  return names;
}
