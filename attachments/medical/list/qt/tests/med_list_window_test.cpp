// The medical attachment list window offscreen over real tables: the
// location's statuses and sorts, Clear Filters, checked hold rules,
// reactivation, the type selection, the posted close, and pictures.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>

#include "attachments/document_list/qt/tests/list_window_fixture.h"
#include "attachments/medical/list/qt/med_list_window.h"
#include "attachments/medical/list/qt/medical_attach_type_dialog.h"
#include "core/core_state.h"
#include "core/session_rights.h"
#include "core/settings.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/grids/rwt_grid.h"
#include "platform/delphi/date_time.h"
#include "platform/interaction/recording_interaction.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace attachments::medical::list::qt {
namespace {

using platform::ModalResult;

// Seeds the same six attachments before each test and scopes `ui` as the interaction, so a test
// queues its answers first, runs the command, then reads the messages back from `ui.texts()`.
class MedListWindowTest : public document_list::qt::testing::ListWindowFixture {
 protected:
  void SetUp() override {
    ListWindowFixture::SetUp();
    CreateTables({"Institutional Medical Attachments", "Institutional Medical Attachment Lines"});
    struct Row {
      int number;
      const char *type, *location, *status, *last, *added, *xmit, *serial;
      int batch;
    };
    // Three rows are at CL under positive numbers and two at TR. The names make patient order
    // differ from number order: ADAMS, BAKER, DOE gives 2, 3, 1. Row -3 repeats the data of 3, so
    // only the filter on positive numbers keeps it out of the list.
    for (const Row& r : {Row{1, "700", "CL", "UNP", "DOE", "20260103", "", "", 0},
                         Row{2, "AMB", "CL", "HLD", "ADAMS", "20260101", "", "", 0},
                         Row{3, "ESR", "CL", "ERR", "BAKER", "20260105", "", "", 0},
                         Row{-3, "ESR", "CL", "ERR", "BAKER", "20260105", "", "", 0},
                         Row{4, "701", "TR", "CLN", "CHAN", "20260102", "20260110", "000123", 4},
                         Row{5, "ESR", "TR", "ERR", "ABLE", "20260104", "20260109", "000122", 3}})
      Add(r.number, r.type, r.location, r.status, r.last, r.added, r.xmit, r.serial, r.batch);
    scoped = std::make_unique<platform::ScopedInteraction>(ui);
  }
  void TearDown() override {
    scoped.reset();
    // The routines are static to the list class, and a test's lambdas capture its locals by
    // reference, so they must not stay installed once the test has ended.
    TfrmMedicalAttachList::SetRoutines({});
    ListWindowFixture::TearDown();
  }
  void Add(int number, const char* type, const char* location, const char* status, const char* last,
           const char* added, const char* xmit, const char* serial, int batch) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCMEDAT");
    t.Open();
    t.AppendStart();
    t.ReplaceInteger("M_MEDNUM", number);
    t.ReplaceString("M_TYPE", type);
    t.ReplaceString("M_LOCATION", location);
    t.ReplaceString("M_STATUS", status);
    // The sign is dropped, so 3 and -3 both get PCN3 and differ in nothing but their number.
    t.ReplaceString("M_PCN", std::string("PCN") + std::to_string(number < 0 ? -number : number));
    t.ReplaceString("M_PCNSEQ", "00001");
    t.ReplaceString("M_PTLNAME", last);
    t.ReplaceDate("M_ADDDT", Date(added));
    t.ReplaceDate("M_XMITDT", Date(xmit));
    t.ReplaceString("M_SERIAL", serial);
    t.ReplaceInteger("M_BATCH", batch);
    ASSERT_TRUE(t.AppendEnd());
    t.Close();
  }
  // Walks the rows until GoToRow refuses one. This moves the window's current row, so button
  // checks that follow a call see the row the walk ended on, not the first.
  static std::vector<long> Numbers(TfrmMedicalAttachList& w) {
    std::vector<long> out;
    for (int row = 0; w.GoToRow(row); ++row) out.push_back(w.CurrentNumber());
    return out;
  }
  // Finds the column by its heading, so a test does not depend on column order. A heading that is
  // not there gives "<no column>", which cannot be mistaken for a blank cell.
  static QString Cell(TfrmMedicalAttachList& w, int row, const char* heading) {
    QAbstractItemModel* m = w.MedAttListGrid->model();
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal).toString() == heading) return m->data(m->index(row, c)).toString();
    return "<no column>";
  }
  // Saves a picture for a person to look at. The test checks only that the file could be written,
  // not what it shows.
  static void Shoot(QWidget& w, const char* name) {
    QDir().mkpath(kestr::testing::kTestOutputDir);
    EXPECT_TRUE(w.grab().save(QString(kestr::testing::kTestOutputDir) + "/" + name));
  }
  // Declared before `scoped`, which refers to it: members are destroyed in reverse order, so `ui`
  // outlives the scope.
  platform::RecordingInteraction ui;
  std::unique_ptr<platform::ScopedInteraction> scoped;
};

