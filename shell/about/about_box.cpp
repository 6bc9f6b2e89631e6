#include "shell/about/about_box.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "core/core_state.h"
#include "core/table_catalogue.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "platform/qtgui/guarded.h"
#include "platform/qttext/qttext.h"
#include "shell/about/about_box_form.h"
#include "shell/about/technical_report.h"

namespace shell {

namespace {

constexpr int kFormWidth = 360;
constexpr int kFormHeight = 262;
constexpr int kLinkRowHeight = 18;

// The picture when no splash file can be loaded.
QPixmap builtInPicture() {
  QPixmap pixmap(64, 64);
  pixmap.fill(QColor(0x1f, 0x4e, 0x79));
  QPainter p(&pixmap);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(20);
  p.setFont(f);
  p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("K32"));
  return pixmap;
}

QLabel* label(QWidget* parent, const char* name, const QRect& geometry) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(geometry);
  return l;
}

}  // namespace

TAboutBox::TAboutBox(core::Core& core, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      core_(core) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About"));
  OpenUrl = [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); };
  BuildReport = [this] { return BuildTechnicalReport(core_, TechnicalReportDefaults()); };

  const core::Settings& s = core_.settings;
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setFrameShadow(QFrame::Sunken);
  Panel1->setGeometry(8, 8, kFormWidth - 16, 206);
  ProgramIcon = label(Panel1, "ProgramIcon", QRect(12, 12, 64, 64));
  ProgramIcon->setScaledContents(true);
  ProductName = label(Panel1, "ProductName", QRect(88, 12, 240, 18));
  QFont bold = ProductName->font();
  bold.setBold(true);
  ProductName->setFont(bold);
  Version = label(Panel1, "Version", QRect(88, 34, 240, 18));
  Copyright = label(Panel1, "Copyright", QRect(88, 56, 240, 18));
  Comments = label(Panel1, "Comments", QRect(12, 86, 320, 52));
  Comments->setWordWrap(true);
  Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ServicePack = label(Panel1, "ServicePack", QRect(12, 144, 320, 18));
  WebSiteLink = label(Panel1, "WebSiteLink", QRect(12, 176, 320, kLinkRowHeight));
  WebSiteLink->setAlignment(Qt::AlignCenter);
  WebSiteLink->setCursor(Qt::PointingHandCursor);
  QFont link = WebSiteLink->font();
  link.setUnderline(true);
  WebSiteLink->setFont(link);
  WebSiteLink->setStyleSheet(QStringLiteral("color: blue"));
  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  OKButton->setGeometry((kFormWidth - 80) / 2, 224, 80, 28);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  OneShotTimer = new QTimer(this);
  OneShotTimer->setObjectName(QStringLiteral("OneShotTimer"));
  OneShotTimer->setSingleShot(true);
  OneShotTimer->setInterval(250);
  connect(OneShotTimer, &QTimer::timeout, this, [this] { platform::guarded([this] { OneShotTimerTimer(); }); });

  ProductName->setText(platform::fromAnsi(s.ProductName));
  std::string version;
  core::GetProgramVersionText(s.ProductVersion, version);
  Version->setText(platform::fromAnsi(version));
  ServicePack->setText(s.ServicePackLevel.empty() ? QString()
                                                  : platform::fromAnsi("Service Pack " + s.ServicePackLevel));
  Copyright->setText(platform::fromAnsi(s.CopyrightNotice));
  Comments->setText(platform::fromAnsi(s.OwnershipComment));
  WebSiteLink->setText(platform::fromAnsi(s.AboutBoxWebSiteLinkCaption));
  int height = kFormHeight;
  if (!s.AboutBoxWebSiteLinkVisible) {
    WebSiteLink->hide();
    Panel1->resize(Panel1->width(), Panel1->height() - kLinkRowHeight);
    OKButton->move(OKButton->x(), OKButton->y() - kLinkRowHeight);
    height -= kLinkRowHeight;
  }
  setFixedSize(kFormWidth, height);
  loadPicture();

  // Key preview: every child's keys pass here first.
  installEventFilter(this);
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void TAboutBox::loadPicture() {
  QPixmap picture;
  const std::string install = core_.folders.InstallDir;
  for (const char* name : {"SPLASHSM.BMP", "SPLASH.BMP"}) {
    const std::string path = platform::resolvePath(install + name);
    if (install.empty() || !platform::fileExists(path)) continue;
    picture.load(platform::fromAnsi(path));
    break;  // the first file found is the one; a broken one leaves the built-in picture
  }
  ProgramIcon->setPixmap(picture.isNull() ? builtInPicture() : picture);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    if (shift && (key->key() == Qt::Key_7 || key->key() == Qt::Key_Ampersand)) {
      platform::guarded([this] { ShiftSevenPressed(); });
      return true;
    }
  }
  if (watched == WebSiteLink &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
    WebSiteLinkClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TAboutBox::WebSiteLinkClick() {
  if (launchPending_) return;
  launchPending_ = true;
  OneShotTimer->start();
}

void TAboutBox::OneShotTimerTimer() {
  OneShotTimer->stop();
  struct Clear {
    bool& pending;
    ~Clear() { pending = false; }
  } clear{launchPending_};
  QCoreApplication::processEvents();
  if (!OpenUrl(platform::fromAnsi(core_.settings.AboutBoxWebSiteLinkURL)))
    platform::currentInteraction().message(kMsgWebSiteLaunchFailed, platform::MessageKind::error);
}

void TAboutBox::ShiftSevenPressed() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::string header;
  try {
    header = BuildReport();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  platform::currentInteraction().message(header, platform::MessageKind::information);
}

void ShowAboutBox(QWidget* parent) {
  TAboutBox box(core::core(), parent);
  box.exec();
}

}  // namespace shell
