/*
 * Pins down how control tags decode, when an edit field moves on by itself, and what the form
 * helpers return. Most tests walk a table of cases, and a trace or streamed message identifies the
 * row that failed. Small builders fill the facts for the auto-tab decision, so no widget is
 * needed. The printer test pairs a fake that logs selections with a recording interaction that
 * captures messages.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/forms/auto_tab.h"
#include "core/forms/control_tag.h"
#include "core/forms/form_helpers.h"
#include "platform/interaction/recording_interaction.h"

namespace core::forms {
namespace {

TEST(CoreFormsControlTag, DecodesEveryField) {
  struct Case {
    std::uint32_t tag;
    int group, kind;
    bool hide, editOnlyFilled, noCentury, future, firstRow;
  };
  // The group sits in the low ten bits, the kind in the six bits above, and the flags start at bit
  // 24. The first row is 2^28 + 14 * 1024 + 200: first-row flag, kind 14, group 200.
  const Case cases[] = {
      {268449992u, 200, 14, false, false, false, false, true},  // first service-line revenue code
      {33566731u, 11, 12, false, true, false, false, false},    // condition code
      {5120u, 0, 5, false, false, false, false, false},   // provider's payer ID
      {62464u, 0, 61, false, false, false, false, false},  // provider taxonomy
      {0u, 0, 0, false, false, false, false, false},
      {0xFFFFFFFFu, 1023, 63, true, true, true, true, true},
      {0x00FF0000u, 0, 0, false, false, false, false, false},  // bits 16-23 carry nothing
      {0xE0000000u, 0, 0, false, false, false, false, false},  // nor bits 29-31
      {(1u << 24) | (1u << 26) | (1u << 27) | 63u << 10, 0, 63, true, false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(GetControlTagValue(c.tag, tsGroup), c.group);
    EXPECT_EQ(GetControlTagValue(c.tag, tsLookupKind), c.kind);
    EXPECT_EQ(ControlTagHas(c.tag, tsHideWhenEditEmpty), c.hide);
    EXPECT_EQ(ControlTagHas(c.tag, tsEditOnlyWhenFilled), c.editOnlyFilled);
    EXPECT_EQ(ControlTagHas(c.tag, tsNoCenturyExpansion), c.noCentury);
    EXPECT_EQ(ControlTagHas(c.tag, tsFutureDateAllowed), c.future);
    EXPECT_EQ(ControlTagHas(c.tag, tsFirstRowOfGroup), c.firstRow);
  }
}

TEST(CoreFormsControlTag, FlagSelectorsGiveTheMaskedBitAndOthersZero) {
  const std::uint32_t all = 0xFFFFFFFFu;
  // A flag selector returns the bit in its place, not 1, so comparing the result with 1 would
  // fail; ControlTagHas gives the plain yes or no.
  EXPECT_EQ(GetControlTagValue(all, tsHideWhenEditEmpty), 1 << 24);
  EXPECT_EQ(GetControlTagValue(all, tsFirstRowOfGroup), 1 << 28);
  // A selector that names no field reads as 0 even when the whole tag is set, and a negative one
  // does too.
  EXPECT_EQ(GetControlTagValue(all, 7), 0);
  EXPECT_EQ(GetControlTagValue(all, 127), 0);
  EXPECT_EQ(GetControlTagValue(all, -1), 0);
  // Taken modulo 128 first.
  EXPECT_EQ(GetControlTagValue(all, 128 + tsLookupKind), 63);
  EXPECT_EQ(GetControlTagValue(all, 256 + tsFirstRowOfGroup), 1 << 28);
}

TEST(CoreFormsControlTag, MakeRoundTripsAndKindsAreKnown) {
  // Of the five booleans, the third sets the no-century flag and the fifth the first-row flag. The
  // fourth stays false, which the future-date check below relies on.
  const auto tag = MakeControlTag(300, 59, false, false, true, false, true);
  EXPECT_EQ(GetControlTagValue(tag, tsGroup), 300);
  EXPECT_EQ(GetControlTagValue(tag, tsLookupKind), 59);
  EXPECT_TRUE(ControlTagHas(tag, tsNoCenturyExpansion));
  EXPECT_TRUE(ControlTagHas(tag, tsFirstRowOfGroup));
  EXPECT_FALSE(ControlTagHas(tag, tsFutureDateAllowed));
  // The same literal as the first decoding row, so packing and unpacking are held to one bit
  // layout.
  EXPECT_EQ(MakeControlTag(200, 14, false, false, false, false, true), 268449992u);
  // ASSERT rather than EXPECT, because the next line dereferences the pointer. Unknown kinds such
  // as 0 and 7 give null, so a caller has to test the result.
  ASSERT_NE(FindLookupKind(14), nullptr);
  EXPECT_EQ(FindLookupKind(14)->data, "revenue code");
  EXPECT_EQ(FindLookupKind(0), nullptr);
  EXPECT_EQ(FindLookupKind(7), nullptr);
  // Adding or removing a lookup kind has to be matched here.
  EXPECT_EQ(LookupKinds().size(), 29u);
}

AutoTabFacts dateEdit(std::string text, std::uint32_t tag = 0) {
  AutoTabFacts f;
  f.kind = ControlKind::DateEdit;
  f.text = std::move(text);
  // Puts the caret after the last character, as when typing has just finished. The length is read
  // from f.text because the parameter has already been moved from.
  f.selStart = static_cast<int>(f.text.size());
  f.tag = tag;
  return f;
}

TEST(CoreFormsAutoTab, DateEditExpandsTwoDigitYears) {
  struct Case {
    const char* text;
    bool advance;
    std::optional<CalendarDate> stored;
  };
  // The 64 and 65 rows sit on either side of the default pivot: 64 becomes 2064 and 65 becomes
  // 1965. Blanks around the parts are accepted, but an impossible date, a missing separator or a
  // year that is not two digits leaves the field alone. 20 is held back like 19, since two more
  // digits may follow.
  const Case cases[] = {
      {"01/02/03", true, CalendarDate{2003, 1, 2}},
      {"01/02/70", true, CalendarDate{1970, 1, 2}},
      {"01/02/64", true, CalendarDate{2064, 1, 2}},
      {"01/02/65", true, CalendarDate{1965, 1, 2}},
      {" 1/ 2/ 03", true, CalendarDate{2003, 1, 2}},
      {"01/02/19", false, std::nullopt},  // may be the start of 19xx
      {"01/02/20", false, std::nullopt},
      {"02/30/03", false, std::nullopt},  // no such date
      {"02/29/04", true, CalendarDate{2004, 2, 29}},
      {"02/29/03", false, std::nullopt},
      {"13/01/03", false, std::nullopt},
      {"01/02/2003", false, std::nullopt},
      {"01/02/3", false, std::nullopt},
      {"0102/03", false, std::nullopt},
      {"ab/02/03", false, std::nullopt},
      {"01/02/-3", false, std::nullopt},
      {"", false, std::nullopt},
      {"//", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto d = ShouldAutoTab(dateEdit(c.text), AutoTabOptions{});
    EXPECT_EQ(d.advance, c.advance);
    // In this table a date is stored exactly when the focus advances, so both halves of the
    // decision are checked on each row.
    EXPECT_EQ(d.dateToStore, c.stored);
  }
}

TEST(CoreFormsAutoTab, DateEditRulesBesideTheExpansion) {
  AutoTabOptions options;
  // A date of birth keeps its two-digit year.
  auto dob = dateEdit("01/02/03", MakeControlTag(0, 0, false, false, true));
  EXPECT_FALSE(ShouldAutoTab(dob, options).advance);
  EXPECT_FALSE(ShouldAutoTab(dob, options).dateToStore);
  // A complete date with the caret at its end moves on, selection or not.
  auto full = dateEdit("01/02/2003", MakeControlTag(0, 0, false, false, true));
  // The tag still forbids century expansion, so the advance below comes from the date being
  // complete already.
  full.hasDate = true;
  EXPECT_TRUE(ShouldAutoTab(full, options).advance);
  // The text has ten characters: 9 is before the last one and 10 is the end. At 10, a selection of
  // two characters still holds the focus back.
  full.selStart = 9;
  EXPECT_FALSE(ShouldAutoTab(full, options).advance);
  full.selStart = 10;
  full.selLength = 2;
  EXPECT_FALSE(ShouldAutoTab(full, options).advance);
  // Other pivots and separators.
  options.centuryDatePivotYear = 30;
  // With the pivot at 30, 45 falls in the 1900s and 29, further down, in the 2000s. The extra
  // parentheses keep the macro from splitting the braced date at its commas.
  EXPECT_EQ(ShouldAutoTab(dateEdit("01/02/45"), options).dateToStore, (CalendarDate{1945, 1, 2}));
  options.dateSeparator = '-';
  EXPECT_EQ(ShouldAutoTab(dateEdit("12-31-29"), options).dateToStore, (CalendarDate{2029, 12, 31}));
  // Off for the user: nothing completes.
  options.autoTabInForms = false;
  // The same text advanced just above, so only the user's switch can account for the different
  // answer. The pivot and separator set earlier are still in force.
  EXPECT_FALSE(ShouldAutoTab(dateEdit("12-31-29"), options).advance);
}

TEST(CoreFormsAutoTab, EditKinds) {
  struct Case {
    const char* name;
    AutoTabFacts facts;
    bool advance;
  };
  // The arguments after the text are the caret, the full length and the number of decimals.
  auto num = [](std::string text, int sel, int len, int dec) {
    AutoTabFacts f;
    f.kind = ControlKind::NumEdit;
    f.text = std::move(text);
    f.selStart = sel;
    f.numLength = len;
    f.numDecimals = dec;
    return f;
  };
  auto phone = [](std::string text, int sel, int selLen = 0) {
    AutoTabFacts f;
    f.kind = ControlKind::PhoneEdit;
    f.text = std::move(text);
    f.selStart = sel;
    f.selLength = selLen;
    return f;
  };
  // A non-empty mask selects the mask rows, which leave maxLength at 0. Rows without a mask leave
  // the caret at 0, so those that advance show that the plain length rule ignores it.
  auto edit = [](ControlKind kind, std::string text, int maxLength, std::string mask = {}, int sel = 0,
                 int selLen = 0) {
    AutoTabFacts f;
    f.kind = kind;
    f.text = std::move(text);
    f.maxLength = maxLength;
    f.editMask = std::move(mask);
    f.selStart = sel;
    f.selLength = selLen;
    return f;
  };
  // Numbers without decimals do not count leading blanks: "  123" fills only three of five places.
  // With decimals the blanks count, so "  1.50" fills all six. Phone and mask rows need the caret
  // at the very end with nothing selected, and a blank or underscore in a mask counts as unfilled.
  // A limit of 0 is met by empty text, so that plain edit advances at once.
  const Case cases[] = {
      {"num blanks", num("  123", 5, 5, 0), false},
      {"num full", num("12345", 5, 5, 0), true},
      {"num caret early", num("12345", 4, 5, 0), false},
      {"num decimals untrimmed", num("  1.50", 6, 6, 2), true},
      {"num decimals short", num("1.50", 4, 6, 2), false},
      {"phone full", phone("(555) 123-4567", 14), true},
      {"phone caret", phone("(555) 123-4567", 13), false},
      {"phone selection", phone("(555) 123-4567", 14, 1), false},
      {"phone blank area", phone("(   ) 123-4567", 14), false},
      {"phone short", phone("(555) 123-456", 13), false},
      {"phone letter", phone("(555) 12x-4567", 14), false},
      {"mask full", edit(ControlKind::BoundEdit, "12-345", 0, "00\\-000;1;_", 6), true},
      {"mask underscore", edit(ControlKind::BoundEdit, "12-34_", 0, "00\\-000;1;_", 6), false},
      {"mask blank", edit(ControlKind::BoundEdit, "12 345", 0, "00\\-000;1;_", 6), false},
      {"mask caret", edit(ControlKind::BoundEdit, "12-345", 0, "00\\-000;1;_", 5), false},
      {"mask selection", edit(ControlKind::BoundEdit, "12-345", 0, "00\\-000;1;_", 6, 1), false},
      {"mask without parts", edit(ControlKind::BoundEdit, "AB", 0, "LL", 2), true},
      {"bound edit full", edit(ControlKind::BoundEdit, "ABCDE", 5), true},
      {"bound edit short", edit(ControlKind::BoundEdit, "ABCD", 5), false},
      {"plain edit full", edit(ControlKind::PlainEdit, "AB", 2), true},
      {"plain edit max 0", edit(ControlKind::PlainEdit, "", 0), true},
      {"plain edit short", edit(ControlKind::PlainEdit, "A", 2), false},
      {"memo", edit(ControlKind::BoundMemo, "ABCDE", 5), false},
      {"combo", edit(ControlKind::BoundComboBox, "ABCDE", 5), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShouldAutoTab(c.facts, AutoTabOptions{}).advance, c.advance);
    AutoTabOptions off;
    off.autoTabInForms = false;
    // The user's switch overrides each row, including those that advance by default.
    EXPECT_FALSE(ShouldAutoTab(c.facts, off).advance);
  }
}

TEST(CoreFormsFormHelpers, ReadOnlySwitchAndEditMenuByKind) {
  struct Case {
    ControlKind kind;
    ReadOnlyAction action;
    bool takesEditMenu;
  };
  const Case cases[] = {
      {ControlKind::NumEdit, ReadOnlyAction::SetReadOnly, true},
      {ControlKind::DateEdit, ReadOnlyAction::SetReadOnly, true},
      {ControlKind::PhoneEdit, ReadOnlyAction::SetReadOnly, true},
      {ControlKind::BoundEdit, ReadOnlyAction::SetReadOnly, true},
      {ControlKind::BoundMemo, ReadOnlyAction::SetReadOnly, false},
      {ControlKind::BoundComboBox, ReadOnlyAction::SetReadOnly, false},
      {ControlKind::BoundCheckBox, ReadOnlyAction::SetReadOnly, false},
      {ControlKind::RadioGroup, ReadOnlyAction::SetEnabled, false},
      {ControlKind::PlainEdit, ReadOnlyAction::Untouched, true},
      {ControlKind::MaskEdit, ReadOnlyAction::Untouched, true},
      {ControlKind::Other, ReadOnlyAction::Untouched, false},
  };
  for (const auto& c : cases) {
    // The enum is cast because a scoped enum has no stream output for the trace.
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Both directions are tried, since making a form editable again must also yield a value to
    // assign. For untouched kinds the value is not checked, because the action says to assign
    // nothing.
    for (bool readOnly : {false, true}) {
      const auto s = ReadOnlySwitchFor(c.kind, readOnly);
      EXPECT_EQ(s.action, c.action);
      if (c.action == ReadOnlyAction::SetReadOnly) {
        EXPECT_EQ(s.value, readOnly);
      } else if (c.action == ReadOnlyAction::SetEnabled) {
        EXPECT_EQ(s.value, !readOnly);
      }
    }
    EXPECT_EQ(TakesEditPopupMenu(c.kind), c.takesEditMenu);
  }
}

TEST(CoreFormsFormHelpers, ScalesConstraintsAbove96Dpi) {
  struct Case {
    int value, ppi, expected;
  };
  // Half cases are what tell this rounding from the usual kind: 5 at 144 is 720 / 96 = 7 remainder
  // 48, and odd 7 goes up to 8, while 3 gives 4 remainder 48 and stays at 4. The 72 row shows that
  // low densities never shrink a size.
  const Case cases[] = {
      {400, 144, 600}, {300, 144, 450}, {300, 120, 375}, {300, 96, 300}, {300, 72, 300},
      {0, 144, 0},     {1, 144, 2},     // 1.5 -> 2 (even)
      {3, 144, 4},     // 4.5 -> 4 (even)
      {5, 144, 8},     // 7.5 -> 8
      {1, 120, 1},     // 1.25 -> 1
      {3, 120, 4},     // 3.75 -> 4
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScaleFormConstraint(c.value, c.ppi), c.expected) << c.value << " at " << c.ppi;
  }
}

TEST(CoreFormsFormHelpers, PhoneNumberAndDigits) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Input is cut after ten characters and short input is filled from the left, so "12" gets eight
  // blanks and ends up in the last two places.
  const Case cases[] = {
      {"5551234567", "(555) 123-4567"},
      {"1234567", "(   ) 123-4567"},
      {"", "(   )    -    "},
      {"55512345678", "(555) 123-4567"},
      {"12", "(   )    -  12"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatPhoneNumber(c.in), c.out) << c.in;
  // Keeps the blank constant in step with the formatter; changing the layout in one place alone
  // fails here.
  EXPECT_EQ(kBlankPhoneNumber, FormatPhoneNumber(""));
  // Digits of an extension are kept too, giving eleven; the formatter would then drop the last.
  EXPECT_EQ(ExtractDigits("(555) 123-4567 x9"), "55512345679");
  EXPECT_EQ(ExtractDigits("abc"), "");
  // The octal escape takes three digits, so the literal is '1', a null character and '2'. The
  // explicit length keeps the string from ending at the null.
  EXPECT_EQ(ExtractDigits(std::string("1\0002", 3)), "12");
}

class FakePrinters : public PrinterSelection {
 public:
  int selected = 2;
  std::string defaultName = "Office Laser";
  bool throwOnName = false;
  std::vector<int> selections;

  int selectedIndex() const override { return selected; }
  void select(int index) override {
    selections.push_back(index);
    selected = index;
  }
  std::string selectedDeviceName() const override {
    if (throwOnName) throw std::runtime_error("no printer driver");
    // The default's name is given only while -1 is selected, so "Other" would come back if the
    // name were asked for before the switch.
    return selected == -1 ? defaultName : "Other";
  }
};

TEST(CoreFormsFormHelpers, DefaultPrinterCheck) {
  platform::RecordingInteraction ui;
  // Messages sent to the current interaction reach the recorder while this object lives. The
  // recorder is declared first and therefore outlives it.
  platform::ScopedInteraction scope(ui);
  {
    FakePrinters p;
    EXPECT_TRUE(CheckDefaultPrinter(p, true, false));
    EXPECT_EQ(p.selections, (std::vector<int>{-1, 2}));  // the earlier choice is put back
    EXPECT_EQ(p.selected, 2);
  }
  {
    FakePrinters p;
    p.selected = -1;
    p.defaultName.clear();
    EXPECT_FALSE(CheckDefaultPrinter(p, false, false));
    // The selection was already the default, so the log holds the probe alone and no restoring
    // call.
    EXPECT_EQ(p.selections, (std::vector<int>{-1}));
    EXPECT_TRUE(ui.calls().empty());
    EXPECT_FALSE(CheckDefaultPrinter(p, true, false));
    // Stops the test if no message was recorded, before the first call is indexed below.
    ASSERT_EQ(ui.texts(), (std::vector<std::string>{std::string(kNoDefaultPrinterMessage)}));
    EXPECT_EQ(ui.calls()[0].kind, platform::MessageKind::error);
  }
  {
    // Drops the message recorded by the block above, which would otherwise make the count below 2.
    ui.clear();
    FakePrinters p;
    // The default still has a name here, so a false result can come only from the exception. The
    // old selection must return in spite of it.
    p.throwOnName = true;
    EXPECT_FALSE(CheckDefaultPrinter(p, true, false));
    EXPECT_EQ(ui.texts().size(), 1u);
    EXPECT_EQ(p.selected, 2);
  }
  {
    ui.clear();
    FakePrinters p;
    // Without a name the normal check would fail, so true proves the bypass. The empty log shows
    // that it returns before touching the printers.
    p.defaultName.clear();
    EXPECT_TRUE(CheckDefaultPrinter(p, true, true));  // bypassed by the site
    EXPECT_TRUE(p.selections.empty());
    EXPECT_TRUE(ui.calls().empty());
  }
}

}  // namespace
}  // namespace core::forms
