// SPDX-License-Identifier: MIT
#include "platform/win32/user/src/message_filters.h"
#include "platform/win32/trace/trace.h"

#include <memory>
#include <vector>

struct HHOOK__ {
    HOOKPROC proc = nullptr;
};

namespace {

// Hooks are installed on the UI thread: the framework's at start-up, for the program's life.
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

BOOL UnhookWindowsHookEx(HHOOK hhk) {
    auto& hooks = MessageFilters();
    for (auto it = hooks.begin(); it != hooks.end(); ++it) {
        if (it->get() == hhk) {
            hooks.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

namespace win32 {

BOOL FilterDialogMessage(MSG* msg) {
    // A hook may remove itself while it runs: ask a copy of the list.
    std::vector<HOOKPROC> procs;
    for (const auto& hook : MessageFilters())
        procs.insert(procs.begin(), hook->proc);
    for (HOOKPROC proc : procs) {
        if (proc(MSGF_DIALOGBOX, 0, reinterpret_cast<LPARAM>(msg)))
            return TRUE;
    }
    return IsDialogMessageA(GetAncestor(msg->hwnd, GA_ROOT), msg);
}

}  // namespace win32
