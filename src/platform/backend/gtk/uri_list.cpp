/*
 * Turns a dropped URI list into local file paths in one pass. decode_uri_list cuts the text into
 * lines, trims their ends and skips blanks and comments; local_path accepts or rejects what
 * remains, so a bad line costs just itself and the rest of the list still counts.
 */
#include "platform/backend/gtk/uri_list.h"

#include <cctype>

namespace platform::gtk {

namespace {

int hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The prefix must be given in lower case, since just the characters of s are lowered.
bool starts_with_nocase(const std::string& s, const std::string& prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

// "/..." from a file URI, escapes decoded; false for anything else.
bool local_path(const std::string& uri, std::string& path)
{
    if (!starts_with_nocase(uri, "file:"))
        return false;
    std::string rest = uri.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        std::size_t slash = rest.find('/', 2);
        if (slash == std::string::npos)
            return false;
        std::string host = rest.substr(2, slash - 2);
        // The length test makes the prefix match exact: localhost.example starts with the same
        // nine letters but is refused.
        if (!host.empty() && !(host.size() == 9 && starts_with_nocase(host, "localhost")))
            return false;
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/')
        return false;
    path.clear();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        // Tested on the raw character, so an escaped %3F or %23 stays in the name while a bare one
        // ends the path.
        if (c == '?' || c == '#')
            break;
        if (c == '%') {
            // Both digits must lie inside the string: in "/a%4" the second would be at index 4 of
            // 4, so the URI is refused.
            int hi = i + 2 < rest.size() ? hex(rest[i + 1]) : -1;
            int lo = hi >= 0 ? hex(rest[i + 2]) : -1;
            if (lo < 0 || (hi == 0 && lo == 0))
                return false;
            path += char(hi * 16 + lo);
            i += 2;
        } else {
            path += c;
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> decode_uri_list(const std::string& list)
{
    std::vector<std::string> paths;
    std::size_t at = 0;
    while (at < list.size()) {
        std::size_t end = list.find('\n', at);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        std::string path;
        if (!line.empty() && line[0] != '#' && local_path(line, path))
            paths.push_back(path);
    }
    return paths;
}

}  // namespace platform::gtk
