/*
 * Puts the submitter form and the submitter list on screen, leaving the rules to SubmitterFormCore
 * and SubmitterList. The form window lays out the edits of both claim kinds but binds only the
 * shared ones and those of its own kind, then passes focus changes, keys and errors on to the
 * core. ShowSubmitter and AddSubmitter share one routine that sets up table, edit engine, core and
 * window in that order and takes them down in reverse. The list window shows its data set through
 * a grid model and a proxy that rewrites some texts; its buttons act on the data set's current row
 * and then refresh the grid.
 */
#include "reference/parties/submitters/submitter_forms.h"

#include <QApplication>

#include <algorithm>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "core/forms/lookup_tables.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/maintenance/client_sync.h"
#include "core/neighbour_services.h"
#include "core/session_rights.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_typed_edits.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "edits/edit_engine_services.h"
#include "edits/forms/edit_error_list.h"
#include "platform/qtgui/digits_only.h"
#include "platform/qtgui/form_events.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/text_room.h"
#include "reference/parties/frame/list_widgets.h"
#include "reference/parties/payers/payer_forms.h"

namespace reference::parties::submitters {

namespace {

// Holds the routine that runs the list dialog in place of its own exec; while it is empty,
// MaintainSubmitters uses exec. Being a static inside the function, it is constructed on first use
// and does not depend on start-up order.
std::function<int(QDialog&)>& ListExec() {
  static std::function<int(QDialog&)> exec;
  return exec;
}

// The edit engine is open while a submitter form exists.
struct EditEngineUse {
  EditEngineUse() { edits::OpenEditEngine(""); }
  ~EditEngineUse() { edits::CloseEditEngine(); }
};

// Qt takes a single ampersand in a group title as a shortcut mark, so "&&" is needed to show one.
const char* GroupCaption(SubmitterPage page) {
  switch (page) {
    case SubmitterPage::AnsiInfo: return " Additional Submitter EDI Contact Information (Number && Type) ";
    case SubmitterPage::AnsiInfo2: return " ANSI-837 Data Element Overrides ";
    case SubmitterPage::AnsiInfo3: return " ANSI-270 Data Element Overrides ";
    case SubmitterPage::AnsiInfo4: return " ANSI-276 Data Element Overrides ";
    default: return "";
  }
}

// "S_PAYID" gives "cbePAYID" and "S_LOCAL3" gives "cbeLocal3". An edit on a page of one kind adds
// "_1" or "_2", which keeps the names apart when both kinds have the field, with the same digits
// as the LinkedField suffixes.
std::string EditName(const SubmitterControl& c) {
  std::string name = "cbe" + c.Field.substr(2);
  if (c.Field == "S_LOCAL1" || c.Field.rfind("S_LOCAL", 0) == 0) name = "cbeLocal" + c.Field.substr(7);
  if (c.Kind != ControlKind::Shared) name += c.Kind == ControlKind::Institutional ? "_1" : "_2";
  return name;
}

}  // namespace

void SetSubmitterListExec(std::function<int(QDialog&)> exec) { ListExec() = std::move(exec); }

// ---------------------------------------------------------------------------
// The form

TfrmSubmitter::TfrmSubmitter(SubmitterFormCore& submitter, QWidget* parent)
    : UpdateFormWindow(submitter.Frame(), parent), submitter_(submitter) {
  setObjectName(QStringLiteral("frmSubmitter"));
  setWindowTitle(QString::fromLatin1(submitter.Institutional ? "Institutional " : "Professional ") +
                 QStringLiteral("Submitter Information"));
  setProperty("HelpContext", 62);
  auto* layout = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  layout->addWidget(PageControl1, 1);
  layout->addWidget(PanelButton);

  // The pages in their order.
  using P = SubmitterPage;
  using K = ControlKind;
  // Adds the tab and its pages_ entry together. The position in pages_ is used as the tab index
  // everywhere else, so tabs must not be added, removed or moved on their own.
  const auto addPage = [&](K kind, P page) {
    auto* w = new QWidget(PageControl1);
    const char* suffix = kind == K::Institutional ? "UB92" : kind == K::Professional ? "1500" : "";
    // Blanks and parentheses are dropped: "ANSI Info (2)" of the institutional kind becomes
    // "tabANSIInfo2UB92".
    w->setObjectName(platform::fromAnsi("tab" + PageCaption(page) + suffix).remove(' ').remove('(').remove(')'));
    auto* grid = new QGridLayout(w);
    grid->setColumnStretch(1, 1);
    PageControl1->addTab(w, platform::fromAnsi(PageCaption(page)));
    pages_.push_back({kind, page, w});
  };
  // Both kinds get their tabs, 25 in all with the two shared ones, and ShowPages hides those that
  // do not apply. The order here is the order on screen.
  addPage(K::Shared, P::General);
  addPage(K::Institutional, P::Prepare);
  addPage(K::Professional, P::Prepare);
  addPage(K::Institutional, P::AnsiInfo);
  addPage(K::Professional, P::AnsiInfo);
  for (K kind : {K::Institutional, K::Professional})
    for (P page : {P::AnsiInfo2, P::AnsiInfo3, P::AnsiInfo4}) addPage(kind, page);
  addPage(K::Shared, P::Local);
  for (int n = 1; n <= kInstitutionalAdvancedPages; ++n) addPage(K::Institutional, AdvancedPage(n));
  for (int n = 1; n <= kProfessionalAdvancedPages; ++n) addPage(K::Professional, AdvancedPage(n));

  // Parallel to pages_. A box is created when the first grouped control of its page comes up, so a
  // page without such controls has none.
  std::vector<QGroupBox*> groups(pages_.size(), nullptr);
  dbaccess::TCBTable& table = submitter.Frame().Table();
  const K own = submitter.Institutional ? K::Institutional : K::Professional;
  const std::vector<SubmitterControl>& mine = submitter.Controls();
  // Runs over the table of both kinds and not just this form's controls, in tab order per page.
  for (const SubmitterControl& c : SubmitterControls()) {
    // Kind and page must both match. Each control needs a page added above, because the index is
    // used without a further check.
    std::size_t p = 0;
    while (p < pages_.size() && !(pages_[p].Kind == c.Kind && pages_[p].Id == c.Page)) ++p;
    QWidget* owner = pages_[p].Widget;
    auto* grid = static_cast<QGridLayout*>(owner->layout());
    if (c.InGroup) {
      if (!groups[p]) {
        groups[p] = new QGroupBox(QString::fromLatin1(GroupCaption(c.Page)), owner);
        groups[p]->setObjectName(platform::fromAnsi(owner->objectName().toStdString() + "Group"));
        auto* g = new QGridLayout(groups[p]);
        g->setColumnStretch(1, 1);
        // The box takes a row of its own across label, edit and side column. Later controls of the
        // group go into its inner grid.
        grid->addWidget(groups[p], grid->rowCount(), 0, 1, 3);
      }
      owner = groups[p];
      grid = static_cast<QGridLayout*>(owner->layout());
    }
    const bool phone = c.Field == "S_PHONE" || c.Field == "S_FAX";
    dbaccess::TCBEdit* e = phone ? new dbaccess::TCBPhoneEdit(owner) : new dbaccess::TCBEdit(owner);
    e->setObjectName(platform::fromAnsi(EditName(c)));
    // Entries are forced to upper case except in the S_EDICT fields, which keep what is typed.
    if (c.Field.rfind("S_EDICT", 0) != 0) e->CharCase = dbaccess::TEditCharCase::ecUpperCase;
    if (c.Secret) e->setEchoMode(QLineEdit::Password);
    // The prepare run counts on from these.
    if (c.Field == "S_SERIAL" || c.Field == "S_FILESEQ") platform::acceptDigitsOnly(e);
    // A width of 0 in the control table means the length of the table's field. If the table is not
    // open it stays 0, and neither a length limit nor a narrow edit is set. A width of 3 with
    // characters averaging 7 pixels gives at most (3 + 4) * 7 + 12 = 61 pixels.
    int width = c.Width;
    if (width == 0 && table.IsOpen()) width = table.FieldLength(c.Field);
    // S_ZIP is left out because its edit mask already fixes how much can be entered.
    if (width > 0 && c.Field != "S_ZIP") e->setMaxLength(width);
    // Short codes and flags get a short edit.
    if (width > 0 && width <= 10)
      e->setMaximumWidth(e->fontMetrics().averageCharWidth() * (width + 4) + 12);
    if (c.Field == "S_ZIP") e->SetEditMask("99999-9999;0;_");
    if (c.Field == "S_PAYID") e->Tag = 5120;
    // Made even for an empty caption, so that AllLabels keeps one entry for each edit.
    QLabel* label = new QLabel(platform::fromAnsi(c.Caption), owner);
    label->setBuddy(e);
    if (c.Page == P::Local) label->setObjectName(platform::fromAnsi("lblLocal" + c.Field.substr(7)));
    // A type column beside its number, a qualifier beside its ID.
    const bool beside = c.Caption.empty() && c.Field != "S_ADDR2" && c.Field != "S_TYPE";
    // rowCount() is one past the last row, so rowCount() - 1 puts this edit in the third column
    // next to the control before it. That control therefore has to come directly before it in the
    // table.
    if (beside) {
      grid->addWidget(e, grid->rowCount() - 1, 2);
    } else {
      const int row = grid->rowCount();
      grid->addWidget(label, row, 0);
      grid->addWidget(e, row, 1);
    }
    // The two lists must grow together: MemberButtons and the local captions find a label by the
    // index of its edit.
    AllEdits.push_back(e);
    AllLabels.push_back(label);
    if (c.Kind != K::Shared && c.Kind != own) continue;  // detached: neither scattered, gathered nor checked
    BindEdit(e, c.Field);
    // Taken from this form's own controls because their local edits already carry the kind's
    // suffix, which the common table does not have.
    for (const SubmitterControl& m : mine)
      if (m.Field == c.Field) e->LinkedField = m.LinkedField;
  }
  for (const Page& page : pages_) {
    if (!IsAdvanced(page.Id)) continue;
    auto* grid = static_cast<QGridLayout*>(page.Widget->layout());
    auto* warning = new QLabel(QStringLiteral("*** Change advanced settings under support guidance only ***"), page.Widget);
    // Added after the edits so that it stands below them. The stretch goes to the empty row after
    // it and keeps the contents at the top.
    grid->addWidget(warning, grid->rowCount(), 0, 1, 3);
    grid->setRowStretch(grid->rowCount(), 1);
  }
  for (const Page& page : pages_)
    if (!IsAdvanced(page.Id)) {
      auto* grid = static_cast<QGridLayout*>(page.Widget->layout());
      grid->setRowStretch(grid->rowCount(), 1);
    }
  // Hidden but still bound, since the duplicate check reads the kind from this field.
  if (dbaccess::TCBEdit* type = Edit("S_TYPE")) type->hide();
  // The local edits' captions and lengths.
  for (int n = 1; n <= 6; ++n) {
    // Field numbers run from 1 to 6, slots from 0 to 5. An unused slot is skipped here and hidden
    // later through ControlShown.
    const LocalFieldSlot& slot = submitter.Locals[static_cast<std::size_t>(n - 1)];
    dbaccess::TCBEdit* e = Edit("S_LOCAL" + std::to_string(n));
    if (!e || !slot.Visible) continue;
    for (std::size_t i = 0; i < AllEdits.size(); ++i)
      if (AllEdits[i] == e) AllLabels[i]->setText(platform::fromAnsi(slot.Caption));
    // Replaces the limit set from the table's field with the length the site assigned.
    e->setMaxLength(slot.Length);
    e->setMinimumWidth(core::GetLocalFieldEditWidth(slot.Length, 400, logicalDpiY()));
  }

  // Lookup lists: guarded by CanUpdate alone, read-only edits ignored, "- " items empty the edit.
  const auto itemClick = [this](QWidget* control, const std::string& caption) {
    // A control that is no field of the form gives an index that ApplyLookupItem turns down, and
    // then nothing else happens.
    const int index = Core().IndexOf(edits::EditControl(control));
    control->setFocus();
    if (!submitter_.ApplyLookupItem(index, caption)) return;
    Core().StopPopupFlash();
    // Moves on only if the focus is still here and the field is not the one in error; otherwise
    // the user would be carried away from the entry to be corrected.
    if (QApplication::focusWidget() == control && index != Core().ErrorControl) focusNextChild();
  };
  try {
    core::gui::AttachLookupLists(
        this, "frmSubmitter", core::kMainDataBaseName,
        core::forms::SharedLookupDatabaseName(core::IsClientInstall(core::core())), core::gui::ShowPopupMenu,
        itemClick);
  } catch (const std::exception&) {
    // No lookup table: the edits keep their edit menus only.
  }
  core::gui::AttachLobPopupMenu(submitter.Institutional, !submitter.Institutional, core::gui::ShowPopupMenu, itemClick,
                                Edit("S_LOB"), false);
  PopupEventHook = new QMenu(this);
  PopupEventHook->setObjectName(QStringLiteral("PopupEventHook"));
  // The payer edit opens the payer selection where other edits open a menu. With the custom policy
  // Qt sends a signal on a right click instead of showing a menu itself.
  if (dbaccess::TCBEdit* payer = Edit("S_PAYID")) {
    core::gui::SetPopupMenu(payer, PopupEventHook);
    payer->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(payer, &QWidget::customContextMenuRequested, this, platform::guardedAction([this] { PopupEventHookPopup(); }));
  }
  // The core marked only S_LOB and S_PAYID as having a lookup. Any edit that now has a menu other
  // than the standard edit menu is marked as well, so this has to follow the attaching above.
  for (std::size_t i = 0; i < Core().Fields.size(); ++i) {
    dbaccess::TCBEdit* e = EditOf(static_cast<int>(i));
    QMenu* menu = e ? core::gui::PopupMenuOf(e) : nullptr;
    if (menu && menu != core::gui::EditPopupMenu()) Core().Fields[i].HasLookup = true;
  }
  if (core::core().settings.ShowClaimFormControlHints) {
    // Hints are an extra: if they cannot be applied, the form opens without them.
    try {
      core::gui::ApplyFieldHints(this);
    } catch (const std::exception&) {
    }
  }
  // The form's own keys come first; what SubmitterKeyDown does not consume goes on to the general
  // handling.
  Events()->setOnKeyDown([this](QKeyEvent& e) { return SubmitterKeyDown(e) || KeyDown(e); });
  PageControl1->setCurrentIndex(0);
  ShowPages();
  ShowTexts();
  platform::KeepTextsWhole(this);
  resize(640, 520);
}

dbaccess::TCBEdit* TfrmSubmitter::Edit(const std::string& fieldName) const {
  return EditOf(submitter_.Field(fieldName));
}

// A shared page matches whichever kind is asked for. The result is also the tab index, or -1 when
// there is no such page.
int TfrmSubmitter::PageIndexOf(ControlKind kind, SubmitterPage page) const {
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i].Id == page && (pages_[i].Kind == kind || pages_[i].Kind == ControlKind::Shared))
      return static_cast<int>(i);
  return -1;
}

