// Keys, pop-up lists and page jumps of the institutional claim form, driven
// through the window the claim list opens (ShowClaim) with real key events:
// what the user sees after each key and what reaches the claim's rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "claims/institutional/form/qt/tests/window_fixture.h"
#include "claims/institutional/error_display/register_error_display.h"
#include "common/text_util.h"
#include "core/session_rights.h"
#include "dbaccess/controls/cb_typed_edits.h"

namespace claims::institutional::form::qt {
namespace {

using testing_support::ProgramEntry;

std::string FocusedName() {
  QWidget* w = QApplication::focusWidget();
  return w ? w->objectName().toStdString() : std::string();
}

void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  QApplication::processEvents();
}

void FocusOn(TfrmClaimEntryUB92& shown, const char* page, const char* control) {
  shown.view().showPage(page);
  ASSERT_TRUE(shown.view().setFocus(control));
  QApplication::processEvents();
}

std::string ShownText(TfrmClaimEntryUB92& shown, const char* control) { return shown.view().value(control); }

// Records every dialog other than the form that opens while it lives, and
// closes it.
class OtherDialogWatch {
 public:
  explicit OtherDialogWatch(QWidget* form) : form_(form) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || modal == form_ || !modal->isVisible()) return;
      opened_.push_back(modal->metaObject()->className());
      if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
      else modal->close();
    });
    timer_.start();
  }
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  QWidget* form_;
  QTimer timer_;
  std::vector<std::string> opened_;
};

class FormKeysWindow : public ProgramEntry {
 protected:
  // The claim has a line of business on file, as a keyed claim has.
  void SetUp() override {
    ProgramEntry::SetUp();
    ::claims::document::testing_support::WriteLobControlFile(data, true, {{"MCR"}});
    const DATA4 d = d4open(other, (data + "BCCLAIM").c_str());
    ASSERT_EQ(d4top(d), 0);
    f4assign(d4field(d, "C_LOB"), "MCR");
    d4close(d);
  }
  // Lines 2..n of claim 1001 beside the fixture's first, each with its FL 49 "F0n".
  void addLines(int n) {
    for (int k = 2; k <= n; ++k)
      addRow("BCLINES", {{"CLAIM", "1001"}, {"LINE", std::to_string(k)}, {"L_REVCD", "0250"}, {"L_UNITS", "1"},
                         {"L_TOTCHGS", "10"}, {"L_FL49", "F0" + std::to_string(k)}});
  }
  // COB on, and rows enough to page in every paged group: three attending
  // physician IDs and three of the first line's operating physician, two
  // claim paperwork and note rows, and four each of the first line's
  // paperwork, payer 1's adjustments, the first line's adjudications and
  // the first adjudication's adjustments.
  void addPagedRows() {
    {
      const DATA4 d = d4open(other, (data + "BCCLAIM").c_str());
      ASSERT_EQ(d4top(d), 0);
      f4assign(d4field(d, "C_COBIND"), "Y");
      d4close(d);
    }
    addRow("BCCPAYER", {{"CP_CLAIM", "1001"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "PAY1"}});
    for (int r = 1; r <= 4; ++r) {
      const std::string n = std::to_string(r);
      if (r <= 3)
        addRow("BCRECID", {{"ID_CLAIM", "1001"}, {"ID_TYPE", "ATTC"}, {"ID_SEQC", n.c_str()},
                           {"ID_ID", ("A" + n).c_str()}, {"ID_IDTP", "1G"}});
      if (r <= 2)
        addRow("BCRECRN",
               {{"RE_CLAIM", "1001"}, {"RE_TYPE", "PWC"}, {"RE_SEQC", n.c_str()}, {"RE_PWRTC", ("P" + n).c_str()}});
      addRow("BCRECRN", {{"RE_CLAIM", "1001"}, {"RE_TYPE", "PWL"}, {"RE_SEQB", "1"}, {"RE_SEQC", n.c_str()},
                         {"RE_PWRTC", ("L" + n).c_str()}});
      addRow("BCCOB", {{"CO_CLAIM", "1001"}, {"CO_TYPE", "CP"}, {"CO_LNSEQC", n.c_str()}, {"CO_GRPCD", ("G" + n).c_str()},
                       {"CO_RSNCD", "45"}});
      addRow("BCLINESC", {{"LC_CLAIM", "1001"}, {"LC_LINE", "1"}, {"LC_SVDLN", n.c_str()}, {"LC_PAYTP", "P"},
                          {"LC_REVCD", ("030" + n).c_str()}});
      addRow("BCCOB", {{"CO_CLAIM", "1001"}, {"CO_TYPE", "CL"}, {"CO_LNSEQA", "1"}, {"CO_LNSEQB", "1"},
                       {"CO_LNSEQC", n.c_str()}, {"CO_GRPCD", ("C" + n).c_str()}, {"CO_RSNCD", "45"}});
      if (r <= 2)
        addRow("BCRECRN",
               {{"RE_CLAIM", "1001"}, {"RE_TYPE", "NKC"}, {"RE_SEQC", n.c_str()}, {"RE_NTTYP", ("N" + n).c_str()}});
      if (r <= 3)
        addRow("BCRECID", {{"ID_CLAIM", "1001"}, {"ID_TYPE", "OPRL"}, {"ID_SEQB", "1"}, {"ID_SEQC", n.c_str()},
                           {"ID_ID", ("O" + n).c_str()}});
    }
  }
  void show(std::function<void(TfrmClaimEntryUB92&)> work, bool readOnly = false) {
    whileShown([this, work = std::move(work)](TfrmClaimEntryUB92& shown) {
      QApplication::setActiveWindow(&shown);
      EXPECT_TRUE(QTest::qWaitForWindowActive(&shown));
      work(shown);
      if (!shown.isVisible()) return;
      if (shown.logic().editing()) ui.answerNext(platform::ModalResult::yes);  // abandon it
      click(shown, "BtnClose");
    });
    ClaimEntry::ShowClaim(1001, readOnly, false, false, false, false, nullptr);
    EXPECT_TRUE(ran_);
  }
};

