// The editor object's entry points: creation and loading, display, size and icon,
// information, help file, dependencies, the Flash build, and the fixed answers.
#include <string>

#include "editor/compatibility.hpp"
#include "editor/flex_build.hpp"
#include "editor/object_information.hpp"
#include "fusion/host_formats.hpp"
#include "plugin/guarded.hpp"
#include "plugin/sdk.hpp"
#include "text/utf.hpp"

using fusion::EditData;
using fusion::HostEditor;
using fusion::HostWord;

namespace {

namespace editor = fetchling::editor;
using fetchling::plugin::CurrentSdk;
using fetchling::plugin::Guarded;

// Full red and blue without green; the value reads the same whether red or blue is the low byte.
constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr int kTransparentBlit = 1;

// Shared by creation and loading. A host without the callback is passed over silently, and the
// callback's result is not used, so neither export fails because of it.
void ObjectLoadedOrMade(HostEditor* hostEditor, EditData* edPtr) {
  if (hostEditor != nullptr && hostEditor->callFunction != nullptr) {
    hostEditor->callFunction(
        edPtr, static_cast<std::int32_t>(fusion::EditorCall::ObjectLoadedOrMade), 0, 0, 0);
  }
}

// The icon and the services that handle it, or nulls when either is missing.
struct Icon {
  // Both fields are set or both are null, so callers test the surface alone before they use the
  // services.
  const fusion::ImageServices* services = nullptr;
  void* surface = nullptr;
};

// A surface in the result also proves that hostEditor and its image services are not null, which
// the callers below rely on. The surface still belongs to the Sdk; callers only borrow it.
Icon IconFor(const HostEditor* hostEditor) {
  const fetchling::plugin::Sdk* sdk = CurrentSdk();
  if (hostEditor == nullptr || hostEditor->imageServices == nullptr || sdk == nullptr ||
      sdk->iconSurface.Get() == nullptr) {
    return {};
  }
  return {hostEditor->imageServices, sdk->iconSurface.Get()};
}

}  // namespace

// An incompatible host gets -1 and is not notified; otherwise the notification comes before the 0.
FUSION_EXPORT std::int32_t CreateObject(HostEditor* hostEditor, void* /*levelInfo*/,
                                        EditData* edPtr) {
  if (!editor::IsCompatibleHost(hostEditor)) return -1;
  // The property area is built when the property sheet is first shown.
  ObjectLoadedOrMade(hostEditor, edPtr);
  return 0;
}

// Unlike CreateObject, this does not ask whether the host is compatible: it notifies and answers 0
// in either case.
FUSION_EXPORT std::int32_t LoadObject(HostEditor* hostEditor, const char* /*fileName*/,
                                      EditData* edPtr, std::int32_t /*reserved*/) {
  ObjectLoadedOrMade(hostEditor, edPtr);
  return 0;
}

// No dialog of its own.
FUSION_EXPORT std::int32_t EditObject(HostEditor* hostEditor, void* /*objectInfo*/,
                                      void* /*levelInfo*/, EditData* /*edPtr*/) {
  return editor::IsCompatibleHost(hostEditor) ? 1 : 0;
}

FUSION_EXPORT void EditorDisplay(HostEditor* hostEditor, void* /*objectInfo*/, void* /*levelInfo*/,
                                 EditData* /*edPtr*/, fusion::Rect* rect) {
  const Icon icon = IconFor(hostEditor);
  if (icon.surface == nullptr || rect == nullptr) return;
  // hostEditor can be dereferenced without a test here, because IconFor gives no surface for a
  // null one.
  void* window = icon.services->windowSurface(hostEditor->editorWindow, 0);
  if (window != nullptr) {
    // Only the rectangle's top left corner is used; the icon is drawn from there without being
    // scaled to the rectangle.
    icon.services->blit(icon.surface, window, rect->left, rect->top, kTransparentBlit);
  }
}

// Keeps the corner the host gave and derives the other two edges from the icon. For left 40, top
// 10 and an icon of 32 by 32, right becomes 72 and bottom 42. edPtr is tested for null but not
// otherwise used.
FUSION_EXPORT void GetObjectRect(HostEditor* hostEditor, fusion::Rect* rect, void* /*levelInfo*/,
                                 EditData* edPtr) {
  if (hostEditor == nullptr || rect == nullptr || edPtr == nullptr) return;
  const Icon icon = IconFor(hostEditor);
  // Without an icon the size is 0 by 0, so the rectangle collapses onto its corner instead of
  // keeping stale edges.
  const int width = icon.surface != nullptr ? icon.services->width(icon.surface) : 0;
  const int height = icon.surface != nullptr ? icon.services->height(icon.surface) : 0;
  rect->right = rect->left + width;
  rect->bottom = rect->top + height;
}

// Replaces the contents of the host's surface with the icon. The answer is 0 whether or not
// anything was copied, so it does not tell the caller of a missing icon.
FUSION_EXPORT std::int32_t MakeIconEx(HostEditor* hostEditor, void* iconSurface, char16_t* /*name*/,
                                      void* /*objectInfo*/, EditData* /*edPtr*/) {
  const Icon icon = IconFor(hostEditor);
  if (icon.surface == nullptr || iconSurface == nullptr) return 0;
  // The old image is dropped before the copy, and the transparent colour is set last, on the
  // surface that now holds the icon.
  icon.services->discardImage(iconSurface);
  icon.services->copySurface(iconSurface, icon.surface);
  icon.services->setTransparentColor(iconSurface, kMagenta);
  return 0;
}

