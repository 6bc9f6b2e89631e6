/*
 * Runs the physician list and the dialog for one physician, over a list object that holds the
 * rules and the data set. The entry routines set the list's options, position it, run the window
 * and close the list. Each change of the list calls ViewChanged, which resets the grid model,
 * finds the current row again and copies the filter and sort state into the controls. In the other
 * direction, grid moves and clicks go to the list, and the syncing_ flag keeps the two directions
 * from feeding each other. New and View/Update reach the dialog through the RunDialog callback.
 */
#include "reference/parties/physicians/physician_forms.h"

#include <QApplication>

#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "core/forms/lookup_tables.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/gui/small_windows.h"
#include "core/maintenance/client_sync.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/digits_only.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/upper_case.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/text_room.h"
#include "reference/parties/frame/list_widgets.h"
#include "reference/codes/providers/provider_taxonomy.h"
#include "reference/lookups/list_grid_keys.h"
#include "reference/lookups/lookup_support.h"
#include "reference/parties/lookups/party_fill.h"

namespace reference::parties::physicians {

namespace {

// A static inside a function, handed out by reference so that the setter can assign to it. An
// empty function means that dialogs run normally.
std::function<int(QDialog&)>& DialogExec() {
  static std::function<int(QDialog&)> exec;
  return exec;
}

// Every dialog of this file is run through here, the one opened from the list included, so a
// single handler sees both kinds and has to tell them apart.
int ExecDialog(QDialog& d) { return DialogExec() ? DialogExec()(d) : d.exec(); }

// The text of a lookup item before its first blank.
std::string ItemCode(const std::string& caption) { return caption.substr(0, caption.find(' ')); }

}  // namespace

// Passing nullptr stores an empty function, which brings back the normal modal run.
void SetPhysicianDialogExec(std::function<int(QDialog&)> exec) { DialogExec() = std::move(exec); }

// ---------------------------------------------------------------------------
// The dialog

TfrmUPIN::TfrmUPIN(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmUPIN"));
  setWindowTitle(QStringLiteral("Physician Information"));
  setProperty("HelpContext", 67);
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int row = 0;
  // Makes one edit and ties it to its field. A length of 0 sets no limit here, as for the zip,
  // which gets a mask instead, and the phone, which has an edit class of its own.
  const auto edit = [&](const char* name, const char* field, int length) {
    auto* e = std::string(name) == "CBPHONE" ? new dbaccess::TCBPhoneEdit(this) : new dbaccess::TCBEdit(this);
    e->setFont(QFont());  // the phone edit's own font would stand out
    e->setObjectName(QString::fromLatin1(name));
    e->CharCase = dbaccess::TEditCharCase::ecUpperCase;
    e->LinkedField = field;
    if (length > 0) e->setMaxLength(length);
    return e;
  };
  const auto label = [&](const char* caption, QWidget* buddy) {
    auto* l = new QLabel(QString::fromLatin1(caption), this);
    l->setBuddy(buddy);
    return l;
  };
  CBLN = edit("CBLN", "LASTNAME", 60);
  CBFN = edit("CBFN", "FIRSTNAME", 35);
  CBMI = edit("CBMI", "MI", 25);
  CBSuffix = edit("CBSuffix", "SUFFIX", 10);
  CBUPIN = edit("CBUPIN", "UPIN", 50);
  CBIDType = edit("CBIDType", "IDTP", 3);
  CBAddress1 = edit("CBAddress1", "ADDRESS1", 55);
  CBAddress2 = edit("CBAddress2", "ADDRESS2", 55);
  CBCity = edit("CBCity", "CITY", 30);
  CBState = edit("CBState", "STATE", 2);
  CBZip = edit("CBZip", "ZIP", 0);
  CBZip->SetEditMask("99999-9999;0;_");
  CBPHONE = edit("CBPHONE", "PHONE", 0);
  CBTaxID = edit("CBTaxID", "TAXID", 15);
  CBTaxType = edit("CBTaxType", "TAXTYPE", 1);
  CBNPI = edit("CBNPI", "NPI", 10);
  platform::acceptDigitsOnly(CBNPI);  // read as a number by claims and the NPI check
  CBTaxonomy = edit("CBTaxonomy", "TAXONOMY", 10);
  CBTaxonomy->Tag = 61;
  grid->addWidget(label("Physician's Last Name", CBLN), row, 0);
  grid->addWidget(CBLN, row++, 1, 1, 3);
  grid->addWidget(label("First Name", CBFN), row, 0);
  grid->addWidget(CBFN, row, 1);
  grid->addWidget(label("MI", CBMI), row, 2);
  grid->addWidget(CBMI, row++, 3);
  grid->addWidget(label("Suffix", CBSuffix), row, 0);
  grid->addWidget(CBSuffix, row++, 1);
  grid->addWidget(label("Physician ID / Type", CBUPIN), row, 0);
  grid->addWidget(CBUPIN, row, 1, 1, 2);
  grid->addWidget(CBIDType, row++, 3);
  grid->addWidget(label("NPI", CBNPI), row, 0);
  grid->addWidget(CBNPI, row++, 1);
  grid->addWidget(label("Address", CBAddress1), row, 0);
  grid->addWidget(CBAddress1, row++, 1, 1, 3);
  grid->addWidget(CBAddress2, row++, 1, 1, 3);
  grid->addWidget(label("City", CBCity), row, 0);
  grid->addWidget(CBCity, row, 1);
  grid->addWidget(label("State", CBState), row, 2);
  grid->addWidget(CBState, row++, 3);
  grid->addWidget(label("Zip", CBZip), row, 0);
  grid->addWidget(CBZip, row, 1);
  grid->addWidget(label("Phone", CBPHONE), row, 2);
  grid->addWidget(CBPHONE, row++, 3);
  grid->addWidget(label("Federal Tax ID / Type", CBTaxID), row, 0);
  grid->addWidget(CBTaxID, row, 1, 1, 2);
  grid->addWidget(CBTaxType, row++, 3);
  grid->addWidget(label("Taxonomy", CBTaxonomy), row, 0);
  grid->addWidget(CBTaxonomy, row++, 1);
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  BtnAudit = new QToolButton(this);
  BtnAudit->setObjectName(QStringLiteral("BtnAudit"));
  BtnAudit->setText(QStringLiteral("?"));
  BtnAudit->setToolTip(QStringLiteral("Audit Information"));
  buttons->addWidget(BtnAudit);
  buttons->addStretch();
  buttons->addWidget(BtnSave = frame::MakeButton(this, "BtnSave", "&Save"));
  buttons->addWidget(BtnCancel = frame::MakeButton(this, "BtnCancel", "&Cancel"));
  BtnSave->setDefault(true);
  layout->addLayout(buttons);
  // Goes through done() so that the entry is checked before the dialog closes. Cancel also ends in
  // done(), but with Rejected, which skips the check.
  connect(BtnSave, &QPushButton::clicked, this, platform::guardedAction([this] { done(QDialog::Accepted); }));
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnAudit, &QToolButton::clicked, this, platform::guardedAction([this] {
            core::gui::ShowAuditInformation(audit_.UserID, audit_.AddDate, audit_.ChangeDate, this);
          }));

