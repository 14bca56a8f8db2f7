// A target: the RunObject routine behind one action, condition or expression number. The
// dispatch fetches the parameters as the number's AceInfo prescribes and hands them over as raw
// host words; `Bind` turns a typed member routine into a target that converts them.
#pragma once

#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "fusion/host_formats.hpp"
#include "object/host_bridge.hpp"

namespace fetchling::object {
class RunObject;
}

namespace fetchling::plugin {

using fusion::HostWord;
using object::HostText;
using Invoker = HostWord (*)(object::RunObject&, const HostWord* params);

// What a routine takes and gives, so that a definition file that declares an entry otherwise
// can be refused instead of handing the routine values of the wrong kind.
enum class ValueShape : std::uint8_t { None, Integer, Float, Text };

struct Signature {
  int paramCount = 0;
  ValueShape params[fusion::ace::kMaxParams] = {};
  ValueShape result = ValueShape::None;  // None for actions, Integer for conditions
};

struct BoundRoutine {
  Invoker call;
  Signature signature;
};

// What a number's slot in a target table points at; null while no RunObject has filled it.
using Target = const BoundRoutine*;

namespace detail {

template <typename T>
T FromWord(HostWord word) {
  if constexpr (std::is_same_v<T, float>) {
    const auto bits = static_cast<std::uint32_t>(word);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  } else if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(word);
  } else {
    return static_cast<T>(word);
  }
}

template <typename R>
HostWord ToWord(R result) {
  if constexpr (std::is_same_v<R, float>) {
    std::uint32_t bits;
    std::memcpy(&bits, &result, sizeof bits);
    return static_cast<HostWord>(bits);
  } else if constexpr (std::is_same_v<R, HostText>) {
    return reinterpret_cast<HostWord>(result.text);
  } else {
    return static_cast<HostWord>(result);
  }
}

template <auto Routine, typename R, typename... Args, std::size_t... I>
HostWord Call(object::RunObject& object, const HostWord* params, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    (object.*Routine)(FromWord<Args>(params[I])...);
    return 0;
  } else {
    return ToWord<R>((object.*Routine)(FromWord<Args>(params[I])...));
  }
}

template <typename T>
constexpr ValueShape ShapeOf() {
  if constexpr (std::is_void_v<T>) {
    return ValueShape::None;
  } else if constexpr (std::is_same_v<T, float>) {
    return ValueShape::Float;
  } else if constexpr (std::is_same_v<T, HostText> || std::is_same_v<T, const char16_t*>) {
    return ValueShape::Text;
  } else {
    return ValueShape::Integer;
  }
}

template <auto Routine, typename Method>
struct Binder;

template <auto Routine, typename R, typename... Args>
struct Binder<Routine, R (object::RunObject::*)(Args...)> {
  static_assert(sizeof...(Args) <= fusion::ace::kMaxParams, "too many parameters");

  static HostWord Invoke(object::RunObject& object, const HostWord* params) {
    return Call<Routine, R, Args...>(object, params, std::index_sequence_for<Args...>{});
  }

  static constexpr Signature Shape() {
    Signature signature;
    signature.paramCount = sizeof...(Args);
    const ValueShape shapes[] = {ShapeOf<Args>()..., ValueShape::None};
    for (std::size_t i = 0; i < sizeof...(Args); ++i) signature.params[i] = shapes[i];
    signature.result = ShapeOf<R>();
    return signature;
  }
};

}  // namespace detail

// The target for a member routine whose parameters are std::int32_t, float or const char16_t*
// and whose result is void, bool, std::int32_t, float or HostText.
template <auto Routine>
constexpr BoundRoutine Bind() {
  using Binder = detail::Binder<Routine, decltype(Routine)>;
  return BoundRoutine{&Binder::Invoke, Binder::Shape()};
}

}  // namespace fetchling::plugin