// The line paging buttons and the Down arrow make the line under the field
// current with its own extended details, not only its number.
TEST_F(FormKeysWindow, PagingTheLinesShowsTheNewCurrentLinesDetails) {
  addLines(9);
  std::vector<std::string> seen;
  show([&](TfrmClaimEntryUB92& shown) {
    FocusOn(shown, "tabLines", "Revcd1");
    QTest::mouseClick(shown.view().widget("BtnLinesDown"), Qt::LeftButton);
    QApplication::processEvents();
    seen.push_back(std::to_string(shown.logic().document().copy.currentLine) + " " + ShownText(shown, "FL49"));
    QTest::mouseClick(shown.view().widget("BtnLinesUp"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(shown.view().setFocus("Revcd8"));
    QApplication::processEvents();
    Press(Qt::Key_Down);  // a filled last row: the lines move on one
    seen.push_back(std::to_string(shown.logic().document().copy.currentLine) + " " + ShownText(shown, "FL49"));
    seen.push_back(FocusedName());
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"1 F02", "8 F09", "Revcd8"}));
}

// A field typed full moves on by itself: a complete date to the next field,
// the last shown line's full non-covered charges on as a Tab there goes
// (the lines page on to the next line).
TEST_F(FormKeysWindow, AFieldTypedFullMovesOnByItself) {
  addLines(9);
  std::vector<std::string> seen;
  show([&](TfrmClaimEntryUB92& shown) {
    FocusOn(shown, "tabPatient", "StmtFrom");
    QTest::keyClicks(QApplication::focusWidget(), "1201202");
    seen.push_back(FocusedName());  // not yet complete
    QTest::keyClicks(QApplication::focusWidget(), "6");
    QApplication::processEvents();
    seen.push_back(FocusedName());
    seen.push_back(ShownText(shown, "StmtFrom"));
    FocusOn(shown, "tabLines", "NonCovChgs8");
    auto* charges = dynamic_cast<dbaccess::TCBNumEdit*>(shown.view().widget("NonCovChgs8"));
    ASSERT_NE(charges, nullptr);
    ASSERT_GT(charges->Length(), charges->Decimals() + 1);
    charges->selectAll();
    QTest::keyClicks(charges, (std::string(static_cast<std::size_t>(charges->Length() - charges->Decimals() - 1), '1') +
                               "." + std::string(static_cast<std::size_t>(charges->Decimals()), '0'))
                                  .c_str());
    QApplication::processEvents();
    seen.push_back(FocusedName());
    seen.push_back(std::to_string(shown.logic().document().copy.currentLine) + " " + ShownText(shown, "FL49"));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"StmtFrom", "StmtThru", "12/01/2026", "Revcd8", "8 F09"}));
}

// The program's own fills move nothing: the claim shown again with the focus
// in a date field keeps it there though its date is complete; and with the
// advance off a complete date stays where it was typed.
TEST_F(FormKeysWindow, NoAdvanceWhileTheClaimLoadsOrWithTheSettingOff) {
  {
    const DATA4 d = d4open(other, (data + "BCCLAIM").c_str());
    ASSERT_EQ(d4top(d), 0);
    f4assign(d4field(d, "C_SERVFROM"), "20261201");
    d4close(d);
  }
  std::vector<std::string> seen;
  show([&](TfrmClaimEntryUB92& shown) {
    FocusOn(shown, "tabPatient", "StmtFrom");
    qobject_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
    Press(Qt::Key_Delete);
    shown.logic().ActivateMasterPanel();  // the claim's fields shown again
    QApplication::processEvents();
    seen.push_back(FocusedName());
    seen.push_back(ShownText(shown, "StmtFrom"));
    const bool autoTab = core::core().settings.AutoTabInForms;
    core::core().settings.AutoTabInForms = false;
    FocusOn(shown, "tabPatient", "StmtThru");
    QTest::keyClicks(QApplication::focusWidget(), "12052026");
    QApplication::processEvents();
    seen.push_back(FocusedName());
    core::core().settings.AutoTabInForms = autoTab;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"StmtFrom", "12/01/2026", "StmtThru"}));
}

