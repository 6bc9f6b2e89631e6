// The institutional claim form's window offscreen, over real tables: every
// page and sub-page drawn to test-output, a new claim keyed by keyboard
// alone, and a read-only open that changes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "claims/document/testing/lob_control_file.h"
#include "claims/document/testing/saved_at_next_start.h"
#include "claims/institutional/claim_entry_services.h"
#include "claims/institutional/document/tests/document_fixture.h"
#include "claims/framework/cycle/claim_kind.h"
#include "claims/framework/qt/testing/fits_screen.h"
#include "claims/framework/qt/testing/heading_over_cell.h"
#include "claims/framework/qt/testing/key_into_control.h"
#include "claims/framework/qt/testing/shows_whole.h"
#include "platform/qtgui/test_screen.h"
#include "core/core_state.h"
#include "core/recordsets/edit_sessions.h"
#include "core/recordsets/testing/killed_edit.h"
#include "core/sharedtables/shared_tables.h"
#include "core/gui/lookup_menus.h"
#include "claims/institutional/form/qt/claim_entry_ub92_form.h"
#include "claims/institutional/form/qt/tests/window_fixture.h"
#include "claims/institutional/recurring/qt/ref_id_list.h"
#include "claims/save/edit_status.h"
#include "claims/save/tests/reference_tables_fixture.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/fresh_run.h"
#include "platform/testing/test_paths.h"

