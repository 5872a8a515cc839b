// SPDX-License-Identifier: MIT
// A group box as Windows draws one: an etched frame whose top line runs through the middle of
// the caption, the caption near its left end. Still a QGroupBox, so that assistive technology
// sees a group with its title. Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_GROUP_BOX_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_GROUP_BOX_H

#include <QGroupBox>

namespace win32 {

class GroupBoxFrame : public QGroupBox {
public:
    GroupBoxFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace win32

#endif
