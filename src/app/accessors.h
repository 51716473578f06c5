// The null-safe accessors through which the rest of the program reaches the
// application: its engine objects, the active view and picture, the current
// tool and colours, the program and temporary folders, and the zoom and
// brush-size steps. Those that reach the application's own fields read the
// pointer that the application's teardown clears first, so from then on
// they answer null or a neutral value.
#pragma once

#include "foundation/ptrvector.h"
#include "foundation/services.h"
#include "foundation/text_utils.h"  // strip_extension
#include "platform/core/ansi_string.h"

class TStringList;

#include "tools/tool_data.h"

namespace paint {

class c_paint_app;
class c_app1;
class Layer;
class CLayer;
class Pic;
class BrushEngine;
class c_app_tool_state;
class PicView;

// The application as the root form made it (the most derived type); set
// after construction, cleared after deletion.
extern c_paint_app* the_application;
// The same object while it is alive as far as its services go: set by the
// c_app1 constructor, cleared first thing by its destructor.
extern c_app1* live_app;
// The active view; only set_active_view writes it.
extern i_document_view* active_view;

c_paint_app* get_app();
TileMgr* get_tile_mgr();
ScTileMgr* get_sc_tile_mgr();
c_temp_files* get_temp_files();
BrushEngine* get_app_brush_engine();
c_app_tool_state* get_tool_data();
TStringList* get_zoom_list();
TStringList* get_brush_sizes();

// The active view's canvas (null without a view or a canvas) and picture.
i_view_canvas* get_active_canvas_view();
CPicture* get_active_picture();
Pic* get_active_pic();
Layer* get_current_layer_of(CPicture* picture);
i_view_canvas* canvas_of(i_document_view* view);
// The picture view that shows a document view: the canvas of a view
// holder, or the view itself (null for neither).
PicView* picture_view_of(i_document_view* view);

// get_current_tool and get_brush_sub_mode are the tools' own
// (tools/tool_data.h).

void current_fore_color(unsigned char rgb[3]);
void current_back_color(unsigned char rgb[3]);

// The temporary folder: fp.cfg "temp_dir" as read at start-up, else the
// program folder.
AnsiString get_temp_dir();
// The folder setting read at start-up; empty means the program folder.
extern AnsiString temp_dir_setting;
// Asks for a file with an open dialog and stores its folder as the next
// start's temporary folder.
void choose_temp_dir();
// A plug-in blend function of that key makes the layer use it (key "qass");
// any other key is stored as its four bytes, the first in the lowest.
void set_layer_blend_key(CLayer* layer, const char key[4]);
bool views_show_picture(const ptrvector<i_document_view>& views, CPicture* picture);
void select_next_tab();

// Zoom steps compare in units of 1/10000; brush sizes with a tolerance of
// 0.001. Empty lines are skipped; with no step the argument comes back
// (8 and 0.0625 for the zoom limits).
double get_next_zoom(double zoom);
double get_prev_zoom(double zoom);
double get_max_zoom();
double get_min_zoom();
double get_next_brush_size(double size);
double get_prev_brush_size(double size);

// The same lookups over any list (the application's lists use these).
double next_zoom_in(const TStringList* list, double zoom);
double prev_zoom_in(const TStringList* list, double zoom);
double max_zoom_in(const TStringList* list);
double min_zoom_in(const TStringList* list);
double next_brush_size_in(const TStringList* list, double size);
double prev_brush_size_in(const TStringList* list, double size);

}  // namespace paint