namespace claims::institutional::form::qt {
namespace {

// The windows of this program open on a screen of a small laptop's size.
const bool kLaptopScreen = platform::testing::UseOffscreenScreen(1280, 800);

using testing_support::ClaimFormWindow;
using testing_support::kClaim;
using testing_support::ProgramEntry;

TEST_F(ClaimFormWindow, EveryPageAndSubPageIsDrawn) {
  addClaim(kClaim, {{"STATUS", "ERR"}, {"C_PCN", "PCN77"}, {"C_PATLNAME", "DOE"}, {"C_PATFNAME", "JANE"}});
  addRow("BCCPAYER", {{"CP_CLAIM", "77"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "MCR01"}, {"CP_PAYNAME", "MEDICARE"}});
  addRow("BCLINES", {{"CLAIM", "77"}, {"LINE", "1"}, {"L_REVCD", "0250"}, {"L_UNITS", "1"}, {"L_TOTCHGS", "10"}});
  openDocument(kClaim);
  session.ExistingClaim = true;
  session.ClaimNumber = kClaim;
  session.Gate.Open(false, false);
  ASSERT_TRUE(form->InitializeForm(session));
  form->logic().SetClaimCobActive(true, true);  // the COB sub-pages too
  show();
  const std::filesystem::path out = kestr::testing::kTestOutputDir;
  std::filesystem::create_directories(out);
  for (const std::string& page : AllPages()) {
    SCOPED_TRACE(page);
    form->view().showPage(page);
    QApplication::processEvents();
    EXPECT_EQ(form->view().currentPage(std::string(PageControlOf(page))), page);
    const std::string file = (out / ("institutional-claim-" + page + ".png")).string();
    ASSERT_TRUE(form->grab().save(QString::fromStdString(file)));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
  }
  EXPECT_EQ(qobject_cast<QLineEdit*>(form->view().widget("PayerID1"))->text(), "MCR01");
}

TEST_F(ClaimFormWindow, ANewClaimKeyedAndSavedByKeyboardAlone) {
  form->logic().document().lobMenu = {"MCR Medicare", "MCD Medicaid"};
  ::claims::document::testing_support::WriteLobControlFile(data, true, {{"MCR"}, {"MCD"}});
  headerTable.DataBaseName = core::kMainDataBaseName;
  headerTable.SetFileAlias("BCCLAIM");
  headerTable.Open();
  session.Gate.Open(false, false);
  ASSERT_TRUE(form->InitializeForm(session));
  // Until the save of its own unit is wired in: the header written as keyed.
  int saves = 0;
  form->logic().context().hooks.save = [&](const SaveRequest&) {
    ++saves;
    std::string problem;
    return form->logic().StoreHeaderControls(&problem);
  };
  show();
  ASSERT_EQ(focused(), "LOB");
  type("MCR");
  ASSERT_EQ(focused(), "PCN");
  type("PCN501");
  type("131");  // TOB
  // Enter moves on like Tab.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();
  ASSERT_EQ(focused(), "PatLName");
  type("SMITH");
  type("JOHN");
  // The payer page: two pages on with Page Down, the focus on its first field.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
  QApplication::processEvents();
  ASSERT_EQ(form->view().currentPage("PageControl1"), "tabPayer");
  ASSERT_EQ(focused(), "PayerID1");
  type("MCR01");
  type("MEDICARE PART A");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
  // A mnemonic clicks after the button's animation; the Save closes the form.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 60000));
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(session.Saved);
  EXPECT_FALSE(form->isVisible());
  headerTable.Flush();
  const long h = headerTable.RecNo();
  EXPECT_EQ(stored("BCCLAIM", h, "CLAIM"), "501");
  EXPECT_EQ(stored("BCCLAIM", h, "C_LOB"), "MCR");
  EXPECT_EQ(stored("BCCLAIM", h, "C_PCN"), "PCN501");
  EXPECT_EQ(stored("BCCLAIM", h, "C_TOB"), "131");
  EXPECT_EQ(stored("BCCLAIM", h, "C_PATLNAME"), "SMITH");
  EXPECT_EQ(stored("BCCLAIM", h, "C_PATFNAME"), "JOHN");
  form->logic().document().tables.payers.Flush();
  EXPECT_EQ(stored("BCCPAYER", 1, "CP_PAYID"), "MCR01");
  EXPECT_EQ(stored("BCCPAYER", 1, "CP_PAYNAME"), "MEDICARE PART A");
  EXPECT_EQ(stored("BCCPAYER", 1, "CP_PAYSEQ"), "01");
}

TEST_F(ClaimFormWindow, TheCobFramesAndTheIdListAreDrawn) {
  addClaim(kClaim, {{"STATUS", "ERR"}, {"C_PCN", "PCN77"}, {"C_COBIND", "Y"}});
  addRow("BCCPAYER", {{"CP_CLAIM", "77"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "MCR01"}, {"CP_OREMRK1", "MA18"}});
  addRow("BCCPAYER", {{"CP_CLAIM", "77"}, {"CP_PAYSEQ", "02"}, {"CP_PAYID", "BCBS1"}, {"CP_IREMRK2", "N59"}});
  addRow("BCCOB", {{"CO_CLAIM", "77"}, {"CO_TYPE", "CP"}, {"CO_LNSEQC", "1"}, {"CO_GRPCD", "CO"}, {"CO_RSNCD", "45"},
                   {"CO_AMOUNT", "12.5"}});
  addRow("BCCOB", {{"CO_CLAIM", "77"}, {"CO_TYPE", "MS"}, {"CO_LNSEQC", "1"}, {"CO_AMTCD", "D8"}, {"CO_AMOUNT", "40"}});
  addRow("BCLINES", {{"CLAIM", "77"}, {"LINE", "1"}, {"L_REVCD", "0250"}, {"L_UNITS", "1"}, {"L_TOTCHGS", "10"}});
  addRow("BCLINESC", {{"LC_CLAIM", "77"}, {"LC_LINE", "1"}, {"LC_SVDLN", "1"}, {"LC_PAYTP", "P"}, {"LC_REVCD", "0250"},
                      {"LC_PAIDAMT", "8"}});
  addRow("BCRECID", {{"ID_CLAIM", "77"}, {"ID_TYPE", "ATTC"}, {"ID_SEQC", "1"}, {"ID_ID", "1831174978"},
                     {"ID_IDTP", "XX"}});
  addRow("BCRECID", {{"ID_CLAIM", "77"}, {"ID_TYPE", "ATTC"}, {"ID_SEQC", "3"}, {"ID_ID", "A12345"}, {"ID_IDTP", "1G"}});
  openDocument(kClaim);
  session.ExistingClaim = true;
  session.ClaimNumber = kClaim;
  session.Gate.Open(false, false);
  ASSERT_TRUE(form->InitializeForm(session));
  show();
  const std::filesystem::path out = kestr::testing::kTestOutputDir;
  std::filesystem::create_directories(out);
  auto grab = [&](const char* name) {
    QApplication::processEvents();
    const std::string file = (out / name).string();
    ASSERT_TRUE(form->grab().save(QString::fromStdString(file)));
  };
  form->view().showPage("tabPayerExt");
  form->view().showPage("tabExtPayerPrimaryMedicare");
  EXPECT_EQ(qobject_cast<QLineEdit*>(form->view().widget("FrameUB92CobPayer1.ExtMspCasGroup1"))->text(), "CO");
  EXPECT_EQ(qobject_cast<QLineEdit*>(form->view().widget("FrameUB92CobPayer1.ExtMspMoaRemark1"))->text(), "MA18");
  grab("institutional-claim-cob-payer-frame-1.png");
  form->view().showPage("tabExtPayerSecondaryMedicare");
  EXPECT_EQ(qobject_cast<QLineEdit*>(form->view().widget("FrameUB92CobPayer2.ExtMspMoaAmtCode1"))->text(), "D8");
  grab("institutional-claim-cob-payer-frame-2.png");
  form->view().showPage("tabLines");
  form->view().setFocus("Revcd1");
  form->view().showPage("tabLineCOB");
  EXPECT_EQ(qobject_cast<QLineEdit*>(form->view().widget("LineSvdPayerType1"))->text(), "P");
  grab("institutional-claim-cob-line-frame.png");

  // The attending physician's ID list: rows 1 and 3, then a new row.
  form->view().showPage("tabDiagnosis");
  auto* list = qobject_cast<QComboBox*>(form->view().widget("AttPhysIDList"));
  ASSERT_NE(list, nullptr);
  QTest::mousePress(list, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->itemText(0).toStdString(), "1831174978");
  EXPECT_EQ(list->itemText(1).toStdString(), "A12345");
  EXPECT_EQ(list->itemText(2).toStdString(), "[Enter New ID]");
  list->showPopup();
  QApplication::processEvents();
  const std::string file = (out / "institutional-claim-id-list.png").string();
  ASSERT_TRUE(list->view()->window()->grab().save(QString::fromStdString(file)));
  // It opens below the ID field, from its left edge, three items high.
  QWidget* id = form->view().widget("AttPhysID");
  const QRect popup = list->view()->window()->geometry();
  const QPoint idAt = id->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(popup.left(), idAt.x());
  EXPECT_EQ(popup.top(), idAt.y() + id->height());
  const int item = recurring::qt::RefIdItemHeight(QFontMetrics(list->font()));
  EXPECT_EQ(popup.height(), 3 * (item + 2) + 6 - 2 * 3);
  // The mouse selects the row under it; a click shows that row in the group.
  QWidget* rows = list->view()->viewport();
  const QPoint second = list->view()->visualRect(list->model()->index(1, 0)).center();
  QTest::mouseMove(rows, second);
  QApplication::processEvents();
  EXPECT_EQ(list->view()->currentIndex().row(), 1);
  QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, second);
  QApplication::processEvents();
  EXPECT_FALSE(list->view()->isVisible());
  EXPECT_EQ(qobject_cast<QLineEdit*>(form->view().widget("AttPhysID"))->text(), "A12345");
  EXPECT_EQ(form->logic().document().refIdTops[0], 2);
  EXPECT_EQ(focused(), "AttPhysID");
  // A group at the foot of its page opens above its ID field.
  form->view().showPage("tabDiagnosis2");
  auto* lower = qobject_cast<QComboBox*>(form->view().widget("ReferPhysIDList"));
  ASSERT_NE(lower, nullptr);
  QTest::mousePress(lower, Qt::LeftButton);
  lower->showPopup();
  QApplication::processEvents();
  QWidget* lowerId = form->view().widget("ReferPhysID");
  EXPECT_EQ(lower->view()->window()->geometry().bottom() + 1, lowerId->mapToGlobal(QPoint(0, 0)).y());
  lower->hidePopup();
}

TEST_F(ClaimFormWindow, RowCopiesAndDeletesReachTheFormByKeyboard) {
  addClaim(kClaim, {{"STATUS", "ERR"}, {"C_PCN", "PCN77"}, {"C_LOB", "MCR"}});
  ::claims::document::testing_support::WriteLobControlFile(data, true, {{"MCR"}});
  addRow("BCLINES", {{"CLAIM", "77"}, {"LINE", "1"}, {"L_REVCD", "0250"}, {"L_HCPCS", "99213"}, {"L_UNITS", "2"}});
  const long second = addRow("BCLINES", {{"CLAIM", "77"}, {"LINE", "2"}, {"L_REVCD", "0300"}});
  openDocument(kClaim);
  session.ExistingClaim = true;
  session.ClaimNumber = kClaim;
  session.Gate.Open(false, false);
  ASSERT_TRUE(form->InitializeForm(session));
  show();
  form->view().showPage("tabLines");
  ASSERT_TRUE(form->view().setFocus("HCPCS2"));
  QApplication::processEvents();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
  QApplication::processEvents();
  EXPECT_EQ(qobject_cast<QLineEdit*>(form->view().widget("HCPCS2"))->text(), "99213");
  EXPECT_EQ(qobject_cast<QLineEdit*>(form->view().widget("Revcd2"))->text(), "0250");
  ui.answerNext(platform::ModalResult::ok);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
  QApplication::processEvents();
  EXPECT_TRUE(deletedElsewhere("BCLINES", second));
  EXPECT_EQ(qobject_cast<QLineEdit*>(form->view().widget("Revcd2"))->text(), "");
}

TEST_F(ClaimFormWindow, AReadOnlyOpenPageWalkAndCloseLeaveEveryTableUnchanged) {
  addClaim(kClaim, {{"STATUS", "ERR"}, {"C_TOTUNITS", "99"}, {"C_PCN", "PCN77"}});
  addRow("BCCPAYER", {{"CP_CLAIM", "77"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "MCR01"}});
  addRow("BCLINES", {{"CLAIM", "77"}, {"LINE", "1"}, {"L_REVCD", "0250"}, {"L_UNITS", "2"}});
  addRow("BCLINES", {{"CLAIM", "77"}, {"LINE", "2"}});
  const auto before = files();
  openDocument(kClaim);
  session.ExistingClaim = true;
  session.ReadOnly = true;
  session.ClaimNumber = kClaim;
  session.Gate.Open(true, false);
  ASSERT_TRUE(form->InitializeForm(session));
  show();
  EXPECT_FALSE(form->view().widget("BtnSave")->isVisible());
  for (const std::string& page : AllPages()) {
    form->view().showPage(page);
    QApplication::processEvents();
    // Keys that move and leave fields, on a claim that takes no writes.
    if (QWidget* f = QApplication::focusWidget()) QTest::keyClick(f, Qt::Key_Tab);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);  // Close
  EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, 60000));
  form->UnInitializeForm(session, false);
  EXPECT_EQ(files(), before);
}

