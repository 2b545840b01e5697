#include "platform/engine/Screen.h"

#include <utility>
#include <vector>

namespace engine {

namespace {
int g_width = 750;
int g_height = 1334;
int g_nextToken = 1;
std::vector<std::pair<int, Screen::SizeListener>> g_listeners;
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
  // A copy: a listener may add or remove listeners while it is told.
  const auto listeners = g_listeners;
  for (const auto& [token, listener] : listeners)
    listener(width, height);
}

int Screen::AddSizeListener(SizeListener listener) {
  const int token = g_nextToken++;
  g_listeners.emplace_back(token, std::move(listener));
  return token;
}

void Screen::RemoveSizeListener(int token) {
  std::erase_if(g_listeners, [token](const auto& entry) { return entry.first == token; });
}

}  // namespace engine
