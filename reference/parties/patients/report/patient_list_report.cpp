/*
 * Asks for filter values, then previews or prints the patient list. RunPatientListReport drives
 * it: the dialog's values become a query, the query sets order and filter on a PATIENT table of
 * its own, and TrepPatientList lays out the rows that PatientRowsSource reads from that table.
 * Each walk over the rows begins with first(), which resets the title and the count before a
 * detail is counted. Hooks can replace the dialog loop, the printer check and the printing.
 */
#include "reference/parties/patients/report/patient_list_report.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "core/gui/form_controls.h"
#include "core/gui/named_controls.h"
#include "core/gui/preview_geometry.h"
#include "core/gui/printer_selection.h"
#include "core/gui/report_preview.h"
#include "dbaccess/cb_table.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_values.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/upper_case.h"
#include "platform/qttext/qttext.h"

namespace reference::parties::patients {

namespace {

using core::gui::UpperCaseEdit;

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  return core::gui::NamedButton(parent, name, caption);
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* caption) {
  return core::gui::NamedRadio(parent, name, caption);
}

QFont Sized(int points, bool bold = false) {
  QFont f(QStringLiteral("Helvetica"));
  f.setPointSize(points);
  f.setBold(bold);
  return f;
}

}  // namespace

// ---------------------------------------------------------------------------
// The filter dialog

TfrmPatientReportFilter::TfrmPatientReportFilter(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmPatientReportFilter"));
  setWindowTitle(QStringLiteral("Patient List Report Filter Criteria"));
  auto* layout = new QVBoxLayout(this);
  grpFilter = new QGroupBox(QStringLiteral(" Enter Patient List Report Filter Criteria "), this);
  grpFilter->setObjectName(QStringLiteral("grpFilter"));
  auto* g = new QGridLayout(grpFilter);
  g->addWidget(new QLabel(QStringLiteral("Patient Last Name:"), grpFilter), 0, 0);
  g->addWidget(FromLName = UpperCaseEdit(grpFilter, "FromLName", 20), 0, 1);
  g->addWidget(new QLabel(QStringLiteral("to"), grpFilter), 0, 2);
  g->addWidget(ThruLName = UpperCaseEdit(grpFilter, "ThruLName", 20), 0, 3);
  g->addWidget(new QLabel(QStringLiteral("Patient PCN:"), grpFilter), 1, 0);
  g->addWidget(PCN = UpperCaseEdit(grpFilter, "PCN", 20), 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Primary Payer ID:"), grpFilter), 2, 0);
  g->addWidget(PrimaryPayerID = UpperCaseEdit(grpFilter, "PrimaryPayerID", 9), 2, 1);
  g->addWidget(new QLabel(QStringLiteral("Active Status:"), grpFilter), 3, 0);
  // Qt makes radio buttons exclusive among those with the same parent. The status and sort buttons
  // therefore each get a widget of their own; in one parent, choosing a sort order would clear the
  // chosen status.
  auto* active = new QWidget(grpFilter);
  auto* al = new QHBoxLayout(active);
  al->setContentsMargins(0, 0, 0, 0);
  al->addWidget(rbActiveYes = Radio(active, "rbActiveYes", "Active"));
  al->addWidget(rbActiveNo = Radio(active, "rbActiveNo", "Inactive"));
  al->addWidget(rbActiveDisregard = Radio(active, "rbActiveDisregard", "Disregard"));
  rbActiveDisregard->setChecked(true);
  g->addWidget(active, 3, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("Sort List By:"), grpFilter), 4, 0);
  auto* sort = new QWidget(grpFilter);
  auto* sl = new QHBoxLayout(sort);
  sl->setContentsMargins(0, 0, 0, 0);
  sl->addWidget(rbSortPatientPCN = Radio(sort, "rbSortPatientPCN", "Patient PCN"));
  sl->addWidget(rbSortPatientName = Radio(sort, "rbSortPatientName", "Patient Name"));
  sl->addStretch();
  rbSortPatientName->setChecked(true);
  g->addWidget(sort, 4, 1, 1, 3);
  layout->addWidget(grpFilter);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnPrinter = Button(this, "BtnPrinter", "Printer &Setup"));
  buttons->addStretch();
  buttons->addWidget(BtnPreview = Button(this, "BtnPreview", "P&review"));
  buttons->addWidget(BtnPrint = Button(this, "BtnPrint", "&Print"));
  buttons->addWidget(BtnCancel = Button(this, "BtnCancel", "&Cancel"));
  BtnPreview->setDefault(true);
  layout->addLayout(buttons);
  // Each button ends the modal loop with its own result code, which RunPatientListReport compares.
  // Escape ends it with QDialog::Rejected, 0, which is neither preview nor print and so counts as
  // a cancel.
  connect(BtnPreview, &QPushButton::clicked, this, [this] { done(kPatientListPreview); });
  connect(BtnPrint, &QPushButton::clicked, this, [this] { done(kPatientListPrint); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { done(kPatientListCancel); });
  connect(BtnPrinter, &QPushButton::clicked, this,
          platform::guardedAction([this] { core::ReportPrinter::Setup(this, patientListReportHooks().Exec); }));
  // textChanged also fires for texts set by code, which is why AutoTabAtMaxLength needs its flags;
  // textEdited would report typing only.
  for (QLineEdit* e : {FromLName, ThruLName, PCN, PrimaryPayerID})
    connect(e, &QLineEdit::textChanged, this, platform::guardedAction([this, e] { AutoTabAtMaxLength(e); }));
  // QLineEdit has no signal for gaining the focus, so the application's focus change is watched
  // instead. With this dialog as context object the connection ends when the dialog is destroyed.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now == ThruLName) platform::guarded([this] { ThruLNameEnter(); });
  });
}