TEST_F(MedListWindowTest, TransmittedLocationOffersItsStatusesAndTheTransmitDateSort) {
  TfrmMedicalAttachList w;
  // The window has to be shown first, because isVisible() of a child widget is false while its
  // window is hidden, and the sort button checks below would prove nothing.
  w.show();
  QApplication::processEvents();
  EXPECT_EQ(w.windowTitle().toStdString(), kMedListCaption);
  EXPECT_EQ(w.CurrentNumber(), 2);  // the first row, by patient name
  EXPECT_EQ(Numbers(w), (std::vector<long>{2, 3, 1}));
  EXPECT_FALSE(w.rbTransmitDateSeq->isVisible());
  EXPECT_EQ(w.cbStatus->count(), 6);
  EXPECT_EQ(Cell(w, 0, "Batch"), "");
  Shoot(w, "med_list_cl.png");

  // Index 1 is the transmitted location. The status list shrinks from six entries to three, and
  // the sort by transmit date appears.
  w.cbLocation->setCurrentIndex(1);
  EXPECT_EQ(w.cbStatus->count(), 3);
  EXPECT_EQ(w.cbStatus->itemText(2).toStdString(), "ERR -- has errors");
  EXPECT_TRUE(w.rbTransmitDateSeq->isVisible());
  EXPECT_EQ(Numbers(w), (std::vector<long>{5, 4}));
  w.rbTransmitDateSeq->setChecked(true);
  // Same order as by name, since ABLE (5) went out on 9 January and CHAN (4) on 10 January. Row 1
  // below is therefore attachment 4.
  EXPECT_EQ(Numbers(w), (std::vector<long>{5, 4}));
  EXPECT_EQ(Cell(w, 1, "Batch"), "4");
  EXPECT_EQ(Cell(w, 1, "Transmitted"), "01/10/2026");
  EXPECT_EQ(w.BtnUpdate->text().toStdString(), "&View");
  EXPECT_FALSE(w.Hold1->isEnabled());
  EXPECT_TRUE(w.Reactivate1->isEnabled());
  Shoot(w, "med_list_tr.png");

  w.cbStatus->setCurrentIndex(2);
  EXPECT_EQ(Numbers(w), (std::vector<long>{5}));
  // Going back to CL drops the status choice, and as the transmit date sort is not offered there,
  // the sort falls back to patient name.
  w.cbLocation->setCurrentIndex(0);
  EXPECT_EQ(w.cbStatus->currentText().toStdString(), "<< All >>");
  EXPECT_FALSE(w.rbTransmitDateSeq->isVisible());
  EXPECT_TRUE(w.rbPatNameSeq->isChecked());
  EXPECT_EQ(w.FilterExpression(), "(M_LOCATION='CL').AND.(M_MEDNUM>0)");
}

TEST_F(MedListWindowTest, ClearFiltersKeepsTheLocation) {
  TfrmMedicalAttachList w;
  w.cbLocation->setCurrentIndex(1);
  // A location alone does not count as a filter to clear.
  EXPECT_FALSE(w.ClearFilters1->isEnabled());
  w.cbAttType->setCurrentIndex(3);  // AMB
  EXPECT_TRUE(w.ClearFilters1->isEnabled());
  // The only ambulance attachment, 2, is at CL, so the type filter empties the transmitted list.
  EXPECT_EQ(w.RowCount(), 0);
  advanced::SelectionValues v;
  // Matches no row, so the full list at the end proves that clearing drops the advanced values as
  // well as the type.
  v.SetText("CSelUserID", "NOBODY");
  w.ApplyAdvancedValues(v);
  w.ClearFiltersClick();
  EXPECT_EQ(w.cbLocation->currentIndex(), 1);
  EXPECT_EQ(w.cbAttType->currentText().toStdString(), "<< All >>");
  EXPECT_FALSE(w.ClearFilters1->isEnabled());
  EXPECT_EQ(Numbers(w), (std::vector<long>{5, 4}));
}

