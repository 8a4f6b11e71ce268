// Something the game window draws over the game image at every frame
// while it exists (the volume window), with the first look at the
// window's events.
#pragma once

#include <cstdint>

union SDL_Event;
struct SDL_Renderer;

namespace vantor::platform {

class SdlOverlay {
 public:
  virtual ~SdlOverlay() = default;
  // Sees every event of the window before the game does; true when the
  // event is the overlay's and the game must not see it.
  virtual bool takeEvent(const SDL_Event& event) = 0;
  // True when the overlay has changed and wants a frame drawn.
  virtual bool wantsFrame(uint32_t nowTicks) = 0;
  // Draws the overlay over the image already in the back buffer.
  virtual void draw(SDL_Renderer* renderer, uint32_t nowTicks) = 0;
  // The window and its renderer are going away: let go of them.
  virtual void release() = 0;
};

}  // namespace vantor::platform
