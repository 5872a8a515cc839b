// SPDX-License-Identifier: MIT
// The Qt widgets of the controls that take the focus: a push button and a combo box that draw
// the dotted focus rectangle over themselves while they have the focus and their UI state shows
// it. Internal.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_CONTROL_WIDGETS_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_CONTROL_WIDGETS_H

#include <QComboBox>
#include <QPushButton>

namespace win32 {

class PushButtonControl : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ComboBoxControl : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace win32

#endif