QWidget* TfrmSubmitter::PageWidget(ControlKind kind, SubmitterPage page) const {
  const int i = PageIndexOf(kind, page);
  return i < 0 ? nullptr : pages_[static_cast<std::size_t>(i)].Widget;
}

// Tabs are hidden and not removed, so their indexes stay equal to those of pages_. Run again
// whenever an Advanced page has been revealed.
void TfrmSubmitter::ShowPages() {
  const ControlKind own = submitter_.Institutional ? ControlKind::Institutional : ControlKind::Professional;
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    const Page& p = pages_[i];
    const bool shown = (p.Kind == ControlKind::Shared || p.Kind == own) && submitter_.PageShown(p.Id);
    PageControl1->setTabVisible(static_cast<int>(i), shown);
  }
}

void TfrmSubmitter::MemberButtons() {
  // The read-only rules are applied on activation, so before it only visibility is set.
  const bool fixed = submitter_.Frame().FirstActivated;
  for (std::size_t i = 0; i < Core().Fields.size(); ++i) {
    dbaccess::TCBEdit* e = EditOf(static_cast<int>(i));
    if (!e) continue;
    e->setVisible(submitter_.ControlShown(static_cast<int>(i)));
    for (std::size_t j = 0; j < AllEdits.size(); ++j)
      if (AllEdits[j] == e) AllLabels[j]->setVisible(submitter_.ControlShown(static_cast<int>(i)));
    if (fixed && submitter_.ReadOnly(static_cast<int>(i))) {
      e->setReadOnly(true);
      // A read-only edit drops out of the tab order but can still be clicked, for instance to copy
      // its text. Nothing here turns this back, which fits the core's flags: once set they stay
      // set.
      e->setFocusPolicy(Qt::ClickFocus);
      QPalette pal = e->palette();
      pal.setColor(QPalette::Base, QApplication::palette(e).color(QPalette::Button));
      e->setPalette(pal);
    }
  }
}

