// The class library's file dialogs. Filter is "description|patterns|..."
// (patterns separated by ";"); FilterIndex counts from 1. A save dialog
// adds DefaultExt to a name typed without an extension and, with
// ofOverwritePrompt, asks before replacing the file of that final name
// (typing "x" asks about an existing "x.psd"); answering no shows the
// dialog again.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/ansi_string.h"
#include "platform/vcl/classes.h"

enum TOpenOption { ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofFileMustExist, ofPathMustExist };

// A set of options, added with << and removed with >>.
class TOpenOptions {
public:
    TOpenOptions() = default;
    TOpenOptions(std::initializer_list<TOpenOption> options)
    {
        for (TOpenOption o : options)
            *this << o;
    }
    TOpenOptions& operator<<(TOpenOption o)
    {
        bits_ |= 1u << o;
        return *this;
    }
    TOpenOptions& operator>>(TOpenOption o)
    {
        bits_ &= ~(1u << o);
        return *this;
    }
    bool Contains(TOpenOption o) const { return (bits_ >> o) & 1; }

private:
    unsigned bits_ = 0;
};

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* owner = nullptr) : TComponent(owner) {}
    // Runs the dialog; true with FileName set when the user confirmed.
    virtual bool Execute();

    AnsiString Filter;
    int FilterIndex = 1;
    AnsiString DefaultExt;  // without the dot
    AnsiString FileName;
    AnsiString InitialDir;
    AnsiString Title;
    TOpenOptions Options;

protected:
    bool save_ = false;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* owner = nullptr) : TOpenDialog(owner) { save_ = true; }
};

namespace platform {

// The (description, patterns) pairs of a filter text; a description
// without patterns is dropped.
std::vector<std::pair<std::string, std::string>> parse_file_filter(const std::string& filter);

}  // namespace platform
