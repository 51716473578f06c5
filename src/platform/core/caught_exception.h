// What a catch block that does not pass an exception on tells the developer:
// the exception's text, its reason and where it was raised, and where it was
// caught, as one line of debug output. Nothing is shown to the user.
#pragma once

#include <string>

#include "platform/core/exception.h"

// The line for the exception being handled, caught at the given place.
std::string describe_caught_exception(source_place caught = source_place::current());

// Writes that line to the debug output. Call it inside the catch block; it
// never throws.
void debug_print_caught(source_place caught = source_place::current()) noexcept;