void TfrmSubmitter::showEvent(QShowEvent* event) {
  UpdateFormWindow::showEvent(event);
  platform::guarded([this] {
    // Has to come before the focus is chosen. On the default row or in a view S_LOB is read-only
    // and has lost its Tab focus, so the cursor goes to S_ID instead.
    submitter_.Activate();
    UpdateButtons();
    dbaccess::TCBEdit* lob = Edit("S_LOB");
    if (lob && lob->focusPolicy() & Qt::TabFocus)
      lob->setFocus();
    else if (dbaccess::TCBEdit* id = Edit("S_ID"))
      id->setFocus();
  });
}

// The exit rules rewrite texts, so they are left out before activation, during loading, in a view,
// and when the focus goes to one of the save or close buttons.
void TfrmSubmitter::FieldLeft(int index) {
  frame::UpdateFormCore& f = Core();
  QWidget* to = QApplication::focusWidget();
  if (!f.FirstActivated || f.LoadCounter > 0 || !f.CanUpdate || to == BtnSave || to == BtnClose ||
      to == BtnSaveWithErrors)
    return;
  if (index == submitter_.Field("S_LOB")) submitter_.LobExit();
  submitter_.AnsiVersionExit(index);
}

// The order matters: the core reveals the page, ShowPages makes its tab visible, and only then can
// the tab be selected and the edit take the focus. For an edit hidden by a setting only the page
// is brought up.
void TfrmSubmitter::FocusErrorField(int index) {
  submitter_.RevealPageOf(index);
  ShowPages();
  if (dbaccess::TCBEdit* e = EditOf(index)) {
    const SubmitterControl& c = submitter_.Controls()[static_cast<std::size_t>(index)];
    const int page = PageIndexOf(c.Kind, c.Page);
    if (page >= 0) PageControl1->setCurrentIndex(page);
    if (e->isVisibleTo(this)) e->setFocus();
  }
}

