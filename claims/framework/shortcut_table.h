// A form's keyboard commands as an ordered table: the first entry whose
// chord matches the key and whose condition holds runs, and says whether the
// key goes on to the focused control. Every key first runs the form's
// per-key reset (the pending Tab targets are cleared there).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "claims/framework/form_view.h"

namespace claims::framework {

// A key with the modifiers that must be held and those that must not; any
// other modifier may be held or not ("F7 with or without Ctrl").
struct ShortcutChord {
  int key = vkNone;
  unsigned required = ssNone;
  unsigned excluded = ssNone;
  bool matches(FormKey k) const { return k.key == key && (k.shift & required) == required && (k.shift & excluded) == 0; }
};

struct Shortcut {
  std::string name;
  std::vector<ShortcutChord> chords;
  std::function<bool()> condition;  // empty: always
  std::function<void()> action;
  bool consumed = true;  // the key goes no further
};

class ShortcutTable {
 public:
  void add(Shortcut shortcut) { entries_.push_back(std::move(shortcut)); }
  const std::vector<Shortcut>& entries() const { return entries_; }

  // Runs before every key, matched or not.
  std::function<void()> beforeEachKey;

  // True when the key was consumed.
  bool dispatch(FormKey key) const;
  // The entry that would run, nullptr for none.
  const Shortcut* find(FormKey key) const;

 private:
  std::vector<Shortcut> entries_;
};

// Desktops take Ctrl+Alt+F7 (console switch), Alt+F2 (run dialog) and
// Alt+F3 (window menu) before the program sees them. Each command keeps its
// chord and gets a second one that no command of the claim forms uses:
// Ctrl+Shift+F7, Ctrl+Shift+F11 and Ctrl+Shift+F3. (F2 and F7 with Ctrl
// alone already mean the lookup menu and the row delete.)
std::vector<ShortcutChord> ModifyTransmittedClaimChords();  // Ctrl+Alt+F7
std::vector<ShortcutChord> LookupFlashChords();             // Alt+F2
std::vector<ShortcutChord> FieldNameToClipboardChords();    // Alt+F3

}  // namespace claims::framework
