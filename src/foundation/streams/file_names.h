// File names: temporary and backup names, full and true-case paths, and the
// one-level folder listing. "/" separates path components.
#pragma once

class c_string_list;

#include <vector>

#include "platform/core/ansi_string.h"

AnsiString temp_file_name(const AnsiString& path);    // path + ".fptmp"
AnsiString backup_file_name(const AnsiString& path);  // path + ".bak"

// The absolute path of name against the current folder, with "." and ".."
// components resolved.
AnsiString get_full_path(const AnsiString& name);

// The path with every component spelt as the file system stores it. A path
// whose entries do not exist comes back unchanged.
AnsiString get_long_path(const AnsiString& path);

// Lists one level of the folder that pattern names ("folder/*.bmp"): every
// sub-folder's name goes to folders, every other entry's name to files;
// either list may be null. "." and ".." are never listed. The name part of
// the pattern takes "*" and "?" and matches letters in either case, so
// "A.BMP" is found by "*.bmp". Each list receives its names in name order
// (file_name_less), whatever order the file system keeps them in.
void find_files(const AnsiString& pattern, c_string_list* folders, c_string_list* files);

// Whether name matches the wildcard mask ("*", "?"), letters in either case.
bool wildcard_match(const char* mask, const char* name);