// Up and Down with Shift are the form's too: a list under them keeps its line.
TEST_F(FormKeysWindow, ShiftedArrowsAreConsumed) {
  int index = -1;
  show([&](TfrmClaimEntryUB92& shown) {
    auto* list = qobject_cast<QComboBox*>(shown.view().widget("AttPhysIDList"));
    ASSERT_NE(list, nullptr);
    list->addItems({QStringLiteral("1831174978 XX"), QStringLiteral("A12345 1G")});
    list->setCurrentIndex(0);
    FocusOn(shown, "tabDiagnosis", "AttPhysIDList");
    Press(Qt::Key_Down, Qt::ShiftModifier);
    Press(Qt::Key_Down, Qt::ShiftModifier);
    index = list->currentIndex();
  });
  EXPECT_EQ(index, 0);
}

// The captions and hints the user reads: the error list button, the audit
// button's hint and the LOB list, code and name.
TEST_F(FormKeysWindow, ButtonsAndTheLobListReadAsTheFormNamesThem) {
  ::claims::document::testing_support::WriteLobControlFile(data, true, {{"MC"}, {"MCR"}});
  std::string errorList, audit;
  std::vector<std::string> lobs;
  show([&](TfrmClaimEntryUB92& shown) {
    errorList = qobject_cast<QPushButton*>(shown.view().widget("BtnErrorList"))->text().toStdString();
    audit = shown.view().widget("BtnAudit")->toolTip().toStdString();
    lobs = shown.logic().document().lobMenu;
  });
  EXPECT_EQ(errorList, "Error List");
  EXPECT_EQ(audit, "Audit Information");
  EXPECT_EQ(lobs, (std::vector<std::string>{"MC  - LOB NAME", "MCR - LOB NAME"}));
}

// F2 opens a field's pop-up list where the field has no lookup kind: the
// site's lookup list of the release field, the LOB list; a chosen entry's
// code is stored.
TEST_F(FormKeysWindow, F2OpensTheSitesListsAndTheLobList) {
  CreateTables({"Local Lookup Values", "Lookup Values"});
  for (const char* entry : {"Y Yes, on file", "I Informed consent"})
    addRow("Looklocl", {{"LK_FORM", "frmClaimEntryUB92"}, {"LK_FIELD", "CP_RELINFO(1)"}, {"LK_DATA", entry}});
  ::claims::document::testing_support::WriteLobControlFile(data, true, {{"MCR"}, {"MCD"}});
  const long payer = addRow("BCCPAYER", {{"CP_CLAIM", "1001"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "MCR01"}});
  struct Case {
    const char* page;
    const char* control;
    int entry;
    const char* chosen;
  };
  const Case cases[] = {{"tabPayer", "RelInfo1", 1, "I"}, {"tabPatient", "LOB", 1, "MCD"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.control);
    std::vector<std::string> items;
    std::string value;
    show([&](TfrmClaimEntryUB92& shown) {
      FocusOn(shown, k.page, k.control);
      QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) items.push_back(a->text().toStdString());
        if (k.entry < menu->actions().size()) menu->actions().at(k.entry)->trigger();
        menu->close();
      });
      Press(Qt::Key_F2);
      QTest::qWait(20);
      value = ShownText(shown, k.control);
      });
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(value, k.chosen);
  }
  (void)payer;
}