  // The lookup lists are a convenience, so a failure to attach them must not keep the dialog from
  // opening.
  try {
    core::gui::AttachLookupLists(
        this, "frmUPIN", core::kMainDataBaseName,
        core::forms::SharedLookupDatabaseName(core::IsClientInstall(core::core())), core::gui::ShowPopupMenu,
        [this](QWidget* control, const std::string& caption) {
          // A hidden Save button is the dialog's mark for a read-only entry, and a lookup may not
          // change one.
          if (!BtnSave->isVisible()) return;
          // The focus comes first because the OnChange handler set below ignores an edit without
          // it. With the focus, a picked code can auto-tab like a typed one.
          control->setFocus();
          core::gui::SetEditTextFromItem(control, ItemCode(caption));
        });
  } catch (const std::exception&) {
    // No lookup table: the edits keep their edit menus only.
  }
  // This menu gets no items. The taxonomy edit has its own menu object, but a request for it opens
  // the taxonomy selection instead.
  PopupEventHook = new QMenu(this);
  PopupEventHook->setObjectName(QStringLiteral("PopupEventHook"));
  core::gui::SetPopupMenu(CBTaxonomy, PopupEventHook);
  CBTaxonomy->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(CBTaxonomy, &QWidget::customContextMenuRequested, this,
          platform::guardedAction([this] { PopupEventHookPopup(); }));
  // Auto-tab on every edit once the dialog is up.
  for (dbaccess::TCBEdit* e : dbaccess::FindDataEdits(this))
    e->OnChange = [this](dbaccess::TCBEdit* edit) {
      // Load sets texts before the dialog is up, and closing may change them again. Neither may
      // move the focus, and nor may a change to an edit that the user isn't in.
      if (activated_ && !closing_ && edit->hasFocus() && core::gui::ShouldAutoTab(edit)) focusNextChild();
    };
  auto* events = new platform::FormEvents(this);
  // Key preview lets KeyDown see F2 before the focused edit does.
  events->setKeyPreview(true);
  events->setOnKeyDown([this](QKeyEvent& e) { return KeyDown(e); });
}

