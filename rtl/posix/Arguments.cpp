// The arguments as the argument vector brings them, already split.
#include "rtl/Arguments.h"
#include "posix/ProcessState.h"

namespace rtl {

std::string GetArgument(int index) {
    const posix::ProcessState& state = posix::State();
    if (index == 0) {
        return std::string(state.executablePath);
    }
    const auto position = static_cast<std::size_t>(index);
    if (index < 0 || position >= state.arguments.size()) {
        return {};
    }
    return state.arguments[position];
}

} // namespace rtl
