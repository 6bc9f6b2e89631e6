/*
 * Runs the data-bound edits, combo boxes, check box and memo as a user would and checks both the
 * text they show and what reaches the table. The shared fixture creates a Claims table with one
 * filled row and a master tied to it. A typical test adds controls by field name, activates the
 * master so that they show the row, changes one, presses Save and rereads the row through a second
 * table object. The mask, phone and default button tests need no table. Focus and key events are
 * sent straight to the widgets, so their handlers run inside the call.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/cb_values.h"
#include "dbaccess/controls/cb_checkbox.h"
#include "dbaccess/controls/cb_combobox.h"
#include "dbaccess/controls/cb_master.h"
#include "dbaccess/controls/cb_memo.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "dbaccess/controls/edit_mask.h"
#include "dbaccess/tests/fixture.h"
#include "platform/qtgui/test_app.h"

namespace dbaccess {
namespace {

using platform::delphi::EncodeDate;

// LC_NUMERIC with a decimal comma; the German one is built into a folder of
// the test's own when the machine has none installed.
bool SetDecimalCommaLocale() {
    // A failed setlocale returns null and leaves the current locale alone, so trying the installed
    // one first costs nothing and skips the build when it is there.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return true;
    const std::string dir = (std::filesystem::temp_directory_path() / "kestr-test-locales").string();
    if (!std::filesystem::exists(dir + "/de_DE.UTF-8")) {
        std::filesystem::create_directories(dir);
        const std::string command = "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
        // Only a command that could not be run at all ends here. A localedef that ran and failed
        // shows up below, when setlocale does not find its result.
        if (std::system(command.c_str()) == -1) return false;
    }
    // The C library looks in LOCPATH for compiled locales, so the variable has to be set before
    // the setlocale call. It is dropped right after, so that later lookups use the system's
    // folders again.
    setenv("LOCPATH", dir.c_str(), 1);
    const bool set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    return set && std::localeconv()->decimal_point[0] == ',';
}

// A Delphi mask may carry two more parts after the pattern; the Qt mask keeps the pattern and the
// last part, the blank character, with an underscore when none is given. So "99/99/9999;1;_" gives
// "00/00/0000;_". In "H0-\\9" the H is a plain letter to Delphi but a mask character to Qt, hence
// the backslash it gains.
TEST(ControlsEditMask, DelphiMasksBecomeQtMasks) {
    const struct {
        const char* delphi;
        const char* qt;
    } cases[] = {
        {"(999) 999-9999;1;_", "(000) 000-0000;_"},
        {"99/99/9999;1;_", "00/00/0000;_"},
        {"0LlAaCc;0; ", "9AaNnXx; "},
        {">LL<ll", ">AA<aa;_"},
        {"H0-\\9", "\\H9-\\9;_"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(QtInputMask(c.delphi), c.qt) << c.delphi;
}

// Record 1 is claim 7, SMITH, with an amount of 12.50 and a service date of March 15, 2024; the
// expected texts below rest on these values.
class ControlsTyped : public testing::DbFixture {
protected:
    void SetUp() override {
        // Qt needs its application object before the first widget is built, and the master below
        // is built in this method.
        platform::testing::testApp();
        DbFixture::SetUp();
        CreateTables({"Claims"});
        t = MakeTable("CLAIMS");
        t->Open();
        AddClaim(*t, 7, "SMITH");
        t->Go(1);
        // The row is written under a record lock that is released before the master gets the
        // table, so that no test starts with a lock left over.
        ASSERT_TRUE(t->RecordLock());
        t->ReplaceFloat("AMOUNT", 12.5);
        t->ReplaceDate("SVCDATE", EncodeDate(2024, 3, 15));
        t->Unlock();
        master = std::make_unique<TRwtCBMasterHoriz>();
        master->CancelDialog = false;
        master->SetCBDataSource(t.get());
    }
    void TearDown() override {
        // Controls go first, then the master, then the table: each was handed a plain pointer to
        // the next, which must stay valid until its holder is gone.
        controls.clear();
        master.reset();
        t.reset();
        DbFixture::TearDown();
    }
    template <class C>
    C* add(const char* field) {
        // The vector keeps ownership and the caller gets a plain pointer, good until TearDown
        // clears the vector.
        auto c = std::make_unique<C>();
        c->FieldName = field;
        c->SetCBMaster(master.get());
        C* raw = c.get();
        controls.push_back(std::move(c));
        return raw;
    }
    std::unique_ptr<TCBTable> reread() {
        // A separate table object reads the file itself, so a value that only sits in the buffers
        // of t would not pass as saved.
        auto o = MakeTable("CLAIMS");
        o->Open();
        o->Go(1);
        return o;
    }

    std::unique_ptr<TCBTable> t;
    std::unique_ptr<TRwtCBMasterHoriz> master;
    std::vector<std::unique_ptr<QWidget>> controls;
};

TEST_F(ControlsTyped, NumberEditTakesFieldShapeAndTruncatesWithoutDecimals) {
    auto* amount = add<TCBNumEdit>("AMOUNT");
    auto* claim = add<TCBNumEdit>("CLAIM");
    master->Activate();
    EXPECT_EQ(amount->Length(), 7);
    EXPECT_EQ(amount->Decimals(), 2);
    // Seven positions with two decimals leave four digits before the point, giving ####.##, and
    // 12.5 is shown right-aligned in them with two leading blanks. CLAIM has eight positions and
    // no decimals, so its mask has no point.
    EXPECT_EQ(amount->NumberMask(), "####.##;1;_");
    EXPECT_EQ(amount->Text(), "  12.50");
    EXPECT_EQ(claim->NumberMask(), "########;1;_");
    EXPECT_EQ(claim->Text(), "       7");
    amount->SetNumericValue(3.25);
    // For a field without decimals the fraction is cut, not rounded: 12.9 is stored as 12.
    claim->SetNumericValue(12.9);
    EXPECT_TRUE(master->Editing());
    master->SaveButtonClick();
    auto o = reread();
    EXPECT_DOUBLE_EQ(o->FieldAsFloat("AMOUNT"), 3.25);
    EXPECT_EQ(o->FieldAsInteger("CLAIM"), 12);
}

TEST_F(ControlsTyped, NumberEditFirstKeyReplacesTheSelectedText) {
    auto* amount = add<TCBNumEdit>("AMOUNT");
    master->Activate();
    // Entering the edit selects all seven characters shown, so the first key replaces them all.
    // The text is then a bare "4", without the padding that a stored value gets.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(amount, &in);
    EXPECT_EQ(amount->selectedText().size(), 7);
    QTest::keyClicks(amount, QStringLiteral("4x"));  // x is not a number key
    EXPECT_EQ(amount->Text(), "4");
    EXPECT_DOUBLE_EQ(amount->GetNumericValue(), 4);
}

TEST_F(ControlsTyped, DateEditShowsAndStoresTheDate) {
    auto* day = add<TCBDateEdit>("SVCDATE");
    master->Activate();
    EXPECT_EQ(day->Text(), "03/15/2024");
    day->SetDateValue(EncodeDate(2025, 12, 1));
    master->SaveButtonClick();
    EXPECT_EQ(reread()->FieldAsDate("SVCDATE"), EncodeDate(2025, 12, 1));
    // A cleared date edit reports 0, the value that stands for no date.
    day->ClearValue();
    EXPECT_EQ(day->GetDateValue(), 0);
}

// A month 13 cannot be left: a beep, the focus back and the reason shown; an
// empty date can. Switching windows is no leaving.
TEST_F(ControlsTyped, DateEditRefusesToLoseFocusOnABadDate) {
    auto* day = add<TCBDateEdit>("SVCDATE");
    const struct {
        const char* text;
        const char* message;  // "" when the edit may be left
    } cases[] = {{"13/01/2024", "'13/01/2024' is not a valid date"},
                 {"", ""},
                 {"02/29/2024", ""},
                 {"02/30/2023", "'02/30/2023' is not a valid date"},
                 {"12/31/20", "'12/31/20' is not a valid date"}};
    for (const auto& c : cases) {
        ui.clear();
        // February 29 passes for 2024, a leap year, while February 30 fails in any year. A
        // two-digit year is refused too, rather than being completed to some century.
        day->SetText(c.text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(day, &out);
        // Lets anything the focus event has queued run before the recorded calls are counted.
        QCoreApplication::processEvents();
        const bool refused = *c.message != 0;
        // A refusal makes two recorded calls but only one of them carries a text, so the number of
        // calls and the list of texts are checked separately.
        EXPECT_EQ(ui.calls().size(), refused ? 2u : 0u) << c.text;
        EXPECT_EQ(ui.texts(), refused ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.text;
    }
    ui.clear();
    day->SetText("13/01/2024");
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(day, &away);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.calls().empty());
}

// What cannot be stored is not stored: the save fails, the row keeps its
// value and the typed text stays in the edit.
TEST_F(ControlsTyped, UnreadableOrTooWideTextsSpoilTheSaveAndChangeNothing) {
    auto* amount = add<TCBNumEdit>("AMOUNT");
    auto* day = add<TCBDateEdit>("SVCDATE");
    master->Activate();
    // AMOUNT holds seven characters with two decimals: 12345 would need the eight of "12345.00",
    // "12,50" has no readable point and "1.234" has a decimal too many. The dates fail on a day
    // that does not exist and on a short year.
    const struct {
        TCBEdit* edit;
        const char* text;
    } cases[] = {{amount, "12345"}, {amount, "12,50"}, {amount, "1.234"}, {day, "02/30/2020"}, {day, "12/31/20"}};
    for (const auto& c : cases) {
        // Puts the stored values back into the controls, so that a text refused in the previous
        // round cannot spoil this one.
        master->Scatter();
        c.edit->SetText(c.text);
        EXPECT_FALSE(c.edit->InputProblem().empty()) << c.text;
        master->SaveButtonClick();
        // Only as many characters as were typed are compared, so blanks that the edit's mask adds
        // behind a short text do not matter.
        EXPECT_EQ(c.edit->Text().substr(0, std::string(c.text).size()), c.text);
        auto o = reread();
        EXPECT_DOUBLE_EQ(o->FieldAsFloat("AMOUNT"), 12.5) << c.text;
        EXPECT_EQ(o->FieldAsDate("SVCDATE"), EncodeDate(2024, 3, 15)) << c.text;
    }
}

TEST_F(ControlsTyped, BlankNumbersAndDatesStayBlank) {
    AddClaim(*t, 8, "JONES");
    t->Go(2);
    auto* amount = add<TCBNumEdit>("AMOUNT");
    auto* day = add<TCBDateEdit>("SVCDATE");
    master->Activate();
    EXPECT_EQ(amount->Text(), "");
    EXPECT_TRUE(amount->IsBlank());
    // Typing a number and removing it again leaves the edit touched but empty, and the save must
    // then write blanks and not a zero.
    amount->SetText("5");
    amount->SetText("");
    master->SaveButtonClick();
    // The new claim is record 2, so the row is read by hand here; the fixture's reread looks at
    // record 1.
    auto o = MakeTable("CLAIMS");
    o->Open();
    o->Go(2);
    EXPECT_EQ(o->FieldAsStringRaw("AMOUNT"), "       ");
    EXPECT_EQ(o->FieldAsStringRaw("SVCDATE"), "        ");
    EXPECT_EQ(day->GetDateValue(), 0);
}

// The keys as typed, into an edit entered with its stored text selected.
TEST_F(ControlsTyped, TypedAmountsKeepEveryDigit) {
    auto* amount = add<TCBNumEdit>("AMOUNT");
    master->Activate();
    // Traces of the odd rows: in "40.505" the third decimal is dropped, and a minus behind a digit
    // is ignored, so "5-" gives 5 and "1-2" gives 12. The comma in "12,50" is let in, but the text
    // then cannot be read, so it stays unformatted and its value is 0.
    const struct {
        const char* keys;
        const char* shown;  // after leaving
        double value;
    } cases[] = {
        {"40.50", "  40.50", 40.5}, {"1975.50", "1975.50", 1975.5}, {"-3.5", "  -3.50", -3.5},
        {".75", "   0.75", 0.75},   {"7", "   7.00", 7},           {"40.505", "  40.50", 40.5},
        {"5-", "   5.00", 5},       {"1-2", "  12.00", 12},        {"12,50", "12,50", 0},
    };
    for (const auto& c : cases) {
        master->Scatter();
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(amount, &in);
        QTest::keyClicks(amount, QString::fromLatin1(c.keys));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(amount, &out);
        QCoreApplication::processEvents();
        EXPECT_EQ(amount->Text(), c.shown) << c.keys;
        EXPECT_DOUBLE_EQ(amount->GetNumericValue(), c.value) << c.keys;
    }
    // The point moves into the decimals shown, whose digits are then replaced.
    master->Scatter();
    // Position 4 of "  12.50" is just before the point. The typed point steps over the one already
    // there, and 7 and 5 then overwrite 5 and 0.
    amount->setCursorPosition(4);
    QTest::keyClicks(amount, QStringLiteral(".75"));
    EXPECT_EQ(amount->Text(), "  12.75");
}

// Under a locale with a decimal comma the edit still shows and reads a point.
TEST_F(ControlsTyped, NumbersIgnoreTheProcessLocale) {
    // The returned string may be overwritten by the next setlocale call, so it is copied at once.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!SetDecimalCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma";
    auto* amount = add<TCBNumEdit>("AMOUNT");
    master->Activate();
    EXPECT_EQ(amount->Text(), "  12.50");
    EXPECT_DOUBLE_EQ(amount->GetNumericValue(), 12.5);
    master->SaveButtonClick();
    // The locale belongs to the whole process, so it is put back before the row is reread and
    // before other tests run.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_DOUBLE_EQ(reread()->FieldAsFloat("AMOUNT"), 12.5);
}

TEST(ControlsPhone, StoredDigitsShowInThePhoneLayout) {
    platform::testing::testApp();
    TCBPhoneEdit phone;
    const struct {
        const char* stored;
        const char* shown;
        const char* value;
    } cases[] = {{"5551234", "(   ) 555-1234", "   5551234"},
                 {"8005551234", "(800) 555-1234", "8005551234"},
                 {"(212) 555-0100", "(212) 555-0100", "2125550100"},
                 {"", "(   )    -    ", ""}};
    for (const auto& c : cases) {
        // The handler supplies the stored text in place of a field, so the edit needs no master
        // here. Seven digits fill the layout from the right, which leaves the three places of the
        // area code blank in the value as well.
        phone.TCBEdit::OnScatter = [&](TCBEdit*, std::string& d) { d = c.stored; };
        phone.Scatter();
        EXPECT_EQ(phone.ShownText(), c.shown) << c.stored;
        EXPECT_EQ(phone.Text(), c.value) << c.stored;
    }
}

TEST_F(ControlsTyped, ComboBoxSelectsIgnoringCaseAndWritesItsText) {
    controls.push_back(std::make_unique<TCBComboBox>(nullptr, false));
    auto* list = static_cast<TCBComboBox*>(controls.back().get());
    list->FieldName = "NAME";
    list->addItems({QStringLiteral("Jones"), QStringLiteral("Smith")});
    list->SetCBMaster(master.get());
    master->Activate();
    // The stored SMITH matches the item Smith at index 1, and showing it does not start an edit.
    // Choosing an item does, and the save then writes the item's own spelling, Jones.
    EXPECT_EQ(list->GetItemIndex(), 1);
    EXPECT_FALSE(master->Editing());
    list->SetItemIndex(0);
    EXPECT_TRUE(master->Editing());
    master->SaveButtonClick();
    EXPECT_EQ(reread()->FieldAsString("NAME"), "Jones");
    list->SelectText("nobody");
    EXPECT_EQ(list->GetItemIndex(), -1);
}

// The record holds a name the list does not offer: a save that another
// control causes keeps it; a choice the user makes is written.
TEST_F(ControlsTyped, ListComboBoxKeepsAStoredValueItsListLacks) {
    controls.push_back(std::make_unique<TCBComboBox>(nullptr, false));
    auto* list = static_cast<TCBComboBox*>(controls.back().get());
    list->FieldName = "NAME";
    list->addItems({QStringLiteral("JONES"), QStringLiteral("BROWN")});
    list->SetCBMaster(master.get());
    auto* paid = add<TCBCheckBox>("PAID");
    paid->show();
    master->Activate();
    EXPECT_EQ(list->GetItemIndex(), -1);
    // The click on the check box is what starts this edit. The combo box has no item selected at
    // that point, and the save must not turn that into a blank name.
    QTest::mouseClick(paid, Qt::LeftButton);
    ASSERT_TRUE(master->Editing());
    master->SaveButtonClick();
    EXPECT_EQ(reread()->FieldAsString("NAME"), "SMITH");
    EXPECT_TRUE(reread()->FieldAsBoolean("PAID"));

    list->SetItemIndex(1);
    master->SaveButtonClick();
    EXPECT_EQ(reread()->FieldAsString("NAME"), "BROWN");
}

TEST_F(ControlsTyped, ReadOnlyComboBoxTakesNoInputThroughItsLineEditOrPopup) {
    auto* combo = add<TCBComboBox>("NAME");
    combo->addItems({QStringLiteral("JONES"), QStringLiteral("SMITH")});
    combo->show();
    master->Activate();
    ASSERT_EQ(combo->Text(), "SMITH");
    combo->SetReadOnly(true);
    // An editable combo box takes its keys in a line edit of its own, so read-only has to hold
    // there as well as for the arrow keys and the popup.
    QLineEdit* edit = combo->lineEdit();
    ASSERT_NE(edit, nullptr);
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("XYZ"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(combo, Qt::Key_Down);
    combo->showPopup();
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(combo->Text(), "SMITH");
    EXPECT_FALSE(master->Editing());
    master->SaveButtonClick();  // a read-only combo box still writes its field
    EXPECT_EQ(reread()->FieldAsString("NAME"), "SMITH");

    combo->SetReadOnly(false);
    // The same typing now gets through, which shows that the keys above were refused and did not
    // merely miss the widget. The cursor goes to the end first, so XYZ is appended.
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("XYZ"));
    EXPECT_EQ(combo->Text(), "SMITHXYZ");
    EXPECT_TRUE(master->Editing());
}

TEST_F(ControlsTyped, MemoCharCaseAndMaxLengthApplyToTypingAndPasting) {
    struct Case {
        TEditCharCase charCase;
        int maxLength;
        const char* typed;
        const char* pasted;
        const char* shown;
    };
    // A MaxLength of 0 sets no limit. In the last row two typed letters leave room for two more,
    // so of the pasted "cdef" only "cd" goes in, in upper case.
    const Case cases[] = {
        {TEditCharCase::ecNormal, 0, "Ab", "cD", "AbcD"},
        {TEditCharCase::ecUpperCase, 0, "ab", "cd", "ABCD"},
        {TEditCharCase::ecLowerCase, 0, "AB", "CD", "abcd"},
        {TEditCharCase::ecNormal, 5, "abcdefg", "", "abcde"},
        {TEditCharCase::ecUpperCase, 4, "ab", "cdef", "ABCD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TCBMemo memo;
        memo.CharCase = c.charCase;
        memo.MaxLength = c.maxLength;
        QTest::keyClicks(&memo, QString::fromLatin1(c.typed));
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        memo.paste();
        EXPECT_EQ(memo.Text(), c.shown);
    }
}

// Enter in an upper-case edit still reaches the form's default button.
TEST(ControlsCharCase, EnterInAnUpperCaseEditPressesTheDefaultButton) {
    platform::testing::testApp();
    QDialog dialog;
    // The dialog is the parent of the edit and the button and deletes both; it lives on the stack,
    // so nothing is freed by hand.
    auto* edit = new TCBEdit(&dialog);
    edit->CharCase = TEditCharCase::ecUpperCase;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    QTest::keyClicks(edit, QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->Text(), "AB");
    // A dialog's result starts out as rejected, so Accepted proves that Enter went past the edit's
    // case handling to the button and on to accept.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace dbaccess