void TfrmSubmitter::PopupEventHookPopup() {
  dbaccess::TCBEdit* payer = Edit("S_PAYID");
  if (inLookup_ || !payer || !Core().CanUpdate ||
      !core::HasSessionRight(core::core(), core::kRightUpdateReferenceFiles) || submitter_.ReadOnly(submitter_.Field("S_PAYID")))
    return;
  // processEvents below can deliver another F2 or right click, which this flag turns away. Reset
  // clears it on each way out, exceptions included.
  inLookup_ = true;
  struct Reset {
    bool& b;
    ~Reset() { b = false; }
  } reset{inLookup_};
  payer->setFocus();
  // Lets the pending events of the focus change run first. If they moved the focus elsewhere while
  // this window is active, the selection is not opened.
  QApplication::processEvents();
  if (QApplication::focusWidget() != payer && isActiveWindow()) return;
  TPayerSelection chosen;
  if (!payers::SelectPayer(submitter_.PayerLookupOptions(), chosen)) return;
  // Reached only when a payer was chosen; a cancelled selection leaves edit and row as they were.
  submitter_.ApplyChosenPayer(chosen.PayerID);
  if (dbaccess::TCBEdit* id = Edit("S_ID")) id->setFocus();
}

// True means the key is used up and goes no further.
bool TfrmSubmitter::SubmitterKeyDown(QKeyEvent& e) {
  const int key = e.key();
  const Qt::KeyboardModifiers mods = e.modifiers();
  if (key == Qt::Key_F2 && !(mods & Qt::AltModifier) && QApplication::focusWidget() == Edit("S_PAYID")) {
    PopupEventHookPopup();
    return true;
  }
  // Steps over hidden tabs. With tabs 0, 1 and 3 visible, Page Down on 1 goes to 3, and on 3 it
  // does nothing, though the key still counts as handled.
  if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
    const int step = key == Qt::Key_PageUp ? -1 : 1;
    for (int i = PageControl1->currentIndex() + step; i >= 0 && i < PageControl1->count(); i += step)
      if (PageControl1->isTabVisible(i)) {
        PageControl1->setCurrentIndex(i);
        QWidget* focus = QApplication::focusWidget();
        // The cursor is put into the page only if it was nowhere, on the tabs or among the
        // buttons. It goes to the first visible edit that Tab can reach, which passes over
        // read-only ones.
        if (!focus || focus == PageControl1 || PanelButton->isAncestorOf(focus)) {
          QWidget* page = PageControl1->widget(i);
          for (dbaccess::TCBEdit* edit : dbaccess::FindDataEdits(page))
            if (edit->isVisibleTo(page) && (edit->focusPolicy() & Qt::TabFocus)) {
              edit->setFocus();
              break;
            }
        }
        return true;
      }
    return true;
  }
  // Shift+7 can arrive as the digit or, on a US keyboard, as the ampersand. The first press
  // reveals the pages and is swallowed; later RevealAdvanced returns false and the character can
  // be typed normally.
  const bool chord = (key == Qt::Key_F9 && (mods & Qt::ControlModifier) && (mods & Qt::AltModifier)) ||
                     ((key == Qt::Key_7 || key == Qt::Key_Ampersand) && (mods & Qt::ShiftModifier));
  if (chord && submitter_.RevealAdvanced()) {
    ShowPages();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Entry routines

namespace {

// The order of the locals is the order of set-up, and C++ destroys them in reverse: the window
// goes first, then the core is released and destroyed, then the edit engine is closed, and the
// hold on the shared table ends last. Moving a declaration changes that order.
template <class Body>
auto WithSubmitterForm(bool institutional, Body body) {
  core::SharedTableUse use(core::kSharedSubmit);
  dbaccess::TCBTable& table = *core::SharedTable(core::kSharedSubmit);
  table.SetTag("BY_TYLOBPY");
  table.GoTop();
  EditEngineUse engine;
  SubmitterFormCore submitter(table, core::core(), institutional);
  struct Release {
    SubmitterFormCore& s;
    ~Release() {
      // An exception leaving a destructor while another is under way would end the program, so a
      // failing release is swallowed.
      try {
        s.Release();
      } catch (...) {
      }
    }
  } release{submitter};
  TfrmSubmitter form(submitter);
  return body(submitter, form);
}

}  // namespace

void ShowSubmitter(std::int32_t RecNo, bool Institutional, bool CanUpdate) {
  WithSubmitterForm(Institutional, [&](SubmitterFormCore& s, TfrmSubmitter& form) {
    // When the row cannot be opened the window is never shown, and the set-up is simply undone.
    if (s.Open(RecNo, CanUpdate)) form.Exec();
  });
}

// Returns 0 when no row could be added; otherwise the result is the frame's, read after the window
// has closed but while the core still exists.
std::int32_t AddSubmitter(std::int32_t CopyFromRecNo, bool Institutional) {
  return WithSubmitterForm(Institutional, [&](SubmitterFormCore& s, TfrmSubmitter& form) -> std::int32_t {
    if (!s.Add(CopyFromRecNo)) return 0;
    form.Exec();
    return s.Frame().AddResult();
  });
}

// Lets code elsewhere open the form through the neighbour services without including this module.
// The record number is narrowed from long to 32 bits.
void InstallSubmitterServices() {
  core::neighbourServices().ShowSubmitter = [](long recNo, bool institutional, bool canUpdate) {
    ShowSubmitter(static_cast<std::int32_t>(recNo), institutional, canUpdate);
  };
}

// ---------------------------------------------------------------------------
// The list

class TfrmSubmitterList::ColumnProxy : public QIdentityProxyModel {
 public:
  ColumnProxy(TfrmSubmitterList& w) : QIdentityProxyModel(&w), w_(w) {}
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    static const char* titles[] = {"LOB", "Payer ID", "Submitter ID/EIN", "Submitter Name"};
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
      return QString::fromLatin1(titles[section]);
    return QIdentityProxyModel::headerData(section, o, role);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Only the display text of the first three columns is rewritten; other roles, the name and the
    // hidden column pass through unchanged.
    if (role != Qt::DisplayRole || index.column() > 2) return QIdentityProxyModel::data(index, role);
    const auto text = [&](int column) {
      // Calls the base class on purpose: going through this override would return texts already
      // rewritten.
      return platform::toAnsi(QIdentityProxyModel::data(this->index(index.row(), column), Qt::DisplayRole).toString());
    };
    if (index.column() < 2) return platform::fromAnsi(AllWhenBlank(text(index.column())));
    // Columns 2 and 4 are S_ID and S_SUBEIN in the order MakeModel sets, so changing that order
    // means changing these numbers.
    return platform::fromAnsi(SubmitterIdEinText(w_.List().Institutional(), text(2), text(4)));
  }

 private:
  TfrmSubmitterList& w_;
};

