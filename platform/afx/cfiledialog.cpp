/*
 * Presents Qt's own file dialog through the framework's CFileDialog interface. The constructor
 * only stores its arguments; DoModal turns them into QFileDialog settings, blocks until the user
 * answers and keeps the first selected path in m_strPathName. GetFileName cuts the name from that
 * path, so it has nothing to return before a DoModal that gave IDOK.
 */
#include "platform/afx/cfiledialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "platform/afx/cwinapp.h"
#include "platform/win32/user/window_table.h"

namespace {

// "Flash(*.bin)|*.bin||" to Qt's filters: Qt reads the patterns from the last parenthesis of
// each entry, so a description that already ends in its patterns stands as it is.
QStringList QtFilters(const QString& filter) {
    QStringList parts = filter.split('|');
    QStringList filters;
    // Steps over description and pattern pairs. "Flash(*.bin)|*.bin||" splits into four parts, the
    // last two empty, so the empty description at i = 2 ends the list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString patterns = parts[i + 1];
        // Qt separates patterns by spaces: "Flash" with "*.bin;*.hex" becomes "Flash (*.bin
        // *.hex)".
        patterns.replace(';', ' ');
        bool named = parts[i].endsWith(QStringLiteral("(") + patterns + QStringLiteral(")"));
        filters << (named ? parts[i]
                          : parts[i] + QStringLiteral(" (") + patterns + QStringLiteral(")"));
    }
    return filters;
}

// An active modal widget is preferred to the main window, so the file dialog opens above a dialog
// that is already running.
QWidget* OwnerWidget(CWnd* parent) {
    if (parent)
        return win32::WidgetOf(parent->m_hWnd);
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    CWnd* main = AfxGetMainWnd();
    return main ? win32::WidgetOf(main->m_hWnd) : nullptr;
}

}  // namespace

// The two unnamed DWORD arguments, flags and size, have no effect.
CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD,
                         LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD)
    : m_bOpenFileDialog(bOpenFileDialog),
      m_strDefExt(lpszDefExt),
      m_strFileName(lpszFileName),
      m_strFilter(lpszFilter),
      m_pParentWnd(pParentWnd) {}

INT_PTR CFileDialog::DoModal() {
    QFileDialog dialog(OwnerWidget(m_pParentWnd));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(m_bOpenFileDialog ? QStringLiteral("打开") : QStringLiteral("另存为"));
    dialog.setAcceptMode(m_bOpenFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_bOpenFileDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setWindowModality(Qt::ApplicationModal);
    QStringList filters = QtFilters(QString::fromStdString(m_strFilter.Std()));
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // Qt appends this suffix to a typed name that has none.
    if (!m_strDefExt.IsEmpty())
        dialog.setDefaultSuffix(QString::fromStdString(m_strDefExt.Std()));
    if (!m_strFileName.IsEmpty())
        dialog.selectFile(QString::fromStdString(m_strFileName.Std()));
    // Cancelling leaves m_strPathName untouched, so a reused object still holds its earlier path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    m_strPathName = CString(dialog.selectedFiles().first().toStdString());
    return IDOK;
}

CString CFileDialog::GetFileName() const {
    return CString(QFileInfo(QString::fromStdString(m_strPathName.Std())).fileName().toStdString());
}
