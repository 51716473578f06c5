// The dress-up web export: layers named "item@group" become a set of
// linked web pages, one per combination that shows exactly one item of
// every group, each with its composite as a JPEG file and links to the
// combinations that differ in one group. A template
// (config/kisekae.html in the program folder) wraps every page: its lines
// before the first line "@" go before the generated ones, those after it
// behind them.
#pragma once

#include <memory>
#include <vector>

#include "foundation/string_list.h"
#include "platform/core/ansi_string.h"

namespace paint {

class Layer;
class Pic;
struct c_kisekae_group;

// One item: a layer of a group.
struct c_kisekae_layer {
    AnsiString name;
    c_kisekae_group* group = nullptr;
    Layer* layer = nullptr;
    int index = 0;  // in its group, from 0
};

struct c_kisekae_group {
    AnsiString name;
    std::vector<std::unique_ptr<c_kisekae_layer>> items;
};

// The state of one export.
struct c_kisekae_data {
    c_string_list header;
    c_string_list footer;
    std::vector<std::unique_ptr<c_kisekae_group>> groups;
    Pic* doc = nullptr;
    AnsiString folder;  // ends in "/"
    AnsiString base_name;
};

// The item name: the text before the first "@" (all of it without one).
AnsiString kisekae_item_name(const AnsiString& text);
// The group name: after the first "@" up to a blank, a tab or the end;
// empty without "@".
AnsiString kisekae_group_name(const AnsiString& text);

c_kisekae_group* find_kisekae_group(c_kisekae_data& data, const AnsiString& name);
c_kisekae_group* get_kisekae_group(c_kisekae_data& data, const AnsiString& name, bool create);
AnsiString kisekae_combination_name(const c_kisekae_data& data, const std::vector<c_kisekae_layer*>& combination);
// Writes every combination that extends the given one; counter counts the
// combinations written.
void walk_kisekae(c_kisekae_data& data, std::vector<c_kisekae_layer*>& combination, int& counter);
void write_kisekae_page(const c_kisekae_data& data, const std::vector<c_kisekae_layer*>& combination);
void write_kisekae_group_links(const c_kisekae_data& data, const std::vector<c_kisekae_layer*>& combination,
    const c_kisekae_group& group, c_string_list& lines);

// Text made safe for a page: & < > " as entities.
AnsiString kisekae_html_text(const AnsiString& text);
// A file name made safe inside src="" and href="": " space # % ? are
// percent-encoded.
AnsiString kisekae_url(const AnsiString& text);

// Exports into folder (ending in "/") under the base name; returns the
// number of combinations written. A failed image or page write raises.
int export_kisekae_to(Pic* doc, const AnsiString& folder, const AnsiString& base_name);
// Asks for the output file with the application's save dialog, then
// exports; nothing when the user cancels.
void export_kisekae(Pic* doc);

}  // namespace paint