TfrmSubmitterList::TfrmSubmitterList(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSubmitterList"));
  setWindowTitle(QStringLiteral("Submitter Setup"));
  setProperty("HelpContext", 62);
  auto* layout = new QVBoxLayout(this);
  PanelType = new QWidget(this);
  PanelType->setObjectName(QStringLiteral("PanelType"));
  auto* type = new QHBoxLayout(PanelType);
  type->addWidget(new QLabel(QStringLiteral("Claim Type:"), PanelType));
  rbTypeUB92 = new QRadioButton(QStringLiteral("Institutional"), PanelType);
  rbTypeUB92->setObjectName(QStringLiteral("rbTypeUB92"));
  rbType1500 = new QRadioButton(QStringLiteral("Professional"), PanelType);
  rbType1500->setObjectName(QStringLiteral("rbType1500"));
  type->addWidget(rbTypeUB92);
  type->addWidget(rbType1500);
  type->addStretch();
  layout->addWidget(PanelType);
  SubmitterGrid = frame::MakeListGrid(this, "SubmitterGrid");
  layout->addWidget(SubmitterGrid, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnNew = frame::MakeButton(this, "BtnNew", "&New"));
  buttons->addWidget(BtnCopy = frame::MakeButton(this, "BtnCopy", "&Copy"));
  buttons->addWidget(BtnUpdate = frame::MakeButton(this, "BtnUpdate", "&View/Update"));
  buttons->addWidget(BtnDelete = frame::MakeButton(this, "BtnDelete", "&Delete"));
  buttons->addStretch();
  buttons->addWidget(BtnClose = frame::MakeButton(this, "BtnClose", "C&lose"));
  layout->addLayout(buttons);
  setMinimumSize(520, 320);
  core::gui::ScaleFormConstraints(this);
  platform::KeepTextsWhole(this);
  resize(640, 400);

  list_ = std::make_unique<SubmitterList>();
  // The list logic knows no windows. These callbacks lead it to the form routines above, to the
  // event loop and back to the grid.
  list_->AddSubmitter = [](std::int32_t from, bool institutional) { return AddSubmitter(from, institutional); };
  list_->ShowSubmitter = [](std::int32_t recNo, bool institutional, bool canUpdate) {
    ShowSubmitter(recNo, institutional, canUpdate);
  };
  list_->ProcessMessages = [] { QApplication::processEvents(); };
  list_->OnRepositioned = [this](bool found) { ViewChanged(found); };
  // The grid receives the proxy before there is a model behind it; MakeModel supplies the source,
  // and only then are there columns to size.
  proxy_ = new ColumnProxy(*this);
  SubmitterGrid->setModel(proxy_);
  rbTypeUB92->setChecked(true);
  MakeModel();
  ViewChanged();

  // The clicked signal comes from the user and not from setChecked, so the preset above does not
  // trigger a change of claim type.
  for (QRadioButton* b : {rbTypeUB92, rbType1500})
    connect(b, &QRadioButton::clicked, this, platform::guardedAction([this] {
              list_->SetClaimType(rbTypeUB92->isChecked());
              ViewChanged();
            }));
  connect(BtnNew, &QPushButton::clicked, this, platform::guardedAction([this] { Run([this] { list_->New(false); }); }));
  connect(BtnCopy, &QPushButton::clicked, this, platform::guardedAction([this] { Run([this] { list_->New(true); }); }));
  connect(BtnUpdate, &QPushButton::clicked, this, platform::guardedAction([this] { Run([this] { list_->ViewUpdate(); }); }));
  connect(BtnDelete, &QPushButton::clicked, this, platform::guardedAction([this] { Run([this] { list_->Delete(); }); }));
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(SubmitterGrid, &QTableView::doubleClicked, this, platform::guardedAction([this] {
            // A double click, like Enter below, follows the state of the button, so it cannot get
            // round a disabled View/Update.
            if (BtnUpdate->isEnabled()) Run([this] { list_->ViewUpdate(); });
          }));
  auto* events = new platform::FormEvents(this);
  events->setKeyPreview(true);
  events->setOnKeyDown([this](QKeyEvent& e) {
    if (QApplication::focusWidget() != SubmitterGrid || (e.key() != Qt::Key_Return && e.key() != Qt::Key_Enter))
      return false;
    if (BtnUpdate->isEnabled()) Run([this] { list_->ViewUpdate(); });
    // Counts as handled even when the button is disabled, so that Enter in the grid does not go on
    // to the dialog's default button.
    return true;
  });
}

