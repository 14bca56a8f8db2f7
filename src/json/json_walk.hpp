// A walk through a json-parser value and everything in it, in the order the text has them,
// without recursion: a document nested a million deep takes memory, not stack.
#pragma once

#include <json.h>

#include <vector>

namespace fetchling::json {

inline bool IsContainer(const json_value& value) {
  return value.type == json_array || value.type == json_object;
}

inline bool IsNumber(const json_value& value) {
  return value.type == json_integer || value.type == json_double;
}

// Items of an array, members of an object; 0 for anything else.
inline unsigned ChildCount(const json_value& value) {
  if (value.type == json_array) return value.u.array.length;
  if (value.type == json_object) return value.u.object.length;
  return 0;
}

template <typename Value>
Value* Child(Value& container, unsigned position) {
  return container.type == json_array ? container.u.array.values[position]
                                      : container.u.object.values[position].value;
}

// Calls enter(value, parent, position) for `top` (parent null) and for each value inside it, and
// leave(container) once a container's last child is done (at once for an empty one).
template <typename Value, typename Enter, typename Leave>
void Walk(Value& top, Enter enter, Leave leave) {
  struct Open {
    Value* container;
    unsigned next;
  };
  std::vector<Open> open;
  Value* value = &top;
  Value* parent = nullptr;
  unsigned position = 0;
  while (value != nullptr) {
    enter(*value, parent, position);
    if (IsContainer(*value)) open.push_back({value, 0});
    value = nullptr;
    while (!open.empty()) {
      Open& last = open.back();
      if (last.next < ChildCount(*last.container)) {
        parent = last.container;
        position = last.next++;
        value = Child(*parent, position);
        break;
      }
      leave(*last.container);
      open.pop_back();
    }
  }
}

}  // namespace fetchling::json
