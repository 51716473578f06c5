/*
 * Keeps one table of colours in memory and moves it tab by tab to and from raw byte files.
 * swatch_tab hands out pointers into that table, so edits made through them are what
 * save_swatch_files writes. Loading runs once, guarded by files_read, and each entry read gets its
 * HSV worked out from its RGB, while saving keeps the RGB alone.
 */
#include "panels/swatch_file.h"

#include <algorithm>
#include <memory>

#include "foundation/app_globals.h"
#include "foundation/streams/safe_save.h"
#include "platform/core/exception.h"
#include "platform/core/file_functions.h"
#include "platform/core/file_stream.h"

namespace paint {

namespace {

c_color table[swatch_tab_count * swatch_tab_entries];
bool files_read = false;

c_color entry_of(BYTE r, BYTE g, BYTE b)
{
    c_color c;
    c.rgb = Rgb{r, g, b};
    rgb_to_hsv(c.hsv, RGB(r, g, b));
    return c;
}

}  // namespace

c_color* swatch_table() { return table; }

// Tabs out of range are clamped: tab 7 becomes 4, at offset 4 * 256 = 1024.
c_color* swatch_tab(int tab) { return table + std::clamp(tab, 0, swatch_tab_count - 1) * swatch_tab_entries; }

void swatch_entries_from_bytes(const unsigned char* data, std::size_t size, c_color* entries)
{
    // 100 bytes hold 33 whole triples; the odd byte is dropped and entries 33 to 255 turn white.
    const std::size_t whole = std::min<std::size_t>(size / 3, swatch_tab_entries);
    for (std::size_t i = 0; i < std::size_t(swatch_tab_entries); ++i)
        entries[i] = i < whole ? entry_of(data[3 * i], data[3 * i + 1], data[3 * i + 2]) : entry_of(255, 255, 255);
}

bool read_swatch_file(const AnsiString& path, c_color* entries)
{
    unsigned char bytes[swatch_file_size];
    std::size_t size = 0;
    bool found = false;
    if (FileExists(path)) {
        try {
            TFileStream file(path, fmOpenRead | fmShareDenyWrite);
            found = true;
            while (size < sizeof bytes) {
                // Read may give fewer bytes than asked, so the loop goes on until 768 are in or
                // nothing more comes.
                const int n = file.Read(bytes + size, int(sizeof bytes - size));
                if (n <= 0)
                    break;
                size += std::size_t(n);
            }
        } catch (const Exception&) {
            // A read error discards the partial data, so the tab comes out all white.
            size = 0;
        }
    }
    swatch_entries_from_bytes(bytes, size, entries);
    return found;
}

bool write_swatch_file(const AnsiString& path, const c_color* entries)
{
    unsigned char bytes[swatch_file_size];
    for (int i = 0; i < swatch_tab_entries; ++i) {
        bytes[3 * i] = entries[i].rgb.r;
        bytes[3 * i + 1] = entries[i].rgb.g;
        bytes[3 * i + 2] = entries[i].rgb.b;
    }
    try {
        c_write_stream_temp file(path);
        file.get_stream()->write(bytes, swatch_file_size);
        return file.commit();
    } catch (const Exception&) {
        return false;
    }
}

AnsiString swatch_file_path(int tab) { return get_app_dir() + "/config/cols0" + AnsiString(tab) + ".act"; }

bool load_swatch_files_once()
{
    if (files_read)
        return false;
    files_read = true;
    for (int tab = 0; tab < swatch_tab_count; ++tab) read_swatch_file(swatch_file_path(tab), swatch_tab(tab));
    return true;
}

void save_swatch_files()
{
    for (int tab = 0; tab < swatch_tab_count; ++tab) write_swatch_file(swatch_file_path(tab), swatch_tab(tab));
}

void reset_swatch_table()
{
    files_read = false;
    // The table is refilled in place, so pointers from swatch_tab stay valid.
    std::fill(std::begin(table), std::end(table), c_color());
}

}  // namespace paint