// Activating starts true and falls here, so a text set before the dialog is first shown cannot
// move the focus.
void TfrmPatientReportFilter::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Activating = false;
}

// Offers the lower name as the upper one, so that a single name needs typing only once. A text
// already there is kept, and the selection lets the first key replace the offer.
void TfrmPatientReportFilter::ThruLNameEnter() {
  if (!ThruLName->text().isEmpty()) return;
  // setText emits textChanged before it returns, while this edit has the focus. Without the flag a
  // long copied name could send the focus on at once.
  Prefilling = true;
  ThruLName->setText(FromLName->text());
  Prefilling = false;
  ThruLName->selectAll();
}

void TfrmPatientReportFilter::AutoTabAtMaxLength(QLineEdit* edit) {
  // The focus test keeps a change to some other edit from moving the user away from the current
  // one.
  if (Activating || Prefilling || !edit->hasFocus()) return;
  if (core::gui::ShouldAutoTab(edit)) focusNextChild();
}

PatientListRequest TfrmPatientReportFilter::Request() const {
  PatientListRequest r;
  r.FromLName = platform::toAnsi(FromLName->text());
  r.ThruLName = platform::toAnsi(ThruLName->text());
  r.PCN = platform::toAnsi(PCN->text());
  r.PrimaryPayerID = platform::toAnsi(PrimaryPayerID->text());
  // With neither of the first two buttons checked the status is Disregard, which adds no
  // condition.
  r.Active = rbActiveYes->isChecked()  ? ActiveStatus::Active
             : rbActiveNo->isChecked() ? ActiveStatus::Inactive
                                       : ActiveStatus::Disregard;
  r.SortByPCN = rbSortPatientPCN->isChecked();
  return r;
}

// ---------------------------------------------------------------------------
// The report

bool PatientRowsSource::first() {
  // Runs before the table moves, so the count is back at 0 before the first row prints.
  if (OnFirst) OnFirst();
  table_.GoTop();
  // The record is tested as well as the end of file, since a filter may leave no row to stand on.
  // next() and the check in RunPatientListReport use the same pair of tests.
  return !table_.Eof() && table_.ValidRecord();
}

bool PatientRowsSource::next() {
  table_.Skip(1);
  return !table_.Eof() && table_.ValidRecord();
}

std::string PatientRowsSource::fieldText(std::string_view field) const {
  const std::string name(field);
  // An unknown field name prints as blank and is not read from the table.
  if (table_.FieldNo(name) <= 0) return "";
  if (table_.FieldType(name) == 'D') {
    const auto date = table_.FieldAsDate(name);
    // A date of 0 stands for no date and prints as blank; other dates take the display format.
    return date == 0 ? "" : dbaccess::DateToDisplay(date);
  }
  return table_.FieldAsString(name);
}

