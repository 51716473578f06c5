/*
 * Answers with the override when one is set, otherwise with the executable's folder; one lock
 * guards both.
 */
#include "platform/core/program_folder.h"

#include <unistd.h>

#include <climits>
#include <mutex>

#include "platform/core/file_functions.h"

namespace platform {

namespace {

std::mutex folder_lock;
AnsiString override_folder;

AnsiString executable_folder()
{
    char buffer[PATH_MAX + 1];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n > 0) {
        AnsiString dir = ExtractFileDir(AnsiString(buffer, static_cast<int>(n)));
        if (!dir.IsEmpty())
            return dir;
    }
    char cwd[PATH_MAX + 1];
    if (::getcwd(cwd, sizeof cwd))
        return ExcludeTrailingPathDelimiter(AnsiString(cwd));
    return AnsiString(".");
}

}  // namespace

AnsiString program_folder()
{
    std::lock_guard<std::mutex> lock(folder_lock);
    if (!override_folder.IsEmpty())
        return override_folder;
    // Worked out on the first call that finds no override; clearing an override later returns to
    // this same value.
    static const AnsiString folder = executable_folder();
    return folder;
}

void set_program_folder(const AnsiString& folder)
{
    std::lock_guard<std::mutex> lock(folder_lock);
    override_folder = ExcludeTrailingPathDelimiter(folder);
}

}  // namespace platform
