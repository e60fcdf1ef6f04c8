#pragma once
// The engine's outline tools (marching squares, polylines), whose headers carry no C++ linkage of their own.
// Internal to the physics folder.

#include <chipmunk/chipmunk.h>

extern "C" {
#include <chipmunk/cpMarch.h>
#include <chipmunk/cpPolyline.h>
}
