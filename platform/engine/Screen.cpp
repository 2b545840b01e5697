#include "platform/engine/Screen.h"

namespace engine {

namespace {
int g_width = 750;
int g_height = 1334;
}  // namespace

int Screen::width() {
  return g_width;
}
int Screen::height() {
  return g_height;
}
void Screen::Set(int width, int height) {
  g_width = width > 0 ? width : 1;
  g_height = height > 0 ? height : 1;
}

}  // namespace engine
