// SPDX-License-Identifier: MIT
// Message maps: tables from window messages and command ids to member handlers, searched from
// the most derived class to its bases. Each entry calls its handler through a typed thunk.
#ifndef KORVANE_PLATFORM_AFX_AFXMSG_H
#define KORVANE_PLATFORM_AFX_AFXMSG_H

#include <windows.h>

class CCmdTarget;

using AFX_PMSG_THUNK = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_ message; WM_COMMAND for commands
    UINT nCode;     // notification code of a command (BN_CLICKED, 0 for menus and accelerators)
    UINT nID;       // first command id
    UINT nLastID;   // last command id
    AFX_PMSG_THUNK pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

template <class M>
struct AfxMemberOf;
template <class C, class R, class... A>
struct AfxMemberOf<R (C::*)(A...)> {
    using Class = C;
};

template <auto F>
auto* AfxTarget(CCmdTarget* target) {
    return static_cast<typename AfxMemberOf<decltype(F)>::Class*>(target);
}

// void handler()
template <auto F>
LRESULT AfxCall_v(CCmdTarget* t, WPARAM, LPARAM) {
    (AfxTarget<F>(t)->*F)();
    return 0;
}
// void handler(UINT id) — WM_TIMER
template <auto F>
LRESULT AfxCall_vw(CCmdTarget* t, WPARAM w, LPARAM) {
    (AfxTarget<F>(t)->*F)(static_cast<UINT>(w));
    return 0;
}
// void handler(UINT id, LPARAM) — WM_SYSCOMMAND
template <auto F>
LRESULT AfxCall_vwl(CCmdTarget* t, WPARAM w, LPARAM l) {
    (AfxTarget<F>(t)->*F)(static_cast<UINT>(w), l);
    return 0;
}
// HCURSOR handler() — WM_QUERYDRAGICON
template <auto F>
LRESULT AfxCall_hv(CCmdTarget* t, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>((AfxTarget<F>(t)->*F)());
}
// LRESULT handler(WPARAM, LPARAM) — ON_MESSAGE
template <auto F>
LRESULT AfxCall_lwl(CCmdTarget* t, WPARAM w, LPARAM l) {
    return (AfxTarget<F>(t)->*F)(w, l);
}

// clang-format off
#define DECLARE_MESSAGE_MAP()                       \
protected:                                          \
    static const AFX_MSGMAP* GetThisMessageMap();   \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                       \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
        using ThisClass [[maybe_unused]] = theClass;                                  \
        using TheBaseClass = baseClass;                                               \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                           \
    {0, 0, 0, 0, nullptr}                                                           \
    }                                                                               \
    ;                                                                               \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                             \
    }

#define CN_COMMAND 0
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, CN_COMMAND, (id), (id), &AfxCall_v<memberFxn>},
#define ON_BN_CLICKED(id, memberFxn) {WM_COMMAND, BN_CLICKED, (id), (id), &AfxCall_v<memberFxn>},
#define ON_CONTROL(code, id, memberFxn) {WM_COMMAND, (code), (id), (id), &AfxCall_v<memberFxn>},
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_MESSAGE(message, memberFxn) {(message), 0, 0, 0, &AfxCall_lwl<memberFxn>},
#define ON_WM_SYSCOMMAND() {WM_SYSCOMMAND, 0, 0, 0, &AfxCall_vwl<&ThisClass::OnSysCommand>},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, &AfxCall_v<&ThisClass::OnPaint>},
#define ON_WM_QUERYDRAGICON() {WM_QUERYDRAGICON, 0, 0, 0, &AfxCall_hv<&ThisClass::OnQueryDragIcon>},
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, &AfxCall_vw<&ThisClass::OnTimer>},

// clang-format on

#define afx_msg

#endif
