// The graphics API's declarations for the GPU layer alone: OpenGL ES 3.0, whose
// entry points a desktop GL 3.3 core context also provides (the dispatch library
// routes them to whichever context is current).
#pragma once

#include <GLES3/gl3.h>
