// The shortcut file config/key.txt and the key names it shares with the
// tool box: one line per named command, "N name {shortcut} {shortcut} ",
// N being the identifier - 0x8000.
#include "app/command_table.h"
#include "foundation/debug_print.h"
#include "platform/core/exception.h"
#include "platform/core/file_functions.h"
#include "platform/core/string_list.h"

namespace paint {

namespace {

struct named_key {
    int code;
    const char* name;  // as written; read upper-cased
};

// Names of one character that are not the key's own character code.
constexpr named_key punctuation_keys[] = {
    {192, "@"}, {187, ";"}, {186, ":"}, {188, ","}, {190, "."}, {219, "["},
    {221, "]"}, {191, "/"}, {222, "^"}, {189, "-"}, {226, "＼"}, {220, "\\"},
};

constexpr named_key word_keys[] = {
    {112, "F1"},       {113, "F2"},        {114, "F3"},     {115, "F4"},     {116, "F5"},     {117, "F6"},
    {118, "F7"},       {119, "F8"},        {120, "F9"},     {121, "F10"},    {122, "F11"},    {123, "F12"},
    {38, "↑"},         {40, "↓"},          {37, "←"},       {39, "→"},       {33, "PageUp"},  {34, "PageDown"},
    {36, "Home"},      {35, "End"},        {8, "Backspace"}, {46, "Delete"}, {45, "Insert"},  {32, "Space"},
    {9, "Tab"},        {27, "Esc"},        {13, "Enter"},   {97, "num1"},    {98, "num2"},    {99, "num3"},
    {100, "num4"},     {101, "num5"},      {102, "num6"},   {103, "num7"},   {104, "num8"},   {105, "num9"},
    {96, "num0"},      {107, "numplus"},   {109, "num-"},   {106, "num*"},   {110, "num."},   {111, "num/"},
};

// Read only: the modifiers of a shortcut's text.
constexpr named_key modifier_keys[] = {{18, "ALT"}, {16, "SHIFT"}, {17, "CTRL"}};

// The index of the first "{" at or after pos, or the text's length when
// there is none (both 0-based).
int next_brace(const AnsiString& text, int pos)
{
    const std::string& s = text.str();
    const std::size_t at = s.find('{', std::size_t(pos));
    return at == std::string::npos ? int(s.size()) : int(at);
}

AnsiString upper_ascii(const AnsiString& text) { return text.UpperCase(); }

}  // namespace

AnsiString key_name(int key)
{
    if (key == 0)
        return AnsiString();
    for (const named_key& k : punctuation_keys)
        if (k.code == key)
            return k.name;
    for (const named_key& k : word_keys)
        if (k.code == key)
            return k.name;
    return AnsiString(char(key));
}

int key_code(const AnsiString& name)
{
    for (const named_key& k : punctuation_keys)
        if (name == k.name)
            return k.code;
    if (name.Length() == 1)
        return static_cast<unsigned char>(name.str()[0]);
    for (const named_key& k : word_keys)
        if (name == upper_ascii(k.name))
            return k.code;
    for (const named_key& k : modifier_keys)
        if (name == k.name)
            return k.code;
    return 0;
}

AnsiString shortcut_text(const c_shortcut& shortcut)
{
    AnsiString text;
    const char* separator = "";
    auto add = [&](bool on, const char* word) {
        if (!on)
            return;
        text += separator;
        text += word;
        separator = " + ";
    };
    add(shortcut.ctrl != 0, "Ctrl");
    add(shortcut.alt != 0, "Alt");
    add(shortcut.shift != 0, "Shift");
    // A hand-written shortcut of modifiers alone has no key to name: it is
    // written as its modifiers and reads back the same.
    const AnsiString name = key_name(shortcut.key);
    if (!name.IsEmpty()) {
        text += separator;
        text += name;
    }
    return text;
}

c_shortcut parse_shortcut(const AnsiString& text)
{
    c_shortcut result;
    const std::string& s = text.str();
    if (s.empty())
        return result;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = s.find('+', start);
        const std::size_t end = plus == std::string::npos ? s.size() : plus;
        const AnsiString part = upper_ascii(AnsiString(s.substr(start, end - start)).Trim());
        switch (const int code = key_code(part)) {
        case 18:
            result.alt = 1;
            break;
        case 16:
            result.shift = 1;
            break;
        case 17:
            result.ctrl = 1;
            break;
        default:
            result.key = code;
            break;
        }
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
    return result;
}

c_shortcut read_braced_shortcut(const AnsiString& text, int& pos)
{
    const std::string& s = text.str();
    if (pos < 0 || std::size_t(pos) >= s.size() || s[std::size_t(pos)] != '{')
        return c_shortcut();
    const std::size_t open = std::size_t(pos) + 1;
    const std::size_t close = s.find('}', open);
    if (close == std::string::npos) {
        pos = int(s.size());
        return parse_shortcut(AnsiString(s.substr(open)));
    }
    pos = int(close) + 1;
    return parse_shortcut(AnsiString(s.substr(open, close - open)));
}

void c_cmd_info_list::read_line(const AnsiString& line)
{
    const std::string& s = line.str();
    std::size_t i = 0;
    while (i < s.size() && (s[i] < '0' || s[i] > '9'))
        ++i;
    // A line without a number (an empty or a comment line) names nothing.
    if (i == s.size())
        return;
    // The stored number must leave room for 0x8000 in a 16-bit identifier.
    int number = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        number = number * 10 + (s[i] - '0');
        if (number > 0x7FFF)
            return;
    }
    // The text is UTF-8 here (a CP932 line was decoded as it was read), so
    // no byte of a multibyte character can be taken for "{".
    int pos = next_brace(line, int(i));
    const AnsiString name = AnsiString(s.substr(i, std::size_t(pos) - i)).Trim();
    const c_shortcut s1 = read_braced_shortcut(line, pos);
    pos = next_brace(line, pos);
    const c_shortcut s2 = read_braced_shortcut(line, pos);
    pos = next_brace(line, pos);
    const c_shortcut s3 = read_braced_shortcut(line, pos);
    set_command(number + 0x8000, name, s1, s2, s3);
}

void c_cmd_info_list::load()
{
    if (!FileExists(path))
        return;
    TStringList lines;
    try {
        lines.LoadFromFile(path);
    } catch (const Exception& e) {
        debug_print("key.txt could not be read: " + e.Message);
        return;
    }
    for (int i = 0; i < lines.Count(); ++i)
        read_line(lines[i]);
}

AnsiString c_cmd_info_list::line_of(const c_cmd_info& info)
{
    AnsiString line = AnsiString(info.id - 0x8000) + " " + info.name;
    for (const c_shortcut* s : {&info.shortcut1, &info.shortcut2, &info.shortcut3})
        if (s->present())
            line += " {" + shortcut_text(*s) + "} ";
    return line;
}

void c_cmd_info_list::save() const
{
    TStringList lines;
    for (const c_cmd_info* info : entries)
        if (!info->name.IsEmpty())
            lines.Add(line_of(*info));
    // The program ends after this: a file that cannot be written loses this
    // run's shortcuts and nothing else.
    try {
        lines.SaveToFile(path);
    } catch (const Exception& e) {
        debug_print("key.txt could not be written: " + e.Message);
    }
}

}  // namespace paint
