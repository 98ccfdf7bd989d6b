// The class library's exceptions: one root with its message, and the few kinds the library raises.
// (The base library's own errors are bare message texts, not these.)
#pragma once

#include "classlib/core/AnsiString.h"

class Exception {
public:
    AnsiString Message;

    explicit Exception(const AnsiString& message) : Message(message) {}
    virtual ~Exception() = default;
};

// A text that is no number, date or time of the expected form; a format and its arguments that
// do not match; a date or time that does not exist.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// An index outside a string list, an insertion into a sorted list, a refused duplicate.
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

// A memory stream that cannot get the memory it needs.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// A component stream that cannot be read: a wrong signature, a value of an unknown type, a length
// beyond the stream's end.
class EReadError : public Exception {
public:
    using Exception::Exception;
};
