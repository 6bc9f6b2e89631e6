/*
 * Builds and runs the tabbed hub window for patients, payers, two kinds of provider and the code
 * lists, for maintenance or for picking one record. Each list page has a GridBinding that shows
 * the dataset of its list in lists_ through a ColumnProxy. A control changes the list, Reload
 * brings grid and filter controls in line with it, and UpdateButtonStates works out the buttons
 * again. After the constructor, MakeSelectionDialog may narrow the window to one page;
 * PrepareReferenceForm then opens tables and the first list, and ReleaseReferenceForm undoes that.
 * Other windows are reached through referenceHubServices.
 */
#include "reference/parties/hub/window/reference_hub_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/activity_log.h"
#include "core/core_state.h"
#include "core/gui/form_controls.h"
#include "core/session_rights.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "dbaccess/datasets/ww_sets.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/upper_case.h"
#include "platform/qtgui/wait_cursor.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/text_room.h"
#include "reference/lookups/list_grid_keys.h"
#include "reference/parties/frame/list_position.h"
#include "reference/parties/frame/list_widgets.h"
#include "reference/parties/hub/rules/hub_actions.h"
#include "reference/parties/hub/rules/hub_neighbours.h"
#include "reference/parties/hub/window/hub_launchers.h"
#include "reference/parties/patients/patient_form.h"
#include "reference/parties/patients/report/patient_list_report.h"
#include "reference/parties/payers/payer_forms.h"
#include "reference/parties/providers/provider_forms.h"
#include "reference/parties/providers/provider_groups.h"
#include "reference/parties/providers/provider_list.h"

namespace reference::parties::hub {

using frame::MakeButton;
using frame::MakeRadio;

// ---------------------------------------------------------------- services

namespace {

// Paints nothing while it lives.
class FrozenGrid {
 public:
  // The grid must not be null and must outlive this object. Painting is switched on again without
  // a look at its earlier state, so of two objects on one grid the first to die thaws it for both.
  explicit FrozenGrid(QWidget* grid) : grid_(grid) { grid_->setUpdatesEnabled(false); }
  ~FrozenGrid() { grid_->setUpdatesEnabled(true); }
  FrozenGrid(const FrozenGrid&) = delete;
  FrozenGrid& operator=(const FrozenGrid&) = delete;

 private:
  QWidget* grid_;
};

// The program's own windows and reports behind the hub's actions. The handlers below take the
// answer of an Add entry as the new record's number, and 0 as nothing added.
ReferenceHubServices ProgramServices() {
  ReferenceHubServices s;
  s.AddPatient = [] { return patients::AddPatient(); };
  s.ShowPatient = [](std::int32_t r, bool u) { patients::ShowPatient(r, u); };
  s.AddPayer = [](std::int32_t r) { return payers::AddPayer(r); };
  s.ShowPayer = [](std::int32_t r, bool u) { payers::ShowPayer(r, u); };
  s.AddProviderUB92 = [](std::int32_t r) { return providers::AddProviderUB92(r); };
  s.ShowProviderUB92 = [](std::int32_t r, bool u) { providers::ShowProviderUB92(r, u); };
  s.AddProvider1500 = [](std::int32_t r) { return providers::AddProvider1500(r); };
  s.ShowProvider1500 = [](std::int32_t r, bool u) { providers::ShowProvider1500(r, u); };
  s.ConfirmProviderDelete = [](std::int32_t seq, bool inst) { return providers::ConfirmProviderDelete(seq, inst); };
  s.RunPatientListReport = [](QWidget* parent) { patients::RunPatientListReport(parent); };
  // Only answers whether a user is signed on already; it opens no sign-on dialog.
  s.SignOn = [] { return !core::core().SessionUserID.empty(); };
  s.Launch = [](const std::string& name) { RunHubLauncher(name); };
  return s;
}

// The display rule of a column.
enum class Shown { Plain, Dob, PatientLob, Usage, Type, Npi, Hidden };

// One grid column: the dataset field, its heading and its width in characters, which Reload turns
// into pixels. A Hidden column takes no room on screen but stays in the model, because the display
// rule of another column can read only fields that stand in the same table.
struct Column {
  const char* Field;
  const char* Title;
  int Width;  // characters
  Shown Kind = Shown::Plain;
  bool Centred = false;
};

// The order here is the order of the model's columns. PT_PRA_LOB and PT_PRI_ALT are present for
// the LOB column alone, whose text is worked out from them together with PT_PRI_LOB. The table is
// static because the proxy keeps a reference and the binding a pointer to it.
const std::vector<Column>& PatientColumns() {
  static const std::vector<Column> c = {
      {"PT_PCN", "PCN", 18},           {"PT_L_NAME", "Last Name", 22},
      {"PT_F_NAME", "First Name", 14}, {"PT_MID_INT", "MI", 4},
      {"PT_DOB", "DOB", 11, Shown::Dob}, {"PT_PRI_LOB", "LOB", 10, Shown::PatientLob, true},
      {"PT_PRA_LOB", "", 0, Shown::Hidden}, {"PT_PRI_ALT", "", 0, Shown::Hidden}};
  return c;
}

// PAYUSAGE is the one column here that is not shown as stored; PayerUsageText gives its text.
const std::vector<Column>& PayerColumns() {
  static const std::vector<Column> c = {{"PAYID", "Payer ID", 12},
                                        {"PAYLOB", "LOB", 6},
                                        {"PAYFULDESC", "Description", 42},
                                        {"PAYSTATE", "State", 5},
                                        {"PAYUSAGE", "Usage", 10, Shown::Usage, true}};
  return c;
}

// P_IDTP is hidden and feeds the NPI column, whose text comes from P_NPI, P_IDTP and P_ID
// together. If it were taken out of the table, ProviderNpiText would get an empty string in its
// place.
const std::vector<Column>& ProviderColumns() {
  static const std::vector<Column> c = {
      {"P_ID_LOB", "LOB", 6},          {"P_NAME", "Provider Name", 32},    {"P_ID", "Provider ID", 17},
      {"P_ID_PAYER", "Payer ID", 13},  {"P_NPI", "Provider NPI", 12, Shown::Npi}, {"P_TAG", "Tag", 5},
      {"P_TAXONMY", "Taxonomy", 13},   {"P_FEDTAXID", "Fed Tax ID", 14},   {"P_IDTP", "", 0, Shown::Hidden}};
  return c;
}

// Two columns are worked out rather than shown as stored: Type from P_TYPE, and the NPI from
// P_NPI, the hidden P_IDTP and P_ID.
const std::vector<Column>& Provider1500Columns() {
  static const std::vector<Column> c = {{"P_ID_LOB", "LOB", 6},
                                        {"P_TYPE", "Type", 6, Shown::Type, true},
                                        {"P_G_LNAME", "Provider/Group Name", 26},
                                        {"P_ID", "Provider ID", 15},
                                        {"P_ID_PAYER", "Payer ID", 10},
                                        {"P_NPI", "Provider NPI", 12, Shown::Npi},
                                        {"P_GRPNUM", "Group Label", 14},
                                        {"P_TAG", "Tag", 5},
                                        {"P_TAXONMY", "Taxonomy", 13},
                                        {"P_FEDTAXID", "Fed Tax ID", 14},
                                        {"P_UPIN", "UPIN", 11},
                                        {"P_FNAME", "", 0, Shown::Hidden},
                                        {"P_MI", "", 0, Shown::Hidden},
                                        {"P_RECSEQ", "", 0, Shown::Hidden},
                                        {"P_GROUPREF", "", 0, Shown::Hidden},
                                        {"P_IDTP", "", 0, Shown::Hidden}};
  return c;
}

// The titles and the display texts of a list's columns.
class ColumnProxy : public QIdentityProxyModel {
 public:
  // The column table is kept by reference and must outlive the proxy. The maintenance question is
  // a callback, so it is answered anew at each reading of a patient's LOB, while
  // professionalCaller is fixed for the proxy's life.
  ColumnProxy(const std::vector<Column>& columns, std::function<bool()> maintenance, bool professionalCaller,
              QObject* parent)
      : QIdentityProxyModel(parent),
        columns_(columns),
        maintenance_(std::move(maintenance)),
        professionalCaller_(professionalCaller) {}

  // Heading text and alignment come from the column table; vertical headers, other roles and
  // sections past the end of the table go to the base class.
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && section >= 0 && section < static_cast<int>(columns_.size())) {
      const Column& c = columns_[static_cast<std::size_t>(section)];
      if (role == Qt::DisplayRole) return QString::fromLatin1(c.Title);
      if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.Centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    }
    return QIdentityProxyModel::headerData(section, o, role);
  }

  // Works out the display text of a column that has a rule. Other roles, plain columns and hidden
  // ones give the source's own value. The text is made again at each request and stored nowhere,
  // so a changed row needs no refresh of this class.
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.column() >= static_cast<int>(columns_.size()))
      return QIdentityProxyModel::data(index, role);
    const Column& c = columns_[static_cast<std::size_t>(index.column())];
    if (role == Qt::TextAlignmentRole && c.Centred) return QVariant::fromValue(Qt::AlignCenter);
    if (role != Qt::DisplayRole || c.Kind == Shown::Plain || c.Kind == Shown::Hidden)
      return QIdentityProxyModel::data(index, role);
    // Reads a field of the same row by its name. The call names the base class, so it fetches the
    // stored value and does not come back into this override. For a patient's LOB it finds
    // PT_PRI_LOB in column 5, PT_PRA_LOB in 6 and PT_PRI_ALT in 7, counted from 0. A field that is
    // not in the table gives an empty string.
    auto text = [&](const char* field) {
      for (std::size_t i = 0; i < columns_.size(); ++i)
        if (std::string(columns_[i].Field) == field)
          return platform::toAnsi(
              QIdentityProxyModel::data(index.sibling(index.row(), static_cast<int>(i)), Qt::DisplayRole).toString());
      return std::string();
    };
    std::string shown;
    switch (c.Kind) {
      case Shown::Dob: shown = PatientDobText(text("PT_DOB")); break;
      case Shown::PatientLob:
        shown = PatientLobText(maintenance_(), professionalCaller_, text("PT_PRI_LOB"), text("PT_PRA_LOB"),
                               text("PT_PRI_ALT"));
        break;
      case Shown::Usage: shown = payers::PayerUsageText(text("PAYUSAGE")); break;
      case Shown::Type: shown = providers::ProviderTypeText(text("P_TYPE")); break;
      case Shown::Npi: shown = providers::ProviderNpiText(text("P_NPI"), text("P_IDTP"), text("P_ID")); break;
      default: break;
    }
    return platform::fromAnsi(shown);
  }

 private:
  const std::vector<Column>& columns_;
  std::function<bool()> maintenance_;
  bool professionalCaller_;
};

// Starts disabled; ShowFilterState enables an edit when the filter it belongs to is chosen. The
// length limits what can be entered, for instance 9 characters for a payer ID and 20 for a PCN.
QLineEdit* FilterEdit(QWidget* parent, const char* name, int length) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  platform::makeUpperCase(e);
  e->setMaxLength(length);
  e->setEnabled(false);
  return e;
}

// A page: grid on top, the sort panel and the filter box beside each other,
// the buttons at the bottom.
struct PageLayout {
  QVBoxLayout* page;
  QHBoxLayout* middle;
  QHBoxLayout* buttons;
};

// The grid alone has a stretch factor, so it takes the extra height when the window grows. The tab
// owns the layouts; the returned pointers serve only to fill them.
PageLayout LayPage(QWidget* tab, QTableView* grid) {
  auto* v = new QVBoxLayout(tab);
  v->addWidget(grid, 1);
  auto* middle = new QHBoxLayout;
  v->addLayout(middle);
  auto* buttons = new QHBoxLayout;
  v->addLayout(buttons);
  return {v, middle, buttons};
}

