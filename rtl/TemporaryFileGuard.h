// What every system's temporary file shares: a file made beside its target to take the target's
// new content, held open until closed, and removed again, name and all, unless it has been
// moved into place. Each system keeps the making, naming and moving of the file to itself.
#pragma once

#include <utility>

namespace rtl {

// System gives the guard the operations on its own files:
//   using Handle = ...;                        how an open file is held
//   using Name = ...;                          how it is named in its directory
//   static Handle NoHandle() noexcept;         the handle of no file
//   Result Close(Handle) const noexcept;       closes it, telling how that went
//   void Remove(const Name&) const noexcept;   removes the name, a failure going unreported
template <class System> class TemporaryFileGuard {
public:
    using Handle = typename System::Handle;
    using Name = typename System::Name;

    explicit TemporaryFileGuard(System system) noexcept : system_(std::move(system)) {}
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

    // Closes the file if it is still open, then removes its name unless it has been placed.
    ~TemporaryFileGuard() {
        if (IsOpen()) {
            static_cast<void>(system_.Close(handle_));
        }
        if (named_ && !placed_) {
            system_.Remove(name_);
        }
    }

    [[nodiscard]] const System& Files() const noexcept { return system_; }
    [[nodiscard]] Handle Get() const noexcept { return handle_; }
    [[nodiscard]] bool IsOpen() const noexcept { return handle_ != System::NoHandle(); }
    [[nodiscard]] bool IsNamed() const noexcept { return named_; }
    [[nodiscard]] const Name& GetName() const noexcept { return name_; }

    // Takes the newly made file, open as handle, into its care.
    void Hold(Handle handle) noexcept { handle_ = handle; }

    // Records that the file is now called name in its directory.
    void Named(Name name) noexcept {
        name_ = std::move(name);
        named_ = true;
    }

    // Closes the file, giving what System's Close tells. It is not closed again on destruction.
    [[nodiscard]] auto Close() noexcept {
        return system_.Close(std::exchange(handle_, System::NoHandle()));
    }

    // Records that the file has been moved over its target, so that it stays.
    void Placed() noexcept { placed_ = true; }

private:
    System system_;
    Handle handle_ = System::NoHandle();
    Name name_{};
    bool named_ = false;
    bool placed_ = false;
};

} // namespace rtl
