/*
 * Creates font records, and measures and draws UTF-8 text in a device context, with Fontconfig
 * choosing the font file and FreeType rendering it. A measuring or drawing call takes the engine's
 * lock, resolves the context's font record to a sized_font, then walks the text with each_char,
 * adding up advances or blending glyph images. Both passes use the same advances, so a measured
 * width agrees with the drawn one. Loaded faces and sized fonts stay cached for the life of the
 * process, and one face serves many sizes, so the lock has to cover the whole call.
 */
#include "platform/gdi/text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include "platform/gdi/pixel_access.h"

using gdi_detail::write_pixel;

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike_out, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, const char* face)
{
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Any non-zero flag is stored as 1, so equal styles give equal bytes in the record, which
    // resolve and find_or_make compare as raw memory.
    lf.lfItalic = BYTE(italic ? 1 : 0);
    lf.lfUnderline = BYTE(underline ? 1 : 0);
    lf.lfStrikeOut = BYTE(strike_out ? 1 : 0);
    lf.lfCharSet = BYTE(charset);
    lf.lfOutPrecision = BYTE(out_precision);
    lf.lfClipPrecision = BYTE(clip_precision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitch_and_family);
    if (face) {
        // Face names are cut to the record's 31 bytes at a character boundary.
        std::size_t n = std::min<std::size_t>(std::strlen(face), sizeof(lf.lfFaceName) - 1);
        // Steps back while the first byte left out is a continuation byte. For eleven 3-byte
        // characters (33 bytes) n starts at 31, the second byte of the eleventh; it drops to 30,
        // that character's lead byte, and ten whole characters are kept.
        while (n > 0 && n < std::strlen(face) && (BYTE(face[n]) & 0xC0) == 0x80)
            --n;
        std::memcpy(lf.lfFaceName, face, n);
        lf.lfFaceName[n] = 0;
    }
    return new gdi_font(lf);
}

HFONT CreateFontIndirectA(const LOGFONTA* logfont)
{
    if (!logfont)
        return nullptr;
    LOGFONTA lf = *logfont;
    // The name is read later as a C string (map_face_name, strlen in GetTextFaceA), so the copy is
    // terminated even when the caller filled all its bytes.
    lf.lfFaceName[sizeof(lf.lfFaceName) - 1] = 0;
    return new gdi_font(lf);
}

