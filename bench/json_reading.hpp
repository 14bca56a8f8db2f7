// What reading a response's JSON by path costs a game, measured through the host stand-in on a
// response already received: the first reading (the parse and one lookup), a later reading of the
// same path, and the memory the parsed form keeps and the peak while it is made.
#pragma once

#include <string>

#include "fusion_host/instance.hpp"

// Reads `path` of the last response with expression 26 and prints, on one line: the value found,
// the first reading's seconds, a later reading's microseconds, and the memory.
void PrintJsonReadings(fusion_host::Instance& object, const std::u16string& path);
