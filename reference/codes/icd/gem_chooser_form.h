// The ICD-9 to ICD-10 mapping chooser window over its mapping list: the
// owner-drawn list box (indents, check pictures, code and description
// columns, the focus rectangle), Select and Cancel.
#pragma once

#include <QDialog>
#include <QListWidget>

#include <functional>

#include "reference/codes/icd/gem_mapping_list.h"

class QLabel;
class QPushButton;

namespace reference::codes {

// A list box whose click event also follows the selection moved by keyboard.
class TGEMListBox : public QListWidget {
 public:
  explicit TGEMListBox(QWidget* parent) : QListWidget(parent) {}
  std::function<void(int row)> OnClick;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class TfrmICDGEM : public QDialog {
 public:
  TfrmICDGEM(GEMMappingList& list, QWidget* parent = nullptr);

  TGEMListBox* icdSelListbox;
  QPushButton* BtnSelect;
  QPushButton* BtnClose;
  QLabel* ImageCheckOn;
  QLabel* ImageCheckOff;

  // A click on a line (the tick rule, then the Select button).
  void LineClicked(int line);
  GEMMappingList& List() { return list_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetSelectButton();
  GEMMappingList& list_;
  bool firstActivation_ = true;
};

// Shows the chooser for the options; true when it closed with Select, the
// chosen codes in Results.
bool SelectGEMEquivalentCodes(const TICDGEMSelectionOptions& Options, TICDGEMSelectionResults& Results);

// Process-wide stand-in for showing the chooser modally (tests answer it).
void SetGEMChooserExec(std::function<int(TfrmICDGEM&)> exec);

}  // namespace reference::codes
