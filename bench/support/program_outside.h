// What a benchmark of the whole program sets up around it: the headless
// screen installed, the services of a program without an application (for
// the windows that outlive the application object until the class library
// goes), and a program folder of the benchmark's own under the temporary
// folder (fp_NAME_PROCESS), removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <string>

#include "bench/support/paint_scene.h"
#include "foundation/services.h"
#include "platform/backend/headless/headless_backend.h"
#include "tests/support/test_services.h"

namespace paint::bench {

class program_outside {
public:
    // with_config: the folder holds an empty config folder from the start.
    explicit program_outside(const std::string& name, bool with_config = true)
        : previous_(install_screen_and_services(screen, outside_)),
          folder_("fp_" + name, with_config)
    {
    }
    ~program_outside() { install_services(previous_); }
    program_outside(const program_outside&) = delete;
    program_outside& operator=(const program_outside&) = delete;

    std::filesystem::path folder() const { return folder_.path(); }

    platform::headless_backend screen;

private:
    static app_services* install_screen_and_services(platform::headless_backend& screen, app_services& outside)
    {
        screen.install();
        return install_services(&outside);
    }
    test::test_services outside_;
    app_services* previous_;
    program_folder folder_;
};

}  // namespace paint::bench
