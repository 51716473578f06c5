#include "foundation/settings/config_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/core/exception.h"
#include "platform/core/keyboard_state.h"
#include "platform/core/string_list.h"
#include "platform/core/text_encoding.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

using paint::c_config_file;

// The entries of a file as "key=value" lines, in key order.
std::string dump(const c_config_file& file)
{
    std::string out;
    for (const auto* item : file.items())
        out += "[" + item->key.str() + "]=[" + item->value.str() + "]\n";
    return out;
}

TEST(ConfigFile, ParseRules)
{
    c_config_file file;
    for (const char* line : {
             "key = value",       // blanks around "=": key trimmed, value keeps its blank
             "#comment=1",        // comment: only column 0 counts
             " #not=comment",
             "a=b=c",             // split at the first "="
             "no equals sign",    // ignored
             "=empty key",
             "\ttab\t=\tx",       // control characters trimmed from the key only
             "dup=1",
             "dup=2",             // the last one wins
             "",
         })
        file.parse_line(line);
    EXPECT_EQ(dump(file),
              "[]=[empty key]\n"
              "[#not]=[comment]\n"
              "[a]=[b=c]\n"
              "[dup]=[2]\n"
              "[key]=[ value]\n"
              "[tab]=[\tx]\n");
}

TEST(ConfigFile, KeysSortByPlainBytes)
{
    c_config_file file;
    for (const char* key : {"a", "B", "A", "ab", "日本", "~", "n30430", "n10101"})
        file.set_string(key, "1");
    std::string order;
    for (const auto* item : file.items())
        order += item->key.str() + " ";
    // Upper case before lower case, a prefix before its extensions, bytes
    // of UTF-8 (0x80 and up) after ASCII.
    EXPECT_EQ(order, "A B a ab n10101 n30430 ~ 日本 ");
}

// Keys from a few bytes, so that prefixes meet other keys' prefixes: the
// empty key, a prefix that is a key itself, keys just before and after a
// prefix's range ("a/" < "a." < "a0"), bytes above 0x7F.
std::string random_key(std::mt19937& random)
{
    static const char bytes[] = {'a', 'b', '.', '/', '0', 'A', '\xE3'};
    std::string key;
    const int length = int(random() % 5);
    for (int i = 0; i < length; ++i)
        key += bytes[random() % sizeof bytes];
    return key;
}

TEST(ConfigFile, ManyKeysUnderAPrefix_FindAndSetAsKeyByKey)
{
    std::mt19937 random(61);
    const paint::config_key_less less;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        c_config_file walked, one_by_one;
        for (int i = int(random() % 40); i > 0; --i) {
            const std::string key = random_key(random);
            walked.set_string(key, "old " + key);
            one_by_one.set_string(key, "old " + key);
        }
        const AnsiString prefix = random_key(random);
        std::vector<AnsiString> suffixes;
        for (int i = int(random() % 12); i > 0; --i)
            suffixes.push_back(random_key(random));
        std::sort(suffixes.begin(), suffixes.end(), less);
        suffixes.erase(std::unique(suffixes.begin(), suffixes.end()), suffixes.end());

        std::vector<c_config_file::Item*> found(suffixes.size(), reinterpret_cast<c_config_file::Item*>(1));
        walked.find_items(prefix, suffixes, found);
        for (std::size_t i = 0; i < suffixes.size(); ++i)
            EXPECT_EQ(found[i], walked.find_item(prefix + suffixes[i])) << (prefix + suffixes[i]).str();

        // Some keys are left out; the others set in the walk and one by one.
        std::vector<AnsiString> values(suffixes.size());
        std::vector<AnsiString*> set(suffixes.size(), nullptr);
        for (std::size_t i = 0; i < suffixes.size(); ++i) {
            if (random() % 4 == 0)
                continue;
            values[i] = "new " + std::to_string(i);
            set[i] = &values[i];
            one_by_one.set_value(prefix + suffixes[i], values[i]);
        }
        walked.set_values(prefix, suffixes, set);
        EXPECT_EQ(dump(walked), dump(one_by_one));
    }
}

// Whole files read and written as the program did through a string list,
// a line at a time: the reference for reading lines in place and writing
// the text at once.
void reference_parse(c_config_file& file, const AnsiString& line)
{
    if (line.IsEmpty() || line[1] == '#')
        return;
    const int eq = line.Pos("=");
    if (eq == 0)
        return;
    file.set_value(line.SubString(1, eq - 1).Trim(), line.SubString(eq + 1, line.Length() - eq));
}

std::string random_file_bytes(std::mt19937& random)
{
    static const char* const pieces[] = {"a", "b.n1", "=", "==", " ", "\t", "#", "\r", "\n", "\r\n", "\n\r",
                                         "\xEF\xBB\xBF", "日本", "\x93\xFA", "\xE3\x81", "\x80", "\xFF", "0",
                                         "-12", "2.5", "\x01", "brush[3].tool"};
    std::string bytes;
    for (int i = int(random() % 60); i > 0; --i)
        bytes += pieces[random() % std::size(pieces)];
    return bytes;
}

