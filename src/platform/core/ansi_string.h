// AnsiString: the program's byte string. It holds UTF-8 text (the platform's
// encoding) and offers the class library's 1-based operations.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class AnsiString {
public:
    AnsiString() = default;
    AnsiString(const char* s) : s_(s ? s : "") {}
    AnsiString(const char* s, int length) : s_(s ? std::string(s, length > 0 ? length : 0) : std::string()) {}
    AnsiString(std::string s) : s_(std::move(s)) {}
    AnsiString(std::string_view s) : s_(s) {}
    AnsiString(char c) : s_(1, c) {}
    explicit AnsiString(int value);
    explicit AnsiString(unsigned int value);
    explicit AnsiString(long long value);
    explicit AnsiString(double value);

    const char* c_str() const { return s_.c_str(); }
    char* data() { return s_.data(); }
    int Length() const { return static_cast<int>(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    void SetLength(int length) { s_.resize(length > 0 ? static_cast<std::size_t>(length) : 0); }

    // 1-based character access, as in the class library.
    char operator[](int index) const { return s_.at(static_cast<std::size_t>(index - 1)); }
    char& operator[](int index) { return s_.at(static_cast<std::size_t>(index - 1)); }

    // Count bytes starting at the 1-based index; out-of-range parts are cut.
    AnsiString SubString(int index, int count) const;
    // 1-based position of the first occurrence, 0 when absent.
    int Pos(const AnsiString& sub) const;
    AnsiString& Insert(const AnsiString& text, int index);
    AnsiString& Delete(int index, int count);

    AnsiString LowerCase() const;
    AnsiString UpperCase() const;
    AnsiString Trim() const;
    AnsiString TrimLeft() const;
    AnsiString TrimRight() const;

    int ToInt() const;                       // raises EConvertError
    int ToIntDef(int fallback) const;
    double ToDouble() const;                 // raises EConvertError

    AnsiString& operator+=(const AnsiString& other) { s_ += other.s_; return *this; }
    AnsiString& operator+=(const char* other) { s_ += other ? other : ""; return *this; }
    AnsiString& operator+=(char c) { s_ += c; return *this; }

    friend AnsiString operator+(const AnsiString& a, const AnsiString& b) { return AnsiString(a.s_ + b.s_); }
    friend AnsiString operator+(const AnsiString& a, const char* b) { return AnsiString(a.s_ + (b ? b : "")); }
    friend AnsiString operator+(const char* a, const AnsiString& b) { return AnsiString((a ? a : "") + b.s_); }
    friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.s_ == b.s_; }
    friend bool operator==(const AnsiString& a, const char* b) { return a.s_ == (b ? b : ""); }
    friend auto operator<=>(const AnsiString& a, const AnsiString& b) { return a.s_ <=> b.s_; }

    const std::string& str() const { return s_; }
    std::string& str() { return s_; }
    operator std::string_view() const { return s_; }

    // printf-style formatting into a new string.
    static AnsiString Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

private:
    std::string s_;
};

// The text without the blanks and control characters (bytes up to 0x20) on
// either side, as Trim, without a copy.
std::string_view trim_blanks(std::string_view text);

template <>
struct std::hash<AnsiString> {
    std::size_t operator()(const AnsiString& s) const noexcept { return std::hash<std::string>()(s.str()); }
};
