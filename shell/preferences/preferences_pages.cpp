// The user pages of the Preferences dialog: their controls, and the copies
// between the controls and the dialog's buffers.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "core/program_command.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "shell/preferences/number_edit.h"
#include "shell/preferences/preferences_form.h"
#include "platform/qtgui/one_line_entry.h"

namespace shell {

using namespace configuration;
using platform::fromAnsi;
using platform::toAnsi;

namespace {

// This is the default length for lineEdit, used for the program paths, the Data Comm captions, the
// import preprocessor and the reader path. The width, heading and version edits pass a shorter
// limit of their own. QLineEdit applies the limit to setText as well as to typing, so it also
// bounds what storePages reads back.
constexpr int kMaxCommandLength = 255;

// The caption passes through fromAnsi, and Qt reads a single ampersand in it as a shortcut mark,
// so a literal one has to be doubled. An empty caption is allowed; chkClaimPrintSignatureDate
// starts that way and gets its text in loadPrinting.
QCheckBox* check(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QCheckBox(fromAnsi(caption), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

// The name may be empty when the caller sets it afterwards, as buildDataComm does for names that
// contain the slot number.
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = kMaxCommandLength) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaxLength(maxLength);
  platform::KeepOneLine(edit);
  return edit;
}

// Takes a QString name, unlike the other helpers, because the Data Comm buttons build theirs from
// the slot number. The caller makes the click connection.
QPushButton* ellipsis(QWidget* parent, const QString& name) {
  auto* button = new QPushButton(QStringLiteral("..."), parent);
  button->setObjectName(name);
  button->setFixedWidth(28);
  return button;
}

// Adds the choices in their given order, so item i of the list is choices[i]. selectPrinter and
// savePrinting translate between index and printer name on that basis, so the list must not be
// sorted or given extra items.
QComboBox* printerList(QWidget* parent, const char* name, const std::vector<std::string>& choices) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::fromLatin1(name));
  for (const auto& choice : choices) list->addItem(fromAnsi(choice));
  return list;
}

// The range also applies to values set by code: a stored font size of 9 put into the 10 to 12 box
// shows as 10, and savePrinting then writes 10 to the buffer.
QSpinBox* readOnlyUpDown(QWidget* parent, const char* name, int low, int high) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(low, high);
  // The arrows change it, typing does not.
  if (auto* edit = spin->findChild<QLineEdit*>()) edit->setReadOnly(true);
  spin->setMaximumWidth(60);
  return spin;
}

// A page of the dialog: its group box with the page's controls.
QGroupBox* pageGroup(QWidget* sheet, const char* title) {
  // Installs the sheet's layout, so it may run just once for a sheet, and the sheet must not have
  // a layout yet. The group comes back without one; the caller adds the column or grid that suits
  // the page.
  auto* outer = new QVBoxLayout(sheet);
  auto* group = new QGroupBox(fromAnsi(title), sheet);
  outer->addWidget(group);
  return group;
}

// Builds the institutional/professional switch that sits above a page. The two buttons are handed
// back through the reference parameters, which are the form's own members. Having the panel as
// their common parent makes them exclusive with each other and keeps them apart from other radio
// buttons on the sheet.
QWidget* kindPanel(QWidget* sheet, const char* name, QRadioButton*& ub92, const char* ub92Name,
                   const char* ub92Caption, QRadioButton*& p1500, const char* p1500Name, const char* p1500Caption) {
  auto* panel = new QWidget(sheet);
  panel->setObjectName(QString::fromLatin1(name));
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  ub92 = new QRadioButton(fromAnsi(ub92Caption), panel);
  ub92->setObjectName(QString::fromLatin1(ub92Name));
  p1500 = new QRadioButton(fromAnsi(p1500Caption), panel);
  p1500->setObjectName(QString::fromLatin1(p1500Name));
  // Institutional is the starting choice, in step with importShownInstitutional_ and
  // printingShownInstitutional_, which both start as true. Changing one without the other would
  // make the switch disagree with the buffer that gets saved.
  ub92->setChecked(true);
  row->addWidget(ub92);
  row->addWidget(p1500);
  row->addStretch();
  return panel;
}

// A page of one claim kind at a time: the kind panel over the page's group.
QGroupBox* kindPageGroup(QWidget* sheet, QWidget* panel, const char* title) {
  // Like pageGroup, this gives the sheet its one layout. The stretch of 1 lets the group take the
  // spare height while the panel keeps its natural size.
  auto* outer = new QVBoxLayout(sheet);
  outer->addWidget(panel);
  auto* group = new QGroupBox(fromAnsi(title), sheet);
  outer->addWidget(group, 1);
  return group;
}

// A box that depends on the one above it, set in under it.
QHBoxLayout* indented(QWidget* box) {
  // The row has no parent until the caller adds it to a page's layout, which then takes ownership
  // of it. The box keeps the parent it was made with.
  auto* row = new QHBoxLayout;
  row->addSpacing(20);
  row->addWidget(box, 1);
  return row;
}

// Pass the same vector the list was filled from. The stored name is turned into a position in that
// vector, and a different order would select another printer.
void selectPrinter(QComboBox* list, const std::vector<std::string>& choices, const std::string& stored) {
  list->setCurrentIndex(PrinterChoiceIndex(choices, stored));
}

}  // namespace

// ---- General ----

void TfrmOrbConfig::buildGeneral() {
  // One index ties together the option table, generalBoxes and state_.general, and storePages
  // relies on the same order when it copies the boxes back. Unlike Claim Import and Printing, this
  // page is filled here, once, as it has no separate values for the two claim kinds.
  auto* group = pageGroup(sheets[kPageGeneral], " General Preferences ");
  auto* col = new QVBoxLayout(group);
  col->setSpacing(2);
  const auto& options = GeneralOptions();
  for (std::size_t i = 0; i < options.size(); ++i) {
    generalBoxes[i] = check(group, options[i].control, options[i].caption);
    generalBoxes[i]->setChecked(state_.general[i]);
    // A disabled box still shows its value, and storePages reads it like the others, so an option
    // the user may not change goes back into the buffer as it came.
    generalBoxes[i]->setEnabled(GeneralOptionEnabled(settings(), static_cast<int>(i)));
    col->addWidget(generalBoxes[i]);
  }
  col->addStretch();
}

// ---- Claim List ----

