/*
 * Shows the claim activity schedule as a tabbed dialog and writes the user's choices back to the
 * live schedule. SchedulerLogic holds the values and decides which controls are enabled; the
 * widgets only mirror it. Each refresh therefore runs as a round trip: pull() copies widgets into
 * the logic's view, the logic recomputes, and push() writes values and states back. syncing_ marks
 * the stretches in which the code itself changes widgets, so the signals they raise don't start
 * another round trip. Both claim types go through the same code, picked by the institutional flag.
 * OK is checked in done(), and ShowSchedulerDialog applies and stores the result after the dialog
 * has closed.
 */
#include "admin/schedule/qt/scheduler_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <type_traits>

#include "core/core_state.h"
#include "core/gui/owner_drawn_rows.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"

namespace admin::qt {
namespace {

using platform::fromAnsi;

// Both claim types share base names, and the suffix keeps the object names distinct for
// findChild(): "edtCITime" stays as it is for institutional and becomes "edtCITime1500" for
// professional.
QString nameOf(const char* base, bool institutional) {
  return QString::fromLatin1(base) + (institutional ? QString() : QStringLiteral("1500"));
}

// Text is applied just to buttons and labels; the constexpr test keeps setText() from being
// compiled for widgets such as QTimeEdit or QListWidget that have none. For those, a text argument
// would be silently ignored.
template <class W>
W* make(QWidget* parent, const char* base, bool institutional, const QString& text = {}) {
  auto* w = new W(parent);
  w->setObjectName(nameOf(base, institutional));
  if constexpr (std::is_base_of_v<QAbstractButton, W> || std::is_same_v<W, QLabel>) {
    if (!text.isEmpty()) w->setText(text);
  }
  return w;
}

// The logic keeps times as TDateTime, where a day is 1.0 and the time is the fraction. The date
// part is dropped here: 19.0 / 24 becomes 68,400,000 ms, shown as 19:00.
QTime timeOf(TDateTime value) { return QTime::fromMSecsSinceStartOfDay(MillisecondOfDay(value)); }
// The reverse of timeOf(), giving a bare fraction of a day with no date: 6:00 is 21,600,000 ms,
// and divided by the 86,400,000 ms of a day that is 0.25.
TDateTime valueOf(const QTime& time) { return time.msecsSinceStartOfDay() / 86400000.0; }

// The "no schedule" radio needn't be passed in, because neither of the other two being checked
// already means kRadioNone.
int radioIn(QRadioButton* oneTime, QRadioButton* daily) {
  return oneTime->isChecked() ? kRadioOneTime : daily->isChecked() ? kRadioDaily : kRadioNone;
}

// A value other than one-time or daily falls back to the "none" radio. Checking one radio is
// enough, since its exclusive button group clears the others.
void setRadio(int radio, QRadioButton* none, QRadioButton* oneTime, QRadioButton* daily) {
  (radio == kRadioOneTime ? oneTime : radio == kRadioDaily ? daily : none)->setChecked(true);
}

// Each refresh ends in a push, so an editor that already shows the right time is left alone rather
// than rewritten. The comparison is made on QTime, after the conversion, not on the floating-point
// day fractions.
void setTime(QTimeEdit* edit, TDateTime value) {
  const QTime t = timeOf(value);
  if (edit->time() != t) edit->setTime(t);
}

// The format is a 12-hour clock with seconds, so 19:00 reads 7:00:00 PM.
QTimeEdit* timeEdit(QWidget* parent, const char* base, bool institutional) {
  auto* e = make<QTimeEdit>(parent, base, institutional);
  e->setDisplayFormat(QStringLiteral("h:mm:ss AP"));
  return e;
}

// A group of three schedule radios, exclusive among themselves only.
void groupRadios(QObject* owner, std::initializer_list<QRadioButton*> radios) {
  // Radios under one parent are exclusive by default. The import page has two independent sets in
  // the same group box, and without separate groups choosing "Import claims only" would clear the
  // chosen schedule. The group doesn't own the buttons; it is freed with its owner.
  auto* group = new QButtonGroup(owner);
  for (auto* r : radios) group->addButton(r);
}

// The returned row has no parent until the caller passes it to addLayout(), which takes it over.
// The buddy link is what makes the & shortcut in the label move focus to the field.
QHBoxLayout* labelled(QWidget* parent, const char* text, QWidget* field) {
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(fromAnsi(text), parent);
  label->setBuddy(field);
  row->addWidget(label);
  row->addWidget(field);
  row->addStretch();
  return row;
}

// A tab page holding one group box; the group's layout is returned.
QVBoxLayout* groupPage(QWidget* page, const std::string& caption) {
  // Callers get the group box back through parentWidget() of the returned layout and use it as
  // parent for the page's controls.
  auto* outer = new QVBoxLayout(page);
  auto* group = new QGroupBox(fromAnsi(caption), page);
  outer->addWidget(group);
  return new QVBoxLayout(group);
}

}  // namespace

// The logic is created before any widget because loading and the signal handlers all go through
// it. Building, loading, hiding pages and connecting the tab signal then follow in that order.
TfrmScheduler::TfrmScheduler(ScheduleState& live, SchedulerSources sources, QWidget* parent)
    : QDialog(parent), logic_(std::make_unique<SchedulerLogic>(live, std::move(sources))) {
  setObjectName(QStringLiteral("frmScheduler"));
  setWindowTitle(QStringLiteral("Claim Activity Scheduling"));
  // Removes the "?" button that Windows would otherwise put in a dialog's title bar.
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  // Kept as members because the row painters hand out pointers to these pixmaps each time they
  // draw.
  pictureOn_ = core::gui::CheckBoxPixmap(core::gui::CheckBoxPicture::On);
  pictureOff_ = core::gui::CheckBoxPixmap(core::gui::CheckBoxPicture::Off);
  pictureOnGray_ = core::gui::CheckBoxPixmap(core::gui::CheckBoxPicture::OnGray);
  // These labels stay hidden and sit in no layout; they just make the check pictures reachable as
  // named children.
  const auto image = [this](const char* name, const QPixmap& picture) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setPixmap(picture);
    l->hide();
    return l;
  };
  ImageCheckOn = image("ImageCheckOn", pictureOn_);
  ImageCheckOff = image("ImageCheckOff", pictureOff_);
  ImageCheckOnGray = image("ImageCheckOnGray", pictureOnGray_);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->setUsesScrollButtons(false);  // every tab in view
  // The call order sets the tab order: three institutional pages, then three professional ones.
  // FormActivate() relies on it when it looks for the first visible tab.
  buildPages(true);
  buildPages(false);

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  // accept() ends in done(), so the override there can still refuse to close the dialog.
  connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OKBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl);
  layout->addLayout(buttons);

  // Until a page is loaded its widgets show defaults, and a pull would copy those over the logic's
  // values. load() and push() hold syncing_ while they fill the widgets, so no refresh runs before
  // both claim types are in place.
  load(true);
  load(false);
  // Pages are hidden rather than removed, so page() and the controls of a hidden page stay usable
  // and pull() and push() need no special case for them.
  for (int i = 0; i < kScheduledActivityCount; ++i) {
    PageControl->setTabVisible(PageControl->indexOf(page(i)), logic_->PageVisible(i));
  }
  // Connected after the loop above, since hiding the current tab can select another one and would
  // start a refresh during construction.
  connect(PageControl, &QTabWidget::currentChanged, this,
          platform::guardedSlot([this](int) { EnableControlStatesOnly(); }));
  // Ties the dialog to its size hint: it can't be resized by hand, and it adjusts when push()
  // shows or hides controls.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

