/*
 * Checks the file name helpers against real folders made in a temporary directory, along with
 * wildcard matching and two small text utilities. The search tests create files and folders, call
 * find_files with a mask, and compare the names it puts into two separate lists. One of them fixes
 * the order of the listing, while the others sort first or count, so a change of order fails in
 * one place.
 */
#include "foundation/streams/file_names.h"
#include "foundation/string_list.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "foundation/streams/byte_text.h"
#include "support/temp_dir.h"

namespace {

// Sorts by byte value, so ".hidden.bmp" precedes "A.BMP" and capitals precede small letters;
// expected lists have to be written in that order.
std::vector<std::string> sorted(const c_string_list& v)
{
    std::vector<std::string> out;
    for (int i = 0; i < v.count(); ++i)
        out.push_back(v.get_line(i).str());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(FileNames, TemporaryAndBackupNames)
{
    EXPECT_EQ(temp_file_name("a/b.psd"), "a/b.psd.fptmp");
    EXPECT_EQ(backup_file_name("a/b.psd"), "a/b.psd.bak");
}

TEST(FileNames, FullPathResolvesAgainstTheCurrentFolder)
{
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(get_full_path("x.txt"), AnsiString(cwd + "/x.txt"));
    EXPECT_EQ(get_full_path("/a/b/../c/./d"), "/a/c/d");
    // The trailing slash is kept, and an empty name stays empty instead of becoming the current
    // folder.
    EXPECT_EQ(get_full_path("/a/b/"), "/a/b/");
    EXPECT_EQ(get_full_path(""), "");
}

TEST(FileNames, LongPathIsThePathOnDiskOrUnchanged)
{
    test::temp_dir dir;
    std::filesystem::create_directories(dir.file("Sub/Deep"));
    std::ofstream(dir.file("Sub/Deep/File.TXT")) << "x";
    const AnsiString file = dir.file("Sub/Deep/File.TXT").c_str();
    EXPECT_EQ(get_long_path(file), file);
    EXPECT_EQ(get_long_path(AnsiString(dir.file("Sub/Deep/").c_str())), AnsiString(dir.file("Sub/Deep/").c_str()));
    // The Sub part exists but the rest doesn't; the whole path must come back as given, not partly
    // resolved.
    const AnsiString missing = dir.file("Sub/none/x.txt").c_str();
    EXPECT_EQ(get_long_path(missing), missing);
    EXPECT_EQ(get_long_path("/"), "/");
}

TEST(FileNames, FindFilesListsOneLevelCaseInsensitively)
{
    test::temp_dir dir;
    std::filesystem::create_directories(dir.file("folder/inner"));
    std::filesystem::create_directories(dir.file("pics.bmp"));  // a folder that matches the mask
    for (const char* name : {"A.BMP", "b.bmp", "c.png", ".hidden.bmp", "folder/inner.bmp", "noext"})
        std::ofstream(dir.file(name)) << "x";

    c_string_list folders, files;
    find_files(AnsiString((dir.path() + "/*.bmp").c_str()), &folders, &files);
    EXPECT_EQ(sorted(files), (std::vector<std::string>{".hidden.bmp", "A.BMP", "b.bmp"}));
    EXPECT_EQ(sorted(folders), (std::vector<std::string>{"pics.bmp"}));

    // Both lists are emptied between searches, so names left from the previous mask can't satisfy
    // the next check.
    folders.set_text("");
    files.set_text("");
    // Either list may be null when the caller wants only files or only folders.
    find_files(AnsiString((dir.path() + "/*.*").c_str()), &folders, nullptr);
    EXPECT_EQ(sorted(folders), (std::vector<std::string>{"folder", "pics.bmp"}));
    find_files(AnsiString((dir.path() + "/*.*").c_str()), nullptr, &files);
    // The five are the two .bmp files, c.png, .hidden.bmp and noext. The mask *.* therefore also
    // accepts a name without a dot, and folder/inner.bmp is left out because it lies one level
    // down.
    EXPECT_EQ(files.count(), 5);  // "noext" too; never "." or ".."

    files.set_text("");
    find_files(AnsiString((dir.path() + "/missing/*").c_str()), &folders, &files);
    EXPECT_EQ(files.count(), 0);
}

TEST(FileNames, FindFilesListsInNameOrderWhateverTheCreationOrder)
{
    // Created in an order that is neither the name order nor its reverse, so
    // a listing in creation order or in reverse creation order both fail.
    const std::vector<std::string> created = {"m.png",       "B.png", "\xE3\x81\x82.png", "a.png", "z.png",
                                              "\xC3\xA9.png", "_.png", "c.PNG"};
    // This order fits comparing letters as capitals: '_' (0x5F) comes after 'Z' (0x5A), whereas
    // comparing as small letters would put it before 'a' (0x61). The two names outside ASCII
    // follow by their first bytes, C3 and then E3.
    const std::vector<std::string> in_order = {"a.png", "B.png", "c.PNG", "m.png", "z.png", "_.png",
                                               "\xC3\xA9.png", "\xE3\x81\x82.png"};
    test::temp_dir dir;
    for (const std::string& name : created) {
        std::ofstream(dir.file(name)) << "x";
        // The prefix keeps a folder from colliding with the file of the same name, and being equal
        // for all of them it leaves their order unchanged.
        std::filesystem::create_directories(dir.file("d" + name));
    }
    c_string_list folders, files;
    find_files(AnsiString((dir.path() + "/*").c_str()), &folders, &files);
    std::vector<std::string> listed_files, listed_folders, expected_folders;
    for (int i = 0; i < files.count(); ++i)
        listed_files.push_back(files.get_line(i).str());
    for (int i = 0; i < folders.count(); ++i)
        listed_folders.push_back(folders.get_line(i).str());
    for (const std::string& name : in_order)
        expected_folders.push_back("d" + name);
    EXPECT_EQ(listed_files, in_order);
    EXPECT_EQ(listed_folders, expected_folders);
}

TEST(FileNames, WildcardMatch)
{
    struct {
        const char* mask;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "anything", true},     {"*.bmp", "x.BMP", true},  {"*.bmp", "x.bmpx", false},
        {"a?c", "abc", true},        {"a?c", "ac", false},      {"*a*b", "xxaxxb", true},
        {"*a*b", "xxaxxbc", false},  {"", "", true},            {"abc*", "ABC", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wildcard_match(c.mask, c.name), c.match) << c.mask << " " << c.name;
}

TEST(ByteText, BytesLastCharAndScratchMemory)
{
    EXPECT_EQ(bytes_to_str("a\0b", 3).str(), std::string("a\0b", 3));
    EXPECT_EQ(bytes_to_str("abc", -1), "");
    EXPECT_EQ(last_char("dir/"), '/');
    EXPECT_EQ(last_char(""), 0);
    // A request of 255 still fits the built-in array; 256 is the first size that goes to the heap.
    // In both cases data points at the memory in use.
    c_string_mem small(255), large(256);
    EXPECT_EQ(small.heap, nullptr);
    EXPECT_EQ(small.data, small.inner);
    EXPECT_NE(large.heap, nullptr);
    EXPECT_EQ(large.data, large.heap);
}

}  // namespace
