/*
 * Puts up the windows from which outside communication programs are started: a menu with one
 * button per placed launch slot, and a two-button choice for ANSI-835. The menu measures its
 * captions and tab height, lets BuildDataCommMenuLayout decide sizes and places, and creates the
 * buttons from the result. RefreshLaunchButtons then fills in captions, hints and enabled states
 * from the core, and does so again after the configuration was edited. Clicks end in the launch
 * functions of shell::configuration. In both windows busy_ drops further clicks until WaitTimer
 * clears it.
 */
#include "shell/datacomm/datacomm_menu_forms.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "core/datacomm_tables.h"
#include "core/sharedtables/shared_tables.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "shell/datacomm/datacomm_menus.h"
#include "shell/preferences/preferences_dialog.h"
#include "shell/support/help_and_links.h"

namespace shell {

using namespace shell::configuration;

namespace {

constexpr int kDataCommHelpContext = 18;
constexpr int kAnsi835HelpContext = 51;
constexpr int kWaitInterval = 1000;  // ms: keeps a double click from starting a program twice

// The window as designed: the button area above, the Close row below.
constexpr int kDesignedWidth = 360;
constexpr int kDesignedHeight = 170;
constexpr int kBottomRowHeight = 50;

// "&&" stands for "&"; a single "&" only marks the mnemonic.
QString withoutMnemonics(const QString& caption) {
  QString out;
  out.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&') {
      // The second "&" of a pair is consumed here so that it is not taken for a mnemonic mark:
      // "Save && &Exit" becomes "Save & Exit". A lone "&" at the end is dropped.
      if (i + 1 < caption.size() && caption[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

// The timeout writes through the reference, so `busy` must live as long as the timer can fire;
// both windows pass their own member and themselves as parent. Each start() lifts the guard once,
// and a start() while the timer runs counts from zero again.
QTimer* waitTimer(QObject* parent, bool& busy) {
  auto* timer = new QTimer(parent);
  timer->setObjectName(QStringLiteral("WaitTimer"));
  timer->setSingleShot(true);
  timer->setInterval(kWaitInterval);
  QObject::connect(timer, &QTimer::timeout, parent, [&busy] { busy = false; });
  return timer;
}

void helpKey(QWidget* form, int context) {
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), form);
  QObject::connect(f1, &QShortcut::activated, form, platform::guardedAction([context] { ShowHelpContext(context); }));
}

}  // namespace

// ---- TRwtButton ----

TRwtButton::TRwtButton(QWidget* parent) : QPushButton(parent) {
  // QPushButton does not wrap its own text, so a child label carries the caption. The label lets
  // mouse events through, which leaves clicks on the words to the button.
  label_ = new QLabel(this);
  label_->setWordWrap(true);
  label_->setAlignment(Qt::AlignCenter);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(6, 2, 6, 2);
  l->addWidget(label_);
}

// The button's own text stays empty, so the accessible name and the Alt shortcut have to be set by
// hand. A caption without a mnemonic yields an empty key sequence, which clears the shortcut of
// the previous caption.
void TRwtButton::SetCaption(const QString& caption) {
  caption_ = caption;
  label_->setText(withoutMnemonics(caption));
  setAccessibleName(label_->text());
  setShortcut(QKeySequence::mnemonic(caption));
}

// ---- Data communications menu ----

TfrmDataCMenu::TfrmDataCMenu(core::Core& core, core::DataCommSources sources, QWidget* parent,
                             std::function<void()> editConfiguration)
    : QDialog(parent), core_(core), sources_(std::move(sources)), editConfiguration_(std::move(editConfiguration)) {
  setObjectName(QStringLiteral("frmDataCMenu"));
  setWindowTitle(QStringLiteral(" Data Communications Options "));
  pnlButtons = new QWidget(this);
  pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
  // Stays null when the buttons need no sheets; done() tests it before asking for the current
  // index.
  PageControlButtons = nullptr;
  BtnConfig = new QPushButton(QStringLiteral("Edit Configuration"), this);
  BtnConfig->setObjectName(QStringLiteral("BtnConfig"));
  BtnClose = new QPushButton(QStringLiteral("Close"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  WaitTimer = waitTimer(this, busy_);
  connect(BtnClose, &QPushButton::clicked, this, [this] { reject(); });
  connect(BtnConfig, &QPushButton::clicked, this, platform::guardedAction([this] { BtnConfigClick(); }));
  helpKey(this, kDataCommHelpContext);

  // The sheet's top inside a page control, as this style draws it.
  int firstSheetTop = 4;
  {
    // The height of a tab bar depends on the style and font in use, so a throwaway tab widget is
    // measured. It deletes its page when the block ends.
    QTabWidget probe;
    probe.addTab(new QWidget(), QStringLiteral("X"));
    firstSheetTop = probe.tabBar()->sizeHint().height() + 4;
  }
  const QFontMetrics fm(pnlButtons->font());
  DataCommMenuMetrics metrics;
  // Measured as the label draws it, without the mnemonic marks, which would otherwise add to the
  // width.
  metrics.captionWidth = [&fm](const std::string& caption) {
    return fm.horizontalAdvance(withoutMnemonics(platform::fromAnsi(caption)));
  };
  metrics.windowWidth = kDesignedWidth;
  metrics.windowHeight = kDesignedHeight;
  metrics.pageControlWidth = kDesignedWidth;
  // 170 less the bottom row of 50 leaves 120 for the page control. These are starting sizes; the
  // final window size comes back in layout_.
  metrics.pageControlHeight = kDesignedHeight - kBottomRowHeight;
  metrics.firstSheetTop = firstSheetTop;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  metrics.workAreaWidth = work.width();
  metrics.workAreaHeight = work.height();
  layout_ = BuildDataCommMenuLayout(core_.settings, metrics);

  const int width = layout_.windowWidth;
  const int height = layout_.windowHeight;
  setFixedSize(width, height);
  // The layout's position counts from the corner of the work area, which need not be at 0,0 when a
  // task bar sits at the left or top.
  move(work.left() + layout_.left, work.top() + layout_.top);
  pnlButtons->setGeometry(0, 0, width, height - kBottomRowHeight);

  // The control of each tab: its sheet, or the button area itself.
  std::array<QWidget*, 3> holders = {pnlButtons, pnlButtons, pnlButtons};
  if (layout_.useSheets) {
    PageControlButtons = new QTabWidget(pnlButtons);
    PageControlButtons->setObjectName(QStringLiteral("PageControlButtons"));
    PageControlButtons->setGeometry(pnlButtons->rect());
    for (std::size_t i = 0; i < layout_.sheetTabs.size(); ++i) {
      auto* sheet = new QWidget();
      sheet->setObjectName(platform::fromAnsi(layout_.sheetNames[i]));
      PageControlButtons->addTab(sheet, platform::fromAnsi(layout_.sheetCaptions[i]));
      // Sheets count without gaps while tabs keep their numbers: with sheets for tabs 0 and 2, the
      // second sheet goes to holders[2] and holders[1] stays the button area.
      holders[static_cast<std::size_t>(layout_.sheetTabs[i])] = sheet;
    }
    if (layout_.activeSheet >= 0) PageControlButtons->setCurrentIndex(layout_.activeSheet);
  }
  for (const LaunchButtonPlacement& p : layout_.buttons) {
    auto* b = new TRwtButton(holders[static_cast<std::size_t>(p.tab)]);
    b->setObjectName(QStringLiteral("btnSlot%1").arg(p.slot));
    b->setGeometry(p.x, p.y, layout_.buttonWidth, layout_.buttonHeight);
    b->SetCaption(platform::fromAnsi(p.caption));
    b->Tag = p.slot;
    if (p.placeholder) {
      b->setEnabled(false);
    } else {
      connect(b, &QPushButton::clicked, this, platform::guardedAction([this, b] { LaunchDataCommSlot(*b); }));
    }
    buttons_.push_back(b);
  }

  BtnConfig->setVisible(layout_.configButtonShown);
  // With a height of 170 the row starts at 131, so a button 28 high ends at 159 and has 11 pixels
  // above and below it.
  const int rowTop = height - kBottomRowHeight + 11;
  BtnClose->setGeometry(width - 16 - 90, rowTop, 90, 28);
  BtnConfig->setGeometry(16, rowTop, 140, 28);
  RefreshLaunchButtons();
}

// Renews only what the buttons say and whether they are enabled. Their number and places stay as
// the constructor laid them out until the window is opened again; placeholders, with Tag 0, are
// passed over.
void TfrmDataCMenu::RefreshLaunchButtons() {
  for (TRwtButton* b : buttons_) {
    if (b->Tag < 1) continue;
    const LaunchButtonState state = LaunchButtonStateFor(core_, b->Tag);
    b->setEnabled(state.enabled);
    b->SetCaption(platform::fromAnsi(state.text));
    b->setToolTip(platform::fromAnsi(state.hint));
  }
}

void TfrmDataCMenu::startBusy() {
  busy_ = true;
  WaitTimer->start();
}

void TfrmDataCMenu::LaunchDataCommSlot(TRwtButton& button) {
  // Reset before the busy check, so a dropped click reads as Ignored and not as the outcome of the
  // launch before it. The guard starts before the Tag check, so a call for a placeholder holds the
  // window busy as well.
  lastOutcome_ = LaunchOutcome::Ignored;
  if (busy_) return;
  startBusy();
  if (button.Tag <= 0) return;
  lastOutcome_ = configuration::LaunchDataCommSlot(core_, button.Tag, sources_, layout_.configButtonShown,
                                                   platform::toAnsi(BtnConfig->text()));
}

// Shares the guard with the launch buttons: a click here within a second of a launch is dropped,
// and the other way round.
void TfrmDataCMenu::BtnConfigClick() {
  if (busy_) return;
  startBusy();
  if (editConfiguration_) {
    editConfiguration_();
  } else {
    ShowPreferencesDialog(4, this);  // the Data Comm page
  }
  RefreshLaunchButtons();
}

// Accepting and rejecting both pass through here, so the sheet is remembered however the dialog
// ends. The value is the position among the sheets, not the tab number.
void TfrmDataCMenu::done(int result) {
  core_.settings.LastDataCommTabSheetIndex = PageControlButtons ? PageControlButtons->currentIndex() : 0;
  QDialog::done(result);
}

// ---- ANSI-835 selection ----

TfrmANSI::TfrmANSI(core::Core& core, QWidget* parent) : QDialog(parent), core_(core) {
  setObjectName(QStringLiteral("frmANSI"));
  setWindowTitle(QStringLiteral("ANSI-835 System Selection"));
  auto* outer = new QVBoxLayout(this);
  auto* row = new QHBoxLayout();
  cmdUB92 = new QPushButton(QStringLiteral("&Institutional"), this);
  cmdUB92->setObjectName(QStringLiteral("cmdUB92"));
  cmd1500 = new QPushButton(QStringLiteral("&Professional"), this);
  cmd1500->setObjectName(QStringLiteral("cmd1500"));
  for (QPushButton* b : {cmdUB92, cmd1500}) {
    b->setMinimumSize(140, 50);
    row->addWidget(b);
  }
  outer->addLayout(row);
  auto* bottom = new QHBoxLayout();
  bottom->addStretch();
  BtnClose = new QPushButton(QStringLiteral("&Close"), this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  bottom->addWidget(BtnClose);
  outer->addLayout(bottom);
  WaitTimer = waitTimer(this, busy_);
  helpKey(this, kAnsi835HelpContext);

  // Read once, since this window has no refresh: changed access rights or paths show when it is
  // opened again.
  cmdUB92->setEnabled(Ansi835ButtonEnabled(core_, true));
  cmd1500->setEnabled(Ansi835ButtonEnabled(core_, false));
  connect(cmdUB92, &QPushButton::clicked, this, platform::guardedAction([this] { cmdUB92Click(); }));
  connect(cmd1500, &QPushButton::clicked, this, platform::guardedAction([this] { cmd1500Click(); }));
  connect(BtnClose, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmANSI::launch(bool institutional) {
  if (busy_) return;
  busy_ = true;
  // The timer is started by the callback and not here, so busy_ holds during any work
  // LaunchAnsi835 does first, even if that takes longer than the wait interval.
  LaunchAnsi835(core_, institutional, [this] { WaitTimer->start(); });
}

// ---- Entries ----

void ShowDataCommMenu(QWidget* parent) {
  TfrmDataCMenu form(core::core(), core::TableDataCommSources(core::kMainDataBaseName, core::core().folders.ServerDir), parent);
  form.exec();
}

void ShowAnsi835Menu(QWidget* parent) {
  TfrmANSI form(core::core(), parent);
  form.exec();
}

}  // namespace shell
