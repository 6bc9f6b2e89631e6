// The roster form's window offscreen on an existing roster: its parts as the
// control table makes them, both pages, and a refused save with the error
// list shown, each photographed.
#include "roster/qt/roster_entry_window.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "core/core_state.h"
#include "core/forms/control_tag.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/controls/cb_datalink.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"
#include "reference/testing/typed_fields_table.h"
#include "roster/entry/roster_entry_controls.h"
#include "roster/lines/roster_line_controls.h"
#include "roster/lines/roster_screen_positions.h"
#include "roster/qt/roster_line_grid.h"

namespace rosterbilling::qt {
namespace {

// The folder is created first, because saving a picture does not create it.
QString shot(const char* name) {
  QDir().mkpath(QString(kestr::testing::kTestOutputDir));
  return QString(kestr::testing::kTestOutputDir) + "/" + name;
}

// Adds one row through a table object of its own, apart from the shared roster table. The values
// must be set between AppendStart and AppendEnd.
void addRow(const char* alias, const std::vector<std::pair<const char*, std::string>>& values) {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias(alias);
  t.Open();
  t.AppendStart();
  for (const auto& [f, v] : values) {
    // The field's type picks the way of writing: in an N field "5" goes in as the number 5, and a
    // text that is no number makes std::stod throw. Other types take the text as it is.
    if (t.FieldType(f) == 'N')
      t.ReplaceFloat(f, std::stod(v));
    else
      t.ReplaceString(f, v);
  }
  t.AppendEnd();
  t.Close();
}

class RosterWindow : public core::testing::MainDatabase {
 protected:
  // The order matters: the shared roster table can be opened only after the tables are created,
  // and the session handle is taken from that open table.
  void SetUp() override {
    platform::testing::testApp();
    MainDatabase::SetUp();
    CreateTables({"Professional Rosters", "Professional Roster Lines", "Patients", "Payers", "Professional Providers"});
    ASSERT_TRUE(core::OpenSharedTable(core::kSharedBSRoster));
    core::Core& program = core::core();
    program.folders = c->folders;
    program.CodeBaseSession = core::SharedTable(core::kSharedBSRoster)->EngineHandle();
    library = LoadRosterLibrary(kestr::testing::kBinFolder);
    ASSERT_NE(library, nullptr);
  }
  // The session handle and the folders are cleared before the base class tears down the database
  // they refer to.
  void TearDown() override {
    core::Core& program = core::core();
    program.CodeBaseSession = 0;
    program.folders = {};
    MainDatabase::TearDown();
  }
  std::unique_ptr<RosterLibrary> library;
};

// The header reads of a valid roster: payer 04412 on MCB, individual P100201.
RosterHeaderReads validReads() {
  // Starts from the default reads and replaces two of them, so the payer and provider checks pass
  // without rows in those tables.
  RosterHeaderReads r = DefaultRosterHeaderReads();
  r.retrievePayer = [](const std::string& id, const std::string& lob, TPayerSelection& p) {
    // Found carries the answer, while the return value is true either way: payer 99999 gives true
    // with Found unset. An empty line of business matches too.
    p.Found = id == "04412" && (lob.empty() || lob == "MCB");
    p.LOB = "MCB";
    return true;
  };
  r.retrieveProvider = [](const TProvider1500RetrievalOptions& o, TProvider1500Selection& p) {
    // A lookup for a group or by sequence number succeeds at once; a lookup by ID succeeds just
    // for P100201. The provider handed back is the same in each case, with sequence 2.
    p.Found = o.ProviderType == "G" || o.RecSeq != 0 || o.ProviderID == "P100201";
    p.RecSeq = 2;
    p.ProviderID = "P100201";
    p.ProviderType = "I";
    p.LOB = "MCB";
    return true;
  };
  return r;
}

// Roster `roster` locked and opened in the window, shown and activated;
// `work` runs while it is up, then the form is released and the lock freed.
// The program's own header reads unless `reads` is given.
struct RosterOpening {
  int roster;
  // Not owned: the reads must live until WithRosterWindow returns. Null leaves the form's own
  // reads in place.
  const RosterHeaderReads* reads = nullptr;
  bool readOnly = false;
  // When false, the window is shown without waiting until it is active, for work that does not
  // depend on it.
  bool waitActive = true;
};

// The record is found and locked before the form is made on it. The form works through the
// window's view, so the inner block ends the form before the window is destroyed, and the lock
// goes last.
void WithRosterWindow(const RosterLibrary& library, const RosterOpening& opening,
                      const std::function<void(TfrmRosterBilling1500&, RosterEntryForm&)>& work) {
  dbaccess::TCBTable& table = *core::SharedTable(core::kSharedBSRoster);
  table.SetTag("R_ROSTER");
  ASSERT_TRUE(table.Seek(std::to_string(opening.roster)));
  ASSERT_TRUE(table.RecordLock());
  auto window = std::make_unique<TfrmRosterBilling1500>();
  {
    RosterEntryForm form(window->view(), table, library, opening.readOnly, true);
    // Set before Prepare, so that whatever Prepare looks up already goes through the given reads.
    if (opening.reads) form.reads = *opening.reads;
    window->AttachForm(form);
    ASSERT_TRUE(form.Prepare(opening.roster));
    window->show();
    QApplication::setActiveWindow(window.get());
    if (opening.waitActive) ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    form.Activate();
    work(*window, form);
    form.Release();
  }
  window.reset();
  table.Unlock();
}

TEST_F(RosterWindow, BothPagesAndARefusedSave) {
  // Payer 99999 has no row in the payer table, which is what makes the save further down fail.
  addRow("BSROSTER", {{"R_ROSTER", "5"}, {"R_SEQNO", "0005"}, {"R_STATUS", "ERR"}, {"R_PAYERID", "99999"},
                      {"R_PAYERLOB", "MCB"}, {"R_PROVID", "P100201"}, {"R_TYPE", "I"}, {"R_HCPCS", "90658"}});
  addRow("BSROSTLN", {{"RL_ROSTER", "5"}, {"RL_LINE", "1"}, {"RL_LNAME", "SMITH"}, {"RL_FNAME", "JOHN"}});
  dbaccess::TCBTable& table = *core::SharedTable(core::kSharedBSRoster);
  table.SetTag("R_ROSTER");
  ASSERT_TRUE(table.Seek("5"));
  ASSERT_TRUE(table.RecordLock());

  auto window = std::make_unique<TfrmRosterBilling1500>();
  {
    // The form is built here by hand, not through WithRosterWindow, so that the state can be
    // checked between Prepare and Activate.
    RosterEntryForm form(window->view(), table, *library, false, true);
    window->AttachForm(form);
    ASSERT_TRUE(form.Prepare(5));
    EXPECT_TRUE(form.changed());  // "ERR" must be saved or cancelled
    window->resize(1500, 700);
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    form.Activate();
    QApplication::processEvents();

    EXPECT_EQ(window->windowTitle().toStdString(), "Professional Roster Billing Form");
    auto* payer = dynamic_cast<dbaccess::TCBControl*>(window->control("RosterPayerID"));
    ASSERT_NE(payer, nullptr);
    EXPECT_EQ(payer->FieldName, "R_PAYERID");
    // The control's Tag packs several values into one number; the lookup kind is taken out of it
    // and must be 5 for the payer.
    EXPECT_EQ(core::forms::GetControlTagValue(static_cast<std::uint32_t>(payer->Tag), core::forms::tsLookupKind), 5);
    EXPECT_EQ(window->view().value("RosterPayerID"), "99999");
    EXPECT_EQ(window->grid()->view().value("PatLName1"), "SMITH");
    // The close button reads Cancel, not Close, because the roster already counts as changed.
    EXPECT_EQ(window->view().value(kBtnClose), "&Cancel");
    // The provider's sequence number is kept in a control that the user does not see.
    EXPECT_FALSE(window->control("RosterProviderRecSeq")->isVisible());
    EXPECT_TRUE(window->grab().save(shot("roster_form_general.png")));

    auto* pages = qobject_cast<QTabWidget*>(window->control(kMainPages));
    ASSERT_NE(pages, nullptr);
    pages->setCurrentWidget(window->control(kExtendedPage));
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(shot("roster_form_extended.png")));
    pages->setCurrentWidget(window->control(kGeneralPage));

    bool listShown = false;
    // Save shows the error list as a modal window and waits for it. The timer fires during that
    // wait, photographs the list and closes it; otherwise Save would never return.
    QTimer::singleShot(300, [&] {
      if (QWidget* list = QApplication::activeModalWidget()) {
        listShown = true;
        list->grab().save(shot("roster_form_error_list.png"));
        list->close();
      }
    });
    EXPECT_FALSE(form.Save(false));  // no such payer
    EXPECT_TRUE(listShown);
    EXPECT_TRUE(window->view().visible(kBtnErrorList));
    EXPECT_TRUE(window->grab().save(shot("roster_form_errors.png")));
    form.Release();
  }
  window.reset();
  table.Unlock();
}

// Runs through the keys that the window handles above its edits. The steps share one window and
// build on each other, so their order matters.
TEST_F(RosterWindow, TheFormKeysTabToErrorsFlashAndMoveUpAndDown) {
  addRow("BSROSTER", {{"R_ROSTER", "6"}, {"R_SEQNO", "0006"}, {"R_STATUS", "CLN"}, {"R_PAYERID", "99999"},
                      {"R_PAYERLOB", "MCB"}, {"R_TYPE", "I"}});
  addRow("BSROSTLN", {{"RL_ROSTER", "6"}, {"RL_LINE", "1"}, {"RL_LNAME", "SMITH"}});
  core::Core& program = core::core();
  // Both error aids are switched on for the Tab and blinking checks, and saving by Enter is off.
  program.settings.FlashEditErrors = true;
  program.settings.TabToErrorControls = true;
  program.settings.EnterKeySavesClaim = false;
  WithRosterWindow(*library, {6}, [](TfrmRosterBilling1500& window, RosterEntryForm& form) {
    QApplication::processEvents();
    // A captioned group is placed in a frame named after it with "Box" added, and its edits must
    // lie inside that frame.
    auto* box = window.findChild<QGroupBox*>(QStringLiteral("grpFacilityBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title().toStdString(), " Facility Information ");
    EXPECT_TRUE(box->isAncestorOf(window.control("RosterFacilityID")));

    // Up and Down between the header edits, and from the last row into the grid.
    window.control("BillType")->setFocus();
    // Up from BillType leads to the payer edit above it, not to the previous edit in the tab order
    // by chance.
    QTest::keyClick(window.control("BillType"), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), window.control("RosterPayerID"));
    window.control("ReferUPIN")->setFocus();
    QTest::keyClick(window.control("ReferUPIN"), Qt::Key_Down);
    EXPECT_TRUE(window.grid()->isAncestorOf(QApplication::focusWidget()));

    // The timers are private members, so they are found by their object names.
    auto* errorTimer = window.findChild<QTimer*>(QStringLiteral("FlashErrorTimer"));
    auto* popupTimer = window.findChild<QTimer*>(QStringLiteral("FlashPopupTimer"));
    // Closes the modal error list that the refused save below waits for.
    QTimer::singleShot(300, [] {
      if (QWidget* list = QApplication::activeModalWidget()) list->close();
    });
    EXPECT_FALSE(form.Save(false));  // no such payer
    EXPECT_TRUE(errorTimer->isActive());
    // The closed list had taken the activation, and the focus checks that follow need the window
    // to be active.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // A second entry, on the extended page, as a rule there would record it.
    edits::SetEditValidationEntry(form.ErrorList(), form.ControlRefOf("RosterFacilityNPI"),
                                  RosterScreenPosition(RosterEntryControls().find("RosterFacilityNPI")), "R_FACNPI",
                                  2, true, false, "Facility NPI", "", 0, 0, 0);
    window.control("RosterPayerID")->setFocus();
    // With two errors recorded, Tab skips the edits between them and goes from the payer straight
    // to the facility NPI, which also means turning to the extended page.
    QTest::keyClick(window.control("RosterPayerID"), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), window.control("RosterFacilityNPI"));
    auto* pages = qobject_cast<QTabWidget*>(window.control(kMainPages));
    EXPECT_EQ(pages->currentWidget(), window.control(kExtendedPage));
    EXPECT_EQ(window.view().value(kErrorLabel), "Facility NPI");
    // The NPI is the last error, so the next Tab wraps round to the payer on the general page.
    QTest::keyClick(window.control("RosterFacilityNPI"), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), window.control("RosterPayerID"));
    QTest::keyClick(window.control("RosterPayerID"), Qt::Key_Escape);
    EXPECT_FALSE(errorTimer->isActive());
    EXPECT_TRUE(window.isVisible());  // Esc only stops the blinking
    // Escape would normally reject a dialog, so the key is tried again from a button, where no
    // edit could take it first.
    QTest::keyClick(window.control(kBtnClose), Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());  // on a button too

    // Alt+F2 is a switch: the first press starts the flashing of the lookups, the second stops it.
    QTest::keyClick(window.control("RosterPayerID"), Qt::Key_F2, Qt::AltModifier);
    EXPECT_TRUE(popupTimer->isActive());
    QTest::keyClick(window.control("RosterPayerID"), Qt::Key_F2, Qt::AltModifier);
    EXPECT_FALSE(popupTimer->isActive());
  });
}

