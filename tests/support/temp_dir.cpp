/*
 * Creates a uniquely named folder and deletes it with its contents on destruction, ignoring
 * removal errors.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace test {

temp_dir::temp_dir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "fptest-XXXXXX").string();
    // mkdtemp writes the final name into pattern itself.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

temp_dir::~temp_dir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace test
