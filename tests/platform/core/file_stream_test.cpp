/*
 * Checks TFileStream against real files in a temporary folder: creating, seeking, reading back,
 * cutting, and the exceptions for failed calls. Streams whose file is opened again sit in inner
 * blocks, so that the destructor closes the file first.
 */
#include "platform/core/file_stream.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

TEST(FileStream, CreateWriteSeekAndReadBack)
{
    test::temp_dir dir;
    const AnsiString path = dir.file("a.bin").c_str();
    {
        TFileStream f(path, fmCreate);
        EXPECT_EQ(f.Write("hello world", 11), 11);
        EXPECT_EQ(f.Position(), 11);
        // 11 - 5 = 6, the w of world, so the next write replaces five bytes in place and the size
        // stays 11.
        EXPECT_EQ(f.Seek(-5, soFromEnd), 6);
        f.WriteBuffer("WORLD", 5);
        EXPECT_EQ(f.Size(), 11);
    }
    TFileStream f(path, fmOpenRead | fmShareDenyWrite);
    char buf[16] = {};
    // Read may return fewer bytes than asked; the zeroed buffer ends the string.
    EXPECT_EQ(f.Read(buf, 16), 11);
    EXPECT_STREQ(buf, "hello WORLD");
    EXPECT_EQ(f.Read(buf, 4), 0);
    f.SetPosition(2);
    // Nine bytes are left from position 2; ReadBuffer gives all ten or raises.
    EXPECT_THROW(f.ReadBuffer(buf, 10), EReadError);
    EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);  // opened for reading only
}

TEST(FileStream, CreateTruncatesAndOpenFailuresRaise)
{
    test::temp_dir dir;
    const AnsiString path = dir.file("b.bin").c_str();
    {
        TFileStream f(path, fmCreate);
        f.WriteBuffer("12345", 5);
    }
    {
        TFileStream f(path, fmCreate);
        EXPECT_EQ(f.Size(), 0);
    }
    EXPECT_THROW(TFileStream(dir.file("missing").c_str(), fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(dir.file("no/such/folder").c_str(), fmCreate), EFCreateError);
    EXPECT_THROW(TFileStream(dir.path().c_str(), fmOpenRead), EFOpenError);
}

TEST(FileStream, SetSizeCutsAndReadWriteMode)
{
    test::temp_dir dir;
    const AnsiString path = dir.file("c.bin").c_str();
    {
        TFileStream f(path, fmCreate);
        f.WriteBuffer("abcdef", 6);
    }
    TFileStream f(path, fmOpenReadWrite);
    f.SetSize(3);
    EXPECT_EQ(f.Size(), 3);
    // Moves to the new end, so Z becomes the fourth byte.
    f.Seek(0, soFromEnd);
    f.WriteBuffer("Z", 1);
    f.SetPosition(0);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 8), 4);
    EXPECT_STREQ(buf, "abcZ");
    EXPECT_THROW(f.Seek(-1, soFromBeginning), EStreamError);
}

}  // namespace