// Ctrl+Alt+F7 on a transmitted claim: the patient name fields lose their
// lookup, so F2 cannot replace the locked patient.
TEST_F(FormKeysWindow, AModifiedTransmittedClaimKeepsItsPatient) {
  core::Core& program = core::core();
  program.SessionRights[core::kRightModifyInstitutionalClaims] = true;
  CreateTables({"Patients"});
  addRow("PATIENT", {{"PT_PCN", "OTHERPCN"}, {"PT_L_NAME", "OTHER"}});
  std::vector<std::string> opened, menus;
  std::string pcn, message;
  show(
      [&](TfrmClaimEntryUB92& shown) {
        FocusOn(shown, "tabPatient", "PatLName");
        ui.answerNext(platform::ModalResult::ok);
        Press(Qt::Key_F7, Qt::ControlModifier | Qt::AltModifier);
        message = ShownText(shown, "lblErrorMessage");
        OtherDialogWatch watch(&shown);
        ASSERT_TRUE(shown.view().setFocus("PatLName"));
        Press(Qt::Key_F2);
        QTest::qWait(50);
        // Nor does the right button on any of the names: they carry the
        // shared edit menu, which is empty, so no menu shows either.
        for (const char* field : {"PatLName", "PatFName", "PatMI", "PatSuffix"}) {
          QWidget* name = shown.view().widget(field);
          ASSERT_NE(name, nullptr) << field;
          // The right button on the window, as the system reports it.
          const QPoint at = name->mapTo(name->window(), QPoint(name->width() / 2, name->height() / 2));
          QTest::mouseClick(name->window()->windowHandle(), Qt::RightButton, {}, at);
          QTest::qWait(50);
          if (QWidget* popup = QApplication::activePopupWidget()) {
            menus.push_back(std::string(field) + ": " + popup->metaObject()->className());
            popup->close();
          }
        }
        opened = watch.opened();
        pcn = ShownText(shown, "PCN");
          },
      true);
  program.SessionRights[core::kRightModifyInstitutionalClaims] = false;
  EXPECT_EQ(message, "Modifying transmitted claim ...");
  EXPECT_EQ(opened, std::vector<std::string>{});
  EXPECT_EQ(menus, std::vector<std::string>{});
  EXPECT_EQ(pcn, "DEMO0001");
}

// Tab leaves a form locator memo and the remarks memo; no tab character is
// kept. FL 38 opens to the left of its button but inside the form.
TEST_F(FormKeysWindow, TabLeavesTheMemos) {
  struct Case {
    const char* button;  // "" the memo is on its page
    const char* page;
    const char* memo;
  };
  const Case cases[] = {{"BtnFL1", "tabPatient", "FLMemo1"},
                        {"BtnFL2", "tabPatient", "FLMemo2"},
                        {"BtnFL38", "tabPatient", "FLMemo38"},
                        {"", "tabDiagnosis", "FLMemo84"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.memo);
    std::string text, after;
    int left = -1;
    show([&](TfrmClaimEntryUB92& shown) {
      shown.view().showPage(k.page);
      QApplication::processEvents();
      if (*k.button) {
        QTest::mouseClick(shown.view().widget(k.button), Qt::LeftButton);
      } else {
        ASSERT_TRUE(shown.view().setFocus(k.memo));
      }
      QApplication::processEvents();
      ASSERT_EQ(FocusedName(), k.memo);
      left = shown.view().widget(k.memo)->geometry().left();
      QTest::keyClicks(QApplication::focusWidget(), "AB");
      Press(Qt::Key_Tab);
      after = FocusedName();
      text = qobject_cast<QPlainTextEdit*>(shown.view().widget(k.memo))->toPlainText().toStdString();
      });
    EXPECT_EQ(text, "AB");
    EXPECT_NE(after, k.memo);
    EXPECT_GE(left, 0);
  }
}

