// TAboutBox: product name, version, notices, picture and the optional web
// link; the hidden Shift+7 writes the technical report.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace core {
class Core;
}

namespace shell {

inline constexpr const char* kMsgWebSiteLaunchFailed =
    "Unable to launch the specified web site. You must have a functional Internet connection to access these "
    "web-based resources.";

class TAboutBox : public QDialog {
 public:
  explicit TAboutBox(core::Core& core, QWidget* parent = nullptr);

  // The shell's default action on an address (true when it started).
  std::function<bool(const QString& url)> OpenUrl;
  // The report run of Shift+7; returns the header block.
  std::function<std::string()> BuildReport;

  void WebSiteLinkClick();
  void OneShotTimerTimer();
  void ShiftSevenPressed();

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Copyright;
  QLabel* Comments;
  QLabel* ServicePack;
  QLabel* WebSiteLink;
  QPushButton* OKButton;
  QTimer* OneShotTimer;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadPicture();

  core::Core& core_;
  bool launchPending_ = false;
};

}  // namespace shell
