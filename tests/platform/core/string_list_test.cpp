/*
 * Checks a string list through its public calls: text split into lines and joined again, editing
 * and searching, and saving to and loading from files. Each test builds its own list, and those
 * that touch the disk work in a temporary folder of their own, so no test depends on another.
 */
#include "platform/core/string_list.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/core/exception.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

TEST(StringList, TextJoinsWithCrLfAndSetTextSplitsAnyLineEnd)
{
    TStringList list;
    // CR LF, LF and CR each end a line. The last CR LF closes "d" and opens no fifth line, so the
    // count is 4.
    list.SetText("a\r\nb\nc\rd\r\n");
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list[3], "d");
    EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\nd\r\n");
    list.SetText("");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Text(), "");
}

TEST(StringList, EditingAndOutOfRangeIndex)
{
    TStringList list;
    list.Add("Beta");
    list.Add("alpha");
    list.Insert(0, "gamma");
    list.Insert(3, "delta");  // at the end
    EXPECT_EQ(list.IndexOf("ALPHA"), 2);
    list.CaseSensitive = true;
    EXPECT_EQ(list.IndexOf("ALPHA"), -1);
    list.CaseSensitive = false;
    // Case is ignored again here: by byte values "Beta" would come before "alpha".
    list.Sort();
    EXPECT_EQ(list.Text(), "alpha\r\nBeta\r\ndelta\r\ngamma\r\n");
    list.Delete(0);
    EXPECT_EQ(list[0], "Beta");
    // Three lines are left, so 2 is the last index and 3 the first one past the end.
    EXPECT_THROW(list.Strings(3), EStringListError);
    EXPECT_THROW(list.Strings(-1), EStringListError);
    EXPECT_THROW(list.Delete(5), EStringListError);
}

TEST(StringList, SaveThenLoadGivesTheSameLines)
{
    test::temp_dir dir;
    TStringList list;
    // The empty last line is written as a CR LF of its own, and loading must give it back.
    for (const char* line : {"", "にゃーん", "○●◎", "x=1", ""})
        list.Add(line);
    list.SaveToFile(dir.file("t.txt").c_str());
    EXPECT_EQ(test::read_file(dir.file("t.txt")), "\r\nにゃーん\r\n○●◎\r\nx=1\r\n\r\n");
    TStringList again;
    // A line already there shows that loading replaces the list.
    again.Add("old");
    again.LoadFromFile(dir.file("t.txt").c_str());
    EXPECT_EQ(again.Text(), list.Text());
}

TEST(StringList, LoadDecodesCp932LinesOneByOne)
{
    test::temp_dir dir;
    test::write_file(dir.file("mixed.txt"), "utf8=日本\r\nsjis=\x93\xFA\x96\x7B\r\n");
    TStringList list;
    list.LoadFromFile(dir.file("mixed.txt").c_str());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], "utf8=日本");
    EXPECT_EQ(list[1], "sjis=日本");
}

TEST(StringList, FileErrorsRaiseTheClassLibraryErrors)
{
    test::temp_dir dir;
    TStringList list;
    list.Add("keep");
    EXPECT_THROW(list.LoadFromFile(dir.file("missing.txt").c_str()), EFOpenError);
    EXPECT_EQ(list.Count(), 1);  // unchanged
    EXPECT_THROW(list.SaveToFile(dir.file("no/such/folder.txt").c_str()), EFCreateError);
    EXPECT_THROW(list.LoadFromFile(dir.path().c_str()), EFOpenError);  // a folder
}

TEST(StringList, FailedSaveLeavesTheOldFile)
{
    test::temp_dir dir;
    std::string path = dir.file("keep.txt");
    test::write_file(path, "old\r\n");
    // The temporary beside the target cannot be made when a folder of that
    // name is in the way.
    std::filesystem::create_directory(path + ".~tmp");
    TStringList list;
    list.Add("new");
    EXPECT_THROW(list.SaveToFile(path.c_str()), EFCreateError);
    EXPECT_EQ(test::read_file(path), "old\r\n");
}

}  // namespace