TEST(ConfigFile, WholeFilesReadAndWriteAsThroughAStringList)
{
    test::temp_dir dir;
    std::mt19937 random(61);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const std::string bytes = random_file_bytes(random);
        test::write_file(dir.file("in.cfg"), bytes);
        c_config_file file, reference;
        ASSERT_TRUE(file.load(dir.file("in.cfg").c_str()));
        TStringList lines;
        lines.LoadFromFile(dir.file("in.cfg").c_str());
        for (int i = 0; i < lines.Count(); ++i)
            reference_parse(reference, lines[i]);
        ASSERT_EQ(dump(file), dump(reference));

        for (bool legacy : {false, true}) {
            file.save(dir.file("out.cfg").c_str(), legacy);
            TStringList saved;
            for (const auto* item : reference.items())
                saved.Add(item->key + "=" + item->value);
            const std::string text = saved.Text().str();
            EXPECT_EQ(test::read_file(dir.file("out.cfg")), legacy ? platform::encode_legacy_text(text) : text);
        }
    }
}

// Files read into entries already there, their lines in key order (as
// saved), shuffled, or with keys again: reading them all at once must give
// what reading them a line at a time gives, and the entries there keep
// their place in memory (the settings controls hold them).
TEST(ConfigFile, LinesReadTogetherAsOneAtATime)
{
    test::temp_dir dir;
    std::mt19937 random(61);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        c_config_file together, one_at_a_time;
        std::vector<std::pair<std::string, c_config_file::Item*>> there;
        for (int i = int(random() % 30); i > 0; --i) {
            const std::string key = random_key(random);
            together.set_string(key, "old");
            one_at_a_time.set_string(key, "old");
        }
        for (const auto* item : together.items())
            there.emplace_back(item->key.str(), together.find_item(item->key));

        // Up to some 9,000 lines, past the point where a batch is merged
        // early; few distinct keys, so most lines repeat one.
        std::vector<AnsiString> lines;
        const int count = round % 10 == 0 ? 9000 : int(random() % 80);
        for (int i = 0; i < count; ++i)
            lines.push_back(random_key(random) + (random() % 8 ? "=" : " ") + std::to_string(i));
        if (round % 3 == 0)
            std::sort(lines.begin(), lines.end(), paint::config_key_less());
        // A file's lines are read as decoded text (keys of bytes that are
        // not UTF-8 are read as CP932).
        const bool from_file = round % 2;
        std::string text;
        for (const AnsiString& line : lines) {
            text += line.str() + "\n";
            one_at_a_time.parse_line(from_file ? platform::decode_text_line(line.str()) : line.str());
        }
        if (from_file) {
            test::write_file(dir.file("in.cfg"), text);
            ASSERT_TRUE(together.load(dir.file("in.cfg").c_str()));
        } else {
            together.parse_lines(lines);
        }
        ASSERT_EQ(dump(together), dump(one_at_a_time));
        for (const auto& [key, item] : there)
            EXPECT_EQ(together.find_item(key), item) << key;
    }
}

TEST(ConfigFile, SaveThenLoadGivesTheSameFile)
{
    test::temp_dir dir;
    test::write_file(dir.file("in.cfg"),
                     "# settings\r\n"
                     "b=2\n"
                     "a = x=y\r"
                     "\n"
                     "b=3\r\n"
                     "name=日本\r\n"
                     "old=\x93\xFA\x96\x7B\r\n");
    c_config_file file;
    ASSERT_TRUE(file.load(dir.file("in.cfg").c_str()));
    EXPECT_TRUE(file.loaded);
    file.save(dir.file("out.cfg").c_str());
    const std::string saved = "a= x=y\r\nb=3\r\nname=日本\r\nold=日本\r\n";
    EXPECT_EQ(test::read_file(dir.file("out.cfg")), saved);

    c_config_file again;
    ASSERT_TRUE(again.load(dir.file("out.cfg").c_str()));
    EXPECT_EQ(dump(again), dump(file));
    again.save(dir.file("again.cfg").c_str());
    EXPECT_EQ(test::read_file(dir.file("again.cfg")), saved);
}

TEST(ConfigFile, LoadAddsToWhatIsThereAndMissingFileChangesNothing)
{
    test::temp_dir dir;
    c_config_file file;
    file.set_int("kept", 1);
    file.set_int("replaced", 1);
    EXPECT_FALSE(file.load(dir.file("missing.cfg").c_str()));
    EXPECT_FALSE(file.loaded);
    EXPECT_EQ(file.count(), 2);
    test::write_file(dir.file("f.cfg"), "replaced=2\nnew=3\n");
    EXPECT_TRUE(file.load(dir.file("f.cfg").c_str()));
    EXPECT_EQ(dump(file), "[kept]=[1]\n[new]=[3]\n[replaced]=[2]\n");
}

