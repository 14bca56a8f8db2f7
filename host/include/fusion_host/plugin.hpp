// One loaded copy of the plug-in, opened the way the real host opens an extension.
#pragma once

#include <memory>
#include <string>

#include "fusion/host_formats.hpp"

namespace fusion_host {

class Plugin {
 public:
  // Loads the library at `path`. Each distinct path is a separate copy with its own state.
  explicit Plugin(const std::string& path);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  // Calls Initialize with the host's editor structure; 0 when the object loaded.
  std::int32_t Initialize();
  // The answer of GetRunObjectInfos; throws when the plug-in refuses it.
  const fusion::RunObjectInfos& Infos();

  // An exported function by name; throws when the library does not export it.
  void* Symbol(const char* name) const;
  template <typename Function>
  Function Export(const char* name) const {
    return reinterpret_cast<Function>(Symbol(name));
  }

  fusion::HostEditor& Editor() { return editor_; }

 private:
  void* handle_;
  fusion::HostEditor editor_{};
  std::unique_ptr<fusion::RunObjectInfos> infos_;
};

}  // namespace fusion_host
