// The services interface: the one way the engine (foundation, image, brush)
// reaches the application above it. The application implements it and
// installs it at start-up; tests install small fakes. Every operation has a
// harmless default, so a fake overrides only what its test needs.
#pragma once

#include "platform/core/ansi_string.h"

namespace sgui {
class TWinControl2;
class TGraphicControl2;
}  // namespace sgui

namespace paint {

class c_config;
class c_config_file;

class app_services {
public:
    virtual ~app_services() = default;

    // The program folder without a trailing separator.
    virtual AnsiString app_dir() { return AnsiString("."); }

    // Custom controls register in their constructors and unregister in
    // their destructors; the application's idle pass calls their on_idle.
    virtual void register_win_control(sgui::TWinControl2*) {}
    virtual void unregister_win_control(sgui::TWinControl2*) {}
    virtual void register_graphic_control(sgui::TGraphicControl2*) {}
    virtual void unregister_graphic_control(sgui::TGraphicControl2*) {}
};

// The installed services; never null (a default instance stands in).
app_services& services();
// Installs s (null puts the default back). Returns the previous one.
app_services* install_services(app_services* s);

}  // namespace paint
