// The tool box: a small stay-on-top window with one speed button per tool
// and the colour pair below them. A button runs its tool command; the
// buttons follow the current tool and the commands' enabled state. The
// buttons lie in two columns (vertical) or two rows, with small (18) or
// normal (25) icons; the arrangement and the position live in layout.cfg.
#pragma once

#include <vector>

#include "platform/vcl/buttons.h"
#include "platform/vcl/forms.h"

class TPanel;

namespace paint {

class c_config_file;
class TFBColorControl;

class TToolBoxForm : public TForm {
public:
    static constexpr int small_size = 1, normal_size = 3;

    explicit TToolBoxForm(TComponent* owner);
    // Saves the tool box layout into layout.cfg.
    ~TToolBoxForm() override;
    // Arrow keys and Tab stay with the window.
    void WndProc(TMessage& message) override;

    // Puts the tool's button down; tools without a button change nothing.
    void press_tool(short tool);
    // Each idle pass: the buttons follow their commands' enabled state,
    // except while the left button is held on the canvas.
    void refresh();
    void toggle_size();
    void toggle_direction();
    void toggle_color_control();
    bool color_control_visible() const;

    // The button of a tool, or null.
    TSpeedButton* button_of_tool(short tool) const;
    // The button by its icon name ("erase", "brush", ...), or null.
    TSpeedButton* button_named(const char* name) const;
    // Lays the buttons out in the given size (small_size or normal_size)
    // and the current direction.
    void lay_out(int size);

    int size_mode = normal_size;
    bool vertical = true;
    // The box stands where a layout put it (layout.cfg or a saved layout);
    // until then the program finds it a place on the first start.
    bool has_place = false;
    TPanel* panel = nullptr;
    TFBColorControl* color_control = nullptr;
    // The tool buttons in set-up order, then the colour pair.
    std::vector<TControl*> controls;

private:
    struct button_slot {
        TSpeedButton* button;
        int command;
        short tool;
    };
    void bind_button(TSpeedButton* button, int command);
    void on_mouse_down(TShiftState shift);
    std::vector<button_slot> buttons_;
};

void save_tool_box_layout(TToolBoxForm* box, c_config_file* file);
// Reads the six keys; the buttons are laid out again whenever the stored
// size or direction differs from the current arrangement.
void load_tool_box_layout(TToolBoxForm* box, c_config_file* file);
void lay_out_tool_box_small(TToolBoxForm* box);
void lay_out_tool_box_normal(TToolBoxForm* box);
// Tool option panels place their own buttons with the tool box's icons.
void place_small_tool_button(TSpeedButton* button, const AnsiString& name, int a, int b, bool vertical);
void place_normal_tool_button(TSpeedButton* button, const AnsiString& name, int a, int b, bool vertical);

}  // namespace paint