// Needs only a loaded Sdk: hostEditor is not checked here but handed on with the five text
// buffers. Without an Sdk the buffers stay as they were.
FUSION_EXPORT void GetObjInfos(HostEditor* hostEditor, EditData* /*edPtr*/, char16_t* name,
                               char16_t* author, char16_t* copyright, char16_t* comment,
                               char16_t* address) {
  const fetchling::plugin::Sdk* sdk = CurrentSdk();
  if (sdk == nullptr) return;
  Guarded([&] {
    editor::WriteObjectInfos(*sdk->definitionDocument, sdk->Language(), hostEditor, name, author,
                             copyright, comment, address);
  });
}

// The caller gets a bare pointer, so the fallback is a literal, which outlives the call. It is an
// empty text rather than null, both without an Sdk and after an exception.
FUSION_EXPORT const char16_t* GetHelpFileName(HostEditor* /*hostEditor*/) {
  const fetchling::plugin::Sdk* sdk = CurrentSdk();
  if (sdk == nullptr) return u"";
  return Guarded<const char16_t*>(u"", [sdk] { return editor::HelpFileName(sdk->Language()); });
}

FUSION_EXPORT const char16_t* const* GetDependencies(HostEditor* /*hostEditor*/) {
  // Static because its address is returned to the host. The list ends at a null entry, so this one
  // is empty, and the host can walk it without first testing for null.
  static const char16_t* const kNone[] = {nullptr};
  const fetchling::plugin::Sdk* sdk = CurrentSdk();
  if (sdk == nullptr) return kNone;
  return Guarded<const char16_t* const*>(kNone, [sdk] {
    return editor::Dependencies(*sdk->definitionDocument, fetchling::plugin::DefinitionFromFile());
  });
}

// Copies the Flash folder's contents to the destination. A null destination, or no folder found,
// means nothing is copied, and the host is not told, as the function returns nothing.
FUSION_EXPORT void PrepareFlexBuild(HostEditor* /*hostEditor*/, EditData* /*edPtr*/,
                                    const char16_t* destination) {
  if (destination == nullptr) return;
  Guarded([destination] {
    // An empty path is the sign that no folder was found; it must not reach the copy as a source.
    const std::string folder = editor::FindFlashFolder();
    if (!folder.empty())
      editor::CopyFolderContents(folder, fetchling::text::Utf16ToUtf8(destination));
  });
}

// Fixed answers.
FUSION_EXPORT std::int32_t GetFilters(HostEditor*, EditData*, std::uint32_t, void*) {
  return 0;
}
FUSION_EXPORT std::int32_t UsesFile(HostEditor*, char16_t*) {
  return 0;
}
FUSION_EXPORT HostWord UpdateEditStructure(HostEditor*, void*) {
  return 0;
}
FUSION_EXPORT std::int32_t IsTransparent(HostEditor*, void*, EditData*, std::int32_t,
                                         std::int32_t) {
  return 0;
}
FUSION_EXPORT std::uint32_t GetTextCaps(HostEditor*, EditData*) {
  return 0;
}
FUSION_EXPORT std::uint32_t GetTextClr(HostEditor*, EditData*) {
  return 0;
}
FUSION_EXPORT std::uint32_t GetTextAlignment(HostEditor*, EditData*) {
  return 0;
}
// Answers 1 without writing to the font or style buffers, so the caller's contents remain.
FUSION_EXPORT std::int32_t GetTextFont(HostEditor*, EditData*, void*, char16_t*, std::uint32_t) {
  return 1;
}
// Answers 1 as well, though the font passed in is not kept anywhere.
FUSION_EXPORT std::int32_t SetTextFont(HostEditor*, EditData*, void*, const char16_t*) {
  return 1;
}

// Entry points that do nothing.
FUSION_EXPORT void CreateFromFile(HostEditor*, char16_t*, EditData*) {}
FUSION_EXPORT void DuplicateObject(HostEditor*, void*, EditData*) {}
FUSION_EXPORT void PutObject(HostEditor*, void*, EditData*, std::uint16_t) {}
FUSION_EXPORT std::int32_t RemoveObject(HostEditor*, void*, EditData*, std::uint16_t) {
  return 0;
}
FUSION_EXPORT void PrepareToWriteObject(HostEditor*, EditData*, void*) {}
FUSION_EXPORT void UnloadObject(HostEditor*, EditData*, std::int32_t) {}
// The callback for converting file names is not called, and no name is changed.
FUSION_EXPORT void UpdateFileNames(HostEditor*, char16_t*, EditData*,
                                   void (*)(char16_t*, char16_t*)) {}
FUSION_EXPORT void SetTextClr(HostEditor*, EditData*, std::uint32_t) {}
FUSION_EXPORT void SetTextAlignment(HostEditor*, EditData*, std::uint32_t) {}
FUSION_EXPORT void InitParameter(HostEditor*, std::int16_t, void*) {}
FUSION_EXPORT void EditParameter(HostEditor*, std::int16_t, void*) {}
// The buffer is left unwritten, so the host sees whatever it put there before the call.
FUSION_EXPORT void GetParameterString(HostEditor*, std::int16_t, void*, char16_t*, std::int16_t) {}
