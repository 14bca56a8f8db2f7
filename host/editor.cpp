/*
 * Stands in for the host's editor by pointing a plug-in's host structure at two free functions
 * that forward to the one live session. The pointer to that session has its own mutex, held for
 * the whole forwarded call, so a session cannot be unregistered in the middle of one. A second
 * mutex inside the session guards its block, call record, version and refusal flag; where both are
 * needed, the session pointer's mutex is taken first. Constructing a session installs the
 * services, and destroying it puts the saved structure back.
 */
#include "fusion_host/editor.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "image_services.hpp"

namespace fusion_host {
namespace {

constexpr std::uint32_t kWindowBackground = Argb(255, 255, 255, 255);

std::mutex& SessionMutex() {
  static std::mutex mutex;
  return mutex;
}

// Returns a reference so that the constructor and destructor can change the pointer. Hold
// SessionMutex while reading or writing it.
EditorSession*& CurrentSession() {
  static EditorSession* session = nullptr;
  return session;
}

}  // namespace

// The mutex is not recursive, so nothing that runs inside Call may create or destroy a session on
// the same thread.
fusion::HostWord EditorCallFunction(void* editData, std::int32_t code, fusion::HostWord first,
                                    fusion::HostWord second, fusion::HostWord third) {
  std::lock_guard<std::mutex> guard(SessionMutex());
  EditorSession* session = CurrentSession();
  return session == nullptr ? 0 : session->Call(editData, code, first, second, third);
}

std::uint32_t EditorVersion() {
  std::lock_guard<std::mutex> guard(SessionMutex());
  EditorSession* session = CurrentSession();
  // The defaults combine to 0x0205 << 16 | 294 = 0x02050126.
  return session == nullptr ? (kDefaultHostVersion << 16 | kDefaultHostBuild) : session->Version();
}

// The member initializer copies the host structure into saved_ before the body changes it, which
// is what lets the destructor restore it.
EditorSession::EditorSession(Plugin& plugin) : plugin_(plugin), saved_(plugin.Editor()) {
  {
    std::lock_guard<std::mutex> guard(SessionMutex());
    // Throwing here skips this object's destructor, so the live session stays registered and its
    // services stay installed.
    if (CurrentSession() != nullptr) throw std::logic_error("one editor session at a time");
    CurrentSession() = this;
  }
  fusion::HostEditor& editor = plugin_.Editor();
  editor.callFunction = &EditorCallFunction;
  editor.getVersion = &EditorVersion;
  editor.editorWindow = Window();
  // The window shows a white frame until the plug-in draws on it.
  AsSurface(StandInImageServices().windowSurface(Window(), 0))
      ->Reset(kWindowSurfaceWidth, kWindowSurfaceHeight, kWindowBackground);
}

EditorSession::~EditorSession() {
  // The old services go back before the session is unregistered. A call still running on another
  // thread holds the mutex, so the destructor waits for it below.
  plugin_.Editor() = saved_;
  std::lock_guard<std::mutex> guard(SessionMutex());
  CurrentSession() = nullptr;
}

void EditorSession::SetHostVersion(std::uint32_t build, std::uint32_t version) {
  std::lock_guard<std::mutex> guard(mutex_);
  // The mask keeps an oversized build out of bits 12 to 15: 4096 + 294 is stored as 294.
  version_ = (version << 16) | (build & 0xFFF);
}

void EditorSession::RemoveVersionQuery() {
  // Only the pointer in the host structure is cleared; the destructor brings it back from saved_.
  plugin_.Editor().getVersion = nullptr;
}

void EditorSession::RefuseReallocation(bool refuse) {
  std::lock_guard<std::mutex> guard(mutex_);
  refuseReallocation_ = refuse;
}

fusion::EditData* EditorSession::NewEditData() {
  return NewEditData(plugin_.Infos().editDataSize);
}

fusion::EditData* EditorSession::NewEditData(std::size_t size) {
  std::lock_guard<std::mutex> guard(mutex_);
  // A smaller request is raised, so the block reaches at least to the offset where the property
  // area starts.
  blockSize_ = std::max(size, fusion::kPropertyAreaOffset);
  // make_unique zeroes the array. The assignment frees the previous block, so pointers from
  // earlier calls become invalid.
  block_ = std::make_unique<std::uint8_t[]>(blockSize_);
  std::fill_n(block_.get(), sizeof(fusion::EditData::hostHeader), kHostHeaderByte);
  // The size goes in after the fill, which would otherwise overwrite it.
  fusion::SetEditDataBlockSize(reinterpret_cast<fusion::EditData*>(block_.get()),
                               static_cast<std::uint32_t>(blockSize_));
  return reinterpret_cast<fusion::EditData*>(block_.get());
}

fusion::EditData* EditorSession::LoadEditData(const std::vector<std::uint8_t>& saved) {
  std::lock_guard<std::mutex> guard(mutex_);
  // A save shorter than the header is padded with zero bytes up to the header's size.
  blockSize_ = std::max(saved.size(), sizeof(fusion::EditData::hostHeader));
  block_ = std::make_unique<std::uint8_t[]>(blockSize_);
  std::copy(saved.begin(), saved.end(), block_.get());
  // Written after the copy so that it replaces whatever the save held in its first 4 bytes.
  fusion::SetEditDataBlockSize(reinterpret_cast<fusion::EditData*>(block_.get()),
                               static_cast<std::uint32_t>(blockSize_));
  return reinterpret_cast<fusion::EditData*>(block_.get());
}

fusion::EditData* EditorSession::EditData() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return reinterpret_cast<fusion::EditData*>(block_.get());
}