TEST_F(MedListWindowTest, OneHeldAndOneUnheldCheckedLeaveHoldOfTheCheckedDisabled) {
  TfrmMedicalAttachList w;
  w.GoToRow(0);  // 2, held
  w.ToggleCurrent();
  EXPECT_TRUE(w.HoldAllChecked1->isEnabled());
  EXPECT_EQ(w.HoldAllChecked1->text().toStdString(), "Release All Checked Attachments");
  EXPECT_EQ(w.Hold1->text().toStdString(), "Release Selected Attachment");
  w.GoToRow(1);  // 3, errors
  w.ToggleCurrent();
  // Attachment 2 would be released and 3 held, so no single action fits the pair. Reactivation is
  // off because neither is transmitted, while deletion does not depend on status.
  EXPECT_FALSE(w.HoldAllChecked1->isEnabled());
  EXPECT_FALSE(w.ReactivateAllChecked1->isEnabled());
  EXPECT_TRUE(w.DeleteAllChecked1->isEnabled());
}

TEST_F(MedListWindowTest, ReactivatedAttachmentShowsAtClWithoutTransmission) {
  // With these rights off, Delete is disabled for the same row on which Reactivate stays enabled.
  for (int r : {core::kRightEnterInstitutionalClaims, core::kRightModifyInstitutionalClaims,
                core::kRightDeleteInstitutionalClaims})
    core::core().SessionRights[static_cast<std::size_t>(r)] = false;
  TfrmMedicalAttachList w;
  w.cbLocation->setCurrentIndex(1);
  w.GoToRow(1);
  ASSERT_EQ(w.CurrentNumber(), 4);
  EXPECT_FALSE(w.BtnDelete->isEnabled());
  ASSERT_TRUE(w.Reactivate1->isEnabled());
  ui.answerNext(ModalResult::ok);
  w.ReactivateClick();
  EXPECT_EQ(ui.texts().back(), "Ready to reactivate the selected attachment?");
  EXPECT_EQ(Numbers(w), (std::vector<long>{5}));
  w.cbLocation->setCurrentIndex(0);
  // The row is searched for because 4 now sorts among the others by name: ADAMS, BAKER, CHAN, DOE
  // gives 2, 3, 4, 1, so it is found at row 2.
  const std::vector<long> cl = Numbers(w);
  const auto at = std::find(cl.begin(), cl.end(), 4);
  ASSERT_NE(at, cl.end());
  const int row = static_cast<int>(at - cl.begin());
  EXPECT_EQ(Cell(w, row, "Status"), "UNP");
  EXPECT_EQ(Cell(w, row, "Transmitted"), "");
  EXPECT_EQ(Cell(w, row, "Serial"), "");
  EXPECT_EQ(Cell(w, row, "Batch"), "");
}

TEST_F(MedListWindowTest, NewGoesThroughTheTypeSelectionAndAPostedCloseClosesTheList) {
  std::vector<int> entered;
  TfrmMedicalAttachList::SetRoutines([&] {
    MedListRoutines r;
    r.enter = [&](int type) {
      entered.push_back(type);
      // The number of the attachment entered. The list must move to it, which is row 1 of 2, 3, 1;
      // that the ESRD type is also 3 is a coincidence.
      return 3L;
    };
    return r;
  });
  // Stands in for the modal loop: it checks a button and returns Accepted itself, without going
  // through accept().
  SetMedicalAttachTypeDialogExec([](TfrmMedicalAttachTypeSelection& d) {
    d.rbEsrd->setChecked(true);
    return int(QDialog::Accepted);
  });
  TfrmMedicalAttachList w;
  w.show();
  QApplication::processEvents();
  w.NewClick();
  // The hook is shared by all dialogs of the process, so it is emptied as soon as it has served.
  SetMedicalAttachTypeDialogExec({});
  EXPECT_EQ(entered, (std::vector<int>{3}));
  EXPECT_EQ(w.CurrentNumber(), 3);
  EXPECT_EQ(w.MedAttListGrid->currentIndex().row(), 1);
  // A posted event belongs to Qt, which deletes it after delivery, so it must come from the heap.
  // The window closes only when processEvents() delivers it.
  QApplication::postEvent(&w, new QCloseEvent);
  QApplication::processEvents();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(MedListWindowTest, TheTypeSelectionCannotBeConfirmedWithoutAChoice) {
  TfrmMedicalAttachTypeSelection d;
  d.show();
  QApplication::processEvents();
  for (QRadioButton* b : {d.rbTherapy700, d.rbTherapy701, d.rbAmbulance, d.rbEsrd}) EXPECT_FALSE(b->isChecked());
  Shoot(d, "med_attach_type_selection.png");
  // Nothing is checked yet, so accept() shows the message and leaves the dialog open. The second
  // click, after a choice, closes it with type 2, ambulance.
  d.findChild<QPushButton*>("BtnOK")->click();
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(ui.texts().back(), kNoTypeChosen);
  d.rbAmbulance->setChecked(true);
  d.findChild<QPushButton*>("BtnOK")->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.CheckedType(), 2);
}

}  // namespace
}  // namespace attachments::medical::list::qt
