// The whole program with its script host in a temporary program folder:
// files for the script folder, snippets run in modules of their own, and
// test functions through which a snippet reports what it saw.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/document_fixture.h"
#include "app/script_registry.h"
#include "script/script_host.h"

namespace script_test {

class script_fixture : public app_test::document_fixture {
protected:
    void SetUp() override
    {
        document_fixture::SetUp();
        paint::fas::install_script_registry();
    }
    void TearDown() override
    {
        document_fixture::TearDown();
        paint::set_script_registry({});
        said().clear();
    }

    // Starts the program and registers the reporting function.
    void start_with_host()
    {
        start();
        ASSERT_NE(host(), nullptr);
        using namespace AngelScript;
        host()->register_function("void say(string)", asFUNCTION(say));
    }
    paint::fas::f_angel_script* host() { return paint::fas::script_host(); }

    // A file below the program folder's "script" folder.
    void write_script_file(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = folder.path() + "/script/" + name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string script_path(const std::string& name) { return folder.path() + "/script/" + name; }

    // Compiles the code into a new module of its own and runs its main().
    void run_snippet(const std::string& code)
    {
        const AnsiString module = "snippet" + AnsiString(++snippets);
        host()->get_module(module, true)->add_section("snippet.fas", code.c_str());
        host()->run(module, "void main()");
    }
    // The lines the host printed, as std::string.
    std::vector<std::string> printed()
    {
        std::vector<std::string> lines;
        for (const AnsiString& line : host()->printed)
            lines.emplace_back(line.c_str());
        return lines;
    }

    static std::vector<std::string>& said()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static void say(std::string text) { said().push_back(std::move(text)); }

    int snippets = 0;
};

}  // namespace script_test