// targets and radios run side by side: radio i is stored through target i, so both need the same
// length and order. The buttons become children of one group box, which makes them exclusive among
// themselves and keeps them apart from the filter radios of the page.
QWidget* SortPanel(QWidget* parent, const char* name, const std::vector<QRadioButton**>& targets,
                   const std::vector<std::pair<const char*, const char*>>& radios) {
  auto* panel = new QGroupBox(QStringLiteral(" Sort By "), parent);
  panel->setObjectName(QString::fromLatin1(name));
  auto* l = new QVBoxLayout(panel);
  for (std::size_t i = 0; i < radios.size(); ++i) {
    *targets[i] = MakeRadio(panel, radios[i].first, radios[i].second);
    l->addWidget(*targets[i]);
  }
  l->addStretch();
  return panel;
}

}  // namespace

// One table for the whole program, made at the first call and handed out by reference. A caller
// can put its own function in an entry, and the handlers take it up at once because they fetch the
// table at each use.
ReferenceHubServices& referenceHubServices() {
  static ReferenceHubServices services = ProgramServices();
  return services;
}

// Assigns into the same object, so references taken earlier stay good and see the program's own
// functions again.
void ResetReferenceHubServices() { referenceHubServices() = ProgramServices(); }

// ---------------------------------------------------------------- grid binding

// A grid over the dataset of its list: the model is made anew when the
// dataset changes (the payer list's table or query), the grid's current row
// moves the dataset, and a moved dataset runs the button states.
struct TfrmReference::GridBinding {
  QTableView* Grid = nullptr;
  const std::vector<Column>* Columns = nullptr;
  // The grid keeps this proxy while datasets come and go: a new dataset changes only the proxy's
  // source, so the grid's selection model stays the same object.
  ColumnProxy* Proxy = nullptr;
  // Owned here and read by the proxy, so the proxy must be given another source, or none, before
  // this is replaced or reset.
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> Model;
  // The dataset the model was made for; not owned. A different address in Reload is what calls for
  // a new model.
  dbaccess::TCBDataSet* Set = nullptr;
  // True while Reload puts the grid on the dataset's row. The row handler then does nothing;
  // otherwise a row change made by the code would be sent back to the dataset it came from.
  bool Syncing = false;
  // Run after the grid's row has moved; WireLists sets it to work out the buttons.
  std::function<void()> Moved;

  // Brings the grid in line with the dataset: a new model for another dataset, a reset of the
  // present one for the same, then the grid's row from the dataset's. The dataset leads, except at
  // the end, where a grid without a current record is put on its first row.
  void Reload(dbaccess::TCBDataSet& set) {
    Syncing = true;
    if (!Model || Set != &set) {
      Set = &set;
      auto model = std::make_unique<dbaccess::gridmodel::TCBGridModel>(Set);
      std::vector<std::string> fields;
      for (const Column& c : *Columns) fields.push_back(c.Field);
      model->SetColumns(fields);
      // The proxy changes to the new model before the assignment below frees the old one; the
      // other way round it would for a moment point to a dead model. The fields are set before
      // that, so the columns are there when the grid asks for them.
      Proxy->setSourceModel(model.get());
      Model = std::move(model);
      // A width in characters is multiplied by the wider of the average character and the digit 0,
      // and 8 pixels are added: at 7 pixels a character the PCN column gets 18 * 7 + 8 = 134. The
      // columns exist only once the proxy has a source, so this cannot be done earlier.
      const int ch = std::max(Grid->fontMetrics().averageCharWidth(), Grid->fontMetrics().horizontalAdvance(QLatin1Char('0')));
      for (std::size_t i = 0; i < Columns->size(); ++i) {
        Grid->setColumnWidth(static_cast<int>(i), ch * (*Columns)[i].Width + 8);
        Grid->setColumnHidden(static_cast<int>(i), (*Columns)[i].Kind == Shown::Hidden);
      }
      platform::KeepColumnsFitted(Grid);
      QObject::connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, Grid,
                       platform::guardedSlot([this](const QModelIndex& current, const QModelIndex&) {
                         // A row picked in the grid moves the dataset too, by way of the row's
                         // bookmark. A bookmark of 0 or less, or a closed dataset, leaves the
                         // dataset where it is, but Moved still runs.
                         if (Syncing || current.row() < 0 || !Model) return;
                         const std::int32_t mark = Model->BookmarkOf(current.row());
                         if (mark > 0 && Set->Active()) Set->GoToRecNo(mark);
                         if (Moved) Moved();
                       }));
    } else {
      Model->Reset();
    }
    // An inactive or empty dataset is not asked for its row; -1 then stands for no row.
    const int row = Set->Active() && !Set->IsEmpty() ? Model->RowOfCurrent() : -1;
    if (row >= 0) {
      Grid->setCurrentIndex(Proxy->index(row, 0));
      Grid->scrollTo(Proxy->index(row, 0));
    }
    // Syncing must be off before the fallback below: choosing row 0 then passes through the row
    // handler, which moves the dataset to that record as well.
    Syncing = false;
    if (row < 0 && Proxy->rowCount() > 0) Grid->setCurrentIndex(Proxy->index(0, 0));
  }

  // Takes the chain apart from the reading end: grid, proxy, model. In this order none of them is
  // left with a pointer to something already freed.
  void Detach() {
    Grid->setModel(nullptr);
    if (Proxy) Proxy->setSourceModel(nullptr);
    Model.reset();
    Set = nullptr;
  }
};

// ---------------------------------------------------------------- creation

TfrmReference::TfrmReference(HubMode mode, bool professionalPatientCaller, QWidget* parent)
    : QDialog(parent), hubMode_(mode), professionalCaller_(professionalPatientCaller) {
  // Builds and connects the controls but opens no list itself. That is left to
  // PrepareReferenceForm, so a caller can still change page and caption with MakeSelectionDialog
  // in between.
  setObjectName(QStringLiteral("frmReference"));
  setWindowTitle(QString::fromStdString(CaptionText));
  setProperty("HelpContext", 50);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  PanelMain = new QFrame(this);
  PanelMain->setObjectName(QStringLiteral("PanelMain"));
  PanelMain->setFrameShape(QFrame::StyledPanel);
  PanelMain->setLineWidth(1);
  auto* main = new QVBoxLayout(PanelMain);
  main->setContentsMargins(2, 2, 2, 2);
  pcReference = new QTabWidget(PanelMain);
  pcReference->setObjectName(QStringLiteral("pcReference"));
  main->addWidget(pcReference);
  layout->addWidget(PanelMain);
  // The order of the pages gives the tab numbers, which are cast to and from ReferencePage
  // throughout, and the first four also index bindings_. A page put in at another place would open
  // the wrong list. The menu and the wiring come later, since they use the grids, edits and
  // buttons made here.
  BuildPatientPage();
  BuildPayerPage();
  BuildProviderPage();
  BuildProvider1500Page();
  BuildOtherPage();
  BuildMenu();
  layout->setMenuBar(MainMenu);

  lists_.Patients.SelectionMode = false;
  WireLists();
  events_ = new platform::FormEvents(this);
  events_->setKeyPreview(true);
  events_->setOnKeyDown([this](QKeyEvent& e) { return KeyDown(e); });
  // Connected after the tabs are in: adding the first tab changes the current index and would
  // otherwise run PageChanged in a half-built window.
  connect(pcReference, &QTabWidget::currentChanged, this, platform::guardedSlot([this](int i) { PageChanged(i); }));

  setMinimumSize(590, 408);
  core::gui::ScaleFormConstraints(this);
  platform::KeepTextsWhole(this);
  // Placement reads the size set here as the design rectangle, so it has to come after this line.
  resize(900, 560);
  Placement();
  // The remembered page is only the default; MakeSelectionDialog puts its own in its place.
  ActivePage = RememberedHubPage();
}

// The payer callback goes first, so that closing the lists cannot call Reload. Then the grids let
// go of their models, and a window not yet released is released here. The child controls still
// exist at this point, which the release needs. An exception must not leave a destructor, or it
// would end the program.
TfrmReference::~TfrmReference() {
  lists_.Payers.OnViewChanged = nullptr;
  for (auto& b : bindings_)
    if (b) b->Detach();
  if (!released_) {
    try {
      ReleaseReferenceForm();
    } catch (...) {
    }
  }
}

// Works out where the window opens. The design rectangle is the present one, the work area is the
// part of the screen free for windows, and 1024 by 768 stands in where Qt reports no screen.
// ChooseHubPlacement decides from these and the placement read for this mode.
void TfrmReference::Placement() {
  const HubRect design{x(), y(), width(), height()};
  HubRect work{0, 0, 1024, 768};
  int screenW = 1024, screenH = 768;
  if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
    const QRect a = s->availableGeometry();
    work = {a.x(), a.y(), a.width(), a.height()};
    screenW = s->geometry().width();
    screenH = s->geometry().height();
  }
  const HubPlacement p = ChooseHubPlacement(ReadHubPlacement(hubMode_), work, screenW, screenH, design);
  if (p.KeepDesign) return;
  setGeometry(p.Rect.Left, p.Rect.Top, p.Rect.Width, p.Rect.Height);
  // The normal rectangle is set first and maximising comes on top, so a user who restores the
  // window gets that rectangle.
  if (p.Maximised) setWindowState(windowState() | Qt::WindowMaximized);
}

// The controls are only laid out here; what they do is connected in WireLists, so setting the
// starting radios does nothing to the list. The filter radios stand in rows 0 to 2, with the edit
// of a row beside its radio.
void TfrmReference::BuildPatientPage() {
  tabPatient = new QWidget(pcReference);
  tabPatient->setObjectName(QStringLiteral("tabPatient"));
  pcReference->addTab(tabPatient, QStringLiteral("Patient"));
  PatientGrid = frame::MakeListGrid(tabPatient, "PatientGrid");
  PageLayout p = LayPage(tabPatient, PatientGrid);
  PanelPatientSort = SortPanel(tabPatient, "PanelPatientSort", {&rbPatPCNSeq, &rbPatNameSeq},
                               {{"rbPatPCNSeq", "Patient PCN"}, {"rbPatNameSeq", "Patient Name"}});
  rbPatPCNSeq->setChecked(true);
  p.middle->addWidget(PanelPatientSort);
  grpPatientFilter = new QGroupBox(QStringLiteral(" List Filter Options "), tabPatient);
  grpPatientFilter->setObjectName(QStringLiteral("grpPatientFilter"));
  auto* g = new QGridLayout(grpPatientFilter);
  g->addWidget(rbShowAllPatients = MakeRadio(grpPatientFilter, "rbShowAllPatients", "Show all patients (no filter applied)"),
               0, 0, 1, 2);
  g->addWidget(rbShowPatientPCN = MakeRadio(grpPatientFilter, "rbShowPatientPCN", "Filter list to include PCNs starting with"),
               1, 0);
  g->addWidget(txtPatientPCN = FilterEdit(grpPatientFilter, "txtPatientPCN", 20), 1, 1);
  g->addWidget(rbShowPatientName = MakeRadio(grpPatientFilter, "rbShowPatientName",
                                              "Filter list to include Last Names starting with"),
               2, 0);
  g->addWidget(txtPatientName = FilterEdit(grpPatientFilter, "txtPatientName", 20), 2, 1);
  rbShowAllPatients->setChecked(true);
  p.middle->addWidget(grpPatientFilter, 1);
  p.buttons->addWidget(cmdPatientUpdate = MakeButton(tabPatient, "cmdPatientUpdate", "&View/Update"));
  p.buttons->addWidget(cmdPatientAdd = MakeButton(tabPatient, "cmdPatientAdd", "&New"));
  p.buttons->addWidget(cmdPatientDelete = MakeButton(tabPatient, "cmdPatientDelete", "&Delete"));
  p.buttons->addWidget(cmdPatientPOC = MakeButton(tabPatient, "cmdPatientPOC", "&Plan of Care"));
  p.buttons->addStretch();
  p.buttons->addWidget(cmdPatientSelect = MakeButton(tabPatient, "cmdPatientSelect", "&Select"));
  p.buttons->addWidget(cmdPatientClose = MakeButton(tabPatient, "cmdPatientClose", "&Close"));
}

