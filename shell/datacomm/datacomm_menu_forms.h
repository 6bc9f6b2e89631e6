// The windows behind ShowDataCommMenu and ShowAnsi835Menu, open for tests.
#pragma once

#include <QDialog>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

#include "core/datacomm_file.h"
#include "shell/configuration/launch_menus.h"

class QLabel;
class QTabWidget;
class QTimer;

namespace core {
class Core;
}

namespace shell {

// A push button whose caption wraps onto several lines. Tag: the slot number
// of a launch button (0 for a placeholder).
class TRwtButton : public QPushButton {
 public:
  explicit TRwtButton(QWidget* parent = nullptr);
  void SetCaption(const QString& caption);
  // As set, "&" included.
  const QString& Caption() const { return caption_; }
  int Tag = 0;

 private:
  QLabel* label_;
  QString caption_;
};

class TfrmDataCMenu : public QDialog {
 public:
  // `sources` finds the submitter and connection records of the parameter
  // files. "Edit Configuration" runs `editConfiguration` (the Preferences
  // dialog on its Data Comm page when none is given).
  TfrmDataCMenu(core::Core& core, core::DataCommSources sources, QWidget* parent = nullptr,
                std::function<void()> editConfiguration = {});

  void RefreshLaunchButtons();
  void LaunchDataCommSlot(TRwtButton& button);
  void BtnConfigClick();
  bool Busy() const { return busy_; }
  // What a launch did last (Ignored while busy or for a placeholder).
  configuration::LaunchOutcome LastOutcome() const { return lastOutcome_; }

  const configuration::DataCommMenuLayout& Layout() const { return layout_; }
  std::vector<TRwtButton*> LaunchButtons() const { return buttons_; }

  QWidget* pnlButtons;
  QTabWidget* PageControlButtons;  // only when the buttons stand on sheets
  QPushButton* BtnConfig;
  QPushButton* BtnClose;
  QTimer* WaitTimer;

 protected:
  void done(int result) override;

 private:
  void startBusy();

  core::Core& core_;
  core::DataCommSources sources_;
  std::function<void()> editConfiguration_;
  configuration::DataCommMenuLayout layout_;
  std::vector<TRwtButton*> buttons_;
  bool busy_ = false;
  configuration::LaunchOutcome lastOutcome_ = configuration::LaunchOutcome::Ignored;
};

class TfrmANSI : public QDialog {
 public:
  explicit TfrmANSI(core::Core& core, QWidget* parent = nullptr);

  void cmdUB92Click() { launch(true); }
  void cmd1500Click() { launch(false); }
  bool Busy() const { return busy_; }

  QPushButton* cmdUB92;
  QPushButton* cmd1500;
  QPushButton* BtnClose;
  QTimer* WaitTimer;

 private:
  void launch(bool institutional);

  core::Core& core_;
  bool busy_ = false;
};

}  // namespace shell
