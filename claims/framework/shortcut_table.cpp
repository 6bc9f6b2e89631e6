/*
 * Turns a pressed key into at most one entry's action: dispatch() runs the reset hook, then find()
 * walks the entries in the order they were added.
 */
#include "claims/framework/shortcut_table.h"

namespace claims::framework {

const Shortcut* ShortcutTable::find(FormKey key) const {
  for (const Shortcut& s : entries_) {
    bool chord = false;
    for (const ShortcutChord& c : s.chords) chord = chord || c.matches(key);
    if (chord && (!s.condition || s.condition())) return &s;
  }
  return nullptr;
}

bool ShortcutTable::dispatch(FormKey key) const {
  // Runs before find(), so an entry's condition already sees the state this hook leaves behind.
  if (beforeEachKey) beforeEachKey();
  const Shortcut* s = find(key);
  if (!s) return false;
  if (s->action) s->action();
  return s->consumed;
}

std::vector<ShortcutChord> ModifyTransmittedClaimChords() {
  return {{vkF7, ssCtrl | ssAlt, ssShift}, {vkF7, ssCtrl | ssShift, ssAlt}};
}

std::vector<ShortcutChord> LookupFlashChords() { return {{vkF2, ssAlt, ssNone}, {vkF11, ssCtrl | ssShift, ssAlt}}; }

std::vector<ShortcutChord> FieldNameToClipboardChords() {
  return {{vkF3, ssAlt, ssNone}, {vkF3, ssCtrl | ssShift, ssAlt}};
}

}  // namespace claims::framework
