// SPDX-License-Identifier: MIT
// Random bytes by getrandom(), the host's name by gethostname().
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "cli/system/SystemFacts.h"

namespace cli {

bool SystemRandomBytes(uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t got = getrandom(bytes, count, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        count -= static_cast<size_t>(got);
    }
    return true;
}

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return "";
    return name;
}

}  // namespace cli
