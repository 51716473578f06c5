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
#include <source_location>
#include <stdexcept>

#include "platform/core/ansi_string.h"

class Exception : public std::exception {
public:
    explicit Exception(const AnsiString& message, const char* reason = "",
                       std::source_location where = std::source_location::current())
        : Message(message), Reason(reason ? reason : ""), Where(where) {}
    const char* what() const noexcept override { return Message.c_str(); }
    // The check that fired; empty where the raising site names none.
    const char* reason() const noexcept { return Reason; }
    const std::source_location& where() const noexcept { return Where; }

    AnsiString Message;
    const char* Reason;
    std::source_location Where;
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