TEST(ConfigFile, TypedAccess)
{
    c_config_file file(830);  // the tag has no effect
    EXPECT_EQ(file.get_int("missing", 7), 7);
    EXPECT_DOUBLE_EQ(file.get_double("missing", 1.5), 1.5);
    EXPECT_EQ(file.get_string("missing", "d"), "d");
    EXPECT_EQ(file.find_item("missing"), nullptr);

    file.set_value("n", "12");
    EXPECT_EQ(file.get_int("n", 0), 12);
    file.set_int("i", -40);
    file.set_double("d", 72.0);
    file.set_double("third", 1.0 / 3);
    file.set_bool("b", true);
    file.set_string("s", " text ");
    EXPECT_EQ(file.get_string("i", ""), "-40");
    EXPECT_EQ(file.get_string("d", ""), "72");
    EXPECT_EQ(file.get_string("third", ""), "0.333333333333333");
    EXPECT_EQ(file.get_string("b", ""), "1");
    EXPECT_TRUE(file.get_bool("b", false));
    EXPECT_EQ(file.get_string("s", ""), " text ");

    // A found item stays valid and shows the key's current text.
    c_config_file::Item* item = file.find_item("i");
    file.set_int("i", 5);
    EXPECT_EQ(item->value, "5");
}

TEST(ConfigFile, MalformedNumbersRaiseAndChangeNothing)
{
    c_config_file file;
    file.set_value("bad", "12x");
    file.set_value("comma", "1,5");
    EXPECT_THROW(file.get_int("bad", 0), EConvertError);
    EXPECT_THROW(file.get_double("comma", 0), EConvertError);
    EXPECT_EQ(file.get_string("bad", ""), "12x");

    int value = 4;
    EXPECT_THROW(file.exchange_int("bad", value), EConvertError);
    EXPECT_EQ(value, 4);
}

TEST(ConfigFile, ExchangeFollowsTheDirectionFlag)
{
    c_config_file file;
    int value = 9;
    file.write_direction = 1;
    file.exchange_int("x", value);
    EXPECT_EQ(file.get_string("x", ""), "9");

    file.write_direction = 0;
    value = 0;
    file.exchange_int("x", value);
    EXPECT_EQ(value, 9);
    file.exchange_int("absent", value);  // keeps the current value
    EXPECT_EQ(value, 9);
}

TEST(ConfigFile, NullSafeForms)
{
    EXPECT_EQ(config_get_int(nullptr, "k", 3), 3);
    EXPECT_DOUBLE_EQ(config_get_double(nullptr, "k", 2.5), 2.5);
    EXPECT_EQ(config_get_string(nullptr, "k", "d"), "d");
    config_set_int(nullptr, "k", 1);
    config_set_double(nullptr, "k", 1);
    config_set_string(nullptr, "k", "v");

    c_config_file file;
    config_set_int(&file, "k", 1);
    config_set_double(&file, "d", 0.25);
    config_set_string(&file, "s", "v");
    EXPECT_EQ(config_get_int(&file, "k", 0), 1);
    EXPECT_DOUBLE_EQ(config_get_double(&file, "d", 0), 0.25);
    EXPECT_EQ(config_get_string(&file, "s", ""), "v");
}

class DisplayText : public ::testing::Test {
protected:
    void SetUp() override { platform::clear_key_states(); }
    void TearDown() override { platform::clear_key_states(); }
};

TEST_F(DisplayText, FirstEntryAloneThenFiveALine)
{
    c_config_file file;
    for (int i = 1; i <= 7; ++i)
        file.set_int(AnsiString("k") + AnsiString(i), i);
    EXPECT_EQ(file.to_display_text(),
              "k1=1\r\n"
              "k2=2|k3=3|k4=4|k5=5|k6=6\r\n"
              "k7=7\r\n");
    c_config_file empty;
    EXPECT_EQ(empty.to_display_text(), "");
    c_config_file six;
    for (int i = 1; i <= 6; ++i)
        six.set_int(AnsiString("k") + AnsiString(i), i);
    EXPECT_EQ(six.to_display_text(), "k1=1\r\nk2=2|k3=3|k4=4|k5=5|k6=6\r\n");
}

TEST_F(DisplayText, ShiftWrapsLinesAsQuotedLiterals)
{
    c_config_file file;
    for (int i = 1; i <= 7; ++i)
        file.set_int(AnsiString("k") + AnsiString(i), i);
    platform::set_key_state(16, true);
    EXPECT_EQ(file.to_display_text(),
              "\"k1=1\"\r\n"
              "\"|k2=2|k3=3|k4=4|k5=5|k6=6\"\r\n"
              "\"|k7=7\"\r\n");
}

}  // namespace