// Fills the edits and must run before the dialog is shown. A read-only entry locks the controls,
// and nothing here unlocks them again, so each entry needs a fresh dialog, as RunDialog makes one.
void TfrmUPIN::Load(const PhysicianEntry& e) {
  const auto set = [](dbaccess::TCBEdit* edit, const std::string& text) { edit->SetText(text); };
  set(CBLN, e.LastName), set(CBFN, e.FirstName), set(CBMI, e.MI), set(CBSuffix, e.Suffix);
  set(CBUPIN, e.UPIN), set(CBIDType, e.IDType), set(CBAddress1, e.Address1), set(CBAddress2, e.Address2);
  set(CBCity, e.City), set(CBState, e.State), set(CBZip, e.Zip), set(CBPHONE, e.Phone), set(CBTaxID, e.TaxID);
  set(CBTaxType, e.TaxType), set(CBNPI, e.NPI), set(CBTaxonomy, e.Taxonomy);
  // The whole entry is kept, not just the audit data: Values() starts from it.
  audit_ = e;
  // Other methods test the visibility of this button to learn whether the entry may be changed, so
  // hiding it does more than remove a button.
  BtnSave->setVisible(!e.ReadOnly);
  if (e.ReadOnly) {
    core::gui::SetDataControlsReadOnly(this, true);
    BtnCancel->setText(QStringLiteral("&Close"));
  }
}

PhysicianEntry TfrmUPIN::Values() const {
  // Starting from the loaded entry carries over what has no edit, such as the user and the dates.
  // A new field without an edit survives in the same way.
  PhysicianEntry e = audit_;
  const auto get = [](dbaccess::TCBEdit* edit) { return edit->Text(); };
  e.LastName = get(CBLN), e.FirstName = get(CBFN), e.MI = get(CBMI), e.Suffix = get(CBSuffix);
  e.UPIN = get(CBUPIN), e.IDType = get(CBIDType), e.Address1 = get(CBAddress1), e.Address2 = get(CBAddress2);
  e.City = get(CBCity), e.State = get(CBState), e.Zip = get(CBZip), e.Phone = get(CBPHONE), e.TaxID = get(CBTaxID);
  e.TaxType = get(CBTaxType), e.NPI = get(CBNPI), e.Taxonomy = get(CBTaxonomy);
  return e;
}

void TfrmUPIN::PopupEventHookPopup() {
  // processEvents() below can deliver a second F2 or right click before the selection window is
  // up. The flag keeps that from opening another one.
  if (inLookup_ || !BtnSave->isVisible()) return;
  inLookup_ = true;
  // Clears the flag on every way out, also when the selection throws. Otherwise the lookup would
  // stay blocked for the rest of the dialog's life.
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{inLookup_};
  CBTaxonomy->setFocus();
  QApplication::processEvents();
  codes::providers::TProvTaxonomySelectionOptions options;
  options.AllowMaintenance = false;
  // The selection starts at the code already in the edit. If it is cancelled, the edit keeps its
  // text.
  options.StartCode = platform::toAnsi(CBTaxonomy->text());
  codes::providers::TProvTaxonomySelection chosen;
  if (codes::providers::SelectProviderTaxonomy(options, chosen)) CBTaxonomy->SetText(chosen.Code);
}

