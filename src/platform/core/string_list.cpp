/*
 * Holds lines in a vector, with check raising for an index outside it. Saving goes through Text,
 * while loading takes its lines from decode_text_lines and not from SetText. CaseSensitive governs
 * both IndexOf and Sort.
 */
#include "platform/core/string_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/exception.h"
#include "platform/core/file_functions.h"
#include "platform/core/text_encoding.h"

namespace {

// Without case, lower-case copies are compared by bytes, so "_" comes before "a", unlike in
// file_name_less.
int compare_text(const AnsiString& a, const AnsiString& b, bool case_sensitive)
{
    if (case_sensitive)
        return a.str().compare(b.str());
    return a.LowerCase().str().compare(b.LowerCase().str());
}

AnsiString system_error_text(int error) { return AnsiString(std::strerror(error)); }

}  // namespace

void TStringList::check(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError("List index out of bounds (" + AnsiString(index) + ")");
}

const AnsiString& TStringList::Strings(int index) const
{
    check(index);
    return lines_[static_cast<std::size_t>(index)];
}

AnsiString& TStringList::Strings(int index)
{
    check(index);
    return lines_[static_cast<std::size_t>(index)];
}

int TStringList::Add(const AnsiString& text)
{
    lines_.push_back(text);
    return Count() - 1;
}

void TStringList::Insert(int index, const AnsiString& text)
{
    // An index equal to Count() appends; check alone would refuse it.
    if (index != Count())
        check(index);
    lines_.insert(lines_.begin() + index, text);
}

void TStringList::Delete(int index)
{
    check(index);
    lines_.erase(lines_.begin() + index);
}

void TStringList::Exchange(int a, int b)
{
    check(a);
    check(b);
    std::swap(lines_[static_cast<std::size_t>(a)], lines_[static_cast<std::size_t>(b)]);
}

int TStringList::IndexOf(const AnsiString& text) const
{
    for (int i = 0; i < Count(); ++i)
        if (compare_text(lines_[static_cast<std::size_t>(i)], text, CaseSensitive) == 0)
            return i;
    return -1;
}

void TStringList::Sort()
{
    bool cs = CaseSensitive;
    // Stable, so lines equal but for case keep their order when case is ignored.
    std::stable_sort(lines_.begin(), lines_.end(),
                     [cs](const AnsiString& a, const AnsiString& b) { return compare_text(a, b, cs) < 0; });
}

AnsiString TStringList::Text() const
{
    std::string out;
    for (const AnsiString& line : lines_) {
        out += line.str();
        // The last line gets its break too, which SetText does not turn into an extra empty line.
        out += "\r\n";
    }
    return AnsiString(std::move(out));
}

void TStringList::SetText(const AnsiString& text)
{
    lines_.clear();
    const std::string& s = text.str();
    std::size_t start = 0;
    std::size_t i = 0;
    // start is where the current line begins, i the byte looked at. CR LF is one break, a lone CR
    // or LF is one each: "a\r\n\nb" gives "a", "" and "b".
    while (i < s.size()) {
        if (s[i] != '\r' && s[i] != '\n') {
            ++i;
            continue;
        }
        lines_.emplace_back(s.substr(start, i - start));
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
            ++i;
        start = ++i;
    }
    // Text after the last break is a line as well; when the text ends in a break, start equals the
    // size and nothing is added.
    if (start < s.size())
        lines_.emplace_back(s.substr(start));
}

void TStringList::LoadFromFile(const AnsiString& path)
{
    std::string bytes;
    // Reading comes before clearing, so a file that cannot be read leaves the list as it was.
    if (!platform::read_whole_file(path, bytes))
        throw EFOpenError("Cannot open file \"" + path + "\". " + system_error_text(errno));
    lines_.clear();
    for (std::string& line : platform::decode_text_lines(bytes))
        lines_.emplace_back(std::move(line));
}

void TStringList::SaveToFile(const AnsiString& path) const
{
    if (!platform::write_whole_file(path, Text().str()))
        throw EFCreateError("Cannot create file \"" + path + "\". " + system_error_text(errno));
}
