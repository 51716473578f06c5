/*
 * Passes number and case conversions straight to the class library, and adds a substring test and
 * the removal of a file extension, both leaving their input unchanged.
 */
#include "foundation/text_utils.h"

#include "platform/core/conversions.h"

int str_to_int(const AnsiString& text) { return StrToInt(text); }
double str_to_float(const AnsiString& text) { return StrToFloat(text); }
AnsiString int_to_str(int value) { return IntToStr(value); }
AnsiString int_to_text(int value) { return IntToStr(value); }
AnsiString float_to_str(double value) { return FloatToStr(value); }
AnsiString str_to_lower(const AnsiString& text) { return text.LowerCase(); }

bool str_contains(const AnsiString& text, const AnsiString& part)
{
    // As the class library's search, an empty part is never found.
    return text.Pos(part) > 0;
}

namespace paint {

AnsiString strip_extension(const AnsiString& text)
{
    const std::string s = text.str();
    // Only the last dot counts: "a.b.png" gives "a.b", and ".png" gives an empty string.
    const std::size_t dot = s.rfind('.');
    return dot == std::string::npos ? text : AnsiString(s.substr(0, dot));
}

}  // namespace paint
