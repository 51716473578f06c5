// The fuzz input as a file with the extension a reader picks its format by:
// one file per process, rewritten for every input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

inline std::string fuzz_input_file(const char* extension, const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/fp_fuzz_" + std::to_string(getpid()) + extension;
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}
