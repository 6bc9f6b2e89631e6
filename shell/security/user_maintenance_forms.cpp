/*
 * Puts stored user records on screen and turns button clicks into table writes. The list is read
 * through a filtered table set, a grid model and a proxy that shows IDs in readable form, while a
 * second table handle on the same alias does the seeking and writing; seekCurrent carries the
 * grid's row over to it. The per-user dialog holds no table: Load fills it, accept checks it,
 * Values reads it back, and the list writes the result once it has closed. The level dialog works
 * on the settings through SaveSecurityLevel.
 */
#include "shell/security/user_maintenance_forms.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

#include "common/legacy_text.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/gui/small_windows.h"
#include "core/session_rights.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/cb_tableset.h"
#include "dbaccess/gridmodel/cb_grid_model.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qtgui/upper_case.h"
#include "platform/qttext/qttext.h"
#include "shell/security/sign_on_check.h"
#include "shell/security/user_maintenance.h"
#include "platform/qtgui/one_line_entry.h"

namespace shell {

namespace {

// Positions in the column list given to the grid model: SEC_USER, SEC_NAME, SEC_SECFLG. The proxy,
// the hidden column and seekCurrent rely on this order, so change both together.
constexpr int kUserColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kFlagColumn = 2;

// The parent owns the entry, so callers keep a plain pointer and must not delete it. Upper case
// and one-line treatment are alternatives: an entry gets one helper or the other.
QLineEdit* edit(QWidget* parent, const char* name, int maxLength, bool upper) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setMaxLength(maxLength);
  if (upper)
    platform::makeUpperCase(e);
  else
    platform::KeepOneLine(e);
  return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  // Qt makes buttons in a dialog auto-default, so the focused one would take over the Enter key.
  // With this off, Enter stays with the button given setDefault.
  b->setAutoDefault(false);
  return b;
}

// The "User ID" column shows the stored ID unscrambled when its flag says so.
class SecListProxy : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Two stored values make one cell: the flag comes from the hidden column of the same source row.
  // Only the display role is changed here. Code that needs the ID as stored must read the source
  // model, as seekCurrent does.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole && index.column() == kUserColumn) {
      const QString flag = sourceModel()->index(mapToSource(index).row(), kFlagColumn).data().toString();
      const std::string stored = platform::toAnsi(QIdentityProxyModel::data(index, role).toString());
      return platform::fromAnsi(SecDisplayUserID(stored, platform::toAnsi(flag)));
    }
    return QIdentityProxyModel::data(index, role);
  }
  // The flag column gets no caption of its own because the grid hides it; it falls through to the
  // base class.
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
      if (section == kUserColumn) return QStringLiteral("User ID");
      if (section == kNameColumn) return QStringLiteral("User Name");
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
  }
};

