// SPDX-License-Identifier: MIT
// Combo box items that name a COM port ("COM 1", "COM2") tell which device the name stands for
// on this machine: "/dev/ttyUSB0 — FTDI FT232R USB UART, serial A12345", or that nothing is
// behind it. The text goes into the item's tooltip and accessible description, and the box's
// own for the chosen item, where a user and a screen reader look; the item's text stays as the
// program wrote it. Internal.
//
// The numbering is the COM port API's (platform/serial_ports/com_numbers.h), so an item
// describes the very device that opening its port would open. It is looked at again whenever
// the user is about to look: when the box gets the focus, opens its list or is enabled again
// (after a run), since adapters come and go while the window is open.
#ifndef KORVANE_PLATFORM_WIN32_USER_SRC_COM_PORT_ITEMS_H
#define KORVANE_PLATFORM_WIN32_USER_SRC_COM_PORT_ITEMS_H

class QComboBox;

namespace win32 {

// Called for every item put into a combo box. An item naming a COM port makes the box keep its
// COM items described from then on; the first description follows on the next turn of the
// event loop, so filling a box lists the machine's ports once, not once an item.
void WatchComPortItem(QComboBox* combo, int index);

}  // namespace win32

#endif
