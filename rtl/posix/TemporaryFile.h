// Rule: POSIX only. The new content of a file, made beside it and moved over it when complete.
#pragma once

#include <array>

namespace rtl::posix {

// An empty file in a directory, written through Descriptor() and then moved over a name there.
// Until it is moved, destroying it removes every trace of it.
class TemporaryFile {
public:
    // ".vorantek30_dos_lumbra.txt." and six characters with a terminating NUL: short enough for
    // any directory, since it is always used relative to the directory's descriptor.
    using Name = std::array<char, 34>;

    enum class Naming {
        LateWhereAllowed, // without a name until Name(), where the file system and the system
                          // allow it; otherwise as Early
        Early,            // under a fresh name from the start
    };

    // Creates the file in the directory open as directory (which must outlive the object),
    // readable and writable by its owner only. CreationFailure() tells whether that worked.
    TemporaryFile(int directory, Naming naming) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    // 0, or the errno of the failed creation.
    [[nodiscard]] int CreationFailure() const noexcept { return failure_; }
    [[nodiscard]] int Descriptor() const noexcept { return fd_; }
    // Whether the file has a name in the directory yet.
    [[nodiscard]] bool IsNamed() const noexcept { return named_; }

    // Gives the file a fresh name, if it has none yet, and closes it. Gives 0 or the errno of
    // the failure; closing is attempted in any case.
    [[nodiscard]] int NameAndClose() noexcept;

    // Moves the named, closed file over name in the directory. Gives 0 or the errno of the
    // failure, after which the file is still removed on destruction.
    [[nodiscard]] int MoveOver(const char* name) noexcept;

private:
    bool CreateNamed() noexcept;
    bool CreateUnnamed() noexcept;
    int LinkUnnamed() noexcept;

    int directory_;
    int fd_ = -1;
    int failure_ = 0;
    bool named_ = false;
    bool placed_ = false;
    Name name_{};
};

} // namespace rtl::posix