// Each part goes before the one it reads from: grid, proxy, model, then the list that owns the
// data set. Left to the automatic order, the proxy, a child of the dialog, would outlive the
// model.
TfrmSubmitterList::~TfrmSubmitterList() {
  SubmitterGrid->setModel(nullptr);
  delete proxy_;
  model_.reset();
  list_.reset();
}

void TfrmSubmitterList::MakeModel() {
  auto model = std::make_unique<dbaccess::gridmodel::TCBGridModel>(&list_->DataSet());
  // The fifth column is hidden below and serves only to supply the EIN for the combined ID column.
  model->SetColumns({"S_LOB", "S_PAYID", "S_ID", "S_NAME", "S_SUBEIN"});
  // The proxy is switched to the new model before the assignment destroys a former one, so it does
  // not point to a deleted source.
  proxy_->setSourceModel(model.get());
  model_ = std::move(model);
  const int ch = SubmitterGrid->fontMetrics().averageCharWidth();
  // Widths in characters, but never narrower than the heading needs. At 7 pixels a character the
  // LOB column asks for 9 * 7 + 8 = 71.
  const int widths[] = {9, 13, 15, 60};
  for (int i = 0; i < 4; ++i)
    SubmitterGrid->setColumnWidth(i, std::max(ch * widths[i] + 8, SubmitterGrid->horizontalHeader()->sectionSizeHint(i)));
  SubmitterGrid->setColumnHidden(4, true);
  platform::KeepColumnsFitted(SubmitterGrid);
  // The selection model came with setModel, so setting another model on the grid would leave this
  // connection behind.
  connect(SubmitterGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          platform::guardedSlot([this](const QModelIndex& current, const QModelIndex&) {
            // Skips the selection changes ViewChanged makes itself. For the user's own, the data
            // set follows the grid, which is how the buttons come to act on the highlighted row.
            if (syncing_ || current.row() < 0 || !model_) return;
            const std::int32_t mark = model_->BookmarkOf(current.row());
            if (mark > 0) list_->DataSet().GoToRecNo(mark);
            if (activated_) UpdateButtons();
          }));
}

