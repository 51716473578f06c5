// The side panels' tool option panel (ctrl::tool_option): it shows the option
// control of whichever tool is current (the temporary tool while one is
// lent) and switches it in the idle pass when the tool changes. Each
// control is made the first time its tool becomes current and kept until
// the panel goes; switching tools only hides and shows them.
//
// The tool panel (ctrl::tool_box) is a compact tool box: fourteen tool
// buttons in seven columns of two, each running its tool command on the
// press and shown down while its tool is current.
//
// The option panel is independent of the tool option objects that the tool option window
// shows; both edit the same settings, and each shows the other's changes.
#pragma once

#include <cstdint>

#include "foundation/ptrvector.h"
#include "ui/control_bases.h"

class TToolOptionCtrl;
class TFPToolButton;

namespace paint {

// One tool of the option panel and its control (null until made).
class c_tool_option_panel {
public:
    explicit c_tool_option_panel(std::int16_t tool) : tool(tool) {}
    virtual ~c_tool_option_panel() = default;
    // Makes the option control of the tool when there is none yet.
    void create_control();

    std::int16_t tool;
    TToolOptionCtrl* control = nullptr;
};

}  // namespace paint

class TToolOptionPanel : public sgui::TWinControl2 {
public:
    // Entries for the tools 2, 3, 5, 6, 8, 13, 15, 17, 11 and 7; the other
    // tools show an empty panel.
    TToolOptionPanel();
    ~TToolOptionPanel() override;

    void add_entry(short tool);
    paint::c_tool_option_panel* find_entry(short tool) const;

    void on_idle() override;
    void on_paint() override {}
    // The given width and the height "tool_option_panel_height" of ui.cfg.
    void fit_width(int width) override;

    owned_ptrvector<paint::c_tool_option_panel> entries;
    std::int16_t shown_tool = 0;
    paint::c_tool_option_panel* current = nullptr;
};

class TToolPanel : public sgui::TWinControl2 {
public:
    TToolPanel();

    TFPToolButton* add_tool_button(short tool, int command);
    // Places the buttons by ui.cfg "button_size" (over 23: 25-pixel buttons
    // with the icons of icon/normal, else 18 with icon/small); the panel
    // is 4 pixels taller than the two rows and as wide as given.
    void fit_width(int width) override;
    void layout_small();
    void layout_normal();

    TFPToolButton* hand;
    TFPToolButton* brush;
    TFPToolButton* selection_brush;
    TFPToolButton* eyedropper;
    TFPToolButton* eraser;
    TFPToolButton* zoom;
    TFPToolButton* rotate;
    TFPToolButton* move;
    TFPToolButton* magic_wand;
    TFPToolButton* bucket;
    TFPToolButton* selection_eraser;
    TFPToolButton* lasso;
    TFPToolButton* shape;
    TFPToolButton* gradation;

private:
    void place(int size, const int (&lefts)[7], const char* icon_folder);
    // The icon folder last loaded from ("" before the first layout).
    AnsiString icon_folder_;
};
