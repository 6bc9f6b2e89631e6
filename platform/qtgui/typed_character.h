// The character a key press types into a type-ahead: a printable character,
// or '\b' for Backspace; '\0' for keys that move, cancel, confirm or make a
// chord (Tab, Esc, Return, Ctrl or Alt held), which keep their usual work.
#pragma once

class QKeyEvent;

namespace platform {

char TypedCharacter(const QKeyEvent& key);

}  // namespace platform
