// Runs a test against a temporary program folder (with an empty config/
// folder in it), restored afterwards.
#pragma once

#include <filesystem>

#include "platform/core/program_folder.h"
#include "support/temp_dir.h"

namespace test {

class program_folder_scope {
public:
    program_folder_scope()
    {
        std::filesystem::create_directories(dir_.path() + "/config");
        platform::set_program_folder(dir_.path().c_str());
    }
    ~program_folder_scope() { platform::set_program_folder(""); }
    program_folder_scope(const program_folder_scope&) = delete;
    program_folder_scope& operator=(const program_folder_scope&) = delete;

    const std::string& path() const { return dir_.path(); }
    std::string config(const std::string& name) const { return dir_.path() + "/config/" + name; }

private:
    temp_dir dir_;
};

}  // namespace test
