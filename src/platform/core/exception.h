// The class library's exception types. Internal failures throw Exception with
// a short text ("error", "load error", "nop"); conversions throw EConvertError.
#pragma once

#include <exception>

#include "platform/core/ansi_string.h"

class Exception : public std::exception {
public:
    explicit Exception(const AnsiString& message) : Message(message) {}
    const char* what() const noexcept override { return Message.c_str(); }

    AnsiString Message;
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
