/*
 * Holds one screen size for the whole process and raises an event when Set changes it.
 */
#include "platform/engine/Screen.h"

#include <utility>

#include "platform/base/Event.h"

namespace engine {

namespace {
int g_width = 750;
int g_height = 1334;
platform::Event<int, int> g_listeners;
}  // namespace

int Screen::width() {
  return g_width;
}
int Screen::height() {
  return g_height;
}
void Screen::Set(int width, int height) {
  // Sizes below 1 become 1 before the comparison, so Set(0, 0) on a 1 x 1 screen notifies nobody,
  // and width and height stay usable as divisors.
  width = width > 0 ? width : 1;
  height = height > 0 ? height : 1;
  if (width == g_width && height == g_height) return;
  g_width = width;
  g_height = height;
  g_listeners.Raise(width, height);
}

int Screen::AddSizeListener(SizeListener listener) {
  return static_cast<int>(g_listeners.Add(std::move(listener)));
}

void Screen::RemoveSizeListener(int token) {
  g_listeners.Remove(static_cast<platform::Event<int, int>::Token>(token));
}

}  // namespace engine
