/*
 * Wraps one POSIX file descriptor: the constructor opens it, the destructor closes it, and
 * transfers in between work at the position the system keeps for it. Read and Write loop over
 * partial transfers and return a count, which ReadBuffer and WriteBuffer turn into an exception
 * when it falls short.
 */
#include "platform/core/file_stream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

AnsiString reason() { return AnsiString(std::strerror(errno)); }

}  // namespace

TFileStream::TFileStream(const AnsiString& file_name, WORD mode) : file_name_(file_name)
{
    // The high byte decides creation, so share flags may be added: 0xFF00 | 0x0040 still creates.
    // The test must come before the low two bits are read, as they are 0 in fmCreate and would
    // mean read-only.
    if (mode == fmCreate || (mode & 0xFF00) == 0xFF00) {
        fd_ = ::open(file_name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd_ < 0)
            throw EFCreateError("Cannot create file \"" + file_name + "\". " + reason());
        return;
    }
    int flags = O_CLOEXEC;
    switch (mode & 0x3) {
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
    }
    fd_ = ::open(file_name.c_str(), flags);
    if (fd_ < 0)
        throw EFOpenError("Cannot open file \"" + file_name + "\". " + reason());
    // A read-only open succeeds on a folder, so the type is checked afterwards. The descriptor is
    // closed by hand because a constructor that throws never reaches the destructor.
    struct stat st;
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw EFOpenError("Cannot open file \"" + file_name + "\". It is a folder");
    }
}

TFileStream::~TFileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int TFileStream::Read(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    char* out = static_cast<char*>(buffer);
    int total = 0;
    // One read may deliver less than asked, so the loop carries on behind the bytes already
    // stored. An interrupting signal retries; end of file or another error stops with the count so
    // far.
    while (total < count) {
        ssize_t got = ::read(fd_, out + total, std::size_t(count - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += int(got);
    }
    return total;
}

int TFileStream::Write(const void* buffer, int count)
{
    if (count <= 0)
        return 0;
    const char* in = static_cast<const char*>(buffer);
    int total = 0;
    while (total < count) {
        ssize_t put = ::write(fd_, in + total, std::size_t(count - total));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        total += int(put);
    }
    return total;
}

void TFileStream::ReadBuffer(void* buffer, int count)
{
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TFileStream::WriteBuffer(const void* buffer, int count)
{
    if (count > 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
    off_t result = ::lseek(fd_, off_t(offset), whence);
    if (result < 0)
        throw EStreamError("Stream seek error");
    return result;
}

std::int64_t TFileStream::Position() const
{
    off_t result = ::lseek(fd_, 0, SEEK_CUR);
    return result < 0 ? 0 : result;
}

std::int64_t TFileStream::Size() const
{
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        return 0;
    return st.st_size;
}

void TFileStream::SetSize(std::int64_t size)
{
    if (size < 0 || ::ftruncate(fd_, off_t(size)) != 0)
        throw EWriteError("Stream write error");
    // ftruncate leaves the position alone. After a cut from 100 to 40 bytes a position of 100
    // moves back to 40, otherwise the next write would leave a gap of zeros.
    if (Position() > size)
        Seek(size, soFromBeginning);
}

bool TFileStream::FlushToDisk() { return ::fsync(fd_) == 0; }
