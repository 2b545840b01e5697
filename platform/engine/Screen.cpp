#include "platform/engine/Screen.h"

#include <utility>

#include "platform/engine/Listeners.h"

namespace engine {

namespace {
int g_width = 750;
int g_height = 1334;
Listeners<int, int> g_listeners;
}  // namespace

int Screen::width() {
  return g_width;
}
int Screen::height() {
  return g_height;
}
void Screen::Set(int width, int height) {
  width = width > 0 ? width : 1;
  height = height > 0 ? height : 1;
  if (width == g_width && height == g_height) return;
  g_width = width;
  g_height = height;
  g_listeners.Tell(width, height);
}

int Screen::AddSizeListener(SizeListener listener) {
  return g_listeners.Add(std::move(listener));
}

void Screen::RemoveSizeListener(int token) {
  g_listeners.Remove(token);
}

}  // namespace engine
