#include <cstdio>
#include <cstring>

#ifdef FP_HAVE_GTK
#include "platform/backend/gtk/gtk_backend.h"
#endif

#include <memory>
#include <string>

#include "platform/core/command_line.h"
#include "app/platform_hooks.h"
#include "app/root_form.h"
#include "dialogs/register_dialogs.h"
#include "panels/register_panels.h"
#include "platform/user/program_bridge.h"
#include "platform/vcl/application.h"
#include "platform/wintab/wintab_driver.h"
#include "script/script_host.h"

int main(int argc, char** argv)
{
    platform::set_command_line(argc, argv);
    // The application reaches the script host through its registry.
    paint::fas::install_script_registry();
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("fubopaint %s\n", FP_VERSION);
        return 0;
    }
#ifdef FP_HAVE_GTK
    std::string why;
    std::unique_ptr<platform::backend> desktop = platform::open_gtk_backend(why);
    if (!desktop) {
        std::fprintf(stderr,
                     "fubopaint needs a graphical desktop (an X11 display): %s.\n"
                     "Start it from a desktop session, or set DISPLAY to a running X server.\n",
                     why.c_str());
        return 1;
    }
    platform::install_backend(desktop.get());
    // The desktop's pen events reach the canvas through the tablet driver.
    platform::wintab::install_driver();
    // Other programs (a stroke recorder, an image sender) reach our windows
    // through the bridge; without it the program works alone.
    platform::open_program_bridge();
    // Dialogs, popups and sounds go through the desktop.
    paint::install_platform_hooks();
    // The panels and modal dialogs register with the application before it
    // starts.
    paint::register_panels();
    paint::register_dialogs();
    int status = 0;
    {
        TApplication application;
        status = paint::run_program(argc, argv);
    }
    platform::close_program_bridge();
    platform::install_backend(nullptr);
    return status;
#else
    (void)argv;
    std::fprintf(stderr, "fubopaint %s was built without the desktop (GTK) and cannot show a window.\n", FP_VERSION);
    return 1;
#endif
}
