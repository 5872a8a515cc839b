// SPDX-License-Identifier: MIT
// BeginPaint, DrawIcon and the metrics the program asks for.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <memory>

#include "platform/win32/user/src/icons.h"
#include "platform/win32/user/src/window_table.h"
#include "platform/win32/trace/trace.h"

// Gives the program a device context to paint with, backed by a QPainter, and answers its
// questions about icon and screen sizes. BeginPaint allocates the context and stores it in the
// caller's PAINTSTRUCT, DrawIcon draws through its painter, and EndPaint deletes it, which ends
// the painter. Each BeginPaint therefore needs its EndPaint, within the same Qt paint event when
// there is one.
struct HDC__ {
    HWND hwnd = nullptr;
    QImage scratch;  // painting outside a paint event lands here, unseen
    // Declared after scratch so that it is destroyed first: a painter must end before the image it
    // draws on goes away.
    std::unique_ptr<QPainter> owned;
    QPainter* painter = nullptr;
};

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT ps) {
    win32::WindowRecord* record = win32::FindWindowRecord(hWnd);
    if (!record || !record->widget)
        return nullptr;
    auto* dc = new HDC__;
    dc->hwnd = hWnd;
    if (record->inPaintEvent) {
        dc->owned = std::make_unique<QPainter>(record->widget.data());
    } else {
        // Outside Qt's paint event nothing may draw on the widget; as on Windows with an empty
        // update region, the drawing goes nowhere.
        dc->scratch = QImage(qMax(1, record->widget->width()), qMax(1, record->widget->height()),
                             QImage::Format_ARGB32_Premultiplied);
        // The image is at least 1 by 1 because a painter cannot begin on an empty one, as a
        // zero-sized widget would give.
        dc->owned = std::make_unique<QPainter>(&dc->scratch);
    }
    dc->painter = dc->owned.get();
    if (ps) {
        *ps = PAINTSTRUCT{};
        ps->hdc = dc;
        // The whole client area is reported as needing paint, however small the part Qt is
        // repainting.
        GetClientRect(hWnd, &ps->rcPaint);
    }
    return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc)
        return FALSE;
    delete ps->hdc;
    return TRUE;
}

BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon) {
    if (!hDC || !hIcon || !hDC->painter)
        return FALSE;
    int size = GetSystemMetrics(SM_CXICON);
    hDC->painter->drawPixmap(x, y, win32::IconPixmap(hIcon, size));
    return TRUE;
}

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            // Only the primary screen counts, measured in Qt's device-independent pixels.
            QScreen* screen = QGuiApplication::primaryScreen();
            if (!screen)
                return 0;
            QSize size = screen->size();
            return nIndex == SM_CXSCREEN ? size.width() : size.height();
        }
        default:
            win32::TraceFixme("GetSystemMetrics", "nIndex " + std::to_string(nIndex) +
                                                      " is not supported, returning 0");
            return 0;
    }
}

BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL) {
    if (rect != nullptr)
        win32::TraceFixme("InvalidateRect",
                          "a rectangle is not supported, the whole window is repainted");
    QWidget* widget = win32::WidgetOf(hWnd);
    if (!widget)
        return FALSE;
    // Schedules a paint event instead of painting now; Qt merges several requests made before it
    // into one.
    widget->update();
    return TRUE;
}

void InitCommonControls() {}
