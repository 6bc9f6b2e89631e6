// The lists, logs and report previews as the claims menus open them, over
// the demo data, on a 1280x800 screen: each opens within the screen with
// its texts whole, a list with a screen of rows on show and its columns in
// view, a preview with its page whole at 100 %; a size the user saved wins.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "claims/operations/import/qt/import_report_form.h"
#include "claims/operations/processing/tests/demo_processing_fixture.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/report_preview.h"
#include "core/access_lock.h"
#include "core/session_rights.h"
#include "core/sharedtables/main_database_fixture.h"
#include "core/sharedtables/shared_tables.h"
#include "menus/qt/claim_menu_form.h"
#include "menus/tests/fake_menu_host.h"
#include "platform/qtgui/cut_texts.h"
#include "platform/reports/page_view.h"
#include "platform/qtgui/test_app.h"
#include "platform/qtgui/test_screen.h"
#include "platform/testing/test_paths.h"

namespace claims::operations::menus::qt {
namespace {

// Every test of this program runs on the screen a clerk's workstation has.
const bool kOnAClerksScreen = platform::testing::UseOffscreenScreen(1280, 800);

constexpr int kScreenOfRows = 15;

// Whether a window's grids must show all their columns (a log's few), or
// how many rows they must have room for (a list's, whose columns scroll).
struct GridWants {
  bool allColumns = false;
  int rows = 0;
};

// A grid's columns past its right edge, and the rows it has no room for.
void GridMisfits(QTableView& grid, GridWants wants, std::vector<std::string>& out) {
  QHeaderView* header = grid.horizontalHeader();
  // The last column with a heading: a blank filler may follow it.
  int last = header->count() - 1;
  while (last >= 0 && (header->isSectionHidden(last) ||
                       grid.model()->headerData(last, Qt::Horizontal).toString().isEmpty()))
    --last;
  if (wants.allColumns && last >= 0) {
    const int right = header->sectionPosition(last) + header->sectionSize(last);
    if (right > grid.viewport()->width())
      out.push_back(grid.objectName().toStdString() + " columns need " + std::to_string(right) + " has " +
                    std::to_string(grid.viewport()->width()));
  }
  if (wants.rows > 0) {
    const int rows = grid.viewport()->height() / grid.verticalHeader()->defaultSectionSize();
    if (rows < wants.rows)
      out.push_back(grid.objectName().toStdString() + " shows " + std::to_string(rows) + " rows");
  }
}

// What of a shown window does not fit: its frame outside the screen's work
// area, texts cut, and for each grid its columns and rows.
std::vector<std::string> Misfits(QWidget& window, GridWants wants) {
  std::vector<std::string> out;
  const QRect area = window.screen()->availableGeometry();
  const QRect frame = window.frameGeometry();
  if (!area.contains(frame))
    out.push_back("frame " + std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + " at " +
                  std::to_string(frame.left()) + "," + std::to_string(frame.top()));
  for (std::string& cut : platform::testing::CutTexts(&window)) out.push_back(std::move(cut));
  for (std::string& cut : platform::testing::CutComboItems(&window)) out.push_back(std::move(cut));
  for (QTableView* grid : window.findChildren<QTableView*>())
    if (grid->isVisibleTo(&window)) GridMisfits(*grid, wants, out);
  return out;
}

std::string Joined(const std::vector<std::string>& all) {
  std::string text;
  for (const std::string& s : all) text += s + "\n";
  return text;
}

class WindowsOnScreen : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    ASSERT_TRUE(kOnAClerksScreen);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 800));
    MainDatabase::SetUp();
    processing::testing::LoadDemoTables(data);
    if (HasFatalFailure()) return;
    core::Core& program = core::core();
    saved = program.settings;
    program.settings = testing::defaultSettings();
    program.settings.BypassDefaultPrinterAssignmentCheck = true;
    program.settings.EnableUB92Ansi270EligibilitySupport = true;
    program.settings.Enable1500Ansi270EligibilitySupport = true;
    program.settings.EnableUB92MedicalAttachments = true;
    program.folders = c->folders;
    program.SessionRights.fill(true);
    ASSERT_TRUE(core::userAccess().RegisterUserSession());
    core::gui::currentPreviewGeometry() = {};
    std::filesystem::create_directories(install + "private/");
    privateDb.SetCBEngine(&engine);
    privateDb.SetDataPath(install + "private/");
  }
  void TearDown() override {
    import::qt::importReportHooks() = {};
    import::InstallImportReports({});
    privateDb.SetCBEngine(nullptr);
    core::userAccess().UnregisterUserSession();
    core::core().settings = saved;
    core::core().folders = {};
    core::core().SessionRights.fill(false);
    MainDatabase::TearDown();
  }

  static std::unique_ptr<ClaimMenuForm> Menu(bool institutional) {
    if (institutional) return std::make_unique<TfrmClaimMenu>();
    return std::make_unique<TfrmClaimMenu1500>();
  }

  // View, Last Claim Import Report, Accepted Claims on the menu: a preview.
  std::function<void()> OpenImportReport(ClaimMenuForm& menu) {
    AddRow("BCIMPPR", {{"C_LOB", "MCA"}, {"C_PCN", "PCN1"}});
    import::qt::InstallImportReportForms();
    emit menu.MainMenu1->findChild<QMenu*>(QStringLiteral("View1"))->aboutToShow();
    return [&menu] { menu.action("AcceptedClaims1")->trigger(); };
  }

  // Runs open (which shows a window and waits for it), looks at the window
  // named objectName once it is on show, and closes it.
  static std::string OpenAndLook(const std::function<void()>& open, const QString& objectName,
                                 const std::function<std::string(QWidget&)>& look) {
    std::string seen = "the window " + objectName.toStdString() + " never showed";
    bool looked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (looked) return;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != objectName || !w->isVisible()) continue;
        looked = true;
        QApplication::processEvents();
        seen = look(*w);
        w->close();
        return;
      }
    });
    poll.start(20);
    open();
    poll.stop();
    return seen;
  }

  core::Settings saved;
  dbaccess::TCBDataBase privateDb{"cdbPrivate"};
};

