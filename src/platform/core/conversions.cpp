#include "platform/core/conversions.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/core/exception.h"

AnsiString IntToStr(int value) { return AnsiString(std::to_string(value)); }
AnsiString IntToStr(long long value) { return AnsiString(std::to_string(value)); }

int StrToInt(const AnsiString& text) { return text.ToInt(); }

int StrToIntDef(const AnsiString& text, int fallback) { return text.ToIntDef(fallback); }

bool TryStrToInt(const AnsiString& text, int& value)
{
    try {
        value = text.ToInt();
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

double StrToFloat(const AnsiString& text)
{
    const std::string_view t = trim_blanks(text.str());
    // The class library writes infinities and NaN as these words, in any case.
    auto is_word = [&t](std::string_view word) {
        if (t.size() != word.size())
            return false;
        for (std::size_t i = 0; i < t.size(); ++i) {
            const char c = t[i] >= 'a' && t[i] <= 'z' ? static_cast<char>(t[i] - 'a' + 'A') : t[i];
            if (c != word[i])
                return false;
        }
        return true;
    };
    if (is_word("INF") || is_word("+INF"))
        return HUGE_VAL;
    if (is_word("-INF"))
        return -HUGE_VAL;
    if (is_word("NAN"))
        return std::nan("");
    // from_chars alone would also take "inf", "infinity" and "nan(...)";
    // only digits, signs, one "." and an exponent are numbers here.
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'E' || c == 'e'))
            throw EConvertError("'" + text + "' is not a valid floating point value");
    return text.ToDouble();
}

bool TryStrToFloat(const AnsiString& text, double& value)
{
    try {
        value = StrToFloat(text);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

AnsiString FloatToStr(double value)
{
    if (std::isnan(value))
        return AnsiString("NAN");
    if (std::isinf(value))
        return AnsiString(value > 0 ? "INF" : "-INF");
    char buffer[64];
    // Same choice of fixed or exponent form as printf's %.15g, but never
    // touched by the locale.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    auto e = text.find('e');
    if (e == std::string::npos)
        return AnsiString(std::move(text));
    // "1e+20" -> "1E20", "1.5e-07" -> "1.5E-7".
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    bool negative = !exponent.empty() && exponent[0] == '-';
    std::size_t digits = exponent.find_first_not_of("+-0");
    std::string magnitude = digits == std::string::npos ? "0" : exponent.substr(digits);
    return AnsiString(mantissa + "E" + (negative ? "-" : "") + magnitude);
}