// ---- Typed fields ----

// Roster 7 opened for update in the window, saved by its Save button. The
// header's typed edits are bound by their fields; the provider's row number
// stays out, as a roster without it is refused by the provider rule.
class RosterTypedForm : public reference::testing::TypedForm {
 public:
  // The library is kept by reference and must outlive this object.
  RosterTypedForm(const RosterLibrary& library, std::string table) : library_(library), table_(std::move(table)) {}
  std::string Table() const override { return table_; }
  // Opens roster 7 whatever record number is asked for, since each table has a single row here.
  // The work is done inside the callback because the controls exist only while the window is up.
  void Edit(std::int32_t, const std::function<void(Session&)>& work) override {
    const RosterHeaderReads reads = validReads();
    WithRosterWindow(library_, {.roster = 7, .reads = &reads, .waitActive = false},
                     [&](TfrmRosterBilling1500& window, RosterEntryForm& form) {
      QApplication::processEvents();
      Session s;
      // For the roster table the bound controls are collected from the control table, so a newly
      // bound header field is covered without a change here.
      if (table_ == "BSROSTER") {
        for (const claims::framework::ControlSpec& spec : RosterEntryControls().controls())
          if (!spec.fieldName.empty() && spec.fieldName != "R_PROVSEQ")
            s.Controls[spec.fieldName] = window.control(spec.name);
      } else {
        // Of the line table just the birth date of the first row is checked.
        s.Controls["RL_DOB"] = window.control("PatDOB1");
      }
      // Accepting is a real click on Save, so the whole path from button to stored row is run;
      // whether it worked is read from the form.
      s.Accept = [&] { QTest::mouseClick(window.control(kBtnSave), Qt::LeftButton); };
      s.Accepted = [&] { return form.saved(); };
      work(s);
    });
  }

