/*
 * Answers polls of the keyboard, mouse and joypads from SDL's current state rather than from
 * single events, and carries out pointer moves and cursor changes. Key and button reads pass
 * through the shared KeyLatch, which adds presses that came and went between two polls. SDL
 * refreshes that state as its events are pumped, so the queue has to be pumped between polls. The
 * key table, the cursors and the open controllers are made on first need and then kept. The
 * destructor gives the SDL handles back.
 */
#include "platform/sdl/input.h"

#include <SDL.h>

#include "platform/sdl/key_map.h"

namespace vantor::platform {
namespace {

// The game's cursors as SDL system cursors; SDL has no icon or up-arrow
// cursor, and the system's icon cursor is an arrow anyway.
SDL_SystemCursor systemCursorFor(CursorShape shape) {
  switch (shape) {
    case CursorShape::Arrow: return SDL_SYSTEM_CURSOR_ARROW;
    case CursorShape::Cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case CursorShape::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case CursorShape::Icon: return SDL_SYSTEM_CURSOR_ARROW;
    case CursorShape::NotAllowed: return SDL_SYSTEM_CURSOR_NO;
    case CursorShape::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case CursorShape::SizeNeSw: return SDL_SYSTEM_CURSOR_SIZENESW;
    case CursorShape::SizeNs: return SDL_SYSTEM_CURSOR_SIZENS;
    case CursorShape::SizeNwSe: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case CursorShape::SizeWe: return SDL_SYSTEM_CURSOR_SIZEWE;
    case CursorShape::UpArrow: return SDL_SYSTEM_CURSOR_ARROW;
    case CursorShape::Wait: return SDL_SYSTEM_CURSOR_WAIT;
  }
  // Reached only by a value with no case above; the arrow is the fallback.
  return SDL_SYSTEM_CURSOR_ARROW;
}

// A controller axis (-32768..32767) as a stick position (0..65535).
uint16_t stickPosition(int16_t axis) { return static_cast<uint16_t>(static_cast<int32_t>(axis) + 32768); }

}  // namespace

// A failed start of the controller subsystem is not fatal: controller() then gives null for each
// pad, while keyboard and mouse work on.
SdlInput::SdlInput(SdlWindow& window, KeyLatch& latch) : window_(window), latch_(latch) {
  controllersStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// The controllers are closed before their subsystem is quit, and it is quit only if the
// constructor started it, since SDL counts starts and quits.
SdlInput::~SdlInput() {
  for (auto*& pad : pads_) {
    if (pad != nullptr) SDL_GameControllerClose(pad);
    pad = nullptr;
  }
  for (auto*& cursor : cursors_) {
    if (cursor != nullptr) SDL_FreeCursor(cursor);
    cursor = nullptr;
  }
  if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Inverts virtualKeyFor by asking it about each scancode's key in the current layout. One code can
// collect several scancodes: left and right Shift both land under 0x10.
void SdlInput::buildKeyTable() {
  keyTableBuilt_ = true;
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    uint32_t vk = key == SDLK_UNKNOWN ? 0 : virtualKeyFor(key);
    if (vk != 0 && vk < scancodes_.size()) scancodes_[vk].push_back(static_cast<uint16_t>(scancode));
  }
}

bool SdlInput::keyDown(uint16_t vk) {
  // Mouse buttons have no scancode, so these three codes are answered from SDL's button mask
  // before the key table is consulted.
  if (vk == kVkLButton || vk == kVkRButton || vk == 0x04) {
    const uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    const int button = vk == kVkLButton ? SDL_BUTTON_LEFT : vk == kVkRButton ? SDL_BUTTON_RIGHT : SDL_BUTTON_MIDDLE;
    return latch_.read(vk, (buttons & SDL_BUTTON(button)) != 0);
  }
  if (!keyTableBuilt_) buildKeyTable();
  if (vk >= scancodes_.size()) return false;
  int count = 0;
  const uint8_t* state = SDL_GetKeyboardState(&count);
  bool down = false;
  // One held scancode is enough, so letting go of the left Shift while the right is down still
  // reads as down.
  for (uint16_t scancode : scancodes_[vk]) {
    if (scancode < count && state[scancode] != 0) down = true;
  }
  return latch_.read(vk, down);
}

// Gives an empty point without a window. The result may lie outside the image, as the pointer may
// be outside the window.
PointerPoint SdlInput::pointer() {
  SDL_Window* window = window_.sdlWindow();
  if (window == nullptr) return {};
  int x = 0;
  int y = 0;
  // SDL's window-relative position follows the pointer only while the window has mouse focus.
  if (SDL_GetMouseFocus() == window) {
    SDL_GetMouseState(&x, &y);
  } else {
    // Outside the window: the desktop position relative to the window.
    int windowX = 0;
    int windowY = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_GetWindowPosition(window, &windowX, &windowY);
    // With the pointer at desktop x 50 and the window at 200, x becomes -150, left of the window.
    x -= windowX;
    y -= windowY;
  }
  ImagePoint point = window_.toImageUnclamped(x, y);
  return {point.x, point.y};
}

void SdlInput::movePointer(PointerPoint to) {
  SDL_Window* window = window_.sdlWindow();
  if (window == nullptr) return;
  ImagePoint at = window_.toWindow({to.x, to.y});
  SDL_WarpMouseInWindow(window, at.x, at.y);
}

// Each system cursor is created on first use and kept in its shape's slot. If creation fails, the
// current cursor stays and the next call tries again.
void SdlInput::setCursor(CursorShape shape) {
  auto index = static_cast<size_t>(shape);
  if (index >= cursors_.size()) return;
  if (cursors_[index] == nullptr) cursors_[index] = SDL_CreateSystemCursor(systemCursorFor(shape));
  if (cursors_[index] != nullptr) SDL_SetCursor(cursors_[index]);
}

// Runs at most once per kRescanIntervalMs, because controller() asks for it on each poll of an
// absent pad. The unsigned difference survives the wrap of the ticks: from 0xFFFFFF00 to 0x100 it
// is 512. rescanned_ lets the first scan through whatever the clock says.
void SdlInput::rescanControllers() {
  const uint32_t now = SDL_GetTicks();
  if (rescanned_ && now - lastRescan_ < kRescanIntervalMs) return;
  rescanned_ = true;
  lastRescan_ = now;
  // Detached pads are closed first, which frees their slots for the search below.
  for (auto*& pad : pads_) {
    if (pad != nullptr && !SDL_GameControllerGetAttached(pad)) {
      SDL_GameControllerClose(pad);
      pad = nullptr;
    }
  }
  // Pads 1 and 2 are the first two controllers, in the system's order.
  size_t slot = 0;
  const int count = SDL_NumJoysticks();
  for (int device = 0; device < count && slot < pads_.size(); ++device) {
    if (!SDL_IsGameController(device)) continue;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    bool open = false;
    // Open pads are recognised by instance id, since device indices shift as controllers come and
    // go.
    for (auto* pad : pads_) {
      if (pad != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) open = true;
    }
    if (!open) {
      while (slot < pads_.size() && pads_[slot] != nullptr) ++slot;
      // Only an empty slot is filled, so a pad still attached keeps its number when the other is
      // unplugged. A failed open leaves the slot null for the next device.
      if (slot < pads_.size()) pads_[slot] = SDL_GameControllerOpen(device);
    }
  }
}

// `pad` counts from 0. The result may be null, or still a detached controller when the rescan was
// held back by its interval, so readJoypad checks the attachment again.
_SDL_GameController* SdlInput::controller(int pad) {
  if (!controllersStarted_ || pad < 0 || pad > 1) return nullptr;
  auto* current = pads_[static_cast<size_t>(pad)];
  if (current == nullptr || !SDL_GameControllerGetAttached(current)) rescanControllers();
  return pads_[static_cast<size_t>(pad)];
}

// `out` is reset even when the result is false. A centred axis reads 0 from SDL and becomes 32768;
// the ends -32768 and 32767 become 0 and 65535.
bool SdlInput::readJoypad(int pad, JoypadState& out) {
  out = {};
  SDL_GameController* controller = this->controller(pad);
  if (controller == nullptr || !SDL_GameControllerGetAttached(controller)) return false;
  // The left stick, no dead zone; the direction pad pushes it to its ends.
  out.x = stickPosition(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
  out.y = stickPosition(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
  auto held = [controller](SDL_GameControllerButton button) {
    return SDL_GameControllerGetButton(controller, button) != 0;
  };
  // These come after the stick so that the direction pad overrides it. SDL's vertical axis is
  // negative upwards, hence 0 for up.
  if (held(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) out.x = 0;
  if (held(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) out.x = 65535;
  if (held(SDL_CONTROLLER_BUTTON_DPAD_UP)) out.y = 0;
  if (held(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) out.y = 65535;
  out.setButton(1, held(SDL_CONTROLLER_BUTTON_A));
  out.setButton(2, held(SDL_CONTROLLER_BUTTON_B));
  out.setButton(3, held(SDL_CONTROLLER_BUTTON_X));
  out.setButton(4, held(SDL_CONTROLLER_BUTTON_Y));
  out.setButton(5, held(SDL_CONTROLLER_BUTTON_LEFTSHOULDER));
  out.setButton(6, held(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER));
  out.setButton(7, held(SDL_CONTROLLER_BUTTON_BACK));
  out.setButton(9, held(SDL_CONTROLLER_BUTTON_START));
  return true;
}

}  // namespace vantor::platform
