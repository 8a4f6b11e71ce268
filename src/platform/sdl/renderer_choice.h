// The SDL renderer of a window as the player chose it (--renderer). `Auto`
// takes the GPU only when there is one: on Linux a render node must exist,
// and an OpenGL renderer that turns out to be a software rasteriser (Mesa's
// llvmpipe under a virtual X server) gives way to SDL's software renderer,
// which shows the same image with a fraction of the memory.
#pragma once

#include "platform/window.h"

struct SDL_Renderer;
struct SDL_Window;

namespace vantor::platform {

// Null when SDL can make no renderer at all.
SDL_Renderer* makeRenderer(SDL_Window* window, RendererChoice choice);

// Whether the name OpenGL gives for its renderer is one of the software
// rasterisers.
bool softwareRasteriserName(const char* glRenderer);

}  // namespace vantor::platform