// Has a second name edit for text anywhere in the name. That text takes effect through
// BtnApplySearch or the key handler, unlike the two "starting with" edits, which filter as the
// user types.
void TfrmReference::BuildPayerPage() {
  tabPayer = new QWidget(pcReference);
  tabPayer->setObjectName(QStringLiteral("tabPayer"));
  pcReference->addTab(tabPayer, QStringLiteral("Payer"));
  PayerGrid = frame::MakeListGrid(tabPayer, "PayerGrid");
  PageLayout p = LayPage(tabPayer, PayerGrid);
  PanelPayerSort = SortPanel(tabPayer, "PanelPayerSort", {&rbPayIDSeq, &rbPayNameSeq, &rbPayLOBSeq, &rbPayStateSeq},
                             {{"rbPayIDSeq", "Payer ID"},
                              {"rbPayNameSeq", "Payer Description"},
                              {"rbPayLOBSeq", "Payer LOB"},
                              {"rbPayStateSeq", "Payer State"}});
  rbPayIDSeq->setChecked(true);
  p.middle->addWidget(PanelPayerSort);
  grpPayerFilter = new QGroupBox(QStringLiteral(" List Filter Options "), tabPayer);
  grpPayerFilter->setObjectName(QStringLiteral("grpPayerFilter"));
  auto* g = new QGridLayout(grpPayerFilter);
  g->addWidget(rbShowAllPayers = MakeRadio(grpPayerFilter, "rbShowAllPayers", "Show all payers (no filter applied)"), 0, 0,
               1, 4);
  g->addWidget(rbShowPayerID = MakeRadio(grpPayerFilter, "rbShowPayerID", "Filter list to include Payer IDs starting with"),
               1, 0);
  g->addWidget(txtPayerID = FilterEdit(grpPayerFilter, "txtPayerID", 9), 1, 1);
  g->addWidget(rbShowPayerName = MakeRadio(grpPayerFilter, "rbShowPayerName",
                                            "Filter list to include Payer Names starting with"),
               2, 0);
  g->addWidget(txtPayerName = FilterEdit(grpPayerFilter, "txtPayerName", 16), 2, 1);
  g->addWidget(new QLabel(QStringLiteral("or containing"), grpPayerFilter), 2, 2);
  g->addWidget(txtPayerNameAll = FilterEdit(grpPayerFilter, "txtPayerNameAll", 16), 2, 3);
  g->addWidget(BtnApplySearch = MakeButton(grpPayerFilter, "BtnApplySearch", "&Apply"), 2, 4);
  // Off until the name filter is chosen; ShowFilterState switches it together with the two name
  // edits.
  BtnApplySearch->setEnabled(false);
  rbShowAllPayers->setChecked(true);
  p.middle->addWidget(grpPayerFilter, 1);
  p.buttons->addWidget(cmdPayerUpdate = MakeButton(tabPayer, "cmdPayerUpdate", "&View/Update"));
  p.buttons->addWidget(cmdPayerAdd = MakeButton(tabPayer, "cmdPayerAdd", "&New"));
  p.buttons->addWidget(cmdPayerCopy = MakeButton(tabPayer, "cmdPayerCopy", "C&opy"));
  p.buttons->addWidget(cmdPayerDelete = MakeButton(tabPayer, "cmdPayerDelete", "&Delete"));
  p.buttons->addStretch();
  p.buttons->addWidget(cmdPayerSelect = MakeButton(tabPayer, "cmdPayerSelect", "&Select"));
  p.buttons->addWidget(cmdPayerClose = MakeButton(tabPayer, "cmdPayerClose", "&Close"));
}

// The fourth filter radio has no edit, since the selected provider is its measure; after a click
// on it the focus goes to the grid. MakeSelectionDialog hides this radio.
void TfrmReference::BuildProviderPage() {
  tabProviderUB92 = new QWidget(pcReference);
  tabProviderUB92->setObjectName(QStringLiteral("tabProviderUB92"));
  pcReference->addTab(tabProviderUB92, QStringLiteral("Provider (Inst)"));
  ProviderGrid = frame::MakeListGrid(tabProviderUB92, "ProviderGrid");
  PageLayout p = LayPage(tabProviderUB92, ProviderGrid);
  PanelProviderSort =
      SortPanel(tabProviderUB92, "PanelProviderSort", {&rbProvIDSeq, &rbProvNameSeq, &rbProvLOBSeq, &rbProvTagSeq},
                {{"rbProvIDSeq", "Provider ID"}, {"rbProvNameSeq", "Provider Name"}, {"rbProvLOBSeq", "LOB"},
                 {"rbProvTagSeq", "Tag"}});
  rbProvIDSeq->setChecked(true);
  p.middle->addWidget(PanelProviderSort);
  grpProviderFilter = new QGroupBox(QStringLiteral(" List Filter Options "), tabProviderUB92);
  grpProviderFilter->setObjectName(QStringLiteral("grpProviderFilter"));
  auto* g = new QGridLayout(grpProviderFilter);
  g->addWidget(rbShowAllProviders = MakeRadio(grpProviderFilter, "rbShowAllProviders",
                                               "Show all providers (no filter applied)"),
               0, 0, 1, 2);
  g->addWidget(rbShowProviderID = MakeRadio(grpProviderFilter, "rbShowProviderID",
                                             "Filter list to include Provider IDs starting with"),
               1, 0);
  g->addWidget(txtProviderID = FilterEdit(grpProviderFilter, "txtProviderID", 15), 1, 1);
  g->addWidget(rbShowProviderName = MakeRadio(grpProviderFilter, "rbShowProviderName",
                                               "Filter list to include Provider Names starting with"),
               2, 0);
  g->addWidget(txtProviderName = FilterEdit(grpProviderFilter, "txtProviderName", 25), 2, 1);
  g->addWidget(rbShowAssnProviders = MakeRadio(grpProviderFilter, "rbShowAssnProviders",
                                                "Show only providers associated with selected provider"),
               3, 0, 1, 2);
  rbShowAllProviders->setChecked(true);
  p.middle->addWidget(grpProviderFilter, 1);
  p.buttons->addWidget(cmdProviderUpdate = MakeButton(tabProviderUB92, "cmdProviderUpdate", "&View/Update"));
  p.buttons->addWidget(cmdProviderAdd = MakeButton(tabProviderUB92, "cmdProviderAdd", "&New"));
  p.buttons->addWidget(cmdProviderDelete = MakeButton(tabProviderUB92, "cmdProviderDelete", "&Delete"));
  p.buttons->addStretch();
  p.buttons->addWidget(cmdProviderSelect = MakeButton(tabProviderUB92, "cmdProviderSelect", "&Select"));
  p.buttons->addWidget(cmdProviderClose = MakeButton(tabProviderUB92, "cmdProviderClose", "&Close"));
}

// Has six sort orders where the institutional page has four, and its name edit takes 60 characters
// instead of 25. ShowFilterState can switch four of the sorts off when the list says that its
// compound sorts are not available; ID and name stay on.
void TfrmReference::BuildProvider1500Page() {
  tabProvider1500 = new QWidget(pcReference);
  tabProvider1500->setObjectName(QStringLiteral("tabProvider1500"));
  pcReference->addTab(tabProvider1500, QStringLiteral("Provider (Prof)"));
  Provider1500Grid = frame::MakeListGrid(tabProvider1500, "Provider1500Grid");
  PageLayout p = LayPage(tabProvider1500, Provider1500Grid);
  PanelProvider1500Sort = SortPanel(
      tabProvider1500, "PanelProvider1500Sort",
      {&rb1500ProvLOBSeq, &rb1500ProvTypeSeq, &rb1500ProvNameSeq, &rb1500ProvIDSeq, &rb1500ProvGrpSeq,
       &rb1500ProvTagSeq},
      {{"rb1500ProvLOBSeq", "LOB"},
       {"rb1500ProvTypeSeq", "Type"},
       {"rb1500ProvNameSeq", "Provider/Group Name"},
       {"rb1500ProvIDSeq", "Provider ID"},
       {"rb1500ProvGrpSeq", "Group Label"},
       {"rb1500ProvTagSeq", "Tag"}});
  rb1500ProvIDSeq->setChecked(true);
  p.middle->addWidget(PanelProvider1500Sort);
  grp1500ProviderFilter = new QGroupBox(QStringLiteral(" List Filter Options "), tabProvider1500);
  grp1500ProviderFilter->setObjectName(QStringLiteral("grp1500ProviderFilter"));
  auto* g = new QGridLayout(grp1500ProviderFilter);
  g->addWidget(rb1500ShowAllProviders = MakeRadio(grp1500ProviderFilter, "rb1500ShowAllProviders",
                                                   "Show all providers (no filter applied)"),
               0, 0, 1, 2);
  g->addWidget(rb1500ShowProviderID = MakeRadio(grp1500ProviderFilter, "rb1500ShowProviderID",
                                                 "Filter list to include Provider IDs starting with"),
               1, 0);
  g->addWidget(txt1500ProviderID = FilterEdit(grp1500ProviderFilter, "txt1500ProviderID", 15), 1, 1);
  g->addWidget(rb1500ShowProviderName = MakeRadio(grp1500ProviderFilter, "rb1500ShowProviderName",
                                                   "Filter list to include Provider/Group Names starting with"),
               2, 0);
  g->addWidget(txt1500ProviderName = FilterEdit(grp1500ProviderFilter, "txt1500ProviderName", 60), 2, 1);
  g->addWidget(rb1500ShowAssnProviders = MakeRadio(grp1500ProviderFilter, "rb1500ShowAssnProviders",
                                                    "Show only providers associated with selected provider"),
               3, 0, 1, 2);
  rb1500ShowAllProviders->setChecked(true);
  p.middle->addWidget(grp1500ProviderFilter, 1);
  p.buttons->addWidget(cmd1500ProviderUpdate = MakeButton(tabProvider1500, "cmd1500ProviderUpdate", "&View/Update"));
  p.buttons->addWidget(cmd1500ProviderAdd = MakeButton(tabProvider1500, "cmd1500ProviderAdd", "&New"));
  p.buttons->addWidget(cmd1500ProviderDelete = MakeButton(tabProvider1500, "cmd1500ProviderDelete", "&Delete"));
  p.buttons->addStretch();
  p.buttons->addWidget(cmd1500ProviderSelect = MakeButton(tabProvider1500, "cmd1500ProviderSelect", "&Select"));
  p.buttons->addWidget(cmd1500ProviderClose = MakeButton(tabProvider1500, "cmd1500ProviderClose", "&Close"));
}

