// Safe save: the format writer writes a new file under a temporary name
// beside the target; commit swaps it in.
//
// The target name always names a whole file: the new file replaces the old
// one in one rename, and the ".bak" file keeps the previous bytes. A save
// that fails (the writer throws or reports failure, or commit cannot write
// everything) leaves the old target as it was; the partial file keeps its
// temporary name.
#pragma once

#include "foundation/streams/binary_stream.h"

class c_write_stream_temp {
public:
    // Creates the working file anew (target + ".fptmp") and opens a stream
    // on it. Errors of the file stream (EFCreateError) reach the caller.
    explicit c_write_stream_temp(const AnsiString& target);
    // Closes the stream if still open; renames nothing.
    virtual ~c_write_stream_temp();
    c_write_stream_temp(const c_write_stream_temp&) = delete;
    c_write_stream_temp& operator=(const c_write_stream_temp&) = delete;

    // Flushes and closes the stream, keeps the previous target as the backup
    // and renames the working file over the target. False when anything of
    // that failed; the target then holds what it held before.
    bool commit();

    // The stream for the format writer; null after commit.
    c_write_stream* get_stream() const { return stream; }

    AnsiString target_path;
    AnsiString working_path;
    c_write_stream* stream;
};
