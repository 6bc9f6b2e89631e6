/*
 * Turns a stored colour into a Qt colour and puts it in the Base role of one edit's own palette.
 */
#include "edits/forms/flash_colour.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QWidget>

namespace edits {

QColor FlashFaceColour(const QWidget& edit, Colour colour) {
  // Asks the application's palette, as the edit's own Base may still hold an earlier flash.
  if (colour == clWindow || colour == clBtnFace) return QApplication::palette(&edit).color(QPalette::Base);
  // The low byte is red: 0x000080FF gives red 255, green 128, blue 0.
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

void ApplyFlashColour(QWidget& edit, Colour colour) {
  QPalette p = edit.palette();
  p.setColor(QPalette::Base, FlashFaceColour(edit, colour));
  edit.setPalette(p);
}

}  // namespace edits
