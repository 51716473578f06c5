/*
 * Builds the floating tool windows and carries their state to and from a layout file. A builder
 * makes a form, gives it hosted objects that fill the whole window or one tab each, and ends with
 * init_layout, which reads the saved keys and shows or hides the window. Those keys are prefixed
 * with the form's name, and missing bounds fall back to the current ones, so a builder sets its
 * fallback size first. Pictures, notifications, idle work and layout calls pass through the form
 * to its hosted objects, which it deletes after saving.
 */
#include "app/tool_form.h"

#include <algorithm>
#include <climits>

#include "app/app_registry.h"
#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "platform/user/system_metrics.h"
#include "platform/vcl/panel.h"
#include "ui/hosted_panels.h"
#include "ui/gdi_utils.h"
#include "ui/side_panels.h"

namespace paint {

namespace {

const char* pick(const char* japanese, const char* english) { return english_ui_flag ? english : japanese; }

// The custom windows' keywords in the order their tabs appear; a keyword
// counts wherever it occurs in the list, so the table fixes the order.
struct tab_keyword {
    const char* keyword;
    const char* japanese;
    const char* english;
};

// Keywords are searched for as substrings, so one must not occur inside another that should stand
// alone. The underscore in text_ keeps texture_bitmap from also making a text tab, and brush1 does
// not occur in brush_set or brush_bitmap.
const tab_keyword custom_keywords[] = {
    {"layer", "ﾚｲﾔｰ", "layer"},
    {"channel", "ﾁｬﾝﾈﾙ", "channel"},
    {"color", "色", "color"},
    {"brush1", "ﾌﾞﾗｼ", "brush"},
    {"brush_set", "ﾌﾞﾗｼｾｯﾄ", "brush set"},
    {"keys", "key", "key"},
    {"page", "page", "page"},
    {"text_", "ﾃｷｽﾄ", "text"},
    {"ruler", "定規", "ruler"},
    {"navi", "ﾅﾋﾞｹﾞｰﾀｰ", "navigator"},
    {"tool_option", "ﾂｰﾙｵﾌﾟｼｮﾝ", "tool option"},
    {"brush_bitmap", "ﾌﾞﾗｼ画像", "brush image"},
    {"texture_bitmap", "ﾃｸｽﾁｬ", "texture"},
};

TToolForm* new_tool_form()
{
    auto* form = new TToolForm(nullptr);
    form->BorderStyle = bsSizeToolWin;
    return form;
}

// A fixed window around one hosted object of the kind, sized to it (the
// given size while nobody makes that kind).
TToolForm* build_single(const char* window_name, const char* japanese, const char* english, const char* kind,
                        int width, int height)
{
    TToolForm* form = new_tool_form();
    form->SetCaption(pick(japanese, english));
    if (i_hosted_panel* object = create_hosted_panel(kind, form, window_name)) {
        form->host(object);
        // Each dimension is decided on its own: a preferred width of 0 with a height of 250 keeps
        // the width passed in and takes 250 for the height.
        if (object->preferred_width() > 0)
            width = object->preferred_width();
        if (object->preferred_height() > 0)
            height = object->preferred_height();
        if (TControl* root = object->root_control())
            root->SetAlign(alClient);
    }
    // This has to come before init_layout, which uses the bounds in force as defaults for keys the
    // layout lacks.
    form->SetBounds(form->Left(), form->Top(), width, height);
    form->init_layout(window_name);
    return form;
}

}  // namespace

bool tool_window_page_tab_allowed() { return notebook_mode_flag; }

TToolForm::TToolForm(TComponent* owner) : TForm(owner)
{
    SetCaption("ToolForm");
    FormStyle = fsStayOnTop;
    BorderStyle = bsSizeToolWin;
    // A window without a saved place opens clear of the screen's top edge,
    // as the window system's default placement does: a window whose top
    // is at the edge folds away as soon as the pointer leaves it.
    SetBounds(default_left, default_top, 289, 306);
    // Keys go to the application's key routing, whichever control has
    // the focus.
    KeyPreview = true;
    OnKeyDown = [](TObject*, WORD& key, TShiftState shift) { route_key_down(key, shift.bits()); };
    OnKeyUp = [](TObject*, WORD& key, TShiftState shift) { route_key_up(key, shift.bits()); };
    // Closing hides the form instead of destroying it, so pointers kept to it stay valid. The flag
    // records a real close, which Hide alone does not.
    OnClose = [this](TObject*, TCloseAction& action) {
        closed = true;
        action = caHide;
    };
}

TToolForm::~TToolForm()
{
    if (!name.IsEmpty()) {
        config_set_int(get_main_config(), name + ".auto_fold", auto_fold ? 1 : 0);
        // Saving comes before the deletes below because save_layout calls into each hosted object.
        save_layout(get_layout_config());
    }
    for (i_hosted_panel* object : hosted_)
        delete object;
    for (tool_tab& t : tabs_)
        delete t.hosted;
}

void TToolForm::WndProc(TMessage& message)
{
    // The base class answers first; the key flags are then added to its result, so whatever it set
    // is kept.
    TForm::WndProc(message);
    if (message.Msg == WM_GETDLGCODE)
        message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB;
}

// ---- the tab strip ----

tool_tab_strip::tool_tab_strip(TToolForm* form) : sgui::TWinControl2(form), form_(form)
{
    focus_on_click = false;
    TabStop = false;
    SetParent(form);
    SetAlign(alTop);
    SetBounds(0, 0, form->ClientWidth(), row_height);
}

// Fills each row from the left and wraps when the next tab would pass the right edge. With a width
// of 100 and three tabs 40 wide, two stand at 0 and 40, the third would end at 120 and moves to x
// 0, y 18, and the strip becomes 36 high.
void tool_tab_strip::arrange()
{
    tab_rects.clear();
    TCanvas* canvas = Canvas();
    const int width = std::max(Width(), 1);
    int x = 0, y = 0;
    for (int i = 0; i < form_->tab_count(); ++i) {
        const int w = canvas->TextWidth(form_->tab(i).caption) + 10;
        // The test for x above 0 lets a tab wider than the strip stand alone on its row without an
        // empty row before it.
        if (x > 0 && x + w > width) {
            x = 0;
            y += row_height;
        }
        tab_rects.push_back(TRect(x, y, x + w, y + row_height));
        x += w;
    }
    const int height = tab_rects.empty() ? 0 : y + row_height;
    // on_resized calls arrange again, so the height is changed just when it differs; a nested run
    // then finds it equal and ends.
    if (height != Height())
        SetBounds(Left(), Top(), Width(), height);
    Invalidate();
}

int tool_tab_strip::tab_at(int x, int y) const
{
    for (std::size_t i = 0; i < tab_rects.size(); ++i) {
        const TRect& r = tab_rects[i];
        // Right and bottom edges are excluded, so with tabs at 0 to 40 and 40 to 80 the point 40
        // belongs to the second alone.
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom)
            return int(i);
    }
    return -1;
}

