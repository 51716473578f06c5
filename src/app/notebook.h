// The notebook: in notebook mode a note is a named folder of up to 1000
// pages, each one PSD document. Turning to another page saves the current
// one when it changed, writes its web copies (a JPEG, a thumbnail and an
// HTML page with previous and next links, and the thumbnail index) and
// opens or creates the target page.
#pragma once

#include <vector>

#include "platform/core/ansi_string.h"

namespace paint {

class CPicture;
class c_note;

class c_page {
public:
    int index = 0;
    CPicture* picture = nullptr;  // null while the page is not open
    c_note* note = nullptr;
};

class c_note {
public:
    static constexpr int page_count = 1000;

    c_note(const AnsiString& note_name, const AnsiString& note_folder, int last);

    // "000" to "999"; 1000 and above as they are.
    static AnsiString page_number(int index);
    AnsiString page_path(int index) const;       // the page's PSD
    AnsiString web_page_path(int index) const;   // html/<name>_NNN.html
    AnsiString web_image_path(int index) const;  // html/<name>_NNN.jpg
    AnsiString thumbnail_path(int index) const;  // thumbnail/<name>_NNNs.jpg
    // The web page of one page, the thumbnail index and the frameset.
    void write_web_page(int index) const;
    void write_thumbnail_index() const;
    void write_frameset() const;

    int current = -1;
    std::vector<c_page> pages;
    AnsiString name;
    AnsiString folder;
    int last_page = -1;
};

// The next and previous page commands (cmd::next_page, cmd::prev_page): enabled while a
// note is open.
bool is_note_command(int id);
bool note_command_enabled(int id);
void execute_note_command(int id);

}  // namespace paint
