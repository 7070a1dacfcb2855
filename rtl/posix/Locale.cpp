// The time separator of the user's LC_TIME locale.
#include "rtl/Locale.h"
#include "posix/TimeFormat.h"

#include <langinfo.h>
#include <locale.h>

#include <string>
#include <utility>

namespace rtl {

namespace {

// Puts the process's LC_TIME back as it was when this was made.
class RestoredTimeLocale {
public:
    explicit RestoredTimeLocale(std::string name) : name_(std::move(name)) {}
    ~RestoredTimeLocale() { ::setlocale(LC_TIME, name_.c_str()); }
    RestoredTimeLocale(const RestoredTimeLocale&) = delete;
    RestoredTimeLocale& operator=(const RestoredTimeLocale&) = delete;

private:
    std::string name_;
};

} // namespace

// The user's LC_TIME is set for the process for as long as its format is read, then the
// process's own is put back. A locale object of its own (newlocale) would not do: a static
// glibc gives such an object the C locale's data unless setlocale has loaded the locale first.
// Read once at start-up, before any other thread runs.
std::optional<std::string> LocaleTimeSeparatorText() {
    const RestoredTimeLocale restored(::setlocale(LC_TIME, nullptr));
    if (::setlocale(LC_TIME, "") == nullptr) {
        return std::nullopt;
    }
    return posix::TimeSeparatorOfFormat(::nl_langinfo(T_FMT));
}

} // namespace rtl
