/*
 * Shows the start-up splash and the program reminder dialog. Setting up the splash copies missing
 * pictures, asks ComputeSplashLayout what to show, fills the labels and cuts the window to the
 * picture's shape. The first showing starts a one-shot timer that closes the window;
 * ShowSplashStatus stops it and RestoreSplashFooter starts it again, so the two belong in pairs.
 * SplashWindow is the shared state: closing sets it to null, and the footer functions then do
 * nothing. The reminder part turns a prepared ProgramReminder into a modal dialog and reports
 * whether its text was clicked.
 */
#include "shell/splash/splash.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

#include "core/core_state.h"
#include "platform/interaction/interaction.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "shell/splash/reminder.h"
#include "shell/splash/splash_layout.h"

namespace shell {

// Does not own the window, which frees itself after closing. Test it before each use, since the
// timer can close the splash whenever events are processed.
TSplash* SplashWindow = nullptr;

namespace {

constexpr int kSplashWidth = 480;
constexpr int kSplashHeight = 300;
constexpr int kDefaultProductNameTop = 118;
constexpr int kDefaultCopyrightTop = 272;
const QColor kColorKey(0, 255, 0);  // lime: the transparent colour of the window

// The built-in pictures: a rounded panel on the colour key, with or without
// the maker's name.
QPixmap builtInPicture(bool withProductName) {
  QPixmap pixmap(kSplashWidth, kSplashHeight);
  pixmap.fill(kColorKey);
  QPainter p(&pixmap);
  // Without smoothing, each edge pixel is either panel or exact key colour. Blended greens would
  // not match the key and would stay visible around the corners.
  p.setRenderHint(QPainter::Antialiasing, false);
  QLinearGradient gradient(0, 0, 0, kSplashHeight);
  gradient.setColorAt(0, QColor(24, 52, 96));
  gradient.setColorAt(1, QColor(8, 20, 44));
  p.setPen(Qt::NoPen);
  p.setBrush(gradient);
  p.drawRoundedRect(QRect(0, 0, kSplashWidth, kSplashHeight), 18, 18);
  p.setBrush(QColor(214, 160, 48));
  p.drawRect(QRect(28, 92, kSplashWidth - 56, 3));
  p.setPen(QColor(214, 160, 48));
  QFont small = p.font();
  small.setPointSize(10);
  small.setBold(true);
  p.setFont(small);
  p.drawText(QRect(28, 60, kSplashWidth - 56, 28), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("CLAIMS PROCESSING SYSTEM"));
  // The large name fills the band from 105 to 195. Without it the band stays empty for
  // lblProductName, which by default covers 118 to 178.
  if (withProductName) {
    QFont big = p.font();
    big.setPointSize(40);
    big.setBold(true);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 105, kSplashWidth, 90), Qt::AlignCenter, QStringLiteral("KESTRA"));
  }
  return pixmap;
}

QLabel* pictureLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(0, 0, kSplashWidth, kSplashHeight);
  label->setScaledContents(true);
  label->setAlignment(Qt::AlignCenter);
  label->hide();
  return label;
}

}  // namespace

TSplash::TSplash(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
  setObjectName(QStringLiteral("Splash"));
  setAttribute(Qt::WA_DeleteOnClose);
  FormCreate();
}

// Covers a splash deleted without being closed. The comparison keeps an old window that is freed
// late from clearing the pointer to a newer one.
TSplash::~TSplash() {
  if (SplashWindow == this) SplashWindow = nullptr;
}

