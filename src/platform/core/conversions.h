// Text and number conversions with the class library's behaviour. Numbers
// are always written and read with "." as the decimal separator, whatever
// the user's locale.
#pragma once

#include "platform/core/ansi_string.h"

AnsiString IntToStr(int value);
AnsiString IntToStr(long long value);

// Strict decimal (or "$"/"0x" hexadecimal) integer; blanks around are
// allowed, anything else raises EConvertError.
int StrToInt(const AnsiString& text);
int StrToIntDef(const AnsiString& text, int fallback);
bool TryStrToInt(const AnsiString& text, int& value);

// Strict floating-point text ("1.5", "-2", "1E-5"); raises EConvertError.
double StrToFloat(const AnsiString& text);
bool TryStrToFloat(const AnsiString& text, double& value);

// General format with up to 15 significant digits: 72.0 gives "72",
// 0.1 gives "0.1", 1e20 gives "1E20", 1.5e-7 gives "1.5E-7".
AnsiString FloatToStr(double value);
