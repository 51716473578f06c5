// The root form: the class library's main form, never shown. It makes the
// application object and starts it, hooks the idle and message events,
// keeps the recent-file paths of the menus, shows the layer-pick popup, and
// deletes the application when the program ends. run_program is the
// program's entry above main.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/string_list.h"
#include "platform/vcl/application.h"
#include "platform/vcl/menus.h"

namespace paint {

class Layer;
class app_services_impl;
class app_services;

class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* owner);
    ~TMainForm() override;

    void FormCreate();
    void FormDestroy();
    void on_idle(bool& done);
    void on_message(MSG& msg, bool& handled);
    // A popup listing the layers by name; choosing one makes it its
    // picture's current layer.
    void popup_layer_menu(const std::vector<Layer*>& layers, int x, int y);
    void on_layer_item_click(TMenuItem* item);
    HDC canvas_handle() { return Canvas()->Handle(); }
    // The root form's window owns the clipboard: when another program takes
    // it over, the program's own copy goes.
    void WndProc(TMessage& message) override;

    TStringList* recent_paths = nullptr;
    TMenuItem* layer_popup = nullptr;
    std::vector<Layer*> layer_pick;
    app_services_impl* services_impl = nullptr;
    // The services that were installed before the application's (a test's).
    paint::app_services* previous_services = nullptr;
};

// The window system's popup menu: shows the items of menu at the screen
// point and returns the chosen item, or null when dismissed. Without one
// every popup is dismissed.
extern std::function<TMenuItem*(TMenuItem* menu, int x, int y)> popup_menu_runner;

// Makes the application object that the root form starts; tests put in a
// subclass. Without one the root form makes a c_paint_app.
class c_paint_app;
extern std::function<c_paint_app*()> application_factory;

// Called on every idle pass of the root form (benchmarks time start-up by
// the first one).
extern std::function<void()> idle_observer;

// The root form's device context, or the screen's without one.
HDC main_form_dc();
extern TMainForm* main_form;

// The program: makes the root form (which starts the application), runs
// the message loop and tears everything down. An exception that reaches
// here is shown and written to standard error, the settings are left as
// they were, and the result is 1; else 0.
int run_program(int argc, char** argv);
// The files named on the command line of run_program.
extern std::vector<AnsiString> command_line_files;

}  // namespace paint