void TfrmOrbConfig::buildClaimList() {
  // Creates the controls and leaves both lists and the two edits empty. It must run before any
  // code that uses the page's member pointers, which are null until then.
  QWidget* sheet = sheets[kPageClaimList];
  auto* outer = new QVBoxLayout(sheet);
  outer->addWidget(kindPanel(sheet, "PanelClaimListSelection", rbClaimListSelectUB92, "rbClaimListSelectUB92",
                             "Institutional Claim List", rbClaimListSelect1500, "rbClaimListSelect1500",
                             "Professional Claim List"));
  TabControlClaimFieldList = new QTabBar(sheet);
  TabControlClaimFieldList->setObjectName(QStringLiteral("TabControlClaimFieldList"));
  // Tabs are added in view order, so the tab index is the view number itself: the tab at index 0
  // carries ClaimListTabCaption(0). Inserting or reordering tabs would break that match.
  for (int v = 0; v < kClaimListViewCount; ++v) TabControlClaimFieldList->addTab(fromAnsi(ClaimListTabCaption(v)));
  outer->addWidget(TabControlClaimFieldList);

  // The caption writes its ampersand doubled, as a group title wants it.
  grpClaimFieldList = new QGroupBox(fromAnsi(ClaimListGroupCaption(kPreTransmitView)), sheet);
  grpClaimFieldList->setObjectName(QStringLiteral("grpClaimFieldList"));
  outer->addWidget(grpClaimFieldList, 1);
  auto* grid = new QGridLayout(grpClaimFieldList);

  AvailableFieldsList = new QListWidget(grpClaimFieldList);
  AvailableFieldsList->setObjectName(QStringLiteral("AvailableFieldsList"));
  SelectedFieldsList = new QListWidget(grpClaimFieldList);
  SelectedFieldsList->setObjectName(QStringLiteral("SelectedFieldsList"));
  auto* availableLabel = new QLabel(QStringLiteral("&Available Fields"), grpClaimFieldList);
  // The buddy makes the label's shortcut move the focus to the list: Alt+A goes to the available
  // fields and, through the next label, Alt+S to the selected ones. The same is done for the width
  // and heading edits below.
  availableLabel->setBuddy(AvailableFieldsList);
  auto* selectedLabel = new QLabel(QStringLiteral("&Selected Fields"), grpClaimFieldList);
  selectedLabel->setBuddy(SelectedFieldsList);

  BtnAddFields = new QPushButton(QStringLiteral(">"), grpClaimFieldList);
  BtnAddFields->setObjectName(QStringLiteral("BtnAddFields"));
  BtnRemoveFields = new QPushButton(QStringLiteral("<"), grpClaimFieldList);
  BtnRemoveFields->setObjectName(QStringLiteral("BtnRemoveFields"));
  for (QPushButton* b : {BtnAddFields, BtnRemoveFields}) b->setFixedWidth(32);
  // A stretch above and below the buttons keeps them in the middle of the lists' height, whatever
  // size the dialog takes. The up and down buttons are centred in the same way.
  auto* moveButtons = new QVBoxLayout;
  moveButtons->addStretch();
  moveButtons->addWidget(BtnAddFields);
  moveButtons->addWidget(BtnRemoveFields);
  moveButtons->addStretch();

  BtnFieldUp = new QToolButton(grpClaimFieldList);
  BtnFieldUp->setObjectName(QStringLiteral("BtnFieldUp"));
  BtnFieldUp->setArrowType(Qt::UpArrow);
  BtnFieldDown = new QToolButton(grpClaimFieldList);
  BtnFieldDown->setObjectName(QStringLiteral("BtnFieldDown"));
  BtnFieldDown->setArrowType(Qt::DownArrow);
  auto* orderButtons = new QVBoxLayout;
  orderButtons->addStretch();
  orderButtons->addWidget(BtnFieldUp);
  orderButtons->addWidget(BtnFieldDown);
  orderButtons->addStretch();

  // Three characters bound the width at 999 when digits are typed. This sets a length and no more;
  // it does not check that the text is a number.
  FieldWidth = lineEdit(grpClaimFieldList, "FieldWidth", 3);
  FieldWidth->setMaximumWidth(50);
  FieldHeading = lineEdit(grpClaimFieldList, "FieldHeading", 40);
  auto* widthLabel = new QLabel(QStringLiteral("&Width:"), grpClaimFieldList);
  widthLabel->setBuddy(FieldWidth);
  auto* headingLabel = new QLabel(QStringLiteral("&Heading:"), grpClaimFieldList);
  headingLabel->setBuddy(FieldHeading);
  auto* edits = new QHBoxLayout;
  edits->addWidget(widthLabel);
  edits->addWidget(FieldWidth);
  edits->addSpacing(12);
  edits->addWidget(headingLabel);
  edits->addWidget(FieldHeading, 1);

  // The grid has four columns: available fields, add and remove, selected fields, up and down. The
  // width and heading row spans all four, since it applies to neither list's column alone.
  grid->addWidget(availableLabel, 0, 0);
  grid->addWidget(selectedLabel, 0, 2);
  grid->addWidget(AvailableFieldsList, 1, 0);
  grid->addLayout(moveButtons, 1, 1);
  grid->addWidget(SelectedFieldsList, 1, 2);
  grid->addLayout(orderButtons, 1, 3);
  grid->addLayout(edits, 2, 0, 1, 4);
}

// ---- Claim Import ----

void TfrmOrbConfig::buildClaimImport() {
  // One set of controls serves both claim kinds. They are created without values here;
  // loadClaimImport fills them from one kind's buffer and saveClaimImport copies them back, so a
  // change of kind has to save the shown kind before it loads the other.
  QWidget* sheet = sheets[kPageClaimImport];
  auto* group = kindPageGroup(sheet,
                              kindPanel(sheet, "PanelClaimImportSelection", rbClaimImportSelectUB92,
                                        "rbClaimImportSelectUB92", "Institutional Claim Import",
                                        rbClaimImportSelect1500, "rbClaimImportSelect1500",
                                        "Professional Claim Import"),
                              " Claim Import Preferences ");
  auto* col = new QVBoxLayout(group);
  // This box is the parent of the three method buttons, which makes them exclusive among
  // themselves and leaves the kind buttons in the panel above unaffected.
  auto* methods = new QGroupBox(QStringLiteral(" Claim Import Processing Method "), group);
  auto* methodCol = new QVBoxLayout(methods);
  rbClaimImportPrintmorph =
      new QRadioButton(QStringLiteral("Import claims from print file using standard Printmorph mapping technique"),
                       methods);
  rbClaimImportPrintmorph->setObjectName(QStringLiteral("rbClaimImportPrintmorph"));
  rbClaimImportDelimited = new QRadioButton(
      QStringLiteral("Import claims directly from pre-built file in intermediate delimited format"), methods);
  rbClaimImportDelimited->setObjectName(QStringLiteral("rbClaimImportDelimited"));
  rbClaimImportEMC =
      new QRadioButton(QStringLiteral("Import claims from file in  Electronic Media Claims (EMC) format"), methods);
  rbClaimImportEMC->setObjectName(QStringLiteral("rbClaimImportEMC"));
  for (QRadioButton* b : {rbClaimImportPrintmorph, rbClaimImportDelimited, rbClaimImportEMC}) methodCol->addWidget(b);
  auto* versionRow = new QHBoxLayout;
  auto* versionLabel = new QLabel(QStringLiteral("Version:"), methods);
  // Though hidden below, this edit is where the version is held between loadClaimImport and
  // saveClaimImport. Removing it would mean that saving needs another source for EmcVersion. Its
  // limit of ten characters applies to the loaded text too.
  ClaimImportEMCVersionEdit = lineEdit(methods, "ClaimImportEMCVersionEdit", 10);
  versionRow->addWidget(versionLabel);
  versionRow->addWidget(ClaimImportEMCVersionEdit);
  versionRow->addStretch();
  methodCol->addLayout(versionRow);
  // The version is carried through unchanged; nobody edits it here.
  versionLabel->hide();
  ClaimImportEMCVersionEdit->hide();
  col->addWidget(methods);

  col->addWidget(new QLabel(QStringLiteral("Claim Import Preprocessor (leave blank for none):"), group));
  auto* preRow = new QHBoxLayout;
  ClaimImportPreprocessorEdit = lineEdit(group, "ClaimImportPreprocessorEdit");
  BtnClaimImportPreprocessor = ellipsis(group, QStringLiteral("BtnClaimImportPreprocessor"));
  preRow->addWidget(ClaimImportPreprocessorEdit, 1);
  preRow->addWidget(BtnClaimImportPreprocessor);
  col->addLayout(preRow);
  col->addStretch();
}

