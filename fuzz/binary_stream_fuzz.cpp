// Feeds arbitrary bytes to the stream readers: length-prefixed strings and
// PackBits rows. Bad input must end in an exception, never a crash.
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "foundation/streams/packbits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int fd = memfd_create("fuzz", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    try {
        c_read_stream in(new TFileStream(path.c_str(), fmOpenRead));
        // A row table as PSD keeps it: destination size and packed count,
        // then the packets; strings after.
        const int width = in.read_short() & 0x3FFF;
        const int packed = in.read_short();
        std::vector<unsigned char> row(std::size_t(width) + 1);
        read_packbits(in, row.data(), width, packed);
        for (;;)
            (void)in.read_string();
    } catch (const Exception&) {
    }
    return 0;
}
