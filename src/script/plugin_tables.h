// The six tables of functions the general plug-in reaches the program
// through (fpplugin.h gives their layout). They are filled once, before the
// library is loaded, and never change.
#pragma once

#include "script/fpplugin.h"

namespace paint {

class c_plugin;

// Fills every table; harmless when done again.
void fill_plugin_tables();

const fp_entry* plugin_app_table();
const fp_entry* plugin_plugin_table();
const fp_entry* plugin_image_table();
const fp_entry* plugin_layer_table();
const fp_entry* plugin_color_table();
const fp_entry* plugin_view_table();

// The plug-in record of a plug-in pair's object, when the manager knows it.
c_plugin* known_plugin(void* object);

}  // namespace paint
