// TStringList: the class library's list of text lines, as the program uses
// it for every text file read or written line by line.
#pragma once

#include <vector>

#include "platform/core/ansi_string.h"

class TStringList {
public:
    TStringList() = default;
    virtual ~TStringList() = default;

    int Count() const { return static_cast<int>(lines_.size()); }

    // 0-based line access; an index outside the list raises EStringListError.
    const AnsiString& Strings(int index) const;
    AnsiString& Strings(int index);
    const AnsiString& operator[](int index) const { return Strings(index); }
    AnsiString& operator[](int index) { return Strings(index); }
    void Put(int index, const AnsiString& text) { Strings(index) = text; }

    int Add(const AnsiString& text);
    void Insert(int index, const AnsiString& text);
    void Delete(int index);
    void Clear() { lines_.clear(); }
    void Exchange(int a, int b);

    // Index of the first line equal to text (ignoring ASCII case unless
    // CaseSensitive is set), or -1.
    int IndexOf(const AnsiString& text) const;
    // Sorts the lines (ignoring ASCII case unless CaseSensitive is set).
    void Sort();
    bool CaseSensitive = false;

    // Every line followed by CR LF.
    AnsiString Text() const;
    // Replaces the lines with those of text (CR LF, LF or CR line ends; a
    // line end at the very end does not add an empty line).
    void SetText(const AnsiString& text);

    // Replaces the lines with those of the file. Each line is decoded on its
    // own (UTF-8 when valid, else CP932). A file that cannot be read raises
    // EFOpenError.
    void LoadFromFile(const AnsiString& path);
    // Writes Text() as UTF-8, replacing the file; a failure raises
    // EFCreateError and leaves an existing file as it was.
    void SaveToFile(const AnsiString& path) const;

private:
    void check(int index) const;

    std::vector<AnsiString> lines_;
};