TrepPatientList::TrepPatientList(dbaccess::TCBTable& table, const std::string& criteria, const std::string& payerID)
    : Criteria(criteria), PayerID(payerID), source_(table) {
  using platform::reports::BandType;
  using platform::reports::SystemData;
  Report.setTitle(QStringLiteral("Patient List Report"));
  Report.setDataSource(&source_);
  // The layout places the first page header before it asks for the first
  // row: the title is there from the start, the count restarts at each row walk.
  ReportBeforePrint();
  // This lambda and the expressions below capture this, so the report object must stay where it
  // was built for as long as Report is used.
  source_.OnFirst = [this] { ReportBeforePrint(); };
  // The width between the margins. The centred headings, the rules and the right-aligned print
  // time depend on it, while the columns have fixed positions.
  const double width = Report.pageSize().width() - Report.page().leftMargin - Report.page().rightMargin;
  auto& header = Report.band(BandType::pageHeader, 48);
  header.addExpression(QRectF(0, 0, width, 20), [this](const platform::reports::DataSource&) {
          return platform::fromAnsi(ReportTitle);
        })
      .withFont(Sized(14, true))
      .align(Qt::AlignHCenter | Qt::AlignTop);
  header.addExpression(QRectF(0, 24, width, 14), [this](const platform::reports::DataSource&) {
          return platform::fromAnsi(CriteriaText());
        })
      .withFont(Sized(FilterCriteriaFontSize(Criteria)))
      .align(Qt::AlignHCenter | Qt::AlignTop)
      .stretch();
  // Columns: PCN, last name, first name, birth date, payer, sex.
  const double x[] = {0, 110, 250, 360, 430, 500};
  // Each width ends 2 units before the next column starts: the first runs from 0 to 108 and the
  // second starts at 110. Change x and w together. The last column ends at 540.
  const double w[] = {108, 138, 108, 68, 68, 40};
  const char* titles[] = {"PATIENT CONROL NO.", "LAST NAME", "FIRST NAME", "BIRTH DATE", "PAYER", "SEX"};
  auto& columns = Report.band(BandType::columnHeader, 22);
  columns.addLine(QPointF(0, 1), QPointF(width, 1));
  for (int i = 0; i < 6; ++i)
    columns.addLabel(QRectF(x[i], 4, w[i], 14), QString::fromLatin1(titles[i]))
        .withFont(Sized(9, true))
        .align((i == 3 || i == 5 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
  columns.addLine(QPointF(0, 20), QPointF(width, 20));
  auto& detail = Report.band(BandType::detail, 14);
  // In the order of the first four columns, since the index also picks x and w. Payer and sex are
  // added separately below, the payer because its text is worked out from two fields.
  const char* fields[] = {"PT_PCN", "PT_L_NAME", "PT_F_NAME", "PT_DOB"};
  for (int i = 0; i < 4; ++i)
    detail.addField(QRectF(x[i], 0, w[i], 13), fields[i])
        .withFont(Sized(10))
        .align((i == 3 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
  detail.addExpression(QRectF(x[4], 0, w[4], 13), [this](const platform::reports::DataSource& row) {
          return platform::fromAnsi(
              PayerColumnText(PayerID, row.fieldText("PT_PRI_PYI"), row.fieldText("PT_PRA_PYI")));
        })
      .withFont(Sized(10));
  detail.addField(QRectF(x[5], 0, w[5], 13), "PT_SEX").withFont(Sized(10)).align(Qt::AlignHCenter | Qt::AlignTop);
  // Counts each detail band as it comes up for printing, so the total is complete only once the
  // last row is through. The summary therefore reads DetailCount through an expression and not as
  // a fixed label.
  detail.beforePrint = [this](const platform::reports::DataSource&) {
    ++DetailCount;
    return true;
  };
  auto& footer = Report.band(BandType::pageFooter, 18);
  footer.addSystemData(QRectF(0, 4, 120, 12), SystemData::pageNumber, QStringLiteral("Page ")).withFont(Sized(8));
  footer.addSystemData(QRectF(width - 220, 4, 220, 12), SystemData::dateTime, QStringLiteral("Printed: "))
      .withFont(Sized(8))
      .align(Qt::AlignRight | Qt::AlignTop);
  auto& summary = Report.band(BandType::summary, 26);
  summary.addLine(QPointF(0, 2), QPointF(width, 2));
  summary.addLabel(QRectF(0, 8, 140, 14), QStringLiteral("TOTAL PATIENTS:")).withFont(Sized(10, true));
  summary.addExpression(QRectF(140, 8, 80, 14), [this](const platform::reports::DataSource&) {
           return QString::number(DetailCount);
         })
      .withFont(Sized(10, true))
      .align(Qt::AlignRight | Qt::AlignTop);
}

// Called by the constructor and again at each row walk. Without the reset, five patients previewed
// and then printed would total 10 on paper.
void TrepPatientList::ReportBeforePrint() {
  ReportTitle = core::core().settings.ProductName + " PATIENT LIST";
  DetailCount = 0;
}

// ---------------------------------------------------------------------------
// The run

PatientListReportHooks& patientListReportHooks() {
  static PatientListReportHooks hooks;
  return hooks;
}

void RunPatientListReport(QWidget* parent) {
  const PatientListReportHooks& hooks = patientListReportHooks();
  // A printer chosen in the dialog serves this run only.
  core::ReportPrinterRun printerRun;
  PatientListQuery query;
  int choice = kPatientListCancel;
  {
    // The values are read while the dialog still exists, and the block destroys it before the
    // report starts. After a cancel the query is built too but goes unused.
    TfrmPatientReportFilter dialog(parent);
    choice = hooks.Exec ? hooks.Exec(dialog) : dialog.exec();
    query = BuildPatientListQuery(dialog.Request());
  }
  if (choice != kPatientListPreview && choice != kPatientListPrint) return;
  // The preview needs no printer; printing, from here or from the preview, does.
  const auto printerReady = [&hooks] {
    // A printer chosen in the dialog's setup passes without a further check; otherwise the default
    // check runs, with true asking it to show its error.
    if (core::ReportPrinter::Chosen()) return true;
    return hooks.CheckPrinter ? hooks.CheckPrinter(true) : core::ReportPrinter::Ready(true);
  };
  // Checked before the table is opened, so a missing printer ends the run early. A preview skips
  // this and asks only when the user prints from it.
  if (choice == kPatientListPrint && !printerReady()) return;
  core::gui::RestorePreviewGeometry(0);
  // Saves the geometry on each way out from here on: after the message for no patients, after a
  // print and after the preview. It is declared before the table and the report, so it acts after
  // both are gone.
  struct Geometry {
    ~Geometry() { core::gui::SavePreviewGeometry(0); }
  } geometry;
  dbaccess::TCBTable patientTableSet;
  patientTableSet.DataBaseName = core::kMainDataBaseName;
  patientTableSet.SetFileAlias("PATIENT");
  patientTableSet.Open();
  // Order and filter must be set before the rows are walked, because PatientRowsSource follows
  // whatever the table has current. An empty filter is not set at all, which lists every patient.
  patientTableSet.SetTag(query.Tag);
  if (!query.Filter.empty()) patientTableSet.SetFilter(query.Filter);
  TrepPatientList report(patientTableSet, query.Criteria, query.PayerID);
  // Looks for a first row before anything is generated, so an empty result gives a message and not
  // an empty report. The report's own walk goes back to the top, so this move costs it nothing.
  patientTableSet.GoTop();
  if (patientTableSet.Eof() || !patientTableSet.ValidRecord()) {
    platform::currentInteraction().message("There are no patients matching the specified filter criteria.",
                                           platform::MessageKind::warning);
    return;
  }
  // Each generation counts again from 0, printing from the preview too.
  const auto print = [&hooks](platform::reports::Report& r) {
    // Prepares afresh even after a preview, which walks the rows again.
    r.prepare();
    if (hooks.Print) return hooks.Print(r);
    // Held here so that the printer outlives the print call.
    const std::unique_ptr<QPrinter> printer = core::ReportPrinter::Make();
    return r.print(*printer);
  };
  if (choice == kPatientListPrint) {
    if (!print(report.Report))
      platform::currentInteraction().message("The report could not be printed.", platform::MessageKind::error);
    return;
  }
  // QPointer turns null when the window is deleted, so a preview that deletes itself on closing
  // leaves no dangling pointer.
  QPointer<core::gui::TFrmReportPreview> preview = new core::gui::TFrmReportPreview;
  // Both callbacks refer to the process-wide hooks, which outlive the preview.
  preview->printReport = print;
  preview->printerReady = printerReady;
  preview->setReport(&report.Report);
  // The report lives until the preview has closed; a closed window that
  // waits for its deferred deletion goes then, before the report.
  core::gui::RunPreviewUntilClosed(preview, hooks.Previewing);
}

}  // namespace reference::parties::patients