void TfrmSubmitterList::Run(const std::function<void()>& action) {
  const int current = SubmitterGrid->currentIndex().row();
  // Remembers how far below the top visible row the selection stands: row 12 with row 5 on top
  // gives 7. If the list then lands on row 20 and the height is kept, ViewChanged scrolls to 20 -
  // 7 = 13.
  selectedHeight_ = current < 0 ? 0 : current - SubmitterGrid->rowAt(0);
  action();
  ViewChanged();
  UpdateButtons();
  SubmitterGrid->setFocus();
}

void TfrmSubmitterList::ViewChanged(bool keepHeight) {
  // Without this flag the reset and the new selection would come back through currentRowChanged
  // and could move the data set off the row it is on.
  syncing_ = true;
  SubmitterGrid->setUpdatesEnabled(false);
  model_->Reset();
  const int row = model_->RowOfCurrent();
  if (row >= 0) {
    SubmitterGrid->setCurrentIndex(proxy_->index(row, 0));
    if (keepHeight) SubmitterGrid->verticalScrollBar()->setValue(std::max(0, row - selectedHeight_));
    // Scrolls only if the row is still out of view, so a kept height is normally left as it is.
    SubmitterGrid->scrollTo(proxy_->index(row, 0));
  }
  SubmitterGrid->setUpdatesEnabled(true);
  syncing_ = false;
  if (activated_) UpdateButtons();
}

// The caption is set along with the states because the list also decides what the update button is
// called.
void TfrmSubmitterList::UpdateButtons() {
  const SubmitterButtons b = list_->Buttons();
  BtnNew->setEnabled(b.New);
  BtnCopy->setEnabled(b.Copy);
  BtnUpdate->setEnabled(b.Update);
  BtnUpdate->setText(platform::fromAnsi(b.UpdateCaption));
  BtnDelete->setEnabled(b.Delete);
}

void TfrmSubmitterList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  SubmitterGrid->horizontalHeader()->setSectionsMovable(false);
  // The rest is for the first show only. Until then activated_ keeps selection changes and
  // refreshes from touching the buttons.
  if (activated_) return;
  activated_ = true;
  UpdateButtons();
  SubmitterGrid->setFocus();
}

void MaintainSubmitters() {
  TfrmSubmitterList list;
  if (ListExec())
    ListExec()(list);
  else
    list.exec();
}

}  // namespace reference::parties::submitters
