/*
 * Builds a line edit with two small arrow buttons and steps the number in it. A button click runs
 * step() with 1 or -1, which reads the edit's text, moves the value into low_ to high_ and writes
 * it back; setText() and typing bypass that range.
 */
#include "shell/preferences/number_edit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace shell {

NumberEdit::NumberEdit(int low, int high, QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), up_(new QToolButton(this)), down_(new QToolButton(this)),
      low_(low), high_(high) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  edit_->setMaximumWidth(60);
  row->addWidget(edit_);
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setFixedSize(16, 11);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    arrows->addWidget(b);
  }
  row->addLayout(arrows);
  row->addStretch();
  connect(up_, &QToolButton::clicked, this, [this] { step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
  // Focus given to the whole control lands in the edit, so callers can treat it as one field.
  setFocusProxy(edit_);
}

QString NumberEdit::text() const { return edit_->text(); }

void NumberEdit::setText(const QString& text) { edit_->setText(text); }

void NumberEdit::setAttached(bool attached) {
  attached_ = attached;
  up_->setEnabled(attached);
  down_->setEnabled(attached);
}

// With a range of 5 to 10, an empty edit gives 5 for either arrow (5 - 1 + 1, or 5 + 1 - 1). A
// typed 200 gives 10 for either arrow, since 201 and 199 are both cut to the high end.
void NumberEdit::step(int delta) {
  if (!attached_) return;
  bool ok = false;
  int value = edit_->text().trimmed().toInt(&ok);
  // An edit that holds no number steps from the low end, as the arrows do.
  if (!ok) value = low_ - delta;
  value += delta;
  if (value < low_) value = low_;
  if (value > high_) value = high_;
  edit_->setText(QString::number(value));
}

}  // namespace shell
