// The About box (TAboutBox): product, version, notices, picture, web link;
// Shift+7 writes the technical report and shows its header.
#pragma once

class QWidget;

namespace shell {

// Creates the About box, shows it modally and frees it.
void ShowAboutBox(QWidget* parent);

}  // namespace shell
