// The new content of a file, made beside it and moved over it when complete.
#pragma once

#include <array>
#include <cstddef>
#include <limits.h>
#include <sys/types.h>

namespace rtl::posix {

#ifdef NAME_MAX
inline constexpr std::size_t LongestName = NAME_MAX;
#else
inline constexpr std::size_t LongestName = 255;
#endif

// An empty file in a directory, written through Descriptor() and then moved over its target
// there. Until it is moved, destroying it removes every trace of it.
class TemporaryFile {
public:
    using Name = std::array<char, LongestName + 1>; // a name and its terminating NUL

    enum class Naming {
        LateWhereAllowed, // without a name until NameAndClose(), where the file system and the
                          // system allow it; otherwise as Early
        Early,            // under a fresh name from the start
        UnnamedOnly,      // without a name until NameAndClose(), or not made at all
    };

    // Creates the file in the directory open as directory, to be moved over the name target
    // there (both must outlive the object), with mode as a plain create gives it (less the
    // umask, or as the directory's default access control list says). Its name,
    // once it has one, is "." target "." and six fresh characters, target cut at the start of a
    // character as far as the directory's longest name requires; it is always used relative to
    // the directory, so any name the directory takes as target leaves room for it.
    // CreationFailure() tells whether that worked.
    TemporaryFile(int directory, const char* target, Naming naming,
                  mode_t mode = OwnerOnly) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Closes the file if it is still open, then removes its name unless it has been moved over
    // the target; a failure of either goes unreported.
    ~TemporaryFile();

    // Readable and writable by its owner only, until it is given a mode of its own.
    static constexpr mode_t OwnerOnly = 0600;

    // 0, or the errno of the failed creation.
    [[nodiscard]] int CreationFailure() const noexcept { return failure_; }
    [[nodiscard]] int Descriptor() const noexcept { return fd_; }
    // Whether the file has a name in the directory yet.
    [[nodiscard]] bool IsNamed() const noexcept { return named_; }

    // Gives the file a fresh name, if it has none yet, and closes it. Gives 0 or the errno of
    // the failure; closing is attempted in any case.
    [[nodiscard]] int NameAndClose() noexcept;

    // Moves the named, closed file over the target. Gives 0 or the errno of the failure, after
    // which the file is still removed on destruction.
    [[nodiscard]] int MoveOver() noexcept;

    // Closes the file now and removes it unless it has been moved over the target, as
    // destruction would.
    void Discard() noexcept;

private:
    void MakeFreshName() noexcept;
    bool CreateNamed() noexcept;
    bool CreateUnnamed() noexcept;
    int LinkUnnamed() noexcept;
    // 0, or the errno of the failed close; the file is closed even so.
    [[nodiscard]] int Close() noexcept;

    int directory_;
    const char* target_;
    mode_t mode_;
    int fd_ = -1;
    bool named_ = false; // candidate_ is then the file's name
    bool moved_ = false;
    int failure_ = 0;
    Name candidate_{};             // the prefix, then the name being tried
    std::size_t prefixLength_ = 0; // written into candidate_, so declared after it
};

} // namespace rtl::posix