bool TfrmUPIN::KeyDown(QKeyEvent& e) {
  // Plain F2 is handled here, while Alt+F2 and other keys go on to the focused control.
  if (e.key() != Qt::Key_F2 || (e.modifiers() & Qt::AltModifier)) return false;
  QWidget* focus = QApplication::focusWidget();
  if (focus == CBTaxonomy) {
    PopupEventHookPopup();
  } else if (focus) {
    // The general edit menu is no lookup, so F2 does nothing on an edit that has no list of its
    // own. A lookup menu opens at the lower left corner of the edit.
    QMenu* menu = core::gui::PopupMenuOf(focus);
    if (menu && menu != core::gui::EditPopupMenu())
      core::gui::ShowPopupMenu(focus, menu, focus->mapToGlobal(QPoint(0, focus->height())));
  }
  // F2 counts as handled even when no menu was opened, so the edit never gets it.
  return true;
}

void TfrmUPIN::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once. The start focus is set the first time only, and the flag
  // also switches on auto-tab.
  if (activated_) return;
  activated_ = true;
  CBLN->setFocus();
}

// All ways of closing that use Accepted or Rejected meet here. On a failed check the method
// returns without calling the base class, which leaves the dialog open with the focus on the field
// to correct.
void TfrmUPIN::done(int result) {
  if (result == QDialog::Accepted) {
    // A read-only entry can't be accepted, whatever triggered it, so its values are never handed
    // back.
    if (!BtnSave->isVisible()) return;
    const PhysicianCheck check = CheckPhysicianEntry(Values());
    if (!check.Passed()) {
      platform::currentInteraction().message(check.Message, platform::MessageKind::error);
      // A check that names none of the first three fields puts the focus on the taxonomy edit. A
      // new focus value needs its own case here.
      dbaccess::TCBEdit* focus = check.Focus == PhysicianFocus::ID         ? CBUPIN
                                 : check.Focus == PhysicianFocus::LastName ? CBLN
                                 : check.Focus == PhysicianFocus::TaxType  ? CBTaxType
                                                                           : CBTaxonomy;
      focus->setFocus();
      return;
    }
  }
  // Set only when the dialog really closes, and before the base class hides it, so that late
  // changes no longer auto-tab.
  closing_ = true;
  QDialog::done(result);
}

// ---------------------------------------------------------------------------
// The list

// "Physician Name" shows the formatted name from the hidden first name and MI columns.
class TfrmUPINList::NameProxy : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    static const char* titles[] = {"Physician ID", "Type", "Physician NPI", "Physician Name"};
    // Only the four visible columns have titles here. The first name and the MI in columns 4 and 5
    // are hidden and keep the model's own.
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
      return QString::fromLatin1(titles[section]);
    return QIdentityProxyModel::headerData(section, o, role);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (index.column() == 1 && role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignCenter);
    if (index.column() == 3 && role == Qt::DisplayRole) {
      // Reads a column of the same row through the base class. Calling this class's data() for
      // column 3 would come back here without end. this->index is written out because the
      // parameter hides the method.
      const auto text = [&](int column) {
        return lookups::TrimRight(platform::toAnsi(
            QIdentityProxyModel::data(this->index(index.row(), column), Qt::DisplayRole).toString()));
      };
      // Columns 3, 4 and 5 are last name, first name and MI. The order has to match the one given
      // to SetColumns in MakeModel.
      return platform::fromAnsi(FormatPhysicianName(text(3), text(4), text(5)));
    }
    return QIdentityProxyModel::data(index, role);
  }
};

