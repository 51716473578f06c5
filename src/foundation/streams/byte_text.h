// Small helpers for byte strings: a scratch buffer that keeps short strings
// off the heap, a string from raw bytes and the last byte of a string.
#pragma once

#include "platform/core/ansi_string.h"

// Scratch bytes for n + 1 bytes: the inner array serves n <= 255, a heap
// block larger ones.
class c_string_mem {
public:
    explicit c_string_mem(int n);
    ~c_string_mem() { delete[] heap; }
    c_string_mem(const c_string_mem&) = delete;
    c_string_mem& operator=(const c_string_mem&) = delete;

    char* heap = nullptr;  // null while the inner array is used
    char* data;
    char inner[256];
};

// A string of exactly those n bytes (zero bytes included); n < 0 gives "".
AnsiString bytes_to_str(const void* bytes, int n);

// The last byte of the string; 0 for the empty string.
char last_char(const AnsiString& s);
