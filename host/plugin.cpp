#include "fusion_host/plugin.hpp"

#include <stdexcept>

#include "fusion/stand_in_system.hpp"
#include "fusion_host/editor.hpp"
#include "image_services.hpp"
#include "library_loader.hpp"

namespace fusion_host {

Plugin::Plugin(const std::string& path) : handle_(LoadPluginLibrary(path)) {
  // The plug-in finds the stand-in's services by name in the process. Calling them here links
  // them into every program that loads a plug-in, also where the stand-in is a static library.
  if (FusionStandInSystem() == nullptr) throw std::logic_error("the stand-in offers no services");
  // Build 294 of version 2.5 unless an editor session says otherwise.
  editor_.callFunction = &EditorCallFunction;
  editor_.getVersion = &EditorVersion;
  editor_.imageServices = &StandInImageServices();
}

// The library stays loaded: worker threads of its HTTP library may outlive the last instance,
// as they do in the real host, which never unloads an extension while it runs.
Plugin::~Plugin() = default;

void* Plugin::Symbol(const char* name) const {
  void* symbol = FindExport(handle_, name);
  if (symbol == nullptr) throw std::runtime_error(std::string("plug-in lacks export ") + name);
  return symbol;
}

std::int32_t Plugin::Initialize() {
  return Export<fusion::InitializeFn>("Initialize")(&editor_, 0);
}

const fusion::RunObjectInfos& Plugin::Infos() {
  if (!infos_) {
    auto infos = std::make_unique<fusion::RunObjectInfos>();
    if (Export<fusion::GetRunObjectInfosFn>("GetRunObjectInfos")(&editor_, infos.get()) != 1) {
      throw std::runtime_error("GetRunObjectInfos refused");
    }
    infos_ = std::move(infos);
  }
  return *infos_;
}

}  // namespace fusion_host
