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

// Opening an existing file for reading failed.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// Creating or writing a file failed.
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// A string list was asked for a line it does not have.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};
