// Property values as the host editor holds them: its own values of each class code, handed to
// SetPropValue, and readers of the values the plug-in hands out through GetPropValue.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "fusion/host_formats.hpp"

namespace fusion_host {

// Ends a value through its own `Release`, whichever side made it.
struct ReleaseValue {
  void operator()(fusion::Prop* value) const {
    if (value != nullptr) value->Release();
  }
};
using ValuePtr = std::unique_ptr<fusion::Prop, ReleaseValue>;

// "INT ", "DWRD" or "FLOT": 4 bytes at word 1.
ValuePtr MakeDwordValue(const char (&classCode)[5], std::uint32_t number);
// "SIZE": 8 bytes at words 1 and 2.
ValuePtr MakeSizeValue(std::int32_t width, std::int32_t height);
// "DBLE" (a double) and "INT2" (a 64-bit integer): 8 bytes at words 2 and 3.
ValuePtr MakeDoubleValue(double number);
ValuePtr MakeInt64Value(std::int64_t number);
// "STRA": word 2 points at zero-terminated narrow text.
ValuePtr MakeNarrowTextValue(const std::string& text);
// "DATA": word 1 counts the bytes word 2 points at.
ValuePtr MakeDataValue(const std::string& bytes);
// A value of any other class (its payload is one zero word), e.g. "STRW" or a custom class.
ValuePtr MakeValueOfClass(const char (&classCode)[5]);

// The text of a "STRW" value, or nothing for another class or a value without text.
std::optional<std::u16string> WideTextOf(const fusion::Prop* value);
// The number of a "DWRD" value, or nothing for another class.
std::optional<std::uint32_t> DwordOf(const fusion::Prop* value);

}  // namespace fusion_host
