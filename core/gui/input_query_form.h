// The dialog behind InputQueryDialog, visible to tests.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {

class TfrmInputQuery : public QDialog {
 public:
  // options: the InputQueryDialog bits.
  TfrmInputQuery(const QString& caption, const QString& prompt, const QString& value, int options,
                 QWidget* parent = nullptr);

  QLabel* lblPrompt = nullptr;
  QLineEdit* txtValue = nullptr;
  QPushButton* BtnOK = nullptr;
  QPushButton* BtnCancel = nullptr;
};

}  // namespace core
