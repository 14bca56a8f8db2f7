// The property values the plug-in hands to the host: Prop_UInt ("DWRD") and Prop_WStr
// ("STRW"). The host owns each value it is given and ends it through `Release` or `Destroy`.
// Their virtual operations keep the host's slot order (fusion::Prop).
#pragma once

#include <cstdint>
#include <string_view>

#include "fusion/host_formats.hpp"

namespace fetchling::editor {

class Prop_UInt final : public fusion::DwordValue {
 public:
  explicit Prop_UInt(std::uint32_t number) { value = number; }

  // Bit 0 of `flags` set: deletes the value; otherwise there is nothing to undo.
  void Destroy(std::uint32_t flags) override;
  void Release() override;
  // Null when memory runs out.
  fusion::Prop* Clone() const override;
  // True when `other` is a "DWRD" value holding the same number.
  bool Equals(const fusion::Prop* other) const override;
  std::uint32_t GetClassCode() const override;
  // Stores the number in the block's word 1.
  bool ExportTo(void* block) const override;

 private:
  ~Prop_UInt() = default;
};

class Prop_WStr final : public fusion::WideTextValue {
 public:
  // Holds a copy of `content`; throws std::bad_alloc when memory runs out.
  explicit Prop_WStr(std::u16string_view content);

  // Bit 0 of `flags` set: deletes the value; otherwise frees its text only.
  void Destroy(std::uint32_t flags) override;
  // Frees the text, then deletes the value.
  void Release() override;
  // A copy of the text, the empty text when it has none; null when memory runs out.
  fusion::Prop* Clone() const override;
  // True when `other` is a "STRW" value with the same text pointer, with a text missing on
  // either side, or with an equal text.
  bool Equals(const fusion::Prop* other) const override;
  std::uint32_t GetClassCode() const override;
  // Copies the text right after the block's three words when the block's `capacity` has room
  // for it and its terminator, points word 2 at the copy and copies its own text pointer into
  // word 1; returns whether the copy was made.
  bool ExportTo(void* block) const override;

 private:
  ~Prop_WStr();
  void FreeText();
};

}  // namespace fetchling::editor
