/*
 * Turns ticked panel boxes into a keyword list and back, and rebuilds the chosen custom window
 * from it. One table ties each keyword to its box and is used for captions, ticking and collecting
 * alike. run_custom_window shows the dialog, and only after a result of 1 hands the keywords to
 * the tool windows.
 */
#include "dialogs/custom_form.h"

#include "app/tool_window_access.h"
#include "foundation/app_globals.h"
#include "foundation/services.h"
#include "foundation/text_utils.h"
#include "ui/setting_binders.h"

namespace paint {

namespace {

// The row order fixes the order of the keywords, while box selects the control, so rows can move
// without touching the layout.
struct panel_row {
    const char* keyword;
    int box;  // index in the layout's creation order
    const char* english;
};

// In the order the result is written.
const panel_row panel_rows[] = {
    {"layer", 3, "layer"},
    {"channel", 12, "channel"},
    {"brush1", 1, "brush"},
    {"brush_set", 2, "brush set"},
    {"color", 0, "color"},
    {"navi", 5, "navigator"},
    {"tool_option", 4, "tool option"},
    {"brush_bitmap", 6, "brush image"},
    {"texture_bitmap", 7, "texture"},
    {"keys", 8, "key"},
    {"text_", 10, "text"},
    {"ruler", 9, "ruler"},
    {"page", 11, "page"},
};

// Must stay equal to the box number in the "page" row.
constexpr int page_box = 11;

}  // namespace

c_create_custom_form::c_create_custom_form()
    : c_gene_form("custom_form"), form_object(std::make_unique<TCreateCustomFormObject>())
{
    form_object->PanelBoxes[page_box]->SetVisible(notebook_mode_flag);
    if (english_ui_flag)
        for (const panel_row& row : panel_rows)
            sgui::set_caption(form_object->PanelBoxes[row.box], row.english);
}

c_create_custom_form::~c_create_custom_form() = default;

void c_create_custom_form::tick_panels(const AnsiString& list)
{
    // The substring test works because no keyword occurs inside another: "text_" is not found in
    // "texture_bitmap", whose fifth letter is u.
    for (const panel_row& row : panel_rows)
        sgui::set_checked(form_object->PanelBoxes[row.box], str_contains(list, row.keyword));
}

void c_create_custom_form::on_window_change()
{
    const int v = form_object->WindowList->value;
    i_tool_window_access* windows = tool_window_access();
    const AnsiString name = "custom" + int_to_str(v);
    // A value outside 1..4, absent window access or a window that does not exist clears every box.
    if (v >= 1 && v <= 4 && windows && windows->window_exists(name))
        tick_panels(windows->panel_keywords(name));
    else
        tick_panels("");
}

int c_create_custom_form::show()
{
    sgui::TMenuList* list = form_object->WindowList;
    // Items are added on each call, so one dialog object serves one run.
    for (int i = 1; i <= 4; ++i)
        list->add_item("custom" + int_to_str(i), i);
    list->on_change = [this](sgui::TMenuList*) { on_window_change(); };
    i_tool_window_access* windows = tool_window_access();
    for (int i = 0; i < 4; ++i) {
        const AnsiString name = "custom" + int_to_str(i + 1);
        if (windows && windows->window_exists(name))
            panels[i] = windows->panel_keywords(name);
    }
    list->set_text("custom1");
    // Ticks custom1's panels directly; if that window does not exist, panels[0] is empty and all
    // boxes are cleared.
    tick_panels(panels[0]);
    const int result = show_modal(form_object->Form);
    if (result == 1) {
        // Emptied first so that nothing of an earlier list remains. Any result other than 1 leaves
        // keywords and window_name as they were.
        keywords = AnsiString();
        for (const panel_row& row : panel_rows)
            if (sgui::is_checked(form_object->PanelBoxes[row.box]))
                keywords += AnsiString(row.keyword) + " ";
        window_name = list->text;
    }
    return result;
}

void run_custom_window()
{
    c_create_custom_form dialog;
    int result;
    {
        c_modal_topmost scope;
        result = dialog.show();
    }
    if (result != 1)
        return;
    i_tool_window_access* windows = tool_window_access();
    if (!windows)
        return;
    // Finds the number from the name, "custom3" giving slot 3; a name that matches none of the
    // four changes nothing.
    for (int slot = 1; slot <= 4; ++slot)
        if (dialog.window_name == "custom" + int_to_str(slot))
            windows->replace_custom_window(slot, dialog.keywords);
}

}  // namespace paint