TfrmUPINList::TfrmUPINList(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmUPINList"));
  setWindowTitle(QStringLiteral("Physician Setup"));
  setProperty("HelpContext", 67);
  auto* layout = new QVBoxLayout(this);
  auto* sort = new QHBoxLayout;
  auto* sortLabel = new QLabel(QStringLiteral("&Sort By:"), this);
  sort->addWidget(sortLabel);
  sort->addWidget(rbSortByUPIN = frame::MakeRadio(this, "rbSortByUPIN", "Physician ID"));
  sortLabel->setBuddy(rbSortByUPIN);
  sort->addWidget(rbSortByName = frame::MakeRadio(this, "rbSortByName", "Name (Last, First, MI)"));
  sort->addStretch();
  rbSortByUPIN->setChecked(true);
  layout->addLayout(sort);
  UPINGrid = frame::MakeListGrid(this, "UPINGrid");
  layout->addWidget(UPINGrid, 1);
  grpFilter = new QGroupBox(QStringLiteral(" List Filter Options "), this);
  grpFilter->setObjectName(QStringLiteral("grpFilter"));
  auto* g = new QGridLayout(grpFilter);
  const auto edit = [&](const char* name, int length) {
    auto* e = new QLineEdit(grpFilter);
    e->setObjectName(QString::fromLatin1(name));
    platform::makeUpperCase(e);
    e->setMaxLength(length);
    // Both filter edits start disabled. ShowFilterState enables the one that belongs to the chosen
    // filter.
    e->setEnabled(false);
    return e;
  };
  g->addWidget(rbShowAllPhysicians = frame::MakeRadio(grpFilter, "rbShowAllPhysicians", "Show all physicians (no filter applied)"),
               0, 0, 1, 2);
  g->addWidget(rbShowPhysicianUPIN =
                   frame::MakeRadio(grpFilter, "rbShowPhysicianUPIN", "Filter list to include Physician IDs starting with"),
               1, 0);
  g->addWidget(txtPhysicianUPIN = edit("txtPhysicianUPIN", 16), 1, 1);
  g->addWidget(rbShowPhysicianName =
                   frame::MakeRadio(grpFilter, "rbShowPhysicianName", "Filter list to include Physician Names starting with"),
               2, 0);
  g->addWidget(txtPhysicianName = edit("txtPhysicianName", 20), 2, 1);
  rbShowAllPhysicians->setChecked(true);
  layout->addWidget(grpFilter);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnUpdate = frame::MakeButton(this, "BtnUpdate", "&View/Update"));
  buttons->addWidget(BtnNew = frame::MakeButton(this, "BtnNew", "&New"));
  buttons->addWidget(BtnDelete = frame::MakeButton(this, "BtnDelete", "&Delete"));
  buttons->addStretch();
  buttons->addWidget(BtnClose = frame::MakeButton(this, "BtnClose", "&Close"));
  buttons->addWidget(BtnSelect = frame::MakeButton(this, "BtnSelect", "&Select"));
  // Enter in a control that doesn't use the key itself presses Select. In the grid, GridEnter
  // decides.
  BtnSelect->setDefault(true);
  layout->addLayout(buttons);
  setMinimumSize(560, 420);
  core::gui::ScaleFormConstraints(this);
  platform::KeepTextsWhole(this);
  resize(680, 480);

  // The grid keeps this proxy for its whole life. The model behind it is set when the list first
  // reports a view, so the grid is empty until then.
  proxy_ = new NameProxy(this);
  UPINGrid->setModel(proxy_);
  list_.OnViewChanged = [this] { ViewChanged(); };
  // The list calls this to edit one entry. The dialog lives for one call, and a cancel returns
  // false with the entry unchanged.
  list_.RunDialog = [this](PhysicianEntry& entry) {
    TfrmUPIN dialog(this);
    dialog.Load(entry);
    if (ExecDialog(dialog) != QDialog::Accepted) return false;
    entry = dialog.Values();
    return true;
  };

  for (QRadioButton* b : {rbSortByUPIN, rbSortByName})
    connect(b, &QRadioButton::clicked, this, platform::guardedAction([this, b] {
              // Sorting before the first show would move the focus in a window that isn't up yet.
              if (!activated_ || syncing_) return;
              list_.ClickSort(b == rbSortByName);
              UPINGrid->setFocus();
            }));
  const std::pair<QRadioButton*, PhysicianFilter> filters[] = {{rbShowAllPhysicians, PhysicianFilter::All},
                                                               {rbShowPhysicianUPIN, PhysicianFilter::ID},
                                                               {rbShowPhysicianName, PhysicianFilter::Name}};
  for (const auto& [button, filter] : filters)
    connect(button, &QRadioButton::clicked, this, platform::guardedAction([this, f = filter] {
              if (syncing_) return;
              // The list changes its filter before the focus moves: the edits are disabled until
              // ShowFilterState enables the right one, and a disabled edit takes no focus.
              list_.ClickFilter(f);
              (f == PhysicianFilter::ID     ? static_cast<QWidget*>(txtPhysicianUPIN)
               : f == PhysicianFilter::Name ? static_cast<QWidget*>(txtPhysicianName)
                                            : static_cast<QWidget*>(UPINGrid))
                  ->setFocus();
            }));
  connect(txtPhysicianUPIN, &QLineEdit::textChanged, this, platform::guardedSlot([this](const QString& t) {
            // ShowFilterState also sets this text, which raises the same signal. Without the flag
            // that would filter again from inside the update.
            if (!syncing_) list_.FilterTextChanged(PhysicianFilter::ID, platform::toAnsi(t));
          }));
  connect(txtPhysicianName, &QLineEdit::textChanged, this, platform::guardedSlot([this](const QString& t) {
            if (!syncing_) list_.FilterTextChanged(PhysicianFilter::Name, platform::toAnsi(t));
          }));
  connect(BtnNew, &QPushButton::clicked, this, platform::guardedAction([this] {
            list_.New();
            UPINGrid->setFocus();
          }));
  connect(BtnUpdate, &QPushButton::clicked, this, platform::guardedAction([this] {
            list_.ViewUpdate();
            UPINGrid->setFocus();
          }));
  connect(BtnDelete, &QPushButton::clicked, this, platform::guardedAction([this] {
            list_.Delete();
            UPINGrid->setFocus();
          }));
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnSelect, &QPushButton::clicked, this, platform::guardedAction([this] {
            // With no current row there is nothing to hand back, so the window stays open.
            if (list_.HasRow()) accept();
          }));
  connect(UPINGrid, &QTableView::doubleClicked, this, platform::guardedAction([this] { GridEnter(); }));
  auto* events = new platform::FormEvents(this);
  events->setKeyPreview(true);
  events->setOnKeyDown([this](QKeyEvent& e) { return KeyDown(e); });
}

