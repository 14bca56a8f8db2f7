/*
 * Implements the two value objects the host receives, one holding a 32-bit number and one owning a
 * heap copy of a UTF-16 text. Both delete themselves through Release or Destroy, so they have to
 * be created with `new`. Equals relies on GetClassCode to learn what the other value is before
 * casting it.
 */
#include "editor/prop_values.hpp"

#include <algorithm>
#include <new>
#include <string>

namespace fetchling::editor {
namespace {

constexpr std::uint32_t kDword = fusion::ClassCode("DWRD");
constexpr std::uint32_t kWideText = fusion::ClassCode("STRW");

// A view cannot be built from a null pointer, so a missing text reads as empty.
std::u16string_view TextView(const char16_t* text) {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

}  // namespace

void Prop_UInt::Destroy(std::uint32_t flags) {
  if (flags & 1) delete this;
}

void Prop_UInt::Release() {
  delete this;
}

fusion::Prop* Prop_UInt::Clone() const {
  return new (std::nothrow) Prop_UInt(value);
}

bool Prop_UInt::Equals(const fusion::Prop* other) const {
  return other != nullptr && other->GetClassCode() == kDword &&
         static_cast<const fusion::DwordValue*>(other)->value == value;
}

std::uint32_t Prop_UInt::GetClassCode() const {
  return kDword;
}

bool Prop_UInt::ExportTo(void* block) const {
  if (block == nullptr) return false;
  static_cast<fusion::ExportBlock*>(block)->value = static_cast<fusion::HostWord>(value);
  return true;
}

Prop_WStr::Prop_WStr(std::u16string_view content) {
  text = new char16_t[content.size() + 1];
  std::copy(content.begin(), content.end(), text);
  text[content.size()] = u'\0';
}

Prop_WStr::~Prop_WStr() {
  FreeText();
}

void Prop_WStr::FreeText() {
  delete[] text;
  // Cleared so that a second call, such as the destructor's after Release, deletes nothing.
  text = nullptr;
}

void Prop_WStr::Destroy(std::uint32_t flags) {
  if (flags & 1) {
    delete this;
  } else {
    FreeText();
  }
}

void Prop_WStr::Release() {
  FreeText();
  delete this;
}

fusion::Prop* Prop_WStr::Clone() const {
  // The constructor allocates the text itself, so a nothrow `new` of the object alone would not
  // keep the exception from the host.
  try {
    return new Prop_WStr(TextView(text));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool Prop_WStr::Equals(const fusion::Prop* other) const {
  if (other == nullptr || other->GetClassCode() != kWideText) return false;
  const char16_t* otherText = static_cast<const fusion::WideTextValue*>(other)->text;
  // The null tests come before the comparison because TextView would turn a missing text into an
  // empty one, unequal to "abc".
  return otherText == text || otherText == nullptr || text == nullptr ||
         TextView(otherText) == TextView(text);
}

std::uint32_t Prop_WStr::GetClassCode() const {
  return kWideText;
}

bool Prop_WStr::ExportTo(void* block) const {
  auto* target = static_cast<fusion::ExportBlock*>(block);
  if (target == nullptr) return false;
  const std::u16string_view content = TextView(text);
  const std::size_t bytes = (content.size() + 1) * sizeof(char16_t);
  // `capacity` is compared with the text's bytes alone: "abc" needs (3 + 1) * 2 = 8. The sign is
  // tested first, since a negative number would become a huge size. A refusal leaves the block
  // untouched.
  if (target->capacity < 0 || std::size_t(target->capacity) < bytes) return false;
  auto* copy = reinterpret_cast<char16_t*>(reinterpret_cast<std::uint8_t*>(target) +
                                           sizeof(fusion::ExportBlock));
  std::copy(content.begin(), content.end(), copy);
  copy[content.size()] = u'\0';
  target->value = reinterpret_cast<fusion::HostWord>(text);
  target->payload = copy;
  return true;
}

}  // namespace fetchling::editor