// Each list the two claims menus open (the claims, eligibility requests,
// roster billings, plans of care and medical attachments) opens within the
// screen with its controls and columns whole and a screen of rows; where its
// columns fit the screen side by side, all are in view.
TEST_F(WindowsOnScreen, ListsOpenWithTheirControlsWholeAndAScreenOfRows) {
  struct Case {
    bool institutional;
    const char* item;  // menu command, or "" for the List button
    const char* window;
    bool columnsFit;
  };
  const Case cases[] = {{true, "", "TfrmClaimList", true},
                        {false, "", "TfrmClaimList", true},
                        {true, "MaintainEligibilityBenefitRequests1", "TfrmEligReqList", false},
                        {false, "MaintainEligibilityBenefitRequests1", "TfrmEligReqList", false},
                        {false, "MaintainRosterBillings1", "TfrmRosterList", false},
                        {true, "MaintainHHPlansofCare1", "TfrmPocList", true},
                        {true, "MaintainMedicalAttachments1", "TfrmMedicalAttachList", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window) + (c.institutional ? " institutional" : " professional"));
    const auto menu = Menu(c.institutional);
    const std::string misfits = OpenAndLook(
        [&] {
          if (*c.item)
            menu->action(c.item)->trigger();
          else
            menu->button(MenuButton::List)->click();
        },
        QString::fromLatin1(c.window), [&c](QWidget& w) { return Joined(Misfits(w, {c.columnsFit, kScreenOfRows})); });
    EXPECT_EQ(misfits, "");
  }
}

// The sizes the user left a list and a preview at are where they open
// again, however small.
TEST_F(WindowsOnScreen, ASizeTheUserSavedStillWins) {
  core::Settings& s = core::core().settings;
  s.ClaimsListDialogLeft = 100;
  s.ClaimsListDialogTop = 90;
  s.ClaimsListDialogWidth = 700;
  s.ClaimsListDialogHeight = 420;
  s.ClaimsListDialogState = 0;
  s.PortraitPreviewDialogLeft = 120;
  s.PortraitPreviewDialogTop = 60;
  s.PortraitPreviewDialogWidth = 600;
  s.PortraitPreviewDialogHeight = 500;
  s.PortraitPreviewDialogState = 0;
  const auto menu = Menu(true);
  QRect list, preview;
  OpenAndLook([&] { menu->button(MenuButton::List)->click(); }, QStringLiteral("TfrmClaimList"), [&](QWidget& w) {
    list = w.geometry();
    return std::string();
  });
  OpenAndLook(OpenImportReport(*menu), QStringLiteral("FrmReportPreview"), [&](QWidget& w) {
    preview = QRect(w.pos(), w.size());  // placed by its frame, sized by its inside
    return std::string();
  });
  EXPECT_EQ(list, QRect(100, 90, 700, 420));
  EXPECT_EQ(preview.topLeft(), QPoint(120, 60));
  EXPECT_EQ(preview.width(), 600);
}

// The transmission logs of both kinds, the acknowledgment log and the
// eligibility response log open with their columns in view, texts whole.
TEST_F(WindowsOnScreen, LogsOpenWithTheirLastColumnsInView) {
  struct Case {
    bool institutional;
    const char* item;
    const char* window;
  };
  const Case cases[] = {{true, "TransmissionLog1", "frmUB92XmitLog"},
                        {false, "TransmissionLog1", "frm1500XmitLog"},
                        {true, "AcknowledgmentFileLog1", "frmAnsi997Archive"},
                        {false, "EligibilityBenefitResponseLog1", "frmAnsi271Archive"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    const auto menu = Menu(c.institutional);
    const std::string misfits =
        OpenAndLook([&] { menu->action(c.item)->trigger(); }, QString::fromLatin1(c.window),
                    [](QWidget& w) { return Joined(Misfits(w, {true, 0})); });
    EXPECT_EQ(misfits, "");
  }
}

// A report preview opens wide enough for its page at 100 %, within the screen.
TEST_F(WindowsOnScreen, APreviewOpensWithItsPageWholeAtFullSize) {
  const auto menu = Menu(true);
  const std::string misfits =
      OpenAndLook(OpenImportReport(*menu), QStringLiteral("FrmReportPreview"), [](QWidget& w) {
        auto& preview = static_cast<core::gui::TFrmReportPreview&>(w);
        std::vector<std::string> out = Misfits(w, {});
        const QWidget* page = preview.QRPreview1->widget();
        const int room = preview.QRPreview1->viewport()->width();
        if (preview.QRPreview1->zoom() != 100) out.push_back("zoom " + std::to_string(preview.QRPreview1->zoom()));
        if (page->width() > room)
          out.push_back("page " + std::to_string(page->width()) + " wide in " + std::to_string(room));
        return Joined(out);
      });
  EXPECT_EQ(misfits, "");
}

}  // namespace
}  // namespace claims::operations::menus::qt
