// SPDX-License-Identifier: MIT
#include "platform/win32/user/src/message_filters.h"
#include "platform/win32/trace/trace.h"

#include <memory>
#include <vector>

struct HHOOK__ {
    HOOKPROC proc = nullptr;
};

namespace {

// Hooks are installed at start-up on the UI thread and stay for the program's life.
std::vector<std::unique_ptr<HHOOK__>>& MessageFilters() {
    static std::vector<std::unique_ptr<HHOOK__>> hooks;
    return hooks;
}

}  // namespace

HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD) {
    if (idHook != WH_MSGFILTER) {
        win32::TraceFixme("SetWindowsHookExA",
                          "idHook " + std::to_string(idHook) + " is not supported, returning NULL");
        return nullptr;
    }
    if (!lpfn)
        return nullptr;
    auto hook = std::make_unique<HHOOK__>();
    hook->proc = lpfn;
    HHOOK handle = hook.get();
    MessageFilters().push_back(std::move(hook));
    return handle;
}

namespace win32 {

BOOL FilterDialogMessage(MSG* msg) {
    const auto& hooks = MessageFilters();
    if (hooks.empty())
        return IsDialogMessageA(GetAncestor(msg->hwnd, GA_ROOT), msg);
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
        if ((*it)->proc(MSGF_DIALOGBOX, 0, reinterpret_cast<LPARAM>(msg)))
            return TRUE;
    }
    return FALSE;
}

}  // namespace win32