// Jumps to the second page of a group and their way back, Alt+N and its
// way back, and Tab from an empty group passing the rest of it, as the
// form's own tab order has the fields.
TEST_F(FormKeysWindow, JumpsReturnsAndSkipsFollowTheFormsTabOrder) {
  CreateTables({"ICD-9 Codes", "ICD-10 Codes"});
  addRow("BCCCODES", {{"CD_CLAIM", "1001"}, {"CD_TYPE", "V"}, {"CD_SEQ", "13"}, {"CD_CODE", "A1"}});
  struct Step {
    const char* typed;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* page;  // where the focus is after the key
    const char* focus;
  };
  struct Case {
    const char* name;
    const char* page;
    const char* from;
    std::vector<Step> steps;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const Case cases[] = {
      {"Alt+N and back", "tabLines", "HCPCS1",
       {{"", Qt::Key_N, Qt::AltModifier, "tabDiagnosis", "FLMemo84"},
        {"CALL", Qt::Key_Tab, none, "tabLines", "HCPCS1"}}},
      {"condition codes and back", "tabPatient", "CondCode10",
       {{"01", Qt::Key_Tab, none, "tabExtPatient2", "CondCode11"}, {"", Qt::Key_Tab, none, "tabPatient", "OccCode1"}}},
      {"additional condition codes through to the last and back", "tabPatient", "CondCode10",
       {{"01", Qt::Key_Tab, none, "tabExtPatient2", "CondCode11"},
        {"02", Qt::Key_Tab, none, "tabExtPatient2", "CondCode12"},
        {"03", Qt::Key_Tab, none, "tabExtPatient2", "CondCode13"},
        {"04", Qt::Key_Tab, none, "tabExtPatient2", "CondCode14"},
        {"05", Qt::Key_Tab, none, "tabExtPatient2", "CondCode15"},
        {"06", Qt::Key_Tab, none, "tabExtPatient2", "CondCode16"},
        {"07", Qt::Key_Tab, none, "tabPatient", "OccCode1"}}},
      {"value codes on", "tabPatient", "ValueAmt12", {{"", Qt::Key_Tab, none, "tabExtPatient2", "ValueCode13"}}},
      {"other diagnoses and back", "tabDiagnosis", "ODiag17",
       {{"A01", Qt::Key_Tab, none, "tabDiagnosis2", "ODiag18"}, {"", Qt::Key_Tab, none, "tabDiagnosis", "ECode1"}}},
      {"external causes and back", "tabDiagnosis", "ECode3",
       {{"V01", Qt::Key_Tab, none, "tabDiagnosis2", "ECode4"}, {"", Qt::Key_Tab, none, "tabDiagnosis", "PProc"}}},
      {"empty reasons for visit", "tabDiagnosis", "RVDiag1", {{"", Qt::Key_Tab, none, "tabDiagnosis", "ODiag1"}}},
      {"empty other diagnoses", "tabDiagnosis", "ODiag5", {{"", Qt::Key_Tab, none, "tabDiagnosis", "ECode1"}}},
      {"empty external causes", "tabDiagnosis", "ECode1", {{"", Qt::Key_Tab, none, "tabDiagnosis", "PProc"}}},
  };
  // The jumps are the Tab key's: the codes are typed with the advance of a
  // full field off (it moves on in plain tab order, without the jumps).
  const bool autoTab = core::core().settings.AutoTabInForms;
  core::core().settings.AutoTabInForms = false;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::string> seen, expected;
    show([&](TfrmClaimEntryUB92& shown) {
      FocusOn(shown, k.page, k.from);
      for (const Step& s : k.steps) {
        if (*s.typed) QTest::keyClicks(QApplication::focusWidget(), s.typed);
        Press(s.key, s.modifiers);
        seen.push_back(shown.view().currentPage("PageControl1") + " " + FocusedName());
        expected.push_back(std::string(s.page) + " " + s.focus);
      }
    });
    EXPECT_EQ(seen, expected);
  }
  core::core().settings.AutoTabInForms = autoTab;
}

// At the LOB's line limit (eight lines here) Tab out of the last line says so,
// once, and leaves the grid: what is keyed next does not land on line 8.
TEST_F(FormKeysWindow, TabAtTheLineLimitSaysSoAndKeepsTheLastLine) {
  addLines(8);
  std::string afterTab, line8;
  show([&](TfrmClaimEntryUB92& shown) {
    FocusOn(shown, "tabLines", "NonCovChgs8");
    ui.clear();
    Press(Qt::Key_Tab);
    afterTab = FocusedName();
    QTest::keyClicks(QApplication::focusWidget(), "0450");
    Press(Qt::Key_Tab);
    line8 = ShownText(shown, "Revcd8");
  });
  EXPECT_NE(afterTab, "Revcd8");
  EXPECT_EQ(line8, "0250");
  int said = 0;
  for (const std::string& t : ui.texts()) said += t.find("line limit") != std::string::npos;
  EXPECT_EQ(said, 1);
}

// A physician keyed by ID fills the role's reference IDs: the NPI, its own ID
// and the tax ID, a tax ID of neither kind with an empty qualifier.
TEST_F(FormKeysWindow, AKeyedPhysicianWritesEveryTaxIdOfTheRole) {
  CreateTables({"Physicians"});
  struct Case {
    const char* type;
    const char* qualifier;
  };
  const Case cases[] = {{"E", "24"}, {"S", "34"}, {"X", ""}};
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    const std::string id = "DOC" + std::to_string(++n);
    std::vector<std::string> rows;
    addRow("UPIN", {{"UPIN", id.c_str()}, {"LASTNAME", "SMITH"}, {"NPI", "1234567893"}, {"IDTP", "1G"}, {"TAXID", "741234567"},
                    {"TAXTYPE", k.type}});
    show([&](TfrmClaimEntryUB92& shown) {
      FocusOn(shown, "tabDiagnosis", "OperPhysID");
      QTest::keyClicks(QApplication::focusWidget(), id.c_str());
      Press(Qt::Key_Tab);
      EXPECT_EQ(ShownText(shown, "OperPhysLastOrgName"), "SMITH");
      shown.logic().document().tables.refIds.Flush();
      // The rows as written, before the edit is abandoned.
      const DATA4 d = d4open(other, (data + "BCRECID").c_str());
      for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) {
        const std::string type = common::Trim(f4str(d4field(d, "ID_TYPE")));
        if (!d4deleted(d) && type == "OPRC")
          rows.push_back(common::Trim(f4str(d4field(d, "ID_ID"))) + "/" + common::Trim(f4str(d4field(d, "ID_IDTP"))));
      }
      d4close(d);
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"1234567893/XX", id + "/1G", std::string("741234567/") + k.qualifier}));
  }
}

