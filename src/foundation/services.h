// The services interface: the one way the engine (foundation, image, brush)
// reaches the application above it. The application implements it and
// installs it at start-up; tests install small fakes. Every operation has a
// harmless default, so a fake overrides only what its test needs.
#pragma once

#include "platform/core/ansi_string.h"

namespace paint {

class c_config;
class c_config_file;
class Pic;

class app_services {
public:
    virtual ~app_services() = default;

    // The program folder without a trailing separator.
    virtual AnsiString app_dir() { return AnsiString("."); }

    // Tool globals that the tool cursors depend on.
    // 1 while brush strokes edit the current layer's mask.
    virtual unsigned char layer_mask_edit_flag() { return 0; }
    // The lasso's mode: 1 paint, 2 select.
    virtual int lasso_mode() { return 1; }
    // Set while a temporary-tool binding is active.
    virtual unsigned char temp_tool_binding_flag() { return 0; }

    // Recomposites one tile of a picture (tile column x, row y, change mask).
    virtual void recomposite_tile(Pic* /*pic*/, int /*x*/, int /*y*/, int /*flag*/) {}
};

// The installed services; never null (a default instance stands in).
app_services& services();
// Installs s (null puts the default back). Returns the previous one.
app_services* install_services(app_services* s);

}  // namespace paint
