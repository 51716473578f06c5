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
