// How many processors the process may run on (Linux): its affinity mask and its cgroup quota.
#include "rtl/ProcessorCount.h"
#include "posix/CpuQuota.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <string>

namespace rtl {

namespace {

// Enough for any machine Linux runs on; the mask is asked for in growing sizes up to it.
constexpr int MostProcessors = 1 << 16;

// The processors of the affinity mask, which taskset and container runtimes set; 0 when the
// system does not tell.
int AffinityProcessors() noexcept {
    for (int processors = 1024; processors <= MostProcessors; processors *= 2) {
        cpu_set_t* mask = CPU_ALLOC(static_cast<std::size_t>(processors));
        if (mask == nullptr) {
            return 0;
        }
        const std::size_t size = CPU_ALLOC_SIZE(static_cast<std::size_t>(processors));
        const int count = ::sched_getaffinity(0, size, mask) == 0 ? CPU_COUNT_S(size, mask) : -1;
        CPU_FREE(mask);
        if (count >= 0) {
            return count;
        }
    }
    return 0;
}

std::string ContentOf(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The least quota of the process's group and of the groups above it, which all bind it; nothing
// outside cgroup v2 or where no group sets one.
std::optional<int> QuotaProcessors() {
    const std::string groups = ContentOf("/proc/self/cgroup");
    std::string group(posix::UnifiedGroupPath(groups));
    std::optional<int> least;
    while (group.starts_with('/')) {
        const std::optional<int> quota =
            posix::ProcessorsOfCpuMax(ContentOf("/sys/fs/cgroup" + group + "/cpu.max"));
        if (quota && (!least || *quota < *least)) {
            least = quota;
        }
        group.erase(group.find_last_of('/'));
    }
    return least;
}

} // namespace

int UsableProcessorCount() {
    int processors = std::max(1, AffinityProcessors());
    if (const std::optional<int> quota = QuotaProcessors()) {
        processors = std::min(processors, *quota);
    }
    return processors;
}

} // namespace rtl
