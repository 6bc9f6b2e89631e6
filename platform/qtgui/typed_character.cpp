/*
 * Rules out chords first, then takes Backspace by its key because its text would fail the tests
 * below, then accepts a single unit from 0x20 to 0xFF except 0x7F.
 */
#include "platform/qtgui/typed_character.h"

#include <QKeyEvent>

namespace platform {

char TypedCharacter(const QKeyEvent& key) {
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return '\0';
  if (key.key() == Qt::Key_Backspace) return '\b';
  const QString text = key.text();
  if (text.size() != 1) return '\0';
  const char16_t c = text.at(0).unicode();
  if (c < 0x20 || c == 0x7F || c > 0xFF) return '\0';
  return static_cast<char>(c);
}

}  // namespace platform
