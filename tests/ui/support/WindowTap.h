// Test driver for screens: tap a named child of an open window, as a finger would, through
// the real hit test on the main root (press and release at the child's centre). Throws
// uikit::testing::TapError when the window is not open or has no such child.
//   EXPECT_TRUE(TapWindowChild("MainView", "btnStart").reached);
#pragma once

#include <string>
#include <string_view>

#include "platform/uikit/testing/Tap.h"

uikit::testing::TapResult TapWindowChild(const std::string& winName, std::string_view child);
// Taps item `index` of the list (or any component) at `listPath`.
uikit::testing::TapResult TapWindowListItem(const std::string& winName, std::string_view listPath,
                                            int index);
// The child's centre on the root, for drags and presses of your own.
uikit::Vec2 WindowChildCentre(const std::string& winName, std::string_view child);
