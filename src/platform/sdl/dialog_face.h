// The face of every ImGui window of ours (boxes, dialogs, the volume
// window): IPA Gothic found through fontconfig, with monochrome glyphs.
#pragma once

#include <imgui.h>

namespace vantor::platform {

// Adds the face at `size` pixels with the characters of `ranges` to the
// atlas (its builder becomes FreeType's); false, and nothing added, when
// the face is not found.
bool addDialogFace(ImFontAtlas& atlas, float size, const ImWchar* ranges);

}  // namespace vantor::platform
