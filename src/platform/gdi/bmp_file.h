// Reading BMP files (1, 4, 8, 16, 24 and 32 bits, uncompressed or with bit
// fields, 8 and 4 bits also run-length coded) into DIB sections: 32-bit
// files stay 32-bit, the rest become 24-bit. Every size and offset is
// checked against the data.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/gdi_object.h"

namespace platform {

// Null with a reason in *error for a damaged or unsupported file.
HBITMAP read_bmp(const std::vector<BYTE>& data, std::string* error);

// Takes a BMP file's pixels a row at a time, for readers that keep them
// elsewhere than in one DIB. Each call returns null to go on, or a reason
// to stop.
class bmp_row_reader {
public:
    virtual ~bmp_row_reader() = default;
    // Once, before any row: the size, the bits of each row given (32 for a
    // 32-bit file: blue, green, red and the fourth byte; 24 for the rest:
    // blue, green, red), and for a 32-bit file whether any pixel's fourth
    // byte is not 0.
    virtual const char* begin(int width, int height, int bits, bool fourth_byte_used) = 0;
    // Row y counted from the top. Each row comes once, in the file's order:
    // the bottom row first, unless the file is stored top-down.
    virtual const char* row(int y, const BYTE* pixels) = 0;
};

// The bytes of a BMP file by position: all in memory, or read from a file
// a piece at a time.
class bmp_bytes {
public:
    virtual ~bmp_bytes() = default;
    virtual std::size_t size() const = 0;
    // length bytes from offset, valid until the next call; null when the
    // file does not hold them or they cannot be read.
    virtual const BYTE* at(std::size_t offset, std::size_t length) = 0;
};

// Reads the file's rows into the reader, holding at most one row of its
// own; the pixels are those read_bmp gives. Null when every row was given,
// else the reason (the reader's own, or the file's damage, which may come
// after some rows were given).
const char* read_bmp_rows(bmp_bytes& bytes, bmp_row_reader& reader);
const char* read_bmp_rows(const BYTE* data, std::size_t size, bmp_row_reader& reader);
// The same from a file on disk, read a row at a time (the run-length data
// of a coded file whole), so that the file is never held whole either.
// *opened (when given) tells whether the file could be opened at all.
const char* read_bmp_file_rows(const std::string& path, bmp_row_reader& reader, bool* opened = nullptr);
HBITMAP load_bmp_file(const std::string& path, std::string* error);

}  // namespace platform
