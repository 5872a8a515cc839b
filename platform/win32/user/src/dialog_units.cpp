// SPDX-License-Identifier: MIT
#include "platform/win32/user/src/dialog_units.h"

#include <QFontMetrics>
#include <QStringList>

namespace win32 {

QFont DialogFont(const DialogTemplate& tpl) {
    // "MS Shell Dlg" is the Windows UI font; here it is the desktop's CJK-capable sans serif.
    QFont font;
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(tpl.pointSize > 0 ? tpl.pointSize : 9);
    if (tpl.weight >= 700)
        font.setBold(true);
    font.setItalic(tpl.italic);
    return font;
}

DialogUnits MeasureDialogUnits(const QFont& font) {
    QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogUnits units;
    units.baseX = (width / 26 + 1) / 2;
    units.baseY = metrics.height();
    return units;
}

}  // namespace win32
