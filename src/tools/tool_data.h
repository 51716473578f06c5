// The one global tool state: the tool the user chose, the tool a held
// modifier lends through the table of key bindings, the drawing mode of each
// tool family and the tools' option panels. Every press on a canvas asks it
// for the effective tool.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/ptrvector.h"
#include "platform/core/ansi_string.h"

class TPanel;

namespace paint {

// Where the last freehand stroke ended, with the brush size at that moment.
struct c_last_stroke_end {
    double x = 0.0;
    double y = 0.0;
    double size = 0.0;
    std::uint8_t valid = 0;
};

// One binding row: while exactly these modifiers are held with the tool
// (a wildcard allowed) in the sub-mode, temp_tool is lent.
class c_key_data {
public:
    virtual ~c_key_data() = default;
    void clear();

    std::uint8_t erase_flag = 0;
    std::uint8_t alt = 0, shift = 0, ctrl = 0, space = 0, muhenkan = 0, henkan = 0;
    // Applies only while the active picture has a pending path (or there is
    // no active picture).
    std::uint8_t pending_only = 0;
    std::int16_t tool = 0;       // a tool, or 0 any, 1000 brush family, 1001 stroke-layer brush
    std::int16_t temp_tool = 0;  // 0 lends none
    std::uint32_t sub_mode = 0;  // 0 any
};

// The option objects of the tool option window, one per tool family in
// this order; the panel objects' library makes them (see the factory below).
enum class tool_option_kind { brush, magic_wand, bucket, lasso, shape, vector, spuit, gradation };
constexpr int tool_option_kind_count = 8;

// What the tool data needs of one option object.
class i_tool_option_object {
public:
    virtual ~i_tool_option_object() = default;
    // The panel handed out to the tool option window (owned by the object).
    virtual TPanel* root_panel() = 0;
    // Presses the mode button of that sub-mode (the brush family).
    virtual void select_mode(int mode) { (void)mode; }
    // Brings the buttons and lists in line with the tool data's modes.
    virtual void sync() {}
};

// Makes the object of a kind; registered before the tool data creates its
// option objects. Without one every tool shows the empty panel.
using tool_option_factory = std::function<i_tool_option_object*(tool_option_kind)>;
void set_tool_option_factory(tool_option_factory factory);

// The brush family's sub-modes (brush_sub_mode).
enum brush_sub_mode_number : std::uint8_t {
    brush_mode_freehand = 1,
    brush_mode_line = 2,
    brush_mode_polyline = 3,
    brush_mode_curve = 4,
    brush_mode_ellipse = 5,
    brush_mode_rectangle = 6,
    brush_mode_bezier = 7,
    brush_mode_trace_bezier = 8,
    brush_mode_quadrilateral = 9,  // four clicks
};

// The shape tool's modes (shape_mode): each shape selects or fills.
enum shape_mode_number : int {
    shape_ellipse_selection = 1,
    shape_ellipse_fill = 2,
    shape_rectangle_selection = 3,
    shape_rectangle_fill = 4,
    shape_curve_selection = 5,
    shape_curve_fill = 6,
    shape_polygon_selection = 7,
    shape_polygon_fill = 8,
    shape_trace_selection = 9,
    shape_trace_fill = 10,
};

// The vector tool's modes (vector_mode).
enum vector_mode_number : int {
    vector_ellipse_fill = 2,
    vector_rectangle_fill = 4,
    vector_curve_fill = 6,
    vector_freehand = 7,
    vector_point_edit = 20,
};

class c_tool_data {
public:
    // Current tool brush, no temporary tool, freehand; then the stored
    // sub-modes when the main settings file exists.
    c_tool_data();
    // Stores the sub-modes when the main settings file exists.
    virtual ~c_tool_data();
    c_tool_data(const c_tool_data&) = delete;
    c_tool_data& operator=(const c_tool_data&) = delete;

    // The eight option objects (when a factory is registered), the empty
    // panel and the default bindings.
    void create_option_objects();
    void add_default_bindings();
    // A row for the keys named in the text ("alt", "shift", "ctrl", "space",
    // "muhenkan", "henkan_"), appended; the caller sets what it lends.
    c_key_data* add_binding(const AnsiString& keys, short tool, std::uint32_t sub_mode);
    c_key_data* find_binding(const AnsiString& keys, short tool, std::uint32_t sub_mode) const;
    // The first row fitting the held keys, the tool and the sub-mode (0: any
    // sub-mode, and rows for any tool fit too).
    c_key_data* match_binding(short tool, std::uint32_t sub_mode) const;
    // Recomputes the lent tool from the held keys; fallback when none.
    void update_temporary_tool(short fallback);
    // The root panel of the tool's option object, synced to the current
    // modes first; the empty panel for tools without options.
    TPanel* get_option_panel(short tool);
    i_tool_option_object* option_object(tool_option_kind kind) const
    {
        return option_objects[int(kind)].get();
    }

    // Polls Space, Ctrl, Alt, Shift and Muhenkan; recomputes on a change.
    void read_modifier_keys();
    void poll_keys() { read_modifier_keys(); }
    // Shift and Ctrl held at a press in an image window, as the press
    // reports them: a modifier pressed while another window had the keyboard
    // never came as a key, yet the tool reads it at the press.
    void press_modifiers(bool shift, bool ctrl);
    // Key events of the image windows.
    void key_down(int vk, unsigned shift_state);
    void key_up(int vk);

    // The chosen tool; forgets where the last stroke ended.
    void set_tool(short tool);
    void set_brush_mode(int mode);
    void set_lasso_mode(int mode);
    void set_shape_mode(int mode);
    void set_vector_mode(int mode);
    void set_gradation_mode(int mode);

    owned_ptrvector<c_key_data> bindings;
    std::int16_t current_tool = 2;
    std::int16_t temporary_tool = 0;  // lent by held modifiers; 0 none
    std::uint8_t brush_sub_mode = brush_mode_freehand;  // a brush_sub_mode_number
    c_last_stroke_end last_stroke_end;
    std::unique_ptr<TPanel> empty_option_panel;
    std::unique_ptr<i_tool_option_object> option_objects[tool_option_kind_count];
};

// The application's tool data; null before start-up and after teardown.
extern c_tool_data* tool_data;

// The drawing modes of the other tool families (stored in fp.cfg).
extern int lasso_mode;      // 1 paint, 2 select
extern int shape_mode;      // a shape_mode_number
extern int vector_mode;     // a vector_mode_number
extern int gradation_mode;  // 1 linear, 2 circular
extern int spuit_target;    // 1 all layers, 2 active layer, 4 screen
// The erase flag of the binding that last lent a tool.
extern std::uint8_t alt_erase_mode;

// The brush mode commands: nothing without tool data.
void select_brush_mode(int mode);
// The tool in effect: 0 without tool data; the temporary tool when one is
// lent, temporary tool 39 standing for the eraser of the current family.
short get_current_tool();
// The brush family's sub-mode; 1 without tool data.
std::uint8_t get_brush_sub_mode();
// The sub-mode of a tool's family; 0 for tools without one.
int get_tool_sub_mode(short tool);
c_last_stroke_end* get_last_stroke_end();
// The multi-click curve modes that Enter finishes.
bool is_curve_mode(short tool);
bool is_polyline_mode(short tool);

}  // namespace paint
