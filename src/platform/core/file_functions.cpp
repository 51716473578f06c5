/*
 * Wraps POSIX and std::filesystem calls into file tests, path splitting, whole-file reading and
 * writing, and an ordering for file names. The splitting functions work on the text alone, with
 * "/" as separator, and share two helpers that find where the name and its extension begin. File
 * operations report failure through their return value, and the whole-file pair also leaves a
 * reason in errno.
 */
#include "platform/core/file_functions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace {

// Raises ASCII letters only, whatever the locale. The unsigned result makes bytes above 127 sort
// after ASCII.
unsigned char folded(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

// stat follows symbolic links, so a link whose target is gone counts as missing.
bool stat_path(const AnsiString& path, struct stat& st) { return !path.IsEmpty() && ::stat(path.c_str(), &st) == 0; }

// Index just after the last "/", 0 when there is none.
std::size_t name_start(const std::string& s)
{
    auto slash = s.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Position of the extension's dot within the file name, npos when none.
std::size_t ext_dot(const std::string& s)
{
    std::size_t start = name_start(s);
    auto dot = s.rfind('.');
    // A dot before the name belongs to a folder: in "a.b/c" the dot is at 1 and the name starts at
    // 4, so there is no extension.
    if (dot == std::string::npos || dot < start)
        return std::string::npos;
    return dot;
}

}  // namespace

bool FileExists(const AnsiString& path)
{
    struct stat st;
    return stat_path(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const AnsiString& path)
{
    struct stat st;
    return stat_path(path, st) && S_ISDIR(st.st_mode);
}

bool CreateDir(const AnsiString& path) { return !path.IsEmpty() && ::mkdir(path.c_str(), 0777) == 0; }

bool ForceDirectories(const AnsiString& path)
{
    AnsiString dir = ExcludeTrailingPathDelimiter(path);
    if (dir.IsEmpty())
        return false;
    if (DirectoryExists(dir))
        return true;
    std::error_code ec;
    std::filesystem::create_directories(dir.str(), ec);
    // Checking again, rather than reading ec, counts a directory that someone else created
    // meanwhile as success.
    return DirectoryExists(dir);
}

bool RemoveDir(const AnsiString& path) { return !path.IsEmpty() && ::rmdir(path.c_str()) == 0; }

bool DeleteFile(const AnsiString& path)
{
    // This follows links, so a symbolic link to a directory is refused too.
    if (DirectoryExists(path))
        return false;
    return !path.IsEmpty() && ::unlink(path.c_str()) == 0;
}

bool RenameFile(const AnsiString& from, const AnsiString& to)
{
    struct stat st;
    // rename would silently replace an existing file, so a taken name is refused first; lstat also
    // notices a dangling link there.
    if (from.IsEmpty() || to.IsEmpty() || ::lstat(to.c_str(), &st) == 0)
        return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

long long FileSizeOf(const AnsiString& path)
{
    struct stat st;
    if (!stat_path(path, st) || S_ISDIR(st.st_mode))
        return -1;
    return static_cast<long long>(st.st_size);
}

long long FileAge(const AnsiString& path)
{
    struct stat st;
    if (!stat_path(path, st) || S_ISDIR(st.st_mode))
        return -1;
    // The modification time in nanoseconds: 2 s and 5 ns give 2000000005.
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

AnsiString ExtractFilePath(const AnsiString& path) { return AnsiString(path.str().substr(0, name_start(path.str()))); }

AnsiString ExtractFileDir(const AnsiString& path)
{
    const std::string& s = path.str();
    std::size_t start = name_start(s);
    if (start == 0)
        return AnsiString();
    // The root keeps its separator.
    return AnsiString(s.substr(0, start == 1 ? 1 : start - 1));
}

AnsiString ExtractFileName(const AnsiString& path) { return AnsiString(path.str().substr(name_start(path.str()))); }

AnsiString ExtractFileExt(const AnsiString& path)
{
    auto dot = ext_dot(path.str());
    return dot == std::string::npos ? AnsiString() : AnsiString(path.str().substr(dot));
}

AnsiString ChangeFileExt(const AnsiString& path, const AnsiString& ext)
{
    auto dot = ext_dot(path.str());
    std::string base = dot == std::string::npos ? path.str() : path.str().substr(0, dot);
    // The extension must bring its own dot: "a.txt" with ".bak" gives "a.bak".
    return AnsiString(base + ext.str());
}

AnsiString IncludeTrailingPathDelimiter(const AnsiString& path)
{
    if (!path.IsEmpty() && path.str().back() == '/')
        return path;
    return path + "/";
}

AnsiString ExcludeTrailingPathDelimiter(const AnsiString& path)
{
    std::string s = path.str();
    // Stopping at one character keeps the root: "a//" becomes "a", but "/" stays.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return AnsiString(std::move(s));
}

AnsiString ExpandFileName(const AnsiString& path)
{
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path.str(), ec);
    if (ec)
        return path;
    // Normalising is done on the text, so ".." is removed without resolving links and the path
    // need not exist.
    return AnsiString(absolute.lexically_normal().string());
}

namespace platform {

bool read_whole_file(const AnsiString& path, std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    struct stat st;
    if (::fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        errno = EISDIR;
        return false;
    }
    // Refusing here avoids allocating for an oversized file; the check in the loop covers one that
    // grows or reports no size.
    if (st.st_size > max_whole_file_size) {
        std::fclose(f);
        errno = EFBIG;
        return false;
    }
    // The bytes go straight into the string, without the stream's own
    // block: first as many as the file says it holds and one more, which
    // finds the end in one read, then in steps for a file that grows or
    // does not say (a special file says 0).
    std::setvbuf(f, nullptr, _IONBF, 0);
    bytes.clear();
    std::size_t have = 0;
    // A 10-byte file gets a step of 11; fread returns 10, which is short, and the loop ends after
    // one pass.
    std::size_t step = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 65536;
    for (;;) {
        bytes.resize(have + step);
        const std::size_t n = std::fread(bytes.data() + have, 1, step, f);
        have += n;
        if (static_cast<long long>(have) > max_whole_file_size) {
            std::fclose(f);
            bytes.clear();
            errno = EFBIG;
            return false;
        }
        if (n < step)
            break;
        step = 65536;
    }
    bytes.resize(have);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok)
        errno = EIO;
    return ok;
}

bool write_whole_file(const AnsiString& path, const std::string& bytes)
{
    if (path.IsEmpty() || DirectoryExists(path)) {
        errno = EISDIR;
        return false;
    }
    // The temporary file sits beside the target, so the rename stays within one directory and the
    // old contents remain until the new ones are completely written.
    AnsiString temp = path + ".~tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    int saved = errno;
    // fclose stands left of the && so that the stream is closed even when an earlier step failed.
    ok = std::fclose(f) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    // unlink may change errno, so the reason is kept before it and put back afterwards.
    saved = errno ? errno : saved;
    ::unlink(temp.c_str());
    errno = saved ? saved : EIO;
    return false;
}

}  // namespace platform

// Orders by folded characters, then length, then raw bytes: "a" comes before "B". The last step
// keeps names that differ only in case distinct, with "A" before "a".
bool file_name_less(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (folded(a[i]) != folded(b[i]))
            return folded(a[i]) < folded(b[i]);
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}
