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

// What CommDlgExtendedError reports, per thread as the dialogs are.
thread_local DWORD t_dialogError = 0;

BOOL FailDialog(DWORD error) {
    t_dialogError = error;
    return FALSE;
}

bool HasItsSize(const OPENFILENAMEA& ofn) {
    return ofn.lStructSize == sizeof(OPENFILENAMEA) ||
           ofn.lStructSize == OPENFILENAME_SIZE_VERSION_400A;
}

// The chosen path into the caller's buffer, with the offsets of its name and extension.
BOOL StorePath(OPENFILENAMEA& ofn, const QByteArray& path) {
    if (path.size() >= static_cast<int>(ofn.nMaxFile)) {
        if (ofn.nMaxFile >= 2) {
            const WORD needed = static_cast<WORD>(qMin(path.size() + 1, 0xFFFF));
            std::memcpy(ofn.lpstrFile, &needed, sizeof needed);
        }
        return FailDialog(FNERR_BUFFERTOOSMALL);
    }
    std::memcpy(ofn.lpstrFile, path.constData(), static_cast<size_t>(path.size()) + 1);
    const int slash = path.lastIndexOf('/');
    const int dot = path.lastIndexOf('.');
    ofn.nFileOffset = static_cast<WORD>(slash + 1);
    ofn.nFileExtension = static_cast<WORD>(dot > slash ? dot + 1 : 0);
    return TRUE;
}

// The dialog always asks for an existing file, leaves the working folder alone and has no
// read-only box; what else a record may ask for is told on the trace channel.
void TraceUnsupportedRequest(const OPENFILENAMEA& ofn) {
    const DWORD kept =
        OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER;
    if (DWORD unsupported = ofn.Flags & ~kept)
        win32::TraceFixme("GetOpenFileNameA",
                          "Flags " + win32::TraceHex(unsupported, 8) + " are not supported");
    const struct {
        bool asked;
        const char* what;
    } ignored[] = {
        {ofn.lpstrCustomFilter != nullptr, "lpstrCustomFilter is not supported, left as it is"},
        {ofn.nFilterIndex > 1, "nFilterIndex is not supported, the first filter is chosen"},
        {ofn.lpstrFileTitle != nullptr, "lpstrFileTitle is not supported, left as it is"},
        {ofn.lpstrInitialDir != nullptr, "lpstrInitialDir is not supported, ignoring it"},
        {ofn.lpfnHook != nullptr, "lpfnHook is not supported, never called"},
        {ofn.lpTemplateName != nullptr, "lpTemplateName is not supported, ignoring it"},
        {ofn.FlagsEx != 0, "FlagsEx are not supported, ignoring them"},
    };
    for (const auto& field : ignored) {
        if (field.asked)
            win32::TraceFixme("GetOpenFileNameA", field.what);
    }
}

}  // namespace

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) {
    t_dialogError = 0;
    if (!ofn || !HasItsSize(*ofn))
        return FailDialog(CDERR_STRUCTSIZE);
    if (!ofn->lpstrFile || ofn->nMaxFile == 0)
        return FailDialog(FNERR_BUFFERTOOSMALL);
    TraceUnsupportedRequest(*ofn);
    QFileDialog dialog(win32::WidgetOf(ofn->hwndOwner));
    SetUp(dialog, *ofn);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return FALSE;
    return StorePath(*ofn, dialog.selectedFiles().first().toUtf8());
}

DWORD CommDlgExtendedError() {
    return t_dialogError;
}
