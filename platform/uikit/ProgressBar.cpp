/*
 * Shows a value as the width of child "bar", the height of "bar_v" and the text of "title", each
 * of them optional. Setters store their field and call Update, which recomputes everything, so
 * their order does not matter.
 */
#include "platform/uikit/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/tween/TweenEngine.h"
#include "platform/uikit/TextField.h"

namespace uikit {

ProgressBar::ProgressBar() : Component(ObjectKind::ProgressBar) {}

// Call this while the bars have their full size. A second call at half value would take a 200 wide
// bar, now 100, as full.
void ProgressBar::Setup() {
  if (Object* bar = GetChild("bar")) barFull_ = bar->Width();
  if (Object* bar = GetChild("bar_v")) barVFull_ = bar->Height();
  Update();
}

void ProgressBar::SetValue(float value) {
  value_ = value;
  Update();
}

void ProgressBar::SetMax(float max) {
  max_ = max;
  Update();
}

void ProgressBar::SetMin(float min) {
  min_ = min;
  Update();
}

void ProgressBar::SetTitleType(ProgressTitle type) {
  titleType_ = type;
  Update();
}

tween::Tween ProgressBar::TweenValue(float value, float duration) {
  // Ends the earlier tween so that two never write value_ in turn.
  valueTween_.Kill();
  valueTween_ =
      tween::Default()
          .To<float>([this] { return value_; }, [this](float v) { SetValue(v); }, value, duration)
          .SetTarget(this)
          .SetLink(Life());
  return valueTween_;
}

void ProgressBar::OnSizeChanged() {
  Component::OnSizeChanged();
  Update();
}

void ProgressBar::Update() {
  const float span = max_ - min_;
  // With min 20, max 120 and value 45 the ratio is 0.25, so a 200 wide bar becomes 50. An empty or
  // reversed range gives 0 and avoids dividing by zero.
  const float ratio = span > 0 ? std::clamp((value_ - min_) / span, 0.0f, 1.0f) : 0.0f;
  if (barFull_ >= 0) {
    if (Object* bar = GetChild("bar")) bar->SetSize(barFull_ * ratio, bar->Height());
  }
  if (barVFull_ >= 0) {
    if (Object* bar = GetChild("bar_v")) bar->SetSize(bar->Width(), barVFull_ * ratio);
  }
  if (auto* title = GetChildAs<TextField>("title")) {
    const auto whole = [](float v) { return std::to_string(std::lround(v)); };
    switch (titleType_) {
      case ProgressTitle::Percent:
        title->SetText(whole(ratio * 100.0f) + "%");
        break;
      case ProgressTitle::ValueAndMax:
        // The text is not clamped: 150 of 100 reads "150/100" beside a full bar.
        title->SetText(whole(value_) + "/" + whole(max_));
        break;
      case ProgressTitle::Value:
        title->SetText(whole(value_));
        break;
      case ProgressTitle::Max:
        title->SetText(whole(max_));
        break;
    }
  }
}

}  // namespace uikit