 private:
  const RosterLibrary& library_;
  std::string table_;
};

TEST_F(RosterWindow, TypedFieldsOfTheRosterForm) {
  core::settings().EnterKeySavesClaim = false;
  core::settings().EnableSaveButtonAlways = true;  // a save that changes nothing
  addRow("BSROSTER", {{"R_ROSTER", "7"}, {"R_SEQNO", "0007"}, {"R_STATUS", "CLN"}, {"R_PAYERID", "04412"},
                      {"R_PAYERLOB", "MCB"}, {"R_PROVID", "P100201"}, {"R_PROVSEQ", "2"}, {"R_TYPE", "I"}});
  addRow("BSROSTLN", {{"RL_ROSTER", "7"}, {"RL_LINE", "1"}, {"RL_LNAME", "SMITH"}});
  // The header and the lines live in different tables, so each gets a pass of its own with a fresh
  // window on the same roster.
  for (const char* table : {"BSROSTER", "BSROSTLN"}) {
    SCOPED_TRACE(table);
    RosterTypedForm form(*library, table);
    reference::testing::CheckTypedFields(form, 1, ui);
  }
}

// Through the program's own provider lookup: a provider typed over one
// already resolved replaces it, hidden sequence and type included.
TEST_F(RosterWindow, TypingAnotherProviderReplacesTheResolvedOne) {
  // Providers 1 and 2 stand alone with type S. Provider 3 is an individual with group number GRP3,
  // and provider 4 is the group with that same number.
  for (const char* seq : {"1", "2"})
    addRow("BSPROV", {{"P_RECSEQ", seq}, {"P_PROVSEQ", seq}, {"P_TYPE", "S"},
                      {"P_ID", std::string("P10020") + seq}, {"P_ID_LOB", "MCB"}});
  addRow("BSPROV", {{"P_RECSEQ", "3"}, {"P_PROVSEQ", "3"}, {"P_TYPE", "I"}, {"P_ID", "P100203"},
                    {"P_ID_LOB", "MCB"}, {"P_GRPNUM", "GRP3"}});
  addRow("BSPROV", {{"P_RECSEQ", "4"}, {"P_PROVSEQ", "4"}, {"P_TYPE", "G"}, {"P_ID", "G100204"},
                    {"P_ID_LOB", "MCB"}, {"P_GRPNUM", "GRP3"}});
  // The roster starts out with provider 1 already resolved, so the first step has something to
  // replace.
  addRow("BSROSTER", {{"R_ROSTER", "8"}, {"R_SEQNO", "0008"}, {"R_STATUS", "CLN"}, {"R_PAYERID", "04412"},
                      {"R_PAYERLOB", "MCB"}, {"R_PROVID", "P100201"}, {"R_PROVSEQ", "1"}, {"R_TYPE", "S"}});
  addRow("BSROSTLN", {{"RL_ROSTER", "8"}, {"RL_LINE", "1"}, {"RL_LNAME", "SMITH"}});
  // No reads are given, so the provider rows added above are what the lookup finds.
  WithRosterWindow(*library, {8}, [](TfrmRosterBilling1500& window, RosterEntryForm&) {
    auto* provider = qobject_cast<QLineEdit*>(window.control("RosterProviderID"));
    ASSERT_NE(provider, nullptr);
    struct Step {
      const char* typed;
      const char* recSeq;
      const char* type;
    };
    // The second provider, then an individual of a group, then back.
    for (const Step& step : {Step{"P100202", "2", "S"}, Step{"P100203", "3", "I"}, Step{"P100201", "1", "S"}}) {
      SCOPED_TRACE(step.typed);
      provider->setFocus();
      QApplication::processEvents();
      // With the whole text selected, the first key typed replaces the old ID.
      provider->selectAll();
      QTest::keyClicks(provider, step.typed);
      // Leaving the edit by Tab is what sets off the provider lookup.
      QTest::keyClick(provider, Qt::Key_Tab);
      QApplication::processEvents();
      EXPECT_EQ(window.view().value("RosterProviderID"), step.typed);
      EXPECT_EQ(window.view().value("RosterProviderRecSeq"), step.recSeq);
      EXPECT_EQ(window.view().value("RosterProviderType"), step.type);
      // Only the individual P100203 has a group, whose sequence number is 4. Going back to P100201
      // must set it to 0 again, not leave the 4 behind. Making a std::string compares the letters,
      // not the pointers.
      EXPECT_EQ(window.view().value("RosterProviderGroupRecSeq"), step.type == std::string("I") ? "4" : "0");
    }
  });
}