void tool_tab_strip::on_paint()
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, Width(), Height()));
    canvas->Brush()->SetStyle(bsClear);
    for (std::size_t i = 0; i < tab_rects.size(); ++i) {
        const TRect& r = tab_rects[i];
        if (int(i) == form_->active_tab())
            sgui::draw_raised_frame(canvas, r.Left, r.Top, r.Right, r.Bottom);
        else
            sgui::draw_sunken_frame(canvas, r.Left, r.Top + 2, r.Right, r.Bottom);
        canvas->TextOut(r.Left + 5, r.Top + 3, form_->tab(int(i)).caption);
    }
}

void tool_tab_strip::on_left_down(int x, int y, int)
{
    const int index = tab_at(x, y);
    if (index >= 0 && index != form_->active_tab())
        form_->set_active_tab(index);
}

// ---- tabs ----

tool_tab* TToolForm::add_tab(const AnsiString& keyword, const AnsiString& caption)
{
    if (!strip_)
        strip_ = new tool_tab_strip(this);
    tool_tab t;
    t.keyword = keyword;
    t.caption = caption;
    t.sheet = new TPanel(this);
    t.sheet->SetParent(this);
    t.sheet->SetBevelOuter(bvNone);
    t.sheet->SetAlign(alClient);
    // The new tab is not in tabs_ yet, so the list is empty just for the first one, whose sheet
    // starts visible while later ones start hidden.
    t.sheet->SetVisible(tabs_.empty());
    // The form's name is passed along, so a builder must set it before adding tabs. The result may
    // be null, and the tab then stays empty with a needed size of 0 x 0.
    t.hosted = create_hosted_panel(keyword, t.sheet, name);
    if (t.hosted)
        if (TControl* root = t.hosted->root_control()) {
            // Filling the tab takes the tab's size: the size the object
            // wants is read before.
            t.needed_width = t.hosted->preferred_width() > 0 ? t.hosted->preferred_width() : root->Width();
            t.needed_height = t.hosted->preferred_height() > 0 ? t.hosted->preferred_height() : root->Height();
            root->SetAlign(alClient);
        }
    tabs_.push_back(t);
    if (active_tab_ < 0)
        active_tab_ = 0;
    strip_->arrange();
    // This points into the vector: another add_tab may move the elements and leave it dangling.
    return &tabs_.back();
}