// The codes page has no list: its buttons start other windows. It has neither grid nor binding,
// which is why GridOf gives null for it and PageChanged treats it apart.
void TfrmReference::BuildOtherPage() {
  tabOther = new QWidget(pcReference);
  tabOther->setObjectName(QStringLiteral("tabOther"));
  pcReference->addTab(tabOther, QStringLiteral("Codes/Misc"));
  auto* v = new QVBoxLayout(tabOther);
  auto* groups = new QHBoxLayout;
  v->addLayout(groups);
  // Makes a titled column of buttons and returns its layout; the box itself goes out through the
  // reference. The three columns have the same stretch factor and are aligned to the top, so a
  // shorter one is not drawn out to the height of the tallest.
  auto group = [&](QGroupBox*& box, const char* name, const char* title) {
    box = new QGroupBox(QString::fromLatin1(title), tabOther);
    box->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(box);
    groups->addWidget(box, 1, Qt::AlignTop);
    return l;
  };
  QVBoxLayout* shared = group(grpShared, "grpShared", " &Shared ");
  const std::pair<QPushButton**, std::pair<const char*, const char*>> sharedButtons[] = {
      {&cmdHCPCS, {"cmdHCPCS", "HCPCS"}},         {&cmdICD9, {"cmdICD9", "ICD9"}},
      {&cmdSubmitter, {"cmdSubmitter", "SUBMITTER"}}, {&cmdDataComm, {"cmdDataComm", "DATA COMM"}},
      {&cmdModifiers, {"cmdModifiers", "MODIFIERS"}}, {&cmdPhysician, {"cmdPhysician", "PHYSICIAN"}},
      {&cmdMiscAnsi, {"cmdMiscAnsi", "MISC ANSI"}},   {&cmdFacility, {"cmdFacility", "FACILITY"}}};
  // The slot is the address of the class member, so one loop both makes the button and fills the
  // member.
  for (const auto& [slot, names] : sharedButtons) shared->addWidget(*slot = MakeButton(grpShared, names.first, names.second));
  QVBoxLayout* inst = group(grpInstitutional, "grpInstitutional", " &Institutional ");
  inst->addWidget(cmdCodes = MakeButton(grpInstitutional, "cmdCodes", "CON/OCC/SP/VAL"));
  inst->addWidget(cmdRevenueCode = MakeButton(grpInstitutional, "cmdRevenueCode", "REVENUE CODE"));
  inst->addWidget(cmdTOB = MakeButton(grpInstitutional, "cmdTOB", "TOB"));
  QVBoxLayout* prof = group(grpProfessional, "grpProfessional", " &Professional ");
  prof->addWidget(cmdPOS = MakeButton(grpProfessional, "cmdPOS", "POS"));
  prof->addWidget(cmdChargesMaster = MakeButton(grpProfessional, "cmdChargesMaster", "CHARGES MASTER"));
  prof->addWidget(cmdSpecialty = MakeButton(grpProfessional, "cmdSpecialty", "SPECIALTY"));
  v->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(cmdOtherClose = MakeButton(tabOther, "cmdOtherClose", "&Close"));
  v->addLayout(bottom);
  // The object name of each of these fourteen buttons is the key that the launcher table looks up;
  // a button whose name is not in that table would do nothing when pressed. cmdOtherClose is left
  // out because it closes the window.
  for (QPushButton* b : {cmdHCPCS, cmdICD9, cmdSubmitter, cmdDataComm, cmdModifiers, cmdPhysician, cmdMiscAnsi,
                         cmdFacility, cmdCodes, cmdRevenueCode, cmdTOB, cmdPOS, cmdChargesMaster, cmdSpecialty})
    Launcher(b, nullptr);
}

// The object name and the service table are both read at the click and not here, so a Launch entry
// replaced later takes effect in windows that are already built.
void TfrmReference::Launcher(QPushButton* button, const char*) {
  connect(button, &QPushButton::clicked, this, platform::guardedAction([this, button] {
            RunAction([&] { referenceHubServices().Launch(platform::toAnsi(button->objectName())); });
          }));
}

