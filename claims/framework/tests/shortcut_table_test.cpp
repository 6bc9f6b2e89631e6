/*
 * Checks how a table of shortcuts turns a key into at most one command in these cases. ClaimKeys
 * registers commands that only note their names, with an editable flag that some of them depend
 * on. The tests dispatch keys straight to the table, compare chords across commands, and post a
 * key through a headless view to show that it runs only on delivery.
 */
#include "claims/framework/shortcut_table.h"

#include <gtest/gtest.h>

#include "claims/framework/headless_form_view.h"

namespace claims::framework {
namespace {

// The claim form's order: Alt+F2, F2, F4, F7, Alt+F3, Ctrl+Alt+F7.
struct ClaimKeys {
  // The callbacks hold this, so a ClaimKeys object must stay where it was built; a copy would
  // still write to the first one.
  ClaimKeys() {
    table.beforeEachKey = [this] { ++resets; };
    table.add({"flash", LookupFlashChords(), nullptr, [this] { ran.push_back("flash"); }, true});
    // A chord is a key, the modifiers it requires and those it excludes. F2 excludes only Alt, so
    // Ctrl+Shift+F2 is still the lookup.
    table.add({"lookup", {{vkF2, ssNone, ssAlt}}, nullptr, [this] { ran.push_back("lookup"); }, true});
    table.add({"copy column", {{vkF4, ssNone, ssAlt | ssShift}}, [this] { return editable; },
               [this] { ran.push_back("copy column"); }, false});
    table.add({"delete row", {{vkF7, ssNone, ssAlt | ssShift}}, [this] { return editable; },
               [this] { ran.push_back("delete row"); }, true});
    table.add({"field name", FieldNameToClipboardChords(), nullptr, [this] { ran.push_back("field name"); }, true});
    // Its condition is the reverse of the one for the delete, so the two F7 commands are never
    // enabled together. The final false lets the key go on after the command has run.
    table.add({"modify transmitted", ModifyTransmittedClaimChords(), [this] { return !editable; },
               [this] { ran.push_back("modify transmitted"); }, false});
  }
  ShortcutTable table;
  std::vector<std::string> ran;
  int resets = 0;
  bool editable = true;
};

TEST(ShortcutTable, ChordsDispatchInTableOrder) {
  struct Case {
    FormKey key;
    bool editable;
    const char* runs;  // "" for none
    bool consumed;
  };
  const Case cases[] = {
      {{vkF2, ssAlt}, true, "flash", true},
      {{vkF11, ssCtrl | ssShift}, true, "flash", true},  // the second chord of Alt+F2
      {{vkF2, ssNone}, true, "lookup", true},
      {{vkF2, ssCtrl | ssShift}, true, "lookup", true},  // F2 without Alt, whatever else is held
      {{vkF11, ssCtrl}, true, "", false},
      {{vkF4, ssNone}, true, "copy column", false},      // runs, and the key goes on
      {{vkF4, ssShift}, true, "", false},
      {{vkF4, ssNone}, false, "", false},                // not editable: falls through
      {{vkF7, ssCtrl}, true, "delete row", true},        // F-keys with or without Ctrl
      {{vkF7, ssCtrl | ssAlt}, true, "", false},         // not the delete, and no modify while editable
      {{vkF7, ssCtrl | ssAlt}, false, "modify transmitted", false},
      {{vkF7, ssCtrl | ssShift}, false, "modify transmitted", false},
      {{vkF7, ssCtrl | ssShift | ssAlt}, false, "", false},
      {{vkF3, ssAlt}, true, "field name", true},
      {{vkF3, ssCtrl | ssShift}, true, "field name", true},
      {{vkF3, ssNone}, true, "", false},
      {{vkTab, ssNone}, true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key.key) + "/" + std::to_string(c.key.shift) + (c.editable ? " editable" : ""));
    ClaimKeys k;
    k.editable = c.editable;
    EXPECT_EQ(k.table.dispatch(c.key), c.consumed);
    // An empty text must become an empty list, because a list holding one empty name would not
    // equal it.
    EXPECT_EQ(k.ran, std::string(c.runs).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.runs});
    EXPECT_EQ(k.resets, 1);  // every key, matched or not
  }
}

TEST(ShortcutTable, SecondChordsAreNoChordOfAnotherCommand) {
  ClaimKeys k;
  for (const auto& chords : {ModifyTransmittedClaimChords(), LookupFlashChords(), FieldNameToClipboardChords()}) {
    // Each of the three commands must offer at least two chords, or at() throws.
    const ShortcutChord& second = chords.at(1);
    const FormKey key{second.key, second.required};
    int matching = 0;
    // Conditions are left out of the count, so a clash shows even between commands that are
    // enabled at different times. The one match expected is the command's own chord.
    for (const Shortcut& s : k.table.entries())
      for (const ShortcutChord& c : s.chords) matching += c.matches(key) ? 1 : 0;
    EXPECT_EQ(matching, 1) << second.key;
  }
}

TEST(ShortcutTable, PostedKeysReachTheTableAfterTheRunningHandler) {
  ControlTable t("frmKeys");
  t.add({.name = "edtRevCd1", .tabOrder = 0});
  HeadlessFormView view(t);
  ClaimKeys k;
  // Focus comes first, since the posted key is delivered to the focused control.
  ASSERT_TRUE(view.setFocus("edtRevCd1"));
  view.postKey({vkF2, ssNone});
  EXPECT_TRUE(k.ran.empty());
  std::vector<std::string> at;
  view.deliverPostedKeys([&](const std::string& control, FormKey key) {
    at.push_back(control);
    k.table.dispatch(key);
  });
  EXPECT_EQ(k.ran, std::vector<std::string>{"lookup"});
  EXPECT_EQ(at, std::vector<std::string>{"edtRevCd1"});
  EXPECT_TRUE(view.postedKeys().empty());
}

}  // namespace
}  // namespace claims::framework