void TSplash::FormCreate() {
  const core::Core& c = core::core();
  setFixedSize(kSplashWidth, kSplashHeight);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, kColorKey);
  setPalette(pal);
  setAutoFillBackground(true);

  ImageNoProductName = pictureLabel(this, "ImageNoProductName");
  ImageProductName = pictureLabel(this, "ImageProductName");
  lblProductName = new QLabel(this);
  lblProductName->setObjectName(QStringLiteral("lblProductName"));
  lblProductName->setAlignment(Qt::AlignCenter);
  lblProductName->setGeometry(20, kDefaultProductNameTop, kSplashWidth - 40, 60);
  QFont nameFont = lblProductName->font();
  nameFont.setPointSize(30);
  nameFont.setBold(true);
  lblProductName->setFont(nameFont);
  lblProductName->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  lblProductName->hide();
  lblCopyright = new QLabel(this);
  lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
  lblCopyright->setGeometry(20, kDefaultCopyrightTop, kSplashWidth - 40, 18);
  lblCopyright->setStyleSheet(QStringLiteral("color: grey; background: transparent;"));
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setSingleShot(true);
  Timer1->setInterval(2000);
  connect(Timer1, &QTimer::timeout, this, [this] { platform::guarded([this] { Timer1Timer(); }); });

  // The copy comes first, because the layout looks for the picture in the install folder, where
  // the copy may just have put it.
  CopySplashPictures(c);
  const SplashLayout layout = ComputeSplashLayout(c);
  if (layout.productNameTop) lblProductName->move(lblProductName->x(), *layout.productNameTop);
  if (!layout.showCopyright) lblCopyright->hide();
  if (layout.copyrightTop) lblCopyright->move(lblCopyright->x(), *layout.copyrightTop);

  QPixmap picture;
  QLabel* shown = ImageProductName;
  SplashPicture kind = layout.picture;
  if (kind == SplashPicture::localFile && !picture.load(platform::fromAnsi(layout.picturePath))) {
    // An unreadable local picture shows the built-in one rather than nothing.
    kind = IsBuiltInProductName(c.settings.ProductName) ? SplashPicture::builtInProduct
                                                        : SplashPicture::builtInNoProduct;
  }
  if (kind == SplashPicture::builtInProduct) picture = builtInPicture(true);
  if (kind == SplashPicture::builtInNoProduct) {
    picture = builtInPicture(false);
    shown = ImageNoProductName;
    // The setting is tested again because layout.showProductName stays false once a local picture
    // is found, even when that picture then fails to load.
    const std::string& top = c.settings.SplashProductNameTop;
    if (top.empty() || top.front() != '-') {
      lblProductName->setText(platform::fromAnsi(c.settings.ProductName));
      lblProductName->show();
      fitProductName();
    }
  }
  shown->setPixmap(picture);
  shown->show();
  shown->lower();
  // The colour key's parts of the picture are not part of the window.
  const QPixmap scaled = picture.scaled(size(), Qt::IgnoreAspectRatio);
  // The mask needs the window's size and exact key-coloured pixels, so the picture is first
  // stretched to 480 by 300 with the default fast scaling, which blends no colours.
  const QBitmap mask = scaled.createMaskFromColor(kColorKey, Qt::MaskInColor);
  if (!mask.isNull()) setMask(mask);

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // For a free area of 1920 by 1040 at the origin the centres are (959, 519) and (239, 149),
    // which puts the window at (720, 370).
    move(area.center() - rect().center());
  }
}

void TSplash::fitProductName() {
  QFont font = lblProductName->font();
  // Goes down one point at a time from 30 until the text fits the 440 pixels of the label.
  // Stopping at 1 ends the loop for a name that never fits.
  while (font.pointSize() > 1 &&
         QFontMetrics(font).horizontalAdvance(lblProductName->text()) > lblProductName->width()) {
    font.setPointSize(font.pointSize() - 1);
  }
  lblProductName->setFont(font);
}

void TSplash::setFooter(const QString& text) {
  lblCopyright->setText(text);
  // Paints at once, since the caller may go on with long work that processes no events.
  lblCopyright->repaint();
}

void TSplash::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A frameless window on top is not always activated; its first showing
  // counts as the activation.
  FormActivate();
}

bool TSplash::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QWidget::event(e);
}

// Reached from both showEvent and WindowActivate events. The flag lets only the first call start
// the timer, so a later activation cannot restart it while ShowSplashStatus holds the splash open.
void TSplash::FormActivate() {
  if (activated_) return;
  activated_ = true;
  Timer1->start(2000);
}

void TSplash::Timer1Timer() {
  Timer1->stop();
  close();
}

void TSplash::closeEvent(QCloseEvent* event) {
  // Deletion after a close is deferred, so the pointer is cleared here already; otherwise
  // ShowSplashStatus could still write to a closed window.
  if (SplashWindow == this) SplashWindow = nullptr;
  QWidget::closeEvent(event);
}

TSplash* ShowSplashWindow() {
  if (SplashWindow != nullptr) return SplashWindow;
  SplashWindow = new TSplash();
  SplashWindow->lblCopyright->setText(QStringLiteral(" ") + platform::fromAnsi(core::settings().CopyrightNotice));
  SplashWindow->show();
  SplashWindow->repaint();
  QApplication::processEvents();
  return SplashWindow;
}

