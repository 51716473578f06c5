#include "platform/core/text_encoding.h"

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
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_text_lines(c.bytes), c.lines) << c.bytes;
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
