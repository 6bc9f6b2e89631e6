// The launch menus of the outside programs: the data communications menu
// (TfrmDataCMenu, one button per usable launch slot) and the ANSI-835
// selection (TfrmANSI). Each call creates the window, shows it modally over
// `parent` and frees it.
#pragma once

class QWidget;

namespace shell {

void ShowDataCommMenu(QWidget* parent);
void ShowAnsi835Menu(QWidget* parent);

}  // namespace shell