TEST_F(ClaimFormWindow, KeyingIntoACleanClaimPutsItIntoEditModeAndReachesAttachedHandlers) {
  addClaim(kClaim, {{"STATUS", "CLN"}, {"C_PCN", "PCN77"}});
  openDocument(kClaim);
  session.ExistingClaim = true;
  session.ClaimNumber = kClaim;
  session.Gate.Open(false, false);
  ASSERT_TRUE(form->InitializeForm(session));
  std::vector<std::string> changed;
  form->logic().context().handlers.Attach("TOB", framework::ControlEvent::Change,
                                          [&](std::string_view c) { changed.emplace_back(c); });
  show();
  EXPECT_FALSE(form->logic().editing());  // the scatter of the open is no change
  form->view().setFocus("PCN");
  QApplication::processEvents();
  QTest::keyClicks(QApplication::focusWidget(), "X");
  EXPECT_TRUE(form->logic().editing());
  EXPECT_TRUE(changed.empty());
  form->view().setFocus("TOB");
  QApplication::processEvents();
  QTest::keyClicks(QApplication::focusWidget(), "1");
  EXPECT_EQ(changed, std::vector<std::string>{"TOB"});

  // Up and Down never reach a list: its line stays.
  auto* list = qobject_cast<QComboBox*>(form->view().widget("AttPhysIDList"));
  ASSERT_NE(list, nullptr);
  list->addItems({QStringLiteral("1831174978 XX"), QStringLiteral("A12345 1G")});
  list->setCurrentIndex(0);
  form->view().showPage("tabDiagnosis");
  ASSERT_TRUE(form->view().setFocus("AttPhysIDList"));
  QApplication::processEvents();
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(list->currentIndex(), 0);
  EXPECT_EQ(QApplication::focusWidget(), list);
}

