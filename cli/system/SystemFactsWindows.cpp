// SPDX-License-Identifier: MIT
// Random bytes by the system's preferred generator (CNG), the host's name as DNS knows it.
#include <windows.h>
// clang-format off
#include <bcrypt.h>
// clang-format on

#include "cli/system/SystemFacts.h"
#include "platform/windows/wide_text.h"

namespace cli {

bool SystemRandomBytes(uint8_t* bytes, size_t count) {
    return BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes, static_cast<ULONG>(count),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

std::string HostName() {
    wchar_t name[256] = {};
    DWORD size = sizeof name / sizeof name[0];
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size))
        return "";
    return windows_text::Narrow(name);
}

}  // namespace cli