// Roster 7 opened for update in the window, the birth date of its first
// line typed; then `act`, while the window is still up.
void TypeTheFirstBirthDate(const RosterLibrary& library, const char* keys,
                           const std::function<void(TfrmRosterBilling1500&, RosterEntryForm&, QLineEdit&)>& act) {
  // Lives in this function until the window is gone, as the opening just points at it.
  const RosterHeaderReads reads = validReads();
  WithRosterWindow(library, {.roster = 7, .reads = &reads}, [&](TfrmRosterBilling1500& window, RosterEntryForm& form) {
    auto* dob = qobject_cast<QLineEdit*>(window.control("PatDOB1"));
    ASSERT_NE(dob, nullptr);
    dob->setFocus();
    QApplication::processEvents();
    // The date is typed from the first position, so that the digits fill the edit from its start.
    dob->setCursorPosition(0);
    QTest::keyClicks(dob, keys);
    // The edit has not been left yet, so its value is still only typed when act runs.
    act(window, form, *dob);
  });
}

// With Enter saving (and Save enabled: "ERR" is pending at once), the edit
// that has the focus keeps its typed value.
TEST_F(RosterWindow, EnterSavesWhatTheFocusedEditHolds) {
  core::settings().EnterKeySavesClaim = true;
  addRow("BSROSTER", {{"R_ROSTER", "7"}, {"R_SEQNO", "0007"}, {"R_STATUS", "ERR"}, {"R_PAYERID", "04412"},
                      {"R_PAYERLOB", "MCB"}, {"R_PROVID", "P100201"}, {"R_PROVSEQ", "2"}, {"R_TYPE", "I"}});
  addRow("BSROSTLN", {{"RL_ROSTER", "7"}, {"RL_LINE", "1"}, {"RL_LNAME", "SMITH"}});
  TypeTheFirstBirthDate(*library, "03012021", [](TfrmRosterBilling1500& window, RosterEntryForm& form, QLineEdit& dob) {
    // Return is pressed in the date edit itself, so the save has to take over the typed value
    // without the edit being left first.
    QTest::keyClick(&dob, Qt::Key_Return);
    EXPECT_TRUE(form.saved()) << window.view().value(kErrorLabel);
  });
  // Typed as month, day and year, 03012021 is stored as 20210301.
  EXPECT_EQ(reference::testing::StoredImage("BSROSTLN", 1, "RL_DOB"), "20210301");
}

