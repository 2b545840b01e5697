// uikit::List: a component whose children are items made from one item component (its
// default item URL). Setting NumItems makes, reuses or drops items and calls the item
// renderer for every item in order (index, item); a click on an item raises onClickItem with
// the item in EventContext::item. Items are laid out in a column, a row, or flowing rows or
// columns, with line and column gaps; a list whose items overflow it scrolls when dragged.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/Component.h"

namespace uikit {

enum class ListLayout { Column, Row, FlowHorizontal, FlowVertical };

class List : public Component {
 public:
  using ItemRenderer = std::function<void(int index, Object& item)>;

  List();

  const std::string& DefaultItem() const { return defaultItem_; }
  void SetDefaultItem(std::string url) { defaultItem_ = std::move(url); }

  ItemRenderer itemRenderer;
  EventSignal onClickItem;

  int NumItems() const { return NumChildren(); }
  // An item that cannot be made (a bad default item) is logged and the count stops there.
  void SetNumItems(int count);
  // Adds one item made from a URL (empty: the default item) at the end.
  Object* AddItemFromPool(const std::string& url = {});
  void RemoveChildrenToPool();
  int ChildIndexToItemIndex(int index) const { return index; }

  ListLayout Layout() const { return layout_; }
  void SetLayout(ListLayout layout);
  float LineGap() const { return lineGap_; }
  float ColumnGap() const { return columnGap_; }
  void SetGaps(float lineGap, float columnGap);
  // Items per row (FlowHorizontal) or per column (FlowVertical); 0 fits as many as the size allows.
  int LineItemCount() const { return lineItemCount_; }
  void SetLineItemCount(int count);

  // Scroll offset along the layout's main direction (y for columns, x for rows).
  float ScrollPos() const { return scroll_; }
  void SetScrollPos(float pos);
  float MaxScroll() const;
  void ScrollBy(Vec2 delta);

  void RefreshLayout();

 protected:
  void OnSizeChanged() override {
    Component::OnSizeChanged();
    RefreshLayout();
  }

 private:
  void Wire(Object& item);

  std::string defaultItem_;
  ListLayout layout_ = ListLayout::Column;
  float lineGap_ = 0;
  float columnGap_ = 0;
  int lineItemCount_ = 0;
  float scroll_ = 0;
  float contentExtent_ = 0;
  std::vector<std::unique_ptr<Object>> pool_;
};

}  // namespace uikit
