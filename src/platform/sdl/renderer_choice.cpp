#include "platform/sdl/renderer_choice.h"

#include <SDL.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace vantor::platform {
namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// No render node, no GPU to draw with (Linux; elsewhere SDL's accelerated
// renderers are the system's own).
bool gpuPresent() {
#ifdef __linux__
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
#else
  return true;
#endif
}

// The renderer's OpenGL context is current right after it was made.
bool drawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
  if (std::strncmp(info.name, "opengl", 6) != 0) return (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  return softwareRasteriserName(reinterpret_cast<const char*>(getString(kGlRenderer)));
}

}  // namespace

bool softwareRasteriserName(const char* glRenderer) {
  if (glRenderer == nullptr) return false;
  static constexpr std::array<const char*, 4> kSoftware = {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"};
  const std::string name(glRenderer);
  for (const char* software : kSoftware) {
    if (name.find(software) != std::string::npos) return true;
  }
  return false;
}

SDL_Renderer* makeRenderer(SDL_Window* window, RendererChoice choice) {
  if (choice == RendererChoice::Gpu || (choice == RendererChoice::Auto && gpuPresent())) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer != nullptr && choice == RendererChoice::Auto && drawsInSoftware(renderer)) {
      SDL_DestroyRenderer(renderer);
      renderer = nullptr;
    }
    if (renderer != nullptr) return renderer;
  }
  // The software renderer draws into the window surface; SDL would back
  // that surface with an OpenGL texture of its own (one more copy of the
  // image, and the rasteriser's memory) unless told not to.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace vantor::platform