// Save clicked, or Enter saving, straight from an impossible birth date in
// the grid: the date's one message, the focus back in it, the window open
// and the row as it was.
TEST_F(RosterWindow, SavingFromAnImpossibleBirthDateGivesOneMessage) {
  addRow("BSROSTER", {{"R_ROSTER", "7"}, {"R_SEQNO", "0007"}, {"R_STATUS", "CLN"}, {"R_PAYERID", "04412"},
                      {"R_PAYERLOB", "MCB"}, {"R_PROVID", "P100201"}, {"R_PROVSEQ", "2"}, {"R_TYPE", "I"}});
  addRow("BSROSTLN", {{"RL_ROSTER", "7"}, {"RL_LINE", "1"}, {"RL_LNAME", "SMITH"}});
  // Keeps Save clickable whatever the form thinks of the half-finished date.
  core::settings().EnableSaveButtonAlways = true;
  // Both ways must end alike, and as neither stores anything, the second pass can start from the
  // same row.
  for (const bool byEnter : {false, true}) {
    SCOPED_TRACE(byEnter ? "Enter" : "click");
    core::settings().EnterKeySavesClaim = byEnter;
    const auto save = [&](TfrmRosterBilling1500& window, RosterEntryForm& form, QLineEdit& dob) {
      // Messages from opening the window are dropped, so that the list compared below holds just
      // those of the save.
      ui.clear();
      if (byEnter)
        QTest::keyClick(&dob, Qt::Key_Return);
      else
        QTest::mouseClick(window.control(kBtnSave), Qt::LeftButton);
      // Several rounds of events give a late second message the chance to appear before the
      // messages are compared.
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      // The typed 02302021 is 30 February. Comparing the whole list fails on a repeated message as
      // well as on a missing one.
      EXPECT_EQ(ui.texts(), std::vector<std::string>{"'02/30/2021' is not a valid date"});
      EXPECT_EQ(QApplication::focusWidget(), &dob);
      EXPECT_TRUE(window.isVisible());
      EXPECT_FALSE(form.saved());
      ui.clear();
    };
    TypeTheFirstBirthDate(*library, "02302021", save);
    // The row was added without a birth date, so the field must still hold its eight blanks.
    EXPECT_EQ(reference::testing::StoredImage("BSROSTLN", 1, "RL_DOB"), std::string(8, ' '));
  }
}

