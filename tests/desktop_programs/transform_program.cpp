// The whole program on the desktop, which a second after it starts runs the
// free-transform dialog on the active picture (until the command that runs
// it from the menus exists). The desktop test starts it with a picture.
#include <cstdio>
#include <memory>
#include <string>

#include "app/accessors.h"
#include "app/paint_app.h"
#include "app/platform_hooks.h"
#include "app/root_form.h"
#include "image/document/pic.h"
#include "dialogs/register_dialogs.h"
#include "panels/register_panels.h"
#include "platform/backend/gtk/gtk_backend.h"
#include "platform/core/command_line.h"
#include "platform/vcl/application.h"
#include "platform/vcl/timer.h"
#include "platform/wintab/wintab_driver.h"
#include "script/script_host.h"

int main(int argc, char** argv)
{
    platform::set_command_line(argc, argv);
    paint::fas::install_script_registry();
    std::string why;
    std::unique_ptr<platform::backend> desktop = platform::open_gtk_backend(why);
    if (!desktop) {
        std::fprintf(stderr, "no desktop: %s\n", why.c_str());
        return 1;
    }
    platform::install_backend(desktop.get());
    platform::wintab::install_driver();
    paint::install_platform_hooks();
    paint::register_panels();
    paint::register_dialogs();
    int status = 0;
    {
        TApplication application;
        TTimer start(&application);
        start.SetInterval(1000);
        start.SetOnTimer([&](TObject*) {
            start.SetEnabled(false);
            if (paint::c_paint_app* app = paint::get_app(); app && paint::get_active_pic())
                app->free_transform(paint::get_active_pic());
        });
        status = paint::run_program(argc, argv);
    }
    platform::install_backend(nullptr);
    return status;
}
