// SPDX-License-Identifier: MIT
#include "platform/win32/user/src/dialog_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>

#include "platform/win32/user/src/dialog_surface.h"

namespace win32 {
namespace {

// Presents a dialog to assistive technology as its controls followed, while its menu is visible,
// by that menu as one extra last child. Counting, fetching and index lookup each ask OpenMenu
// afresh and must agree on that place. Qt reaches the class through DialogFactory once
// InstallDialogAccessibility has registered it.
class DialogAccessible : public QAccessibleWidget {
public:
    explicit DialogAccessible(QWidget* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}

    int childCount() const override {
        return QAccessibleWidget::childCount() + (OpenMenu() ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override {
        int controls = QAccessibleWidget::childCount();
        // With five controls, indexes 0 to 4 are theirs and 5 is the open menu, or null when none
        // is shown.
        if (index < controls)
            return QAccessibleWidget::child(index);
        QMenu* menu = OpenMenu();
        return index == controls && menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        QMenu* menu = OpenMenu();
        if (menu && child && child->object() == menu)
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    // The window's menu while it is shown: a direct child of the dialog (see ShowSystemMenu).
    QMenu* OpenMenu() const {
        auto* menu = widget()->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
        // A menu that exists but is hidden does not count.
        return menu && menu->isVisible() ? menu : nullptr;
    }
};

QAccessibleInterface* DialogFactory(const QString&, QObject* object) {
    auto* dialog = dynamic_cast<DialogSurface*>(object);
    // Null for other objects lets Qt try its remaining factories.
    return dialog ? new DialogAccessible(dialog) : nullptr;
}

}  // namespace

void InstallDialogAccessibility() {
    QAccessible::installFactory(&DialogFactory);
}

void AnnounceSystemMenu(QMenu* menu) {
    QAccessibleEvent created(menu, QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&created);
}

}  // namespace win32
