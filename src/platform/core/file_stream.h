// TFileStream: the class library's stream over one open file. Create and
// open modes, Read/Write returning the byte count, ReadBuffer/WriteBuffer
// raising on a short transfer, Seek from the start, the current position or
// the end, and the size.
#pragma once

#include <cstdint>

#include "platform/core/ansi_string.h"
#include "platform/core/exception.h"
#include "platform/core/win_types.h"

// Open modes. fmCreate makes a new file (an existing one is truncated) open
// for reading and writing; the share flags are accepted and have no effect.
constexpr WORD fmCreate = 0xFF00;
constexpr WORD fmOpenRead = 0x0000;
constexpr WORD fmOpenWrite = 0x0001;
constexpr WORD fmOpenReadWrite = 0x0002;
constexpr WORD fmShareCompat = 0x0000;
constexpr WORD fmShareExclusive = 0x0010;
constexpr WORD fmShareDenyWrite = 0x0020;
constexpr WORD fmShareDenyRead = 0x0030;
constexpr WORD fmShareDenyNone = 0x0040;

enum TSeekOrigin { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };


class TFileStream {
public:
    // Raises EFCreateError or EFOpenError when the file cannot be made or opened.
    TFileStream(const AnsiString& file_name, WORD mode);
    virtual ~TFileStream();
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    // Transfer up to count bytes; the result is the number moved (0 at the
    // end of the file or on an error).
    int Read(void* buffer, int count);
    int Write(const void* buffer, int count);
    // As Read and Write, but anything short of count raises EReadError or
    // EWriteError.
    void ReadBuffer(void* buffer, int count);
    void WriteBuffer(const void* buffer, int count);

    // Moves the position; returns the new one. A position before the start
    // raises EStreamError.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin);
    std::int64_t Position() const;
    void SetPosition(std::int64_t position) { Seek(position, soFromBeginning); }
    std::int64_t Size() const;
    // Cuts or extends the file to size bytes.
    void SetSize(std::int64_t size);
    // Asks the system to put the written bytes on the disk. False on failure.
    bool FlushToDisk();

    const AnsiString& FileName() const { return file_name_; }

private:
    AnsiString file_name_;
    int fd_ = -1;
};
