#include "platform/core/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// One iconv descriptor per direction and thread, opened on first use.
class converter {
public:
    converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~converter()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    converter(const converter&) = delete;
    converter& operator=(const converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

converter& from_cp932()
{
    thread_local converter c("UTF-8", "CP932");
    return c;
}

converter& to_cp932()
{
    thread_local converter c("CP932", "UTF-8");
    return c;
}

const char replacement[] = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

bool is_valid_utf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Settings and brush files are mostly ASCII: such bytes are passed
        // 32 at a time, then 8.
        if (end - p >= 32) {
            std::uint64_t words[4];
            std::memcpy(words, p, sizeof words);
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080u) == 0) {
                p += 32;
                continue;
            }
        }
        if (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if ((word & 0x8080808080808080u) == 0) {
                p += 8;
                continue;
            }
        }
        unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        std::uint32_t code;
        std::uint32_t least;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
            least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
            least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            unsigned t = p[i];
            if ((t & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (t & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

std::string decode_text_line(std::string_view bytes)
{
    if (is_valid_utf8(bytes))
        return std::string(bytes);
    converter& conv = from_cp932();
    std::string out;
    if (!conv.ok()) {
        // Without a CP932 table keep the ASCII and mark everything else.
        for (char c : bytes)
            if (static_cast<unsigned char>(c) < 0x80)
                out += c;
            else
                out += replacement;
        return out;
    }
    conv.reset();
    out.reserve(bytes.size() * 3 / 2 + 4);
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char buffer[256];
    while (in_left > 0) {
        char* dst = buffer;
        std::size_t dst_left = sizeof buffer;
        std::size_t r = iconv(conv.get(), &in, &in_left, &dst, &dst_left);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (r != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // An invalid or cut-off sequence: one replacement for its lead byte,
        // then go on with the next byte.
        out += replacement;
        ++in;
        --in_left;
        conv.reset();
    }
    return out;
}

void for_each_text_line(std::string_view bytes, const std::function<void(std::string_view line)>& visit)
{
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    // A text that is UTF-8 as a whole is so in every line (line ends are
    // ASCII and never inside a character): checked once, not line by line.
    const bool all_utf8 = is_valid_utf8(bytes);
    auto take = [&visit, all_utf8](std::string_view line) {
        if (all_utf8 || is_valid_utf8(line))
            visit(line);
        else
            visit(decode_text_line(line));
    };
    // Line ends are found with memchr, a line at a time: a settings file has
    // thousands of short lines. next_lf is where the next LF is (or the end),
    // kept while CR-only lines are taken before it.
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* start = begin;
    const char* next_lf = nullptr;
    while (start < end) {
        if (!next_lf || next_lf < start) {
            next_lf = static_cast<const char*>(std::memchr(start, '\n', static_cast<std::size_t>(end - start)));
            if (!next_lf)
                next_lf = end;
        }
        const char* cr = static_cast<const char*>(std::memchr(start, '\r', static_cast<std::size_t>(next_lf - start)));
        const char* stop = cr ? cr : next_lf;
        if (stop == end) {
            take(std::string_view(start, static_cast<std::size_t>(end - start)));
            return;
        }
        take(std::string_view(start, static_cast<std::size_t>(stop - start)));
        // CR LF is one line end.
        start = stop + (cr && next_lf != end && cr + 1 == next_lf ? 2 : 1);
    }
}

std::vector<std::string> decode_text_lines(std::string_view bytes)
{
    std::vector<std::string> lines;
    for_each_text_line(bytes, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string decode_text(std::string_view bytes)
{
    std::string out;
    bool first = true;
    for (const std::string& line : decode_text_lines(bytes)) {
        if (!first)
            out += '\n';
        out += line;
        first = false;
    }
    return out;
}

std::string encode_legacy_text(std::string_view utf8)
{
    if (!is_valid_utf8(utf8))
        return std::string(utf8);
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
    if (ascii)
        return std::string(utf8);
    converter& conv = to_cp932();
    if (!conv.ok())
        return std::string(utf8);
    conv.reset();
    std::string out;
    char* in = const_cast<char*>(utf8.data());
    std::size_t in_left = utf8.size();
    char buffer[256];
    while (in_left > 0) {
        char* dst = buffer;
        std::size_t dst_left = sizeof buffer;
        std::size_t r = iconv(conv.get(), &in, &in_left, &dst, &dst_left);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (r == static_cast<std::size_t>(-1) ? errno != E2BIG : r != 0)
            return std::string(utf8);  // a character without an exact CP932 form
    }
    return out;
}

}  // namespace platform
