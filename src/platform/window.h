// The one game window and the frame that presenting threads draw into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/menu.h"

namespace vantor::platform {

// A 32-bit XRGB frame of the client image, lent to one thread at a time.
// How a real window draws its image: `Auto` takes the GPU only where it
// is a real one (a software rasteriser behind OpenGL costs memory and time
// for nothing), else SDL's software renderer.
enum class RendererChoice : uint8_t { Auto, Software, Gpu };

struct Frame {
  uint32_t* pixels = nullptr;
  int width = 0;   // pixels
  int height = 0;  // rows
  int pitch = 0;   // uint32_t units per row
};

struct Size {
  int width = 0;
  int height = 0;
};

struct WindowParams {
  int clientWidth = 640;
  int clientHeight = 400;
  bool fullScreen = false;
  std::string caption;  // Shift-JIS
};

class Window {
 public:
  virtual ~Window() = default;
  // Creates (or re-creates) the window. Main thread only.
  virtual bool create(const WindowParams& params) = 0;
  // Destroys the window; waits until no thread holds the frame.
  virtual void destroy() = 0;
  virtual bool alive() const = 0;
  virtual void setCaption(const std::string& sjisCaption) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void minimize() = 0;
  // Client size in game-image pixels (before the integer scale).
  virtual Size clientSize() const = 0;
  virtual bool resizeClient(int width, int height) = 0;
  // Switches between the framed window and full screen; the client (the
  // frame, cleared) becomes `logical`: in full screen the display mode
  // chosen for the game image, shown centred and scaled on the desktop,
  // framed the game image's size. Main thread only.
  virtual void setFullScreen(bool on, Size logical) = 0;
  // The display modes the desktop offers, in the system's order.
  virtual std::vector<Size> displayModes() const = 0;
  // The framed window's menu bar, above the client area (it adds to the
  // window's height; pointer positions stay in client pixels); null
  // removes it. The window keeps a copy. Main thread only.
  virtual void setMenu(const Menu* menu) = 0;
  // Full screen: slides the menu strip in at the top of the desktop and
  // runs it until the player chooses or the pointer leaves it. A window
  // that has no strip returns at once with nothing chosen.
  virtual StripChoice runMenuStrip(const Menu& menu) = 0;
  // Desktop size and depth in bits per pixel.
  virtual Size desktopSize() const = 0;
  virtual int desktopDepth() const = 0;
  // Try-lock on the frame: null when the window has none or another thread
  // holds it. Any thread. The frame is shown at the next pump.
  virtual Frame* borrowFrame() = 0;
  virtual void returnFrame(Frame* frame) = 0;
  // A copy of the whole frame as last presented (the screenshot).
  // `pixels` gets width × height XRGB values, row by row.
  virtual Size snapshot(std::vector<uint32_t>& pixels) = 0;
};

}  // namespace vantor::platform