namespace platform {

// Turns a requested face name into a family to ask Fontconfig for. The comparison is exact, byte
// for byte, which is why full-width, half-width and spaced spellings of one name each have an
// entry. A name not in the table is passed on unchanged.
std::string map_face_name(const std::string& face)
{
    struct entry {
        const char* name;
        const char* family;
    };
    static const entry table[] = {
        {"MSゴシック", "IPAGothic"},      {"ＭＳ ゴシック", "IPAGothic"}, {"ＭＳゴシック", "IPAGothic"},
        {"MS Gothic", "IPAGothic"},       {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS Pゴシック", "IPAPGothic"},
        {"MS PGothic", "IPAPGothic"},     {"MS UI Gothic", "IPAPGothic"}, {"メイリオ", "IPAPGothic"},
        {"Meiryo", "IPAPGothic"},         {"MS明朝", "IPAMincho"},         {"ＭＳ 明朝", "IPAMincho"},
        {"ＭＳ明朝", "IPAMincho"},         {"MS Mincho", "IPAMincho"},      {"ＭＳ Ｐ明朝", "IPAPMincho"},
        {"MS PMincho", "IPAPMincho"},     {"Tahoma", "DejaVu Sans"},       {"MS Sans Serif", "DejaVu Sans"},
        {"Arial", "DejaVu Sans"},         {"Segoe UI", "DejaVu Sans"},     {"Verdana", "DejaVu Sans"},
        {"Courier New", "DejaVu Sans Mono"}, {"Courier", "DejaVu Sans Mono"}, {"Times New Roman", "DejaVu Serif"},
    };
    for (const entry& e : table)
        if (face == e.name)
            return e.family;
    if (face.empty() || face == "System" || face == "Default")
        return "DejaVu Sans";
    return face;
}

}  // namespace platform

namespace {

// Vertical and horizontal measures in font units, to be scaled by find_or_make. The defaults serve
// when neither the face nor the fallback could be loaded: text then still has a height, though its
// characters have no width and draw nothing.
struct face_metrics {
    int units_per_em = 1000;
    int win_ascent = 800, win_descent = 200;
    int line_gap_extra = 0;     // external leading in font units
    int avg_width = 500;
    int max_advance = 1000;
};

// One loaded face file.
struct loaded_face {
    FT_Face face = nullptr;
    face_metrics metrics;
    bool is_bold = false, is_italic = false;
};

// A face at one size, as a selected font uses it.
struct sized_font {
    // Both pointers are borrowed from the engine's table of faces and may be shared with other
    // sized fonts. They are equal when the wanted face did not load and the fallback took its
    // place, and null when neither loaded.
    loaded_face* face = nullptr;
    loaded_face* fallback = nullptr;
    // The em size may differ between the axes, when the font record asks for a width of its own.
    double em_x = 12, em_y = 12;      // pixels
    TEXTMETRICA tm;
    bool bold = false, italic = false, mono = false, underline = false, strike_out = false;
    // Each character's advance once rendered: a text is measured before it
    // is drawn, and a long one repeats its characters. Characters of the
    // basic plane are kept in pages of 256, made when text first reaches a
    // page, so the table stops growing (at most 256 pages) however many
    // different characters come; others are measured every time.
    static constexpr int unknown_advance = -0x7FFFFFFF;
    // Zero is a real advance (a character that cannot be rendered gets it), so an entry not yet
    // measured holds unknown_advance instead. U+3042 is entry 0x42 of page 0x30.
    std::unique_ptr<int[]> advance_pages[256];
    int* known_advance(char32_t ch)
    {
        if (ch > 0xFFFF)
            return nullptr;
        std::unique_ptr<int[]>& page = advance_pages[ch >> 8];
        if (!page) {
            page = std::make_unique<int[]>(256);
            std::fill_n(page.get(), 256, unknown_advance);
        }
        return &page[ch & 0xFF];
    }
    // Rendered glyphs, so a text drawn again (a panel's rows and buttons
    // repaint their names on every change) does not go through the
    // hinting and the rasteriser each time. A fixed table made when the
    // font first draws: a character takes the slot of its low bits, so the
    // table never grows, and one that does not fit a slot is rendered each
    // time.
    static constexpr int glyph_slots = 256;
    // Room for 32 by 32 pixels of coverage, or for far more in a monochrome font at eight pixels a
    // byte. The bits alone take 256 KB for each font that draws.
    static constexpr unsigned glyph_bytes = 32 * 32;
    struct kept_glyph {
        char32_t ch = 0;
        bool filled = false;
        bool drawn = false;  // false when the font has nothing to draw for it
        bool mono = false;
        int left = 0, top = 0;
        unsigned width = 0, rows = 0, pitch = 0;
        unsigned char bits[glyph_bytes];
    };
    std::unique_ptr<kept_glyph[]> glyphs;
};

// A glyph's image as text output draws it: rows of coverage bytes (or of
// bits for a monochrome font), placed relative to the pen and baseline.
struct glyph_view {
    // Borrowed memory: it points into a FreeType glyph slot or a kept_glyph and is good just until
    // that slot is loaded again or that entry replaced. Draw it before asking for another glyph.
    const unsigned char* buffer = nullptr;
    int pitch = 0;
    unsigned width = 0, rows = 0;
    int left = 0, top = 0;
    bool mono = false;
};

glyph_view view_of(FT_GlyphSlot slot)
{
    glyph_view v;
    if (!slot)
        return v;
    v.buffer = slot->bitmap.buffer;
    v.pitch = slot->bitmap.pitch;
    v.width = slot->bitmap.width;
    v.rows = slot->bitmap.rows;
    v.left = slot->bitmap_left;
    v.top = slot->bitmap_top;
    v.mono = slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    return v;
}

glyph_view view_of(const sized_font::kept_glyph& g)
{
    glyph_view v;
    if (!g.drawn)
        return v;
    v.buffer = g.bits;
    v.pitch = int(g.pitch);
    v.width = g.width;
    v.rows = g.rows;
    v.left = g.left;
    v.top = g.top;
    v.mono = g.mono;
    return v;
}

// Read and written under the engine's lock.
bool keep_glyphs = true;

// Owns the FreeType library and the caches from family to file, file to face and font record to
// sized font. Its methods do not take the lock themselves: std::mutex is not recursive, so the
// outer function locks once and then calls as many of them as it needs.
class font_engine {
public:
    static font_engine& get()
    {
        // Allocated once and never deleted, so no destructor tears down the faces at exit while
        // other code might still draw.
        static font_engine* engine = new font_engine;
        return *engine;
    }