TfrmUPINList::~TfrmUPINList() {
  // The order matters. The list must first lose its way into this window, then the grid lets go of
  // the proxy, and the proxy goes before the model that it reads. The model goes last, while the
  // list's data set that it points to still exists.
  list_.OnViewChanged = nullptr;
  UPINGrid->setModel(nullptr);
  delete proxy_;
  model_.reset();
}

// Called once, by the first ViewChanged, because the model needs the data set of a list that has
// been positioned. Later views reset the same model.
void TfrmUPINList::MakeModel() {
  auto model = std::make_unique<dbaccess::gridmodel::TCBGridModel>(&list_.DataSet());
  model->SetColumns({"UPIN", "IDTP", "NPI", "LASTNAME", "FIRSTNAME", "MI"});
  proxy_->setSourceModel(model.get());
  model_ = std::move(model);
  const int ch = UPINGrid->fontMetrics().averageCharWidth();
  const int widths[] = {17, 5, 15, 40};
  // A column takes its width in average characters plus 8 pixels, or the width of its header if
  // that is more. At 7 pixels a character, Type gets 5 * 7 + 8 = 43.
  for (int i = 0; i < 4; ++i)
    UPINGrid->setColumnWidth(i, std::max(ch * widths[i] + 8, UPINGrid->horizontalHeader()->sectionSizeHint(i)));
  UPINGrid->setColumnHidden(4, true);
  UPINGrid->setColumnHidden(5, true);
  platform::KeepColumnsFitted(UPINGrid);
  // The selection model belongs to the grid's proxy, which stays the same, so one connection lasts
  // for all later views.
  connect(UPINGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          platform::guardedSlot([this](const QModelIndex& current, const QModelIndex&) {
            if (syncing_ || current.row() < 0 || !model_) return;
            const std::int32_t mark = model_->BookmarkOf(current.row());
            // Keeps the data set on the row that the user sees as current. View/Update, Delete and
            // Select work on the list's row, not on the grid's. A mark of 0 or less leaves the
            // data set where it is.
            if (mark > 0) list_.DataSet().GoToRecNo(mark);
            if (activated_) UpdateButtons();
          }));
}

// The list is the leading side here: its current record decides which grid row becomes current.
// syncing_ has to be on, since the reset and setCurrentIndex would otherwise move the data set
// through the row handler.
void TfrmUPINList::ViewChanged() {
  syncing_ = true;
  if (!model_)
    MakeModel();
  else
    model_->Reset();
  const int row = model_->RowOfCurrent();
  // A negative row means that the current record has no place in the view, so no row is selected.
  if (row >= 0) {
    UPINGrid->setCurrentIndex(proxy_->index(row, 0));
    UPINGrid->scrollTo(proxy_->index(row, 0));
  }
  // The flag is no counter: ShowFilterState sets and clears it too, so that call has to come after
  // the grid work that needs it.
  syncing_ = false;
  ShowFilterState();
  if (activated_) UpdateButtons();
}

