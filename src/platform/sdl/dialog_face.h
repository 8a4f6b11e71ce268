// The face of every ImGui window of ours (boxes, dialogs, the menu bar,
// the volume window): IPA Gothic found through fontconfig, with monochrome
// glyphs, and the context set-up they all share.
#pragma once

#include <imgui.h>

namespace vantor::platform {

// Adds the face at `size` pixels with the characters of `ranges` to the
// atlas (its builder becomes FreeType's); false, and nothing added, when
// the face is not found.
bool addDialogFace(ImFontAtlas& atlas, float size, const ImWchar* ranges);

// Builds `atlas` anew: the face with `ranges` (they must live as long as
// the atlas), else ImGui's default font. False when not even that builds.
bool buildDialogAtlas(ImFontAtlas& atlas, float size, const ImWchar* ranges);

// A new ImGui context for one of our windows: no ini or log file, the
// game's cursor kept, the light style with square corners, and the atlas
// of buildDialogAtlas(). Null, nothing left behind, when the atlas cannot
// be built. The current context is left as it was.
ImGuiContext* createDialogContext(float size, const ImWchar* ranges, int atlasWidth = 0);

}  // namespace vantor::platform
