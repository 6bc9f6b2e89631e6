// A number in an edit with up and down arrows beside it (an edit with an
// up-down control). The edit keeps whatever was typed: the range is checked
// when the dialog closes, the arrows step within it.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace shell {

class NumberEdit : public QWidget {
 public:
  NumberEdit(int low, int high, QWidget* parent = nullptr);

  QLineEdit* edit() const { return edit_; }
  QString text() const;
  void setText(const QString& text);
  // Detached: the arrows do nothing and are disabled.
  void setAttached(bool attached);
  void step(int delta);

 private:
  QLineEdit* edit_;
  QToolButton* up_;
  QToolButton* down_;
  int low_, high_;
  bool attached_ = true;
};

}  // namespace shell
