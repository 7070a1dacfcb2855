// Rule: POSIX only. The time separator of the user's LC_TIME locale.
#include "rtl/Locale.h"
#include "posix/TimeFormat.h"

#include <langinfo.h>
#include <locale.h>

#include <memory>
#include <type_traits>

namespace rtl {

// A locale object of its own is read, so that the process's locale stays "C" for everything.
std::optional<std::string> LocaleTimeSeparatorText() {
    const std::unique_ptr<std::remove_pointer_t<locale_t>, decltype(&::freelocale)> userTime(
        ::newlocale(LC_TIME_MASK, "", locale_t{}), &::freelocale);
    if (!userTime) {
        return std::nullopt;
    }
    return posix::TimeSeparatorOfFormat(::nl_langinfo_l(T_FMT, userTime.get()));
}

} // namespace rtl
