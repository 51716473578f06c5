// The menu window: a small stay-on-top window that carries the program's
// menu bar when the image windows carry none (setting::menu_in_image_windows off). It acts
// as the main window: closing it ends the program, minimising it minimises
// the program, and it takes dropped files, keys and the wheel for the
// active view.
#pragma once

#include <memory>

#include "app/main_menu.h"
#include "foundation/services.h"
#include "ui/window_manager.h"

class TMenuBar;

namespace paint {

class TMenuForm : public c_menu_window {
public:
    explicit TMenuForm(TComponent* owner);
    ~TMenuForm() override;

    void build_menu() override;
    // The four "main_form" keys of layout.cfg, or of a layout file.
    void restore_position() override;
    void save_position();
    void save_position(c_config_file* file) override;
    void load_position(c_config_file* file) override;
    void on_idle();

    struct c_idle_handler2 : c_idle_handler {
        explicit c_idle_handler2(TMenuForm* owner) : owner(owner) {}
        void on_idle() override { owner->on_idle(); }
        TMenuForm* owner;
    };

    std::unique_ptr<TFuboMenu> menu;
    TMainMenu* main_menu = nullptr;
    TMenuBar* menu_bar = nullptr;
    // Set by every move or resize; cleared once the place is saved or
    // restored.
    bool geometry_changed = false;
    c_idle_handler2 idle_handler{this};

protected:
    void WndProc(TMessage& message) override;
};

}  // namespace paint
