/*
 * Has the object measure and draw itself through its editor exports, in one editor session, then
 * saves the measured area as a picture.
 */
#include "inspect/editor_display.hpp"

#include <stdexcept>

#include "fusion_host/editor.hpp"

namespace fetchling::tools {

fusion::Rect RenderEditorDisplay(fusion_host::Plugin& plugin, const std::string& path) {
  fusion_host::EditorSession session(plugin);
  fusion::HostEditor* host = &plugin.Editor();
  fusion::EditData* editData = session.NewEditData();
  fusion::Rect rect{kDisplayLeft, kDisplayTop, kDisplayLeft, kDisplayTop};
  plugin.Export<fusion::GetObjectRectFn>("GetObjectRect")(host, &rect, nullptr, editData);
  // EditorDisplay gets a copy, so nothing it writes there alters the area saved and returned.
  fusion::Rect drawn = rect;
  plugin.Export<fusion::EditorDisplayFn>("EditorDisplay")(host, nullptr, nullptr, editData, &drawn);
  if (!session.SaveWindowPicture(path, rect)) {
    throw std::runtime_error("cannot write the picture " + path);
  }
  return rect;
}

}  // namespace fetchling::tools
