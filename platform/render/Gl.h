// The GLES 3.0 API for the renderer's own sources (private to platform/render).
#pragma once

#include <GLES3/gl3.h>
