// The error kinds of the tool. Every failure is raised as one of these and travels unhandled
// to the entry point, which reports the kind's name, the raise site and the message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace rtl {

class Exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    Exception(const Exception&) = default;
    Exception(Exception&&) noexcept = default;
    Exception& operator=(const Exception&) = default;
    Exception& operator=(Exception&&) noexcept = default;
    virtual ~Exception() = default;

    // The kind name as the report prints it.
    [[nodiscard]] virtual std::string_view KindName() const noexcept { return "Exception"; }
    [[nodiscard]] const std::string& Message() const noexcept { return message_; }

    // Code address of the raise site, 0 when unknown.
    [[nodiscard]] std::uintptr_t Location() const noexcept { return location_; }
    void SetLocation(std::uintptr_t location) noexcept { location_ = location; }

private:
    std::string message_;
    std::uintptr_t location_ = 0;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EConvertError"; }
};

// A failed console write; carries the system's code the message was chosen by.
class EInOutError : public Exception {
public:
    EInOutError(std::string message, std::int32_t code)
        : Exception(std::move(message)), code_(code) {}
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EInOutError"; }
    [[nodiscard]] std::int32_t Code() const noexcept { return code_; }

private:
    std::int32_t code_;
};

class EHeapException : public Exception {
public:
    using Exception::Exception;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EHeapException"; }
};

class EOutOfMemory : public EHeapException {
public:
    using EHeapException::EHeapException;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EOutOfMemory"; }
};

class EExternal : public Exception {
public:
    using Exception::Exception;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EExternal"; }
};

class EMathError : public EExternal {
public:
    using EExternal::EExternal;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EMathError"; }
};

class EInvalidOp : public EMathError {
public:
    using EMathError::EMathError;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EInvalidOp"; }
};

class EZeroDivide : public EMathError {
public:
    using EMathError::EMathError;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EZeroDivide"; }
};

class EOverflow : public EMathError {
public:
    using EMathError::EMathError;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EOverflow"; }
};

class EUnderflow : public EMathError {
public:
    using EMathError::EMathError;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EUnderflow"; }
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EStreamError"; }
};

class EFileStreamError : public EStreamError {
public:
    using EStreamError::EStreamError;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EFileStreamError"; }
};

class EFCreateError : public EFileStreamError {
public:
    using EFileStreamError::EFileStreamError;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EFCreateError"; }
};

class EFilerError : public EStreamError {
public:
    using EStreamError::EStreamError;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EFilerError"; }
};

class EWriteError : public EFilerError {
public:
    using EFilerError::EFilerError;
    [[nodiscard]] std::string_view KindName() const noexcept override { return "EWriteError"; }
};

// Raises an error of kind E, recording the raising call as its raise site. Kept out of line so
// that the return address lies in the raising function's own code; one byte before it is still
// inside the call instruction, which matters when the call is the function's last instruction
// and the return address is already the next function's first byte.
template <class E, class... Args> [[noreturn]] [[gnu::noinline]] void Raise(Args&&... args) {
    E error(std::forward<Args>(args)...);
    error.SetLocation(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)) - 1);
    throw error;
}

} // namespace rtl
