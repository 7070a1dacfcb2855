// The directory that receives the replacing file, opened so that a rename in it can be made
// durable.
#pragma once

#include "posix/FileDescriptor.h"

#include <string>

namespace rtl::posix {

class TargetDirectory {
public:
    // Opens the directory at path for reading where allowed, so that its entries can be synced;
    // a directory the user may only search and write is still opened for use. OpenFailure()
    // tells whether that worked.
    explicit TargetDirectory(const std::string& path);

    [[nodiscard]] int Get() const noexcept { return fd_.Get(); }

    // 0, or the errno for which it could not be opened.
    [[nodiscard]] int OpenFailure() const noexcept { return failure_; }

    // Whether it was opened for reading, so that it can be synced itself.
    [[nodiscard]] bool IsSyncable() const noexcept { return syncable_; }

    // Whether the directory at path now is the one opened: one moved away, with another put in
    // its place, is not. False where either cannot be asked.
    [[nodiscard]] bool IsAt(const std::string& path) const noexcept;

    // Makes a rename in it durable: syncs it, or where it cannot be read, the whole file system
    // through file, a descriptor of a file on it. Gives 0 or the errno of the sync.
    [[nodiscard]] int Sync(int file) const noexcept;

private:
    bool syncable_ = false;
    int failure_ = 0;
    FileDescriptor fd_;
};

} // namespace rtl::posix
