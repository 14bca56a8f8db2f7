/*
 * Flattens a property value from the host into plain bytes, using its class code to decide which
 * concrete type to read.
 */
#include "editor/host_values.hpp"

#include <cstring>

#include "platform/message_box.hpp"

namespace fetchling::editor {
namespace {

using fusion::ClassCode;

// Copies the number as it lies in memory, in the machine's own byte order: a 32-bit 1 becomes 01
// 00 00 00 on a little-endian machine.
template <typename Number>
std::string BytesOf(const Number& number) {
  return std::string(reinterpret_cast<const char*>(&number), sizeof number);
}

}  // namespace

std::optional<std::string> PayloadOf(const fusion::Prop& value, bool dataIsText) {
  // The static casts below are not checked at run time, so each may stand only behind the test for
  // its own code.
  const std::uint32_t code = value.GetClassCode();
  // The three share one four-byte layout; a float's bits pass through unconverted.
  if (code == ClassCode("INT ") || code == ClassCode("DWRD") || code == ClassCode("FLOT")) {
    return BytesOf(static_cast<const fusion::DwordValue&>(value).value);
  }
  if (code == ClassCode("SIZE")) {
    const auto& size = static_cast<const fusion::SizeValue&>(value);
    return BytesOf(size.width) + BytesOf(size.height);
  }
  if (code == ClassCode("DBLE") || code == ClassCode("INT2")) {
    const auto& eight = static_cast<const fusion::EightByteValue&>(value);
    return std::string(reinterpret_cast<const char*>(eight.bytes), sizeof eight.bytes);
  }
  if (code == ClassCode("STRA")) {
    const char* text = static_cast<const fusion::NarrowTextValue&>(value).text;
    // The string built from the pointer stops before the zero byte, so it is added back: "ab"
    // gives three bytes. A null pointer gives the zero byte alone.
    return std::string(text != nullptr ? text : "") + '\0';
  }
  if (code == ClassCode("DATA")) {
    const auto& data = static_cast<const fusion::DataValue&>(value);
    // Null data is still a result, not a failure: one zero byte as text, otherwise an empty
    // string.
    if (data.data == nullptr) return std::string(dataIsText ? 1 : 0, '\0');
    std::string bytes(reinterpret_cast<const char*>(data.data), data.size);
    if (dataIsText) {
      // The text ends at its zero byte, or with the bytes when they hold none.
      bytes.resize(std::strlen(bytes.c_str()));
      bytes += '\0';
    }
    return bytes;
  }
  if (code == ClassCode("STRW")) {
    platform::ShowMessageBox("Unrecognised Class ID returned from Prop in SetValueProp!",
                             "Tavrin - Error");
  } else {
    platform::ShowMessageBox("Assuming class ID is custom - but no custom code yet written.",
                             "Tavrin - Error");
  }
  return std::nullopt;
}

}  // namespace fetchling::editor
