// Must not compile: the rope library does not link the UI toolkit.
#include "platform/uikit/Window.h"