// Builds the menu bar and the context menu of the patient grid, which must exist already. Close
// goes through reject and so through done, where a running report can refuse it.
void TfrmReference::BuildMenu() {
  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName(QStringLiteral("MainMenu"));
  auto action = [this](QMenu* menu, const char* name, const char* caption) {
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  File1 = MainMenu->addMenu(QStringLiteral("&File"));
  File1->setObjectName(QStringLiteral("File1"));
  Close1 = action(File1, "Close1", "&Close");
  View1 = MainMenu->addMenu(QStringLiteral("Vie&w"));
  View1->setObjectName(QStringLiteral("View1"));
  Patients1 = action(View1, "Patients1", "&Patients");
  Payers1 = action(View1, "Payers1", "P&ayers");
  ProvidersInst1 = action(View1, "ProvidersInst1", "P&roviders (Inst)");
  ProvidersProf1 = action(View1, "ProvidersProf1", "Pr&oviders (Prof)");
  CodesMisc1 = action(View1, "CodesMisc1", "&Codes/Misc");
  N1 = View1->addSeparator();
  N1->setObjectName(QStringLiteral("N1"));
  RequestMedicareEligibilityDataHETS1 =
      action(View1, "RequestMedicareEligibilityDataHETS1", "Request Real-Time &Medicare Eligibility Data (HETS)");
  Reports1 = MainMenu->addMenu(QStringLiteral("&Reports"));
  Reports1->setObjectName(QStringLiteral("Reports1"));
  PatientList2 = action(Reports1, "PatientList2", "&Patient List");
  Debug1 = MainMenu->addMenu(QStringLiteral("&Debug"));
  Debug1->setObjectName(QStringLiteral("Debug1"));
  ReuniteGroupWithMembers1 = action(Debug1, "ReuniteGroupWithMembers1", "Reunite Group With Members");
  // Stays out of sight until FormShortCut shows it by key.
  Debug1->menuAction()->setVisible(false);
  PatientPopupMenu = new QMenu(this);
  PatientPopupMenu->setObjectName(QStringLiteral("PatientPopupMenu"));
  RequestMedicareEligibilityDataHETS2 = action(PatientPopupMenu, "RequestMedicareEligibilityDataHETS2",
                                               "Request Real-Time Medicare Eligibility Data (HETS) ");
  PatientGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position comes in viewport coordinates, hence the mapping from the viewport and not from
  // the grid, whose header would shift the menu. Once popupRemoved_ is set, the menu no longer
  // opens.
  connect(PatientGrid, &QWidget::customContextMenuRequested, this, platform::guardedSlot([this](const QPoint& at) {
            if (!popupRemoved_) PatientPopupMenu->popup(PatientGrid->viewport()->mapToGlobal(at));
          }));

  connect(Close1, &QAction::triggered, this, &QDialog::reject);
  const std::pair<QAction*, ReferencePage> views[] = {{Patients1, ReferencePage::Patient},
                                                      {Payers1, ReferencePage::Payer},
                                                      {ProvidersInst1, ReferencePage::ProviderUB92},
                                                      {ProvidersProf1, ReferencePage::Provider1500},
                                                      {CodesMisc1, ReferencePage::Other}};
  // The page is copied into p because a structured binding could not be captured directly before
  // C++20, and because the loop is long over when the action fires.
  for (const auto& [a, page] : views)
    connect(a, &QAction::triggered, this, platform::guardedAction([this, p = page] { ShowPage(p); }));
  for (QAction* a : {RequestMedicareEligibilityDataHETS1, RequestMedicareEligibilityDataHETS2})
    connect(a, &QAction::triggered, this, platform::guardedAction([this] { RequestMedicareEligibilityDataHETS1Click(); }));
  connect(PatientList2, &QAction::triggered, this, platform::guardedAction([this] { PatientList2Click(); }));
  // Whether the reunite item can be used depends on the current professional provider, so it is
  // worked out at each opening of the menu and not in UpdateButtonStates.
  connect(Debug1, &QMenu::aboutToShow, this, platform::guardedAction([this] { DebugMenuClick(); }));
  connect(ReuniteGroupWithMembers1, &QAction::triggered, this,
          platform::guardedAction([this] { ReuniteGroupWithMembers1Click(); }));
}

// ---------------------------------------------------------------- lists and their controls

void TfrmReference::WireLists() {
  const std::pair<QTableView*, const std::vector<Column>*> grids[] = {{PatientGrid, &PatientColumns()},
                                                                      {PayerGrid, &PayerColumns()},
                                                                      {ProviderGrid, &ProviderColumns()},
                                                                      {Provider1500Grid, &Provider1500Columns()}};
  // Ties each list page to its grid, columns and binding. The index is the page number, so grids
  // must keep the order of ReferencePage. The proxy is set on the grid here, still without a
  // source, because Reload needs the selection model that setModel makes.
  for (std::size_t i = 0; i < 4; ++i) {
    auto b = std::make_unique<GridBinding>();
    b->Grid = grids[i].first;
    b->Columns = grids[i].second;
    b->Proxy = new ColumnProxy(*b->Columns, [this] { return IsMaintenance(); }, professionalCaller_, this);
    b->Grid->setModel(b->Proxy);
    b->Grid->horizontalHeader()->setStretchLastSection(false);
    // The columns are wider than the window: the last ones scroll into view.
    b->Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The row also moves while the first list is being opened, before the window is active. The
    // buttons are then worked out by Filtering and FormActivate instead.
    b->Moved = [this] {
      if (!FirstActivation) UpdateButtonStates();
    };
    bindings_[i] = std::move(b);
    const auto page = static_cast<ReferencePage>(i);
    connect(grids[i].first, &QTableView::doubleClicked, this, platform::guardedAction([this, page] { GridEnter(page); }));
  }
  // The payer list can put another dataset in place, its table or a query, so it reports the
  // change and the grid is reloaded from here. That is why the handlers below leave out Reload for
  // the payer page.
  lists_.Payers.OnViewChanged = [this] { Reload(ReferencePage::Payer); };

  // The sort and filter controls of each page. A sort does nothing before
  // the first activation, neither does either while code sets them.
  auto sorts = [this](ReferencePage page, auto pairs, auto click) {
    // The signal is clicked and not toggled, so setChecked in ShowFilterState does not come back
    // here. The sort runs inside Reorder, which reloads the grid in the new order and gives it the
    // focus.
    for (const auto& [button, sort] : pairs)
      connect(button, &QRadioButton::clicked, this, platform::guardedAction([this, page, click, s = sort] {
                if (FirstActivation || FilterBusy) return;
                Reorder(page, [&] { click(s); });
              }));
  };
  auto filters = [this](ReferencePage page, auto pairs, auto click, QLineEdit* idEdit, QLineEdit* nameEdit) {
    // The place in the array decides the focus after a click: 1 is the ID or PCN edit, 2 the name
    // edit, and 0 (all) or 3 (associated) the grid. An edit can take it only because
    // ShowFilterState has enabled it by then; a disabled widget does not accept the focus.
    for (std::size_t index = 0; index < pairs.size(); ++index)
      connect(pairs[index].first, &QRadioButton::clicked, this,
              platform::guardedAction([this, page, click, idEdit, nameEdit, f = pairs[index].second, index] {
                if (FilterBusy) return;
                Filtering([&] {
                  click(f);
                  // Reload shows the filter state too, but it returns early when the dataset is
                  // not active, and the payer page skips it. The call after it covers both cases.
                  if (page != ReferencePage::Payer) Reload(page);
                  ShowFilterState(page);
                });
                (index == 1 ? static_cast<QWidget*>(idEdit)
                 : index == 2 ? static_cast<QWidget*>(nameEdit)
                              : static_cast<QWidget*>(GridOf(page)))
                    ->setFocus();
              }));
  };
  auto edit = [this](ReferencePage page, QLineEdit* e, std::function<void(const std::string&)> changed) {
    // Filters at each change of the text. setText in ShowFilterState raises this signal as well,
    // and FilterBusy keeps that from filtering a second time.
    connect(e, &QLineEdit::textChanged, this, platform::guardedSlot([this, page, changed](const QString& t) {
              if (FilterBusy) return;
              Filtering([&] {
                changed(platform::toAnsi(t));
                if (page != ReferencePage::Payer) Reload(page);
              });
            }));
  };

  // The lambdas below hold references into lists_, a member of the window, and the window is also
  // the receiver of the signals, so the references last as long as the connections.
  PatientHubList& patients = lists_.Patients;
  sorts(ReferencePage::Patient,
        std::array<std::pair<QRadioButton*, PatientSort>, 2>{{{rbPatPCNSeq, PatientSort::PCN},
                                                              {rbPatNameSeq, PatientSort::Name}}},
        [&patients](PatientSort s) { patients.ClickSort(s); });
  filters(ReferencePage::Patient,
          std::array<std::pair<QRadioButton*, PatientFilter>, 3>{{{rbShowAllPatients, PatientFilter::All},
                                                                  {rbShowPatientPCN, PatientFilter::PCN},
                                                                  {rbShowPatientName, PatientFilter::Name}}},
          [&patients](PatientFilter f) { patients.ClickFilter(f); }, txtPatientPCN, txtPatientName);
  edit(ReferencePage::Patient, txtPatientPCN, [&patients](const std::string& t) { patients.PcnTextChanged(t); });
  edit(ReferencePage::Patient, txtPatientName, [&patients](const std::string& t) { patients.NameTextChanged(t); });

  // Payers: the list tells when its view changed.
  PayerHubList& payerList = lists_.Payers;
  sorts(ReferencePage::Payer,
        std::array<std::pair<QRadioButton*, payers::PayerSort>, 4>{{{rbPayIDSeq, payers::PayerSort::ID},
                                                                    {rbPayNameSeq, payers::PayerSort::Description},
                                                                    {rbPayLOBSeq, payers::PayerSort::LOB},
                                                                    {rbPayStateSeq, payers::PayerSort::State}}},
        [&payerList](payers::PayerSort s) { payerList.ClickSort(s); });
  filters(ReferencePage::Payer,
          std::array<std::pair<QRadioButton*, payers::PayerFilter>, 3>{{{rbShowAllPayers, payers::PayerFilter::All},
                                                                        {rbShowPayerID, payers::PayerFilter::ID},
                                                                        {rbShowPayerName, payers::PayerFilter::Name}}},
          [&payerList](payers::PayerFilter f) { payerList.ClickFilter(f); }, txtPayerID, txtPayerName);
  edit(ReferencePage::Payer, txtPayerID, [&payerList](const std::string& t) { payerList.IdTextChanged(t); });
  edit(ReferencePage::Payer, txtPayerName, [&payerList](const std::string& t) { payerList.NameTextChanged(t); });
  // The containing text is handed to the list but does not pass through Filtering; the search
  // waits for ApplySearch from the button or the key handler. The call to ShowFilterState ends by
  // itself, since a text that already agrees is not written again.
  connect(txtPayerNameAll, &QLineEdit::textChanged, this, platform::guardedSlot([this](const QString& t) {
            if (!FilterBusy) lists_.Payers.NameAllTextChanged(platform::toAnsi(t));
            ShowFilterState(ReferencePage::Payer);
          }));
  connect(BtnApplySearch, &QPushButton::clicked, this, platform::guardedAction([this] {
            // No Reload is needed here, as OnViewChanged does it when the list changes its view.
            Filtering([this] { lists_.Payers.ApplySearch(); });
            PayerGrid->setFocus();
          }));

  // Institutional providers.
  ProviderUB92HubList& inst = lists_.ProvidersUB92;
  sorts(ReferencePage::ProviderUB92,
        std::array<std::pair<QRadioButton*, ProviderSort>, 4>{{{rbProvIDSeq, ProviderSort::ID},
                                                               {rbProvNameSeq, ProviderSort::Name},
                                                               {rbProvLOBSeq, ProviderSort::LOB},
                                                               {rbProvTagSeq, ProviderSort::Tag}}},
        [&inst](ProviderSort s) { inst.ClickSort(s); });
  filters(ReferencePage::ProviderUB92,
          std::array<std::pair<QRadioButton*, ProviderFilter>, 4>{{{rbShowAllProviders, ProviderFilter::All},
                                                                   {rbShowProviderID, ProviderFilter::ID},
                                                                   {rbShowProviderName, ProviderFilter::Name},
                                                                   {rbShowAssnProviders, ProviderFilter::Associated}}},
          [&inst](ProviderFilter f) { inst.ClickFilter(f); }, txtProviderID, txtProviderName);
  edit(ReferencePage::ProviderUB92, txtProviderID, [&inst](const std::string& t) { inst.IdTextChanged(t); });
  edit(ReferencePage::ProviderUB92, txtProviderName, [&inst](const std::string& t) { inst.NameTextChanged(t); });

  // Professional providers.
  Provider1500HubList& prof = lists_.Providers1500;
  sorts(ReferencePage::Provider1500,
        std::array<std::pair<QRadioButton*, Provider1500Sort>, 6>{{{rb1500ProvLOBSeq, Provider1500Sort::LOB},
                                                                   {rb1500ProvTypeSeq, Provider1500Sort::Type},
                                                                   {rb1500ProvNameSeq, Provider1500Sort::Name},
                                                                   {rb1500ProvIDSeq, Provider1500Sort::ID},
                                                                   {rb1500ProvGrpSeq, Provider1500Sort::GroupLabel},
                                                                   {rb1500ProvTagSeq, Provider1500Sort::Tag}}},
        [&prof](Provider1500Sort s) { prof.ClickSort(s); });
  filters(ReferencePage::Provider1500,
          std::array<std::pair<QRadioButton*, ProviderFilter>, 4>{
              {{rb1500ShowAllProviders, ProviderFilter::All},
               {rb1500ShowProviderID, ProviderFilter::ID},
               {rb1500ShowProviderName, ProviderFilter::Name},
               {rb1500ShowAssnProviders, ProviderFilter::Associated}}},
          [&prof](ProviderFilter f) { prof.ClickFilter(f); }, txt1500ProviderID, txt1500ProviderName);
  edit(ReferencePage::Provider1500, txt1500ProviderID, [&prof](const std::string& t) { prof.IdTextChanged(t); });
  edit(ReferencePage::Provider1500, txt1500ProviderName, [&prof](const std::string& t) { prof.NameTextChanged(t); });

  // The buttons.
  auto run = [this](QPushButton* b, void (TfrmReference::*handler)()) {
    // For handlers without arguments. The payer's New and Copy are connected apart, since they
    // share a handler that takes a flag.
    connect(b, &QPushButton::clicked, this, platform::guardedAction([this, handler] { (this->*handler)(); }));
  };
  run(cmdPatientAdd, &TfrmReference::cmdPatientAddClick);
  run(cmdPatientUpdate, &TfrmReference::cmdPatientUpdateClick);
  run(cmdPatientDelete, &TfrmReference::cmdPatientDeleteClick);
  run(cmdPatientPOC, &TfrmReference::cmdPatientPOCClick);
  connect(cmdPayerAdd, &QPushButton::clicked, this, platform::guardedAction([this] { cmdPayerAddClick(false); }));
  connect(cmdPayerCopy, &QPushButton::clicked, this, platform::guardedAction([this] { cmdPayerAddClick(true); }));
  run(cmdPayerUpdate, &TfrmReference::cmdPayerUpdateClick);
  run(cmdPayerDelete, &TfrmReference::cmdPayerDeleteClick);
  run(cmdPayerSelect, &TfrmReference::cmdPayerSelectClick);
  run(cmdProviderAdd, &TfrmReference::cmdProviderAddClick);
  run(cmdProviderUpdate, &TfrmReference::cmdProviderUpdateClick);
  run(cmdProviderDelete, &TfrmReference::cmdProviderDeleteClick);
  run(cmd1500ProviderAdd, &TfrmReference::cmd1500ProviderAddClick);
  run(cmd1500ProviderUpdate, &TfrmReference::cmd1500ProviderUpdateClick);
  run(cmd1500ProviderDelete, &TfrmReference::cmd1500ProviderDeleteClick);
  // These buttons do nothing when the list has no valid row, so the dialog stays open. The payer
  // button differs: it closes with Rejected in that case.
  for (QPushButton* b : {cmdPatientSelect, cmdProviderSelect, cmd1500ProviderSelect}) {
    connect(b, &QPushButton::clicked, this, platform::guardedAction([this, b] {
              const ReferencePage page = b == cmdPatientSelect    ? ReferencePage::Patient
                                         : b == cmdProviderSelect ? ReferencePage::ProviderUB92
                                                                  : ReferencePage::Provider1500;
              if (ListValid(page)) accept();
            }));
  }
  for (QPushButton* b : {cmdPatientClose, cmdPayerClose, cmdProviderClose, cmd1500ProviderClose, cmdOtherClose})
    connect(b, &QPushButton::clicked, this, &QDialog::reject);
}

// Null for the codes page. Callers that can be reached from that page have to test for it.
QTableView* TfrmReference::GridOf(ReferencePage page) const {
  switch (page) {
    case ReferencePage::Patient: return PatientGrid;
    case ReferencePage::Payer: return PayerGrid;
    case ReferencePage::ProviderUB92: return ProviderGrid;
    case ReferencePage::Provider1500: return Provider1500Grid;
    default: return nullptr;
  }
}

// Tells whether a page's list stands on a record that an action can use. IsOpen is asked first, so
// a list that has not been opened yet answers false without being asked for its row.
bool TfrmReference::ListValid(ReferencePage page) {
  switch (page) {
    case ReferencePage::Patient: return lists_.Patients.IsOpen() && lists_.Patients.OnValidRow();
    case ReferencePage::Payer: return lists_.Payers.CanSelect();
    case ReferencePage::ProviderUB92: return lists_.ProvidersUB92.IsOpen() && lists_.ProvidersUB92.OnValidRow();
    case ReferencePage::Provider1500: return lists_.Providers1500.IsOpen() && lists_.Providers1500.OnValidRow();
    default: return false;
  }
}

// Refreshes a page's grid and controls from its list. The three lists that may still be closed are
// asked for their dataset only when open. Without an active dataset the grid keeps what it shows
// and the filter controls are left alone too.
void TfrmReference::Reload(ReferencePage page) {
  const auto i = static_cast<std::size_t>(page);
  if (i >= bindings_.size()) return;
  dbaccess::TCBDataSet* set = nullptr;
  switch (page) {
    case ReferencePage::Patient:
      if (lists_.Patients.IsOpen()) set = &lists_.Patients.DataSet();
      break;
    case ReferencePage::Payer: set = &lists_.Payers.DataSet(); break;
    case ReferencePage::ProviderUB92:
      if (lists_.ProvidersUB92.IsOpen()) set = &lists_.ProvidersUB92.DataSet();
      break;
    case ReferencePage::Provider1500:
      if (lists_.Providers1500.IsOpen()) set = &lists_.Providers1500.DataSet();
      break;
    default: break;
  }
  if (!set || !set->Active()) return;
  bindings_[i]->Reload(*set);
  ShowFilterState(page);
}

// Copies the sort, filter and search texts of a list into its controls, not the other way. The old
// value of FilterBusy is put back at the end instead of false, so a call from inside another one
// does not lift the guard too early.
void TfrmReference::ShowFilterState(ReferencePage page) {
  const bool busy = FilterBusy;
  FilterBusy = true;
  // Writes only a text that differs: setText puts the cursor at the end, which would throw off a
  // user who is typing in the middle of the edit.
  auto sync = [](QLineEdit* e, const std::string& text) {
    if (platform::toAnsi(e->text()) != text) e->setText(platform::fromAnsi(text));
  };
  switch (page) {
    case ReferencePage::Patient: {
      const PatientHubList& l = lists_.Patients;
      (l.Sort() == PatientSort::Name ? rbPatNameSeq : rbPatPCNSeq)->setChecked(true);
      (l.Filter() == PatientFilter::PCN    ? rbShowPatientPCN
       : l.Filter() == PatientFilter::Name ? rbShowPatientName
                                           : rbShowAllPatients)
          ->setChecked(true);
      txtPatientPCN->setEnabled(l.Filter() == PatientFilter::PCN);
      txtPatientName->setEnabled(l.Filter() == PatientFilter::Name);
      sync(txtPatientPCN, l.PcnText());
      sync(txtPatientName, l.NameText());
      break;
    }
    case ReferencePage::Payer: {
      const payers::PayerList& l = lists_.Payers;
      // Both name edits and the Apply button belong to the name filter and go on and off together.
      const payers::PayerFilter f = l.Filter;
      txtPayerID->setEnabled(f == payers::PayerFilter::ID);
      txtPayerName->setEnabled(f == payers::PayerFilter::Name);
      txtPayerNameAll->setEnabled(f == payers::PayerFilter::Name);
      BtnApplySearch->setEnabled(f == payers::PayerFilter::Name);
      sync(txtPayerID, l.IdText());
      sync(txtPayerName, l.NameText());
      sync(txtPayerNameAll, l.NameAllText());
      (f == payers::PayerFilter::ID ? rbShowPayerID : f == payers::PayerFilter::Name ? rbShowPayerName : rbShowAllPayers)
          ->setChecked(true);
      // A sort that is none of the first three tested falls to the state radio.
      const payers::PayerSort s = l.Sort;
      (s == payers::PayerSort::ID            ? rbPayIDSeq
       : s == payers::PayerSort::Description ? rbPayNameSeq
       : s == payers::PayerSort::LOB         ? rbPayLOBSeq
                                             : rbPayStateSeq)
          ->setChecked(true);
      break;
    }
    case ReferencePage::ProviderUB92: {
      const ProviderUB92HubList& l = lists_.ProvidersUB92;
      // Both arrays are indexed by the value of the enum, so they must keep the order of
      // ProviderSort and ProviderFilter. A value added in the middle of either enum would check
      // the wrong radio.
      QRadioButton* sorts[] = {rbProvIDSeq, rbProvNameSeq, rbProvLOBSeq, rbProvTagSeq};
      sorts[static_cast<int>(l.Sort())]->setChecked(true);
      QRadioButton* filters[] = {rbShowAllProviders, rbShowProviderID, rbShowProviderName, rbShowAssnProviders};
      filters[static_cast<int>(l.Filter())]->setChecked(true);
      txtProviderID->setEnabled(l.Filter() == ProviderFilter::ID);
      txtProviderName->setEnabled(l.Filter() == ProviderFilter::Name);
      sync(txtProviderID, l.IdText());
      sync(txtProviderName, l.NameText());
      break;
    }
    case ReferencePage::Provider1500: {
      const Provider1500HubList& l = lists_.Providers1500;
      // In the order of Provider1500Sort, which differs from that of the institutional list: LOB
      // comes first here and ID fourth.
      QRadioButton* sorts[] = {rb1500ProvLOBSeq, rb1500ProvTypeSeq, rb1500ProvNameSeq,
                               rb1500ProvIDSeq,  rb1500ProvGrpSeq,  rb1500ProvTagSeq};
      sorts[static_cast<int>(l.Sort())]->setChecked(true);
      // LOB, type, group label and tag depend on CompoundSortsEnabled; name and ID can be chosen
      // either way.
      for (QRadioButton* r : {rb1500ProvLOBSeq, rb1500ProvTypeSeq, rb1500ProvGrpSeq, rb1500ProvTagSeq})
        r->setEnabled(l.CompoundSortsEnabled());
      QRadioButton* filters[] = {rb1500ShowAllProviders, rb1500ShowProviderID, rb1500ShowProviderName,
                                 rb1500ShowAssnProviders};
      filters[static_cast<int>(l.Filter())]->setChecked(true);
      txt1500ProviderID->setEnabled(l.Filter() == ProviderFilter::ID);
      txt1500ProviderName->setEnabled(l.Filter() == ProviderFilter::Name);
      sync(txt1500ProviderID, l.IdText());
      sync(txt1500ProviderName, l.NameText());
      break;
    }
    default: break;
  }
  FilterBusy = busy;
}

// The common end of the list actions. The handlers call it whether or not something was changed,
// so grid, buttons and focus are also right after a window that was cancelled.
void TfrmReference::AfterListAction(ReferencePage page) {
  Reload(page);
  UpdateButtonStates();
  if (QTableView* grid = GridOf(page)) grid->setFocus();
}

// The reload runs inside Filtering, so the buttons are worked out when the grid already has its
// new order. The focus moves last, and not at all if the action throws.
void TfrmReference::Reorder(ReferencePage page, const std::function<void()>& action) {
  Filtering([&] {
    action();
    Reload(page);
  });
  if (QTableView* grid = GridOf(page)) grid->setFocus();
}

// Runs a change to a list under the wait cursor. The buttons are worked out after a failure too,
// because the list may have been left on another row, and the exception then goes on to the
// caller.
void TfrmReference::Filtering(const std::function<void()>& action) {
  platform::WaitCursor wait;
  try {
    action();
  } catch (...) {
    UpdateButtonStates();
    throw;
  }
  UpdateButtonStates();
}

// ---------------------------------------------------------------- preparing, pages, release

void TfrmReference::PrepareReferenceForm() {
  // Reads CaptionText and ActivePage, so a call to MakeSelectionDialog has to come before it. The
  // title is set again because the constructor used the caption from before that call.
  setWindowTitle(platform::fromAnsi(CaptionText));
  // Only the caption changes; the object name stays cmdICD9, which the launcher looks up.
  if (core::settings().EnableIcd10CodeSupport) cmdICD9->setText(QStringLiteral("ICD"));
  // Must be false before PageChanged is called below, which returns at once on a released window.
  released_ = false;
  // Opens shared tables 2 to 5. Which of them opened is noted one by one, so that the release
  // closes just those.
  for (std::uint8_t i = 0; i < 4; ++i) openedShared_[i] = core::OpenSharedTable(static_cast<std::uint8_t>(2 + i));
  // The signal is held back and PageChanged called by hand: setCurrentIndex on the tab that is
  // already current emits nothing, and on another tab the list would be opened twice.
  const bool blocked = pcReference->blockSignals(true);
  pcReference->setCurrentIndex(static_cast<int>(ActivePage));
  pcReference->blockSignals(blocked);
  PageChanged(static_cast<int>(ActivePage));
}

// Undoes PrepareReferenceForm. A second call does nothing, so the owner and the destructor may
// both ask for it. The models go before the lists because they point to the lists' datasets, and
// the shared tables are closed after the lists.
void TfrmReference::ReleaseReferenceForm() {
  if (released_) return;
  released_ = true;
  lists_.Payers.OnViewChanged = nullptr;
  for (auto& b : bindings_)
    if (b && b->Model) {
      b->Proxy->setSourceModel(nullptr);
      b->Model.reset();
      b->Set = nullptr;
    }
  CloseHubLists(lists_);
  for (std::uint8_t i = 0; i < 4; ++i)
    if (openedShared_[i]) core::CloseSharedTable(static_cast<std::uint8_t>(2 + i));
  openedShared_ = {};
  // The page is remembered only where the Select button is hidden, which marks a maintenance
  // window. isHidden() asks for the button's own flag and so answers the same whichever tab is in
  // front; isVisible() would be false on another tab as well.
  if (cmdPatientSelect->isHidden()) RememberHubPage(static_cast<ReferencePage>(pcReference->currentIndex()));
}

// Choosing the page already shown runs PageChanged directly, because the tab widget emits nothing
// when its index stays the same.
void TfrmReference::ShowPage(ReferencePage page) {
  if (pcReference->currentIndex() == static_cast<int>(page))
    PageChanged(static_cast<int>(page));
  else
    pcReference->setCurrentIndex(static_cast<int>(page));
}

// Opens the list of the page that came to the front. An index below 0 means a tab widget without a
// current tab. ActivePage is set first, since opening the list and working out the buttons both
// read it. The codes page has no list to open and needs only the buttons.
void TfrmReference::PageChanged(int index) {
  if (released_ || index < 0) return;
  ActivePage = static_cast<ReferencePage>(index);
  if (ActivePage == ReferencePage::Other) {
    UpdateButtonStates();
    return;
  }
  // The grid is not painted from a list half opened.
  FrozenGrid frozen(GridOf(ActivePage));
  Filtering([this] {
    OpenActivePageList(lists_, ActivePage);
    Reload(ActivePage);
  });
}

// Turns the hub into a dialog for picking one record: no menu, no tabs, Cancel instead of Close
// and no filter by association. It only sets things up; the list of the page is opened later by
// PrepareReferenceForm.
void TfrmReference::MakeSelectionDialog(ReferencePage page, const char* caption) {
  // The window state is read before the menu goes and set again after it, so that hiding the menu
  // cannot cost the window its maximised state.
  const Qt::WindowStates state = windowState();
  MainMenu->hide();
  setWindowState(state);
  ActivePage = page;
  CaptionText = caption;
  PanelMain->setFrameShape(QFrame::NoFrame);
  PanelMain->setLineWidth(0);
  QPushButton* close[] = {cmdPatientClose, cmdPayerClose, cmdProviderClose, cmd1500ProviderClose};
  // The array covers the four list pages, hence the test; the codes page would index past its end.
  if (static_cast<int>(page) < 4) close[static_cast<int>(page)]->setText(QStringLiteral("&Cancel"));
  pcReference->tabBar()->hide();
  lists_.Patients.SelectionMode = true;
  lists_.ProvidersUB92.SelectionMode = true;
  lists_.Providers1500.SelectionMode = true;
  rbShowAssnProviders->hide();
  rb1500ShowAssnProviders->hide();
  // Withdraws the plan of care when patients are being picked; for the other pages the field keeps
  // the value it had.
  OfferPlanOfCare = page != ReferencePage::Patient ? OfferPlanOfCare : false;
}

// ---------------------------------------------------------------- showing, closing

void TfrmReference::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  for (QTableView* g : {PatientGrid, PayerGrid, ProviderGrid, Provider1500Grid})
    g->horizontalHeader()->setSectionsMovable(false);
  // Makes the activation run once, however often the window is hidden and shown again.
  if (FirstActivation) FormActivate();
}

