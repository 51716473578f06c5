#include "foundation/streams/file_names.h"

#include "foundation/string_list.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>

#include "foundation/streams/byte_text.h"
#include "platform/core/file_functions.h"

namespace fs = std::filesystem;

AnsiString temp_file_name(const AnsiString& path) { return path + ".fptmp"; }

AnsiString backup_file_name(const AnsiString& path) { return path + ".bak"; }

AnsiString get_full_path(const AnsiString& name)
{
    if (name.IsEmpty())
        return AnsiString();
    std::error_code ec;
    fs::path full = fs::absolute(fs::path(name.str()), ec);
    if (ec)
        return name;
    std::string text = full.lexically_normal().string();
    // "dir/." normalises to "dir/"; keep a trailing separator only when the
    // name had one.
    if (text.size() > 1 && text.back() == '/' && name.str().back() != '/')
        text.pop_back();
    return AnsiString(text);
}

namespace {

// The name under which folder stores the entry called name, or "" when the
// folder holds no such entry.
std::string stored_name(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (name == entry->d_name) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

AnsiString get_long_path(const AnsiString& path)
{
    const std::string& p = path.str();
    if (p.empty() || p == "/")
        return path;
    if (p.back() == '/') {
        // A folder named with its trailing separator: look up the folder.
        AnsiString inner = get_long_path(AnsiString(p.substr(0, p.size() - 1)));
        return last_char(inner) == '/' ? inner : inner + "/";
    }
    const std::size_t slash = p.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : slash == 0 ? "/" : p.substr(0, slash);
    const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    if (name == "." || name == "..")
        return path;
    const std::string stored = stored_name(folder, name);
    if (stored.empty())
        return path;
    if (folder.empty())
        return AnsiString(stored);
    AnsiString long_folder = get_long_path(AnsiString(folder));
    if (last_char(long_folder) != '/')
        long_folder += "/";
    return long_folder + AnsiString(stored);
}

bool wildcard_match(const char* mask, const char* name)
{
    // Iterative matcher with one backtrack point for the last "*".
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*mask == '*') {
            star = mask++;
            resume = name;
        } else if (*mask == '?' ||
                   std::tolower(static_cast<unsigned char>(*mask)) == std::tolower(static_cast<unsigned char>(*name))) {
            ++mask;
            ++name;
        } else if (star) {
            mask = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*mask == '*')
        ++mask;
    return *mask == 0;
}

void find_files(const AnsiString& pattern, c_string_list* folders, c_string_list* files)
{
    const std::string& p = pattern.str();
    const std::size_t slash = p.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
    std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
    // "*.*" names every entry, those without a dot too, as on the desktop
    // systems the program came from.
    if (mask == "*.*")
        mask = "*";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    // The file system keeps entries in an order of its own (creation, hash);
    // every machine shows the same folder the same way, so names go out in
    // name order.
    std::vector<std::string> found_folders, found_files;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (!wildcard_match(mask.c_str(), name))
            continue;
        bool is_folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st;
            std::string full = folder + "/" + name;
            is_folder = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (is_folder ? folders : files)
            (is_folder ? found_folders : found_files).emplace_back(name);
    }
    closedir(dir);
    for (auto [names, list] : {std::pair{&found_folders, folders}, std::pair{&found_files, files}}) {
        std::sort(names->begin(), names->end(), file_name_less);
        for (const std::string& name : *names)
            list->add(AnsiString(name));
    }
}