// Overwrites the controls without saving what they show, so unsaved edits of the kind on display
// are lost unless saveClaimImport ran first. Method 0 selects Printmorph, 1 selects delimited, and
// any other value falls to EMC.
void TfrmOrbConfig::loadClaimImport(bool inst) {
  loading_ = true;
  // Index 0 holds the institutional values and index 1 the professional ones. saveClaimImport,
  // loadPrinting and savePrinting use the same order.
  const ClaimImportBuffer& b = state_.claimImport[inst ? 0 : 1];
  (b.Method == 0 ? rbClaimImportPrintmorph : b.Method == 1 ? rbClaimImportDelimited : rbClaimImportEMC)
      ->setChecked(true);
  ClaimImportEMCVersionEdit->setText(fromAnsi(b.EmcVersion));
  ClaimImportPreprocessorEdit->setText(fromAnsi(b.Preprocessor));
  const bool methodOverride = ClaimImportMethodEnabled(settings(), inst);
  for (QRadioButton* r : {rbClaimImportPrintmorph, rbClaimImportDelimited, rbClaimImportEMC}) {
    // Disabling the buttons leaves the checked one checked, so a method the user may not change is
    // still read back correctly by saveClaimImport.
    r->setEnabled(methodOverride);
  }
  const bool preOverride = ClaimImportPreprocessorEnabled(settings(), inst);
  ClaimImportPreprocessorEdit->setEnabled(preOverride);
  BtnClaimImportPreprocessor->setEnabled(preOverride);
  // Records whose values the controls now hold. storePages passes this to saveClaimImport; if it
  // were out of date, one kind's settings would be written into the other kind's buffer.
  importShownInstitutional_ = inst;
  loading_ = false;
}

// Pass the kind that was last loaded, because the controls themselves do not say whose values they
// show.
void TfrmOrbConfig::saveClaimImport(bool inst) {
  ClaimImportBuffer& b = state_.claimImport[inst ? 0 : 1];
  // The reverse of the choice in loadClaimImport, with EMC as the remaining case. A buffer that
  // came in with Method 5, for example, is shown as EMC and is saved as 2.
  b.Method = rbClaimImportPrintmorph->isChecked() ? 0 : rbClaimImportDelimited->isChecked() ? 1 : 2;
  b.EmcVersion = toAnsi(ClaimImportEMCVersionEdit->text());
  b.Preprocessor = toAnsi(ClaimImportPreprocessorEdit->text());
}

// ---- Printing ----

