// UiClassRegistry: the game's own classes by class name, so windows and panels can be created
// from their names. A class registers itself in its own .cpp with RG_UI_CLASS(Name); any
// default-constructible class may register, but only windows (UiBase) and panels (PanelBase)
// can be created as such. Creating a name that no class has throws TypeNotFoundError; asking
// a class for the wrong kind answers nothing and the caller raises its own message.
//
// Registration runs from static initialisers, so programs that create classes by name link
// the game library whole (rg_test and rg_bench do this when they link `game`).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class UiBase;
class PanelBase;

class UiClassRegistry {
 public:
  struct Entry {
    std::function<std::unique_ptr<UiBase>()> window;
    std::function<std::unique_ptr<PanelBase>()> panel;
  };

  template <typename T>
  static bool Register(std::string className) {
    Entry e;
    if constexpr (std::is_base_of_v<UiBase, T>) e.window = [] { return std::make_unique<T>(); };
    if constexpr (std::is_base_of_v<PanelBase, T>) e.panel = [] { return std::make_unique<T>(); };
    Add(std::move(className), std::move(e));
    return true;
  }

  static bool Has(std::string_view className);
  // Throws TypeNotFoundError when no class has the name; null when the class is not a window.
  static std::unique_ptr<UiBase> MakeWindow(std::string_view className);
  static std::unique_ptr<PanelBase> MakePanel(std::string_view className);
  static std::vector<std::string> Names();

 private:
  static void Add(std::string className, Entry entry);
};

#define RG_UI_CLASS_CAT2(a, b) a##b
#define RG_UI_CLASS_CAT(a, b) RG_UI_CLASS_CAT2(a, b)
// Registers class T under its own name. Use once, at namespace scope, in T's .cpp.
#define RG_UI_CLASS(T)                                                             \
  [[maybe_unused]] static const bool RG_UI_CLASS_CAT(rg_ui_class_registered_, T) = \
      ::UiClassRegistry::Register<T>(#T)