void TToolForm::set_active_tab(int index)
{
    if (index < 0 || index >= tab_count())
        return;
    active_tab_ = index;
    for (int i = 0; i < tab_count(); ++i)
        tabs_[std::size_t(i)].sheet->SetVisible(i == index);
    if (strip_)
        strip_->Invalidate();
    SetCaption(name + " " + tabs_[std::size_t(index)].caption);
}

bool TToolForm::has_tool_option_tab() const
{
    for (const tool_tab& t : tabs_)
        if (t.keyword == "tool_option")
            return true;
    return false;
}

// Takes the largest need in each dimension over the tabs. With a minimum of 100 x 100 and tabs
// needing 180 x 240 and 150 x 300, a one-row strip of 18 gives 180 x 318, if the screen has room.
void TToolForm::size_to_tabs(int min_width, int min_height)
{
    int width = min_width, height = 0;
    for (const tool_tab& t : tabs_) {
        width = std::max(width, t.needed_width);
        height = std::max(height, t.needed_height);
    }
    // The strip's rows follow the width: lay it out at the final width first.
    SetBounds(Left(), Top(), width, Height());
    if (strip_)
        strip_->arrange();
    height = std::max(min_height, height + (strip_ ? strip_->Height() : 0));
    // Room for the window's frame and caption on the screen.
    constexpr int frame_room = 32;
    width = std::min(width, std::max(min_width, GetSystemMetrics(SM_CXSCREEN) - frame_room));
    height = std::min(height, std::max(min_height, GetSystemMetrics(SM_CYSCREEN) - frame_room));
    SetBounds(Left(), Top(), width, height);
}

// The match is on the caption's text, so a layout holding a caption that no tab has leaves the
// active tab as it was.
void TToolForm::activate_tab_by_caption(const AnsiString& caption)
{
    if (caption.IsEmpty())
        return;
    for (int i = 0; i < tab_count(); ++i)
        if (tabs_[std::size_t(i)].caption == caption) {
            // The field is set directly because set_active_tab would also rewrite the window's
            // caption, which a loaded layout leaves alone.
            active_tab_ = i;
            for (int j = 0; j < tab_count(); ++j)
                tabs_[std::size_t(j)].sheet->SetVisible(j == i);
            return;
        }
}

