#include "platform/core/ansi_string.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/core/exception.h"

namespace {

// Without the cast, a platform with signed char would see UTF-8 bytes from 0x80 up as negative and
// trim them as blanks.
bool is_blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Shortest round-trip text of a double, always with "." whatever the locale.
std::string format_double(double value)
{
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out and
    // the error code needs no check.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

// The result points into the caller's bytes and is valid only as long as they are. Text made up of
// blanks gives an empty view.
std::string_view trim_blanks(std::string_view text)
{
    while (!text.empty() && is_blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back()))
        text.remove_suffix(1);
    return text;
}

AnsiString::AnsiString(int value) : s_(std::to_string(value)) {}
AnsiString::AnsiString(unsigned int value) : s_(std::to_string(value)) {}
AnsiString::AnsiString(long long value) : s_(std::to_string(value)) {}
AnsiString::AnsiString(double value) : s_(format_double(value)) {}

AnsiString AnsiString::SubString(int index, int count) const
{
    // Positions before the first character use up part of the count: on "abcdef", index -1 with
    // count 4 becomes index 1 with count 2, giving "ab".
    if (index < 1) {
        count += index - 1;
        index = 1;
    }
    // substr throws when the start lies past the end, so that case returns early; a count that is
    // too long is cut by substr itself.
    if (count <= 0 || index > Length())
        return AnsiString();
    return AnsiString(s_.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}

int AnsiString::Pos(const AnsiString& sub) const
{
    // find would report an empty string at the very start, which would come out as position 1
    // instead of 0.
    if (sub.s_.empty())
        return 0;
    auto at = s_.find(sub.s_);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

AnsiString& AnsiString::Insert(const AnsiString& text, int index)
{
    // An index outside the string is moved to the nearest end: 0 inserts in front, and 9 on "abc"
    // becomes 4, which appends.
    index = std::clamp(index, 1, Length() + 1);
    s_.insert(static_cast<std::size_t>(index - 1), text.s_);
    return *this;
}

AnsiString& AnsiString::Delete(int index, int count)
{
    // Unlike SubString, an index below 1 deletes nothing instead of shortening the count.
    if (index < 1 || index > Length() || count <= 0)
        return *this;
    s_.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
    return *this;
}

// Only ASCII letters change; the bytes of multibyte UTF-8 characters lie above them, so they and
// the length stay as they are.
AnsiString AnsiString::LowerCase() const
{
    std::string out = s_;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return AnsiString(std::move(out));
}

AnsiString AnsiString::UpperCase() const
{
    std::string out = s_;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return AnsiString(std::move(out));
}

AnsiString AnsiString::TrimLeft() const
{
    std::size_t i = 0;
    while (i < s_.size() && is_blank(s_[i]))
        ++i;
    return AnsiString(s_.substr(i));
}

AnsiString AnsiString::TrimRight() const
{
    std::size_t n = s_.size();
    while (n > 0 && is_blank(s_[n - 1]))
        --n;
    return AnsiString(s_.substr(0, n));
}

AnsiString AnsiString::Trim() const { return AnsiString(trim_blanks(s_)); }

int AnsiString::ToInt() const
{
    // Strict, as the class library: optional blanks around, an optional sign,
    // decimal digits or "$"/"0x" hexadecimal; anything else is an error.
    const std::string_view t = trim_blanks(s_);
    const char* p = t.data();
    const char* end = p + t.size();
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    int base = 10;
    if (p < end && *p == '$') {
        base = 16;
        ++p;
    } else if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        // The prefix needs a character after it: a bare "0x" stays decimal, the parse stops at the
        // x and the text is rejected.
        base = 16;
        p += 2;
    }
    // Wider than int so that "-2147483648" can be read as a positive number and then negated; the
    // range check below rejects "$FFFFFFFF", which is 4294967295.
    long long value = 0;
    // from_chars would take a second sign ("--1", "0x-5"): digits must follow.
    bool digit_first = p < end && std::isxdigit(static_cast<unsigned char>(*p));
    auto result = std::from_chars(p, end, value, base);
    if (!digit_first || result.ec != std::errc() || result.ptr != end)
        throw EConvertError("'" + *this + "' is not a valid integer value");
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        throw EConvertError("'" + *this + "' is not a valid integer value");
    return static_cast<int>(value);
}

int AnsiString::ToIntDef(int fallback) const
{
    try {
        return ToInt();
    } catch (const EConvertError&) {
        return fallback;
    }
}

double AnsiString::ToDouble() const
{
    const std::string_view t = trim_blanks(s_);
    const char* p = t.data();
    const char* end = p + t.size();
    // from_chars does not accept a leading plus, so it is skipped here, but not before a minus, so
    // that "+-1" stays an error.
    if (p < end && *p == '+' && end - p > 1 && p[1] != '-')
        ++p;
    double value = 0;
    auto result = std::from_chars(p, end, value);
    if (p == end || result.ec != std::errc() || result.ptr != end)
        throw EConvertError("'" + *this + "' is not a valid floating point value");
    return value;
}

AnsiString AnsiString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf only measures and uses up its argument list, so it works on a copy and
    // leaves args for the second call.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    // A result of zero or a negative error value leaves the string empty. The extra byte in the
    // size is the string's own terminator, which vsnprintf overwrites with another zero.
    if (n > 0)
        std::vsnprintf(out.data(), out.size() + 1, format, args);
    va_end(args);
    return AnsiString(std::move(out));
}
