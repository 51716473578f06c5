/*
 * Turns the key presets into a byte stream and back, field by field. The stream carries no field
 * tags, so the reader and the writer must go through the same fields in the same order; moving one
 * on one side only shifts everything after it. The order of tables and of flags is shared by both,
 * the rest is kept in step by hand. The number of records is not stored either: reading fills as
 * many presets as the tables already hold, so make_default_key_presets has to run first.
 */
#include "app/key_preset_file.h"

#include <utility>

#include "foundation/streams/binary_stream.h"
#include "platform/core/text_encoding.h"

namespace paint {

namespace {

// The tables in the order the file keeps them.
constexpr int file_order[key_preset_table_count] = {key_table_plain, key_table_shift, key_table_ctrl,
                                                    key_table_unused, key_table_alt};

// Keys whose flag9 is 0 in the table without modifier.
constexpr unsigned char flag9_off_keys[] = {'T', 'R', 'V', 'C', 'E', 'F', 'W', 'D', 'G'};

// Texts read as UTF-8 when they are, else as CP932.
AnsiString read_text(c_read_stream& stream)
{
    // Japanese CP932 text is seldom valid UTF-8 by chance, so this test tells the two apart
    // without a marker in the file. Plain ASCII is the same in both.
    const AnsiString bytes = stream.read_string();
    if (platform::is_valid_utf8(bytes.str()))
        return bytes;
    return AnsiString(platform::decode_text_line(bytes.str()));
}

void write_text(c_write_stream& stream, const AnsiString& text)
{
    stream.write_string(AnsiString(platform::encode_legacy_text(text.str())));
}

// Any non-zero byte counts as set: 255 is read as 1.
std::uint8_t read_flag(c_read_stream& stream) { return stream.read_uint8() != 0 ? 1 : 0; }

void write_flag(c_write_stream& stream, std::uint8_t flag) { stream.write_uint8(flag ? 1 : 0); }

// The ten flag bytes in field order.
template <typename Preset>
auto flags_of(Preset& p)
{
    // Deduces const or non-const presets, so reading and writing share this one list.
    return std::array{&p.enabled, &p.temporary, &p.reserved_flags[0], &p.reserved_flags[1], &p.reserved_flags[2],
        &p.apply_color, &p.apply_back_color, &p.apply_brush, &p.apply_layer, &p.flag9};
}

// The fixed fields take 10 + 32 + 2 + 16 + 4 + 6 + 8 = 78 bytes; the other 16 of the record's 94
// go with the four texts, 4 for each.
void read_record(c_read_stream& stream, c_key_cmd2& p)
{
    for (std::uint8_t* flag : flags_of(p))
        *flag = read_flag(stream);
    for (double& d : p.reserved_doubles)
        d = stream.read_double();
    for (std::uint8_t& b : p.reserved_bytes)
        b = read_flag(stream);
    for (double& d : p.reserved_doubles2)
        d = stream.read_double();
    // Four bytes in the file but 16 bits in memory, so only the low half is kept.
    p.reserved_short = std::int16_t(stream.read_int());
    for (std::uint8_t& c : p.color)
        c = stream.read_uint8();
    for (std::uint8_t& c : p.back_color)
        c = stream.read_uint8();
    p.brush_text = read_text(stream);
    // The file has this text second, although the class declares it last of the four.
    p.layer_name = read_text(stream);
    p.reserved_text1 = read_text(stream);
    p.reserved_text2 = read_text(stream);
    p.reserved_int1 = stream.read_int();
    p.reserved_int2 = stream.read_int();
}

void write_record(c_write_stream& stream, const c_key_cmd2& p)
{
    for (const std::uint8_t* flag : flags_of(p))
        write_flag(stream, *flag);
    for (double d : p.reserved_doubles)
        stream.write_double(d);
    for (std::uint8_t b : p.reserved_bytes)
        write_flag(stream, b);
    for (double d : p.reserved_doubles2)
        stream.write_double(d);
    stream.write_int(p.reserved_short);
    for (std::uint8_t c : p.color)
        stream.write_uint8(c);
    for (std::uint8_t c : p.back_color)
        stream.write_uint8(c);
    write_text(stream, p.brush_text);
    write_text(stream, p.layer_name);
    write_text(stream, p.reserved_text1);
    write_text(stream, p.reserved_text2);
    stream.write_int(p.reserved_int1);
    stream.write_int(p.reserved_int2);
}

}  // namespace

void make_default_key_presets(key_preset_tables& tables)
{
    for (key_preset_table& table : tables)
        table.assign(key_preset_key_count, c_key_cmd2());
    // A letter's virtual-key code is its capital's ASCII code, so 'T' indexes entry 84 directly.
    for (unsigned char key : flag9_off_keys)
        tables[key_table_plain][key].flag9 = 0;
}

void read_key_presets(c_read_stream& stream, key_preset_tables& tables)
{
    stream.read_int();  // the version
    for (int t : file_order)
        for (c_key_cmd2& preset : tables[std::size_t(t)]) {
            // An error partway through throws past the move below and loses only this local.
            c_key_cmd2 record;
            read_record(stream, record);
            preset = std::move(record);
        }
}

// Writes only what the tables hold: called after they are cleared, it would produce nothing but
// the version.
void write_key_presets(c_write_stream& stream, const key_preset_tables& tables)
{
    stream.write_int(1);
    for (int t : file_order)
        for (const c_key_cmd2& preset : tables[std::size_t(t)])
            write_record(stream, preset);
}

}  // namespace paint
