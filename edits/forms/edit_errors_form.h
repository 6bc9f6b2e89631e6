// TfrmEditErrors: the modal list of a form's edit errors, one line per
// message with its fatal or informational icon; a double click picks the
// line whose control the form then goes to, Ctrl+C copies the list.
#pragma once

#include <QDialog>

#include <vector>

#include "edits/error_list_text.h"
#include "edits/validation_list.h"

class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace platform {
class FormEvents;
}

namespace edits {

inline constexpr int kEditErrorsHelpContext = 9;
inline constexpr int kEditErrorsMinWidth = 410;
inline constexpr int kEditErrorsMinHeight = 240;
inline constexpr int kEditErrorItemHeight = 19;

class TfrmEditErrors : public QDialog {
 public:
  explicit TfrmEditErrors(QWidget* parent = nullptr);
  ~TfrmEditErrors() override;

  // One line per message of every entry; the window widens for the longest
  // line and is placed on the screen.
  void FillErrorList(const TEditValidationList& list);
  // After the window closed: the entry of the chosen line, or -1.
  int ChosenEntryIndex() const;
  // The copy of the button and of Ctrl+C; a copy already running is not
  // started again.
  void CopyToClipboard();
  // The item height and minimum size for a screen of that density.
  void ApplyScreenDensity(int pixelsPerInch);

  const std::vector<EditErrorLine>& Lines() const { return lines_; }

  QFrame* PanelBottom;
  QLabel* ImageFatalLegend;
  QLabel* lblFatalLegend;
  QLabel* lblDoubleClickHint;
  QToolButton* BtnCopyToClipboard;
  QPushButton* BtnClose;
  QLabel* ListImage;
  QLabel* ListImageInfo;
  QFrame* PanelClient;
  QListWidget* EditErrorListBox;

 private:
  class LineDelegate;

  void EditErrorListBoxDblClick();

  std::vector<EditErrorLine> lines_;
  platform::FormEvents* events_;
  LineDelegate* delegate_;
  bool copying_ = false;
};

}  // namespace edits
