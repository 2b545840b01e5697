/*
 * Fills a component with items and positions them by layout and scroll offset. Items taken out by
 * SetNumItems or RemoveChildrenToPool go to pool_, from which AddItemFromPool serves requests for
 * the default item before creating new ones. Changes to the count, layout, gaps or scroll end in
 * RefreshLayout, which places the items and records contentExtent_. MaxScroll reads that value, so
 * it reflects the last layout pass.
 */
#include "platform/uikit/List.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/uikit/Package.h"

namespace uikit {

List::List() : Component(ObjectKind::List) {
  // PickLocal then also refuses points outside the list, so items scrolled out of view cannot be
  // clicked.
  SetClip(true);
}

void List::SetNumItems(int count) {
  count = std::max(0, count);
  while (NumChildren() > count) {
    std::unique_ptr<Object> item = RemoveChild(*GetChildAt(NumChildren() - 1));
    if (item) pool_.push_back(std::move(item));
  }
  while (NumChildren() < count) {
    // Stops on failure; otherwise the count would not be reached and the loop would keep retrying.
    if (AddItemFromPool() == nullptr) break;
  }
  for (int i = 0; i < NumChildren(); ++i) {
    if (itemRenderer) {
      // The renderer may resize or hide an item; it must not add or remove items.
      if (Object* item = GetChildAt(i)) itemRenderer(i, *item);
    }
  }
  RefreshLayout();
}

Object* List::AddItemFromPool(const std::string& url) {
  const std::string& wanted = url.empty() ? defaultItem_ : url;
  std::unique_ptr<Object> item;
  if (wanted == defaultItem_ && !pool_.empty()) {
    item = std::move(pool_.back());
    pool_.pop_back();
  } else {
    item = Packages::CreateObjectFromUrl(wanted);
    if (!item) {
      platform::Log::Error("uikit: list " + Name() + " cannot make its item " + wanted);
      return nullptr;
    }
    // Only newly made items are wired; pooled ones went through this when they were made.
    Wire(*item);
  }
  Object& ref = AddChild(std::move(item));
  RefreshLayout();
  return &ref;
}

void List::RemoveChildrenToPool() {
  while (NumChildren() > 0) {
    std::unique_ptr<Object> item = RemoveChild(*GetChildAt(NumChildren() - 1));
    if (item) pool_.push_back(std::move(item));
  }
  scroll_ = 0;
  RefreshLayout();
}

void List::Wire(Object& item) {
  Object* raw = &item;
  item.onClick.Add([this, raw](EventContext& ctx) {
    // Works on a copy, so the sender and item set for onClickItem do not alter the context of the
    // item's own click.
    EventContext c = ctx;
    c.sender = this;
    c.item = raw;
    onClickItem.Invoke(c);
  });
}

void List::SetLayout(ListLayout layout) {
  layout_ = layout;
  RefreshLayout();
}

void List::SetGaps(float lineGap, float columnGap) {
  lineGap_ = lineGap;
  columnGap_ = columnGap;
  RefreshLayout();
}

void List::SetLineItemCount(int count) {
  lineItemCount_ = std::max(0, count);
  RefreshLayout();
}

float List::MaxScroll() const {
  const bool vertical = layout_ == ListLayout::Column || layout_ == ListLayout::FlowHorizontal;
  return std::max(0.0f, contentExtent_ - (vertical ? Height() : Width()));
}

void List::SetScrollPos(float pos) {
  scroll_ = std::clamp(pos, 0.0f, MaxScroll());
  RefreshLayout();
}

void List::ScrollBy(Vec2 delta) {
  const bool vertical = layout_ == ListLayout::Column || layout_ == ListLayout::FlowHorizontal;
  // Subtracting makes items follow the drag: within the scroll range, a delta.y of 20 lowers
  // scroll_ by 20 and moves the items 20 down.
  SetScrollPos(scroll_ - (vertical ? delta.y : delta.x));
}

void List::RefreshLayout() {
  const int n = NumChildren();
  float cellW = 0, cellH = 0;
  for (int i = 0; i < n; ++i) {
    cellW = std::max(cellW, GetChildAt(i)->Width());
    cellH = std::max(cellH, GetChildAt(i)->Height());
  }
  float extent = 0;
  float cursor = 0;
  switch (layout_) {
    case ListLayout::Column:
      for (int i = 0; i < n; ++i) {
        Object* item = GetChildAt(i);
        item->SetXY(0, cursor - scroll_);
        cursor += item->Height() + lineGap_;
      }
      // The gap after the last item is not content: three items of 100 with gap 10 leave cursor at
      // 330 and extent at 320.
      extent = n > 0 ? cursor - lineGap_ : 0;
      break;
    case ListLayout::Row:
      for (int i = 0; i < n; ++i) {
        Object* item = GetChildAt(i);
        item->SetXY(cursor - scroll_, 0);
        cursor += item->Width() + columnGap_;
      }
      extent = n > 0 ? cursor - columnGap_ : 0;
      break;
    case ListLayout::FlowHorizontal:
    case ListLayout::FlowVertical: {
      const bool rows = layout_ == ListLayout::FlowHorizontal;
      int per = lineItemCount_;
      if (per <= 0) {
        // One gap is added because n cells need only n - 1 gaps: width 320, cells of 100 and gap
        // 10 give 330 / 110 = 3 per row.
        const float room = rows ? Width() + columnGap_ : Height() + lineGap_;
        const float step = rows ? cellW + columnGap_ : cellH + lineGap_;
        per = step > 0 ? std::max(1, static_cast<int>(std::floor(room / step))) : 1;
      }
      for (int i = 0; i < n; ++i) {
        const auto line = static_cast<float>(i / per);
        const auto at = static_cast<float>(i % per);
        const float x = rows ? at * (cellW + columnGap_) : line * (cellW + columnGap_) - scroll_;
        const float y = rows ? line * (cellH + lineGap_) - scroll_ : at * (cellH + lineGap_);
        GetChildAt(i)->SetXY(x, y);
      }
      // Rounds up so that a partly filled line counts: 7 items at 3 per line give 3 lines.
      const auto lines = static_cast<float>(n > 0 ? (n + per - 1) / per : 0);
      extent = rows ? lines * (cellH + lineGap_) - (lines > 0 ? lineGap_ : 0)
                    : lines * (cellW + columnGap_) - (lines > 0 ? columnGap_ : 0);
      break;
    }
  }
  contentExtent_ = extent;
  if (scroll_ > MaxScroll()) {
    // The items were placed with the old offset, so they need another pass. The extent does not
    // depend on scroll_, so that pass finds the offset in range and the recursion ends.
    scroll_ = MaxScroll();
    RefreshLayout();
  }
}

}  // namespace uikit
