// What the frame editor shows of the object: the editor's drawing of it, saved as a picture.
#pragma once

#include <string>

#include "fusion/host_formats.hpp"
#include "fusion_host/plugin.hpp"

namespace fetchling::tools {

// Where the object is placed in the editor window.
constexpr int kDisplayLeft = 16;
constexpr int kDisplayTop = 16;

// Asks the object for its rectangle at (kDisplayLeft, kDisplayTop), has it draw itself there
// with EditorDisplay, and writes that rectangle of the window to `path` as a PNG picture.
// Returns the rectangle; throws std::runtime_error when the picture cannot be written.
fusion::Rect RenderEditorDisplay(fusion_host::Plugin& plugin, const std::string& path);

}  // namespace fetchling::tools
