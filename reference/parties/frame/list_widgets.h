// The widgets the party list windows and dialogs build alike: buttons that
// are not default on Enter, radio buttons, and a grid of whole rows that
// Tab leaves alone (the list's keys step through it).
#pragma once

class QPushButton;
class QRadioButton;
class QTableView;
class QWidget;

namespace reference::parties::frame {

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption);
QRadioButton* MakeRadio(QWidget* parent, const char* name, const char* caption);
QTableView* MakeListGrid(QWidget* parent, const char* name);

}  // namespace reference::parties::frame