// The program's institutional entry points open this form once it is installed.
TEST_F(ClaimFormWindow, TheProgramsEntryPointsOpenStoredAndNewClaimsInTheForm) {
  form.reset();
  core::Core& program = core::core();
  const core::Folders folders = program.folders;
  program.folders = c->folders;
  program.SessionUserID = "DEMO";
  addClaim(1001, {{"STATUS", "CLN"}, {"C_PCN", "DEMO0001"}, {"C_PATLNAME", "SMITH"}});
  CreateTables({"Institutional Claim Payments", "Institutional Claim Status History"});
  InstallInstitutionalClaimForm();
  core::SharedTableUse header(framework::InstitutionalClaimKind().SharedSlot);
  program.CodeBaseSession = core::SharedTable(framework::InstitutionalClaimKind().SharedSlot)->EngineHandle();
  // Looks at the modal form once it shows, then closes it.
  std::string pcn, caption;
  bool readOnly = false;
  std::function<void()> closeWhenShown = [&] {
    auto* shown = dynamic_cast<TfrmClaimEntryUB92*>(QApplication::activeModalWidget());
    if (!shown) {
      QTimer::singleShot(20, closeWhenShown);
      return;
    }
    caption = shown->windowTitle().toStdString();
    pcn = shown->view().value("PCN");
    readOnly = shown->view().readOnly("PCN");
    shown->close();
  };
  QTimer::singleShot(20, closeWhenShown);
  EXPECT_TRUE(ClaimEntry::ShowClaim(1001, true, false, false, false, false, nullptr));
  for (const auto& t : ui.texts()) ADD_FAILURE() << t;
  ui.clear();
  EXPECT_EQ(caption, "Institutional Claim Form");
  EXPECT_EQ(pcn, "DEMO0001");
  EXPECT_TRUE(readOnly);

  pcn = "unset";
  QTimer::singleShot(20, closeWhenShown);
  ui.answerNext(platform::ModalResult::yes);  // abandon the new claim
  EXPECT_EQ(ClaimEntry::EnterClaim(), 0);  // closed without a save: nothing entered
  EXPECT_EQ(pcn, "");
  ClaimEntry::FreeClaim();
  ClaimEntry::SetClaimFormFactory(nullptr);
  program.folders = folders;
  program.SessionUserID.clear();
  program.CodeBaseSession = 0;
}

// The site's lookup list of a field: its entries on the field's pop-up menu;
// a chosen entry's code goes into the field, is stored, and the focus moves on.
TEST_F(ClaimFormWindow, ALookupListEntryGoesIntoItsFieldAndTheFocusMovesOn) {
  CreateTables({"Local Lookup Values", "Lookup Values"});
  for (const char* entry : {"Y Yes, on file", "I Informed consent"})
    addRow("Looklocl", {{"LK_FORM", "frmClaimEntryUB92"}, {"LK_FIELD", "CP_RELINFO(1)"}, {"LK_DATA", entry}});
  form = std::make_unique<TfrmClaimEntryUB92>(*c, ui);  // the lists are read when the form is made
  form->logic().headerSource = [this](const framework::ClaimSession&) { return &headerTable; };
  addClaim(kClaim, {{"STATUS", "ERR"}, {"C_LOB", "MCR"}});
  const long payer = addRow("BCCPAYER", {{"CP_CLAIM", "77"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "MCR01"}});
  openDocument(kClaim);
  session.ExistingClaim = true;
  session.ClaimNumber = kClaim;
  session.Gate.Open(false, false);
  ASSERT_TRUE(form->InitializeForm(session));
  show();
  QWidget* relInfo = form->view().widget("RelInfo1");
  QMenu* menu = core::gui::PopupMenuOf(relInfo);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions().at(1)->text().toStdString(), "I Informed consent");
  EXPECT_EQ(core::gui::PopupMenuOf(form->view().widget("RelInfo2")), core::gui::EditPopupMenu());  // row 2 has none

  form->view().showPage("tabPayer");
  ASSERT_TRUE(form->view().setFocus("RelInfo1"));
  QApplication::processEvents();
  menu->actions().at(1)->trigger();
  QApplication::processEvents();
  EXPECT_EQ(form->view().value("RelInfo1"), "I");
  EXPECT_NE(focused(), "RelInfo1");
  form->logic().document().tables.payers.Flush();
  EXPECT_EQ(stored("BCCPAYER", payer, "CP_RELINFO"), "I");
}

// Yes to the abandon question puts the stored claim back and ShowClaim
// reports the cancel; on a new claim it takes the claim out again. Enter on
// the question (its default button) keeps the edit.
TEST_F(ProgramEntry, CancelAnsweredYesUndoesTheEdit) {
  whileShown([this](TfrmClaimEntryUB92& shown) {
    keyLineTotal(shown, "55");
    EXPECT_EQ(stored("BCLINES", line_, "L_TOTCHGS"), "55.00");  // written on leaving the field
    ui.answerNext(platform::ModalResult::yes);
    click(shown, "BtnClose");
  });
  EXPECT_FALSE(ClaimEntry::ShowClaim(1001, false, false, false, false, false, nullptr));
  EXPECT_TRUE(ran_);
  EXPECT_EQ(abandonDefaults(), std::vector<platform::Button>{platform::Button::no});
  EXPECT_EQ(liveRows("BCLINES", "CLAIM", 1001, "L_TOTCHGS"), std::make_pair(1, 10.0));
  EXPECT_EQ(liveRows("BCLINES", "CLAIM", -1001).first, 0);  // the backup copy is settled

  ui.clear();
  long shownNumber = 0;
  whileShown([&](TfrmClaimEntryUB92& shown) {
    shownNumber = shown.logic().document().claim;
    keyLineTotal(shown, "20");
    ui.answerNext(platform::ModalResult::yes);
    click(shown, "BtnClose");
  });
  EXPECT_EQ(ClaimEntry::EnterClaim(), 0);
  ASSERT_GT(shownNumber, 0);
  EXPECT_EQ(abandonDefaults().size(), 1u);
  EXPECT_EQ(liveRows("BCCLAIM", "CLAIM", shownNumber).first, 0);
  EXPECT_EQ(liveRows("BCLINES", "CLAIM", shownNumber).first, 0);
}