// Save is offered from the first keystroke, in a header edit and in a grid
// cell alike, before the edit is left; a roster viewed only never offers it.
TEST_F(RosterWindow, TypingOffersSaveBeforeTheEditIsLeft) {
  // With this setting on, Save would be enabled before anything is typed and the test would show
  // nothing.
  core::settings().EnableSaveButtonAlways = false;
  addRow("BSROSTER", {{"R_ROSTER", "7"}, {"R_SEQNO", "0007"}, {"R_STATUS", "CLN"}, {"R_PAYERID", "04412"},
                      {"R_PAYERLOB", "MCB"}, {"R_PROVID", "P100201"}, {"R_PROVSEQ", "2"}, {"R_TYPE", "I"}});
  addRow("BSROSTLN", {{"RL_ROSTER", "7"}, {"RL_LINE", "1"}, {"RL_LNAME", "SMITH"}});
  const RosterHeaderReads reads = validReads();
  struct Case {
    const char* control;
    bool inGrid, readOnly, offered;
  };
  // A header edit and a grid cell are each tried twice, in a roster open for changes and in one
  // opened read-only.
  for (const Case& c : {Case{"PosCode", false, false, true}, Case{"PatFName1", true, false, true},
                        Case{"PosCode", false, true, false}, Case{"PatFName1", true, true, false}}) {
    SCOPED_TRACE(std::string(c.control) + (c.readOnly ? " read-only" : ""));
    WithRosterWindow(*library, {.roster = 7, .reads = &reads, .readOnly = c.readOnly},
                     [&](TfrmRosterBilling1500& window, RosterEntryForm&) {
      QApplication::processEvents();
      EXPECT_FALSE(window.control(kBtnSave)->isEnabled());
      auto* edit = qobject_cast<QLineEdit*>(c.inGrid ? window.grid()->control(c.control) : window.control(c.control));
      ASSERT_NE(edit, nullptr);
      edit->setFocus();
      QApplication::processEvents();
      // A single key is enough, and the edit must still have the focus afterwards, which shows
      // that Save did not wait for it to be left.
      QTest::keyClicks(edit, "1");
      EXPECT_TRUE(edit->hasFocus());
      EXPECT_EQ(window.control(kBtnSave)->isEnabled(), c.offered);
      // The close button changes with Save: it reads Cancel once there is something to lose.
      EXPECT_EQ(window.view().value(kBtnClose), c.offered ? "&Cancel" : "&Close");
    });
  }
}

