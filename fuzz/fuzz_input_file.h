// The fuzz input as a file with the extension a reader picks its format by:
// one file per process in memory-backed storage, rewritten for every input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// The input file, removed when the process ends.
struct fuzz_file {
    std::string path;
    ~fuzz_file() { std::remove(path.c_str()); }
};

inline std::string fuzz_input_file(const char* extension, const std::uint8_t* data, std::size_t size)
{
    static const fuzz_file file{"/dev/shm/fp_fuzz_" + std::to_string(getpid()) + extension};
    if (std::FILE* f = std::fopen(file.path.c_str(), "wb")) {
        // One write of the input, without a buffer block for every run.
        std::setvbuf(f, nullptr, _IONBF, 0);
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return file.path;
}