// An error on a row of a paged group: Tab from the first page, or the error
// list, brings the group's tabs forward and shows the entry's row, whose
// control then shows the error; before, the group's first row shows and
// nothing there does.
TEST_F(FormKeysWindow, TheErrorWalkShowsTheRowOfEveryPagedGroup) {
  addPagedRows();
  struct Case {
    const char* control;
    int rowA, rowB, rowC;
    std::vector<std::string> pages;  // the tabs shown, outer first
    const char* focus;
    const char* text;
  };
  const Case cases[] = {
      {"AttPhysID", 2, 0, 0, {"tabDiagnosis"}, "AttPhysID", "A3"},
      {"ClmPwkType", 1, 0, 0, {"tabExtPatient"}, "ClmPwkType", "P2"},
      {"ClmNoteType", 1, 0, 0, {"tabExtPatient"}, "ClmNoteType", "N2"},
      {"LinePwkType1", 0, 3, 0, {"tabLines", "tabLineDetailExt2"}, "LinePwkType1", "L4"},
      {"LineOperPhysID", 0, 2, 0, {"tabLines", "tabLineDetailExt2"}, "LineOperPhysID", "O3"},
      {"FrameUB92CobPayer1.ExtMspCasGroup1", 3, 0, 0, {"tabPayerExt", "tabExtPayerPrimaryMedicare"},
       "FrameUB92CobPayer1.ExtMspCasGroup1", "G4"},
      {"LineSvdRevCode1", 0, 3, 0, {"tabLines", "tabLineCOB"}, "LineSvdRevCode1", "0304"},
      {"LineSvdCasGroup1", 0, 0, 3, {"tabLines", "tabLineCOB"}, "LineSvdCasGroup1", "C4"},
  };
  for (const bool byList : {false, true})
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.control) + (byList ? " by the error list" : " by Tab"));
    std::string before, after, focus, text;
    std::vector<std::string> pages;
    show([&](TfrmClaimEntryUB92& shown) {
      const auto display = error_display::RegisterInstitutionalErrorDisplay(shown.logic().context());
      ASSERT_NE(display, nullptr);
      claims::error_display::ErrorTarget target;
      target.control = k.control;
      target.rowA = k.rowA;
      target.rowB = k.rowB;
      target.rowC = k.rowC;
      target.position = display->GetScreenPositionKey(k.control, k.rowA, k.rowB);
      display->SetSurrogateEditValidationEntry(target, {.resultCode = 1, .fieldLevel = true, .messages = "Bad value"});
      const edits::TEditValidationRecord& entry = shown.logic().errorList()[0];
      before = display->ShowingControl(entry, k.control);
      shown.logic().context().errors->StartErrorFlash();
      FocusOn(shown, "tabPatient", "PCN");
      if (byList) {
        // The save's call of the error list with the automatic display off: its first entry.
        display->errorListButton.autoDisplay = false;
        shown.logic().context().hooks.showErrorList();
        QApplication::processEvents();
      } else {
        Press(Qt::Key_Tab);
      }
      after = display->ShowingControl(entry, k.control);
      focus = FocusedName();
      for (const std::string& page : k.pages)
        pages.push_back(shown.view().currentPage(std::string(PageControlOf(page))));
      if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) text = edit->text().toStdString();
      shown.logic().context().errors->StopErrorFlash();
    });
    EXPECT_EQ(before, "");
    EXPECT_EQ(after, k.control);
    EXPECT_EQ(focus, k.focus);
    EXPECT_EQ(text, k.text);
    EXPECT_EQ(pages, k.pages);
  }
}

// Up and Down in the COB frames' rows: past the last shown row of data the
// rows move on by one, and back in the first row while rows above are hidden.
TEST_F(FormKeysWindow, ArrowsScrollTheCobFramesRows) {
  addPagedRows();
  struct Step {
    const char* control;
    Qt::Key key;
    const char* text;  // the field shows after the key
  };
  struct Case {
    const char* page;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"tabExtPayerPrimaryMedicare",
       {{"FrameUB92CobPayer1.ExtMspCasGroup3", Qt::Key_Down, "G4"},
        {"FrameUB92CobPayer1.ExtMspCasGroup1", Qt::Key_Up, "G1"}}},
      {"tabLineCOB", {{"LineSvdRevCode3", Qt::Key_Down, "0304"}, {"LineSvdRevCode1", Qt::Key_Up, "0301"}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.page);
    std::vector<std::string> seen, expected;
    show([&](TfrmClaimEntryUB92& shown) {
      FocusOn(shown, "tabLines", "Revcd1");
      shown.view().showPage(k.page);
      for (const Step& step : k.steps) {
        ASSERT_TRUE(shown.view().setFocus(step.control));
        QApplication::processEvents();
        Press(step.key);
        seen.push_back(FocusedName() + " " + ShownText(shown, step.control));
        expected.push_back(std::string(step.control) + " " + step.text);
      }
    });
    EXPECT_EQ(seen, expected);
  }
}