void TfrmOrbConfig::buildPrinting() {
  // As on the Claim Import page, the controls are shared by both claim kinds and get their values
  // later, from loadPrinting. printerChoices_ must already be filled, because the four printer
  // lists copy it while they are built.
  QWidget* sheet = sheets[kPagePrinting];
  auto* group = kindPageGroup(sheet,
                              kindPanel(sheet, "PanelReportsSelection", rbReportOptionsSelectUB92,
                                        "rbReportOptionsSelectUB92", "Institutional Printing Options",
                                        rbReportOptionsSelect1500, "rbReportOptionsSelect1500",
                                        "Professional Printing Options"),
                              " Printing Preferences ");
  auto* groupCol = new QVBoxLayout(group);
  PageControlReports = new QTabWidget(group);
  PageControlReports->setObjectName(QStringLiteral("PageControlReports"));
  groupCol->addWidget(PageControlReports);

  // Adds an empty page to the tab widget and returns it. The order of the calls is the order of
  // the tabs: Import, Process, Prepare, Claim Form.
  auto sub = [&](const char* name, const char* caption) {
    auto* page = new QWidget(PageControlReports);
    page->setObjectName(QString::fromLatin1(name));
    PageControlReports->addTab(page, QString::fromLatin1(caption));
    return page;
  };
  // Writes the new list into the form's member through the reference, so the member is valid as
  // soon as the call returns. Label and list take columns 0 and 1 of the given row.
  auto printerRow = [&](QWidget* page, QGridLayout* grid, int row, const char* label, QComboBox*& list,
                        const char* name) {
    list = printerList(page, name, printerChoices_);
    grid->addWidget(new QLabel(QString::fromLatin1(label), page), row, 0);
    grid->addWidget(list, row, 1);
  };
  // A report's page opens with its automatic-print box, the error report
  // box that depends on it, and the report's printer; `rest` adds the
  // report's own controls from row 3 on (made before the printer list, which
  // keeps them ahead of it in the tab order).
  struct ReportPageText {
    // The calls below fill these fields by position. They all have the same type, so two texts
    // given in the wrong order would still compile and end up on the wrong control.
    const char* tab;
    const char* caption;
    const char* autoName;
    const char* autoCaption;
    const char* errorName;
    const char* errorCaption;
    const char* printerLabel;
    const char* printerName;
  };
  auto reportPage = [&](const ReportPageText& t, QCheckBox*& autoPrint, QCheckBox*& errorReport,
                        QComboBox*& printer, auto rest) {
    QWidget* page = sub(t.tab, t.caption);
    auto* grid = new QGridLayout(page);
    autoPrint = check(page, t.autoName, t.autoCaption);
    errorReport = check(page, t.errorName, t.errorCaption);
    rest(page, grid);
    grid->addWidget(autoPrint, 0, 0, 1, 2);
    // The error report box is set in because it depends on the automatic-print box. The dependence
    // itself lies in refreshPrintingDependents, which has a pair for each of the three reports.
    grid->addLayout(indented(errorReport), 1, 0, 1, 2);
    printerRow(page, grid, 2, t.printerLabel, printer, t.printerName);
    grid->setColumnStretch(1, 1);
  };

  reportPage({"tabReportsImport", "Import", "chkAutoPrintImportReport",
              "Automatically print claim import reports on completion", "chkPrintImportErrorReport",
              "Print claim import rejection report even when all claims accepted", "Import Report Printer:",
              "cbImportReportPrinter"},
             chkAutoPrintImportReport, chkPrintImportErrorReport, cbImportReportPrinter,
             [&](QWidget* page, QGridLayout* grid) {
               chkPrintImportSortByLobPayer = check(page, "chkPrintImportSortByLobPayer",
                                                    "Sort and subtotal claim import report by LOB and Payer ID");
               chkPrintImportPageBreakOnLobPayer = check(page, "chkPrintImportPageBreakOnLobPayer",
                                                         "Report claims for each LOB/Payer on a separate page");
               grid->addWidget(chkPrintImportSortByLobPayer, 3, 0, 1, 2);
               // Set in because it depends on the sort box above it: it is enabled while that box
               // is checked. The pair is the last one in refreshPrintingDependents.
               grid->addLayout(indented(chkPrintImportPageBreakOnLobPayer), 4, 0, 1, 2);
               // The empty row after the last control takes the spare height, so the controls stay
               // together at the top. When a control is added, this row number has to move down
               // with it.
               grid->setRowStretch(5, 1);
             });
  reportPage({"tabReportsProcess", "Process", "chkAutoPrintProcessReport",
              "Automatically print claim process reports on completion", "chkPrintProcessErrorReport",
              "Print claim process error report even when no errors exist", "Process Report Printer:",
              "cbProcessReportPrinter"},
             chkAutoPrintProcessReport, chkPrintProcessErrorReport, cbProcessReportPrinter,
             [&](QWidget* page, QGridLayout* grid) {
               MaxProcessErrorsEdit = new NumberEdit(kMaxProcessErrorsRange.low, kMaxProcessErrorsRange.high, page);
               MaxProcessErrorsEdit->setObjectName(QStringLiteral("MaxProcessErrorsEdit"));
               // The length limit goes on the inner edit, apart from the range given to the
               // constructor. The buffer keeps this value as text, so savePrinting passes on what
               // the control returns without turning it into a number.
               MaxProcessErrorsEdit->edit()->setMaxLength(3);
               chkIncludeProcessErrorReportDetails =
                   check(page, "chkIncludeProcessErrorReportDetails",
                         "Include error details on process error report (can be overridden)");
               grid->addWidget(
                   new QLabel(QStringLiteral("Maximum number of process errors reported per claim:"), page), 3, 0);
               grid->addWidget(MaxProcessErrorsEdit, 3, 1);
               grid->addWidget(chkIncludeProcessErrorReportDetails, 4, 0, 1, 2);
               grid->setRowStretch(5, 1);
             });
  reportPage({"tabReportsPrepare", "Prepare", "chkAutoPrintPrepareReport",
              "Automatically print claim prepare reports on completion", "chkPrintPrepareErrorReport",
              "Print claim prepare error report even when no errors exist", "Prepare Report Printer:",
              "cbPrepareReportPrinter"},
             chkAutoPrintPrepareReport, chkPrintPrepareErrorReport, cbPrepareReportPrinter,
             [&](QWidget* page, QGridLayout* grid) {
               chkPrintPreparePageBreakOnLobPayer = check(page, "chkPrintPreparePageBreakOnLobPayer",
                                                          "Report claims for each LOB/Payer on a separate page");
               // Not set in, and with no pair in refreshPrintingDependents: on this report the
               // page break box can be used whatever the other boxes say. The similar box on the
               // Import page does depend on another.
               grid->addWidget(chkPrintPreparePageBreakOnLobPayer, 3, 0, 1, 2);
               grid->setRowStretch(4, 1);
             });
  {  // Claim Form
    // Built by hand instead of through reportPage, since this page has no automatic-print or error
    // report box and its printer goes in row 0.
    QWidget* page = sub("tabReportsClaimForm", "Claim Form");
    auto* grid = new QGridLayout(page);
    grid->setVerticalSpacing(2);
    printerRow(page, grid, 0, "Default Printer:", cbClaimPrintPrinter, "cbClaimPrintPrinter");
    // A parent of their own makes the two method buttons an exclusive pair. savePrinting relies on
    // this: it reads the pre-printed button alone and takes unchecked to mean overlay.
    auto* methods = new QWidget(page);
    auto* methodRow = new QHBoxLayout(methods);
    methodRow->setContentsMargins(0, 0, 0, 0);
    rbClaimPrintMethodPrePrinted = new QRadioButton(QStringLiteral("Pre-printed Forms"), methods);
    rbClaimPrintMethodPrePrinted->setObjectName(QStringLiteral("rbClaimPrintMethodPrePrinted"));
    rbClaimPrintMethodOverlayed = new QRadioButton(QStringLiteral("Image Overlay (requires the PDF reader)"), methods);
    rbClaimPrintMethodOverlayed->setObjectName(QStringLiteral("rbClaimPrintMethodOverlayed"));
    methodRow->addWidget(rbClaimPrintMethodPrePrinted);
    methodRow->addWidget(rbClaimPrintMethodOverlayed);
    methodRow->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Default Method:"), page), 1, 0);
    grid->addWidget(methods, 1, 1);

    auto* options = new QGroupBox(QStringLiteral(" Pre-printed Claim Form Options "), page);
    auto* optionsRow = new QHBoxLayout(options);
    // The margins count hundredths of an inch, so 25 is a quarter of an inch and the top of the
    // range, 99, is just under one inch.
    ClaimPrintMarginTopEdit = readOnlyUpDown(options, "ClaimPrintMarginTopEdit", 0, 99);
    ClaimPrintMarginLeftEdit = readOnlyUpDown(options, "ClaimPrintMarginLeftEdit", 0, 99);
    ClaimPrintFontSizeEdit = readOnlyUpDown(options, "ClaimPrintFontSizeEdit", 10, 12);
    optionsRow->addWidget(new QLabel(QStringLiteral("Margin Adjustments (1/100 inch):"), options));
    optionsRow->addWidget(new QLabel(QStringLiteral("Top:"), options));
    optionsRow->addWidget(ClaimPrintMarginTopEdit);
    optionsRow->addWidget(new QLabel(QStringLiteral("Left:"), options));
    optionsRow->addWidget(ClaimPrintMarginLeftEdit);
    optionsRow->addSpacing(12);
    optionsRow->addWidget(new QLabel(QStringLiteral("Font Size:"), options));
    optionsRow->addWidget(ClaimPrintFontSizeEdit);
    optionsRow->addStretch();
    grid->addWidget(options, 2, 0, 1, 2);

    // The caption is left empty because it depends on both the claim kind and the form version.
    // loadPrinting sets it, and cbClaimPrintFormVersionChange updates it when another version is
    // chosen.
    chkClaimPrintSignatureDate = check(page, "chkClaimPrintSignatureDate", "");
    chkClaimPrintShowDecimal = check(page, "chkClaimPrintShowDecimal", "Print decimal point on all dollar amount fields");
    chkClaimPrintEnableDoubleLineCount = check(page, "chkClaimPrintEnableDoubleLineCount",
                                               "Print line items using single spacing when appropriate");
    grid->addWidget(chkClaimPrintSignatureDate, 3, 0, 1, 2);
    grid->addWidget(chkClaimPrintShowDecimal, 4, 0, 1, 2);
    grid->addWidget(chkClaimPrintEnableDoubleLineCount, 5, 0, 1, 2);
    auto* payer = new QWidget(page);
    auto* payerRow = new QHBoxLayout(payer);
    payerRow->setContentsMargins(0, 0, 0, 0);
    chkClaimPrintIncludePayerSource = check(payer, "chkClaimPrintIncludePayerSource", "Payer Source Code");
    chkClaimPrintIncludePayerID = check(payer, "chkClaimPrintIncludePayerID", "Payer ID");
    payerRow->addWidget(chkClaimPrintIncludePayerSource);
    payerRow->addWidget(chkClaimPrintIncludePayerID);
    payerRow->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("Print with Payer Description:"), page), 6, 0);
    grid->addWidget(payer, 6, 1);
    chkClaimPrintIncludeAttachments = check(page, "chkClaimPrintIncludeAttachments",
                                            "Print claim attachments by default (can be overridden)");
    chkClaimPrintGroupAttachmentsAtEnd =
        check(page, "chkClaimPrintGroupAttachmentsAtEnd",
              "Print all claim attachments at the end of multiple-claim print run when appropriate");
    grid->addWidget(chkClaimPrintIncludeAttachments, 7, 0, 1, 2);
    grid->addWidget(chkClaimPrintGroupAttachmentsAtEnd, 8, 0, 1, 2);
    // Stays empty here, as the versions on offer differ by claim kind; loadPrinting clears and
    // refills it at each load.
    cbClaimPrintFormVersion = new QComboBox(page);
    cbClaimPrintFormVersion->setObjectName(QStringLiteral("cbClaimPrintFormVersion"));
    grid->addWidget(new QLabel(QStringLiteral("Default Form Version:"), page), 9, 0);
    grid->addWidget(cbClaimPrintFormVersion, 9, 1);
    grid->setRowStretch(10, 1);
    grid->setColumnStretch(1, 1);
  }
  PageControlReports->setCurrentIndex(0);
}

