/*
 * Creates the image windows, puts document views into their tabs, and closes views and windows
 * after asking about changed pictures. The manager's windows list holds the open windows; a
 * detached one moves to closed_windows and is deleted only by delete_pending, since the closing
 * may have started in that window's own OnClose. Closing runs in two steps: the query functions
 * ask and can refuse, then close_window and close_all_windows take the tabs away without asking.
 * The free functions at the end act through ui_mgr or active_image_window and do nothing while the
 * one they need is null.
 */
#include "ui/window_manager.h"

#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_values.h"
#include "foundation/streams/file_names.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/vcl/application.h"

namespace paint {

c_ui_mgr* ui_mgr = nullptr;
c_image_window* active_image_window = nullptr;
// Number of the window that takes the next added view, or -1 for the active one. It holds for one
// view: add_view sets it back to -1.
int next_view_window = -1;

namespace {

// window_key(1, "visible") gives "main_form[1].visible".
AnsiString window_key(int index, const char* name) { return "main_form[" + AnsiString(index) + "]." + name; }

int layout_int(const AnsiString& key, int fallback)
{
    c_config_file* file = get_layout_config();
    return file ? file->get_int(key, fallback) : fallback;
}

// Window 0 of the tabbed mode stays open while the program runs.
bool detaches_when_empty(const c_image_window* window) { return !menu_in_image_windows || window->index != 0; }

}  // namespace

std::function<c_image_window*(int index)> image_window_factory = [](int index) {
    return new c_image_window(Application, index);
};

// While this is empty, start() opens no menu window and MenuForm stays null.
std::function<c_menu_window*()> menu_window_factory;
c_menu_window* MenuForm = nullptr;

c_image_window::c_image_window(TComponent* owner, int index) : TForm(owner), index(index)
{
    SetCaption("FuboPaintForm");
    SetBounds(0, 0, 800, 600);
    pages = new TFPPages(this);
    pages->SetParent(this);
    pages->SetAlign(alClient);
    OnActivate = [this](TObject*) {
        if (ui_mgr) ui_mgr->set_active_window(this);
    };
    // Window 0 of the tabbed mode is the program's main window: closing it
    // asks about every picture and ends the program. Any other window asks
    // about its own pictures and closes alone.
    OnCloseQuery = [this](TObject*, bool& can_close) {
        if (!ui_mgr) return;
        // Saved during the query, while this window is still in the manager's list; once detached
        // it would be left out of the saved layouts.
        if (c_config_file* file = get_layout_config()) ui_mgr->save_window_layouts(file);
        if (detaches_when_empty(this))
            ui_mgr->query_close_window(this, can_close);
        else
            ui_mgr->query_exit(can_close);
    };
    OnClose = [this](TObject*, TCloseAction&) {
        if (!ui_mgr) return;
        if (detaches_when_empty(this))
            ui_mgr->close_window(this);
        else
            ui_mgr->close_all_windows();
    };
}

c_image_window::~c_image_window()
{
    // The services were given the address of a member of this window, so it must be taken back
    // before the window's memory goes.
    if (idle_registered_) services().remove_idle_handler(&idle_handler);
}

void c_image_window::register_idle_handler()
{
    if (idle_registered_) return;
    idle_handler.kind = 3;
    services().add_idle_handler(&idle_handler);
    idle_registered_ = true;
}

// A picture that is no Pic, or has no current layer, leaves the brackets empty. With a layer named
// "ink" the title ends in "  (ink) - FuboPaint".
AnsiString c_image_window::title_text() const
{
    i_document_view* view = pages->shown_view;
    CPicture* picture = view ? view->picture() : nullptr;
    if (!picture) return "FuboPaint";
    AnsiString layer_name;
    if (auto* pic = dynamic_cast<Pic*>(picture))
        if (Layer* layer = pic->current_layer()) layer_name = layer->name;
    return get_picture_title(picture, true) + "  (" + layer_name + ") - FuboPaint";
}

void c_image_window::on_idle()
{
    const AnsiString title = title_text();
    // The caption is set only when it differs, so idle passes with nothing new leave the window
    // alone.
    if (title != Caption()) SetCaption(title);
}

void c_image_window::restore_geometry()
{
    // Without a layout file every key reads its default.
    c_config_file empty;
    c_config_file* file = get_layout_config();
    pages->load_layout(file ? file : &empty, index);
}

void c_image_window::save_geometry(c_config_file* file)
{
    // A detached window has open cleared and no longer writes its layout.
    if (open) pages->save_layout(file, index);
}

void c_image_window::load_geometry(c_config_file* file) { pages->load_layout(file, index); }

TFPTab* c_image_window::find_tab_of_view(const i_document_view* view) const
{
    const int i = pages->find_view_tab(view);
    return i < 0 ? nullptr : pages->tabs[i];
}

// Gives the first match in strip order; page tabs have no view and are passed over.
TFPTab* c_image_window::find_tab_of_picture(CPicture* picture) const
{
    for (TFPTab* tab : pages->tabs)
        if (tab->view && tab->view->picture() == picture) return tab;
    return nullptr;
}

c_ui_mgr::~c_ui_mgr()
{
    delete_pending();
    if (ui_mgr == this) ui_mgr = nullptr;
}

void c_ui_mgr::start()
{
    // With a separate menu window and no "start" key in the layout, no image window opens here;
    // add_view makes one when the first view arrives.
    if (menu_in_image_windows || layout_int(window_key(0, "start"), -1) != -1) create_image_window(-1);
    if (!menu_in_image_windows && menu_window_factory) {
        MenuForm = menu_window_factory();
        if (MenuForm) {
            MenuForm->build_menu();
            MenuForm->restore_position();
            MenuForm->Show();
        }
    }
    const int files = services().command_line_count();
    for (int i = 0; i < files; ++i) {
        // A file that fails to open is reported and start-up goes on with
        // the next one.
        try {
            services().open_file(get_long_path(services().command_line_arg(i)));
        } catch (Exception& e) {
            Application->ShowException(e);
        } catch (std::exception& e) {
            Exception shown(e.what());
            Application->ShowException(shown);
        }
    }
    if (files > 0 && active_image_window) active_image_window->SetFocus();
    if (notebook_mode_flag) return;
    // close_all_windows writes these keys: 1 for a window that still had page tabs open. Notebook
    // mode has returned before this and reopens none.
    for (int i = 1; i <= 2; ++i)
        if (layout_int(window_key(i, "visible"), 0) != 0) create_image_window(-1);
}

// A negative index takes the first free number. The window is made active before Show, so an
// OnActivate raised by it finds nothing to change and set_active_window leaves the services'
// active view as it was.
c_image_window* c_ui_mgr::create_image_window(int index)
{
    if (index < 0) index = first_free_window_index();
    c_image_window* window = image_window_factory(index);
    window->index = index;
    window->build_menu();
    active_image_window = window;
    windows.push_back(window);
    window->restore_geometry();
    window->Show();
    window->register_idle_handler();
    return window;
}

c_image_window* c_ui_mgr::set_active_window(c_image_window* window)
{
    if (window != active_image_window) {
        active_image_window = window;
        // Passing null only clears the active window; the services' active view is not touched.
        if (window) services().set_active_view(window->pages->shown_view);
    }
    return window;
}

void c_ui_mgr::add_view(i_document_view* view)
{
    c_image_window* window;
    if (next_view_window == -1) {
        window = active_image_window ? active_image_window : create_image_window(-1);
    } else {
        const int index = next_view_window;
        // Cleared before the window is looked up or made, so the request serves this view alone.
        // With 3 requested and no window 3 open, window 3 is created.
        next_view_window = -1;
        window = find_window(index);
        if (!window) window = create_image_window(index);
    }
    window->pages->add_view_tab(view);
}

c_image_window* c_ui_mgr::find_window(int index) const
{
    for (c_image_window* w : windows)
        if (w->index == index) return w;
    return nullptr;
}

// Numbers of closed windows are used again: with 0 and 2 open this gives 1. The search stops at
// 10000.
int c_ui_mgr::first_free_window_index() const
{
    int index = 0;
    while (index < 10000 && find_window(index)) ++index;
    return index;
}

c_image_window* c_ui_mgr::find_window_of_view(const i_document_view* view) const
{
    for (c_image_window* w : windows)
        if (w->find_tab_of_view(view)) return w;
    return nullptr;
}

// Only hides the window and moves it to the other list, because its own event handler may still be
// running. delete_pending deletes it later.
void c_ui_mgr::detach_window(c_image_window* window)
{
    windows.remove(window);
    closed_windows.push_back(window);
    window->Hide();
    window->open = false;
    if (active_image_window == window) active_image_window = nullptr;
}

// The paint:: prefix is needed: the plain name would find this method and call it without end.
void c_ui_mgr::query_save_picture(CPicture* picture, bool& ok) { paint::query_save_picture(picture, ok); }

void c_ui_mgr::query_close_window(c_image_window* window, bool& ok)
{
    TFPPages* pages = window->pages;
    // The pictures whose every view lies in this window, in tab order.
    ptrvector<CPicture> pictures;
    for (TFPTab* tab : pages->tabs) {
        if (!tab->view) continue;
        CPicture* picture = tab->view->picture();
        if (pictures.contains(picture)) continue;
        int here = 0;
        for (TFPTab* t : pages->tabs) here += t->view && t->view->picture() == picture ? 1 : 0;
        // A picture with one view here and another in a second window counts 1 against 2 and is
        // left out, as it stays open after this window closes.
        if (here == services().count_views_of_picture(picture)) pictures.push_back(picture);
    }
    for (CPicture* picture : pictures) {
        if (!ok) break;
        if (!picture_has_changes(picture)) continue;
        for (TFPTab* tab : pages->tabs)
            if (tab->view && tab->view->picture() == picture) {
                // Brings the picture into view before the question about it is asked.
                pages->activate_tab(tab, false);
                break;
            }
        query_save_picture(picture, ok);
    }
}

// Asks nothing, so the close query must have run first. The loop relies on remove_tab taking the
// tab out of pages->tabs, and the view is read from the tab before that.
void c_ui_mgr::close_window(c_image_window* window)
{
    TFPPages* pages = window->pages;
    while (pages->tabs.size() > 0) {
        TFPTab* tab = pages->tabs.back();
        i_document_view* view = tab->view;
        pages->remove_tab(tab);
        if (view) services().close_view(view);
    }
    if (detaches_when_empty(window)) detach_window(window);
    // detach_window has already done this for a detached window; the line matters for window 0 of
    // the tabbed mode, which stays in the list.
    if (active_image_window == window) active_image_window = nullptr;
    if (windows.size() == 0 && services().hide_ui_flag()) services().show_all_ui();
}

void c_ui_mgr::close_view(i_document_view* view)
{
    bool ok = true;
    // Asks only for the last view of a picture: with two views open, closing one loses nothing.
    if (services().count_views_of_picture(view->picture()) == 1) query_save_picture(view->picture(), ok);
    if (!ok) return;
    c_image_window* window = find_window_of_view(view);
    if (!window) return;
    TFPPages* pages = window->pages;
    // The index cannot be negative here, since find_window_of_view chose this window by finding
    // the view in its tabs.
    pages->remove_tab(pages->tabs[pages->find_view_tab(view)]);
    if (pages->tabs.size() == 0 && detaches_when_empty(window)) detach_window(window);
    services().close_view(view);
}

// Goes through the open pictures of all windows and stops at the first refusal, leaving ok false.
void c_ui_mgr::query_exit(bool& ok)
{
    if (exit_confirmed_) return;
    if (notebook_mode_flag) services().save_notebook_page();
    const int count = services().open_picture_count();
    for (int i = 0; i < count && ok; ++i) {
        CPicture* picture = services().open_picture(i);
        TFPTab* tab = find_tab_of_picture(picture);
        if (tab && picture_has_changes(picture)) tab->pages->activate_tab(tab, false);
        query_save_picture(picture, ok);
    }
    // Remembers the consent, so a further close query, such as one raised by MainForm->Close() in
    // close_all_windows, does not ask again.
    if (ok) exit_confirmed_ = true;
}

void c_ui_mgr::close_all_windows()
{
    if (c_config_file* file = get_layout_config()) {
        for (int i = 1; i <= 2; ++i) {
            c_image_window* window = find_window(i);
            // Tabs without a view are pages: 3 tabs of which 2 show views leave 1 page, so the key
            // becomes 1. This must be read before the loop below removes the tabs.
            const bool pages_open = window && window->pages->tabs.size() - window->pages->count_view_tabs() > 0;
            file->set_int(window_key(i, "visible"), pages_open ? 1 : 0);
        }
    }
    // Runs from the end because close_window can take entries out of the list. Looping until the
    // list is empty would not finish in the tabbed mode, where window 0 stays in it.
    for (int i = windows.size() - 1; i >= 0; --i)
        if (i < windows.size()) close_window(windows[i]);
    if (Application && Application->MainForm) Application->MainForm->Close();
}

TFPTab* c_ui_mgr::find_tab_of_picture(CPicture* picture) const
{
    for (c_image_window* w : windows)
        if (TFPTab* tab = w->find_tab_of_picture(picture)) return tab;
    return nullptr;
}

void c_ui_mgr::next_tab()
{
    // Works on the window that holds the current view, which need not be the active window.
    c_image_window* window = find_window_of_view(services().current_view());
    if (!window) return;
    TFPPages* pages = window->pages;
    if (TFPTab* tab = pages->next_tab_of(pages->active_tab)) pages->activate_tab(tab, false);
}

void c_ui_mgr::save_window_layouts(c_config_file* file)
{
    for (c_image_window* w : windows) w->save_geometry(file);
    if (MenuForm) MenuForm->save_position(file);
}

void c_ui_mgr::load_window_layouts(c_config_file* file)
{
    for (c_image_window* w : windows) w->load_geometry(file);
    if (MenuForm) MenuForm->load_position(file);
}

void c_ui_mgr::show_ui_all()
{
    for (c_image_window* w : windows) w->show_ui();
}

void c_ui_mgr::hide_ui_all()
{
    for (c_image_window* w : windows) w->hide_ui();
}

// Must not run inside an event handler of a closed window or a detached control, as it deletes
// them. Each window leaves the list before its deletion, so the list never holds a dead pointer.
void c_ui_mgr::delete_pending()
{
    detached_controls().delete_pending();
    while (closed_windows.size() > 0) {
        c_image_window* window = closed_windows.back();
        closed_windows.erase(closed_windows.size() - 1);
        delete window;
    }
}

void create_ui_mgr()
{
    // The pointer is set before start() runs, because add_view_to_window and the window handlers
    // do nothing while it is null, and start() already opens windows and files.
    ui_mgr = new c_ui_mgr;
    ui_mgr->start();
}

void delete_ui_mgr()
{
    delete ui_mgr;
    ui_mgr = nullptr;
}

bool has_active_image_window() { return active_image_window != nullptr; }

bool active_window_has_page(int page_id)
{
    return active_image_window && active_image_window->pages->find_page_tab(page_id) >= 0;
}

void add_view_to_window(i_document_view* view)
{
    if (ui_mgr) ui_mgr->add_view(view);
}

void close_active_view()
{
    if (!ui_mgr) return;
    if (i_document_view* view = services().current_view()) ui_mgr->close_view(view);
}

// The text lasts until the window's on_idle next runs, which puts title_text() back if the caption
// differs.
void set_active_window_caption(const AnsiString& text)
{
    if (active_image_window) active_image_window->SetCaption(text);
}

void set_view_window_cursor(i_document_view* view, int cursor)
{
    if (!ui_mgr) return;
    if (c_image_window* window = ui_mgr->find_window_of_view(view)) window->Cursor = cursor;
}

void open_image_window()
{
    if (ui_mgr) ui_mgr->create_image_window(-1);
}

void open_page_in_active_window(int page_id)
{
    if (active_image_window) active_image_window->pages->open_page(page_id);
}

void toggle_tab_strip()
{
    c_image_window* window = active_image_window;
    if (!window) return;
    TFPPages* pages = window->pages;
    pages->tab_visible = pages->tab_visible ? 0 : 1;
    // The strip, the panels and the pages are all laid out again after the switch, and the new
    // state is then written to the layout file at once if there is one.
    pages->layout_strip();
    pages->layout_panels();
    pages->layout_pages();
    if (c_config_file* file = get_layout_config()) window->save_geometry(file);
}

bool is_tab_strip_visible(const c_image_window* window) { return window && window->pages->tab_visible != 0; }

i_document_view* get_window_active_view(const c_image_window* window)
{
    return window ? window->pages->shown_view : nullptr;
}

}  // namespace paint
