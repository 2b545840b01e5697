/*
 * Turns a component description into a tree of live objects. Build makes the component and its
 * controllers, then creates the children in one pass and links them in a second, and adds
 * transitions and the button or progress bar settings last. Nested components are built by
 * recursion, so each use gets its own objects. The description is only read and can serve any
 * number of instances.
 */
#include "platform/uikit/Package.h"

#include <memory>

#include "platform/uikit/Group.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/PackageDesc.h"

namespace uikit {

using namespace detail;

// The component's own name is set here on the outermost object, while nested ones are named by
// ApplyCommon after their child entry.
std::unique_ptr<Object> Package::CreateObject(std::string_view component) const {
  auto it = components_.find(component);
  if (it == components_.end()) return nullptr;
  auto obj = Build(*it->second);
  obj->SetName(std::string(component));
  return obj;
}

namespace {

void ApplyCommon(Object& o, const ChildDesc& c) {
  o.SetName(c.name);
  o.SetXY(c.xy.x, c.xy.y);
  // Without an authored size the object keeps the one it was made with: the picture's for an
  // image, the description's for a nested component.
  if (c.hasSize) o.SetSize(c.size.x, c.size.y);
  o.SetScale(c.scale.x, c.scale.y);
  o.SetRotation(c.rotation);
  o.SetPivot(c.pivot.x, c.pivot.y);
  o.SetAlpha(c.alpha);
  o.SetVisible(c.visible);
  o.SetTouchable(c.touchable);
  o.SetGrayed(c.grayed);
}

}  // namespace

// The recursion follows ref, so a description must not lead back to itself.
std::unique_ptr<Object> Package::Build(const ComponentDesc& d) const {
  std::unique_ptr<Component> comp;
  switch (d.kind) {
    case ComponentKind::Component:
      comp = std::make_unique<Component>();
      break;
    case ComponentKind::Button:
      comp = std::make_unique<Button>();
      break;
    case ComponentKind::ProgressBar:
      comp = std::make_unique<ProgressBar>();
      break;
  }
  comp->SetSize(d.size.x, d.size.y);
  comp->SetLayoutSize(d.size.x, d.size.y);
  comp->SetOpaque(d.opaque);
  comp->SetClip(d.clip);
  // Controllers come before the children because the second pass finds them by name.
  for (const auto& c : d.controllers)
    comp->AddController(std::make_unique<Controller>(c.name, c.pages, c.selected));

  // Runs parallel to d.children: made[i] is the object for children[i], so groupIndex fits both.
  // The pointers do not own, since AddChild gives the objects to comp.
  std::vector<Object*> made;
  made.reserve(d.children.size());
  for (const ChildDesc& c : d.children) {
    std::unique_ptr<Object> o;
    switch (c.type) {
      case ChildType::Image: {
        auto img = std::make_unique<Image>();
        // A picture already in the description wins, and the URL is looked up among the loaded
        // packages only without one.
        img->SetPicture(c.picture ? c.picture : Packages::GetPicture(c.url));
        if (const Picture* p = img->GetPicture()) img->SetSize(p->width, p->height);
        img->SetColor(c.color);
        o = std::move(img);
        break;
      }
      case ChildType::Text: {
        auto t = std::make_unique<TextField>();
        t->SetText(c.text);
        t->MutableStyle() = c.style;
        o = std::move(t);
        break;
      }
      case ChildType::Graph: {
        auto g = std::make_unique<Graph>();
        g->SetShape(c.shape);
        g->SetFill(c.fill);
        g->SetLine(c.lineWidth, c.lineColor);
        g->SetCornerRadius(c.radius);
        o = std::move(g);
        break;
      }
      case ChildType::Loader: {
        auto l = std::make_unique<Loader>();
        l->SetFill(c.loaderFill);
        l->SetAlign(c.align, c.valign);
        o = std::move(l);
        break;
      }
      case ChildType::Group:
        o = std::make_unique<Group>();
        break;
      case ChildType::List: {
        auto l = std::make_unique<List>();
        l->SetDefaultItem(c.defaultItem);
        l->SetClip(c.clip);
        o = std::move(l);
        break;
      }
      case ChildType::Component:
        o = Build(*c.ref);
        if (c.opaque) static_cast<Component&>(*o).SetOpaque(*c.opaque);
        break;
    }
    // The size must be set before SetAnchors, which records it as the stretch base. The object has
    // no parent yet, so SetAnchors does not call Place here.
    ApplyCommon(*o, c);
    // Each axis falls back alone: a child with only End on x, under defaults of Start and Stretch,
    // gets End and Stretch.
    o->SetAnchors({c.anchorX.value_or(d.childAnchors.x), c.anchorY.value_or(d.childAnchors.y)});
    made.push_back(&comp->AddChild(std::move(o)));
  }
  // A second pass is needed because a child may refer to a later one: child 0 with groupIndex 3
  // needs made[3].
  for (std::size_t i = 0; i < d.children.size(); ++i) {
    const ChildDesc& c = d.children[i];
    Object& o = *made[i];
    if (c.groupIndex >= 0)
      o.SetGroup(static_cast<Group*>(made[static_cast<std::size_t>(c.groupIndex)]));
    if (!c.gearController.empty())
      o.SetDisplayRule(comp->GetController(c.gearController), c.gearPages);
    switch (c.type) {
      case ChildType::Loader:
        if (!c.url.empty()) static_cast<Loader&>(o).SetUrl(c.url);
        break;
      case ChildType::List: {
        auto& l = static_cast<List&>(o);
        l.SetLayout(c.layout);
        l.SetGaps(c.lineGap, c.columnGap);
        l.SetLineItemCount(c.lineItemCount);
        if (c.numItems > 0) l.SetNumItems(c.numItems);
        break;
      }
      case ChildType::Component:
        // The nested component has already applied its own description, so values set here
        // override it: a bar with max 100 and a child entry of 20 ends at 20. Unset values keep
        // the component's own.
        if (auto* b = dynamic_cast<Button*>(&o)) {
          if (c.title) b->SetTitle(*c.title);
          if (c.icon) b->SetIcon(*c.icon);
          if (!c.relatedController.empty())
            b->SetRelation(comp->GetController(c.relatedController), c.relatedPage);
          if (c.selected) b->SetSelected(*c.selected);
        }
        if (auto* p = dynamic_cast<ProgressBar*>(&o)) {
          if (c.max) p->SetMax(*c.max);
          if (c.value) p->SetValue(*c.value);
        }
        break;
      default:
        break;
    }
  }
  // Transitions come after the children because they name them.
  for (const auto& t : d.transitions)
    comp->AddTransition(std::make_unique<Transition>(*comp, t.name, t.items));

  if (auto* b = dynamic_cast<Button*>(comp.get())) {
    b->SetMode(d.mode);
    b->SetDownEffect(d.downEffect, d.downEffectValue);
    b->SetSound(d.sound);
    // An empty title or icon makes no call, so what the children were built with stays.
    if (!d.title.empty()) b->SetTitle(d.title);
    if (!d.icon.empty()) b->SetIcon(d.icon);
  }
  if (auto* p = dynamic_cast<ProgressBar*>(comp.get())) {
    // Setup measures the bars at their authored size, so it runs before the setters start to
    // resize them.
    p->Setup();
    p->SetMin(d.min);
    p->SetMax(d.max);
    p->SetValue(d.value);
    p->SetTitleType(d.titleType);
  }
  return comp;
}

}  // namespace uikit
