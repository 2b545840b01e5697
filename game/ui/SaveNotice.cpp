/*
 * Shows a toast when a save cannot be written, and holds back repeats during a burst. Watch
 * subscribes to one save's WriteFailed signal; a failure passes through OnWriteFailed, which
 * applies the quiet time, and then through TextFor and Show. Show builds the toast by hand, gives
 * it to the root and runs a tween that keeps it placed and finally removes it. The toast is looked
 * up by name when needed, so the class stores no pointer to it.
 */
#include "game/ui/SaveNotice.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/store/SaveFile.h"
#include "platform/tween/TweenEngine.h"
#include "platform/uikit/Graph.h"
#include "platform/uikit/Root.h"
#include "platform/uikit/TextField.h"

namespace {

constexpr float kWidth = 560;
constexpr float kHeight = 84;

}  // namespace

SaveNotice& SaveNotice::Instance() {
  static SaveNotice notice;
  return notice;
}

void SaveNotice::Watch(store::SaveFile& save) {
  Unwatch();
  save_ = &save;
  // A newly watched save may report its first problem at once, even within the previous save's
  // quiet time.
  told_ = false;
  token_ = save.WriteFailed.Add([this](store::SaveProblem p) { OnWriteFailed(p); });
  if (save.OpenProblem()) OnWriteFailed(*save.OpenProblem());
}

void SaveNotice::Unwatch() {
  // Only the default save is watched; one that was replaced is gone with its listeners.
  if (save_ != nullptr && store::SaveFile::HasDefault() && &store::SaveFile::Default() == save_)
    save_->WriteFailed.Remove(token_);
  save_ = nullptr;
}

std::string SaveNotice::TextFor(store::SaveProblem problem) {
  switch (problem) {
    case store::SaveProblem::DiskFull:
      return "存储空间不足，进度未保存";
    case store::SaveProblem::OtherVersion:
      return "存档来自其他版本，进度未保存";
    case store::SaveProblem::Unwritable:
      break;
  }
  return "存档无法写入，进度未保存";
}

uikit::Component* SaveNotice::Toast() {
  uikit::Root& root = uikit::Root::Main();
  return dynamic_cast<uikit::Component*>(root.GetChild(kToastName));
}

void SaveNotice::OnWriteFailed(store::SaveProblem problem) {
  const platform::DateTime now = platform::Clock::Now();
  // A failure 30 seconds after the last toast is dropped; one at 60 is shown. If the clock was set
  // back, the difference is negative and would count as quiet, so now >= last_ lets the notice
  // through.
  if (told_ && (now - last_).TotalSeconds() < kQuietSeconds && now >= last_) return;
  told_ = true;
  last_ = now;
  Show(TextFor(problem));
}

void SaveNotice::Show(const std::string& text) {
  platform::Log::Warning("提示：" + text);
  uikit::Root& root = uikit::Root::Main();
  if (uikit::Component* old = Toast()) root.RemoveChild(*old);

  auto toast = std::make_unique<uikit::Component>();
  toast->SetName(kToastName);
  toast->SetSize(kWidth, kHeight);
  // On a root 750 wide, x is (750 - 560) / 2 = 95.
  toast->SetXY((root.Width() - kWidth) / 2, root.Height() * 0.7f);
  toast->SetTouchable(false);  // a notice, not a wall: taps go on to the screen beneath
  auto back = std::make_unique<uikit::Graph>();
  back->SetShape(uikit::GraphShape::RoundRect);
  // Half the height, 42, rounds the ends into half circles.
  back->SetCornerRadius(kHeight / 2);
  back->SetFill({0, 0, 0, 190});
  back->SetSize(kWidth, kHeight);
  toast->AddChild(std::move(back));
  auto label = std::make_unique<uikit::TextField>();
  label->SetName("txtNotice");
  label->SetText(text);
  label->SetSize(kWidth, kHeight);
  label->MutableStyle() = {
      30, {255, 255, 255, 255}, uikit::Align::Center, uikit::VertAlign::Middle};
  toast->AddChild(std::move(label));
  // The root now owns the toast; the reference is kept to tie the tween to its life.
  uikit::Object& shown = root.AddChild(std::move(toast));

  // Windows opened while it shows join the root above it: keep it on top, and placed for the
  // screen as it is now (the first notice may come before the screen is sized).
  tween::To<float>([] { return 0.0f; },
                   [](float) {
                     uikit::Root& r = uikit::Root::Main();
                     if (uikit::Component* t = Toast()) {
                       r.SetChildIndex(*t, r.NumChildren() - 1);
                       t->SetXY((r.Width() - kWidth) / 2, r.Height() * 0.7f);
                     }
                   },
                   1.0f, kShowSeconds)
      .SetUnscaled(true)
      .OnComplete([] {
        if (uikit::Component* t = Toast()) uikit::Root::Main().RemoveChild(*t);
      })
      .SetLink(shown.Life());
}
