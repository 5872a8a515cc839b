// SPDX-License-Identifier: MIT
// The program's module: like the executable image of a Windows program, one per process.
#include "platform/win32/api/winbase.h"
#include "platform/win32/resources/resources.h"

namespace win32 {
namespace {

ResourceModule& Module() {
    static ResourceModule module;
    return module;
}

}  // namespace

void SetResourceModule(const ResourceModule& module) {
    Module() = module;
}

const ResourceModule& CurrentResourceModule() {
    return Module();
}

HINSTANCE ModuleInstance() {
    static int anchor;
    return reinterpret_cast<HINSTANCE>(&anchor);
}

}  // namespace win32

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    return moduleName ? nullptr : win32::ModuleInstance();
}