// Each code grid of both code pages has its heading above its first row.
TEST_F(ProgramEntry, TheCodeGridsHaveTheirHeadings) {
  struct Grid {
    const char* page;
    const char* heading;
    const char* firstCode;
    const char* caption;
  };
  const Grid grids[] = {{"tabPatient", "lblCondCodes", "CondCode1", "Condition Codes"},
                        {"tabPatient", "lblOccCodes", "OccCode1", "Occurrence Codes"},
                        {"tabPatient", "lblSpanCodes", "SpanCode1", "Span Codes"},
                        {"tabPatient", "lblValueCodes", "ValueCode1", "Value Codes"},
                        {"tabExtPatient2", "lblCondCodes2", "CondCode11", "Condition Codes"},
                        {"tabExtPatient2", "lblOccCodes2", "OccCode9", "Occurrence Codes"},
                        {"tabExtPatient2", "lblSpanCodes2", "SpanCode5", "Span Codes"},
                        {"tabExtPatient2", "lblValueCodes2", "ValueCode13", "Value Codes"}};
  std::vector<std::string> wrong;
  whileShown([&](TfrmClaimEntryUB92& shown) {
    for (const Grid& g : grids) {
      shown.view().showPage(g.page);
      QApplication::processEvents();
      const std::string problem =
          framework::qt::testing::HeadingOverCellProblem(shown, shown.view(), g.heading, g.firstCode, g.caption);
      if (!problem.empty()) wrong.push_back(problem);
    }
    ui.answerNext(platform::ModalResult::yes);
    click(shown, "BtnClose");
  });
  ClaimEntry::ShowClaim(1001, false, false, false, false, false, nullptr);
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

// Each column of the code grids of both code pages has its heading above its
// first row's cell, below the grid's heading.
TEST_F(ProgramEntry, TheCodeGridsColumnsHaveTheirHeadings) {
  struct Column {
    const char* page;
    const char* heading;
    const char* firstCell;
    const char* caption;
    const char* grid;
  };
  const Column columns[] = {{"tabPatient", "lblCondCodeHead", "CondCode1", "Code", "lblCondCodes"},
                            {"tabPatient", "lblOccCodeHead", "OccCode1", "Code", "lblOccCodes"},
                            {"tabPatient", "lblOccDateHead", "OccDate1", "Date", "lblOccCodes"},
                            {"tabPatient", "lblSpanCodeHead", "SpanCode1", "Code", "lblSpanCodes"},
                            {"tabPatient", "lblSpanFromHead", "SpanFrom1", "From", "lblSpanCodes"},
                            {"tabPatient", "lblSpanThruHead", "SpanThru1", "Through", "lblSpanCodes"},
                            {"tabPatient", "lblValueCodeHead", "ValueCode1", "Code", "lblValueCodes"},
                            {"tabPatient", "lblValueAmtHead", "ValueAmt1", "Amount", "lblValueCodes"},
                            {"tabExtPatient2", "lblCondCodeHead2", "CondCode11", "Code", "lblCondCodes2"},
                            {"tabExtPatient2", "lblOccCodeHead2", "OccCode9", "Code", "lblOccCodes2"},
                            {"tabExtPatient2", "lblOccDateHead2", "OccDate9", "Date", "lblOccCodes2"},
                            {"tabExtPatient2", "lblSpanCodeHead2", "SpanCode5", "Code", "lblSpanCodes2"},
                            {"tabExtPatient2", "lblSpanFromHead2", "SpanFrom5", "From", "lblSpanCodes2"},
                            {"tabExtPatient2", "lblSpanThruHead2", "SpanThru5", "Through", "lblSpanCodes2"},
                            {"tabExtPatient2", "lblValueCodeHead2", "ValueCode13", "Code", "lblValueCodes2"},
                            {"tabExtPatient2", "lblValueAmtHead2", "ValueAmt13", "Amount", "lblValueCodes2"}};
  std::vector<std::string> wrong;
  whileShown([&](TfrmClaimEntryUB92& shown) {
    for (const Column& c : columns) {
      shown.view().showPage(c.page);
      QApplication::processEvents();
      std::string problem =
          framework::qt::testing::HeadingOverCellProblem(shown, shown.view(), c.heading, c.firstCell, c.caption);
      QWidget* grid = shown.view().widget(c.grid);
      const auto top = [&](QWidget* w) { return w->mapTo(&shown, QPoint(0, 0)).y(); };
      if (problem.empty() && (!grid || top(grid) + grid->height() > top(shown.view().widget(c.heading))))
        problem = std::string(c.heading) + " not below " + c.grid;
      if (!problem.empty()) wrong.push_back(problem);
    }
    ui.answerNext(platform::ModalResult::yes);
    click(shown, "BtnClose");
  });
  ClaimEntry::ShowClaim(1001, false, false, false, false, false, nullptr);
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

// What of a page the user cannot reach on the window as it stands: each
// field that reaches past the right edge of the pages' area, and the page's
// lowest field when the focus on it does not scroll its first line into view.
std::vector<std::string> PageFieldsOutOfReach(TfrmClaimEntryUB92& shown, const std::string& page) {
  auto* area = shown.findChild<QScrollArea*>(QStringLiteral("PageControl1Area"));
  if (!area) return {"no scrolling area"};
  QWidget* sheet = shown.view().widget(page);
  shown.view().showPage(page);
  // The page's own first focus comes before the user's.
  static_cast<void>(QTest::qWaitFor([&] { return sheet->isAncestorOf(QApplication::focusWidget()); }, 2000));
  std::vector<std::string> out;
  QWidget* lowest = nullptr;
  int bottom = -1;
  const auto shownAt = [&](QWidget* w) { return QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size()); };
  for (QWidget* w : sheet->findChildren<QWidget*>()) {
    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->objectName().isEmpty())
      continue;
    if (shownAt(w).right() > area->viewport()->rect().right())
      out.push_back(page + " " + w->objectName().toStdString() + " cut");
    if (shownAt(w).bottom() > bottom) {
      bottom = shownAt(w).bottom();
      lowest = w;
    }
  }
  if (!lowest || !shown.view().setFocus(lowest->objectName().toStdString())) return {page + " no field to focus"};
  // In view: its first line, where the cursor stands (a memo's lower lines scroll in it).
  const auto firstLine = [&] {
    QRect at = shownAt(lowest);
    at.setHeight(std::min(at.height(), lowest->fontMetrics().height() + 8));
    return at;
  };
  if (!QTest::qWaitFor([&] { return area->viewport()->rect().contains(firstLine()); }, 2000))
    out.push_back(page + " " + lowest->objectName().toStdString() + " out of view");
  return out;
}