namespace {

// The printing controls that show one buffer field each.
template <class Control, class Field>
struct PrintingControl {
  // Pairs a form member with the buffer field it shows. Both are pointers to members, so the
  // tables below can be constants: the form and the buffer are supplied at use, and by then the
  // controls must exist.
  Control* TfrmOrbConfig::*control;
  // The field type is part of the template, so pairing a check box with a field that is not a bool
  // fails to compile.
  Field PrintingBuffer::*field;
};

// loadPrinting and savePrinting both run over these tables, so a box entered here is loaded and
// saved with no further code. The error limit, the print method and the form version need special
// handling and are written out in both methods.
constexpr PrintingControl<QCheckBox, bool> kPrintingBoxes[] = {
    {&TfrmOrbConfig::chkAutoPrintImportReport, &PrintingBuffer::AutoPrintImportReport},
    {&TfrmOrbConfig::chkPrintImportErrorReport, &PrintingBuffer::PrintImportErrorReport},
    {&TfrmOrbConfig::chkPrintImportSortByLobPayer, &PrintingBuffer::ImportSortByLobPayer},
    {&TfrmOrbConfig::chkPrintImportPageBreakOnLobPayer, &PrintingBuffer::ImportForceLobPayerPageBreak},
    {&TfrmOrbConfig::chkAutoPrintProcessReport, &PrintingBuffer::AutoPrintProcessReport},
    {&TfrmOrbConfig::chkPrintProcessErrorReport, &PrintingBuffer::PrintProcessErrorReport},
    {&TfrmOrbConfig::chkIncludeProcessErrorReportDetails, &PrintingBuffer::IncludeProcessErrorReportDetails},
    {&TfrmOrbConfig::chkAutoPrintPrepareReport, &PrintingBuffer::AutoPrintPrepareReport},
    {&TfrmOrbConfig::chkPrintPrepareErrorReport, &PrintingBuffer::PrintPrepareErrorReport},
    {&TfrmOrbConfig::chkPrintPreparePageBreakOnLobPayer, &PrintingBuffer::PrepareForceLobPayerPageBreak},
    {&TfrmOrbConfig::chkClaimPrintSignatureDate, &PrintingBuffer::SignatureDate},
    {&TfrmOrbConfig::chkClaimPrintShowDecimal, &PrintingBuffer::ShowDecimal},
    {&TfrmOrbConfig::chkClaimPrintEnableDoubleLineCount, &PrintingBuffer::EnableDoubleLineCount},
    {&TfrmOrbConfig::chkClaimPrintIncludePayerSource, &PrintingBuffer::IncludePayerSource},
    {&TfrmOrbConfig::chkClaimPrintIncludePayerID, &PrintingBuffer::IncludePayerID},
    {&TfrmOrbConfig::chkClaimPrintIncludeAttachments, &PrintingBuffer::IncludeAttachments},
    {&TfrmOrbConfig::chkClaimPrintGroupAttachmentsAtEnd, &PrintingBuffer::GroupAttachmentsAtEnd},
};

// The control holds an index while the buffer holds a printer name. selectPrinter converts on
// loading and PrinterChoiceToStore on saving, both by way of printerChoices_.
constexpr PrintingControl<QComboBox, std::string> kPrintingPrinters[] = {
    {&TfrmOrbConfig::cbImportReportPrinter, &PrintingBuffer::ImportReportPrinter},
    {&TfrmOrbConfig::cbProcessReportPrinter, &PrintingBuffer::ProcessReportPrinter},
    {&TfrmOrbConfig::cbPrepareReportPrinter, &PrintingBuffer::PrepareReportPrinter},
    {&TfrmOrbConfig::cbClaimPrintPrinter, &PrintingBuffer::ClaimPrintPrinter},
};

constexpr PrintingControl<QSpinBox, int> kPrintingNumbers[] = {
    {&TfrmOrbConfig::ClaimPrintMarginTopEdit, &PrintingBuffer::MarginTop},
    {&TfrmOrbConfig::ClaimPrintMarginLeftEdit, &PrintingBuffer::MarginLeft},
    {&TfrmOrbConfig::ClaimPrintFontSizeEdit, &PrintingBuffer::FontSize},
};

}  // namespace

