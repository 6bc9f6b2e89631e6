// What the provider windows share: the modal loop of their dialogs, which
// tests replace, and their buttons.
#pragma once

#include <QPushButton>
#include <QString>

class QDialog;

namespace reference::parties::providers {

int ExecProviderDialog(QDialog& dialog);

// A button with its component name that Enter does not press.
inline QPushButton* NamedButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

}  // namespace reference::parties::providers
