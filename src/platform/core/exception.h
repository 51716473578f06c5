// The class library's exception types. Internal failures throw Exception with
// a short user-visible text ("error", "load error", ...); conversions throw
// EConvertError.
//
// The text is what a user may see, so many checks share one text. Each
// exception also carries a reason: a short stable code naming the check that
// fired ("tile_pack.run_past_end"), and the place it was raised. Tests of bad
// input assert the reason, so a test passes only when the check it means fired.
#pragma once

#include <exception>
#include <stdexcept>

#include "platform/core/ansi_string.h"

// Where an exception was raised: file, line and function, taken at the
// calling site like std::source_location, from builtins that both g++ and
// clang provide (clang 14's library support for source_place is
// incomplete).
class source_place {
public:
    static constexpr source_place current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                          const char* function = __builtin_FUNCTION()) noexcept
    {
        source_place p;
        p.file_ = file;
        p.line_ = line;
        p.function_ = function;
        return p;
    }
    constexpr const char* file_name() const noexcept { return file_; }
    constexpr unsigned line() const noexcept { return line_; }
    constexpr const char* function_name() const noexcept { return function_; }

private:
    const char* file_ = "";
    unsigned line_ = 0;
    const char* function_ = "";
};

class Exception : public std::exception {
public:
    explicit Exception(const AnsiString& message, const char* reason = "",
                       source_place where = source_place::current())
        : Message(message), Reason(reason ? reason : ""), Where(where) {}
    const char* what() const noexcept override { return Message.c_str(); }
    // The check that fired; empty where the raising site names none.
    const char* reason() const noexcept { return Reason; }
    const source_place& where() const noexcept { return Where; }

    AnsiString Message;
    const char* Reason;
    source_place Where;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// File and stream failures.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};
// Creating or writing a file failed.
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
// Opening an existing file failed.
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A string list was asked for a line it does not have.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

// An operation whose code is not written yet. It is deliberately not an
// Exception: handlers that catch Exception (and turn it into a message box or
// a refused command) must not swallow it, so it reaches the test or the
// top-level handler that reports it.
class ENotBuilt : public std::logic_error {
public:
    explicit ENotBuilt(const char* what_is_missing) : std::logic_error(what_is_missing) {}
};