// Alt+F2 flashes every field that opens a lookup or a list: a lookup kind,
// a site's lookup list, the LOB list; not a field whose lookup is off.
TEST_F(FormKeysWindow, TheLookupFlashShowsEveryFieldWithALookup) {
  CreateTables({"Local Lookup Values", "Lookup Values"});
  addRow("Looklocl", {{"LK_FORM", "frmClaimEntryUB92"}, {"LK_FIELD", "CP_RELINFO(1)"}, {"LK_DATA", "Y Yes"}});
  std::map<std::string, bool> flashed;
  show([&](TfrmClaimEntryUB92& shown) {
    framework::ErrorPresenter& errors = *shown.logic().context().errors;
    FocusOn(shown, "tabPatient", "PCN");
    Press(Qt::Key_F2, Qt::AltModifier);
    EXPECT_TRUE(errors.LookupFlashRunning());
    errors.FlashPopupTimerTimer();
    for (const char* c : {"PCN", "RelInfo1", "LOB", "RelInfo2", "MedRec"})
      flashed[c] = shown.view().colour(c) == errors.Settings.PopupBlinkColor;
    errors.StopPopupFlash();
  });
  EXPECT_EQ(flashed, (std::map<std::string, bool>{
                         {"PCN", true}, {"RelInfo1", true}, {"LOB", true}, {"RelInfo2", false}, {"MedRec", false}}));
}

// The error list reads the extended general page as the user does: the
// facility, the claim paperwork, the notes, then the rest of the page.
TEST_F(FormKeysWindow, TheExtendedPagesErrorsSortInReadingOrder) {
  std::vector<std::int64_t> keys;
  show([&](TfrmClaimEntryUB92& shown) {
    const auto display = error_display::RegisterInstitutionalErrorDisplay(shown.logic().context());
    ASSERT_NE(display, nullptr);
    for (const char* c : {"FacilityName", "FacilityTaxIDType", "ClmPwkType", "ClmNoteType", "DRG", "AnsiHHTrig"})
      keys.push_back(display->GetScreenPositionKey(c, 0, 0));
  });
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << ::testing::PrintToString(keys);
  EXPECT_LT(keys[1], keys[2]);
  EXPECT_LT(keys[3], keys[4]);
}

// A field rule refusing the second claim paperwork row: its entry shows on
// that row only. The error walk goes on from the row shown, entry by entry,
// and does not stay on the entry it showed last.
TEST_F(FormKeysWindow, ErrorsOnAPagedRowShowOnItAndTheWalkGoesOnFromIt) {
  {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("EDIT");
    t.Open();
    t.AppendStart();
    for (const auto& [field, value] : {std::pair{"FILE", "BCRECRN"}, {"FIELD", "RE_PWRTC"}, {"FF_LEVEL", "F"},
                                       {"NAME", "PWK"}, {"LEVEL", "9"}, {"STATUS", "P"}})
      t.ReplaceString(field, value);
    t.ReplaceInteger("SEQ", 1);
    t.ReplaceMemo("EDIT", "RE_PWRTC<>'BD'");
    t.ReplaceMemo("MESSAGE", "Report Type Is Bad");
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
  addPagedRows();
  std::vector<std::string> shownOn, walk;
  show([&](TfrmClaimEntryUB92& shown) {
    const auto display = error_display::RegisterInstitutionalErrorDisplay(shown.logic().context());
    ASSERT_NE(display, nullptr);
    shown.view().showPage("tabExtPatient");
    QTest::mouseClick(shown.view().widget("BtnClmPwkDown"), Qt::LeftButton);
    FocusOn(shown, "tabExtPatient", "ClmPwkType");
    qobject_cast<QLineEdit*>(QApplication::focusWidget())->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "BD");
    Press(Qt::Key_Tab);
    ASSERT_EQ(shown.logic().errorList().size(), 1u);
    const edits::TEditValidationRecord entry = shown.logic().errorList()[0];
    shownOn.push_back(ShownText(shown, "ClmPwkType") + ":" + display->ShowingControl(entry, "ClmPwkType"));
    QTest::mouseClick(shown.view().widget("BtnClmPwkUp"), Qt::LeftButton);
    QApplication::processEvents();
    shownOn.push_back(ShownText(shown, "ClmPwkType") + ":" + display->ShowingControl(entry, "ClmPwkType"));

    // A second entry on the first row; the walk meets each once.
    claims::error_display::ErrorTarget first;
    first.control = "ClmPwkType";
    first.position = display->GetScreenPositionKey("ClmPwkType", 0, 0);
    display->SetSurrogateEditValidationEntry(first, {.resultCode = 1, .fieldLevel = true, .messages = "Bad"});
    edits::SortEditValidationList(shown.logic().errorList());  // as the save leaves it
    shown.logic().context().errors->StartErrorFlash();
    FocusOn(shown, "tabPatient", "PCN");
    for (int k = 0; k < 3; ++k) {
      Press(Qt::Key_Tab);
      walk.push_back(FocusedName() + " " + ShownText(shown, "ClmPwkType"));
    }
    shown.logic().context().errors->StopErrorFlash();
  });
  EXPECT_EQ(shownOn, (std::vector<std::string>{"BD:ClmPwkType", "P1:"}));
  // From the last entry the walk comes round to the first again.
  EXPECT_EQ(walk, (std::vector<std::string>{"ClmPwkType P1", "ClmPwkType BD", "ClmPwkType P1"}));
}

