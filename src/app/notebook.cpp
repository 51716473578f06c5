/*
 * Turns between the pages of a note, each kept on disk as a PSD file and opened when visited.
 * go_to_page does the central work: it saves the page being left if it changed, exports its web
 * copies, opens or creates the target and then closes the old page's views. c_note supplies the
 * paths and the HTML, while open_note and close_note carry the current and last page from one
 * session to the next through the main config. A note should be left through go_to_page before
 * close_note, since close_note saves no picture.
 */
#include "app/notebook.h"

#include <algorithm>
#include <cstdio>

#include "app/accessors.h"
#include "app/paint_app.h"
#include "foundation/app_globals.h"
#include "foundation/command_ids.h"
#include "foundation/settings/config_file.h"
#include "foundation/settings/setting_values.h"
#include "formats/raster_files.h"
#include "image/document/pic_history.h"
#include "image/document/picture.h"
#include "platform/core/file_functions.h"
#include "platform/core/string_list.h"
#include "ui/window_manager.h"

namespace paint {

namespace {

AnsiString quoted(const AnsiString& text) { return "\"" + text + "\""; }

void write_lines(const AnsiString& path, const std::vector<AnsiString>& lines)
{
    TStringList list;
    for (const AnsiString& line : lines)
        list.Add(line);
    try {
        list.SaveToFile(path);
    } catch (const Exception&) {
        // A web copy that cannot be written does not stop the page turn.
    }
}

}  // namespace

// ---- the note ----

c_note::c_note(const AnsiString& note_name, const AnsiString& note_folder, int last)
    : pages(page_count), name(note_name), folder(note_folder), last_page(last)
{
    for (int i = 0; i < page_count; ++i) {
        pages[std::size_t(i)].index = i;
        pages[std::size_t(i)].note = this;
    }
}

AnsiString c_note::page_number(int index)
{
    char text[16];
    std::snprintf(text, sizeof text, "%03d", index);
    return text;
}

AnsiString c_note::page_path(int index) const { return folder + "/" + name + "_" + page_number(index) + ".psd"; }

AnsiString c_note::web_page_path(int index) const
{
    return folder + "/html/" + name + "_" + page_number(index) + ".html";
}

AnsiString c_note::web_image_path(int index) const
{
    return folder + "/html/" + name + "_" + page_number(index) + ".jpg";
}

AnsiString c_note::thumbnail_path(int index) const
{
    return folder + "/thumbnail/" + name + "_" + page_number(index) + "s.jpg";
}

void c_note::write_web_page(int index) const
{
    std::vector<AnsiString> lines = {"<html><head><title></title></head><body>"};
    // Page 0 has no page before it, so it gets no "prev" link.
    if (index > 0)
        lines.push_back("<a href=" + quoted(name + "_" + page_number(index - 1) + ".html") + ">prev</a>");
    lines.push_back("<a href=" + quoted(name + "_" + page_number(index + 1) + ".html") + ">next</a><br>");
    lines.push_back("<img src=" + quoted(name + "_" + page_number(index) + ".jpg") + ">");
    lines.push_back("</body></html>");
    write_lines(web_page_path(index), lines);
}

void c_note::write_thumbnail_index() const
{
    std::vector<AnsiString> lines = {"<html><head><title>" + name + "</title></head><body>"};
    // last_page is an index and is included: a last_page of 2 lists three pages, 000 to 002. The
    // links are relative to the note's folder, and their target "main" must match the frame name
    // given in write_frameset.
    for (int i = 0; i <= last_page; ++i) {
        lines.push_back("<a href=" + quoted("html/" + name + "_" + page_number(i) + ".html") +
                        " target=" + quoted("main") + ">");
        lines.push_back("<img src=" + quoted("thumbnail/" + name + "_" + page_number(i) + "s.jpg") + "></a>");
    }
    lines.push_back("</body></html>");
    write_lines(folder + "/" + name + ".html", lines);
}

void c_note::write_frameset() const
{
    write_lines(folder + "/index.html",
                {"<html><head><title>" + name + "</title></head>", "<frameset cols=" + quoted("20%,80%") + ">",
                 "<frame name=" + quoted("thumbnail") + " src=" + quoted(name + ".html") +
                     " scrolling=" + quoted("AUTO") + ">",
                 "<frame name=" + quoted("main") + " src=" + quoted("html/" + name + "_000.html") + ">",
                 "</frameset></html>"});
}

// ---- the application's operations ----

void c_paint_app::close_note()
{
    // Stores the position under keys that begin with the note's name, so each note keeps its own.
    // The name is read before the delete, and clearing the pointer is what makes go_to_page and
    // the page commands do nothing afterwards.
    if (!note)
        return;
    c_config_file* config = get_main_config();
    config_set_string(config, "active_note", note->name);
    config_set_int(config, note->name + ".active_page", note->current);
    config_set_int(config, note->name + ".last_page", note->last_page);
    delete note;
    note = nullptr;
}

namespace {

// A note is a folder directly under the program folder: a name that would
// lead elsewhere (a separator, "..", empty) falls back to the default note.
AnsiString safe_note_name(const AnsiString& name)
{
    const std::string& text = name.str();
    if (text.empty() || text == "." || text == ".." || text.find('/') != std::string::npos ||
        text.find('\\') != std::string::npos)
        return "book01";
    return name;
}

}  // namespace

void c_paint_app::open_note(const AnsiString& requested, int page)
{
    const AnsiString name = safe_note_name(requested);
    if (note) {
        // Going to the page already shown saves it if it changed and closes its views without
        // moving elsewhere, which close_note alone would not do.
        go_to_page(note->current);
        close_note();
    }
    c_config_file* config = get_main_config();
    // A page of -1 asks for the page that was active when this note was last closed, or page 0 for
    // a note with no entry.
    if (page == -1)
        page = config_get_int(config, name + ".active_page", 0);
    const AnsiString folder = get_app_dir() + "/" + name;
    if (!DirectoryExists(folder))
        CreateDir(folder);
    // The new note's current is -1, so the go_to_page that follows finds no old page to save or
    // close.
    note = new c_note(name, folder, config_get_int(config, name + ".last_page", 0));
    go_to_page(page);
    note->write_frameset();
}

void c_paint_app::go_to_page(int target)
{
    // This range check is what stops prev_page on page 0 (target -1) and next_page on page 999
    // (target 1000).
    if (!note || target < 0 || target >= c_note::page_count)
        return;
    const int old = note->current;
    c_page* old_page = old >= 0 ? &note->pages[std::size_t(old)] : nullptr;
    // The picture may have been closed by other means since the page was opened. Its pointer is
    // therefore looked up in open_pictures before pic_is_unmodified reads through it; the order of
    // these tests matters.
    if (old_page && get_active_picture() && old_page->picture && open_pictures.contains(old_page->picture) &&
        !pic_is_unmodified(old_page->picture)) {
        for (const char* sub : {"/html", "/thumbnail"})
            if (!DirectoryExists(note->folder + sub))
                CreateDir(note->folder + sub);
        CPicture* picture = old_page->picture;
        write_picture(picture, note->page_path(old));
        // The setting is a percentage and the sizes are truncated: at 50, a width of 1001 gives
        // 500. The thumbnail is an eighth of each side, so 1000 gives 125.
        const double scale = notebook_html_scale / 100.0;
        save_raster_image_scaled(note->web_image_path(old), picture, int(picture->width * scale),
                                 int(picture->height * scale));
        save_raster_image_scaled(note->thumbnail_path(old), picture, picture->width / 8, picture->height / 8);
        // The index already covers the page being saved, because last_page was raised to at least
        // that page when it was opened.
        note->write_thumbnail_index();
        note->write_web_page(old);
    }
    note->last_page = std::max(note->last_page, target);
    note->current = target;
    c_page& page = note->pages[std::size_t(target)];
    // When the target is the page already open its picture is set, so nothing is loaded here and
    // the closing step below still applies to it.
    if (!page.picture) {
        const AnsiString path = note->page_path(target);
        if (FileExists(path)) {
            page.picture = open_file(path);
        } else {
            page.picture = new_image(notebook_page_width, notebook_page_height, 72.0, "");
            // The blank page is written at once, so its file exists on the next visit even if
            // nothing is drawn on it.
            if (page.picture)
                write_picture(page.picture, path);
        }
    }
    // The old page's views close and it forgets its picture, also when it
    // is the target: it reopens from its file on the next visit.
    if (old_page) {
        CPicture* picture = old_page->picture;
        // The loop walks a copy because closing a view may change open_views.
        const ptrvector<i_document_view> views = open_views;
        for (i_document_view* view : views) {
            if (view->picture() != picture)
                continue;
            // A view held by a window is closed through the window manager; only one without a
            // window is closed directly.
            if (ui_mgr && ui_mgr->find_window_of_view(view))
                ui_mgr->close_view(view);
            else
                close_view(view);
        }
        old_page->picture = nullptr;
    }
}

void c_paint_app::prev_page()
{
    if (note)
        go_to_page(note->current - 1);
}

void c_paint_app::next_page()
{
    if (note)
        go_to_page(note->current + 1);
}

// ---- commands ----

bool is_note_command(int id) { return id == cmd::next_page || id == cmd::prev_page; }

bool note_command_enabled(int)
{
    // The test is only for an open note, so both commands stay enabled on the first and last page,
    // where go_to_page ignores the step.
    const c_paint_app* app = get_app();
    return app && app->note;
}

void execute_note_command(int id)
{
    c_paint_app* app = get_app();
    if (!app)
        return;
    // Any identifier other than next_page turns back a page, so callers should filter with
    // is_note_command first.
    if (id == cmd::next_page)
        app->next_page();
    else
        app->prev_page();
}

}  // namespace paint