// Shows one kind's buffer in the shared controls. It does not save the values on display, so
// savePrinting for the kind shown must come first if they are to be kept.
void TfrmOrbConfig::loadPrinting(bool inst) {
  // rbClaimPrintMethodOverlayedClick and cbClaimPrintFormVersionChange return at once while this
  // flag is up. Without it, changes made by the code below could act like the user's own, for
  // instance by raising the reader warning on a mere change of kind.
  loading_ = true;
  const PrintingBuffer& b = state_.printing[inst ? 0 : 1];
  for (const auto& [box, field] : kPrintingBoxes) (this->*box)->setChecked(b.*field);
  for (const auto& [list, field] : kPrintingPrinters) selectPrinter(this->*list, printerChoices_, b.*field);
  for (const auto& [spin, field] : kPrintingNumbers) (this->*spin)->setValue(b.*field);
  MaxProcessErrorsEdit->setText(fromAnsi(b.MaxProcessErrorsText));
  (b.PreprintedMethod ? rbClaimPrintMethodPrePrinted : rbClaimPrintMethodOverlayed)->setChecked(true);
  // Shown for professional claims only.
  chkClaimPrintEnableDoubleLineCount->setVisible(!inst);
  // Hiding does not change a box's value. For institutional claims these boxes are still loaded
  // and saved through the table, so their stored settings survive although the user cannot see
  // them.
  chkClaimPrintIncludeAttachments->setVisible(!inst);
  chkClaimPrintGroupAttachmentsAtEnd->setVisible(!inst);

  // The old entries must go first, or the versions of the two kinds would pile up in one list and
  // the index would no longer match the version.
  cbClaimPrintFormVersion->clear();
  for (const auto& entry : FormVersionEntries(inst)) cbClaimPrintFormVersion->addItem(fromAnsi(entry.text));
  // Must follow the filling loop, since a combo box cannot select an entry it does not have yet.
  // FormVersionIndex turns the stored version into a position, and FormVersionToStore turns it
  // back in savePrinting.
  cbClaimPrintFormVersion->setCurrentIndex(FormVersionIndex(inst, b.FormVersion));
  cbClaimPrintFormVersion->setEnabled(FormVersionListEnabled(settings(), inst));
  printingShownInstitutional_ = inst;
  chkClaimPrintSignatureDate->setText(fromAnsi(
      SignatureDateCaption(inst, FormVersionToStore(inst, cbClaimPrintFormVersion->currentIndex()))));

  // With null arguments no pair matches, so boxes are enabled or disabled and no check is removed.
  // For example, with automatic import reports off and the rejection report on, the second box
  // shows checked but disabled, and saving keeps it on.
  refreshPrintingDependents(nullptr, nullptr);
  loading_ = false;
}

// Copies the shared controls into the buffer of the given kind. Pass the kind last loaded, as
// storePages does with printingShownInstitutional_.
void TfrmOrbConfig::savePrinting(bool inst) {
  PrintingBuffer& b = state_.printing[inst ? 0 : 1];
  for (const auto& [box, field] : kPrintingBoxes) b.*field = (this->*box)->isChecked();
  for (const auto& [list, field] : kPrintingPrinters) {
    b.*field = PrinterChoiceToStore(printerChoices_, (this->*list)->currentIndex());
  }
  for (const auto& [spin, field] : kPrintingNumbers) b.*field = (this->*spin)->value();
  b.MaxProcessErrorsText = toAnsi(MaxProcessErrorsEdit->text());
  b.PreprintedMethod = rbClaimPrintMethodPrePrinted->isChecked();
  // The position has a meaning only within the list filled for the same kind. Using the other kind
  // here could turn the same index into a different version.
  b.FormVersion = FormVersionToStore(inst, cbClaimPrintFormVersion->currentIndex());
}

// With `governing` set (a click on it), a dependent box that becomes disabled
// is unchecked; without, only the enabling follows the governing boxes.
void TfrmOrbConfig::refreshPrintingDependents(QCheckBox* governing, QCheckBox* dependent) {
  // Each pair is a governing box followed by the box that depends on it. A new dependence between
  // printing boxes needs a line here to have its enabling follow.
  const std::pair<QCheckBox*, QCheckBox*> pairs[] = {
      {chkAutoPrintImportReport, chkPrintImportErrorReport},
      {chkAutoPrintProcessReport, chkPrintProcessErrorReport},
      {chkAutoPrintPrepareReport, chkPrintPrepareErrorReport},
      {chkPrintImportSortByLobPayer, chkPrintImportPageBreakOnLobPayer},
  };
  for (const auto& [gov, dep] : pairs) {
    // Enabling is refreshed for the four pairs on every call, whichever box was clicked, so it
    // follows from the current checks and not from earlier calls.
    dep->setEnabled(gov->isChecked());
    // Unchecks just the pair that was clicked. If the user clears automatic process reports, the
    // process error report box is cleared with it, while a disabled but checked box of another
    // report keeps its value.
    if (gov == governing && dep == dependent && !gov->isChecked()) dep->setChecked(false);
  }
}

void TfrmOrbConfig::rbClaimPrintMethodOverlayedClick() {
  // Does nothing before the first activation or while values are being loaded, so opening the
  // dialog with overlay already stored brings up no message. The last test covers a call made when
  // the button has just been switched off.
  if (firstActivationPending_ || loading_ || !rbClaimPrintMethodOverlayed->isChecked()) return;
  // Reads the edit on the Misc page and not the buffer, so a path entered in this session counts
  // before it is stored. buildMisc must have run by this point.
  const std::string reader = toAnsi(AcrobatReader->text());
  auto& ui = platform::currentInteraction();
  if (reader.empty()) {
    ui.message(OverlayWithoutReaderWarning(settings()), platform::MessageKind::warning);
    // Without a reader path the choice is undone. Checking this button unchecks overlay, so if the
    // change calls this method again, it returns at the first test and the message is not
    // repeated.
    rbClaimPrintMethodPrePrinted->setChecked(true);
    return;
  }
  std::string found;
  core::FindAcrobatReader(*context_.core, reader, true, settings().AcrobatAllowVersion301, found);
  // An empty result leads to a warning, but overlay stays selected. Only an empty path, above,
  // puts the choice back to pre-printed forms.
  if (found.empty()) ui.message(OverlayOldReaderWarning(settings()), platform::MessageKind::warning);
}

void TfrmOrbConfig::cbClaimPrintFormVersionChange() {
  // During a load the list is emptied and refilled, so its index passes through values that mean
  // nothing. loadPrinting sets the caption itself once the right version is selected.
  if (loading_) return;
  const bool inst = printingShownInstitutional_;
  chkClaimPrintSignatureDate->setText(
      fromAnsi(SignatureDateCaption(inst, FormVersionToStore(inst, cbClaimPrintFormVersion->currentIndex()))));
}

// ---- Data Comm ----