// On a 1280x800 screen the form opens within the screen with a claim loaded,
// Save, Close and the other bottom buttons in view, the pages at their whole
// width; made lower (a screen with a panel), the window keeps its buttons in
// view and the pages scroll down to the field the focus reaches.
TEST_F(ProgramEntry, TheFormFitsA1280By800ScreenWithItsButtonsInView) {
  const std::initializer_list<const char*> buttons = {"BtnSave",      "BtnClose",          "BtnRecalculate",
                                                      "BtnErrorList", "BtnSaveWithErrors", "BtnShowPaymentHistory"};
  std::string screen, misfit = "not shown", lowerMisfit = "not shown";
  int lowerHeight = 0;
  std::vector<std::string> unreachable;
  whileShown([&](TfrmClaimEntryUB92& shown) {
    const QSize size = shown.screen()->geometry().size();
    screen = std::to_string(size.width()) + "x" + std::to_string(size.height());
    misfit = framework::qt::testing::WhatDoesNotFitTheScreen(shown, shown.view(), buttons);
    for (const std::string& page : {"tabPatient", "tabLines", "tabDiagnosis"})
      for (const std::string& o : PageFieldsOutOfReach(shown, page)) unreachable.push_back(o);
    shown.resize(shown.width(), 600);
    QApplication::processEvents();
    lowerHeight = shown.height();
    lowerMisfit = framework::qt::testing::WhatDoesNotFitTheScreen(shown, shown.view(), buttons);
    for (const std::string& page : {"tabPatient", "tabDiagnosis"})
      for (const std::string& o : PageFieldsOutOfReach(shown, page)) unreachable.push_back("lower: " + o);
    ui.answerNext(platform::ModalResult::yes);
    click(shown, "BtnClose");
  });
  ClaimEntry::ShowClaim(1001, false, false, false, false, false, nullptr);
  EXPECT_EQ(screen, "1280x800");
  EXPECT_EQ(misfit, "");
  EXPECT_EQ(lowerHeight, 600);
  EXPECT_EQ(lowerMisfit, "");
  EXPECT_EQ(unreachable, std::vector<std::string>{});
}

// The patient's names and address, of usual lengths, show whole in their
// boxes after a load.
TEST_F(ProgramEntry, NamesAndAddressesOfUsualLengthsShowWhole) {
  const std::pair<const char*, const char*> values[] = {{"C_PATLNAME", "WASHINGTON-HARRIS"},
                                                        {"C_PATFNAME", "MARY-ELIZABETH"},
                                                        {"C_PATADDR1", "1200 OAK LANE"},
                                                        {"C_PATADDR2", "BUILDING 4 APT 12"},
                                                        {"C_PATCITY", "SAN FRANCISCO"}};
  const DATA4 d = d4open(other, (data + "BCCLAIM").c_str());
  ASSERT_EQ(d4top(d), 0);
  for (const auto& [field, value] : values) f4assign(d4field(d, field), value);
  d4close(d);
  std::vector<std::string> cut;
  whileShown([&](TfrmClaimEntryUB92& shown) {
    shown.view().showPage("tabPatient");
    QApplication::processEvents();
    cut = framework::qt::testing::EditsNotShownWhole(shown.view(),
                                                     {"PatLName", "PatFName", "PatAddr1", "PatAddr2", "PatCity"});
    ui.answerNext(platform::ModalResult::yes);
    click(shown, "BtnClose");
  });
  ClaimEntry::ShowClaim(1001, false, false, false, false, false, nullptr);
  EXPECT_EQ(cut, std::vector<std::string>{});
}

// A stored value wider than its box shows its start after the load: the
// address reads from its house number.
TEST_F(ProgramEntry, AWideStoredValueShowsItsStart) {
  const DATA4 d = d4open(other, (data + "BCCLAIM").c_str());
  ASSERT_EQ(d4top(d), 0);
  f4assign(d4field(d, "C_PATADDR1"), "1200 OAK LANE NORTH WEST APARTMENT 12B");
  d4close(d);
  int cursor = -1;
  std::string text;
  whileShown([&](TfrmClaimEntryUB92& shown) {
    shown.view().showPage("tabPatient");
    QApplication::processEvents();
    auto* edit = qobject_cast<QLineEdit*>(shown.view().widget("PatAddr1"));
    ASSERT_NE(edit, nullptr);
    cursor = edit->cursorPosition();
    text = edit->text().toStdString();
    ui.answerNext(platform::ModalResult::yes);
    click(shown, "BtnClose");
  });
  ClaimEntry::ShowClaim(1001, false, false, false, false, false, nullptr);
  EXPECT_EQ(text.rfind("1200 OAK LANE", 0), 0u) << text;
  EXPECT_EQ(cursor, 0);
}

