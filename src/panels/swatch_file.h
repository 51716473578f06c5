// The swatch table and its files: five tabs of 256 colours shared by every
// swatch control, each tab kept in config/cols0<i>.act as 256 red, green,
// blue byte triples (768 bytes, no header).
#pragma once

#include <cstddef>

#include "foundation/geometry/color.h"
#include "platform/core/ansi_string.h"

namespace paint {

constexpr int swatch_tab_count = 5;
constexpr int swatch_tab_entries = 256;
constexpr int swatch_file_size = swatch_tab_entries * 3;

// The whole table, tab after tab; black until loaded.
c_color* swatch_table();
c_color* swatch_tab(int tab);

// Entries from the file's bytes: the whole triples it holds, white after
// them; bytes past 768 are ignored.
void swatch_entries_from_bytes(const unsigned char* data, std::size_t size, c_color* entries);
// The tab from a file; a missing file (or a folder of that name) gives a
// white tab. False when the file was missing.
bool read_swatch_file(const AnsiString& path, c_color* entries);
// Writes the 768 bytes through a temporary name; false (and the file as it
// was) when that fails.
bool write_swatch_file(const AnsiString& path, const c_color* entries);

// The program folder's config/cols0<tab>.act.
AnsiString swatch_file_path(int tab);
// Reads the five files into the table the first time it is called in a run
// (later calls keep the table as it stands). True when it read them.
bool load_swatch_files_once();
// Writes the five tabs to their files; one that fails leaves the others.
void save_swatch_files();
// Forgets that the files were read (a new run, in tests).
void reset_swatch_table();

}  // namespace paint
