/*
 * Saves real files in a scratch folder and reads the results back from disk. A save writes to a
 * temporary name beside the target, and the move to the target name waits for commit. The cases
 * follow that path to its different ends: an existing file replaced with its old bytes kept as
 * backup, a new file, an exception before commit, a commit that fails, and a constructor that
 * throws.
 */
#include "foundation/streams/safe_save.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>

#include "foundation/streams/file_names.h"
#include "support/temp_dir.h"

namespace {

std::string content(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The unnamed stream is closed at the end of the statement, so the bytes are on disk before the
// caller goes on.
void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool exists(const std::string& path) { return std::filesystem::exists(path); }

TEST(SafeSave, ReplacesTheTargetAndKeepsThePreviousBytesAsBackup)
{
    test::temp_dir dir;
    const std::string target = dir.file("pic.psd");
    put(target, "old content");
    put(target + ".bak", "older backup");
    {
        c_write_stream_temp save(target.c_str());
        save.get_stream()->write_string("new");
        // Until commit the target is untouched.
        EXPECT_EQ(content(target), "old content");
        EXPECT_TRUE(save.commit());
        EXPECT_EQ(save.get_stream(), nullptr);
    }
    // write_string puts a four-byte length, low byte first, before the text: 3, 0, 0, 0, then
    // "new". The explicit 7 is needed because a plain literal would end at the first zero byte.
    EXPECT_EQ(content(target), std::string("\x03\0\0\0new", 7));
    EXPECT_EQ(content(target + ".bak"), "old content");
    EXPECT_FALSE(exists(target + ".fptmp"));
}

TEST(SafeSave, NewNameCreatesNeitherTemporaryNorBackup)
{
    test::temp_dir dir;
    const std::string target = dir.file("new.psd");
    {
        c_write_stream_temp save(target.c_str());
        save.get_stream()->write_int(1);
        EXPECT_FALSE(exists(target));  // written under the temporary name
        EXPECT_TRUE(save.commit());
    }
    EXPECT_EQ(content(target).size(), 4u);
    EXPECT_FALSE(exists(target + ".fptmp"));
    EXPECT_FALSE(exists(target + ".bak"));
}

TEST(SafeSave, FailedWriteLeavesTheOldFileAsItWas)
{
    test::temp_dir dir;
    const std::string target = dir.file("pic.psd");
    put(target, "old content");
    try {
        c_write_stream_temp save(target.c_str());
        std::string big(5000, 'x');
        save.get_stream()->write(big.data(), int(big.size()));
        // Unwinding destroys save without a commit, which must close the temporary file but rename
        // nothing.
        throw std::runtime_error("writer failed");  // before commit
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(content(target), "old content");
    EXPECT_FALSE(exists(target + ".bak"));
    EXPECT_EQ(content(temp_file_name(target.c_str()).str()).size(), 5000u);  // the partial file
}

TEST(SafeSave, CommitThatCannotWriteReportsFalseAndKeepsTheTarget)
{
    // /dev/full takes the file's bytes and fails when they are written out;
    // a link beside the target stands in for a full disk.
    if (!exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    test::temp_dir dir;
    const std::string target = dir.file("pic.psd");
    put(target, "old content");
    c_write_stream_temp save(target.c_str());
    delete save.stream;
    // The first stream is deleted before its pointer is overwritten, since nothing else would
    // release it.
    save.stream = new c_write_stream(new TFileStream("/dev/full", fmOpenWrite));
    save.get_stream()->write_string("new");
    EXPECT_FALSE(save.commit());
    EXPECT_EQ(content(target), "old content");
    EXPECT_FALSE(exists(target + ".bak"));
}

TEST(SafeSave, UnwritableFolderRaisesTheFileStreamError)
{
    test::temp_dir dir;
    EXPECT_THROW(c_write_stream_temp(dir.file("missing/pic.psd").c_str()), EFCreateError);
}

}  // namespace
