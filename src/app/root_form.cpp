#include "app/root_form.h"

#include <cstdio>
#include <memory>

#include "app/accessors.h"
#include "app/app_services_impl.h"
#include "app/clipboard.h"
#include "app/paint_app.h"
#include "app/program_cursors.h"
#include "app/script_registry.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"

namespace paint {

std::function<TMenuItem*(TMenuItem* menu, int x, int y)> popup_menu_runner;
std::function<void()> idle_observer;
std::function<c_paint_app*()> application_factory;
std::vector<AnsiString> command_line_files;
TMainForm* main_form = nullptr;

HDC main_form_dc() { return main_form ? main_form->canvas_handle() : nullptr; }

TMainForm::TMainForm(TComponent* owner) : TForm(owner)
{
    SetCaption("MainForm");
    BorderStyle = bsNone;
    SetBounds(0, 0, 8, 5);
    OnCreate = [this](TObject*) { FormCreate(); };
    OnDestroy = [this](TObject*) { FormDestroy(); };
    main_form = this;
}

TMainForm::~TMainForm()
{
    // The class library's destroy event would come after this object is
    // gone: run the handler while it is still a TMainForm.
    OnDestroy = nullptr;
    FormDestroy();
    if (main_form == this)
        main_form = nullptr;
}

void TMainForm::FormCreate()
{
    recent_paths = new TStringList();
    // The services go in before the application exists and come out after
    // it is gone, so that nothing reaches a half-made or deleted object.
    services_impl = new app_services_impl();
    previous_services = install_services(services_impl);
    c_paint_app* app = application_factory ? application_factory() : new c_paint_app();
    the_application = app;
    // The handlers go in before init: a window that init opens already
    // finds its idle and key routing.
    Application->OnIdle = [this](TObject*, bool& done) { on_idle(done); };
    Application->OnMessage = [this](MSG& msg, bool& handled) { on_message(msg, handled); };
    Application->OnActivate = [](TObject*) {};
    Application->OnDeactivate = [](TObject*) {};
    app->init();
    load_program_cursors();
}

void TMainForm::FormDestroy()
{
    if (Application) {
        Application->OnIdle = nullptr;
        Application->OnMessage = nullptr;
    }
    delete the_application;
    the_application = nullptr;
    install_services(previous_services);
    delete services_impl;
    services_impl = nullptr;
    delete recent_paths;
    recent_paths = nullptr;
    delete layer_popup;
    layer_popup = nullptr;
}

void TMainForm::on_idle(bool& done)
{
    if (Visible())
        Hide();
    // The application's idle pass keeps the image windows' pages and titles
    // up to date and runs the deferred work.
    if (the_application)
        the_application->idle(done);
    if (idle_observer)
        idle_observer();
}

void TMainForm::on_message(MSG& msg, bool& handled)
{
    // Alt and Alt+Space go to the key routing, never to a menu bar or the
    // system menu; in the script console they stay with its focused control,
    // as every key there does.
    if (msg.message == WM_SYSKEYDOWN && (msg.wParam == 18 || msg.wParam == 32) &&
        !is_script_console_window(msg.hwnd)) {
        route_key_down(int(msg.wParam), ssAlt);
        handled = true;
    }
}

void TMainForm::WndProc(TMessage& message)
{
    if (message.Msg == WM_DESTROYCLIPBOARD && the_application) {
        release_clip_object(*the_application);
        return;
    }
    TForm::WndProc(message);
}

void TMainForm::popup_layer_menu(const std::vector<Layer*>& layers, int x, int y)
{
    // The previous popup lives until now, so its click was dispatched.
    delete layer_popup;
    layer_popup = new TMenuItem(nullptr);
    layer_pick.clear();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        auto* item = new TMenuItem(nullptr);
        item->Caption = layers[i]->name;
        item->Tag = int(i);
        item->OnClick = [this, item](TObject*) { on_layer_item_click(item); };
        layer_popup->Add(item);
        layer_pick.push_back(layers[i]);
    }
    TMenuItem* chosen = popup_menu_runner ? popup_menu_runner(layer_popup, x, y) : nullptr;
    if (chosen)
        chosen->Click();
}

void TMainForm::on_layer_item_click(TMenuItem* item)
{
    if (item->Tag < 0 || std::size_t(item->Tag) >= layer_pick.size())
        return;
    Layer* layer = layer_pick[std::size_t(item->Tag)];
    Pic* picture = layer->picture();
    if (picture && picture->current_layer() != layer)
        picture->set_current_layer(layer);
}

namespace {

// The exception display also writes the text to standard error.
void show_failure(const AnsiString& text)
{
    if (Application) {
        Exception shown(text);
        Application->ShowException(shown);
    } else {
        std::fprintf(stderr, "fubopaint: %s\n", text.c_str());
    }
}

}  // namespace

int run_program(int argc, char** argv)
{
    command_line_files.clear();
    for (int i = 1; i < argc; ++i)
        command_line_files.emplace_back(argv[i]);
    Application->Initialize();
    Application->Title = "FuboPaint";
    Application->ShowMainForm = false;
    TMainForm* form = nullptr;
    int status = 0;
    try {
        Application->CreateForm(form);
        Application->Run();
    } catch (Exception& e) {
        show_failure(e.Message);
        status = 1;
    } catch (std::exception& e) {
        show_failure(e.what());
        status = 1;
    }
    if (status != 0 && the_application)
        the_application->start_failed = true;
    delete form;
    return status;
}

}  // namespace paint