void TToolForm::read_keys(c_config_file* file, bool from_start)
{
    // INT_MIN stands for a missing key, since a stored left edge may well be 0 or negative. Once
    // set, the flag is not cleared by a layout without the key.
    has_place = has_place || config_get_int(file, name + ".form_left", INT_MIN) != INT_MIN;
    const int left = config_get_int(file, name + ".form_left", Left());
    const int top = config_get_int(file, name + ".form_top", Top());
    const int width = config_get_int(file, name + ".form_width", Width());
    const int height = config_get_int(file, name + ".form_height", Height());
    unfolded_left = config_get_int(file, name + ".form_fleft", left);
    unfolded_top = config_get_int(file, name + ".form_ftop", top);
    unfolded_width = config_get_int(file, name + ".form_fwidth", width);
    unfolded_height = config_get_int(file, name + ".form_fheight", height);
    folded = config_get_int(file, name + ".form_fold", folded) != 0;
    auto_fold = config_get_int(file, name + ".form_auto_fold", auto_fold) != 0;
    // A missing key counts as closed, whatever the flag was, so a window that the file does not
    // know ends hidden.
    closed = config_get_int(file, name + ".closed", 1) != 0;
    // The program-wide switch wins at start-up only.
    if (from_start)
        auto_fold = config_get_int(get_main_config(), name + ".auto_fold", 1) != 0;
    SetBounds(left, top, width, height);
    activate_tab_by_caption(config_get_string(file, name + ".active_page", ""));
    for (i_hosted_panel* object : hosted_)
        object->load_layout(file, name);
    for (tool_tab& t : tabs_)
        if (t.hosted)
            t.hosted->load_layout(file, name);
    // At start-up the builder has already loaded the side panel, before measuring its height, so
    // it is loaded here just for later layouts.
    if (side_panel && !from_start) {
        side_panel->load_layout(file, layout_id);
        side_panel->layout_controls();
    }
    SetVisible(!closed);
}

void TToolForm::init_layout(const AnsiString& window_name, int left, int top, int width, int height)
{
    name = window_name;
    if (width != -1 || height != -1)
        SetBounds(Left(), Top(), width != -1 ? width : Width(), height != -1 ? height : Height());
    // INT_MAX marks an omitted coordinate because -1 is a possible one: a window folded at the
    // screen's top has a negative top.
    if (left != INT_MAX || top != INT_MAX) {
        SetBounds(left != INT_MAX ? left : Left(), top != INT_MAX ? top : Top(), Width(), Height());
        has_place = true;
    }
    read_keys(get_layout_config(), true);
    if (active_tab_ >= 0)
        SetCaption(name + " " + tabs_[std::size_t(active_tab_)].caption);
}

void TToolForm::load_layout(c_config_file* file) { read_keys(file, false); }

void TToolForm::save_layout(c_config_file* file)
{
    if (!file)
        return;
    // While folded, these are the strip's bounds; the full size is kept in form_fwidth and
    // form_fheight, and form_fold tells the two cases apart at load.
    file->set_int(name + ".form_left", Left());
    file->set_int(name + ".form_top", Top());
    file->set_int(name + ".form_width", Width());
    file->set_int(name + ".form_height", Height());
    file->set_int(name + ".closed", closed ? 1 : 0);
    file->set_int(name + ".form_fleft", unfolded_left);
    file->set_int(name + ".form_ftop", unfolded_top);
    file->set_int(name + ".form_fwidth", unfolded_width);
    file->set_int(name + ".form_fheight", unfolded_height);
    file->set_int(name + ".form_fold", folded ? 1 : 0);
    file->set_int(name + ".form_auto_fold", auto_fold ? 1 : 0);
    if (!tabs_.empty()) {
        file->set_string(name + ".active_page", active_tab_ >= 0 ? tabs_[std::size_t(active_tab_)].caption : "");
        // At the next start a non-empty list under this key makes create_tool_windows rebuild a
        // custom window, and create_custom_tool_form compares it to decide whether the saved size
        // still fits.
        file->set_string(name + ".panels", panel_list);
    }
    for (i_hosted_panel* object : hosted_)
        object->save_layout(file, name);
    for (tool_tab& t : tabs_)
        if (t.hosted)
            t.hosted->save_layout(file, name);
    if (side_panel)
        side_panel->save_layout(file, layout_id);
}

// Objects in hidden tabs are told as well, so they do not miss a change made while another tab
// shows.
void TToolForm::on_notify(const AnsiString& text, void* data, int value)
{
    for (i_hosted_panel* object : hosted_)
        object->on_notify(text, data, value);
    for (tool_tab& t : tabs_)
        if (t.hosted)
            t.hosted->on_notify(text, data, value);
}

void TToolForm::idle_update()
{
    for (i_hosted_panel* object : hosted_)
        object->idle_update();
    for (tool_tab& t : tabs_)
        if (t.hosted)
            t.hosted->idle_update();
}

void TToolForm::set_picture(CPicture* picture)
{
    for (i_hosted_panel* object : hosted_)
        object->set_picture(picture);
    for (tool_tab& t : tabs_)
        if (t.hosted)
            t.hosted->set_picture(picture);
}