    std::mutex lock;

    // Asks Fontconfig for the file closest to a family and style, and sets index to the face's
    // place within that file. The weight and slant are wishes: the match may be a regular face, in
    // which case render slants or thickens it. An empty result is remembered too.
    std::string match_file(const std::string& family, bool bold, bool italic, int& index)
    {
        auto key = std::make_tuple(family, bold, italic);
        auto it = matches_.find(key);
        if (it != matches_.end()) {
            index = it->second.second;
            return it->second.first;
        }
        std::string file;
        index = 0;
        if (FcPattern* pattern = FcPatternCreate()) {
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
            FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
                FcChar8* path = nullptr;
                // The path belongs to the match pattern, so it is copied into file before the
                // pattern is destroyed.
                if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                    file = reinterpret_cast<const char*>(path);
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        matches_[key] = {file, index};
        return file;
    }

    // Opens a face once per file and index and works out its metrics in font units. A failure is
    // stored as a null entry, so a file that cannot be opened is not tried again for each new
    // font.
    loaded_face* load(const std::string& file, int index)
    {
        auto key = std::make_pair(file, index);
        auto it = faces_.find(key);
        if (it != faces_.end())
            return it->second.get();
        auto lf = std::make_unique<loaded_face>();
        if (!library_ || file.empty() || FT_New_Face(library_, file.c_str(), index, &lf->face) != 0) {
            faces_[key] = nullptr;
            return nullptr;
        }
        FT_Face f = lf->face;
        face_metrics& m = lf->metrics;
        m.units_per_em = f->units_per_EM ? f->units_per_EM : 1000;
        m.win_ascent = f->ascender;
        // FreeType gives the descender as a negative number below the baseline; here descents are
        // positive.
        m.win_descent = -f->descender;
        m.max_advance = f->max_advance_width;
        m.avg_width = m.units_per_em / 2;
        auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
        auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(f, FT_SFNT_HHEA));
        // FreeType marks a missing OS/2 table with version 0xFFFF. Without the table, the ascender
        // and descender set above stay in force.
        if (os2 && os2->version != 0xFFFF) {
            if (os2->usWinAscent + os2->usWinDescent > 0) {
                m.win_ascent = os2->usWinAscent;
                m.win_descent = os2->usWinDescent;
            }
            if (os2->xAvgCharWidth > 0)
                m.avg_width = os2->xAvgCharWidth;
        }
        if (hhea) {
            int hhea_height = hhea->Ascender - hhea->Descender;
            // The line gap counts just as far as the taller Windows ascent and descent have not
            // already used it up. With a gap of 150, Windows measures adding up to 1200 and an
            // hhea height of 1100, 150 - (1200 - 1100) leaves 50. It must follow the OS/2 step,
            // which may change win_ascent and win_descent.
            m.line_gap_extra = std::max(0, hhea->Line_Gap - ((m.win_ascent + m.win_descent) - hhea_height));
        }
        // find_or_make divides by this sum for a positive lfHeight, so it must be above zero.
        if (m.win_ascent + m.win_descent <= 0) {
            m.win_ascent = m.units_per_em * 4 / 5;
            m.win_descent = m.units_per_em / 5;
        }
        lf->is_bold = (f->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        lf->is_italic = (f->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        loaded_face* raw = lf.get();
        faces_[key] = std::move(lf);
        return raw;
    }

    // The face and size a logical font stands for (cached per font record).
    sized_font* resolve(const LOGFONTA& lf)
    {
        // Text is drawn and measured many times in one font: the last one
        // is recognised without building its key.
        constexpr std::size_t fixed_part = sizeof(LOGFONTA) - sizeof(lf.lfFaceName);
        // The face name is compared as a string, apart from the rest, so stray bytes after its
        // terminator do not make two equal fonts look different. The fixed part relies on
        // lfFaceName being the record's last member.
        if (last_ && std::memcmp(&lf, &last_font_, fixed_part) == 0 &&
            std::strncmp(lf.lfFaceName, last_font_.lfFaceName, sizeof lf.lfFaceName) == 0)
            return last_;
        sized_font* found = find_or_make(lf);
        last_font_ = lf;
        last_ = found;
        return found;
    }

private:
    sized_font* find_or_make(const LOGFONTA& lf)
    {
        // The fixed part is taken with an explicit length, since it contains zero bytes, and
        // always has the same size, so the name appended after it cannot be confused with it.
        std::string key(reinterpret_cast<const char*>(&lf), sizeof(LOGFONTA) - sizeof(lf.lfFaceName));
        key += lf.lfFaceName;
        auto it = sizes_.find(key);
        if (it != sizes_.end())
            return it->second.get();
        auto s = std::make_unique<sized_font>();
        s->bold = lf.lfWeight >= 600;
        s->italic = lf.lfItalic != 0;
        s->mono = lf.lfQuality == NONANTIALIASED_QUALITY;
        s->underline = lf.lfUnderline != 0;
        s->strike_out = lf.lfStrikeOut != 0;
        std::string family = platform::map_face_name(lf.lfFaceName);
        int index = 0;
        std::string file = match_file(family, s->bold, s->italic, index);
        s->face = load(file, index);
        int fallback_index = 0;
        // The fallback supplies characters the chosen face lacks. It is matched upright, and
        // render slants it when the font is italic.
        std::string fallback_file = match_file("IPAGothic", s->bold, false, fallback_index);
        s->fallback = load(fallback_file, fallback_index);
        if (!s->face)
            s->face = s->fallback;
        face_metrics m = s->face ? s->face->metrics : face_metrics{};
        double upem = m.units_per_em;
        double scale_y;
        // A negative height is the em size, a positive one the whole cell (ascent plus descent),
        // and zero means a 12 pixel em. For 1000 units per em, ascent 900 and descent 300: -12
        // gives scale 0.012, ascent 11, descent 4, height 15 and internal leading 3; +12 gives
        // scale 0.01, ascent 9, descent 3, height 12, an em of 10 and internal leading 2.
        if (lf.lfHeight < 0)
            scale_y = -double(lf.lfHeight) / upem;
        else if (lf.lfHeight > 0)
            scale_y = double(lf.lfHeight) / double(m.win_ascent + m.win_descent);
        else
            scale_y = 12.0 / upem;
        // A positive lfWidth sets the average character width and stretches the face sideways:
        // width 6 with an average of 500 units gives 0.012. Otherwise the face keeps its
        // proportions.
        double scale_x = lf.lfWidth > 0 && m.avg_width > 0 ? double(lf.lfWidth) / m.avg_width : scale_y;
        s->em_y = scale_y * upem;
        s->em_x = scale_x * upem;
        TEXTMETRICA& tm = s->tm;
        tm.tmAscent = LONG(std::lround(m.win_ascent * scale_y));
        tm.tmDescent = LONG(std::lround(m.win_descent * scale_y));
        // The sum of the two rounded parts, not a rounded sum, so ascent and descent fill the cell
        // exactly when draw_text places the baseline.
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
        tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - LONG(std::lround(s->em_y)));
        tm.tmExternalLeading = LONG(std::lround(m.line_gap_extra * scale_y));
        tm.tmAveCharWidth = LONG(std::lround(m.avg_width * scale_x));
        tm.tmMaxCharWidth = LONG(std::lround(m.max_advance * scale_x));
        tm.tmWeight = s->bold ? FW_BOLD : FW_NORMAL;
        tm.tmItalic = s->italic;
        tm.tmUnderlined = s->underline;
        tm.tmStruckOut = s->strike_out;
        tm.tmCharSet = lf.lfCharSet;
        tm.tmPitchAndFamily = lf.lfPitchAndFamily;
        sized_font* raw = s.get();
        sizes_[key] = std::move(s);
        return raw;
    }

public:
    // Loads and renders one character; returns the face used or null.
    FT_GlyphSlot render(sized_font& s, char32_t ch)
    {
        loaded_face* face = s.face;
        // The fallback is used just when it has a character the main face lacks. If neither has
        // it, the main face draws its own missing-character glyph.
        if (face && FT_Get_Char_Index(face->face, ch) == 0 && s.fallback && s.fallback != face &&
            FT_Get_Char_Index(s.fallback->face, ch) != 0)
            face = s.fallback;
        if (!face)
            return nullptr;
        FT_Face f = face->face;
        // The size is state of the FT_Face, which fonts of other sizes share, so it is set before
        // each load. Sizes are in 1/64 point, and at 72 dpi a point is one pixel, so em_x and em_y
        // go in as pixels.
        FT_Set_Char_Size(f, FT_F26Dot6(std::lround(s.em_x * 64)), FT_F26Dot6(std::lround(s.em_y * 64)), 72, 72);
        FT_Int32 flags = FT_LOAD_DEFAULT | (s.mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
        if (FT_Load_Char(f, ch, flags) != 0)
            return nullptr;
        FT_GlyphSlot slot = f->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Slant and weight are imitated just where the file's own face lacks them, and on the
            // outline, so before it is rasterised.
            if (s.italic && !face->is_italic)
                FT_GlyphSlot_Oblique(slot);
            if (s.bold && !face->is_bold)
                FT_GlyphSlot_Embolden(slot);
        }
        if (FT_Render_Glyph(slot, s.mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
            return nullptr;
        // A font's own hinting can collapse a thin stroke to nothing at user
        // interface sizes (the Gothic face's underscore vanishes at 10 to 12
        // and 16 pixels): such a glyph is drawn again with light hinting,
        // which keeps every other glyph as it was.
        if (!s.mono && (slot->bitmap.rows == 0 || slot->bitmap.width == 0) && has_ink(f, ch)) {
            // has_ink has loaded its own unhinted glyph into the same slot, so the character must
            // be loaded and styled afresh here, not just rendered again.
            if (FT_Load_Char(f, ch, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0)
                return nullptr;
            slot = f->glyph;
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
                if (s.italic && !face->is_italic)
                    FT_GlyphSlot_Oblique(slot);
                if (s.bold && !face->is_bold)
                    FT_GlyphSlot_Embolden(slot);
            }
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
                return nullptr;
        }
        return slot;
    }

    // Whether the character's outline covers any area at all (a space has
    // none), read without hinting.
    static bool has_ink(FT_Face f, char32_t ch)
    {
        if (FT_Load_Char(f, ch, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            f->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return false;
        FT_BBox box;
        FT_Outline_Get_CBox(&f->glyph->outline, &box);
        return box.xMax > box.xMin && box.yMax > box.yMin;
    }

    // The character's glyph as drawn: from the font's table when it is
    // there, else rendered (and kept when it fits a slot).
    glyph_view glyph(sized_font& s, char32_t ch)
    {
        if (!keep_glyphs)
            return view_of(render(s, ch));
        if (!s.glyphs)
            s.glyphs = std::make_unique<sized_font::kept_glyph[]>(sized_font::glyph_slots);
        // Characters whose codes differ by a multiple of 256 share a slot: U+0041 and U+0141 both
        // use 0x41, and the later one replaces the earlier. The stored ch tells them apart.
        sized_font::kept_glyph& g = s.glyphs[ch % sized_font::glyph_slots];
        if (g.filled && g.ch == ch)
            return view_of(g);
        FT_GlyphSlot slot = render(s, ch);
        const glyph_view fresh = view_of(slot);
        // Bytes that hold pixels in one row, without the padding FreeType may add: a monochrome
        // glyph 10 pixels wide needs (10 + 7) / 8 = 2. Rows are packed to this width in the slot.
        const unsigned row_bytes = fresh.mono ? (fresh.width + 7) / 8 : fresh.width;
        const bool fits = fresh.rows == 0 || (unsigned(std::abs(fresh.pitch)) >= row_bytes &&
                                              std::size_t(row_bytes) * fresh.rows <= sized_font::glyph_bytes);
        // A glyph too large for a slot is returned straight from FreeType's memory and leaves the
        // kept entry alone. A failed render passes this test and is kept as not drawn, so it is
        // not attempted again while it holds the slot.
        if (slot && !fits)
            return fresh;
        g.ch = ch;
        g.filled = true;
        g.drawn = slot != nullptr;
        g.mono = fresh.mono;
        g.left = fresh.left;
        g.top = fresh.top;
        g.width = fresh.width;
        g.rows = fresh.rows;
        g.pitch = row_bytes;
        for (unsigned r = 0; r < fresh.rows; ++r)
            std::memcpy(g.bits + std::size_t(r) * row_bytes, fresh.buffer + std::ptrdiff_t(r) * fresh.pitch, row_bytes);
        return view_of(g);
    }

    // Distance in whole pixels from this character to the next, rendered once and then taken from
    // the page table. A character that cannot be rendered has advance 0, which is remembered as
    // well.
    int advance(sized_font& s, char32_t ch)
    {
        int* known = s.known_advance(ch);
        if (known && *known != sized_font::unknown_advance)
            return *known;
        FT_GlyphSlot slot = render(s, ch);
        // The advance is in 1/64 pixel and adding 32 rounds to the nearest: 415 gives 447 >> 6 =
        // 6, and 416 gives 448 >> 6 = 7.
        const int width = slot ? int((slot->advance.x + 32) >> 6) : 0;
        if (known)
            *known = width;
        return width;
    }

private:
    font_engine()
    {
        // Fontconfig is shared with the desktop's toolkit, which may still
        // hold its caches at exit: it is never shut down from here.
        FcInit();
        if (FT_Init_FreeType(&library_) != 0)
            library_ = nullptr;
    }

    FT_Library library_ = nullptr;
    std::map<std::tuple<std::string, bool, bool>, std::pair<std::string, int>> matches_;
    std::map<std::pair<std::string, int>, std::unique_ptr<loaded_face>> faces_;
    // Held by pointer, so the addresses given out by resolve and kept in last_ stay the same as
    // the map grows.
    std::map<std::string, std::unique_ptr<sized_font>> sizes_;
    LOGFONTA last_font_{};
    sized_font* last_ = nullptr;  // the font of last_font_; fonts are never dropped
};

// Decodes UTF-8; a byte that starts no valid sequence stands for itself as a
// Latin-1 character, so no text is lost on screen. Each character also
// reports its byte count.
template <typename Visit>
void each_char(const char* text, int length, Visit visit)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    int i = 0;
    while (i < length) {
        unsigned c = p[i];
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one, such as a stray continuation byte.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = c;
        if (n > 1 && i + n <= length) {
            // Keeps the lead byte's payload bits, then adds six from each following byte. For E3
            // 81 82 the payload is 3, then 0xC1, then 0x3042.
            cp = c & (0xFF >> (n + 1));
            for (int k = 1; k < n; ++k) {
                if ((p[i + k] & 0xC0) != 0x80) {
                    n = 0;
                    break;
                }
                cp = (cp << 6) | (p[i + k] & 0x3F);
            }
        } else if (n > 1) {
            // The sequence runs past the end of the text. Just its first byte is consumed, so E3
            // 81 at the end is visited as U+00E3 and then U+0081.
            n = 0;
        }
        if (n == 0) {
            cp = c;
            n = 1;
        }
        visit(cp, i, n);
        i += n;
    }
}

// Resolves the context's font, or the system font when none is selected. The caller holds the
// engine's lock.
sized_font* font_of(HDC dc)
{
    HFONT f = dc && dc->font ? dc->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    return font_engine::get().resolve(f->logfont);
}

int text_length(const char* text, int length)
{
    if (!text)
        return 0;
    return length < 0 ? int(std::strlen(text)) : length;
}

// Width of the text in pixels. When dx is given it has one entry per byte, not per character, so a
// 3-byte character adds three entries; draw_text moves its pen by the same rule.
int measure(sized_font& s, const char* text, int length, const int* dx)
{
    int width = 0;
    each_char(text, length, [&](char32_t ch, int at, int n) {
        if (dx) {
            for (int k = 0; k < n; ++k)
                width += dx[at + k];
        } else {
            width += font_engine::get().advance(s, ch);
        }
    });
    return width;
}

// The glyph's ink in the text colour, the part inside the clip.
void draw_glyph(HDC dc, const glyph_view& g, int pen_x, int baseline, const RECT& clip, COLORREF color)
{
    if (!g.buffer)
        return;
    gdi_bitmap& b = *dc->bitmap;
    // FreeType measures top upwards from the baseline while screen rows grow downwards, hence the
    // subtraction.
    const int gx = pen_x + g.left, gy = baseline - g.top;
    // The clip expressed in the glyph's own columns. A glyph 10 wide at gx 95 with a clip from 100
    // to 103 gives c0 = 5 and c1 = 8.
    const int c0 = std::max(0, clip.left - gx);
    const int c1 = std::min(int(g.width), clip.right - gx);
    if (c1 <= c0)
        return;
    const int r0 = std::max(0, clip.top - gy);
    const int r1 = std::min(int(g.rows), clip.bottom - gy);
    note_drawn(dc, RECT{gx + c0, gy + r0, gx + c1, gy + r1});
    BYTE coverage[64];
    for (int r = r0; r < r1; ++r) {
        const unsigned char* row = g.buffer + std::ptrdiff_t(r) * g.pitch;
        if (!g.mono) {
            gdi_detail::blend_row(b, gx + c0, gy + r, row + c0, c1 - c0, color);
            continue;
        }
        // Monochrome rows hold eight pixels a byte, leftmost in the high bit: column 10 is bit 5
        // of byte 1. They are spread to coverage 0 or 255 in runs of at most 64 pixels, so a wide
        // glyph needs no larger buffer.
        for (int c = c0; c < c1;) {
            const int n = std::min(c1 - c, int(sizeof coverage));
            for (int i = 0; i < n; ++i)
                coverage[i] = BYTE(((row[(c + i) >> 3] >> (7 - ((c + i) & 7))) & 1) * 255);
            gdi_detail::blend_row(b, gx + c, gy + r, coverage, n, color);
            c += n;
        }
    }
}

void fill_device_rect(HDC dc, RECT r, const RECT& clip, COLORREF color)
{
    RECT cut;
    if (!IntersectRect(&cut, &r, &clip))
        return;
    note_drawn(dc, cut);
    for (int y = cut.top; y < cut.bottom; ++y)
        for (int x = cut.left; x < cut.right; ++x)
            write_pixel(*dc->bitmap, x, y, color);
}

// Shared body of TextOutA and ExtTextOutA. It paints backgrounds first, then glyphs, then
// underline and strike-out, so that each later step lies on top. The text is walked twice, because
// alignment and background need the whole width before the first glyph is placed; without dx, the
// first walk also fills the advance table for the second.
BOOL draw_text(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, int length, const int* dx)
{
    if (!dc || !dc->bitmap)
        return FALSE;
    std::lock_guard<std::mutex> guard(font_engine::get().lock);
    sized_font* s = font_of(dc);
    RECT clip = dc->device_clip();
    RECT device_rect{};
    if (rect) {
        device_rect = *rect;
        OffsetRect(&device_rect, dc->origin.x, dc->origin.y);
        if (options & ETO_OPAQUE)
            fill_device_rect(dc, device_rect, clip, dc->bk_color);
        // Narrows the clip for the background, glyphs and lines that follow.
        if (options & ETO_CLIPPED)
            IntersectRect(&clip, &clip, &device_rect);
    }
    bool update_cp = (dc->text_align & TA_UPDATECP) != 0;
    if (update_cp) {
        // The current position replaces the caller's point and is in the same logical coordinates,
        // so this comes before the origin is added.
        x = dc->position.x;
        y = dc->position.y;
    }
    int width = measure(*s, text, length, dx);
    int left = x;
    // Both alignment fields are compared as a whole, because TA_CENTER contains TA_RIGHT's bit and
    // TA_BASELINE contains TA_BOTTOM's.
    UINT horizontal = dc->text_align & 6;
    if (horizontal == TA_CENTER)
        left = x - width / 2;
    else if (horizontal == TA_RIGHT)
        left = x - width;
    int top = y;
    UINT vertical = dc->text_align & 24;
    if (vertical == TA_BASELINE)
        top = y - s->tm.tmAscent;
    else if (vertical == TA_BOTTOM)
        top = y - s->tm.tmHeight;
    left += dc->origin.x;
    top += dc->origin.y;
    if (dc->bk_mode == OPAQUE)
        fill_device_rect(dc, RECT{left, top, left + width, top + s->tm.tmHeight}, clip, dc->bk_color);
    int pen_x = left;
    int baseline = top + s->tm.tmAscent;
    // A glyph's ink stays within an em of its pen position; glyphs farther
    // than that outside the clip are not rendered, so a text far longer than
    // its row (a file's name of many thousand characters) costs what its
    // visible part costs.
    const int reach = std::max(s->tm.tmHeight, s->tm.tmMaxCharWidth) + 1;
    each_char(text, length, [&](char32_t ch, int at, int n) {
        int advance = 0;
        if (dx) {
            for (int k = 0; k < n; ++k)
                advance += dx[at + k];
        } else {
            advance = font_engine::get().advance(*s, ch);
        }
        // With a reach of 21 and a clip from 100 to 200, a glyph is drawn when its pen is left of
        // 221 and pen plus advance is right of 79. The pen moves on for skipped glyphs too, so
        // later ones keep their place.
        const bool within = pen_x < clip.right + reach && pen_x + advance + reach > clip.left;
        if (within)
            draw_glyph(dc, font_engine::get().glyph(*s, ch), pen_x, baseline, clip, dc->text_color);
        pen_x += advance;
    });
    // Lines grow with the font but are at least one pixel thick: height 16 gives 1, height 32
    // gives 2.
    int thickness = std::max(1, int(s->tm.tmHeight / 16));
    if (s->underline) {
        int uy = baseline + std::max(1, int(s->tm.tmDescent / 2));
        fill_device_rect(dc, RECT{left, uy, pen_x, uy + thickness}, clip, dc->text_color);
    }
    if (s->strike_out) {
        int sy = baseline - s->tm.tmAscent / 3;
        fill_device_rect(dc, RECT{left, sy, pen_x, sy + thickness}, clip, dc->text_color);
    }
    if (update_cp)
        dc->position.x += pen_x - left;
    return TRUE;
}

}  // namespace

namespace platform {

// Turns the reuse of rendered glyphs on or off. Turning it off leaves the tables in place, so they
// serve again once it is turned back on; the remembered advances are not affected.
void keep_rendered_glyphs(bool keep)
{
    font_engine& engine = font_engine::get();
    std::lock_guard<std::mutex> guard(engine.lock);
    keep_glyphs = keep;
}

// Gives the file that text in this face would ask for, using the same name mapping and match cache
// as find_or_make but without loading the face. The result is empty when Fontconfig finds nothing.
std::string resolved_font_file(const std::string& face, bool bold, bool italic)
{
    font_engine& engine = font_engine::get();
    std::lock_guard<std::mutex> guard(engine.lock);
    int index = 0;
    return engine.match_file(map_face_name(face), bold, italic, index);
}

}  // namespace platform

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics)
{
    if (!dc || !metrics)
        return FALSE;
    std::lock_guard<std::mutex> guard(font_engine::get().lock);
    *metrics = font_of(dc)->tm;
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size)
{
    if (!dc || !size)
        return FALSE;
    std::lock_guard<std::mutex> guard(font_engine::get().lock);
    sized_font* s = font_of(dc);
    // A negative length means the text is zero-terminated. Null text measures as width 0 but still
    // gets the font's height.
    size->cx = measure(*s, text, text_length(text, length), nullptr);
    size->cy = s->tm.tmHeight;
    return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int length)
{
    return draw_text(dc, x, y, 0, nullptr, text, text_length(text, length), nullptr);
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT length, const int* dx)
{
    // Null text becomes an empty one, so a call that just fills its rectangle with ETO_OPAQUE
    // still does so.
    return draw_text(dc, x, y, options, rect, text ? text : "", text ? int(length) : 0, dx);
}

// Copies the name from the font record as requested, not the family it was mapped to. With a
// buffer it returns the bytes copied without the terminator; without one, the size needed
// including it. For "Tahoma", a buffer of 5 gets "Taho" and 4 is returned, and no buffer gives 7.
int GetTextFaceA(HDC dc, int size, char* face)
{
    if (!dc)
        return 0;
    HFONT f = dc->font ? dc->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    int n = int(std::strlen(f->logfont.lfFaceName));
    if (face && size > 0) {
        int copy = std::min(n, size - 1);
        std::memcpy(face, f->logfont.lfFaceName, std::size_t(copy));
        face[copy] = 0;
        return copy;
    }
    return n + 1;
}

namespace platform {

// Lists the installed families, sorted and without repeats thanks to the set, since several files
// usually share one family. Just the first name of each font is taken. It does not use the engine,
// so it takes no lock.
std::vector<std::string> font_families()
{
    FcInit();
    std::set<std::string> names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (pattern && objects)
        if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects)) {
            for (int i = 0; i < fonts->nfont; ++i) {
                FcChar8* family = nullptr;
                if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family)
                    names.insert(reinterpret_cast<const char*>(family));
            }
            // The family strings belong to this font set; they have been copied into names by now.
            FcFontSetDestroy(fonts);
        }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return {names.begin(), names.end()};
}

}  // namespace platform
