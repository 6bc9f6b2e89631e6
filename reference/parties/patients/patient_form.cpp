/*
 * Builds the patient form's widgets from the control tables and runs the window over a
 * PatientFormCore that holds the state and the rules. User actions go from the widgets to the core
 * or its frame; SyncView and ShowAllTexts bring the result back to the screen. Flags separate the
 * program's own changes from the user's: syncing_ for pages and options, the frame's LoadCounter
 * for texts, and PageChanging for focus moves that must not be held up. The entry routines at the
 * end open the shared table and the edit engine, fill the kept form, run it, and undo these steps
 * in reverse order.
 */
#include "reference/parties/patients/patient_form.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "core/forms/form_helpers.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_memo.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "edits/edit_engine_services.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/text_room.h"
#include "reference/parties/patients/kept_patient_form.h"
#include "reference/parties/patients/patient_lookups.h"
#include "reference/parties/payers/payer_forms.h"
#include "reference/parties/providers/provider_select.h"

namespace reference::parties::patients {

namespace {

constexpr const char* kZipMask = "99999-9999;0;_";

QString Q(const std::string& s) { return platform::fromAnsi(s); }

// Auto-default is off so that Enter pressed in an edit of the dialog cannot trigger the button,
// which here would clear a whole insured set.
QPushButton* Button(QWidget* parent, const std::string& name, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(Q(name));
  b->setAutoDefault(false);
  return b;
}

// An insured field is "PT_" + three letters + "_" + suffix, so the suffix starts at position 7:
// "PT_PRI_ZIP" gives "ZIP". The set test comes first because substr throws on a name shorter than
// 7 characters.
bool IsZip(const PatientControl& c) {
  return c.LinkedField == "PT_ZIP" || c.LinkedField == "PT_RPZIP" ||
         (InsuredSetOfField(c.LinkedField) > 0 && c.LinkedField.substr(7) == "ZIP");
}

// The grid of a container: two label-and-edit pairs a row, wide texts alone.
struct Grid {
  QGridLayout* layout;
  int row = 0, col = 0;
  // col is 0 or 2 between calls: the label goes to col, the edit to col + 1. A wide edit starts a
  // fresh row and spans columns 1 to 3. For narrow, wide, narrow the labels land at (0,0), (1,0)
  // and (2,0), and the place at (0,2) stays empty.
  void Add(QLabel* label, QWidget* edit, bool wide) {
    if (wide && col != 0) {
      ++row;
      col = 0;
    }
    if (label) layout->addWidget(label, row, col);
    layout->addWidget(edit, row, col + 1, 1, wide ? 3 : 1);
    if (wide || col == 2) {
      ++row;
      col = 0;
    } else {
      col = 2;
    }
  }
};

// The edit engine is open from each opening to its release.
struct EditEngineUse {
  EditEngineUse() { edits::OpenEditEngine(""); }
  ~EditEngineUse() { edits::CloseEditEngine(); }
};

}  // namespace

// The order matters: containers and grids come first because each edit looks up its parent's grid,
// then the edits, then the menus and handlers that look edits up by name or index. The first texts
// and the first SyncView come last, when each widget they touch exists.
TfrmPatUp::TfrmPatUp(PatientFormCore& patient, QWidget* parent)
    : UpdateFormWindow(patient.Frame(), parent), patient_(patient) {
  setObjectName(QStringLiteral("frmPatUp"));
  setWindowTitle(QStringLiteral("Patient Information"));
  setProperty("HelpContext", 23);
  auto* layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  layout->addWidget(PageControl1);
  layout->addWidget(PanelButton);

  // Needed only while building. The layouts belong to their widgets; the map just carries each
  // grid's next free place from one edit to the next.
  std::map<std::string, Grid> grids;
  const auto container = [&](QWidget* w, const std::string& name) {
    w->setObjectName(Q(name));
    containers_[name] = w;
    return w;
  };
  const auto gridOf = [&](QWidget* w, const std::string& name) -> Grid& {
    auto* g = new QGridLayout(w);
    g->setVerticalSpacing(3);
    return grids.emplace(name, Grid{g}).first->second;
  };
  // General and Extended pages with their groups.
  QWidget* general = container(new QWidget, "tabGeneral");
  QWidget* extended = container(new QWidget, "tabExtended");
  PageControl1->addTab(general, QStringLiteral("General Information"));
  PageControl1->addTab(extended, QStringLiteral("Extended Info"));
  auto* generalBox = new QVBoxLayout(general);
  // The page's own layout stacks this panel above the group boxes, so edits whose parent is
  // "tabGeneral" go into the panel's grid. The insurer pages do the same with their top panel
  // above the sub-pages.
  auto* generalTop = new QWidget(general);
  containers_["tabGeneral"] = general;
  generalBox->addWidget(generalTop);
  grids.emplace("tabGeneral", Grid{new QGridLayout(generalTop)});
  grpPatientAddress = static_cast<QGroupBox*>(container(new QGroupBox(QStringLiteral(" Patient Address "), general),
                                                        "grpPatientAddress"));
  grpPatientStatus = static_cast<QGroupBox*>(container(new QGroupBox(QStringLiteral(" Patient Status "), general),
                                                       "grpPatientStatus"));
  auto* groups = new QHBoxLayout;
  groups->addWidget(grpPatientAddress);
  groups->addWidget(grpPatientStatus);
  generalBox->addLayout(groups);
  gridOf(grpPatientAddress, "grpPatientAddress");
  gridOf(grpPatientStatus, "grpPatientStatus");
  auto* extendedBox = new QVBoxLayout(extended);
  grpLegalRep = static_cast<QGroupBox*>(container(
      new QGroupBox(QStringLiteral(" Patient Legal Representative Information  (Professional use only) "), extended),
      "grpLegalRep"));
  grpProviderUB92 = static_cast<QGroupBox*>(container(
      new QGroupBox(QStringLiteral(" Primary Provider ID (Institutional use only) "), extended), "grpProviderUB92"));
  grpProvider1500 = static_cast<QGroupBox*>(container(
      new QGroupBox(QStringLiteral(" Billing/Rendering Provider IDs (Professional use only) "), extended),
      "grpProvider1500"));
  for (QGroupBox* g : {grpLegalRep, grpProviderUB92, grpProvider1500}) {
    extendedBox->addWidget(g);
    gridOf(g, platform::toAnsi(g->objectName()));
  }
  extendedBox->addStretch();

  // The six insurer pages, each with its sub-pages, clear button and options.
  for (const InsuredSet& s : InsuredSets()) {
    QWidget* page = container(new QWidget, s.Page);
    PageControl1->addTab(page, Q(s.Caption));
    auto* box = new QVBoxLayout(page);
    auto* top = new QWidget(page);
    box->addWidget(top);
    grids.emplace(s.Page, Grid{new QGridLayout(top)});
    containers_[s.Page] = page;
    auto* sub = new QTabWidget(page);
    sub->setObjectName(Q(s.SubPages));
    SubPageControls[s.SubPages] = sub;
    QWidget* insured = container(new QWidget, s.InsuredPage);
    QWidget* employer = container(new QWidget, s.EmployerPage);
    sub->addTab(insured, QStringLiteral("Insured Information (F7)"));
    sub->addTab(employer, QStringLiteral("Employer Information (F8)"));
    gridOf(insured, s.InsuredPage);
    gridOf(employer, s.EmployerPage);
    // A sub-page the user turns to is the one the view keeps showing.
    const std::size_t setIndex = static_cast<std::size_t>(s.Number - 1);
    connect(sub, &QTabWidget::currentChanged, this, [this, setIndex](int index) {
      // Changes made by SyncView are not written back, and -1, which Qt reports when no tab is
      // current, would be no valid sub-page.
      if (!syncing_ && index >= 0) patient_.SubPage[setIndex] = index;
    });
    box->addWidget(sub);
    auto* bottom = new QHBoxLayout;
    // Only the main set of a level gets the options box, so the three-element arrays are indexed
    // by level, while BtnClear is indexed by set number minus 1.
    if (!s.Alternate) {
      const std::size_t l = static_cast<std::size_t>(s.Level);
      auto* rg = new QGroupBox(QStringLiteral(" Insured Information Options "), page);
      rg->setObjectName(QString::fromLatin1(InsuredLevels()[l].OptionsGroup));
      auto* rgl = new QHBoxLayout(rg);
      rbCommon[l] = new QRadioButton(QStringLiteral("Common Inst && Prof"), rg);
      rbSeparate[l] = new QRadioButton(QStringLiteral("Separate Inst && Prof"), rg);
      rgl->addWidget(rbCommon[l]);
      rgl->addWidget(rbSeparate[l]);
      rgValid[l] = rg;
      bottom->addWidget(rg);
      const int level = s.Level;
      // clicked is sent for a user's click but not for setChecked, so SyncView can set the buttons
      // without coming back here. The SyncView after the click shows the option the core holds,
      // whichever button was pressed.
      for (QRadioButton* rb : {rbCommon[l], rbSeparate[l]})
        connect(rb, &QRadioButton::clicked, this, platform::guardedAction([this, level, rb] {
                  if (syncing_) return;
                  patient_.InsuredOptionsClick(level, rb == rbSeparate[static_cast<std::size_t>(level)]);
                  SyncView();
                }));
    }
    bottom->addStretch();
    BtnClear[static_cast<std::size_t>(s.Number - 1)] =
        Button(page, std::string("BtnClear") + s.Word, "C&lear All Fields For Insured");
    bottom->addWidget(BtnClear[static_cast<std::size_t>(s.Number - 1)]);
    box->addLayout(bottom);
    const int set = s.Number;
    connect(BtnClear[static_cast<std::size_t>(s.Number - 1)], &QPushButton::clicked, this,
            platform::guardedAction([this, set] { BtnClearInsurerClick(set); }));
  }

  // The bound edits, from the control table.
  frame::UpdateFormCore& f = patient_.Frame();
  const bool nonZip = patient_.UB92NonZipPostalCodes || patient_.Prof1500NonZipPostalCodes;
  // edits_ runs parallel to the frame's fields: index i is the same field in both and in
  // ControlOf. The memo's slot stays null, so loops over edits_ must test for null.
  edits_.assign(f.Fields.size(), nullptr);
  for (std::size_t i = 0; i < f.Fields.size(); ++i) {
    const PatientControl& c = patient_.ControlOf(static_cast<int>(i));
    // The owner is the widget that carries the grid, which for a page is its top panel and not the
    // page itself. at() throws if the control table names a parent for which no grid was made
    // above.
    QWidget* owner = grids.at(c.Parent).layout->parentWidget();
    QLabel* label = c.Caption.empty() ? nullptr : new QLabel(Q(c.Caption), owner);
    if (c.Class == EditClass::Memo) {
      CBNotes = new dbaccess::TCBMemo(owner);
      CBNotes->setObjectName(Q(c.Name));
      CBNotes->setMaximumHeight(60);
      notesField_ = static_cast<int>(i);
      grids.at(c.Parent).Add(label, CBNotes, true);
      CBNotes->OnChange = [this](dbaccess::TCBMemo* m) {
        // A LoadCounter above 0 means the text is being set by the program, so it must not be
        // reported to the frame as an edit by the user.
        if (patient_.Frame().LoadCounter > 0) return;
        patient_.Frame().FieldChanged(notesField_, m->Text());
      };
      continue;
    }
    dbaccess::TCBEdit* e = nullptr;
    switch (c.Class) {
      case EditClass::DateEdit: e = new dbaccess::TCBDateEdit(owner); break;
      case EditClass::NumEdit: e = new dbaccess::TCBNumEdit(owner); break;
      case EditClass::PhoneEdit: e = new dbaccess::TCBPhoneEdit(owner); break;
      default: e = new dbaccess::TCBEdit(owner); break;
    }
    e->setObjectName(Q(c.Name));
    e->CharCase = dbaccess::TEditCharCase::ecUpperCase;
    e->Tag = static_cast<int>(c.Tag);
    if (f.Table().IsOpen() && c.Class == EditClass::Edit) e->setMaxLength(f.Table().FieldLength(c.LinkedField));
    // A number edit is as wide as its field: the provider record numbers have no decimals.
    if (auto* number = dynamic_cast<dbaccess::TCBNumEdit*>(e); number && f.Table().IsOpen()) {
      number->SetLength(f.Table().FieldLength(c.LinkedField));
      number->SetDecimals(f.Table().FieldDecimals(c.LinkedField));
    }
    if (c.Class == EditClass::DateEdit) e->setText(QString());
    if (c.Class != EditClass::Edit || IsZip(c)) e->setMinimumWidth(110);
    edits_[i] = e;
    BindEdit(e, c.LinkedField);
    if (IsZip(c)) {
      // The representative's code depends on the professional setting alone; the patient's and the
      // insured's codes are free as soon as either setting allows it. With only
      // UB92NonZipPostalCodes on, PT_ZIP loses its mask and PT_RPZIP keeps it.
      const bool free = c.LinkedField == "PT_RPZIP" ? patient_.Prof1500NonZipPostalCodes : nonZip;
      if (!free) {
        e->SetEditMask(kZipMask);
        // The hyphen is not stored: the frame gets the digits.
        e->OnChange = [this, i](dbaccess::TCBEdit* edit) {
          if (patient_.Frame().LoadCounter > 0) return;
          patient_.Frame().FieldChanged(static_cast<int>(i), core::forms::ExtractDigits(platform::toAnsi(edit->text())));
        };
      }
      if (label) {
        if (free && c.LinkedField != "PT_RPZIP") label->setText(QStringLiteral("Zip/Post Cd."));
        ZipLabels[c.Name] = label;
      }
    }
    if (c.Name == "LegalCity" && label) {
      if (patient_.Prof1500NonZipPostalCodes) label->setText(QStringLiteral("City/St/Cd."));
      ZipLabels["LegalCity"] = label;
    }
    // A hidden edit is already bound and in edits_, so its field works like the others. Leaving
    // here keeps it out of the grid, where it would take up a place.
    if (!c.Visible) {
      e->hide();
      if (label) label->hide();
      continue;
    }
    // A field of 31 characters gets a row of its own; one of 30 still shares its row. Date, number
    // and phone edits are never wide.
    const bool wide = c.Class == EditClass::Edit && f.Table().IsOpen() && f.Table().FieldLength(c.LinkedField) > 30;
    grids.at(c.Parent).Add(label, e, wide);
    // Entering some edits primes their exits.
    const int set = InsuredSetOfField(c.LinkedField);
    const InsuredSet* s = InsuredSetByNumber(set);
    if (s && c.Name == std::string("CB") + s->Word + "PayerID")
      Events()->setOnEnter(e, [this, set] { patient_.PayerIDEnter(set); });
    else if (s && c.Name == std::string("CBPat") + s->Word + "RelIns")
      Events()->setOnEnter(e, [this, set] { patient_.RelationshipEnter(set); });
    else if (c.Name == "PrimaryProviderID" || c.Name == "BillProviderID" || c.Name == "RendProviderID")
      Events()->setOnEnter(e, [this] { patient_.ProviderIDEnter(); });
  }
  // The stretch goes to a row below the last one used, so spare height collects there and the
  // edits stay together at the top. After one narrow edit row is 0 and row 1 stretches; after two,
  // row is 1 and row 2 stretches.
  for (auto& [name, grid] : grids) grid.layout->setRowStretch(grid.row + 1, 1);

  AttachLookupsAndHints("frmPatUp");
  RebuildLobMenus();
  for (std::size_t i = 0; i < edits_.size(); ++i) {
    dbaccess::TCBEdit* e = edits_[i];
    // The lookup kind is the six bits of Tag from bit 10 up; 0 means no lookup. A Tag of 0x0C00
    // gives kind 3. PatientKeyDown makes the same test for F2, so both must change together.
    if (!e || ((patient_.ControlOf(static_cast<int>(i)).Tag >> 10) & 0x3F) == 0) continue;
    e->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(e, &QWidget::customContextMenuRequested, this,
            platform::guardedAction([this, i] { Lookup(static_cast<int>(i)); }));
  }
  // Connected only now because Qt already reports a change of page when the first tab is added, at
  // a time when there were no edits to focus.
  connect(PageControl1, &QTabWidget::currentChanged, this, platform::guardedAction([this] { PageChanged(); }));
  f.TextsChanged = [this] { ShowAllTexts(); };
  Events()->setOnKeyDown([this](QKeyEvent& e) { return PatientKeyDown(e); });
  platform::KeepTextsWhole(this);
  resize(1000, 600);
  ShowAllTexts();
  SyncView();
}

dbaccess::TCBEdit* TfrmPatUp::Edit(const std::string& name) const {
  const int i = patient_.Field(name);
  return i >= 0 && static_cast<std::size_t>(i) < edits_.size() ? edits_[static_cast<std::size_t>(i)] : nullptr;
}

QWidget* TfrmPatUp::Container(const std::string& name) const {
  const auto it = containers_.find(name);
  return it == containers_.end() ? nullptr : it->second;
}

// The memo is not in edits_, so its text is brought over separately. The Loading scope keeps its
// OnChange from reporting the text back as user input, and an equal text is left alone so that a
// refresh does not disturb the memo.
void TfrmPatUp::ShowAllTexts() {
  ShowTexts();
  if (CBNotes && notesField_ >= 0) {
    frame::UpdateFormCore::Loading loading(patient_.Frame());
    const std::string& text = patient_.Frame().Fields[static_cast<std::size_t>(notesField_)].Text;
    if (CBNotes->Text() != text) CBNotes->SetText(text);
  }
}

void TfrmPatUp::RebuildLobMenus() {
  // Runs when a menu item is picked. The edit gets the focus before its text changes, so the field
  // being left is finished with first; nothing happens while updates are not allowed.
  const auto item = [this](QWidget* control, const std::string& caption) {
    if (!patient_.Frame().UpdateAllowed()) return;
    control->setFocus();
    core::gui::SetEditTextFromItem(control, caption);
    patient_.Frame().StopPopupFlash();
  };
  for (const InsuredSet& s : InsuredSets()) {
    dbaccess::TCBEdit* e = Edit(std::string("CB") + s.Word + "LOB");
    if (!e) continue;
    // The old menu is detached before it is deleted so that the edit never points to a dead one.
    // The menu from EditPopupMenu is not this edit's own and must not be deleted here.
    if (QMenu* old = core::gui::PopupMenuOf(e); old && old != core::gui::EditPopupMenu()) {
      core::gui::SetPopupMenu(e, nullptr);
      delete old;
    }
    const bool professional = s.Alternate || patient_.MainLobMenuHasProfessional(s.Level);
    core::gui::AttachLobPopupMenu(!s.Alternate, professional, core::gui::ShowPopupMenu, item, e, true);
    // Field cannot be negative here, because Edit found a control under the same name.
    patient_.Frame().Fields[static_cast<std::size_t>(patient_.Field(std::string("CB") + s.Word + "LOB"))].HasLookup =
        true;
  }
  // Remembers the options these menus were built for; SyncView compares against it and rebuilds
  // only after a change.
  lobSeparate_ = patient_.Separate;
}

// Carries state from the core to the widgets only. syncing_ silences the page and option handlers
// that these calls set off and stops a nested call; the Reset object clears it even when an
// exception leaves the function.
void TfrmPatUp::SyncView() {
  if (syncing_) return;
  syncing_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{syncing_};
  frame::UpdateFormCore& f = patient_.Frame();
  for (std::size_t l = 0; l < 3; ++l) {
    frame::UpdateFormCore::Loading loading(f);
    (patient_.Separate[l] ? rbSeparate[l] : rbCommon[l])->setChecked(true);
    rgValid[l]->setEnabled(patient_.OptionsEnabled);
  }
  if (lobSeparate_ != patient_.Separate) RebuildLobMenus();
  for (const InsuredSet& s : InsuredSets()) {
    // A hidden tab keeps its index, so the lookup works whether or not the page is showing.
    const int index = PageControl1->indexOf(containers_.at(s.Page));
    if (s.Alternate)
      PageControl1->setTabVisible(index, patient_.AltPageVisible[static_cast<std::size_t>(s.Level)]);
    else
      PageControl1->setTabText(index, Q(patient_.MainPageCaption(s.Level)));
    QTabWidget* sub = SubPageControls.at(s.SubPages);
    sub->setCurrentIndex(patient_.SubPage[static_cast<std::size_t>(s.Number - 1)]);
  }
  grpLegalRep->setEnabled(patient_.LegalRepEnabled);
  grpProviderUB92->setEnabled(patient_.ProviderUB92Enabled);
  grpProvider1500->setEnabled(patient_.Provider1500Enabled);
  // Comes after the tabs are shown or hidden. Hiding the current tab makes Qt turn to another,
  // which PageChanged ignores during a sync, so CurrentPage still names the wanted page and is
  // restored here.
  if (QWidget* page = Container(patient_.CurrentPage); page && PageControl1->currentWidget() != page)
    PageControl1->setCurrentWidget(page);
  if (!patient_.FocusRequest.empty()) {
    // The request is copied and cleared before the focus moves, so handlers run by that move
    // cannot meet it again. It is also dropped when the window is not visible yet.
    const std::string name = patient_.FocusRequest;
    patient_.FocusRequest.clear();
    if (dbaccess::TCBEdit* e = Edit(name); e && isVisible()) {
      // The earlier value is put back instead of false, since a caller may already have the flag
      // set.
      const bool was = f.PageChanging;
      f.PageChanging = true;  // bringing a field forward traps nobody
      e->setFocus();
      f.PageChanging = was;
    }
  }
}

// Handles a page turned by the user. PageChanging is on while the focus goes to the new page's
// first field, so that leaving the old field does not hold the user there. The page's objectName
// is the name the core knows it by.
void TfrmPatUp::PageChanged() {
  if (syncing_) return;
  QWidget* page = PageControl1->currentWidget();
  if (!page) return;
  frame::UpdateFormCore& f = patient_.Frame();
  f.PageChanging = true;
  patient_.CurrentPage = platform::toAnsi(page->objectName());
  if (dbaccess::TCBEdit* e = Edit(patient_.FirstFieldOf(patient_.CurrentPage)); e && isVisible()) e->setFocus();
  f.PageChanging = false;
}

void TfrmPatUp::MemberButtons() {
  for (std::size_t i = 0; i < edits_.size(); ++i)
    if (edits_[i] && !patient_.ControlOf(static_cast<int>(i)).Visible) edits_[i]->hide();
  if (CBNotes) CBNotes->setReadOnly(!patient_.Frame().UpdateAllowed());
  for (QPushButton* b : BtnClear) b->setEnabled(patient_.Frame().UpdateAllowed());
  SyncView();
}

// Going back from an insured last name to the edit before it traps nobody.
void TfrmPatUp::FieldLeft(int index) {
  const PatientControl& c = patient_.ControlOf(index);
  const int set = InsuredSetOfField(c.LinkedField);
  const InsuredSet* s = InsuredSetByNumber(set);
  if (!s || c.Name != std::string("CBPat") + s->Word + "LN") return;
  QWidget* to = QApplication::focusWidget();
  // Looks for the edit one tab stop earlier in the same parent: for a last name at TabOrder 5, the
  // one at 4. The flag is set only if that edit now has the focus.
  for (const PatientControl& other : PatientControls()) {
    if (other.Parent != c.Parent || other.TabOrder != c.TabOrder - 1 || Edit(other.Name) != to) continue;
    patient_.Frame().PageChanging = true;
    // The zero timer fires when control is back in the event loop, so the flag lasts through the
    // rest of the present focus change and no longer.
    QTimer::singleShot(0, this, [this] { patient_.Frame().PageChanging = false; });
  }
}

std::vector<QWidget*> TfrmPatUp::ExitButtons() const {
  std::vector<QWidget*> out = {BtnSave, BtnClose, BtnSaveWithErrors};
  out.insert(out.end(), BtnClear.begin(), BtnClear.end());
  return out;
}

void TfrmPatUp::FocusErrorField(int index) {
  // The page and sub-page have to be in front before the base class focuses the field, because a
  // widget on a hidden page cannot take the focus. Sub-page 1 is the employer's, 0 the insured's.
  const ErrorPage page = patient_.ShowErrorPage(index);
  patient_.CurrentPage = page.Page;
  for (const InsuredSet& s : InsuredSets())
    if (page.SubPages == s.SubPages) patient_.SubPage[static_cast<std::size_t>(s.Number - 1)] =
                                           page.SubPage == s.EmployerPage ? 1 : 0;
  SyncView();
  UpdateFormWindow::FocusErrorField(index);
}

void TfrmPatUp::Lookup(int index) {
  frame::UpdateFormCore& f = patient_.Frame();
  if (f.LookupBusy || !f.CanUpdate) return;
  // processEvents below can deliver another F2 or right click, and a lookup may run its own
  // dialog; the flag turns such nested calls away. Reset clears it on each way out.
  f.LookupBusy = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{f.LookupBusy};
  if (!f.UpdateAllowed()) return;
  f.StopPopupFlash();
  dbaccess::TCBEdit* e = EditOf(index);
  if (!e) return;
  if (!e->hasFocus()) {
    e->setFocus();
    QApplication::processEvents();  // the exit of the field left runs first
  }
  // If the exit of the previous field took the focus back, the lookup is given up. In an inactive
  // window the focus tells nothing about that, so the test is skipped.
  if (QApplication::focusWidget() != e && isActiveWindow()) return;
  const PatientControl& c = patient_.ControlOf(index);
  const int set = InsuredSetOfField(c.LinkedField);
  bool moveOn = false;
  if (const InsuredSet* s = InsuredSetByNumber(set)) {
    // In an insured set only the PayerID and Payer edits open a lookup here; the second argument
    // is true when it starts from Payer. Edits outside the sets go to ProviderLookup, whose result
    // says whether to move on to the next field.
    if (c.Name == std::string("CB") + s->Word + "PayerID" || c.Name == std::string("CB") + s->Word + "Payer")
      patient_.PayerLookup(set, c.Name == std::string("CB") + s->Word + "Payer");
  } else {
    moveOn = patient_.ProviderLookup(c.Name);
  }
  ShowAllTexts();
  UpdateButtons();
  if (moveOn) focusNextChild();
}

void TfrmPatUp::BtnClearInsurerClick(int set) {
  patient_.ClearInsurer(set);
  UpdateButtons();
}

bool TfrmPatUp::PatientKeyDown(QKeyEvent& e) {
  const int key = e.key();
  // Only Alt and Ctrl are ruled out, so the keys also work with Shift held.
  const bool plain = (e.modifiers() & (Qt::AltModifier | Qt::ControlModifier)) == 0;
  if (plain && (key == Qt::Key_F7 || key == Qt::Key_F8)) {
    // F7 and F8 count as handled even when the current page has no sub-page to show, so they do
    // not reach the base class.
    if (patient_.ShowSubPage(key == Qt::Key_F8)) SyncView();
    return true;
  }
  if (plain && (key == Qt::Key_PageDown || key == Qt::Key_PageUp)) {
    patient_.StepPage(key == Qt::Key_PageDown ? 1 : -1);
    SyncView();
    return true;
  }
  // F2 away from an edit with a lookup kind falls through to the base class's KeyDown.
  if (plain && key == Qt::Key_F2) {
    QWidget* focus = QApplication::focusWidget();
    for (std::size_t i = 0; i < edits_.size(); ++i)
      if (edits_[i] && edits_[i] == focus && ((patient_.ControlOf(static_cast<int>(i)).Tag >> 10) & 0x3F) != 0) {
        Lookup(static_cast<int>(i));
        return true;
      }
  }
  return KeyDown(e);
}

// ---------------------------------------------------------------------------
// The kept form and the entry routines

namespace {

class KeptPatientWindow : public KeptPatientForm {
 public:
  explicit KeptPatientWindow(dbaccess::TCBTable& table) : core(table, core::core()), window(core) {}
  // core must stay declared before window: members are built in this order, and the window's
  // constructor already uses the core. They are destroyed in reverse, so the window never outlives
  // what it refers to.
  PatientFormCore core;
  TfrmPatUp window;
};

KeptPatientWindow& Form() {
  if (auto* kept = dynamic_cast<KeptPatientWindow*>(KeptForm())) return *kept;
  // Each lookup is filled in only if it is still empty, so one that was set beforehand stays in
  // use.
  if (!patientLookups().SelectPayer) patientLookups().SelectPayer = payers::SelectPayer;
  if (!patientLookups().PickProviderUB92)
    patientLookups().PickProviderUB92 = [](const TProviderSelectionOptions& o) {
      return providers::PickedNumber(providers::PickProviderUB92(o));
    };
  if (!patientLookups().PickProvider1500)
    patientLookups().PickProvider1500 = [](const TProvider1500SelectionOptions& o) {
      return providers::PickedNumber(providers::PickProvider1500(o));
    };
  auto* form = new KeptPatientWindow(*core::SharedTable(core::kSharedPatient));
  // Handed over only once it is fully built; if the constructor throws, no half-made form is kept
  // and the next call starts afresh.
  KeepForm(form);
  return *form;
}

// Runs body with everything the form needs in place. The locals are destroyed in reverse order:
// the frame is released while the engine and table are still in use, then the engine closes, the
// table use ends, and the wait cursor goes last.
template <class Body>
auto WithPatientForm(Body body) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct Cursor {
    ~Cursor() {
      // Waiting events are handled while the wait cursor still shows.
      QApplication::processEvents();
      QApplication::restoreOverrideCursor();
    }
  } cursor;
  core::SharedTableUse use(core::kSharedPatient);
  dbaccess::TCBTable& table = *core::SharedTable(core::kSharedPatient);
  table.SetTag("BY_NAME");
  KeptPatientWindow& form = Form();
  EditEngineUse engine;
  struct Release {
    frame::UpdateFormCore& f;
    ~Release() {
      // An exception that escaped a destructor would end the program, so a failing Release is
      // swallowed and the remaining cleanup still runs.
      try {
        f.Release();
      } catch (...) {
      }
    }
  } release{form.core.Frame()};
  return body(form);
}

}  // namespace

void ShowPatient(std::int32_t recNo, bool canUpdate) {
  WithPatientForm([&](KeptPatientWindow& form) {
    if (!form.core.OpenPatient(recNo, canUpdate)) return;
    form.window.SyncView();
    // The wait cursor is lifted while the user works in the form and set again afterwards, so that
    // the one restore at the end of WithPatientForm has its match.
    QApplication::restoreOverrideCursor();
    form.window.Exec();
    QApplication::setOverrideCursor(Qt::WaitCursor);
  });
}

std::int32_t AddPatient() {
  return WithPatientForm([&](KeptPatientWindow& form) -> std::int32_t {
    // With no new row the form is never shown, and the caller gets 0, the same as when nothing was
    // saved.
    if (form.core.AddPatientRow() == 0) return 0;
    form.window.SyncView();
    QApplication::restoreOverrideCursor();
    form.window.Exec();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Read before the frame is released, since the return value is made before the locals of
    // WithPatientForm are destroyed.
    return form.core.Frame().AddResult();
  });
}

}  // namespace reference::parties::patients
