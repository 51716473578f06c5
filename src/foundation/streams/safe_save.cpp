#include "foundation/streams/safe_save.h"

#include <cstdio>
#include <unistd.h>

#include "foundation/streams/file_names.h"

namespace {

// Copies the bytes of from into a new file to; false on any failure.
bool copy_file_bytes(const AnsiString& from, const AnsiString& to)
{
    try {
        TFileStream in(from, fmOpenRead);
        TFileStream out(to, fmCreate);
        char block[65536];
        for (;;) {
            int got = in.Read(block, sizeof block);
            if (got <= 0)
                break;
            out.WriteBuffer(block, got);
        }
        return out.FlushToDisk();
    } catch (const Exception&) {
        return false;
    }
}

bool exists(const AnsiString& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

c_write_stream_temp::c_write_stream_temp(const AnsiString& target)
    : target_path(target), working_path(temp_file_name(target)), stream(nullptr)
{
    stream = new c_write_stream(new TFileStream(working_path, fmCreate));
}

c_write_stream_temp::~c_write_stream_temp() { delete stream; }

bool c_write_stream_temp::commit()
{
    if (!stream)
        return false;
    bool written = true;
    try {
        stream->flush();
        written = stream->file_stream()->FlushToDisk();
    } catch (const Exception&) {
        written = false;
    }
    delete stream;
    stream = nullptr;
    if (!written)
        return false;

    if (exists(target_path)) {
        // The backup gets the previous bytes while the target keeps its
        // name: a hard link when the file system has them, else a copy.
        const AnsiString backup = backup_file_name(target_path);
        ::unlink(backup.c_str());
        if (::link(target_path.c_str(), backup.c_str()) != 0 && !copy_file_bytes(target_path, backup))
            ::unlink(backup.c_str());
    }
    // One rename replaces the old file with the new one.
    return std::rename(working_path.c_str(), target_path.c_str()) == 0;
}