TfrmScheduler::~TfrmScheduler() = default;

// Splits an activity number into claim type and kind, the opposite of ActivityIndex(). A kind that
// is neither import nor process gives the transmit page.
QWidget* TfrmScheduler::page(int activity) {
  SchedulerPageControls& c = controls(IsInstitutionalActivity(activity));
  switch (KindOfActivity(activity)) {
    case kImportActivity: return c.tabImport;
    case kProcessActivity: return c.tabProcess;
    default: return c.tabTransmit;
  }
}

void TfrmScheduler::buildPages(bool institutional) {
  SchedulerPageControls& c = controls(institutional);
  const std::string type = institutional ? "Institutional" : "Professional";
  // Switching radios raises toggled twice, once for the one going off and once for the one going
  // on. Acting just on the latter gives one refresh per change.
  const auto refresh = platform::guardedSlot([this](bool on) {
    if (on) EnableControlStatesOnly();
  });
  // The lists start without a parent and get one when addWidget() places them in the group's
  // layout.
  const auto list = [&](const char* base) {
    auto* l = make<QListWidget>(nullptr, base, institutional);
    l->setUniformItemSizes(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
  };

  // Import.
  c.tabImport = new QWidget;
  c.tabImport->setObjectName(nameOf("tsImport", institutional));
  QVBoxLayout* g = groupPage(c.tabImport, " " + type + " Claim Import Scheduling Options ");
  QWidget* box = g->parentWidget();
  c.rbNoImportSchedule = make<QRadioButton>(box, "rbNoImportSchedule", institutional,
                                            QStringLiteral("&No claim import scheduling"));
  c.rbManualImportSchedule =
      make<QRadioButton>(box, "rbManualImportSchedule", institutional,
                         QStringLiteral("&Manually initiate deferred claim import (one-time execution)"));
  c.rbAutoImportSchedule = make<QRadioButton>(box, "rbAutoImportSchedule", institutional,
                                              QStringLiteral("&Automatically initiate deferred claim import each day"));
  // One radio of each set is checked from the start, because an exclusive group can't be returned
  // to "nothing checked" by clicking. No signal is connected yet, so this starts no refresh.
  c.rbNoImportSchedule->setChecked(true);
  groupRadios(this, {c.rbNoImportSchedule, c.rbManualImportSchedule, c.rbAutoImportSchedule});
  c.edtCITime = timeEdit(box, "edtCITime", institutional);
  c.rbCIOnly = make<QRadioButton>(box, "rbCIOnly", institutional, QStringLiteral("Imp&ort claims only"));
  c.rbCIandCP = make<QRadioButton>(box, "rbCIandCP", institutional, QStringLiteral("Impo&rt and process claims"));
  c.rbCIOnly->setChecked(true);
  groupRadios(this, {c.rbCIOnly, c.rbCIandCP});
  c.BtnInitiateImport = make<QPushButton>(box, "BtnInitiateImport", institutional,
                                          QStringLiteral("&Initiate Deferred Claim Import"));
  // Created without text: push() fills it from the logic's ImportListLabel, which can differ
  // between claim types.
  c.lblImportMapListbox = make<QLabel>(box, "lblImportMapListbox", institutional);
  c.ImportMapListbox = list("ImportMapListbox");
  c.lblImportMapListbox->setBuddy(c.ImportMapListbox);
  c.lblImportInProgress =
      make<QLabel>(box, "lblImportInProgress", institutional,
                   QStringLiteral("The deferred claims import task is scheduled for execution."));
  for (auto* w : {static_cast<QWidget*>(c.rbNoImportSchedule), static_cast<QWidget*>(c.rbManualImportSchedule),
                  static_cast<QWidget*>(c.rbAutoImportSchedule)}) {
    g->addWidget(w);
  }
  g->addLayout(labelled(box, "Import &Start Time:", c.edtCITime));
  g->addWidget(c.rbCIOnly);
  g->addWidget(c.rbCIandCP);
  g->addWidget(c.BtnInitiateImport, 0, Qt::AlignLeft);
  g->addWidget(c.lblImportMapListbox);
  g->addWidget(c.ImportMapListbox);
  g->addWidget(c.lblImportInProgress);

  // Processing.
  c.tabProcess = new QWidget;
  c.tabProcess->setObjectName(nameOf("tsProcess", institutional));
  g = groupPage(c.tabProcess, " " + type + " Claim Process Scheduling Options ");
  box = g->parentWidget();
  // This caption is a starting value. push() replaces it with FirstProcessRadioCaption, for
  // instance when the import settings control processing.
  c.rbNoProcessSchedule = make<QRadioButton>(box, "rbNoProcessSchedule", institutional, fromAnsi(kNoProcessCaption));
  c.rbManualProcessSchedule =
      make<QRadioButton>(box, "rbManualProcessSchedule", institutional,
                         QStringLiteral("&Manually initiate deferred claim processing (one-time execution)"));
  c.rbAutoProcessSchedule =
      make<QRadioButton>(box, "rbAutoProcessSchedule", institutional,
                         QStringLiteral("&Automatically initiate deferred claim processing each day"));
  c.rbNoProcessSchedule->setChecked(true);
  groupRadios(this, {c.rbNoProcessSchedule, c.rbManualProcessSchedule, c.rbAutoProcessSchedule});
  c.edtCPTime = timeEdit(box, "edtCPTime", institutional);
  c.chkProcessErrors =
      make<QCheckBox>(box, "chkProcessErrors", institutional, QStringLiteral("Include claims with errors"));
  c.lblProcessLobListbox = make<QLabel>(box, "lblProcessLobListbox", institutional,
                                        QStringLiteral("Select one or more LOBs to be processed:"));
  c.ProcessLobListbox = list("ProcessLobListbox");
  c.lblProcessLobListbox->setBuddy(c.ProcessLobListbox);
  c.BtnInitiateProcess = make<QPushButton>(box, "BtnInitiateProcess", institutional,
                                           QStringLiteral("&Initiate Deferred Claim Processing"));
  c.lblProcessInProgress =
      make<QLabel>(box, "lblProcessInProgress", institutional,
                   QStringLiteral("The deferred claims processing task is scheduled for execution."));
  g->addWidget(c.rbNoProcessSchedule);
  g->addWidget(c.rbManualProcessSchedule);
  g->addWidget(c.rbAutoProcessSchedule);
  g->addLayout(labelled(box, "Process &Start Time:", c.edtCPTime));
  g->addWidget(c.chkProcessErrors);
  g->addWidget(c.lblProcessLobListbox);
  g->addWidget(c.ProcessLobListbox);
  g->addWidget(c.BtnInitiateProcess, 0, Qt::AlignLeft);
  g->addWidget(c.lblProcessInProgress);

  // Transmission.
  c.tabTransmit = new QWidget;
  c.tabTransmit->setObjectName(nameOf("tsTransmit", institutional));
  g = groupPage(c.tabTransmit, " " + type + " Claim Transmit Scheduling Options ");
  box = g->parentWidget();
  c.rbNoTransmitSchedule = make<QRadioButton>(box, "rbNoTransmitSchedule", institutional,
                                              QStringLiteral("&No claim transmission scheduling"));
  c.rbManualTransmitSchedule =
      make<QRadioButton>(box, "rbManualTransmitSchedule", institutional,
                         QStringLiteral("&Manually initiate deferred claim transmission (one-time execution)"));
  c.rbAutoTransmitSchedule =
      make<QRadioButton>(box, "rbAutoTransmitSchedule", institutional,
                         QStringLiteral("&Automatically initiate deferred claim transmission each day"));
  c.rbNoTransmitSchedule->setChecked(true);
  groupRadios(this, {c.rbNoTransmitSchedule, c.rbManualTransmitSchedule, c.rbAutoTransmitSchedule});
  c.edtCTTime = timeEdit(box, "edtCTTime", institutional);
  c.cbTransmitFunction = make<QComboBox>(box, "cbTransmitFunction", institutional);
  // Reserves room for about 40 characters, since the box is still empty here and gets its entries
  // in load().
  c.cbTransmitFunction->setMinimumContentsLength(40);
  c.BtnInitiateTransmit = make<QPushButton>(box, "BtnInitiateTransmit", institutional,
                                            QStringLiteral("&Initiate Deferred Claim Transmission"));
  c.lblTransmitInProgress =
      make<QLabel>(box, "lblTransmitInProgress", institutional,
                   QStringLiteral("The deferred claims transmission task is scheduled for execution."));
  g->addWidget(c.rbNoTransmitSchedule);
  g->addWidget(c.rbManualTransmitSchedule);
  g->addWidget(c.rbAutoTransmitSchedule);
  g->addLayout(labelled(box, "Transmit &Start Time:", c.edtCTTime));
  g->addLayout(labelled(box, "&Data Comm Claim Transmission Function:", c.cbTransmitFunction));
  g->addWidget(c.BtnInitiateTransmit, 0, Qt::AlignLeft);
  g->addWidget(c.lblTransmitInProgress);
  // The other two pages have a list that takes up spare height; this one needs a stretch to keep
  // its controls together at the top.
  g->addStretch();

  const QString prefix = institutional ? QStringLiteral("Inst") : QStringLiteral("Prof");
  // addTab() takes ownership of the pages, which had no parent until now.
  PageControl->addTab(c.tabImport, prefix + QStringLiteral(" Claim Import"));
  PageControl->addTab(c.tabProcess, prefix + QStringLiteral(" Claim Process"));
  PageControl->addTab(c.tabTransmit, prefix + QStringLiteral(" Claim Transmit"));

  // Time editors and the error check box are not connected. Their values are picked up by the next
  // pull, at the latest when OK is pressed.
  for (auto* r : {c.rbNoImportSchedule, c.rbManualImportSchedule, c.rbAutoImportSchedule, c.rbCIOnly, c.rbCIandCP,
                  c.rbNoProcessSchedule, c.rbManualProcessSchedule, c.rbAutoProcessSchedule, c.rbNoTransmitSchedule,
                  c.rbManualTransmitSchedule, c.rbAutoTransmitSchedule}) {
    connect(r, &QRadioButton::toggled, this, refresh);
  }
  // This signal also fires when load() adds the first entry to the empty box and the index goes
  // from -1 to 0; syncing_ keeps that from overwriting the stored selection.
  connect(c.cbTransmitFunction, &QComboBox::currentIndexChanged, this,
          platform::guardedSlot([this](int) { EnableControlStatesOnly(); }));
  // Makes the click handler for one activity. The inner lambda captures by value because it
  // outlives this function.
  const auto initiate = [this, institutional](ScheduledActivityKind kind) {
    return platform::guardedSlot([this, institutional, kind](bool) {
      pull(true);
      pull(false);
      // Both claim types are pulled first so the logic works on what is on screen. Initiating
      // changes the live schedule at once, without waiting for OK, and Cancel doesn't take it
      // back.
      logic_->Initiate(ActivityIndex(institutional, kind));
      push(true);
      push(false);
    });
  };
  connect(c.BtnInitiateImport, &QPushButton::clicked, this, initiate(kImportActivity));
  connect(c.BtnInitiateProcess, &QPushButton::clicked, this, initiate(kProcessActivity));
  connect(c.BtnInitiateTransmit, &QPushButton::clicked, this, initiate(kTransmitActivity));
  // A click anywhere on a row counts, not just on the picture. The handler passes on the row
  // number alone.
  connect(c.ImportMapListbox, &QListWidget::clicked, this, platform::guardedSlot([this, institutional](const QModelIndex& i) {
            listClicked(institutional, false, i.row());
          }));
  connect(c.ProcessLobListbox, &QListWidget::clicked, this,
          platform::guardedSlot([this, institutional](const QModelIndex& i) { listClicked(institutional, true, i.row()); }));

  // 4, 8. The rows: the check picture 3 pixels in, the text at 20.
  const int height = core::gui::OwnerDrawnItemHeight(c.ImportMapListbox->fontMetrics());
  // The painter asks the logic for a row's content by number each time it draws, so list item n
  // has to match entry n of the view. A changed check mark therefore needs a repaint but no change
  // to the item.
  c.ImportMapListbox->setItemDelegate(new core::gui::OwnerDrawnRowPainter(
      height,
      [this, institutional](int row) {
        const auto& files = logic_->view(institutional).ImportFiles;
        core::gui::OwnerDrawnRow r;
        // A row outside the view's entries is drawn as an empty default row instead of indexing
        // past the end.
        if (row < 0 || row >= static_cast<int>(files.size())) return r;
        const auto& item = files[static_cast<std::size_t>(row)];
        r.picture = item.Checked ? &pictureOn_ : &pictureOff_;
        r.columns.push_back({20, fromAnsi(item.Text)});
        r.textTop = 1;
        return r;
      },
      c.ImportMapListbox));
  c.ProcessLobListbox->setItemDelegate(new core::gui::OwnerDrawnRowPainter(
      height,
      [this, institutional](int row) {
        const auto& lobs = logic_->view(institutional).Lobs;
        core::gui::OwnerDrawnRow r;
        if (row < 0 || row >= static_cast<int>(lobs.size())) return r;
        // An LOB row has three pictures, so the logic is asked for picture and text colour instead
        // of reading the entry's own Checked flag as the file rows do.
        const CheckPicture picture = logic_->LobPicture(institutional, row);
        r.picture = picture == CheckPicture::On ? &pictureOn_ : picture == CheckPicture::OnGray ? &pictureOnGray_ : &pictureOff_;
        r.columns.push_back({20, fromAnsi(lobs[static_cast<std::size_t>(row)].Text)});
        r.grayText = logic_->LobTextGray(institutional, row);
        return r;
      },
      c.ProcessLobListbox));
}

// Meant to run once per claim type: entries are appended without clearing, so a second call would
// double the rows and break the match between row numbers and the view.
void TfrmScheduler::load(bool institutional) {
  SchedulerPageControls& c = controls(institutional);
  const SchedulerClaimTypeView& v = logic_->view(institutional);
  syncing_ = true;
  for (const auto& f : v.ImportFiles) c.ImportMapListbox->addItem(fromAnsi(f.Text));
  for (const auto& l : v.Lobs) c.ProcessLobListbox->addItem(fromAnsi(l.Text));
  // The slot travels as item data, but pull() and push() use the position in the box.
  // SelectedFunction is thus an index into the offered functions, not a slot number.
  for (const auto& f : v.Functions) c.cbTransmitFunction->addItem(fromAnsi(f.Text), f.Slot);
  syncing_ = false;
  // Adding entries left the first function selected; this sets the selection the view really
  // holds, which may be -1.
  push(institutional);
}

// The check marks of both lists are absent here on purpose of design: listClicked() sends them
// straight to the logic, so the view already has them.
void TfrmScheduler::pull(bool institutional) {
  SchedulerPageControls& c = controls(institutional);
  SchedulerClaimTypeView& v = logic_->view(institutional);
  v.ImportRadio = radioIn(c.rbManualImportSchedule, c.rbAutoImportSchedule);
  v.ImportTime = valueOf(c.edtCITime->time());
  v.ImportAndProcess = c.rbCIandCP->isChecked();
  v.ProcessRadio = radioIn(c.rbManualProcessSchedule, c.rbAutoProcessSchedule);
  v.ProcessTime = valueOf(c.edtCPTime->time());
  v.IncludeErrors = c.chkProcessErrors->isChecked();
  v.TransmitRadio = radioIn(c.rbManualTransmitSchedule, c.rbAutoTransmitSchedule);
  v.TransmitTime = valueOf(c.edtCTTime->time());
  v.SelectedFunction = c.cbTransmitFunction->currentIndex();
}

// Writes the values first, then the enabled and visible states the logic worked out for them. It
// decides nothing itself, so a new rule for a control belongs in the logic.
void TfrmScheduler::push(bool institutional) {
  SchedulerPageControls& c = controls(institutional);
  const SchedulerClaimTypeView& v = logic_->view(institutional);
  const SchedulerClaimTypeStates& st = logic_->states(institutional);
  // The old flag is restored at the end rather than cleared, so a push made inside another guarded
  // stretch doesn't lift that guard early.
  const bool was = syncing_;
  // Without this, the first setter that changes a widget would trigger a pull while the rest still
  // show old values, and those would overwrite the view being written out.
  syncing_ = true;
  setRadio(v.ImportRadio, c.rbNoImportSchedule, c.rbManualImportSchedule, c.rbAutoImportSchedule);
  setTime(c.edtCITime, v.ImportTime);
  (v.ImportAndProcess ? c.rbCIandCP : c.rbCIOnly)->setChecked(true);
  setRadio(v.ProcessRadio, c.rbNoProcessSchedule, c.rbManualProcessSchedule, c.rbAutoProcessSchedule);
  setTime(c.edtCPTime, v.ProcessTime);
  c.chkProcessErrors->setChecked(v.IncludeErrors);
  setRadio(v.TransmitRadio, c.rbNoTransmitSchedule, c.rbManualTransmitSchedule, c.rbAutoTransmitSchedule);
  setTime(c.edtCTTime, v.TransmitTime);
  // An index of -1 leaves the box with no selection, which is how a stored function that is no
  // longer offered appears.
  c.cbTransmitFunction->setCurrentIndex(v.SelectedFunction);

  c.edtCITime->setEnabled(st.ImportTimeEnabled);
  c.rbCIOnly->setEnabled(st.ImportOptionsEnabled);
  c.rbCIandCP->setEnabled(st.ImportAndProcessEnabled);
  c.lblImportMapListbox->setText(fromAnsi(st.ImportListLabel));
  c.lblImportMapListbox->setVisible(st.ImportListVisible);
  c.ImportMapListbox->setVisible(st.ImportListVisible);
  c.ImportMapListbox->setEnabled(st.ImportListEnabled);
  c.BtnInitiateImport->setEnabled(st.InitiateImportEnabled);
  c.lblImportInProgress->setVisible(st.ImportNoticeVisible);

  c.rbNoProcessSchedule->setText(fromAnsi(st.FirstProcessRadioCaption));
  c.rbManualProcessSchedule->setEnabled(st.ProcessOneTimeEnabled);
  c.rbAutoProcessSchedule->setEnabled(st.ProcessDailyEnabled);
  c.edtCPTime->setEnabled(st.ProcessTimeEnabled);
  c.chkProcessErrors->setEnabled(st.IncludeErrorsEnabled);
  c.ProcessLobListbox->setEnabled(st.LobListEnabled);
  c.BtnInitiateProcess->setEnabled(st.InitiateProcessEnabled);
  c.lblProcessInProgress->setVisible(st.ProcessNoticeVisible);

  c.edtCTTime->setEnabled(st.TransmitTimeEnabled);
  c.cbTransmitFunction->setEnabled(st.FunctionListEnabled);
  c.BtnInitiateTransmit->setEnabled(st.InitiateTransmitEnabled);
  c.lblTransmitInProgress->setVisible(st.TransmitNoticeVisible);
  // The items themselves haven't changed, so Qt sees no reason to redraw; the check pictures come
  // from the logic and need an explicit repaint.
  c.ImportMapListbox->viewport()->update();
  c.ProcessLobListbox->viewport()->update();
  syncing_ = was;
}

// Both claim types are pulled before the logic runs and pushed after it. The push also returns
// values, because the logic may have changed a choice that another setting rules out.
void TfrmScheduler::EnableControlStatesOnly() {
  if (syncing_) return;
  pull(true);
  pull(false);
  logic_->RefreshControlStates();
  push(true);
  push(false);
}

// The click functions return true when more than the clicked row may look different, as when
// unchecking one LOB also clears the first row. Otherwise repainting the one row is enough.
void TfrmScheduler::listClicked(bool institutional, bool lobs, int row) {
  QListWidget* list = lobs ? controls(institutional).ProcessLobListbox : controls(institutional).ImportMapListbox;
  const bool whole = lobs ? logic_->ClickLob(institutional, row) : logic_->ClickImportFile(institutional, row);
  if (whole) {
    list->viewport()->update();
  } else {
    list->viewport()->update(list->visualRect(list->model()->index(row, 0)));
  }
}

// A dialog can be shown more than once, but the activation work belongs to the first time only.
void TfrmScheduler::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!activated_) platform::guarded([this] { FormActivate(); });
}

