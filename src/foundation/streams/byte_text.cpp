/*
 * Supplies scratch memory, on the heap only from 256 bytes up, and turns raw bytes into strings,
 * null input giving an empty one.
 */
#include "foundation/streams/byte_text.h"

c_string_mem::c_string_mem(int n)
{
    if (n >= 256) {
        heap = new char[std::size_t(n) + 1];
        data = heap;
    } else {
        data = inner;
    }
}

AnsiString bytes_to_str(const void* bytes, int n)
{
    if (n <= 0 || !bytes)
        return AnsiString();
    return AnsiString(std::string(static_cast<const char*>(bytes), std::size_t(n)));
}

char last_char(const AnsiString& s) { return s.IsEmpty() ? 0 : s.str().back(); }
