// c_string_list: the program's wrapper of the class library's string list,
// used for every text file read or written line by line.
#pragma once

#include "platform/core/ansi_string.h"

class TStringList;

class c_string_list {
public:
    c_string_list();
    virtual ~c_string_list();
    c_string_list(const c_string_list&) = delete;
    c_string_list& operator=(const c_string_list&) = delete;

    // Replaces the contents with the lines of the text file (CR LF, LF or CR
    // line ends; each line UTF-8 when valid, else CP932). A missing file
    // raises EFOpenError.
    void load(const AnsiString& path);
    // The line at index (0-based); outside the list raises "error".
    AnsiString get_line(int index) const;
    void add(const AnsiString& text);
    // Writes every line followed by CR LF; a failure raises EFCreateError.
    void save_to_file(const AnsiString& path) const;
    int count() const;
    // Every line followed by CR LF.
    AnsiString get_text() const;
    // Replaces the lines with those of text.
    void set_text(const AnsiString& text);

    TStringList* list() const { return list_; }

private:
    TStringList* list_;
};
