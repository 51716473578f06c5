// Text and number conversions used throughout the program. Numbers are
// written and read with "." whatever the user's locale.
#pragma once

#include "platform/core/ansi_string.h"

// Decimal integer text; anything else raises EConvertError.
int str_to_int(const AnsiString& text);
// Floating-point text ("." separator); anything else raises EConvertError.
double str_to_float(const AnsiString& text);
// Decimal text, "-" for negatives. The two names are the same function.
AnsiString int_to_str(int value);
AnsiString int_to_text(int value);
// General format with up to 15 significant digits (72.0 gives "72").
AnsiString float_to_str(double value);
// Lower case; bytes of multi-byte characters are left alone.
AnsiString str_to_lower(const AnsiString& text);
// True when part occurs in text (the text to search comes first). UTF-8 is
// self-synchronising, so a byte search never matches inside a character.
bool str_contains(const AnsiString& text, const AnsiString& part);

namespace paint {
// The text before its last "."; the whole text when it has none.
AnsiString strip_extension(const AnsiString& text);
}  // namespace paint