// Each open of the kept form takes keys as the first does: the field's exit
// writes the line when the user leaves it, and Cancel puts it back.
TEST_F(ProgramEntry, EveryOpenOfTheKeptFormWritesALeftFieldAndCancelPutsItBack) {
  for (int open = 0; open < 2; ++open) {
    SCOPED_TRACE(open);
    ran_ = false;
    std::string written;
    whileShown([&](TfrmClaimEntryUB92& shown) {
      keyLineTotal(shown, open == 0 ? "55" : "66");
      written = storedWhere("BCLINES", "CLAIM", 1001, "L_TOTCHGS");
      ui.answerNext(platform::ModalResult::yes);
      click(shown, "BtnClose");
    });
    EXPECT_FALSE(ClaimEntry::ShowClaim(1001, false, false, false, false, false, nullptr));
    EXPECT_TRUE(ran_);
    EXPECT_EQ(written, open == 0 ? "55.00" : "66.00");
    EXPECT_EQ(liveRows("BCLINES", "CLAIM", 1001, "L_TOTCHGS"), std::make_pair(1, 10.0));
  }
}

// With the database debug checks on, the first open of the form checks the
// codes table once its tables are open: the claim opens, on a kept form too.
TEST_F(ProgramEntry, DebugModeOpensTheClaimAtTheFirstOpenAndAgain) {
  core::core().settings.EnableDatabaseDebugMode = true;
  struct Off {
    ~Off() { core::core().settings.EnableDatabaseDebugMode = false; }
  } off;
  for (int open = 0; open < 2; ++open) {
    ran_ = false;
    std::string shownPcn;
    whileShown([&](TfrmClaimEntryUB92& shown) {
      shownPcn = shown.view().value("PCN");
      ui.answerNext(platform::ModalResult::yes);  // an ERR claim opens in edit mode
      click(shown, "BtnClose");
    });
    EXPECT_NO_THROW(ClaimEntry::ShowClaim(1001, false, false, false, false, false, nullptr)) << "open " << open;
    EXPECT_TRUE(ran_) << "open " << open;
    EXPECT_EQ(shownPcn, "DEMO0001") << "open " << open;
  }
  for (const std::string& t : ui.texts())
    if (t != claims::save::kAbandonChanges) ADD_FAILURE() << "asked or told: " << t;
}

// A scheduled activity closes a claim open in edit mode: nothing is asked,
// the changes go and ShowClaim reports the cancel.
TEST_F(ProgramEntry, AForcedCloseAbandonsTheChangesWithoutAsking) {
  bool first = true, second = false;
  whileShown([&](TfrmClaimEntryUB92& shown) {
    keyLineTotal(shown, "55");
    ui.clear();
    first = ClaimEntry::ForceCloseClaimForm();
    QTest::qWait(50);
    EXPECT_FALSE(shown.isVisible());
    second = ClaimEntry::ForceCloseClaimForm();
  });
  EXPECT_FALSE(ClaimEntry::ShowClaim(1001, false, false, false, false, false, nullptr));
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);  // closed: nothing left to close
  for (const std::string& t : ui.texts()) ADD_FAILURE() << "asked or told: " << t;
  EXPECT_EQ(liveRows("BCLINES", "CLAIM", 1001, "L_TOTCHGS"), std::make_pair(1, 10.0));
}

// Alt+Q asks the run to stop and closes; No to the abandon question keeps
// the claim open in edit mode and takes the stop back.
TEST_F(ProgramEntry, AltQAnsweredNoKeepsTheClaimOpenAndWithdrawsTheStop) {
  bool stopKept = true, open = false;
  whileShown([&](TfrmClaimEntryUB92& shown) {
    keyLineTotal(shown, "55");
    ui.answerNext(platform::ModalResult::no);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::AltModifier);
    QTest::qWait(50);
    open = shown.isVisible() && shown.logic().editing();
    stopKept = core::core().CancelProcessRunRequested;
    ui.answerNext(platform::ModalResult::yes);
    click(shown, "BtnClose");
  });
  EXPECT_FALSE(ClaimEntry::ShowClaim(1001, false, false, false, false, false, nullptr));
  EXPECT_EQ(abandonDefaults().size(), 2u);
  EXPECT_TRUE(open);
  EXPECT_FALSE(stopKept);
}

// Once the form has accepted the Save, the edit stands: a program killed
// just after Save returned (the form closed as saved) is found as saved by
// the next start, its backup copy and journal gone. The program is a fresh
// run of this case over a data folder of its own, killed by itself; this
// run is the next start over that folder.
TEST_F(ProgramEntry, AKillJustAfterSaveReturnedLeavesTheClaimAsSaved) {
  if (platform::testing::InFreshRun()) {
    addCleanClaim();
    platform::testing::LeaveToStarter(root);
    platform::testing::TellStarter(data);
    whileShown([](TfrmClaimEntryUB92& shown) {
      shown.view().showPage("tabPatient");
      if (!shown.view().setFocus("MedRec")) _exit(4);
      QApplication::processEvents();
      QTest::keyClicks(QApplication::focusWidget(), "MR1002");
      QTest::mouseClick(shown.view().widget("BtnSave"), Qt::LeftButton);
      ::kill(::getpid(), SIGKILL);
    });
    ClaimEntry::ShowClaim(1002, false, false, false, false, false, nullptr);
    _exit(3);
  }
  const platform::testing::FreshRun program;
  ASSERT_TRUE(program.killedBy(SIGKILL)) << program.status() << "\n" << program.output();
  ASSERT_EQ(program.told().size(), 1u) << program.output();
  EXPECT_TRUE(::claims::document::testing_support::SavedAtTheNextStart(other, program.told()[0],
                                                                      "BCCLAIM", 1002, "C_MEDREC", "MR1002"));
}

