// Editor data blocks from saved games are untrusted: any block, with the host's true size in its
// header and anything else after it, goes through the property entry points as the editor calls
// them (sheet shown or not, values and check states read and written) without a read or write
// outside it. The library is loaded once with a document that has every kind of stored value.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fusion_host/editor.hpp"
#include "fusion_host/prop_values.hpp"
#include "fusion_host/system.hpp"
#include "support/plugin_copy.hpp"

namespace {

constexpr const char* kDocument = R"({"Identifier": "FUZZ", "L": {"About": {"Name": "Fuzz"},
  "Properties": [
    {"Type": "Editbox String", "DefaultState": "text"},
    {"Type": "Checkbox", "DefaultState": true},
    {"Type": "Editbox Number", "DefaultState": 7},
    {"Type": "Text", "DefaultState": "shown"},
    {"Type": "Combo Box", "Items": ["A", "B"], "DefaultState": "B"},
    {"Type": "Editbox String", "DefaultState": ""},
    {"Type": "Color", "DefaultState": 255},
    {"Type": "Checkbox", "DefaultState": false},
    {"Type": "Editbox Number", "DefaultState": -1}]}})";
constexpr std::uint32_t kProperties = 9;

class Editor {
 public:
  Editor() {
    copy_.Folder().Write("Extensions/Fetchling.json", kDocument);
    if (copy_.Load().Initialize() != 0) __builtin_trap();
    session_ = std::make_unique<fusion_host::EditorSession>(copy_.Load());
  }

  fusion_host::EditorSession& Session() { return *session_; }
  fusion::HostEditor* Host() { return &copy_.Load().Editor(); }
  template <typename Function>
  Function Export(const char* name) {
    return copy_.Load().Export<Function>(name);
  }

 private:
  fetchling_test::PluginCopy copy_;
  std::unique_ptr<fusion_host::EditorSession> session_;
};

Editor& TheEditor() {
  static Editor editor;
  return editor;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  TheEditor();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Editor& editor = TheEditor();
  const fusion_host::MessageBoxCapture boxes;
  // The first byte chooses the calls; the rest is the saved block.
  const std::uint8_t calls = data[0];
  const std::string text(calls >> 4, 'x');
  editor.Session().LoadEditData(std::vector<std::uint8_t>(data + 1, data + size));

  const auto getProperties = editor.Export<fusion::GetPropertiesFn>("GetProperties");
  const auto getValue = editor.Export<fusion::GetPropValueFn>("GetPropValue");
  const auto setValue = editor.Export<fusion::SetPropValueFn>("SetPropValue");
  const auto getCheck = editor.Export<fusion::GetPropCheckFn>("GetPropCheck");
  const auto setCheck = editor.Export<fusion::SetPropCheckFn>("SetPropCheck");
  if (calls & 1) getProperties(editor.Host(), editor.Session().EditData(), 0);
  // One number past the records, as a host could ask.
  for (std::uint32_t number = fusion::kPropertyIdBase;
       number <= fusion::kPropertyIdBase + kProperties; ++number) {
    fusion::EditData* block = editor.Session().EditData();
    fusion_host::ValuePtr value(getValue(editor.Host(), block, number));
    const std::int32_t checked = getCheck(editor.Host(), block, number);
    if (calls & 2) setCheck(editor.Host(), block, number, checked == 0 ? 1 : 0);
    if (calls & 4) {
      setValue(editor.Host(), block, number, fusion_host::MakeNarrowTextValue(text).get());
    }
    if (calls & 8) {
      setValue(editor.Host(), editor.Session().EditData(), number,
               fusion_host::MakeDwordValue("DWRD", calls).get());
    }
  }
  return 0;
}
