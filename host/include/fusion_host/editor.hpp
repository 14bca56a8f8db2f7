// The host editor as the plug-in sees it while an EditorSession lives: the version query (its
// build and version can be set, or the query taken away), the call-function service for codes 1,
// 5 and 18 (5 can be told to refuse), the instance's editor data block that the service resizes,
// and the editor window with a surface that can be written out as a PNG picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fusion/host_formats.hpp"
#include "fusion_host/plugin.hpp"

namespace fusion_host {

// What the host stand-in reports when no session says otherwise: build 294 of version 2.5.
constexpr std::uint32_t kDefaultHostBuild = 294;
constexpr std::uint32_t kDefaultHostVersion = 0x0205;

// Every byte of the host's own header of a new editor data block.
constexpr std::uint8_t kHostHeaderByte = 0x48;

// One call the plug-in made of the call-function service.
struct EditorCallRecord {
  std::int32_t code;
  void* editData;
  fusion::HostWord first;
  fusion::HostWord second;
  fusion::HostWord third;
};

class EditorSession {
 public:
  // Gives `plugin`'s host structure this session's services; one session at a time.
  explicit EditorSession(Plugin& plugin);
  ~EditorSession();
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  // What the version query answers: the build in the low 12 bits, the version in the high 16.
  void SetHostVersion(std::uint32_t build, std::uint32_t version);
  // Leaves the host structure without a version query.
  void RemoveVersionQuery();
  // Makes code 5 (reallocation) answer null while set.
  void RefuseReallocation(bool refuse);

  // A new editor data block of `size` bytes (by default the size GetRunObjectInfos gives):
  // the host header filled with kHostHeaderByte, everything after it zero. As in every block the
  // host hands out, its first 4 bytes hold its size.
  fusion::EditData* NewEditData();
  fusion::EditData* NewEditData(std::size_t size);
  // A block loaded from a saved game: `saved` as it is (at least the host's header), with its
  // first 4 bytes set to its size.
  fusion::EditData* LoadEditData(const std::vector<std::uint8_t>& saved);
  // The block as it is now; code 5 moves it.
  fusion::EditData* EditData() const;
  std::size_t EditDataSize() const;
  std::vector<std::uint8_t> EditDataBytes() const;

  std::vector<EditorCallRecord> Calls() const;
  int CallCount(fusion::EditorCall code) const;
  // The records the plug-in last asked to insert with code 1, or null.
  const fusion::PropertyRecord* InsertedProperties() const;

  // The editor window, as the host structure names it, and its surface as a PNG picture.
  void* Window() const { return window_.get(); }
  bool SaveWindowPicture(const std::string& path) const;
  // Only the part of the window inside `area` (clipped to the window).
  bool SaveWindowPicture(const std::string& path, const fusion::Rect& area) const;

  // Called by the stand-in's call-function service.
  fusion::HostWord Call(void* editData, std::int32_t code, fusion::HostWord first,
                        fusion::HostWord second, fusion::HostWord third);
  std::uint32_t Version() const;

 private:
  Plugin& plugin_;
  fusion::HostEditor saved_;
  mutable std::mutex mutex_;
  std::uint32_t version_ = kDefaultHostVersion << 16 | kDefaultHostBuild;
  bool refuseReallocation_ = false;
  std::unique_ptr<std::uint8_t[]> block_;
  std::size_t blockSize_ = 0;
  std::vector<EditorCallRecord> calls_;
  const fusion::PropertyRecord* insertedProperties_ = nullptr;
  std::unique_ptr<int> window_ = std::make_unique<int>(0);  // what names the window
};

// The call-function service and the version query that every plug-in's host structure holds;
// without a session, the service does nothing and the version is the default.
fusion::HostWord EditorCallFunction(void* editData, std::int32_t code, fusion::HostWord first,
                                    fusion::HostWord second, fusion::HostWord third);
std::uint32_t EditorVersion();

}  // namespace fusion_host
