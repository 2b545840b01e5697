// Internal to uikit: the validated description of a package component, built once at load
// and instantiated by Package::CreateObject.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/Button.h"
#include "platform/uikit/Graph.h"
#include "platform/uikit/List.h"
#include "platform/uikit/Loader.h"
#include "platform/uikit/Picture.h"
#include "platform/uikit/ProgressBar.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Transition.h"

namespace uikit::detail {

enum class ChildType { Image, Text, Graph, Loader, Group, List, Component };
enum class ComponentKind { Component, Button, ProgressBar };

struct ComponentDesc;

// One flat record serves all child types. type decides which of the type-specific fields Build
// reads, and the rest are ignored.
struct ChildDesc {
  ChildType type = ChildType::Image;
  std::string name;
  Vec2 xy;
  Vec2 size;
  // Tells an absent size from an authored one of 0 by 0.
  bool hasSize = false;
  Vec2 scale{1, 1};
  float rotation = 0;
  Vec2 pivot;
  float alpha = 1;
  bool visible = true;
  bool touchable = true;
  bool grayed = false;
  std::optional<Anchor> anchorX;  // unset: the component's childAnchor
  std::optional<Anchor> anchorY;
  std::string group;
  // Index into the children of the same component; a negative value means no group. Build uses
  // this and not the name above, and the entry it points to must be a Group.
  int groupIndex = -1;
  // Empty means no display rule.
  std::string gearController;
  std::vector<int> gearPages;

  std::string src;  // image: picture name; component: component name
  std::shared_ptr<const Picture> picture;
  Color color;
  std::string text;
  TextStyle style;
  GraphShape shape = GraphShape::Rect;
  Color fill;
  float lineWidth = 0;
  Color lineColor{0, 0, 0, 255};
  float radius = 0;
  std::string url;
  LoaderFill loaderFill = LoaderFill::Scale;
  Align align = Align::Center;
  VertAlign valign = VertAlign::Middle;
  std::string defaultItem;
  ListLayout layout = ListLayout::Column;
  float lineGap = 0;
  float columnGap = 0;
  int lineItemCount = 0;
  int numItems = 0;
  bool clip = true;

  // Not owned, and must be set for a Component child because Build dereferences it. The target has
  // to outlive this entry.
  const ComponentDesc* ref = nullptr;
  // Overrides for the nested component. A set but empty title is still applied, whereas an empty
  // one in ComponentDesc is skipped.
  std::optional<std::string> title;
  std::optional<std::string> icon;
  std::optional<float> value;
  std::optional<float> max;
  std::optional<bool> selected;
  std::optional<bool> opaque;
  std::string relatedController;
  int relatedPage = -1;
};

struct ControllerDesc {
  std::string name;
  std::vector<std::string> pages;
  int selected = 0;
};

struct TransitionDesc {
  std::string name;
  std::vector<TransitionItem> items;
};

// The settings from mode to icon are read only for buttons, and those from min to titleType only
// for progress bars.
struct ComponentDesc {
  std::string name;
  std::string file;
  ComponentKind kind = ComponentKind::Component;
  Vec2 size;
  bool opaque = false;
  bool clip = false;
  // Used for each axis on which a child sets no anchor of its own.
  Anchors childAnchors;
  ButtonMode mode = ButtonMode::Common;
  DownEffect downEffect = DownEffect::None;
  float downEffectValue = 0.8f;
  std::string sound;
  std::string title;
  std::string icon;
  float min = 0;
  float max = 100;
  float value = 0;
  ProgressTitle titleType = ProgressTitle::Percent;
  std::vector<ControllerDesc> controllers;
  // The order counts: children are added in it, and groupIndex refers to it.
  std::vector<ChildDesc> children;
  std::vector<TransitionDesc> transitions;
};

}  // namespace uikit::detail