// The owner-drawn permission rows.
class PermissionDelegate : public QStyledItemDelegate {
 public:
  // The state is borrowed from the dialog, not copied, so each paint reads the current ticks. The
  // list must hold one item per state row in the same order, because the row number indexes rows()
  // without a range check.
  PermissionDelegate(const PermissionListState* state, int itemHeight, QObject* parent)
      : QStyledItemDelegate(parent), state_(state), itemHeight_(itemHeight) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const bool header = state_->rows()[static_cast<std::size_t>(index.row())].header;
    // A header is 4 pixels taller, and paint moves its caption down by the same 4. With an item
    // height of 16, a header takes 20 and a right takes 16.
    return {200, itemHeight_ + (header ? 4 : 0)};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.row();
    const SecListRecord& r = state_->rows()[static_cast<std::size_t>(row)];
    // The painter is shared with the rows painted after this one, so the bold font and the pens
    // set below have to be undone by the restore at the end.
    painter->save();
    const QPalette& pal = option.palette;
    // The window colour is used for selected rows too, so a selection does not show; the dotted
    // focus frame is what marks the current row.
    painter->fillRect(option.rect, pal.color(QPalette::Window));
    painter->setPen(state_->Greyed(row) ? pal.color(QPalette::Disabled, QPalette::Text) : pal.color(QPalette::Text));
    const QString text = platform::fromAnsi(r.text);
    if (r.header) {
      QFont f = painter->font();
      f.setBold(true);
      painter->setFont(f);
      painter->drawText(option.rect.adjusted(4, 4, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
    } else {
      QStyleOptionButton check;
      // The box shrinks only when the row is too low for it. A 16-pixel row gives min(13, 14) =
      // 13, placed (16 - 13) / 2 = 1 pixel below the top.
      const int box = std::min(13, option.rect.height() - 2);
      check.rect = QRect(option.rect.left() + 19, option.rect.top() + (option.rect.height() - box) / 2, box, box);
      // Tick and greying are independent: a greyed box still shows On or Off, so a right that
      // cannot be changed here remains visible.
      check.state = (r.checked ? QStyle::State_On : QStyle::State_Off) |
                    (state_->Greyed(row) ? QStyle::State_None : QStyle::State_Enabled);
      QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter);
      painter->drawText(option.rect.adjusted(38, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    if (option.state & QStyle::State_HasFocus) {
      painter->setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
      painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
  }

 private:
  const PermissionListState* state_;
  int itemHeight_;
};

void errorBox(const std::string& text) { platform::currentInteraction().message(text, platform::MessageKind::error); }

}  // namespace

// ---------------------------------------------------------------- TfrmSecurity

TfrmSecurity::TfrmSecurity(core::Core& core, QWidget* parent)
    : QDialog(parent),
      core_(core),
      permissions_(std::make_unique<PermissionListState>(EffectiveSecurityLevel(core.settings),
                                                         OfferedGroups(core.settings))) {
  // The permission state is already built in the initialiser list, from the level and groups in
  // force at that moment, because the delegate, the rows and the button states below all use it.
  setObjectName(QStringLiteral("frmSecurity"));
  setWindowTitle(QStringLiteral("User Security Update"));
  setProperty("HelpContext", 10);
  cbeUserID = edit(this, "cbeUserID", 10, true);
  cbePassWord = edit(this, "cbePassWord", 10, true);
  cbePassWord->setEchoMode(QLineEdit::Password);
  cbeName = edit(this, "cbeName", 40, true);
  cbeEmail = edit(this, "cbeEmail", 80, false);
  BtnAudit = button(this, "BtnAudit", QStringLiteral("..."));
  BtnAudit->setToolTip(QStringLiteral("Audit Information"));
  BtnAudit->setFixedWidth(28);
  BtnCheckAll = button(this, "BtnCheckAll", QStringLiteral("&Check All"));
  BtnClearAll = button(this, "BtnClearAll", QStringLiteral("Clear &All"));
  BtnOK = button(this, "BtnOK", QStringLiteral("OK"));
  BtnOK->setDefault(true);
  BtnCancel = button(this, "BtnCancel", QStringLiteral("Cancel"));

  SecListBox = new QListWidget(this);
  SecListBox->setObjectName(QStringLiteral("SecListBox"));
  int itemHeight = 16;
  const QScreen* screen = QApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
  // Only denser screens scale the rows: 144 dpi gives 16 * 144 / 96 = 24 pixels, while 96 dpi or
  // less, or no screen at all, keeps 16.
  if (dpi > 96.0) itemHeight = static_cast<int>(std::lround(16.0 * dpi / 96.0));
  // A view does not take ownership of its delegate, so the list box is also passed as its parent
  // to have it freed.
  SecListBox->setItemDelegate(new PermissionDelegate(permissions_.get(), itemHeight, SecListBox));
  // Headers get an item as well, which keeps the list's row numbers equal to the state's row
  // indexes. The delegate draws the text from the state, not from the item.
  for (const SecListRecord& r : permissions_->rows())
    SecListBox->addItem(platform::fromAnsi(r.text));
  // The whole row reacts to a click, not just the box; clicked then lets the state decide whether
  // the row may change.
  connect(SecListBox, &QListWidget::itemClicked, this,
          platform::guardedSlot([this](QListWidgetItem* item) { clicked(SecListBox->row(item)); }));
  BtnCheckAll->setEnabled(permissions_->CheckAllEnabled());
  BtnClearAll->setEnabled(permissions_->CheckAllEnabled());
  connect(BtnCheckAll, &QPushButton::clicked, this, [this] {
    permissions_->SetAll(true);
    refreshRows();
  });
  connect(BtnClearAll, &QPushButton::clicked, this, [this] {
    permissions_->SetAll(false);
    refreshRows();
  });
  // The audit values are read when the button is pressed, so they are the ones from the last Load
  // and not those at construction.
  connect(BtnAudit, &QPushButton::clicked, this,
          platform::guardedAction([this] { core::gui::ShowAuditInformation(changedBy_, added_, changed_, this); }));
  // OK goes through the override of accept, which can refuse to close. Cancel skips the checks.
  connect(BtnOK, &QPushButton::clicked, this, platform::guardedAction([this] { accept(); }));
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* form = new QGridLayout;
  const std::pair<const char*, QWidget*> rows[] = {
      {"User ID:", cbeUserID}, {"Password:", cbePassWord}, {"User Name:", cbeName}, {"E-Mail:", cbeEmail}};
  int r = 0;
  for (const auto& [label, widget] : rows) {
    // Label and entry share a grid row: r is used here as it stands and raised only once the entry
    // beside it has been placed.
    form->addWidget(new QLabel(QString::fromLatin1(label), this), r, 0);
    form->addWidget(widget, r++, 1);
  }
  form->addWidget(BtnAudit, 0, 2);
  auto* group = new QGroupBox(QStringLiteral(" User Permissions "), this);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(SecListBox);
  auto* checks = new QHBoxLayout;
  checks->addWidget(BtnCheckAll);
  checks->addWidget(BtnClearAll);
  checks->addStretch();
  groupLayout->addLayout(checks);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(group, 1);
  layout->addLayout(buttons);
  resize(380, 560);
}

TfrmSecurity::~TfrmSecurity() = default;

// The password box is cleared and values.password is ignored, so unless something is typed, Values
// returns an empty password for an existing user too.
void TfrmSecurity::Load(const SecUserValues& values, bool existing, const std::string& changedBy,
                        platform::delphi::TDateTime added, platform::delphi::TDateTime changed) {
  cbeUserID->setText(platform::fromAnsi(values.userID));
  cbePassWord->clear();
  cbeName->setText(platform::fromAnsi(values.name));
  cbeEmail->setText(platform::fromAnsi(values.email));
  values_ = values.rights;
  changedBy_ = changedBy;
  added_ = added;
  changed_ = changed;
  // Nothing here unlocks the ID box again, so a dialog once loaded for an existing user cannot be
  // reused for a new one. The read-only state also tells showEvent where to put the focus.
  if (existing) {
    cbeUserID->setReadOnly(true);
    cbeUserID->setEnabled(false);
    cbeUserID->setFocusPolicy(Qt::NoFocus);
  }
  permissions_->Load(values_);
  refreshRows();
}

// ID and name are trimmed at both ends, the e-mail only at the right, and the password is taken
// exactly as typed, blanks included. The rights need not match the ticks on screen: unless the
// level is '1', Result returns the rights that were loaded.
SecUserValues TfrmSecurity::Values() const {
  SecUserValues v;
  v.userID = common::Trim(platform::toAnsi(cbeUserID->text()));
  v.password = platform::toAnsi(cbePassWord->text());
  v.name = common::Trim(platform::toAnsi(cbeName->text()));
  v.email = std::string(common::TrimRightView(platform::toAnsi(cbeEmail->text())));
  v.rights = permissions_->Result();
  return v;
}

// Only the first showing sets the focus; when the dialog is run again after a duplicate ID, it is
// left alone. For an existing user the ID box is disabled, so typing starts at the password.
void TfrmSecurity::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (activated_) return;
  activated_ = true;
  if (cbeUserID->isReadOnly()) cbePassWord->setFocus();
}

// Toggle refuses headers and greyed rows, and then there is nothing to repaint.
void TfrmSecurity::clicked(int row) {
  if (permissions_->Toggle(row)) refreshRows();
}

// The ticks live in permissions_, not in the list items, so painting the viewport again is enough
// to show a change.
void TfrmSecurity::refreshRows() { SecListBox->viewport()->update(); }

// Closes the dialog only when the form passes. Otherwise the first failing field is reported and
// given the focus, and the return before QDialog::accept keeps the dialog open with everything
// typed still in place.
void TfrmSecurity::accept() {
  const UserFormCheck check = CheckUserForm(platform::toAnsi(cbeUserID->text()), platform::toAnsi(cbeName->text()),
                                            platform::toAnsi(cbeEmail->text()));
  if (check.field != UserFormField::None) {
    errorBox(check.message);
    QLineEdit* target = check.field == UserFormField::UserID ? cbeUserID
                        : check.field == UserFormField::Name ? cbeName
                                                             : cbeEmail;
    target->setFocus();
    return;
  }
  QDialog::accept();
}

// ----------------------------------------------------------------- TfrmSECList

TfrmSECList::TfrmSECList(core::Core& core, std::string dataBaseName, QWidget* parent)
    : QDialog(parent), core_(core), dataBaseName_(std::move(dataBaseName)) {
  setObjectName(QStringLiteral("frmSECList"));
  setWindowTitle(QStringLiteral("Security List"));
  setProperty("HelpContext", 10);
  // The New and Update handlers call this without testing it, and an empty std::function throws
  // when called, so it gets a working default here. A replacement has to be set before a handler
  // runs.
  ExecSecurityDialog = [](TfrmSecurity& dialog) { return dialog.exec(); };

  SECTableSet = std::make_unique<dbaccess::TCBTableSet>();
  SECTableSet->SetDataBaseName(dataBaseName_);
  SECTableSet->SetFileAlias(kSecTableAlias);
  SECTableSet->Open();
  SECTableSet->SetTag(kSecTagByName);
  // A record count would include deleted users (blank rows until a pack):
  // with a record filter the grid learns its rows page by page instead.
  SECTableSet->OnFilterRecord = [](dbaccess::TCBDataSet&, bool& accept) { accept = true; };
  SECTableSet->SetFiltered(true);
  SECTableSet->First();
  // A second handle, because the grid's table set must keep its name order and position while this
  // one seeks by user and is written to.
  SECCheckTable = std::make_unique<dbaccess::TCBTable>();
  SECCheckTable->DataBaseName = dataBaseName_;
  SECCheckTable->SetFileAlias(kSecTableAlias);
  SECCheckTable->Open();

  // The model works on the table set through a plain pointer, so the table set has to outlive it;
  // the destructor keeps to that order.
  model_ = std::make_unique<dbaccess::gridmodel::TCBGridModel>(SECTableSet.get());
  model_->SetColumns({"SEC_USER", "SEC_NAME", "SEC_SECFLG"});
  proxy_ = new SecListProxy(this);
  proxy_->setSourceModel(model_.get());
  SECGrid = new QTableView(this);
  SECGrid->setObjectName(QStringLiteral("SECGrid"));
  SECGrid->setModel(proxy_);
  // Hidden rather than left out: the proxy needs the flag to show the ID, and seekCurrent needs it
  // to build the key.
  SECGrid->setColumnHidden(kFlagColumn, true);
  SECGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  SECGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  SECGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SECGrid->verticalHeader()->hide();
  SECGrid->horizontalHeader()->setStretchLastSection(true);
  SECGrid->setColumnWidth(kUserColumn, SECGrid->fontMetrics().averageCharWidth() * 12 + 8);
  // Rows arrive in pages, so the model may still be empty here. The first page is fetched now so
  // that there is a row to make current, and the buttons have a user to act on at once.
  if (proxy_->rowCount() == 0 && proxy_->canFetchMore({})) proxy_->fetchMore({});
  if (proxy_->rowCount() > 0) SECGrid->setCurrentIndex(proxy_->index(0, 0));

  BtnUpdate = button(this, "BtnUpdate", QStringLiteral("View/&Update"));
  BtnNew = button(this, "BtnNew", QStringLiteral("&New"));
  BtnDelete = button(this, "BtnDelete", QStringLiteral("&Delete"));
  BtnClose = button(this, "BtnClose", QStringLiteral("&Close"));
  // One right governs both New and Delete; View/Update asks for no further right in this dialog.
  const bool mayAdd = core::HasSessionRight(core_, core::kRightAddNewUsers);
  BtnNew->setEnabled(mayAdd);
  BtnDelete->setEnabled(mayAdd);
  connect(BtnUpdate, &QPushButton::clicked, this, platform::guardedAction([this] { BtnUpdateClick(); }));
  connect(BtnNew, &QPushButton::clicked, this, platform::guardedAction([this] { BtnNewClick(); }));
  connect(BtnDelete, &QPushButton::clicked, this, platform::guardedAction([this] { BtnDeleteClick(); }));
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(SECGrid, &QTableView::doubleClicked, this, platform::guardedAction([this] { BtnUpdateClick(); }));
  // Key presses reach the focused grid before the dialog, so Enter has to be caught by a filter on
  // the grid itself.
  SECGrid->installEventFilter(this);

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {BtnUpdate, BtnNew, BtnDelete}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SECGrid, 1);
  layout->addLayout(buttons);
  resize(420, 320);
}

// Takes the chain apart from the screen down: the view lets go of the proxy, the proxy goes before
// its source model, and the model before the table set it reads. Left to Qt, the proxy would be
// deleted as a child only after the model was gone. Exceptions from closing are swallowed because
// one leaving a destructor would end the program.
TfrmSECList::~TfrmSECList() {
  SECGrid->setModel(nullptr);
  delete proxy_;
  model_.reset();
  try {
    SECCheckTable->Close();
    SECTableSet->Close();
  } catch (const std::exception&) {
  }
}

// Qt has separate codes for the main Return key and the keypad Enter, so both are tested.
// Returning true keeps the key from the grid and the dialog. This call does not come through a
// connected slot, so it brings its own guarded wrapper.
bool TfrmSECList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SECGrid && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      platform::guarded([this] { BtnUpdateClick(); });
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Keeps the place by row number, not by user, so the current row may be another user afterwards.
// The number is read before Reset, and pages are then fetched until that row exists or the rows
// run out. If the last of five users was deleted, row 4 becomes min(4, 3) = 3; with no current
// row, the first is taken.
void TfrmSECList::refresh() {
  SECTableSet->Refresh();
  const int row = std::max(SECGrid->currentIndex().row(), 0);
  model_->Reset();
  while (proxy_->rowCount() <= row && proxy_->canFetchMore({})) proxy_->fetchMore({});
  if (proxy_->rowCount() > 0) SECGrid->setCurrentIndex(proxy_->index(std::min(row, proxy_->rowCount() - 1), 0));
}

// The two table handles do not move together, so the user is looked up again by key: one flag
// character, then the ID as stored, padded with blanks to 1 + kSecUserWidth. With an empty flag
// and a stored ID of ABC, the key is a blank, ABC and blanks up to that width. False also covers a
// user who is no longer found.
bool TfrmSECList::seekCurrent() {
  const QModelIndex current = SECGrid->currentIndex();
  if (!current.isValid()) return false;
  const QModelIndex source = proxy_->mapToSource(current);
  const std::string stored = platform::toAnsi(model_->index(source.row(), kUserColumn).data().toString());
  const std::string flag = platform::toAnsi(model_->index(source.row(), kFlagColumn).data().toString());
  std::string key = (flag.empty() ? std::string(" ") : flag.substr(0, 1)) + stored;
  key.resize(1 + kSecUserWidth, ' ');
  SECCheckTable->SetTag(kSecTagBySfUser);
  return SECCheckTable->Seek(key);
}

namespace {

// One click at a time: a click while the list's dialog is open does nothing.
template <class Fn>
void oneAtATime(bool& running, Fn action) {
  if (running) return;
  running = true;
  // Clearing the flag in a destructor covers early returns and exceptions from the action as well.
  // If it stayed set, the list's buttons would do nothing from then on.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{running};
  action();
}

}  // namespace

// The dialog lives outside the loop, so after a duplicate ID it opens again with the typed entries
// intact. Any other result ends the loop, as does Cancel, and the grid is refreshed in each case.
void TfrmSECList::BtnNewClick() {
  oneAtATime(running_, [this] {
    TfrmSecurity dialog(core_, this);
    SecUserValues values;
    // There is no stored audit data yet, so the audit button gets the signed-on user, today as the
    // date added and zero as the date changed.
    dialog.Load(values, false, core_.SessionUserID, platform::delphi::Date(), 0);
    while (ExecSecurityDialog(dialog) == QDialog::Accepted) {
      std::string error;
      const SecWriteResult result = AddSecUser(core_, *SECCheckTable, dialog.Values(), &error);
      if (result == SecWriteResult::Duplicate) {
        errorBox(kMsgUserIDExists);
        continue;
      }
      if (result == SecWriteResult::Failed) errorBox(error);
      break;
    }
    refresh();
  });
}

// The dialog is filled from the record just sought, not from the grid's cells, so it starts from
// what the table holds now. If the seek fails, the grid is out of date and is only refreshed.
void TfrmSECList::BtnUpdateClick() {
  oneAtATime(running_, [this] {
    if (!seekCurrent()) {
      refresh();
      return;
    }
    const SecRow row = ReadSecRow(*SECCheckTable);
    // The record has already been copied into row, so the grid may move from here on without
    // changing which user is edited.
    refresh();
    TfrmSecurity dialog(core_, this);
    SecUserValues values;
    values.userID = row.userID;
    values.name = row.name;
    values.email = row.email;
    values.rights = RightsFromFlags(row.flags0, row.flags1);
    dialog.Load(values, true, row.changedBy, row.added, row.changed);
    if (ExecSecurityDialog(dialog) == QDialog::Accepted) {
      SecUserValues typed = dialog.Values();
      // The ID of the record read is used, so the key does not depend on the entry's text
      // conversion and trimming.
      typed.userID = row.userID;
      // The grid may have moved while the dialog was open: find the user again.
      if (SeekSecUser(*SECCheckTable, row.userID)) {
        std::string error;
        // Reached only if the user was found again; otherwise nothing is written. A NotLocked
        // result leaves the error text empty, so only Failed is shown here.
        if (UpdateSecUser(core_, *SECCheckTable, typed, &error) == SecWriteResult::Failed) errorBox(error);
      }
    }
    refresh();
  });
}

// The seek comes before the question because DeleteSecUser takes no ID: it deletes the record on
// which the table stands.
void TfrmSECList::BtnDeleteClick() {
  oneAtATime(running_, [this] {
    if (!seekCurrent()) {
      refresh();
      return;
    }
    const auto answer = platform::currentInteraction().confirm(
        kMsgConfirmDeleteUser, platform::MessageKind::confirmation, platform::kOkCancel, platform::Button::ok);
    if (answer == platform::ModalResult::ok) DeleteSecUser(*SECCheckTable);
    refresh();
  });
}

// ------------------------------------------------------------------ TfrmSECOpt

TfrmSECOpt::TfrmSECOpt(core::Core& core, QWidget* parent) : QDialog(parent), core_(core) {
  setObjectName(QStringLiteral("frmSECOpt"));
  setWindowTitle(QStringLiteral("Security Options"));
  setProperty("HelpContext", 10);
  rgSecurityOptions = new QGroupBox(QStringLiteral(" Password Security Options "), this);
  rgSecurityOptions->setObjectName(QStringLiteral("rgSecurityOptions"));
  auto* group = new QVBoxLayout(rgSecurityOptions);
  // The order matters: positions 0, 1 and 2 stand for levels 1, 2 and 3 in SecurityLevelItem and
  // SaveSecurityLevel.
  const char* const texts[3] = {"Full password protection", "Password required (no function checking)",
                                "Password not required (User ID for Audit only)"};
  for (int i = 0; i < 3; ++i) {
    Items[i] = new QRadioButton(QString::fromLatin1(texts[i]), rgSecurityOptions);
    Items[i]->setObjectName(QStringLiteral("rbLevel%1").arg(i + 1));
    group->addWidget(Items[i]);
  }
  const int item = SecurityLevelItem(core_.settings);
  // An unknown level gives -1 and leaves all three buttons unchecked; accept then passes -1 on.
  if (item >= 0) Items[item]->setChecked(true);
  BtnOK = button(this, "BtnOK", QStringLiteral("OK"));
  BtnOK->setDefault(true);
  BtnCancel = button(this, "BtnCancel", QStringLiteral("Cancel"));
  connect(BtnOK, &QPushButton::clicked, this, platform::guardedAction([this] { accept(); }));
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rgSecurityOptions);
  layout->addLayout(buttons);
}

// Saves the chosen position, so the third button gives item 2 and level 3. The dialog closes even
// when saving fails; the user is told, and SaveSecurityLevel has by then put the running program
// on level 1.
void TfrmSECOpt::accept() {
  int item = -1;
  for (int i = 0; i < 3; ++i)
    if (Items[i]->isChecked()) item = i;
  auto& ui = platform::currentInteraction();
  if (SaveSecurityLevel(core_, item)) {
    ui.beep();
    ui.message(kMsgSecurityLevelSaved, platform::MessageKind::information);
  } else {
    ui.message(std::string(kMsgSecurityLevelNotSaved) + core::ComposeSupportContactText(core_.settings),
               platform::MessageKind::error);
  }
  QDialog::accept();
}

// ------------------------------------------------------------------ entry points

void ShowUserList(QWidget* parent) {
  // The dialog is built inside the guarded call because its constructor already opens the tables,
  // which can fail before anything is shown.
  platform::guarded([&] {
    TfrmSECList dialog(core::core(), kSignOnDataBaseName, parent);
    dialog.exec();
  });
}

void ShowSecurityOptions(QWidget* parent) {
  TfrmSECOpt dialog(core::core(), parent);
  dialog.exec();
}

}  // namespace shell