void TfrmScheduler::FormActivate() {
  // Set before the work starts, so a failure or another show event can't run it a second time.
  activated_ = true;
  // Needed even though changing tabs refreshes too: if the first visible tab is already current,
  // setCurrentIndex() below emits nothing.
  EnableControlStatesOnly();
  for (int i = 0; i < PageControl->count(); ++i) {
    if (PageControl->isTabVisible(i)) {
      PageControl->setCurrentIndex(i);
      break;
    }
  }
}

// OK and Cancel both arrive here. Cancel skips the check, while OK pulls first so that the check
// sees what is on screen.
void TfrmScheduler::done(int result) {
  if (result == QDialog::Accepted) {
    pull(true);
    pull(false);
    const int missing = logic_->FirstMissingTransmitFunction();
    // Zero is a valid activity number, so a negative result is what means that nothing is missing.
    if (missing >= 0) {
      platform::currentInteraction().message(kNoTransmitFunctionText, platform::MessageKind::error);
      // The page comes to the front first, so the box is visible when it receives the focus.
      PageControl->setCurrentWidget(page(missing));
      controls(IsInstitutionalActivity(missing)).cbTransmitFunction->setFocus();
      // Returning without calling QDialog::done() is what keeps the dialog open.
      return;
    }
  }
  QDialog::done(result);
}

// The widgets keep their values after the dialog closes, so pulling here still works once exec()
// has returned. today is a whole day number and now a fraction of a day.
void TfrmScheduler::Apply(TDateTime today, TDateTime now) {
  pull(true);
  pull(false);
  logic_->Apply(today, now);
}

bool ShowSchedulerDialog(ScheduleState& live, core::Core& core, QWidget* parent) {
  TfrmScheduler dialog(live, ProgramSchedulerSources(core), parent);
  // Cancel skips both applying and storing, yet a task initiated while the dialog was open stays
  // armed in live.
  if (dialog.exec() != QDialog::Accepted) return false;
  // The clock is read once and then split. Two readings around midnight could pair the old date
  // with the new time.
  const TDateTime moment = platform::delphi::Now();
  dialog.Apply(platform::delphi::DateOf(moment), platform::delphi::TimeOf(moment));
  // Has to follow Apply(), which is what brings live up to date.
  StoreScheduleState(live, core.settings);
  return true;
}

}  // namespace admin::qt
