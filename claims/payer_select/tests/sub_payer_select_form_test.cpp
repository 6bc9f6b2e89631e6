/*
 * Drives the payer selection dialog through its select functions with simulated clicks and keys,
 * then checks the returned index, the visible layout and the messages recorded. In most tests a
 * hook takes the place of the modal loop: it shows the form, runs the test's script on it and
 * returns the form's result. A script therefore has to be set before the select call and has to
 * end the dialog itself. One test first reads its payers from a claim payer table, and the last
 * one removes the hook so that the real modal loop runs.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "claims/payer_select/qt/sub_payer_select_form.h"
#include "dbaccess/tests/fixture.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace claims::payer_select {
namespace {

using Script = std::function<void(TfrmSubPayerSelect&)>;

// The double space after "Please" belongs to the text: the label is compared with this whole
// string, so tidying it in one place only breaks the test.
const std::string kEligibilityMessage =
    "The selected patient is covered by the following payers. Please  select the payer to which this eligibility "
    "request is to be submitted.";
const std::string kEligibilityError = "You must select the desired payer before exiting.";

// mkpath succeeds when the directory already exists, so tests can call this in any order. A failed
// save marks the test as failed but lets it run on, so the script still closes its dialog.
void Screenshot(QWidget& w, const char* name) {
    QDir().mkpath(QString::fromLatin1(kestr::testing::kTestOutputDir));
    EXPECT_TRUE(w.grab().save(QString::fromLatin1(kestr::testing::kTestOutputDir) + "/" + name));
}

// Each call's dialog is shown and handed to the script in place of the
// modal loop; the script ends it with the buttons or keys.
class SubPayerSelectForm : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is built, so testApp() comes before
    // anything that could create the form.
    void SetUp() override {
        platform::testing::testApp();
        InstallSubPayerSelectDialog();
        SetSubPayerSelectExec([this](TfrmSubPayerSelect& form) {
            form.show();
            // Lets the pending show and layout events run, so that the script reads final
            // positions and sizes and its clicks land on the laid-out buttons.
            QApplication::processEvents();
            ++shown;
            if (script) script(form);
            // Taken after the script and before the hook returns, because this is the last moment
            // at which the test can still ask the form.
            stillOpen = form.isVisible();
            return form.result();
        });
    }
    // The hook captures this fixture by pointer, so it has to go before the fixture does; a later
    // select call would otherwise run into a destroyed object.
    void TearDown() override {
        SetSubPayerSelectExec(nullptr);
        SetSubPayerSelectDialog(nullptr);
    }

    // Declared before scope, which is built from it: members are destroyed in reverse order, so
    // the recorder outlives the scope that uses it.
    platform::RecordingInteraction ui;
    platform::ScopedInteraction scope{ui};
    Script script;
    int shown = 0;
    // Tells whether the last script left its form on screen; each further dialog in the same test
    // overwrites it.
    bool stillOpen = false;
};

void ClickOk(TfrmSubPayerSelect& f) { QTest::mouseClick(f.BtnOK, Qt::LeftButton); }

// A click on the item's round mark, where the person aims.
void Choose(QRadioButton* item) { QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2)); }

// A text whole in its own widget can still be clipped by a narrower parent.
bool ShownWhole(QWidget* w) {
    // Both rectangles are mapped to window coordinates, so they can be compared at every nesting
    // level. An item 300 wide at x 10 ends at 310 and fails against a parent that spans 0 to 280.
    const QRect inWindow(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    // Walks from the direct parent up to the window itself, since one narrow ancestor anywhere on
    // the way is enough to cut the widget.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect parent(p->mapTo(w->window(), QPoint(0, 0)), p->size());
        if (!parent.contains(inWindow)) return false;
    }
    return true;
}

// The height the form should have when the hidden payer panel leaves no gap. It needs a form
// already shown: before that neither panel counts as visible and the two-payer panel would be
// measured.
int ClientHeightOfPanels(TfrmSubPayerSelect& f) {
    QWidget* payers = f.PanelThreePayers->isVisible() ? f.PanelThreePayers : f.PanelTwoPayers;
    return f.PanelMessage->height() + payers->height() + f.PanelButtons->height();
}

TEST_F(SubPayerSelectForm, ThreePayersShowTheThreeItemGroupPreselected) {
    script = [&](TfrmSubPayerSelect& f) {
        EXPECT_EQ(f.windowTitle(), "Submission Payer Selection");
        EXPECT_EQ(f.lblMessage->text().toStdString(),
                  "The following Payers specified in this claim handle the claim's Line of Business (LOB). Please "
                  "select the Payer to which this claim is to be submitted.");
        EXPECT_TRUE(f.PanelThreePayers->isVisible());
        EXPECT_FALSE(f.PanelTwoPayers->isVisible());
        EXPECT_EQ(f.rgThreePayers->title(), " Select Submission Payer ");
        const char* texts[] = {"12345 - BLUE CROSS", "MCR01 - MEDICARE PART A", "AETNA - AETNA LIFE"};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(f.Item(true, i)->text().toStdString(), texts[i]);
        // Index 1 comes from the default passed to the select call below, and both the button and
        // ItemIndex() have to agree on it.
        EXPECT_TRUE(f.Item(true, 1)->isChecked());
        EXPECT_EQ(f.ItemIndex(), 1);
        EXPECT_EQ(f.height(), ClientHeightOfPanels(f));
        EXPECT_TRUE(f.BtnOK->isVisible());
        EXPECT_TRUE(f.BtnCancel->isVisible());
        EXPECT_TRUE(f.BtnOK->isDefault());
        EXPECT_EQ(platform::testing::CutTexts(&f), std::vector<std::string>{});
        Screenshot(f, "sub_payer_select_three.png");
        // Picks another item than the preselected one, so the result 2 can only come from the
        // click and not from the default 1.
        Choose(f.Item(true, 2));
        ClickOk(f);
    };
    EXPECT_EQ(SelectSubmissionPayer("12345 - BLUE CROSS", "MCR01 - MEDICARE PART A", "AETNA - AETNA LIFE", 1), 2);
    EXPECT_FALSE(stillOpen);
    EXPECT_TRUE(ui.calls().empty());
}

// An empty third payer makes it a two-way choice, whatever the default.
TEST_F(SubPayerSelectForm, TwoPayersUseTheTwoItemGroup) {
    // The default passed in and the item expected to be selected when the dialog opens; -1 stands
    // for none.
    struct Case {
        int defaultIndex;
        int preselected;
    };
    // Default 2 would be the third item, which a group of two doesn't have, so it ends as no
    // selection, just like -1.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, -1}, Case{-1, -1}}) {
        SCOPED_TRACE(c.defaultIndex);
        script = [&](TfrmSubPayerSelect& f) {
            EXPECT_FALSE(f.PanelThreePayers->isVisible());
            EXPECT_TRUE(f.PanelTwoPayers->isVisible());
            EXPECT_EQ(f.Item(false, 0)->text(), "A - ONE");
            EXPECT_EQ(f.Item(false, 1)->text(), "B - TWO");
            EXPECT_EQ(f.ItemIndex(), c.preselected);
            EXPECT_EQ(f.height(), ClientHeightOfPanels(f));
            // Needed for the cases that open without a selection, where OK alone would be refused.
            // For default 1 the click changes nothing, as a checked radio button stays checked.
            Choose(f.Item(false, 1));
            ClickOk(f);
        };
        EXPECT_EQ(SelectSubmissionPayer("A - ONE", "B - TWO", "", c.defaultIndex), 1);
    }
}

// OK without a choice shows the must-select text and keeps the dialog open;
// with a choice it goes.
TEST_F(SubPayerSelectForm, OkWithoutAChoiceKeepsTheDialogOpen) {
    // The must-select text passed in and the text expected on screen; an empty one falls back to
    // the default text.
    struct Case {
        const char* error;
        std::string shown;
    };
    for (const Case& c : {Case{"", kDefaultMustSelectText}, Case{"Choose one first.", "Choose one first."}}) {
        // The recorder belongs to the fixture and keeps its calls across loop rounds, so without
        // this the second case would also count the messages of the first.
        ui.clear();
        script = [&](TfrmSubPayerSelect& f) {
            EXPECT_EQ(f.ItemIndex(), -1);
            ClickOk(f);
            EXPECT_TRUE(f.isVisible());
            // Sent to the form and not to the button, so it also proves that Return reaches OK
            // through the default button.
            QTest::keyClick(&f, Qt::Key_Return);  // OK is the default button
            EXPECT_TRUE(f.isVisible());
            Choose(f.Item(true, 0));
            ClickOk(f);
        };
        // The last argument, -1, opens the dialog with nothing selected. The result 0 comes from
        // the item chosen after both refusals.
        EXPECT_EQ(SelectSubmissionPayerEx("A", "B", "C", "", c.error, false, -1), 0);
        // Two refused tries, the click and the Return key, give exactly two messages; the final OK
        // adds none.
        EXPECT_EQ(ui.texts(), std::vector<std::string>(2, c.shown));
        for (const auto& call : ui.calls()) EXPECT_EQ(call.kind, platform::MessageKind::error);
    }
}

// Cancel, Esc and the close box end with -1 even with a choice made, and
// without the must-select box.
TEST_F(SubPayerSelectForm, EveryOtherEndGivesMinusOne) {
    // Each way of leaving the dialog other than OK, with a name for the failure trace.
    const std::vector<std::pair<const char*, Script>> ends = {
        {"Cancel", [](TfrmSubPayerSelect& f) { QTest::mouseClick(f.BtnCancel, Qt::LeftButton); }},
        {"Esc", [](TfrmSubPayerSelect& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
        {"close box", [](TfrmSubPayerSelect& f) { f.close(); }},
    };
    for (const auto& [name, endScript] : ends) {
        // Before C++20 a lambda can't capture a structured binding, so the script captures this
        // plain reference instead.
        const Script& end = endScript;
        // With 0 an item is already selected, and the result must still be -1; with -1 nothing is
        // selected, and leaving must still raise no message.
        for (int defaultIndex : {-1, 0}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(defaultIndex));
            script = [&](TfrmSubPayerSelect& f) {
                end(f);
                EXPECT_FALSE(f.isVisible());
            };
            EXPECT_EQ(SelectSubmissionPayer("A", "B", "C", defaultIndex), -1);
        }
    }
    EXPECT_TRUE(ui.calls().empty());
}

// NoCancel, as eligibility request entry asks: only OK, at Cancel's place;
// Esc belongs to the hidden Cancel and does nothing; the close box still
// ends the dialog with -1.
TEST_F(SubPayerSelectForm, NoCancelLeavesOkAloneAtCancelsPlace) {
    // Filled by a first dialog that does show Cancel, then used as the expected left edge of OK in
    // the second one.
    int cancelLeft = -1;
    script = [&](TfrmSubPayerSelect& f) {
        cancelLeft = f.BtnCancel->x();
        ClickOk(f);
    };
    // An assertion that stops the test, since the position measured here is what the next dialog
    // is compared with.
    ASSERT_EQ(SelectSubmissionPayerEx("A", "B", "", kEligibilityMessage, kEligibilityError, false, 0), 0);

    script = [&](TfrmSubPayerSelect& f) {
        EXPECT_FALSE(f.BtnCancel->isVisible());
        EXPECT_TRUE(f.BtnOK->isVisible());
        EXPECT_EQ(f.BtnOK->x(), cancelLeft);
        EXPECT_EQ(f.lblMessage->text().toStdString(), kEligibilityMessage);
        Screenshot(f, "sub_payer_select_no_cancel.png");
        // The form has to survive this key, so the script closes it afterwards through close().
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());
        f.close();
    };
    // The first item was preselected by default 0, yet closing the window gives -1: a selection
    // counts only when OK confirms it.
    EXPECT_EQ(SelectSubmissionPayerEx("A", "B", "", kEligibilityMessage, kEligibilityError, true, 0), -1);

    script = [&](TfrmSubPayerSelect& f) {
        Choose(f.Item(false, 1));
        ClickOk(f);
    };
    EXPECT_EQ(SelectSubmissionPayerEx("A", "B", "", kEligibilityMessage, kEligibilityError, true, 0), 1);
    EXPECT_TRUE(ui.calls().empty());
}

// The texts come from stored payer IDs and names: shown as stored, whole.
TEST_F(SubPayerSelectForm, PayerTextsShowAsStoredAndWhole) {
    // The accented letter is the single byte C9 here. A hex escape takes in every hex digit that
    // follows, so the space after it is what ends it.
    const std::string payers[] = {
        "SMITH&JONES - SMITH & JONES BENEFIT ADMINISTRATORS",
        "CAF\xC9 - CAF\xC9 WORKERS UNION HEALTH AND WELFARE FUND OF THE GREATER METROPOLITAN AREA",
        "<b>X</b> - PLAIN",
    };
    // The same three texts in Unicode, where byte C9 has become U+00C9.
    const QString expected[] = {
        QStringLiteral("SMITH&JONES - SMITH & JONES BENEFIT ADMINISTRATORS"),
        QStringLiteral("CAF\u00C9 - CAF\u00C9 WORKERS UNION HEALTH AND WELFARE FUND OF THE GREATER METROPOLITAN AREA"),
        QStringLiteral("<b>X</b> - PLAIN"),
    };
    script = [&](TfrmSubPayerSelect& f) {
        for (int i = 0; i < 3; ++i) {
            QString shown = f.Item(true, i)->text();
            // Button texts write a literal ampersand as "&&". Folding the pairs back gives the
            // stored text; the count below then makes sure each one really was doubled, so two
            // stored ampersands must appear as four.
            shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
            EXPECT_EQ(shown, expected[i]);
            // No mnemonic: a single "&" would vanish from the button.
            EXPECT_EQ(f.Item(true, i)->text().count(QLatin1Char('&')), 2 * expected[i].count(QLatin1Char('&')));
            EXPECT_TRUE(ShownWhole(f.Item(true, i))) << i;
        }
        // Plain text keeps the tags of the "<i>not rich</i>" message as visible characters instead
        // of formatting them.
        EXPECT_EQ(f.lblMessage->textFormat(), Qt::PlainText);
        // The message wraps, so the label must be at least as high as its text needs at the
        // current width.
        EXPECT_GE(f.lblMessage->height(), f.lblMessage->heightForWidth(f.lblMessage->width()));
        EXPECT_EQ(platform::testing::CutTexts(&f), std::vector<std::string>{});
        EXPECT_EQ(f.height(), ClientHeightOfPanels(f));
        Screenshot(f, "sub_payer_select_long.png");
        ClickOk(f);
    };
    EXPECT_EQ(SelectSubmissionPayerEx(payers[0], payers[1], payers[2], "<i>not rich</i>", "", false, 0), 0);
}

// The payer rows of a real claim payer table: each stored ID and name is
// shown as stored, the full width of the name included, and the chosen index
// leads back to the slot of its row.
class SubPayerSelectFromTable : public dbaccess::testing::DbFixture {
protected:
    // The base fixture is set up before db is used, and the structure file is named before the
    // table is created.
    void SetUp() override {
        platform::testing::testApp();
        DbFixture::SetUp();
        db->StruFile = kestr::testing::kInstallStru;
        CreateTables({"Institutional Claim Payers"});
        InstallSubPayerSelectDialog();
    }
    // Removes the hooks first and leaves the database teardown to the end, the reverse of the
    // setup order.
    void TearDown() override {
        SetSubPayerSelectExec(nullptr);
        SetSubPayerSelectDialog(nullptr);
        DbFixture::TearDown();
    }
};

TEST_F(SubPayerSelectFromTable, StoredPayersReachTheDialogWhole) {
    // The accented letter takes one byte in this encoding, so 60 characters fill 60 bytes; in
    // UTF-8 the name would need 61.
    const std::string fullName = "SMITH & JONES CAF\xC9 WORKERS HEALTH AND WELFARE FUND OF THE AB";
    ASSERT_EQ(fullName.size(), 60u);  // the whole width of CP_PAYNAME
    struct Row {
        const char* seq;
        const char* id;
        std::string name;
    };
    // The middle row has no payer ID and gets skipped later. That gap makes dialog index and payer
    // slot differ, which is what the test is about.
    const Row rows[] = {{"01", "12345", fullName}, {"02", "", ""}, {"03", "MCR01", "MEDICARE PART A"}};
    auto t = MakeTable("BCCPAYER");
    t->Open();
    for (const Row& r : rows) {
        t->AppendStart();
        t->ReplaceInteger("CP_CLAIM", 7);
        t->ReplaceString("CP_PAYSEQ", r.seq);
        t->ReplaceString("CP_PAYID", r.id);
        t->ReplaceString("CP_PAYNAME", r.name);
        ASSERT_TRUE(t->AppendEnd());
    }
    t->Close();

    // Reads through a second table object after the first was closed, so the values come from the
    // stored rows and not from the writer's record buffer.
    auto payers = MakeTable("BCCPAYER");
    payers->Open();
    SubmissionPayerChoices choices;
    for (int recNo = 1; recNo <= 3; ++recNo) {
        payers->Go(recNo);
        const std::string id = payers->FieldAsString("CP_PAYID");
        // A slot without an ID is no choice, so records 1 and 3 become dialog indexes 0 and 1.
        if (id.empty()) continue;
        // The slot is taken from the stored sequence, not from the loop counter: "03" becomes 3.
        choices.Add(std::stoi(payers->FieldAsString("CP_PAYSEQ")), id, payers->FieldAsString("CP_PAYNAME"));
    }
    ASSERT_EQ(choices.Count(), 2);

    SetSubPayerSelectExec([](TfrmSubPayerSelect& f) {
        f.show();
        QApplication::processEvents();
        EXPECT_EQ(f.Item(false, 0)->text(),
                  QStringLiteral("12345 - SMITH && JONES CAF\u00C9 WORKERS HEALTH AND WELFARE FUND OF THE AB"));
        EXPECT_EQ(f.Item(false, 1)->text(), QStringLiteral("MCR01 - MEDICARE PART A"));
        EXPECT_TRUE(ShownWhole(f.Item(false, 0)));
        EXPECT_EQ(platform::testing::CutTexts(&f), std::vector<std::string>{});
        Choose(f.Item(false, 1));
        ClickOk(f);
        return f.result();
    });
    // Only two choices were added, so Text(2) is empty and the dialog uses its two-item group.
    const int chosen = SelectSubmissionPayer(choices.Text(0), choices.Text(1), choices.Text(2), 0);
    EXPECT_EQ(chosen, 1);
    // Index 1 in the dialog is the payer of sequence "03", so it must lead back to slot 3 and not
    // to 2.
    EXPECT_EQ(choices.SlotOf(chosen), 3);
    EXPECT_EQ(ui.texts(), std::vector<std::string>{});
}

// The real modal loop, centred on the screen; the form is gone afterwards.
TEST_F(SubPayerSelectForm, RealModalLoop) {
    // Undoes the hook that SetUp installed, so the select call below blocks in the form's own
    // modal loop.
    SetSubPayerSelectExec(nullptr);
    bool centred = false;
    // Queued before the blocking call and run once the modal loop handles events; without it
    // nothing would press OK and the call would not return.
    QTimer::singleShot(0, [&] {
        auto* f = dynamic_cast<TfrmSubPayerSelect*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        const QPoint middle = f->screen()->availableGeometry().center();
        // Centres are whole pixels, so an odd and an even size can differ by one through rounding.
        centred = std::abs(f->frameGeometry().center().x() - middle.x()) <= 1 &&
                  std::abs(f->frameGeometry().center().y() - middle.y()) <= 1;
        Choose(f->Item(true, 2));
        QTest::mouseClick(f->BtnOK, Qt::LeftButton);
    });
    EXPECT_EQ(SelectSubmissionPayer("A", "B", "C", 0), 2);
    // The flag starts as false, so this also fails when the timer's checks did not run.
    EXPECT_TRUE(centred);
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(dynamic_cast<TfrmSubPayerSelect*>(w), nullptr);
}

}  // namespace
}  // namespace claims::payer_select