// Save closes the form as saved without the abandon question; ShowClaim
// reports it, the backup copy goes, and the claim opens again as keyed.
TEST_F(ProgramEntry, SaveClosesAsSavedAndTheClaimOpensAgainAsKeyed) {
  addCleanClaim();
  whileShown([](TfrmClaimEntryUB92& shown) {
    shown.view().showPage("tabPatient");
    ASSERT_TRUE(shown.view().setFocus("MedRec"));
    QApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), "MR1002");
    click(shown, "BtnSave");
  });
  EXPECT_TRUE(ClaimEntry::ShowClaim(1002, false, false, false, false, false, nullptr));
  EXPECT_TRUE(abandonDefaults().empty());
  for (const std::string& t : ui.texts()) ADD_FAILURE() << "asked or told: " << t;
  EXPECT_EQ(liveRows("BCLINES", "CLAIM", -1002).first, 0);  // the backup copy is settled

  ui.clear();
  std::string medRec, status;
  whileShown([&](TfrmClaimEntryUB92& shown) {
    medRec = shown.view().value("MedRec");
    status = shown.logic().editing() ? "editing" : "not editing";
    click(shown, "BtnClose");
  });
  EXPECT_TRUE(ClaimEntry::ShowClaim(1002, false, false, false, false, false, nullptr));
  EXPECT_EQ(medRec, "MR1002");
  EXPECT_EQ(status, "not editing");  // saved clean
  EXPECT_TRUE(abandonDefaults().empty());
}


// The fields the form had no control for: typed with real keys into their
// controls, stored by Save in their rows (a date as its digits, a number
// with its decimals, a text in upper case), and shown again when the claim
// opens once more.
TEST_F(ProgramEntry, FieldsKeyedIntoTheirControlsAreSavedAndShownAgain) {
  struct Case {
    const char* page;
    const char* control;
    const char* keys;
    const char* table;
    const char* keyField;
    const char* field;
    const char* stored;
  };
  const Case cases[] = {
      {"tabHomeHealth", "HHSurgProcDate", "03012026", "BCCLAIM", "CLAIM", "C_SPROCDT", "20260301"},
      {"tabHomeHealth", "HH1861J1", "y", "BCCLAIM", "CLAIM", "C_1861J1", "Y"},
      {"tabPayer", "ClaimPriorPayments", "12.50", "BCCLAIM", "CLAIM", "C_PAYREC", "12.50"},
      {"tabExtPatient", "ClaimTag", "urgent", "BCCLAIM", "CLAIM", "C_TAG", "URGENT"},
      {"tabExtPatient2", "Alt04FL68", "fl sixty-eight", "BCCLAIM", "CLAIM", "C_04FL68", "FL SIXTY-EIGHT"},
      {"tabDiagnosis", "AdmitDiagType", "abk", "BCCLAIM", "CLAIM", "C_ADIAGTP", "ABK"},
      {"tabPayer", "TreatAuthType1", "g1", "BCCPAYER", "CP_CLAIM", "CP_TRAUTP", "G1"},
  };
  // The home-health tab shows for a claim with the trigger on.
  addCleanClaim({{"C_HHTRIGR", "Y"}});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.control);
    ui.clear();
    std::string typed;
    whileShown([&](TfrmClaimEntryUB92& shown) {
      shown.view().showPage(k.page);
      ASSERT_TRUE(::claims::framework::qt::testing::KeyIntoControl(shown.view(), k.control, k.keys, typed));
      click(shown, "BtnSave");
    });
    EXPECT_TRUE(ClaimEntry::ShowClaim(1002, false, false, false, false, false, nullptr));
    for (const std::string& t : ui.texts()) ADD_FAILURE() << "asked or told: " << t;
    EXPECT_EQ(storedWhere(k.table, k.keyField, 1002, k.field), k.stored);

    std::string shownAgain;
    whileShown([&](TfrmClaimEntryUB92& shown) {
      shownAgain = shown.view().value(k.control);
      click(shown, "BtnClose");
    });
    EXPECT_TRUE(ClaimEntry::ShowClaim(1002, false, false, false, false, false, nullptr));
    EXPECT_FALSE(typed.empty());
    EXPECT_EQ(shownAgain, typed);
  }
}

// A physician keyed by ID into a line role fills the role's four name
// edits, the middle name and suffix included, and Save writes them to the
// line's name row.
TEST_F(ProgramEntry, APhysicianKeyedIntoALineRoleFillsAllFourNames) {
  CreateTables({"Physicians"});
  addRow("UPIN", {{"UPIN", "U12345"}, {"IDTP", "1G"}, {"LASTNAME", "WELBY"}, {"FIRSTNAME", "MARCUS"},
                  {"MI", "QUINCY"}, {"SUFFIX", "JR"}});
  addCleanClaim();
  std::map<std::string, std::string> names;
  whileShown([&](TfrmClaimEntryUB92& shown) {
    shown.view().showPage("tabLines");
    shown.view().showPage("tabLineDetailExt2");
    ASSERT_TRUE(shown.view().setFocus("LineOperPhysID"));
    QApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), "U12345");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    for (const char* part : {"LastOrgName", "FirstName", "MiddleName", "Suffix"})
      names[part] = shown.view().value(std::string("LineOperPhys") + part);
    click(shown, "BtnSave");
  });
  EXPECT_TRUE(ClaimEntry::ShowClaim(1002, false, false, false, false, false, nullptr));
  const std::map<std::string, std::string> expected = {
      {"LastOrgName", "WELBY"}, {"FirstName", "MARCUS"}, {"MiddleName", "QUINCY"}, {"Suffix", "JR"}};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(storedWhere("BCRECNM", "NM_CLAIM", 1002, "NM_TYPE"), "OPRL");
  EXPECT_EQ(storedWhere("BCRECNM", "NM_CLAIM", 1002, "NM_MI"), "QUINCY");
  EXPECT_EQ(storedWhere("BCRECNM", "NM_CLAIM", 1002, "NM_SUFX"), "JR");
}

}  // namespace
}  // namespace claims::institutional::form::qt