// While the error list is walked, Tab and Shift+Tab keep to a reference-ID
// row: the walk goes on only from the row's last field (Tab) or its first
// (Shift+Tab); from the others the key moves on in the row as usual and
// the message line is cleared.
TEST_F(FormKeysWindow, TheErrorWalkLeavesAReferenceIdRowOnlyFromItsEnds) {
  addPagedRows();
  struct Case {
    const char* page;
    const char* from;
    bool forward;
    const char* focus;  // where the key leaves the focus
  };
  const Case cases[] = {
      {"tabDiagnosis", "AttPhysID", true, "AttPhysIDType"},
      {"tabDiagnosis", "AttPhysIDType", true, "PCN"},
      {"tabDiagnosis", "AttPhysIDType", false, "AttPhysID"},
      {"tabDiagnosis", "AttPhysID", false, "PCN"},
      {"tabLineDetailExt2", "LineOperPhysID", true, "LineOperPhysIDType"},
      {"tabLineDetailExt2", "LineOperPhysIDType", true, "LineOperPhysIDPayerID"},
      {"tabLineDetailExt2", "LineOperPhysIDPayerID", true, "PCN"},
      {"tabLineDetailExt2", "LineOperPhysIDPayerID", false, "LineOperPhysIDType"},
      {"tabLineDetailExt2", "LineOperPhysIDType", false, "LineOperPhysID"},
      {"tabLineDetailExt2", "LineOperPhysID", false, "PCN"},
  };
  std::vector<std::string> focus, message;
  show([&](TfrmClaimEntryUB92& shown) {
    const auto display = error_display::RegisterInstitutionalErrorDisplay(shown.logic().context());
    ASSERT_NE(display, nullptr);
    claims::error_display::ErrorTarget target;
    target.control = "PCN";
    target.position = display->GetScreenPositionKey("PCN", 0, 0);
    display->SetSurrogateEditValidationEntry(target, {.resultCode = 1, .fieldLevel = true, .messages = "Bad PCN"});
    shown.logic().context().errors->StartErrorFlash();
    for (const Case& k : cases) {
      if (std::string_view(k.page) == "tabLineDetailExt2") shown.view().showPage("tabLines");
      FocusOn(shown, k.page, k.from);
      shown.view().setValue("lblErrorMessage", "Earlier message");
      Press(Qt::Key_Tab, k.forward ? Qt::NoModifier : Qt::ShiftModifier);
      focus.push_back(FocusedName());
      message.push_back(ShownText(shown, "lblErrorMessage"));
    }
    shown.logic().context().errors->StopErrorFlash();
  });
  std::vector<std::string> expectedFocus, expectedMessage;
  for (const Case& k : cases) {
    expectedFocus.emplace_back(k.focus);
    expectedMessage.emplace_back(std::string_view(k.focus) == "PCN" ? "Bad PCN" : "");
  }
  EXPECT_EQ(focus, expectedFocus);
  EXPECT_EQ(message, expectedMessage);
}

// Condition codes typed full one after another: the last one of the first
// page carries on to the additional codes, which are walked in turn, and
// leaving the last of them returns to the occurrence codes.
TEST_F(FormKeysWindow, ConditionCodesTypedFullWalkTheAdditionalCodesAndBack) {
  std::vector<std::string> seen;
  show([&](TfrmClaimEntryUB92& shown) {
    FocusOn(shown, "tabPatient", "CondCode10");
    for (int i = 0; i < 7; ++i) {
      QTest::keyClicks(QApplication::focusWidget(), "01");
      QApplication::processEvents();
      seen.push_back(FocusedName());
    }
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"CondCode11", "CondCode12", "CondCode13", "CondCode14", "CondCode15",
                                            "CondCode16", "OccCode1"}));
}

}  // namespace
}  // namespace claims::institutional::form::qt