void TfrmOrbConfig::buildDataComm() {
  // Builds and fills the tabs in one pass. Slots the user may not see or change are built as well,
  // so storePages can read each slot without asking whether it is shown.
  auto* group = pageGroup(sheets[kPageDataComm], " Data Communication Configuration ");
  auto* col = new QVBoxLayout(group);
  PageControlDataComm = new QTabWidget(group);
  PageControlDataComm->setObjectName(QStringLiteral("PageControlDataComm"));
  col->addWidget(PageControlDataComm);
  const core::Settings& s = settings();
  // Holds the tab index of the first slot shown; -1 means that none has been found yet.
  int firstShown = -1;
  for (int n = 1; n <= core::kDataCommSlotCount; ++n) {
    // Slots count from 1 in names, captions and the rule functions, but from 0 in the arrays and
    // tab positions. Slot 1 is thus tabDCOption1 with its edits at index 0.
    const auto i = static_cast<std::size_t>(n - 1);
    auto* tab = new QWidget(PageControlDataComm);
    tab->setObjectName(QStringLiteral("tabDCOption%1").arg(n));
    auto* grid = new QGridLayout(tab);
    // The helper takes a fixed name, so it gets an empty one here and the numbered name is set on
    // the next line.
    cbeDName[i] = lineEdit(tab, "");
    cbeDName[i]->setObjectName(QStringLiteral("cbeD%1Name").arg(n));
    cbeDPath[i] = lineEdit(tab, "");
    cbeDPath[i]->setObjectName(QStringLiteral("cbeD%1Path").arg(n));
    BtnOpenDC[i] = ellipsis(tab, QStringLiteral("BtnOpenDC%1").arg(n));
    grid->addWidget(new QLabel(QStringLiteral("Button Caption:"), tab), 0, 0);
    grid->addWidget(cbeDName[i], 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Option %1 Program:").arg(n), tab), 2, 0);
    grid->addWidget(cbeDPath[i], 3, 0);
    grid->addWidget(BtnOpenDC[i], 3, 1);
    grid->setRowStretch(4, 1);
    PageControlDataComm->addTab(tab, QStringLiteral("Option %1").arg(n));

    cbeDName[i]->setText(fromAnsi(state_.dataCommCaption[i]));
    cbeDPath[i]->setText(fromAnsi(state_.dataCommPath[i]));
    cbeDName[i]->setEnabled(DataCommCaptionEditable(s, n));
    const bool pathEditable = DataCommPathEditable(s, n);
    cbeDPath[i]->setEnabled(pathEditable);
    BtnOpenDC[i]->setEnabled(pathEditable);
    const bool shown = DataCommSheetShown(s, n);
    // The tab is hidden and not left out, so tab n - 1 remains slot n whatever is shown, and the
    // hidden slot's texts are kept.
    PageControlDataComm->setTabVisible(n - 1, shown);
    if (shown && firstShown < 0) firstShown = n - 1;
    // The connection below captures this pointer by value. Each button therefore keeps the edit of
    // its own slot after the loop has moved on.
    QLineEdit* path = cbeDPath[i];
    connect(BtnOpenDC[i], &QPushButton::clicked, this, platform::guardedSlot([this, path](bool) { SelectFileClick(path); }));
  }
  // With no slot shown, the selection is left as it is.
  if (firstShown >= 0) PageControlDataComm->setCurrentIndex(firstShown);
}

// ---- ANSI-835 ----

void TfrmOrbConfig::buildAnsi835() {
  // Both paths belong to the program as a whole, one per claim kind, so the two edits stand side
  // by side and are filled once, with no switch of kind. The browse buttons share SelectFileClick
  // with the Data Comm page.
  auto* group = pageGroup(sheets[kPageAnsi835], " ANSI-835 Configuration ");
  auto* grid = new QGridLayout(group);
  cbeANUBDR = lineEdit(group, "cbeANUBDR");
  cbeAN15DR = lineEdit(group, "cbeAN15DR");
  BtnOpenAnsiUB92 = ellipsis(group, QStringLiteral("BtnOpenAnsiUB92"));
  BtnOpenAnsi1500 = ellipsis(group, QStringLiteral("BtnOpenAnsi1500"));
  grid->addWidget(new QLabel(QStringLiteral("Institutional ANSI-835 Program:"), group), 0, 0);
  grid->addWidget(cbeANUBDR, 1, 0);
  grid->addWidget(BtnOpenAnsiUB92, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("Professional ANSI-835 Program:"), group), 2, 0);
  grid->addWidget(cbeAN15DR, 3, 0);
  grid->addWidget(BtnOpenAnsi1500, 3, 1);
  grid->setRowStretch(4, 1);
  cbeANUBDR->setText(fromAnsi(state_.ansiUB92Path));
  cbeAN15DR->setText(fromAnsi(state_.ansi1500Path));
  connect(BtnOpenAnsiUB92, &QPushButton::clicked, this, platform::guardedSlot([this](bool) { SelectFileClick(cbeANUBDR); }));
  connect(BtnOpenAnsi1500, &QPushButton::clicked, this, platform::guardedSlot([this](bool) { SelectFileClick(cbeAN15DR); }));
}

// ---- Misc ----

