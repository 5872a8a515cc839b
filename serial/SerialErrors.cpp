// SPDX-License-Identifier: MIT
#include "serial/SerialErrors.h"

namespace {

// Looks a serial error code up in a constant table, entry by entry, so the codes may have gaps
// such as 5 to 100.
struct SerialErrorEntry {
    int code;
    LPCSTR text;
};

constexpr SerialErrorEntry kSerialErrors[] = {
    {SERIAL_OK, "串口无误"},
    {SERIAL_E_OPEN, "串口被占用或是不存在"},
    {SERIAL_E_INIT, "无法初始化串口"},
    {SERIAL_E_CONFIG, "无法配置串口"},
    {SERIAL_E_READ_EVENT, "重叠读创建事件对象失败"},
    {SERIAL_E_WRITE_EVENT, "重叠写创建事件对象失败"},
    {SERIAL_E_CLOSE, "串口无法关闭"},
};

constexpr LPCSTR kUnknownSerialError = "未知串口错误";

}  // namespace

// The result points at a string literal: never null, and nothing to free.
LPCSTR SerialErrorText(int code) {
    for (const SerialErrorEntry& entry : kSerialErrors) {
        if (entry.code == code)
            return entry.text;
    }
    return kUnknownSerialError;
}