std::size_t EditorSession::EditDataSize() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return blockSize_;
}

std::vector<std::uint8_t> EditorSession::EditDataBytes() const {
  std::lock_guard<std::mutex> guard(mutex_);
  // Before any block exists the pointer is null and the size 0, which gives an empty vector.
  return std::vector<std::uint8_t>(block_.get(), block_.get() + blockSize_);
}

std::vector<EditorCallRecord> EditorSession::Calls() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return calls_;
}

int EditorSession::CallCount(fusion::EditorCall code) const {
  std::lock_guard<std::mutex> guard(mutex_);
  return static_cast<int>(
      std::count_if(calls_.begin(), calls_.end(), [code](const EditorCallRecord& call) {
        return call.code == static_cast<std::int32_t>(code);
      }));
}

// The session keeps the plug-in's own pointer and copies no records, so it is usable only while
// the plug-in keeps them in memory.
const fusion::PropertyRecord* EditorSession::InsertedProperties() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return insertedProperties_;
}

bool EditorSession::SaveWindowPicture(const std::string& path) const {
  return WritePng(*AsSurface(StandInImageServices().windowSurface(Window(), 0)), path);
}

bool EditorSession::SaveWindowPicture(const std::string& path, const fusion::Rect& area) const {
  const Surface& window = *AsSurface(StandInImageServices().windowSurface(Window(), 0));
  const int left = std::clamp(area.left, 0, window.width);
  const int top = std::clamp(area.top, 0, window.height);
  // Clamping right from left, and bottom from top, keeps the size from going negative. In a window
  // 640 wide, 600 to 700 becomes 600 to 640, 40 pixels; 700 to 800 becomes an empty range, and
  // WritePng returns false.
  const int right = std::clamp(area.right, left, window.width);
  const int bottom = std::clamp(area.bottom, top, window.height);
  Surface part;
  part.Reset(right - left, bottom - top);
  for (int y = 0; y < part.height; ++y) {
    for (int x = 0; x < part.width; ++x) part.At(x, y) = window.At(left + x, top + y);
  }
  return WritePng(part, path);
}

std::uint32_t EditorSession::Version() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return version_;
}

fusion::HostWord EditorSession::Call(void* editData, std::int32_t code, fusion::HostWord first,
                                     fusion::HostWord second, fusion::HostWord third) {
  std::lock_guard<std::mutex> guard(mutex_);
  // Recorded before the switch, so refused and unknown codes are counted too.
  calls_.push_back(EditorCallRecord{code, editData, first, second, third});
  switch (static_cast<fusion::EditorCall>(code)) {
    case fusion::EditorCall::InsertProperties:
      insertedProperties_ = reinterpret_cast<const fusion::PropertyRecord*>(first);
      return 1;
    case fusion::EditorCall::ReallocateEditData: {
      // Only the instance's own block can be resized, and never below the host's header.
      if (refuseReallocation_ || editData == nullptr || editData != block_.get() || first <= 0 ||
          std::size_t(first) < sizeof(fusion::EditData::hostHeader)) {
        // A refusal leaves the block where it was, so the plug-in's pointer stays valid.
        return 0;
      }
      const std::size_t size = std::size_t(first);
      auto moved = std::make_unique<std::uint8_t[]>(size);
      // Growing from 100 to 160 bytes copies 100 and leaves 60 zeros; shrinking from 160 to 100
      // keeps the first 100.
      std::memcpy(moved.get(), block_.get(), std::min(size, blockSize_));
      // This frees the old block, so the copy has to come first and the caller must switch to the
      // returned address.
      block_ = std::move(moved);
      blockSize_ = size;
      fusion::SetEditDataBlockSize(reinterpret_cast<fusion::EditData*>(block_.get()),
                                   static_cast<std::uint32_t>(size));
      return reinterpret_cast<fusion::HostWord>(block_.get());
    }
    default:
      return 0;
  }
}

}  // namespace fusion_host