void TfrmReference::FormActivate() {
  // Cleared first, as from here on sort clicks and row moves are let through. The buttons are
  // worked out here because row moves before this point did not do it.
  FirstActivation = false;
  if (QTableView* grid = GridOf(ActivePage)) grid->setFocus();
  UpdateButtonStates();
}

void TfrmReference::closeEvent(QCloseEvent* event) {
  // The report was given this window as its parent, so the window has to stay until the report is
  // finished.
  if (ReportRunning) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Accept, reject and the close button all end here, so this one test stops each of them during a
// report. The placement is saved in three modes; in the others the stored one is not touched.
void TfrmReference::done(int result) {
  if (ReportRunning) return;  // FormCloseQuery
  if (hubMode_ == HubMode::Maintenance || hubMode_ == HubMode::ProviderUB92Selection ||
      hubMode_ == HubMode::Provider1500Selection) {
    // A maximised window gives its normal rectangle, not the one that fills the screen. With the
    // flag saved beside it, Placement can bring back both.
    const QRect g = (windowState() & Qt::WindowMaximized) ? normalGeometry() : geometry();
    SaveHubPlacement(hubMode_, {g.x(), g.y(), g.width(), g.height()}, windowState() & Qt::WindowMaximized);
  }
  QDialog::done(result);
}

// ---------------------------------------------------------------- button states

bool TfrmReference::CanMaintain() const {
  // The window must allow maintenance and the user must hold the right; one of them missing is
  // enough for a refusal.
  return AllowMaintenance && core::HasSessionRight(core::core(), core::kRightUpdateReferenceFiles);
}

void TfrmReference::UpdateButtonStates() {
  // Collects the facts, lets ComputeHubButtonStates decide and writes the answer to the controls.
  // The rule is not here, so a change to when a button is enabled belongs in that function. All
  // four lists are looked at although one page is in front, since the buttons of each list page
  // are set.
  const core::Settings& s = core::settings();
  HubButtonInputs in;
  in.AllowMaintenance = AllowMaintenance;
  in.UpdateRight = core::HasSessionRight(core::core(), core::kRightUpdateReferenceFiles);
  in.Maintenance = IsMaintenance();
  in.ActivePage = ActivePage;
  in.PatientValid = ListValid(ReferencePage::Patient);
  in.PayerValid = ListValid(ReferencePage::Payer);
  in.ProviderValid = ListValid(ReferencePage::ProviderUB92);
  in.Provider1500Valid = ListValid(ReferencePage::Provider1500);
  in.EnableUB92PlanOfCare = s.EnableUB92PlanOfCare;
  in.OfferPlanOfCare = OfferPlanOfCare;
  in.ShowMedicareHETSFeature = s.ShowMedicareHETSFeature;
  in.EnableMedicareHETSSupport = s.EnableMedicareHETSSupport;
  const HubButtonStates st = ComputeHubButtonStates(in);
  struct Row {
    // Refers into st, which must therefore live as long as the rows.
    const HubListButtons& b;
    QPushButton *add, *update, *del, *select;
  };
  const Row rows[] = {{st.Patient, cmdPatientAdd, cmdPatientUpdate, cmdPatientDelete, cmdPatientSelect},
                      {st.Payer, cmdPayerAdd, cmdPayerUpdate, cmdPayerDelete, cmdPayerSelect},
                      {st.ProviderUB92, cmdProviderAdd, cmdProviderUpdate, cmdProviderDelete, cmdProviderSelect},
                      {st.Provider1500, cmd1500ProviderAdd, cmd1500ProviderUpdate, cmd1500ProviderDelete,
                       cmd1500ProviderSelect}};
  for (const Row& r : rows) {
    r.add->setEnabled(r.b.NewEnabled);
    r.update->setEnabled(r.b.UpdateEnabled);
    r.update->setText(QString::fromStdString(r.b.UpdateCaption));
    r.del->setEnabled(r.b.DeleteEnabled);
    // A hidden Select button belongs to a maintenance window and is left as it is.
    if (!r.select->isHidden()) r.select->setEnabled(r.b.SelectEnabled);
  }
  cmdPayerCopy->setEnabled(st.PayerCopyEnabled);
  cmdPatientPOC->setVisible(st.PlanOfCareVisible);
  // Set only while the patient page is in front; on another page the button keeps its last state.
  if (st.PlanOfCareVisible && ActivePage == ReferencePage::Patient) cmdPatientPOC->setEnabled(st.PlanOfCareEnabled);
  N1->setVisible(st.HetsMenuVisible);
  RequestMedicareEligibilityDataHETS1->setVisible(st.HetsMenuVisible);
  RequestMedicareEligibilityDataHETS1->setEnabled(st.HetsMenuEnabled);
  // Goes one way only: when the rules have dropped the popup menu once, a later call here does not
  // bring it back.
  if (!st.KeepPopupMenu) popupRemoved_ = true;
  RequestMedicareEligibilityDataHETS2->setEnabled(st.PopupItemEnabled);
}

// The list actions and the launchers share the one guard_ of the window, which is given the whole
// action to run. The handlers here do not look at the answer.
bool TfrmReference::RunAction(const std::function<void()>& action) { return guard_.Run(action); }

// ---------------------------------------------------------------- list actions

void TfrmReference::RestoreTableList(ReferencePage page, dbaccess::TCBDataSet& set, const frame::ListPosition& before,
                                     std::int32_t recNo) {
  // Puts the list back on a record after another window may have changed the table. recNo is the
  // record to find, or 0 when there is none to name, as after a delete; then the position noted in
  // before is what is left to go by.
  QTableView* grid = GridOf(page);
  // Both are measured before Reload, which resets the model and may scroll the grid.
  const int visible = VisibleRows(grid), selected = SelectedVisibleIndex(grid);
  FrozenGrid frozen(grid);
  // The payer list restores its own position, since it can stand on a query as well as on the
  // table.
  const bool found = page == ReferencePage::Payer ? lists_.Payers.RestorePosition(before, recNo)
                                                  : frame::RestoreListPosition(set, before, recNo);
  Reload(page);
  if (found) {
    // Keep the row at its height: scroll forward and back again.
    const int row = grid->currentIndex().row();
    // Going to a row further down first brings the rows below the record into view too, so it does
    // not end up at the bottom edge. The target is cut at the last row: with 43 rows, the record
    // in row 40 and 6 rows ahead, it is min(46, 42) = 42.
    const int ahead = frame::RowsToKeepHeight(visible, selected);
    if (row >= 0 && ahead > 0) {
      const int last = std::min(row + ahead, grid->model()->rowCount() - 1);
      grid->scrollTo(grid->model()->index(last, 0));
      grid->scrollTo(grid->model()->index(row, 0));
    }
  }
}

void TfrmReference::cmdPatientAddClick() {
  RunAction([this] {
    // The position is noted before the patient window opens, because the dataset may stand
    // elsewhere afterwards.
    dbaccess::TCBDataSet& set = lists_.Patients.DataSet();
    const frame::ListPosition before = frame::NoteListPosition(set);
    const std::int32_t rec = referenceHubServices().AddPatient();
    if (rec != 0) {
      // Messages still waiting after the patient window has closed are handled before the list is
      // moved and reloaded.
      platform::currentInteraction().processPendingMessages();
      RestoreTableList(ReferencePage::Patient, set, before, rec);
    }
    AfterListAction(ReferencePage::Patient);
  });
}

void TfrmReference::cmdPatientUpdateClick() {
  RunAction([this] {
    // Without this test an empty or closed list would pass on a record number that belongs to no
    // patient.
    if (!ListValid(ReferencePage::Patient)) return;
    dbaccess::TCBDataSet& set = lists_.Patients.DataSet();
    const frame::ListPosition before = frame::NoteListPosition(set);
    referenceHubServices().ShowPatient(before.RecNo, AllowMaintenance);
    // The list goes back to the same record number, even when the edit gave the patient another
    // place in the sort order.
    RestoreTableList(ReferencePage::Patient, set, before, before.RecNo);
    AfterListAction(ReferencePage::Patient);
  });
}

void TfrmReference::cmdPatientDeleteClick() {
  RunAction([this] {
    dbaccess::TCBDataSet& set = lists_.Patients.DataSet();
    const frame::ListPosition before = frame::NoteListPosition(set);
    // On false the list is not moved, only refreshed by the call that follows.
    if (DeletePatientRow(set)) RestoreTableList(ReferencePage::Patient, set, before, 0);
    AfterListAction(ReferencePage::Patient);
  });
}

void TfrmReference::cmdPatientPOCClick() {
  RunAction([this] {
    if (!ListValid(ReferencePage::Patient)) return;
    // Lives until the action ends, so the use of table 9 covers the whole stay in the plan of care
    // list.
    core::SharedTableUse poc(9);
    // The list opens read-only for a user without the right to modify institutional claims. Where
    // no neighbours are installed, nothing opens.
    if (HubNeighbours* neighbours = hubNeighbours())
      neighbours->ShowPlanOfCareList(!core::HasSessionRight(core::core(), core::kRightModifyInstitutionalClaims),
                                     lists_.Patients.DataSet().FieldAsString("PT_PCN"));
    AfterListAction(ReferencePage::Patient);
  });
}

void TfrmReference::cmdPayerAddClick(bool copy) {
  RunAction([this, copy] {
    dbaccess::TCBDataSet& set = lists_.Payers.DataSet();
    const frame::ListPosition before = frame::NoteListPosition(set);
    // The record to copy from, with 0 for none: New gives 0 whatever row is current, Copy on
    // record 57 gives 57, and Copy without a valid row gives 0 as well.
    const std::int32_t from = copy && ListValid(ReferencePage::Payer) ? set.RecNo() : 0;
    const std::int32_t rec = referenceHubServices().AddPayer(from);
    if (rec != 0) {
      // A filtered query was run before the payer was added, so it is built again to let the new
      // row in. The next line asks for the dataset afresh instead of using set, because the view
      // may have another one by now.
      if (lists_.Payers.QueryMode() && lists_.Payers.Filter != payers::PayerFilter::All) lists_.Payers.RebuildQuery();
      RestoreTableList(ReferencePage::Payer, lists_.Payers.DataSet(), before, rec);
    }
    AfterListAction(ReferencePage::Payer);
  });
}

void TfrmReference::cmdPayerUpdateClick() {
  RunAction([this] {
    if (!ListValid(ReferencePage::Payer)) return;
    dbaccess::TCBDataSet& set = lists_.Payers.DataSet();
    const frame::ListPosition before = frame::NoteListPosition(set);
    // The payer's number comes from the position noted above, so the payer shown and the row
    // returned to are sure to be the same.
    referenceHubServices().ShowPayer(before.RecNo, AllowMaintenance);
    RestoreTableList(ReferencePage::Payer, set, before, before.RecNo);
    AfterListAction(ReferencePage::Payer);
  });
}

void TfrmReference::cmdPayerDeleteClick() {
  RunAction([this] {
    dbaccess::TCBDataSet& set = lists_.Payers.DataSet();
    const frame::ListPosition before = frame::NoteListPosition(set);
    // The deletion works on the dataset's current row, which the grid keeps in step with the row
    // the user sees.
    if (DeletePayerRow(set)) RestoreTableList(ReferencePage::Payer, set, before, 0);
    AfterListAction(ReferencePage::Payer);
  });
}

// Closes the dialog either way: as Accepted with a valid payer, as Rejected without one, which the
// caller sees as a cancelled choice.
void TfrmReference::cmdPayerSelectClick() { done(ListValid(ReferencePage::Payer) ? QDialog::Accepted : QDialog::Rejected); }

void TfrmReference::cmdProviderAddClick() {
  RunAction([this] {
    dbaccess::TCBDataSet& set = lists_.ProvidersUB92.DataSet();
    const frame::ListPosition before = frame::NoteListPosition(set);
    // The current provider's number goes along with the request, or 0 when the list has no valid
    // row, since before.RecNo would then name no record.
    const std::int32_t rec = referenceHubServices().AddProviderUB92(ListValid(ReferencePage::ProviderUB92) ? before.RecNo : 0);
    if (rec != 0) RestoreTableList(ReferencePage::ProviderUB92, set, before, rec);
    AfterListAction(ReferencePage::ProviderUB92);
  });
}

void TfrmReference::cmdProviderUpdateClick() {
  RunAction([this] {
    // The grid calls this handler too, on Enter and on a double click, so the row is tested here
    // and not left to the button's state.
    if (!ListValid(ReferencePage::ProviderUB92)) return;
    dbaccess::TCBDataSet& set = lists_.ProvidersUB92.DataSet();
    const frame::ListPosition before = frame::NoteListPosition(set);
    referenceHubServices().ShowProviderUB92(before.RecNo, AllowMaintenance);
    RestoreTableList(ReferencePage::ProviderUB92, set, before, before.RecNo);
    AfterListAction(ReferencePage::ProviderUB92);
  });
}

void TfrmReference::cmdProviderDeleteClick() {
  RunAction([this] {
    dbaccess::TCBDataSet& set = lists_.ProvidersUB92.DataSet();
    const frame::ListPosition before = frame::NoteListPosition(set);
    // The confirmation is handed in as a function from the service table, so another one can be
    // put in its place without a change to the deletion.
    if (DeleteProviderUB92Row(set, referenceHubServices().ConfirmProviderDelete))
      RestoreTableList(ReferencePage::ProviderUB92, set, before, 0);
    AfterListAction(ReferencePage::ProviderUB92);
  });
}

namespace {

// The three fields that tie a provider to its group. They must be read before the provider window
// opens, because PropagateProviderGroup is given the old values together with the number of the
// record that may now hold new ones.
providers::ProviderGroupBefore GroupFieldsOf(dbaccess::TCBDataSet& set) {
  return {set.FieldAsInteger("P_RECSEQ"), set.FieldAsInteger("P_PROVSEQ"), set.FieldAsInteger("P_GROUPREF")};
}

}  // namespace

void TfrmReference::cmd1500ProviderAddClick() {
  RunAction([this] {
    dbaccess::TCBDataSet& set = lists_.Providers1500.DataSet();
    const frame::ListPosition before = frame::NoteListPosition(set);
    const bool valid = ListValid(ReferencePage::Provider1500);
    // Without a valid row there are no fields to read, so the old values are those of a default
    // object.
    const providers::ProviderGroupBefore old = valid ? GroupFieldsOf(set) : providers::ProviderGroupBefore{};
    const std::int32_t rec = referenceHubServices().AddProvider1500(valid ? before.RecNo : 0);
    if (rec != 0) {
      platform::currentInteraction().processPendingMessages();
      // The group change is carried through before the list is restored, so that the reload
      // already shows its effect on other rows.
      providers::PropagateProviderGroup(old, rec);
      RestoreTableList(ReferencePage::Provider1500, set, before, rec);
    }
    AfterListAction(ReferencePage::Provider1500);
  });
}

void TfrmReference::cmd1500ProviderUpdateClick() {
  RunAction([this] {
    if (!ListValid(ReferencePage::Provider1500)) return;
    dbaccess::TCBDataSet& set = lists_.Providers1500.DataSet();
    const frame::ListPosition before = frame::NoteListPosition(set);
    const providers::ProviderGroupBefore old = GroupFieldsOf(set);
    referenceHubServices().ShowProvider1500(before.RecNo, AllowMaintenance);
    // Runs after each visit to the provider window, since ShowProvider1500 gives no answer that
    // would tell whether something was changed.
    providers::PropagateProviderGroup(old, before.RecNo);
    RestoreTableList(ReferencePage::Provider1500, set, before, before.RecNo);
    AfterListAction(ReferencePage::Provider1500);
  });
}

void TfrmReference::cmd1500ProviderDeleteClick() {
  RunAction([this] {
    dbaccess::TCBDataSet& set = lists_.Providers1500.DataSet();
    const frame::ListPosition before = frame::NoteListPosition(set);
    DeleteProvider1500Row(set, referenceHubServices().ConfirmProviderDelete);
    // Done whatever the deletion answered, so the list is put back on its noted position after a
    // refusal as well.
    RestoreTableList(ReferencePage::Provider1500, set, before, 0);
    AfterListAction(ReferencePage::Provider1500);
  });
}

void TfrmReference::DebugMenuClick() {
  // P_TYPE is read only on a valid row; without one the rule gets an empty type and false for the
  // row.
  const bool valid = ListValid(ReferencePage::Provider1500);
  ReuniteGroupWithMembers1->setEnabled(ReuniteOffered(
      ActivePage, AllowMaintenance, core::HasSessionRight(core::core(), core::kRightUpdateReferenceFiles), valid,
      valid ? lists_.Providers1500.DataSet().FieldAsString("P_TYPE") : std::string()));
}

void TfrmReference::ReuniteGroupWithMembers1Click() {
  RunAction([this] {
    if (!ListValid(ReferencePage::Provider1500)) return;
    // The group label of the current row is the key for the work. AfterListAction then shows the
    // records as they are after the change.
    providers::ReuniteGroupWithMembers(lists_.Providers1500.DataSet().FieldAsString("P_GRPNUM"));
    AfterListAction(ReferencePage::Provider1500);
  });
}

void TfrmReference::RequestMedicareEligibilityDataHETS1Click() {
  RunAction([this] {
    // Serves both the menu bar and the context menu. Nobody signed on ends it silently, a missing
    // right gives a message, and a list without a valid patient ends it silently again. An empty
    // SignOn entry is not called and counts as signed on.
    ReferenceHubServices& s = referenceHubServices();
    if (s.SignOn && !s.SignOn()) return;
    if (!core::HasSessionRight(core::core(), core::kRightRequestMedicareEligibility)) {
      core::ShowNotAuthorizedMessage("Request Medicare Eligibility Data (HETS)");
      return;
    }
    if (!ListValid(ReferencePage::Patient)) return;
    // The patient is the current row of the patient list, whichever page is in front.
    if (HubNeighbours* neighbours = hubNeighbours())
      neighbours->RequestMedicareEligibility(lists_.Patients.DataSet().FieldAsString("PT_PCN"));
  });
}

void TfrmReference::PatientList2Click() {
  // Keeps a second report from starting while the first still runs, for instance from the menu
  // during its message handling.
  if (ReportRunning) return;
  ReportRunning = true;
  // Clears the flag however the function is left. If an exception left it set, done and closeEvent
  // would refuse to close the window from then on.
  struct Clear {
    bool& b;
    ~Clear() { b = false; }
  } clear{ReportRunning};
  referenceHubServices().RunPatientListReport(this);
}

void TfrmReference::GridEnter(ReferencePage page) {
  // Enter and a double click do what the page's main button does: View/Update in a maintenance
  // window, if it is enabled, and Select in a selection dialog.
  const bool maintenance = cmdPatientSelect->isHidden();
  if (maintenance) {
    switch (page) {
      case ReferencePage::Patient:
        if (cmdPatientUpdate->isEnabled()) cmdPatientUpdateClick();
        break;
      case ReferencePage::Payer:
        if (cmdPayerUpdate->isEnabled()) cmdPayerUpdateClick();
        break;
      case ReferencePage::ProviderUB92:
        if (cmdProviderUpdate->isEnabled()) cmdProviderUpdateClick();
        break;
      case ReferencePage::Provider1500:
        if (cmd1500ProviderUpdate->isEnabled()) cmd1500ProviderUpdateClick();
        break;
      default: break;
    }
    return;
  }
  // The payer page goes by the state of its button, the other pages by the row itself.
  if (page == ReferencePage::Payer) {
    if (cmdPayerSelect->isEnabled()) cmdPayerSelectClick();
    return;
  }
  if (ListValid(page)) done(QDialog::Accepted);
}

// ---------------------------------------------------------------- keys

int TfrmReference::VisibleRows(QTableView* grid) const {
  // Counts whole rows: a viewport of 400 pixels with rows of 24 gives 16, and the cut-off row is
  // left out. The answer is 0 without a grid or a row height.
  if (!grid) return 0;
  const int h = grid->verticalHeader()->defaultSectionSize();
  return h > 0 ? grid->viewport()->height() / h : 0;
}

int TfrmReference::SelectedVisibleIndex(QTableView* grid) const {
  // The place of the current row counted from the top visible one: with row 30 on top and row 34
  // current it is 4. rowAt gives -1 where there is no row, which is taken as 0. A current row
  // scrolled off above gives a negative number.
  if (!grid || grid->currentIndex().row() < 0) return 0;
  const int top = std::max(0, grid->rowAt(0));
  return grid->currentIndex().row() - top;
}

bool TfrmReference::FormShortCut(QKeyEvent& e) {
  // Handles the keys that hold for the whole window. True means the key is used up; false lets it
  // go on to KeyDown and from there to the focused control.
  const Qt::KeyboardModifiers mods = e.modifiers();
  if (e.key() == Qt::Key_F9 && (mods & Qt::ControlModifier) && (mods & Qt::AltModifier)) {
    QAction* debug = Debug1->menuAction();
    debug->setVisible(!debug->isVisible());
    return true;
  }
  // Shift with the 7 key counts as well as the ampersand itself. Unlike the key combination above,
  // this one only shows the menu and does not hide it again.
  if ((e.key() == Qt::Key_Ampersand || (e.key() == Qt::Key_7 && (mods & Qt::ShiftModifier))) &&
      !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
    if (!Debug1->menuAction()->isVisible()) Debug1->menuAction()->setVisible(true);
    return false;  // the character still reaches an edit
  }
  if (e.key() == Qt::Key_Tab || e.key() == Qt::Key_Backtab) {
    QTableView* grid = GridOf(ActivePage);
    if (!grid) return false;
    QWidget* focus = QApplication::focusWidget();
    const bool back = e.key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
    const int visible = VisibleRows(grid), index = SelectedVisibleIndex(grid);
    if (focus == grid) {
      // Tab goes down row by row to the last but one visible row: with 16 visible rows, index 13
      // still moves to 14, and at 14 the key is let go and takes the focus out of the grid.
      // Backwards the same happens at index 0.
      if (!back && index < visible - 2) return lookups::MoveGridRow(grid, 1);
      if (back && index > 0) return lookups::MoveGridRow(grid, -1);
      return false;
    }
    auto* edit = qobject_cast<QLineEdit*>(focus);
    // txtPayerNameAll is not among them, so Tab leaves that edit in the usual way for the next
    // control.
    const QLineEdit* edits[] = {txtPatientPCN,  txtPatientName,  txtPayerID,        txtPayerName,
                                txtProviderID,  txtProviderName, txt1500ProviderID, txt1500ProviderName};
    // From a filled filter edit Tab goes straight to the list, one row below the current one. With
    // an empty edit, or with the current row near the bottom of the visible ones, the usual focus
    // order applies.
    if (edit && !back && !edit->text().isEmpty() && std::find(std::begin(edits), std::end(edits), edit) != std::end(edits) &&
        index < visible - 2) {
      grid->setFocus();
      lookups::MoveGridRow(grid, 1);
      return true;
    }
    return false;
  }
  return false;
}

bool TfrmReference::KeyDown(QKeyEvent& e) {
  if (FormShortCut(e)) return true;
  // What FormShortCut did not use of these keys goes to the normal handling and not to the list
  // keys, so Tab keeps its place in the focus order and the ampersand can be typed.
  if (e.key() == Qt::Key_Tab || e.key() == Qt::Key_Backtab || e.key() == Qt::Key_Ampersand) return false;
  const ReferencePage page = ActivePage;
  QTableView* grid = GridOf(page);
  if (!grid) return false;
  // Filled anew at each key press from the page in front, so it cannot hold the edits or the grid
  // of a page the user has left. ListGridKeyDown serves the four list pages alike; what differs
  // between them is in the edits and callbacks set here.
  lookups::ListGridKeys keys;
  keys.Grid = grid;
  // Tab was dealt with in FormShortCut, so the shared key handler must not move rows for it.
  keys.TabMovesRows = false;
  keys.Enter = [this, page] { GridEnter(page); };
  switch (page) {
    case ReferencePage::Patient:
      keys.SearchEdits = {txtPatientPCN, txtPatientName};
      // The list picks the next order itself, and the radio that fits is checked afterwards by the
      // reload.
      keys.SwitchOrder = [this] { Reorder(ReferencePage::Patient, [this] { lists_.Patients.SwitchOrder(); }); };
      keys.StartTypedSearch = [this]() -> QLineEdit* {
        // Filtering takes an action without a result, so the chosen filter comes out through f.
        // Reload has to run before the edit is returned, because it enables that edit, and a
        // disabled one could not take the typed character.
        PatientFilter f = PatientFilter::All;
        Filtering([&] {
          f = lists_.Patients.StartTypedSearch();
          Reload(ReferencePage::Patient);
        });
        return f == PatientFilter::Name ? txtPatientName : txtPatientPCN;
      };
      break;
    case ReferencePage::Payer:
      keys.SearchEdits = {txtPayerID, txtPayerName};
      keys.ContainingEdit = txtPayerNameAll;
      // The same two steps as the Apply button.
      keys.ApplyContaining = [this] {
        Filtering([this] { lists_.Payers.ApplySearch(); });
        PayerGrid->setFocus();
      };
      // Does not use Reorder as the other pages do: the payer list reports a changed view, and the
      // grid is reloaded from OnViewChanged.
      keys.SwitchOrder = [this] { Filtering([this] { lists_.Payers.SwitchOrder(); }); };
      keys.StartTypedSearch = [this]() -> QLineEdit* {
        payers::PayerFilter f = payers::PayerFilter::All;
        Filtering([&] {
          f = lists_.Payers.StartTypedSearch();
          // Brings only the controls up to date, so that the edit is enabled; the rows come
          // through OnViewChanged.
          ShowFilterState(ReferencePage::Payer);
        });
        return f == payers::PayerFilter::Name ? txtPayerName : txtPayerID;
      };
      break;
    case ReferencePage::ProviderUB92:
      keys.SearchEdits = {txtProviderID, txtProviderName};
      keys.SwitchOrder = [this] {
        Reorder(ReferencePage::ProviderUB92, [this] { lists_.ProvidersUB92.SwitchOrder(); });
      };
      keys.StartTypedSearch = [this]() -> QLineEdit* {
        ProviderFilter f = ProviderFilter::All;
        Filtering([&] {
          f = lists_.ProvidersUB92.StartTypedSearch();
          Reload(ReferencePage::ProviderUB92);
        });
        // A filter other than name leads to the ID edit. The other list pages fall back in the
        // same way, to their ID or PCN edit.
        return f == ProviderFilter::Name ? txtProviderName : txtProviderID;
      };
      break;
    case ReferencePage::Provider1500:
      keys.SearchEdits = {txt1500ProviderID, txt1500ProviderName};
      keys.SwitchOrder = [this] {
        Reorder(ReferencePage::Provider1500, [this] { lists_.Providers1500.SwitchOrder(); });
      };
      keys.StartTypedSearch = [this]() -> QLineEdit* {
        ProviderFilter f = ProviderFilter::All;
        Filtering([&] {
          f = lists_.Providers1500.StartTypedSearch();
          // The reload also enables the edit that is about to be returned, as on the patient page.
          Reload(ReferencePage::Provider1500);
        });
        return f == ProviderFilter::Name ? txt1500ProviderName : txt1500ProviderID;
      };
      break;
    // The codes page does not get this far, as it has no grid and left at the test above.
    default: return false;
  }
  return lookups::ListGridKeyDown(keys, e);
}

}  // namespace reference::parties::hub
