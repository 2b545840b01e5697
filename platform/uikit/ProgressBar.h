// uikit::ProgressBar: a component whose "bar" child is stretched to value / max of its
// authored width (a "bar_v" child is stretched in height) and whose "title" child shows the
// value as the title type says. TweenValue moves the value over time on the tween engine.
#pragma once

#include "platform/tween/Tween.h"
#include "platform/uikit/Component.h"

namespace uikit {

enum class ProgressTitle { Percent, ValueAndMax, Value, Max };

class ProgressBar : public Component {
 public:
  ProgressBar();

  float Value() const { return value_; }
  void SetValue(float value);
  float Max() const { return max_; }
  void SetMax(float max);
  float Min() const { return min_; }
  void SetMin(float min);
  ProgressTitle TitleType() const { return titleType_; }
  void SetTitleType(ProgressTitle type);

  // Kills a running value tween first; the tween dies with the bar.
  tween::Tween TweenValue(float value, float duration);

  // Call after building the children: remembers the bars' full size.
  void Setup();

 protected:
  void OnSizeChanged() override;

 private:
  void Update();

  float min_ = 0;
  float max_ = 100;
  float value_ = 0;
  ProgressTitle titleType_ = ProgressTitle::Percent;
  float barFull_ = -1;
  float barVFull_ = -1;
  tween::Tween valueTween_;
};

}  // namespace uikit
