// The error kinds of failures the system signals outside the program's own errors (processor
// faults other than the floating-point ones, Ctrl+C): systems that report such failures to the
// program turn each into one of these and report it like any other error.
#pragma once

#include "rtl/Exceptions.h"

namespace rtl {

class EIntError : public EExternal {
public:
    using EExternal::EExternal;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EIntError"; }
};

class EDivByZero : public EIntError {
public:
    using EIntError::EIntError;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EDivByZero"; }
};

class ERangeError : public EIntError {
public:
    using EIntError::EIntError;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "ERangeError"; }
};

class EIntOverflow : public EIntError {
public:
    using EIntError::EIntError;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EIntOverflow"; }
};

class EAccessViolation : public EExternal {
public:
    using EExternal::EExternal;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EAccessViolation"; }
};

class EPrivilege : public EExternal {
public:
    using EExternal::EExternal;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EPrivilege"; }
};

class EStackOverflow : public EExternal {
public:
    using EExternal::EExternal;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EStackOverflow"; }
};

class EControlC : public EExternal {
public:
    using EExternal::EExternal;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EControlC"; }
};

// Any other failure code the system signals.
class EExternalException : public EExternal {
public:
    using EExternal::EExternal;
    [[nodiscard]] std::string_view KindName() const noexcept override {
        return "EExternalException";
    }
};

} // namespace rtl
