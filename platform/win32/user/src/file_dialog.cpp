// SPDX-License-Identifier: MIT
// The file-open dialog: Qt's own (DontUseNativeDialog), which behaves the same under every
// desktop and in tests, in the UI's language.
#include <QFileDialog>
#include <QStringList>
#include <cstring>

#include "platform/win32/api/commdlg.h"
#include "platform/win32/user/src/text_util.h"
#include "platform/win32/user/src/window_table.h"
#include "platform/win32/trace/trace.h"

namespace {

// "Flash(*.bin)\0*.bin\0\0" to Qt's filters: Qt reads the patterns from the last parenthesis of
// each entry, so a description that already ends in its patterns stands as it is.
QStringList QtFilters(LPCSTR filter) {
    QStringList filters;
    while (filter && *filter) {
        QString description = QString::fromUtf8(filter);
        filter += std::strlen(filter) + 1;
        if (!*filter)
            break;
        QString patterns = QString::fromUtf8(filter);
        filter += std::strlen(filter) + 1;
        patterns.replace(';', ' ');
        bool named = description.endsWith(QStringLiteral("(") + patterns + QStringLiteral(")"));
        filters << (named ? description
                          : description + QStringLiteral(" (") + patterns + QStringLiteral(")"));
    }
    return filters;
}

void SetUp(QFileDialog& dialog, const OPENFILENAMEA& ofn) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(ofn.lpstrTitle ? win32::FromApi(ofn.lpstrTitle) : QStringLiteral("打开"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setWindowModality(Qt::ApplicationModal);
    QStringList filters = QtFilters(ofn.lpstrFilter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (ofn.lpstrDefExt && *ofn.lpstrDefExt)
        dialog.setDefaultSuffix(win32::FromApi(ofn.lpstrDefExt));
    if (ofn.lpstrFile && *ofn.lpstrFile)
        dialog.selectFile(win32::FromApi(ofn.lpstrFile));
}

}  // namespace

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) {
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0)
        return FALSE;
    // The dialog always asks for an existing file and has no read-only box.
    if (DWORD unsupported = ofn->Flags & ~(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST))
        win32::TraceFixme("GetOpenFileNameA",
                          "Flags " + win32::TraceHex(unsupported, 8) + " are not supported");
    QFileDialog dialog(win32::WidgetOf(ofn->hwndOwner));
    SetUp(dialog, *ofn);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return FALSE;
    QByteArray path = dialog.selectedFiles().first().toUtf8();
    if (path.size() >= static_cast<int>(ofn->nMaxFile))
        return FALSE;
    std::memcpy(ofn->lpstrFile, path.constData(), static_cast<size_t>(path.size()) + 1);
    int slash = path.lastIndexOf('/');
    ofn->nFileOffset = static_cast<WORD>(slash + 1);
    return TRUE;
}
