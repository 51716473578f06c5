// The program's file dialogs: named wrappers around an open and a save
// dialog that remember, per name, the folder where the user last confirmed
// one (fp.cfg: the name + ".dir"), and the scope every modal dialog runs in.
#pragma once

#include <functional>

#include "platform/core/ansi_string.h"

namespace paint {

// What a file dialog offers and, after OK, what the user chose.
struct file_dialog_request {
    bool save = false;
    // Descriptions and patterns alternating, separated by "|".
    AnsiString filter;
    AnsiString default_ext;  // without the dot
    AnsiString file_name;    // offered name; after OK the chosen path
    AnsiString initial_dir;
    bool hide_read_only = false;
    bool overwrite_prompt = false;
};

// The window system's chooser: shows the dialog, sets file_name and returns
// true when the user confirmed. Without one every dialog is cancelled.
extern std::function<bool(file_dialog_request&)> file_chooser;

// False when the text holds any of \ / : , ; * ? " < > | (empty is valid).
bool is_valid_file_name(const AnsiString& text);
// The text before its last "." outside a multi-byte character (UTF-8
// sequences are walked whole); the whole text when it has none.
AnsiString strip_extension_mbcs(const AnsiString& text);

class c_fp_file_dialog {
public:
    explicit c_fp_file_dialog(const AnsiString& name, bool save);
    void set_filter(const AnsiString& filter) { request.filter = filter; }
    void set_default_ext(const AnsiString& ext) { request.default_ext = ext; }
    const AnsiString& get_file_name() const { return request.file_name; }

    AnsiString name;
    file_dialog_request request;

protected:
    bool run();
};

class c_fp_open_dialog : public c_fp_file_dialog {
public:
    explicit c_fp_open_dialog(const AnsiString& name) : c_fp_file_dialog(name, false) {}
    bool execute();
};

class c_fp_save_dialog : public c_fp_file_dialog {
public:
    explicit c_fp_save_dialog(const AnsiString& name) : c_fp_file_dialog(name, true) {}
    // Offers suggested_name without its extension, or an empty name when it
    // is no valid file name.
    bool execute(const AnsiString& suggested_name);
};

}  // namespace paint