void TfrmUPINList::ShowFilterState() {
  syncing_ = true;
  const PhysicianFilter f = list_.Filter();
  txtPhysicianUPIN->setEnabled(f == PhysicianFilter::ID);
  txtPhysicianName->setEnabled(f == PhysicianFilter::Name);
  // The text is set only if it differs, because setText moves the cursor to the end and would
  // disturb someone typing in the middle.
  if (platform::toAnsi(txtPhysicianUPIN->text()) != list_.IdText())
    txtPhysicianUPIN->setText(platform::fromAnsi(list_.IdText()));
  if (platform::toAnsi(txtPhysicianName->text()) != list_.NameText())
    txtPhysicianName->setText(platform::fromAnsi(list_.NameText()));
  (f == PhysicianFilter::ID     ? rbShowPhysicianUPIN
   : f == PhysicianFilter::Name ? rbShowPhysicianName
                                : rbShowAllPhysicians)
      ->setChecked(true);
  (list_.NameSortChecked() ? rbSortByName : rbSortByUPIN)->setChecked(true);
  syncing_ = false;
}

void TfrmUPINList::UpdateButtons() {
  // The list decides which actions are allowed and the caption of the update button. This method
  // just shows the answer, so it must run again after each move or change.
  const PhysicianButtons b = list_.Buttons();
  BtnNew->setEnabled(b.New);
  BtnUpdate->setEnabled(b.Update);
  BtnUpdate->setText(platform::fromAnsi(b.UpdateCaption));
  BtnDelete->setEnabled(b.Delete);
  BtnSelect->setEnabled(b.Select);
}

// Enter and a double click mean different things in the two uses of the window: with a Select
// button they choose the row, without one they open it for viewing or update.
void TfrmUPINList::GridEnter() {
  if (BtnSelect->isVisible()) {
    if (list_.HasRow()) accept();
  } else if (BtnUpdate->isEnabled()) {
    list_.ViewUpdate();
    UPINGrid->setFocus();
  }
}

void TfrmUPINList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  UPINGrid->horizontalHeader()->setSectionsMovable(false);
  // The start focus and the first button update belong to the first show. Before it, ViewChanged
  // and the row handler leave the buttons alone.
  if (activated_) return;
  activated_ = true;
  UpdateButtons();
  UPINGrid->setFocus();
}

bool TfrmUPINList::KeyDown(QKeyEvent& e) {
  // The keys are described afresh on each press: the shared routine decides what a key means and
  // calls back for Enter, a change of sort order or the start of a typed search.
  lookups::ListGridKeys keys;
  keys.Grid = UPINGrid;
  keys.Enter = [this] { GridEnter(); };
  keys.SwitchOrder = [this] { list_.SwitchOrder(); };
  keys.StartTypedSearch = [this]() -> QLineEdit* {
    // The list picks the filter for the typed search, and the edit returned here is the one to
    // receive the text.
    return list_.StartTypedSearch() == PhysicianFilter::Name ? txtPhysicianName : txtPhysicianUPIN;
  };
  keys.SearchEdits = {txtPhysicianUPIN, txtPhysicianName};
  return lookups::ListGridKeyDown(keys, e);
}

// ---------------------------------------------------------------------------
// Entry routines

void MaintainPhysicians() {
  TfrmUPINList list;
  // Besides removing the button, this makes GridEnter open the physician instead of closing the
  // window.
  list.BtnSelect->hide();
  // The sort has to be set before Position(), which builds the first view from it.
  list.List().SortTag = "BYUPIN";
  list.List().Position();
  ExecDialog(list);
  list.List().Close();
}

bool SelectPhysician(const TUPINSelectionOptions& Options, TUPINSelection& Physician) {
  // Cleared first, so a cancelled selection returns false even if the caller passes in an earlier
  // result. Nothing else in Physician is changed here on cancel.
  Physician.Found = false;
  TfrmUPINList list;
  list.List().SelectMode = true;
  // The mode and the options are set before Position(), so that the first view already follows
  // them.
  list.List().SetOptions(Options);
  list.List().Position();
  list.BtnClose->setText(QStringLiteral("&Cancel"));
  // Fill reads the list's current row, so it has to run before Close(). The return value is then
  // the Found that it leaves.
  if (ExecDialog(list) == QDialog::Accepted) list.List().Fill(Physician);
  list.List().Close();
  return Physician.Found;
}

}  // namespace reference::parties::physicians
