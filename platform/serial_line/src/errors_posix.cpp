// SPDX-License-Identifier: MIT
#include <cstring>

#include "platform/serial_line/src/system_error.h"

namespace serial_line {

std::string SystemErrorText(int code) {
    return std::strerror(code);
}

}  // namespace serial_line