// ---- builders ----

TToolForm* create_color_form() { return build_single("color_form", "色", "color", "color", 200, 200); }
// The first argument becomes the key prefix, and open_default_tool_forms looks for the same name,
// here layer_form.closed, so the two must change together.
TToolForm* create_layer_form() { return build_single("layer_form", "レイヤー", "layer", "layer", 200, 300); }
TToolForm* create_brush_form() { return build_single("brush_form", "ブラシ", "brush", "brush1", 200, 300); }
TToolForm* create_brush_set_form()
{
    return build_single("brush_set_form", "ブラシセット", "brush set", "brush_set", 200, 300);
}
TToolForm* create_lview_form()
{
    return build_single("lview_form", "レイヤービュー", "layer view", "layer_view", 200, 200);
}
TToolForm* create_navi_form() { return build_single("navi_form", "ナビゲーター", "navigator", "navi", 200, 220); }

TToolForm* create_tool_option_form()
{
    TToolForm* form = build_single("tool_option_form", "ツールオプション", "tool option", "", 200, 200);
    form->tool_option_window = true;
    return form;
}

TToolForm* create_panel_form1()
{
    TToolForm* form = new_tool_form();
    form->SetCaption("form1");
    form->SetBounds(form->Left(), form->Top(), 156, 305);
    form->name = "パネル1";
    // The list is saved with the layout but does not choose these tabs: the three below are fixed,
    // and custom_index stays -1, which keeps load_layout from rebuilding the window.
    form->panel_list = "brush_bitmap texture_bitmap";
    form->add_tab("simple_panel", pick("ﾒｲﾝ", "main"));
    form->add_tab("brush_bitmap", pick("ﾌﾞﾗｼ画像", "brush image"));
    form->add_tab("texture_bitmap", pick("ﾃｸｽﾁｬ", "texture"));
    form->init_layout("パネル1");
    return form;
}

TToolForm* create_panel_form2()
{
    TToolForm* form = new_tool_form();
    form->SetCaption("パネル2");
    form->SetBounds(form->Left(), form->Top(), 100, 100);
    auto* panel = new TFPPanel(form);
    panel->SetParent(form);
    panel->SetAlign(alClient);
    form->layout_id = 202;
    panel->load_layout(get_layout_config(), 202);
    panel->sync_page_controls();
    // Without a size of its own the window shows its panel whole, as wide
    // as an image window's side panel.
    constexpr int side_panel_width = 150;
    // The width is set first so that needed_height is asked with the panel at its final width; the
    // second call then adds the height, at least 100.
    form->SetBounds(form->Left(), form->Top(), side_panel_width, 100);
    form->SetBounds(form->Left(), form->Top(), side_panel_width, std::max(100, panel->needed_height()));
    form->side_panel = panel;
    form->init_layout("s2");
    return form;
}

TToolForm* create_custom_tool_form(const AnsiString& window_name, const AnsiString& panels)
{
    TToolForm* form = new_tool_form();
    form->SetCaption(window_name);
    form->SetBounds(form->Left(), form->Top(), 100, 100);
    form->name = window_name;
    form->panel_list = panels;
    const std::string& list = panels.str();
    for (const tab_keyword& k : custom_keywords) {
        if (list.find(k.keyword) == std::string::npos)
            continue;
        if (AnsiString(k.keyword) == "page" && !tool_window_page_tab_allowed())
            continue;
        form->add_tab(k.keyword, pick(k.japanese, k.english));
    }
    // A new window shows its panels whole. The size kept in layout.cfg was
    // made for the panels listed there, so it counts only for the same list.
    form->size_to_tabs(100, 100);
    // The whole strings are compared, so the same keywords in another order or spacing count as a
    // different list.
    const bool same_panels = config_get_string(get_layout_config(), window_name + ".panels", "") == panels;
    const int width = form->Width(), height = form->Height();
    form->init_layout(window_name);
    // The position from the layout stays; the size alone goes back to the one measured before
    // init_layout.
    if (!same_panels)
        form->SetBounds(form->Left(), form->Top(), width, height);
    return form;
}

}  // namespace paint
