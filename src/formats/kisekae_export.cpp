/*
 * Turns a document's "item@group" layers into linked HTML pages with a JPEG image each.
 * export_kisekae_to sorts the layers into groups and loads the template, then walk_kisekae goes
 * one group deeper per call and writes a page and an image at each full combination. The growing
 * combination vector is the shared state: its entry n belongs to group n, and file names and links
 * are both derived from it. Groups and template must be complete before the walk starts, since the
 * number of groups decides where the recursion ends.
 */
#include "formats/kisekae_export.h"

#include <cstdio>

#include "formats/raster_files.h"
#include "foundation/services.h"
#include "foundation/streams/safe_save.h"
#include "foundation/text_utils.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "image/layer/layer_ops.h"
#include "platform/core/exception.h"
#include "platform/core/file_functions.h"
#include "platform/core/program_folder.h"

namespace paint {

namespace {

// The images go to a temporary name with the same extension first, so that
// a failed write never leaves half an image under the page's link.
void save_image_safely(Pic* doc, const AnsiString& path)
{
    const std::string target = path.str();
    const std::string working = strip_extension(path).str() + ".fptmp.jpg";
    // The rename is tried only after a successful save. When either fails, the working file is
    // removed before the error is raised.
    if (!save_raster_image(AnsiString(working), doc) || std::rename(working.c_str(), target.c_str()) != 0) {
        std::remove(working.c_str());
        throw EFCreateError("cannot write " + target);
    }
}

void save_page_safely(const c_string_list& page, const AnsiString& path)
{
    // The text goes to a temporary stream first, and commit comes only after all of it is written;
    // a refused commit raises and so ends the export.
    c_write_stream_temp temp(path);
    const std::string text = page.get_text().str();
    temp.get_stream()->write(text.data(), int(text.size()));
    if (!temp.commit())
        throw EFCreateError("cannot write " + path.str());
}

void add_lines(c_string_list& to, const c_string_list& from)
{
    for (int i = 0; i < from.count(); ++i)
        to.add(from.get_line(i));
}

}  // namespace

AnsiString kisekae_item_name(const AnsiString& text)
{
    const std::string s = text.str();
    const std::size_t at = s.find('@');
    return at == std::string::npos ? text : AnsiString(s.substr(0, at));
}

// For "hat@head big" the "@" is at 3 and the blank at 8, so 8 - 3 - 1 = 4 characters from 4 on
// give "head". A blank right after the "@" gives an empty name, which the export treats like a
// layer without a group.
AnsiString kisekae_group_name(const AnsiString& text)
{
    const std::string s = text.str();
    const std::size_t at = s.find('@');
    if (at == std::string::npos)
        return AnsiString();
    const std::size_t end = s.find_first_of(" \t", at + 1);
    return AnsiString(s.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
}

AnsiString kisekae_html_text(const AnsiString& text)
{
    std::string out;
    // One pass over the source text, so the "&" of an entity just written is not escaped again.
    for (char c : text.str()) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return AnsiString(out);
}

AnsiString kisekae_url(const AnsiString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text.str()) {
        // "%" must be in this set, or a name that already holds "%20" would be decoded to a blank
        // by the browser: it becomes "%2520" here. "#" is 0x23 and becomes "%23".
        if (c == '"' || c == ' ' || c == '#' || c == '%' || c == '?') {
            out += '%';
            out += hex[(static_cast<unsigned char>(c) >> 4) & 15];
            out += hex[static_cast<unsigned char>(c) & 15];
        } else {
            out += c;
        }
    }
    return AnsiString(out);
}

c_kisekae_group* find_kisekae_group(c_kisekae_data& data, const AnsiString& name)
{
    for (auto& group : data.groups)
        if (group->name == name)
            return group.get();
    return nullptr;
}

c_kisekae_group* get_kisekae_group(c_kisekae_data& data, const AnsiString& name, bool create)
{
    if (c_kisekae_group* group = find_kisekae_group(data, name))
        return group;
    if (!create)
        return nullptr;
    // Groups are held by pointer, so the address returned here, which items keep in their group
    // field, stays valid when the vector grows.
    data.groups.push_back(std::make_unique<c_kisekae_group>());
    data.groups.back()->name = name;
    return data.groups.back().get();
}

// Base name "doll" with items 0 and 2 gives "doll_0_2". The page, its image and the links to it
// all take their name from here, so they agree only as long as each of them uses this function.
AnsiString kisekae_combination_name(const c_kisekae_data& data, const std::vector<c_kisekae_layer*>& combination)
{
    std::string name = data.base_name.str();
    for (const c_kisekae_layer* item : combination) {
        name += '_';
        name += std::to_string(item->index);
    }
    return AnsiString(name);
}

void write_kisekae_group_links(const c_kisekae_data& data, const std::vector<c_kisekae_layer*>& combination,
    const c_kisekae_group& group, c_string_list& lines)
{
    lines.add("<div>");
    std::size_t position = 0;
    // Finds the group's place in the combination; the same place is exchanged below to name the
    // neighbouring pages.
    while (position < combination.size() && combination[position]->group != &group)
        ++position;
    for (const auto& item : group.items) {
        const AnsiString text = kisekae_html_text(item->name);
        // The item shown on this page is plain text, as a link would lead back to the same page.
        if (position < combination.size() && combination[position] == item.get()) {
            lines.add(text + "<br>");
            continue;
        }
        // A copy with one entry exchanged: on page "doll_0_2", item 1 of the first group links to
        // "doll_1_2.html".
        std::vector<c_kisekae_layer*> other = combination;
        if (position < other.size())
            other[position] = item.get();
        lines.add("<a href=\"" + kisekae_url(kisekae_combination_name(data, other)) + ".html\">" + text + "</a><br>");
    }
    lines.add("</div><br>");
}

void write_kisekae_page(const c_kisekae_data& data, const std::vector<c_kisekae_layer*>& combination)
{
    const AnsiString name = kisekae_combination_name(data, combination);
    c_string_list page;
    add_lines(page, data.header);
    page.add("<img src=\"" + kisekae_url(name) + ".jpg\" align=\"left\">");
    page.add("<br><br>");
    for (const auto& group : data.groups)
        write_kisekae_group_links(data, combination, *group, page);
    add_lines(page, data.footer);
    save_page_safely(page, data.folder + name + ".html");
}

void walk_kisekae(c_kisekae_data& data, std::vector<c_kisekae_layer*>& combination, int& counter)
{
    // Every group has its item now, and the visibility was set on the way down. The composite is
    // brought up to date before the image is saved from it. Without any group this holds at once,
    // and a single page under the bare base name is written.
    if (combination.size() == data.groups.size()) {
        data.doc->recomposite_dirty(1);
        write_kisekae_page(data, combination);
        save_image_safely(data.doc, data.folder + kisekae_combination_name(data, combination) + ".jpg");
        ++counter;
        return;
    }
    // The length of the combination is the index of the next group to choose from. Groups of 2 and
    // 3 items make 2 * 3 = 6 pages.
    c_kisekae_group& group = *data.groups[combination.size()];
    c_layer_ops ops(data.doc);
    for (const auto& q : group.items) {
        combination.push_back(q.get());
        // Sets every item of the group, not just the chosen one, so that the item shown in the
        // previous round is hidden again.
        for (const auto& item : group.items)
            ops.set_layer_visible(item->layer, item.get() == q.get() ? 1 : 0);
        walk_kisekae(data, combination, counter);
        combination.pop_back();
    }
}

int export_kisekae_to(Pic* doc, const AnsiString& folder, const AnsiString& base_name)
{
    if (!doc)
        return 0;
    c_kisekae_data data;
    data.doc = doc;
    data.folder = folder;
    data.base_name = base_name;
    // From the highest layer index down, which fixes the order of groups and items and with it the
    // numbers in the file names.
    for (int i = doc->layer_count() - 1; i >= 0; --i) {
        Layer* layer = doc->layer_at(i);
        const AnsiString group_name = kisekae_group_name(layer->name);
        if (group_name.IsEmpty())
            continue;
        c_kisekae_group* group = get_kisekae_group(data, group_name, true);
        auto item = std::make_unique<c_kisekae_layer>();
        item->name = kisekae_item_name(layer->name);
        item->group = group;
        item->layer = layer;
        // Taken before the item is added, so the first item of a group gets 0.
        item->index = int(group->items.size());
        group->items.push_back(std::move(item));
    }
    const AnsiString template_path = platform::program_folder() + "/config/kisekae.html";
    if (FileExists(template_path)) {
        c_string_list lines;
        lines.load(template_path);
        bool after = false;
        // The "@" lines themselves go to neither part. Without one the whole template is header,
        // and without a template file both parts stay empty.
        for (int i = 0; i < lines.count(); ++i) {
            const AnsiString line = lines.get_line(i);
            if (line == "@")
                after = true;
            else
                (after ? data.footer : data.header).add(line);
        }
    }
    std::vector<c_kisekae_layer*> combination;
    int counter = 0;
    walk_kisekae(data, combination, counter);
    return counter;
}

void export_kisekae(Pic* doc)
{
    if (!doc)
        return;
    const AnsiString path = services().ask_export_file_name("htmlﾌｧｲﾙ|*.html", "html");
    if (path.IsEmpty())
        return;
    std::string folder = ExtractFilePath(path).str();
    // The export joins folder and file name directly, so the separator must be there; an empty
    // folder stays empty and does not become the root.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    export_kisekae_to(doc, AnsiString(folder), strip_extension(ExtractFileName(path)));
}

}  // namespace paint
