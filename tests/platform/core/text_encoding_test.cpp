#include "platform/core/text_encoding.h"

#include <random>
#include <string_view>

#include <gtest/gtest.h>

namespace {

using platform::decode_text_line;
using platform::decode_text_lines;

// "日本" in CP932 and in UTF-8.
const std::string nihon_cp932 = "\x93\xFA\x96\x7B";
const std::string nihon_utf8 = "日本";

TEST(TextEncoding, RecognisesWellFormedUtf8)
{
    struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"plain ascii", true},
        {nihon_utf8, true},
        {"\xF0\x9F\x8E\xA8", true},    // U+1F3A8
        {nihon_cp932, false},
        {"\xC0\xAF", false},           // overlong "/"
        {"\xED\xA0\x80", false},       // surrogate
        {"\xF4\x90\x80\x80", false},   // above U+10FFFF
        {"\xE6\x97", false},           // cut off
        {"\x80", false},               // stray continuation byte
        // Long ASCII runs, passed eight bytes at a time, before and after
        // a character or a bad byte at every offset within a word.
        {"0123456789abcdef" + nihon_utf8 + "0123456789", true},
        {"0123456" + nihon_utf8, true},
        {"01234567\xE6\x97", false},
        {"0123456789abcde\x80", false},
        {"0123456789abcdef\x93", false},
        {std::string(40, 'a') + "\xE6\x97" + std::string(40, 'b'), false},
        {std::string(31, 'a') + nihon_utf8 + std::string(64, 'b'), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::is_valid_utf8(c.bytes), c.valid) << c.bytes;
}

TEST(TextEncoding, FileMixingUtf8AndCp932DecodesEachLine)
{
    // A UTF-8 file into which one CP932 line was pasted, and a UTF-8 line
    // with half-width katakana: each line must come out as its own encoding
    // says, so saving the file back changes nothing but the CP932 line.
    std::string file = "key=" + nihon_utf8 + "\r\n" + "old=" + nihon_cp932 + "\n" + "kana=ｱﾝﾁ\r" + "last";
    auto lines = decode_text_lines(file);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "key=日本");
    EXPECT_EQ(lines[1], "old=日本");
    EXPECT_EQ(lines[2], "kana=ｱﾝﾁ");
    EXPECT_EQ(lines[3], "last");
}

TEST(TextEncoding, Cp932ExtensionsAndHalfWidthKanaDecode)
{
    // Half-width katakana (single bytes), a circled digit and the wave dash
    // of the Windows code page.
    EXPECT_EQ(decode_text_line("\xB1\xDD\xC1"), "ｱﾝﾁ");
    EXPECT_EQ(decode_text_line("\x87\x40"), "①");
    EXPECT_EQ(decode_text_line("\x81\x60"), "～");
}

TEST(TextEncoding, BytesOfNeitherEncodingBecomeReplacementCharacters)
{
    // 0x81 0x20 is a lead byte with a bad trail; the blank survives.
    EXPECT_EQ(decode_text_line("a\x81 b"), "a\xEF\xBF\xBD b");
    EXPECT_EQ(decode_text_line("end\x93"), "end\xEF\xBF\xBD");
}

TEST(TextEncoding, LineEndsAndByteOrderMark)
{
    struct {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"\n\n", {"", ""}},
        {"\xEF\xBB\xBFx=1\n", {"x=1"}},
        {"a\r", {"a"}},
        {"\r", {""}},
        {"\r\r\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {"\r\n\n", {"", ""}},
        {"a\rb\rc\n", {"a", "b", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_text_lines(c.bytes), c.lines) << c.bytes;
}

// The line split as a byte-by-byte walk: CR, LF and CR LF each end a line;
// the text after the last end is a line when it is not empty.
std::vector<std::string> reference_lines(std::string_view bytes)
{
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    std::vector<std::string> lines;
    std::size_t start = 0, i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.push_back(decode_text_line(bytes.substr(start, i - start)));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = ++i;
    }
    if (start < bytes.size())
        lines.push_back(decode_text_line(bytes.substr(start)));
    return lines;
}

TEST(TextEncoding, RandomLineEndsSplitAsAByteWalk)
{
    // Texts of a few letters, line ends of every kind close together and
    // far apart, a character and CP932 bytes.
    const std::string pieces[] = {"a", "key=1", "\r", "\n", "\r\n", "0123456789", "日", "\x93\xFA", "\xEF\xBB\xBF"};
    std::mt19937 random(61);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1), count(0, 30);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        for (std::size_t n = count(random); n > 0; --n)
            bytes += pieces[piece(random)];
        ASSERT_EQ(decode_text_lines(bytes), reference_lines(bytes)) << testing::PrintToString(bytes);
    }
}

TEST(TextEncoding, LegacyTextIsCp932WhenEveryCharacterFits)
{
    std::string layer = platform::encode_legacy_text("レイヤー1");
    EXPECT_NE(layer, "レイヤー1");
    EXPECT_EQ(decode_text_line(layer), "レイヤー1");
    EXPECT_EQ(platform::encode_legacy_text(nihon_utf8), nihon_cp932);
    EXPECT_EQ(platform::encode_legacy_text("abc"), "abc");
    // An emoji has no CP932 form: the text stays UTF-8.
    EXPECT_EQ(platform::encode_legacy_text("日本\xF0\x9F\x8E\xA8"), "日本\xF0\x9F\x8E\xA8");
}

}  // namespace