void TfrmOrbConfig::buildMisc() {
  auto* group = pageGroup(sheets[kPageMisc], " Miscellaneous Preferences ");
  auto* grid = new QGridLayout(group);
  grid->setVerticalSpacing(4);
  struct Row {
    const char* box;
    const char* days;
    const char* caption;
  };
  // The position in this table is the purge row number. PurgeDaysRange, PurgeRowEnabled and
  // state_.misc.purge take the same number, so moving a line here without changing them would put
  // a caption over another row's setting.
  static constexpr Row rows[kPurgeRowCount] = {
      {"chkPurgeXmitArchiveFiles", "PurgeXmitArchiveDays", "Purge archived EMC transmission files after"},
      {"chkPurgeAnsi997ArchiveFiles", "PurgeAnsi997ArchiveDays",
       "Purge archived ANSI-997/999 acknowledgment files after"},
      {"chkPurgeAnsi824ArchiveFiles", "PurgeAnsi824ArchiveDays", "Purge archived ANSI-824 acknowledgment files after"},
      {"chkPurgeAnsi277ArchiveFiles", "PurgeAnsi277ArchiveDays",
       "Purge archived ANSI-277 claim status response or ack files after"},
      {"chkPurgeAnsi271ArchiveFiles", "PurgeAnsi271ArchiveDays",
       "Purge archived ANSI-271 eligibility benefit response files after"},
      {"chkPurgeClaimActivityLog", "PurgeClaimActivityLogDays", "Purge claim activity log files after"},
  };
  const core::Settings& s = settings();
  // The grid row for the next control. It keeps counting after the loop, so the controls below
  // move down by themselves when the number of purge rows changes.
  int line = 0;
  for (int r = 0; r < kPurgeRowCount; ++r, ++line) {
    const auto i = static_cast<std::size_t>(r);
    const NumberRange range = PurgeDaysRange(r);
    purgeBoxes[i] = check(group, rows[r].box, rows[r].caption);
    purgeDays[i] = new NumberEdit(range.low, range.high, group);
    purgeDays[i]->setObjectName(QString::fromLatin1(rows[r].days));
    // Four characters allow at most 9999 days when digits are typed; the months edit further down
    // allows two, so at most 99. The lower and upper bounds given to the constructor may be
    // narrower.
    purgeDays[i]->edit()->setMaxLength(4);
    purgeBoxes[i]->setChecked(state_.misc.purge[i].enabled);
    // The days are held as text in the buffer, in both directions, so an empty entry stays
    // distinct from zero.
    purgeDays[i]->setText(fromAnsi(state_.misc.purge[i].daysText));
    const bool enabled = PurgeRowEnabled(s, r);
    purgeBoxes[i]->setEnabled(enabled);
    purgeDays[i]->setEnabled(enabled);
    grid->addWidget(purgeBoxes[i], line, 0);
    grid->addWidget(purgeDays[i], line, 1);
    grid->addWidget(new QLabel(QStringLiteral("days"), group), line, 2);
  }
  chkPackDatabaseBeforeBackup = check(group, "chkPackDatabaseBeforeBackup", "Pack database files prior to system backup");
  chkPackDatabaseBeforeBackup->setChecked(state_.misc.PackDatabaseBeforeBackup);
  grid->addWidget(chkPackDatabaseBeforeBackup, line++, 0, 1, 3);

  chkLimitTransmitClaimsDisplayed =
      check(group, "chkLimitTransmitClaimsDisplayed",
            "Limit initial claim list display of transmitted/paid claims to most recent");
  LimitTransmitClaimsDisplayMonths =
      new NumberEdit(kLimitTransmitMonthsRange.low, kLimitTransmitMonthsRange.high, group);
  LimitTransmitClaimsDisplayMonths->setObjectName(QStringLiteral("LimitTransmitClaimsDisplayMonths"));
  LimitTransmitClaimsDisplayMonths->edit()->setMaxLength(2);
  chkLimitTransmitClaimsDisplayed->setChecked(state_.misc.LimitTransmitClaimsDisplayed);
  LimitTransmitClaimsDisplayMonths->setText(fromAnsi(state_.misc.LimitTransmitMonthsText));
  // With the feature off, the box and the months are filled and then disabled. storePages still
  // reads them, so the stored limit remains in the buffer.
  if (!s.LimitTransmitClaimsFeatureEnabled) {
    chkLimitTransmitClaimsDisplayed->setEnabled(false);
    LimitTransmitClaimsDisplayMonths->setEnabled(false);
    LimitTransmitClaimsDisplayMonths->setAttached(false);
  }
  grid->addWidget(chkLimitTransmitClaimsDisplayed, line, 0);
  grid->addWidget(LimitTransmitClaimsDisplayMonths, line, 1);
  grid->addWidget(new QLabel(QStringLiteral("months"), group), line++, 2);

  lblAcrobatReader = new QLabel(fromAnsi(AcrobatReaderLabel(s)), group);
  lblAcrobatReader->setObjectName(QStringLiteral("lblAcrobatReader"));
  grid->addWidget(lblAcrobatReader, line++, 0, 1, 3);
  auto* readerRow = new QHBoxLayout;
  AcrobatReader = lineEdit(group, "AcrobatReader");
  AcrobatReader->setText(fromAnsi(state_.misc.AcrobatExePath));
  BtnAcrobatReader = ellipsis(group, QStringLiteral("BtnAcrobatReader"));
  readerRow->addWidget(AcrobatReader, 1);
  readerRow->addWidget(BtnAcrobatReader);
  grid->addLayout(readerRow, line++, 0, 1, 3);
  // After the last increment, line is the first unused row. Giving it the stretch keeps the
  // controls at the top of the page.
  grid->setRowStretch(line, 1);
  grid->setColumnStretch(0, 1);
  connect(BtnAcrobatReader, &QPushButton::clicked, this, platform::guardedSlot([this](bool) { BtnAcrobatReaderClick(); }));
}

// Starts the file picker from the path now in the edit. The picked path is entered as it is,
// whereas SelectFileClick turns a picked file into a command first.
void TfrmOrbConfig::BtnAcrobatReaderClick() {
  const PickerStart start = PickerStartForAcrobat(toAnsi(AcrobatReader->text()));
  const std::string picked = pick(start.folder, start.fileName);
  // An empty string means the picker was cancelled, and the path in the edit stays.
  if (picked.empty()) return;
  AcrobatReader->setText(fromAnsi(picked));
  std::string found;
  // The check runs on the path just picked. An empty result brings a warning only: the new path is
  // already in the edit and stays there, so the user may keep it or pick again.
  core::FindAcrobatReader(*context_.core, picked, true, settings().AcrobatAllowVersion301, found);
  if (found.empty()) {
    platform::currentInteraction().message(PickedReaderTooOldWarning(settings()), platform::MessageKind::warning);
  }
}

// Serves the browse buttons of the Data Comm and ANSI-835 pages, which pass the edit that belongs
// to them. The edit holds a command, so PickerStartForCommand derives the starting folder and file
// name from it, and CommandForPickedFile makes a command of the result.
void TfrmOrbConfig::SelectFileClick(QLineEdit* edit) {
  const PickerStart start = PickerStartForCommand(toAnsi(edit->text()));
  const std::string picked = pick(start.folder, start.fileName);
  if (!picked.empty()) edit->setText(fromAnsi(CommandForPickedFile(picked)));
}

// ---- Every page into the buffers ----

void TfrmOrbConfig::storePages() {
  // Reads the controls whether they are enabled, shown or neither, and checks nothing. The buffers
  // may therefore hold text that is not a valid number after this. The Claim List page takes no
  // part here.
  for (std::size_t i = 0; i < generalBoxes.size(); ++i) state_.general[i] = generalBoxes[i]->isChecked();
  // Claim Import and Printing save just the kind on display. The other kind's buffer is left
  // alone, so its edits must have been copied there when the user switched away from it.
  saveClaimImport(importShownInstitutional_);
  savePrinting(printingShownInstitutional_);
  for (std::size_t i = 0; i < cbeDName.size(); ++i) {
    state_.dataCommCaption[i] = toAnsi(cbeDName[i]->text());
    state_.dataCommPath[i] = toAnsi(cbeDPath[i]->text());
  }
  state_.ansiUB92Path = toAnsi(cbeANUBDR->text());
  state_.ansi1500Path = toAnsi(cbeAN15DR->text());
  for (std::size_t i = 0; i < purgeBoxes.size(); ++i) {
    // The order of the values is the order of the fields in the buffer's row: first whether the
    // purge is on, then the days as text. The days are stored even when the box is off.
    state_.misc.purge[i] = {purgeBoxes[i]->isChecked(), toAnsi(purgeDays[i]->text())};
  }
  state_.misc.PackDatabaseBeforeBackup = chkPackDatabaseBeforeBackup->isChecked();
  state_.misc.LimitTransmitClaimsDisplayed = chkLimitTransmitClaimsDisplayed->isChecked();
  state_.misc.LimitTransmitMonthsText = toAnsi(LimitTransmitClaimsDisplayMonths->text());
  state_.misc.AcrobatExePath = toAnsi(AcrobatReader->text());
}

}  // namespace shell
