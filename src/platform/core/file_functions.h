// The class library's file and folder functions. Paths use "/" as the
// separator, also in the paths the program builds itself ("/config/fp.cfg").
#pragma once

#include <string>

#include "platform/core/ansi_string.h"

// True for an existing file (not a folder).
bool FileExists(const AnsiString& path);
// True for an existing folder.
bool DirectoryExists(const AnsiString& path);
// Creates one folder; false when it cannot (parent missing, exists already).
bool CreateDir(const AnsiString& path);
// Creates the folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(const AnsiString& path);
// Removes an empty folder.
bool RemoveDir(const AnsiString& path);
// Deletes a file (not a folder).
bool DeleteFile(const AnsiString& path);
// Renames or moves a file or folder. An existing target is never replaced:
// the call fails and both stay as they were.
bool RenameFile(const AnsiString& from, const AnsiString& to);
// Size of a file in bytes, -1 when it is not a readable file.
long long FileSizeOf(const AnsiString& path);
// Last modification time of a file in nanoseconds since 1970, -1 when it is
// not a readable file. Only comparisons between two results mean anything.
long long FileAge(const AnsiString& path);

// "/a/b/c.txt": ExtractFilePath "/a/b/", ExtractFileDir "/a/b",
// ExtractFileName "c.txt", ExtractFileExt ".txt".
AnsiString ExtractFilePath(const AnsiString& path);
AnsiString ExtractFileDir(const AnsiString& path);
AnsiString ExtractFileName(const AnsiString& path);
AnsiString ExtractFileExt(const AnsiString& path);
// Replaces (or adds) the extension; ext includes its dot ("" removes it).
AnsiString ChangeFileExt(const AnsiString& path, const AnsiString& ext);
AnsiString IncludeTrailingPathDelimiter(const AnsiString& path);
AnsiString ExcludeTrailingPathDelimiter(const AnsiString& path);
// The absolute, normalised form of a path (relative to the current folder).
AnsiString ExpandFileName(const AnsiString& path);

// The order in which folder listings hand out names, the same on every file
// system: ASCII letters compared without regard to case (as upper case, so
// "_" comes after "Z"), everything else by its bytes (UTF-8 names thus by
// code point); names equal but for case by their bytes, "A" before "a".
bool file_name_less(const std::string& a, const std::string& b);

namespace platform {

// The largest file the whole-file reader takes (text files, settings).
constexpr long long max_whole_file_size = 1ll << 30;

// Reads a whole file; false (errno set) when it cannot or is too large.
bool read_whole_file(const AnsiString& path, std::string& bytes);
// Writes bytes as the whole file through a temporary name in the same
// folder, renamed over the target at the end, so a failed write leaves an
// existing file as it was. False (errno set) on failure.
bool write_whole_file(const AnsiString& path, const std::string& bytes);

}  // namespace platform