void ShowSplashStatus(const std::string& text) {
  if (SplashWindow == nullptr) return;
  // Keeps the splash from closing in the middle of the work; it now stays until
  // RestoreSplashFooter starts the timer again.
  SplashWindow->Timer1->stop();
  SplashWindow->setFooter(QStringLiteral(" ") + platform::fromAnsi(text));
}

void RestoreSplashFooter() {
  if (SplashWindow == nullptr) return;
  SplashWindow->setFooter(QStringLiteral(" ") + platform::fromAnsi(core::settings().CopyrightNotice));
  SplashWindow->Timer1->start(1000);
}

// --- program reminder -------------------------------------------------------

namespace {

class TfrmSimpleRichText : public QDialog {
 public:
  explicit TfrmSimpleRichText(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSimpleRichText"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumSize(360, 240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    SimpleRichEdit = new QTextBrowser(this);
    SimpleRichEdit->setObjectName(QStringLiteral("SimpleRichEdit"));
    SimpleRichEdit->setReadOnly(true);
    SimpleRichEdit->setOpenLinks(false);
    layout->addWidget(SimpleRichEdit, 1);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("BottomPanel"));
    auto* buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(0, 4, 0, 0);
    BtnOK = new QPushButton(QStringLiteral("OK"), panel);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    // The stretch on both sides keeps the button centred at every size.
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addStretch(1);
    layout->addWidget(panel);
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(static_cast<int>(platform::ModalResult::ok)); });
  }

  // With a click result, a mouse press in the text closes the window with it.
  void setClickResult(platform::ModalResult result) {
    clickResult_ = result;
    // Mouse events of a scrolling text widget arrive at its viewport, so both the cursor and the
    // filter belong there and not on the widget.
    SimpleRichEdit->viewport()->setCursor(Qt::PointingHandCursor);
    SimpleRichEdit->viewport()->installEventFilter(this);
  }

  QTextBrowser* SimpleRichEdit = nullptr;
  QPushButton* BtnOK = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Any mouse button counts, as only the event type is checked. Returning true keeps the press
    // from the text viewer once the dialog is done.
    if (clickResult_ != platform::ModalResult::none && watched == SimpleRichEdit->viewport() &&
        event->type() == QEvent::MouseButtonPress) {
      done(static_cast<int>(clickResult_));
      return true;
    }
    return QDialog::eventFilter(watched, event);
  }

 private:
  platform::ModalResult clickResult_ = platform::ModalResult::none;
};

}  // namespace

QDialog* CreateProgramReminderWindow(QWidget* parent, const ProgramReminder& reminder) {
  auto* form = new TfrmSimpleRichText(parent);
  QPalette pal = form->SimpleRichEdit->palette();
  pal.setColor(QPalette::Base, form->palette().color(QPalette::Button));
  form->SimpleRichEdit->setPalette(pal);
  form->SimpleRichEdit->setFrameShape(QFrame::NoFrame);
  if (reminder.clickable) form->setClickResult(platform::ModalResult::yes);
  form->BtnOK->setText(QStringLiteral("&Close"));
  form->setWindowTitle(QString::fromUcs4(reminder.caption.data(), static_cast<qsizetype>(reminder.caption.size())));
  form->SimpleRichEdit->setHtml(QString::fromLatin1(reminder.html));
  // Zero means that no size was given. A value below the minimum of 360 by 240 is raised to it, so
  // a width of 300 gives 360.
  form->resize(reminder.width > 0 ? reminder.width : 480, reminder.height > 0 ? reminder.height : 360);
  return form;
}

bool ShowProgramReminder(QWidget* parent) {
  const ProgramReminder reminder = PrepareProgramReminder(core::core());
  if (!reminder.problem.empty()) {
    platform::currentInteraction().message(reminder.problem, platform::MessageKind::warning);
    return false;
  }
  if (!reminder.show) return false;
  QDialog* form = CreateProgramReminderWindow(parent, reminder);
  // The dialog is not deleted on closing, so its result can still be read and it is freed here.
  // The button gives ok and Escape rejected, so only a click on clickable text returns true.
  const int result = form->exec();
  delete form;
  return result == static_cast<int>(platform::ModalResult::yes);
}

}  // namespace shell