// A roster opened from the list to be viewed only: the line keys change
// nothing, on screen or stored, Alt+PgDn on the header pages the grid, and
// Close leaves the roster as it was.
TEST_F(RosterWindow, AViewedRosterTakesNoLineKeysAndIsLeftAsItWas) {
  addRow("BSROSTER", {{"R_ROSTER", "5"}, {"R_SEQNO", "0005"}, {"R_STATUS", "CLN"}, {"R_PAYERID", "04412"},
                      {"R_PAYERLOB", "MCB"}, {"R_TYPE", "I"}});
  addRow("BSROSTLN", {{"RL_ROSTER", "5"}, {"RL_LINE", "1"}, {"RL_LNAME", "SMITH"}, {"RL_ADDR1", "1 MAIN"}});
  addRow("BSROSTLN", {{"RL_ROSTER", "5"}, {"RL_LINE", "2"}, {"RL_LNAME", "JONES"}, {"RL_ADDR1", "2 ELM"}});
  // Registers the window, so that ShowRoster below opens this one.
  InstallRosterForm();
  bool ran = false;
  // ShowRoster runs the window as a modal dialog and returns after it is closed, so the checks are
  // queued beforehand and run inside its event loop.
  QTimer::singleShot(0, [&] {
    auto* window = dynamic_cast<TfrmRosterBilling1500*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // A failed ASSERT leaves only this lambda; the flag lets the test see that the checks were
    // reached.
    ran = true;
    EXPECT_EQ(window->view().value(kErrorLabel), kReadOnlyLabel);
    // PatLName2 and PatAddr12 are the last name and the first address line of row 2, which holds
    // JONES and 2 ELM.
    for (const char* control : {"PatLName2", "PatAddr12"}) {
      QWidget* edit = window->grid()->control(control);
      edit->setFocus();
      QApplication::processEvents();
      QTest::keyClick(edit, Qt::Key_F4);
      QTest::keyClick(edit, Qt::Key_F7);
      QTest::keyClick(edit, Qt::Key_D, Qt::AltModifier);
    }
    EXPECT_EQ(window->grid()->view().value("PatLName2"), "JONES");
    EXPECT_EQ(window->grid()->view().value("PatAddr12"), "2 ELM");
    QWidget* payer = window->control("RosterPayerID");
    payer->setFocus();
    // The key is pressed on a header edit and still has to reach the grid. A page holds five
    // lines, so the first label goes from 1 to 6.
    QTest::keyClick(payer, Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(window->grid()->view().value("lblLN1"), "6");
    // The key goes to whatever control has the focus after paging, not to a fixed one.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::AltModifier);
    EXPECT_EQ(window->grid()->view().value("lblLN1"), "1");
    EXPECT_EQ(window->view().value(kBtnClose), "&Close");
    // Closing the window ends the modal loop and lets ShowRoster return.
    QTest::mouseClick(window->control(kBtnClose), Qt::LeftButton);
  });
  EXPECT_TRUE(ShowRoster(5, true, false));
  EXPECT_TRUE(ran);
  // The registration is shared by the whole program, so it is emptied again for the tests that
  // follow.
  RosterFormUis() = {};
  // Record 2 is the second line added, the one the keys were pressed on.
  EXPECT_EQ(TrimText(reference::testing::StoredImage("BSROSTLN", 2, "RL_LNAME")), "JONES");
  EXPECT_EQ(TrimText(reference::testing::StoredImage("BSROSTLN", 2, "RL_ADDR1")), "2 ELM");
  EXPECT_TRUE(ui.texts().empty());
}

// Shift+PgDn / Shift+PgUp on the general page go to the next / previous
// line page (from the header, the grid and the insured page alike), back to
// the control last left there; the grid stays where it was. Alt pages it.
TEST_F(RosterWindow, ShiftPageKeysSwitchTheLinePagesAndAltPagesTheGrid) {
  addRow("BSROSTER", {{"R_ROSTER", "8"}, {"R_SEQNO", "0008"}, {"R_STATUS", "CLN"}, {"R_PAYERID", "04412"},
                      {"R_PAYERLOB", "MCB"}, {"R_TYPE", "I"}});
  addRow("BSROSTLN", {{"RL_ROSTER", "8"}, {"RL_LINE", "1"}, {"RL_LNAME", "SMITH"}});
  dbaccess::TCBTable& table = *core::SharedTable(core::kSharedBSRoster);
  table.SetTag("R_ROSTER");
  ASSERT_TRUE(table.Seek("8"));
  ASSERT_TRUE(table.RecordLock());
  auto window = std::make_unique<TfrmRosterBilling1500>();
  {
    RosterEntryForm form(window->view(), table, *library, false, true);
    window->AttachForm(form);
    ASSERT_TRUE(form.Prepare(8));
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    form.Activate();
    QApplication::processEvents();
    auto* mainPages = qobject_cast<QTabWidget*>(window->control(kMainPages));
    auto* linePages = qobject_cast<QTabWidget*>(window->grid()->control(kLinePages));
    ASSERT_NE(linePages, nullptr);
    auto linePage = [&] { return linePages->currentWidget()->objectName().toStdString(); };
    // Returns an empty name when nothing has the focus, so a lost focus shows as a mismatch and
    // not as a crash.
    auto focused = [&] {
      QWidget* f = QApplication::focusWidget();
      return f ? f->objectName().toStdString() : std::string();
    };
    struct Step {
      const char* from;  // the control the key is pressed on
      Qt::Key key;
      Qt::KeyboardModifiers mods;
      const char* page;   // the line page shown after it
      const char* focus;  // the control focused after it
      const char* top;    // the first line the grid shows
    };
    // Each step depends on the ones before. The first visit to the insured page starts at
    // InsLName; leaving it from InsCity returns to PatRel5, where the first step began. With two
    // line pages, going back from the patient page wraps round to the insured one, at InsCity.
    // Pressed on the payer, the key still turns the line page. The Alt steps keep page and control
    // and move the top line from 1 to 6 and back.
    const Step steps[] = {
        {"PatRel5", Qt::Key_PageDown, Qt::ShiftModifier, kInsuredPage, "InsLName", "1"},
        {"InsCity", Qt::Key_PageUp, Qt::ShiftModifier, kPatientPage, "PatRel5", "1"},
        {"PatFName1", Qt::Key_PageUp, Qt::ShiftModifier, kInsuredPage, "InsCity", "1"},
        {"RosterPayerID", Qt::Key_PageDown, Qt::ShiftModifier, kPatientPage, "PatFName1", "1"},
        {"PatFName1", Qt::Key_PageDown, Qt::AltModifier, kPatientPage, "PatFName1", "6"},
        {"PatFName1", Qt::Key_PageUp, Qt::AltModifier, kPatientPage, "PatFName1", "1"},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(std::string(s.from) + (s.mods == Qt::ShiftModifier ? " Shift" : " Alt") +
                   (s.key == Qt::Key_PageDown ? "+PgDn" : "+PgUp"));
      // The window's control() finds the grid's edits as well as the header's, so one lookup
      // serves every step.
      QWidget* from = window->control(s.from);
      ASSERT_NE(from, nullptr);
      from->setFocus();
      QApplication::processEvents();
      QTest::keyClick(from, s.key, s.mods);
      QApplication::processEvents();
      // Only the line pages inside the general page may turn, never the main pages around them.
      EXPECT_EQ(mainPages->currentWidget(), window->control(kGeneralPage));
      EXPECT_EQ(linePage(), s.page);
      EXPECT_EQ(focused(), s.focus);
      EXPECT_EQ(window->grid()->view().value("lblLN1"), s.top);
    }
    form.Release();
  }
  window.reset();
  table.Unlock();
}

// A full header edit, sex or relationship moves on by itself; the full
// relationship of a patient insured by another goes to the insured page.
TEST_F(RosterWindow, AFullEditMovesOnByItself) {
  // Without this setting a full edit would keep the focus.
  core::settings().AutoTabInForms = true;
  addRow("BSROSTER", {{"R_ROSTER", "7"}, {"R_SEQNO", "0007"}, {"R_STATUS", "CLN"}, {"R_PAYERID", "04412"},
                      {"R_PAYERLOB", "MCB"}, {"R_PROVID", "P100201"}, {"R_PROVSEQ", "2"}, {"R_TYPE", "I"}});
  addRow("BSROSTLN", {{"RL_ROSTER", "7"}, {"RL_LINE", "1"}, {"RL_LNAME", "SMITH"}});
  const RosterHeaderReads reads = validReads();
  WithRosterWindow(*library, {.roster = 7, .reads = &reads}, [](TfrmRosterBilling1500& window, RosterEntryForm&) {
    QApplication::processEvents();
    struct Case {
      const char* control;
      const char* typed;
      const char* next;
    };
    // The payer case names no next control, because there it matters only that the focus leaves.
    // Relationship 01 has to skip the rest of the row and land on the insured page.
    for (const Case& c : {Case{"RosterPayerID", "123456789", nullptr}, Case{"PatSex1", "M", "PatDOB1"},
                          Case{"PatRel1", "01", "InsLName"}}) {
      SCOPED_TRACE(c.control);
      QWidget* edit = window.control(c.control);
      edit->setFocus();
      QApplication::processEvents();
      // Clearing by code does not count as typing for the line edit, so just the keys that follow
      // can set off the move.
      qobject_cast<QLineEdit*>(edit)->clear();
      QTest::keyClicks(edit, c.typed);
      QApplication::processEvents();
      EXPECT_NE(QApplication::focusWidget(), edit);
      if (c.next) EXPECT_EQ(QApplication::focusWidget(), window.control(c.next));
    }
  });
}

}  // namespace
}  // namespace rosterbilling::qt
