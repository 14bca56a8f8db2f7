/*
 * Builds the host's property values on one template, HostValue, which adds a class code, owned
 * storage and the virtual functions to a layout. The Make functions create a value, fill in its
 * payload and hand it over as a ValuePtr, which ends it through Release. The readers compare the
 * class code before they cast, because the code is what tells them the layout.
 */
#include "fusion_host/prop_values.hpp"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace fusion_host {
namespace {

// A host value of one layout. Text and data payloads live in `storage_`, which the layout's
// pointer field points at.
template <typename Layout>
class HostValue final : public Layout {
 public:
  explicit HostValue(std::uint32_t code, std::string storage = {})
      : code_(code), storage_(std::move(storage)) {
    // Has to follow the move into `storage_`, since the pointer must refer to the member's own
    // characters.
    PointAtStorage();
  }
  // Copying the layout also copies the other value's pointer. Pointing it at this value's storage
  // keeps a clone usable after the original is released.
  HostValue(const HostValue& other) : Layout(other), code_(other.code_), storage_(other.storage_) {
    PointAtStorage();
  }
  HostValue& operator=(const HostValue&) = delete;
  ~HostValue() = default;

  void Destroy(std::uint32_t flags) override {
    // Bit 0 asks for the object to be deleted; without it the call leaves the value as it is.
    if (flags & 1) delete this;
  }
  void Release() override { delete this; }
  // Gives null when there is no memory for the new object.
  fusion::Prop* Clone() const override { return new (std::nothrow) HostValue(*this); }
  bool Equals(const fusion::Prop* other) const override {
    const auto* same = dynamic_cast<const HostValue*>(other);
    return same != nullptr && same->code_ == code_ && same->storage_ == storage_;
  }
  std::uint32_t GetClassCode() const override { return code_; }
  bool ExportTo(void* /*block*/) const override { return false; }

 private:
  void PointAtStorage() {
    // Chosen at compile time; a layout of neither kind has no pointer to set, and its storage
    // stays empty.
    if constexpr (std::is_base_of_v<fusion::NarrowTextValue, Layout>) {
      this->text = storage_.c_str();
    } else if constexpr (std::is_base_of_v<fusion::DataValue, Layout>) {
      this->data = reinterpret_cast<const std::uint8_t*>(storage_.data());
      this->size = static_cast<std::uint32_t>(storage_.size());
    }
  }

  std::uint32_t code_;
  std::string storage_;
};

template <typename Layout>
std::unique_ptr<HostValue<Layout>> Make(std::uint32_t code, std::string storage = {}) {
  return std::make_unique<HostValue<Layout>>(code, std::move(storage));
}

template <typename Number>
ValuePtr MakeEightBytes(const char (&classCode)[5], Number number) {
  static_assert(sizeof(Number) == 8);
  auto value = Make<fusion::EightByteValue>(fusion::ClassCode(classCode));
  // Copied as raw bytes, so a double keeps its bit pattern and is not converted.
  std::memcpy(value->bytes, &number, sizeof number);
  return ValuePtr(value.release());
}

}  // namespace

ValuePtr MakeDwordValue(const char (&classCode)[5], std::uint32_t number) {
  auto value = Make<fusion::DwordValue>(fusion::ClassCode(classCode));
  value->value = number;
  // Passes ownership from a pointer that would use delete to one that calls Release, as the other
  // Make functions do.
  return ValuePtr(value.release());
}

ValuePtr MakeSizeValue(std::int32_t width, std::int32_t height) {
  auto value = Make<fusion::SizeValue>(fusion::ClassCode("SIZE"));
  value->width = width;
  value->height = height;
  return ValuePtr(value.release());
}

ValuePtr MakeDoubleValue(double number) {
  return MakeEightBytes("DBLE", number);
}

ValuePtr MakeInt64Value(std::int64_t number) {
  return MakeEightBytes("INT2", number);
}

ValuePtr MakeNarrowTextValue(const std::string& text) {
  return ValuePtr(Make<fusion::NarrowTextValue>(fusion::ClassCode("STRA"), text).release());
}

ValuePtr MakeDataValue(const std::string& bytes) {
  return ValuePtr(Make<fusion::DataValue>(fusion::ClassCode("DATA"), bytes).release());
}

ValuePtr MakeValueOfClass(const char (&classCode)[5]) {
  return ValuePtr(Make<fusion::DwordValue>(fusion::ClassCode(classCode)).release());
}

std::optional<std::u16string> WideTextOf(const fusion::Prop* value) {
  if (value == nullptr || value->GetClassCode() != fusion::ClassCode("STRW")) return std::nullopt;
  const char16_t* text = static_cast<const fusion::WideTextValue*>(value)->text;
  // A null pointer gives nothing, while empty text gives an empty string.
  if (text == nullptr) return std::nullopt;
  return std::u16string(text);
}

std::optional<std::uint32_t> DwordOf(const fusion::Prop* value) {
  // An "INT " value is turned down too, although MakeDwordValue gives it the same layout.
  if (value == nullptr || value->GetClassCode() != fusion::ClassCode("DWRD")) return std::nullopt;
  return static_cast<const fusion::DwordValue*>(value)->value;
}

}  // namespace fusion_host
