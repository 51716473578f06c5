/*
 * Checks the file helpers: the name order, the cutting of paths into pieces, the calls that make,
 * rename and delete files and folders, and the reading of a whole file. The first two tests work
 * on text alone; the other two each make a temporary folder and act on real files in it. The
 * helpers tested there report failure as false or -1 rather than by an exception.
 */
#include "platform/core/file_functions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

// Case is folded upwards, which puts _ (95) after Z (90); folded down, it would come before z
// (122). Names equal but for case fall back to bytes, A (65) before a (97), and digits are not
// read as numbers, so 10 precedes 2.
TEST(FileFunctions, FileNamesOrderByLettersInEitherCaseThenByBytes)
{
    // Each row is in order; every earlier name must come before every later
    // one and never the other way round.
    const std::vector<std::vector<std::string>> rows = {
        {"a", "B", "c"},
        {"A", "a", "ab", "AC"},
        {"10", "2", "9"},
        {"Z", "zz~", "_x"},
        {"brush", "brush.png", "Brush2", "brush_a"},
        {"zeta", "\xC3\xA9t\xC3\xA9", "\xE3\x81\x82", "\xE3\x83\x96\xE3\x83\xA9\xE3\x82\xB7"},
    };
    // Also compares a name with itself, where i < j is false: a name must not be less than itself.
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i)
            for (std::size_t j = 0; j < row.size(); ++j)
                EXPECT_EQ(file_name_less(row[i], row[j]), i < j) << row[i] << " / " << row[j];
}

TEST(FileFunctions, PathPieces)
{
    struct {
        const char* path;
        const char* file_path;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/a/b/c.txt", "/a/b/", "/a/b", "c.txt", ".txt"},
        {"/a/b.d/c", "/a/b.d/", "/a/b.d", "c", ""},
        {"c.tar.gz", "", "", "c.tar.gz", ".gz"},
        {"/top", "/", "/", "top", ""},
        {"/a/b/", "/a/b/", "/a/b", "", ""},
        {"/a/.cfg", "/a/", "/a", ".cfg", ".cfg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Keeps the final slash, which ExtractFileDir drops except for the root.
        EXPECT_EQ(ExtractFilePath(c.path), c.file_path);
        EXPECT_EQ(ExtractFileDir(c.path), c.dir);
        EXPECT_EQ(ExtractFileName(c.path), c.name);
        EXPECT_EQ(ExtractFileExt(c.path), c.ext);
    }
    EXPECT_EQ(ChangeFileExt("/a/b.psd", ".png"), "/a/b.png");
    EXPECT_EQ(ChangeFileExt("/a.d/b", ".png"), "/a.d/b.png");
    EXPECT_EQ(ChangeFileExt("/a/b.psd", ""), "/a/b");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a//"), "/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
}

TEST(FileFunctions, FilesAndFolders)
{
    test::temp_dir dir;
    AnsiString root = dir.path().c_str();
    AnsiString file = root + "/f.txt";
    test::write_file(file.c_str(), "abc");

    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(root));  // a folder is not a file
    EXPECT_TRUE(DirectoryExists(root));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_EQ(FileSizeOf(file), 3);
    EXPECT_EQ(FileSizeOf(root + "/none"), -1);

    EXPECT_FALSE(CreateDir(root + "/x/y"));  // parent missing
    EXPECT_TRUE(ForceDirectories(root + "/x/y/"));
    EXPECT_TRUE(DirectoryExists(root + "/x/y"));
    EXPECT_FALSE(CreateDir(root + "/x"));  // exists already
    // Only y goes; x has to stay for the DeleteFile check below.
    EXPECT_TRUE(RemoveDir(root + "/x/y"));

    // Renaming onto an existing name fails and replaces nothing.
    test::write_file((root + "/g.txt").c_str(), "g");
    // POSIX rename replaces an existing target file silently, so RenameFile has to refuse by
    // itself.
    EXPECT_FALSE(RenameFile(file, root + "/g.txt"));
    EXPECT_EQ(test::read_file((root + "/g.txt").c_str()), "g");
    EXPECT_TRUE(RenameFile(file, root + "/h.txt"));
    EXPECT_FALSE(FileExists(file));

    EXPECT_FALSE(DeleteFile(root + "/x"));  // not for folders
    EXPECT_TRUE(DeleteFile(root + "/h.txt"));
    EXPECT_FALSE(DeleteFile(root + "/h.txt"));
}

TEST(FileFunctions, ReadWholeFile_ReadsEveryByteOfAnySize)
{
    // Sizes around the read step and none at all, bytes of every value; a
    // file that says it holds nothing still gives what it holds; a folder
    // and a missing file are refused.
    test::temp_dir dir;
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(4095), std::size_t(65535), std::size_t(65536),
                             std::size_t(65537), std::size_t(200003)}) {
        std::string bytes(size, '\0');
        // The i / 256 term sets neighbouring runs of 256 bytes apart: byte 0 is 0, byte 256 is
        // 33536 + 1, which is 1 as a char.
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = char(i * 131 + i / 256);
        const std::string path = dir.path() + "/f" + std::to_string(size);
        test::write_file(path, bytes);
        // Old content must be replaced, even by that of an empty file.
        std::string read = "left over";
        ASSERT_TRUE(platform::read_whole_file(path.c_str(), read)) << size;
        EXPECT_EQ(read, bytes) << size;
    }
    std::string status;
    ASSERT_TRUE(platform::read_whole_file("/proc/self/status", status));
    EXPECT_NE(status.find("Name:"), std::string::npos);
    std::string none;
    EXPECT_FALSE(platform::read_whole_file(dir.path().c_str(), none));
    EXPECT_FALSE(platform::read_whole_file((dir.path() + "/missing").c_str(), none));
}

}  // namespace
