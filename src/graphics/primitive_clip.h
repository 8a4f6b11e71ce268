// The two clipping rules of the primitives, against a screen of
// width × height pixels.
#pragma once

namespace vantor::graphics {

struct ClipBox {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// One rectangle (fills, tint, checkerboard, alpha threshold): false when it
// is rejected or nothing of it is left; otherwise `box` is the part on the
// screen.
bool clipOneRect(int width, int height, int x, int y, int w, int h, ClipBox& box);

// A source and a destination of equal size (copies, alpha moves): false
// when rejected; otherwise the source corner, destination corner and size
// with both rectangles on the screen (the size may come out 0).
struct CopyClip {
  int sx = 0;
  int sy = 0;
  int dx = 0;
  int dy = 0;
  int w = 0;
  int h = 0;
};
bool clipEqualSize(int width, int height, CopyClip& copy);

}  // namespace vantor::graphics
