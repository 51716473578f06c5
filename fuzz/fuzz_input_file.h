// The fuzz input as a file with the extension a reader picks its format by:
// one file per process and extension in memory-backed storage, rewritten
// for every input and removed when the process ends.
//
// A run that crashes ends at once, without that clean-up, so its files stay
// behind: every target, when it first writes its input, removes the files
// and folders of fuzz runs whose process is gone. They are named
// fp_fuzz_<pid>... (and fp_fuzz_brush_set_<pid>...) in /dev/shm and /tmp.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unistd.h>

// The process that made a fuzz file or folder, from its name; 0 for a name
// that is not one of ours.
inline pid_t fuzz_file_owner(std::string_view name)
{
    for (std::string_view prefix : {"fp_fuzz_brush_set_", "fp_fuzz_"}) {
        if (name.substr(0, prefix.size()) != prefix)
            continue;
        name.remove_prefix(prefix.size());
        pid_t pid = 0;
        std::size_t digits = 0;
        for (; digits < name.size() && name[digits] >= '0' && name[digits] <= '9' && digits < 9; ++digits)
            pid = pid * 10 + (name[digits] - '0');
        // The process id ends the name or comes before its extension.
        if (digits == 0 || (digits < name.size() && name[digits] != '.'))
            return 0;
        return pid;
    }
    return 0;
}

// Removes what fuzz runs that are no longer running left behind.
inline void remove_files_of_ended_fuzz_runs()
{
    for (const char* folder : {"/dev/shm", "/tmp"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const pid_t owner = fuzz_file_owner(entry.path().filename().native());
            if (owner <= 0 || owner == getpid() || ::kill(owner, 0) == 0 || errno != ESRCH)
                continue;
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

// The input files of this process, removed when it ends.
struct fuzz_files {
    fuzz_files() { remove_files_of_ended_fuzz_runs(); }
    ~fuzz_files()
    {
        for (const std::string& path : paths)
            std::remove(path.c_str());
    }
    std::set<std::string> paths;
};

inline std::string fuzz_input_file(const char* extension, const std::uint8_t* data, std::size_t size)
{
    static fuzz_files files;
    std::string path = "/dev/shm/fp_fuzz_" + std::to_string(getpid()) + extension;
    files.paths.insert(path);
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        // One write of the input, without a buffer block for every run.
        std::setvbuf(f, nullptr, _IONBF, 0);
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}
