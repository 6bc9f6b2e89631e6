/*
 * Builds a one-line input dialog in code, sized in dialog units so that it follows the font.
 * InputQueryDialog converts the caller's Windows-1252 value to Qt text, runs the form modally and
 * writes the edited text back only after OK. The option bits are applied while the form is being
 * built, so they cannot change once it is open.
 */
#include "core/gui/input_query_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "core/gui/input_query_form.h"
#include "platform/qttext/qttext.h"
#include "platform/qtgui/one_line_entry.h"

namespace core {

QSize GetAverageCharSize(const QFont& font) {
  static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  const QFontMetrics metrics(font);
  return {metrics.horizontalAdvance(letters) / 52, metrics.height()};
}

TfrmInputQuery::TfrmInputQuery(const QString& caption, const QString& prompt, const QString& value, int options,
                               QWidget* parent)
    : QDialog(parent) {
  setObjectName("frmInputQuery");
  setWindowTitle(caption);
  // Dialog units: a quarter of the average character width, an eighth of its height.
  const QSize chars = GetAverageCharSize(font());
  // Multiplies before dividing to keep the fraction: with a width of 7, hx(38) is 266 / 4 = 66,
  // while dividing first would give 38.
  auto hx = [&](int units) { return units * chars.width() / 4; };
  auto vy = [&](int units) { return units * chars.height() / 8; };

  lblPrompt = new QLabel(prompt, this);
  lblPrompt->setObjectName("lblPrompt");
  lblPrompt->move(hx(8), vy(8));
  lblPrompt->adjustSize();

  txtValue = new QLineEdit(value, this);
  txtValue->setObjectName("txtValue");
  txtValue->setMaxLength(255);
  platform::KeepOneLine(txtValue, (options & kInputQueryUpperCase) != 0 ? platform::LetterCase::Upper
                                                                         : platform::LetterCase::AsTyped);
  txtValue->setGeometry(hx(8), vy(19), hx(164), txtValue->sizeHint().height());
  // The old value starts out selected, so the first key typed replaces it.
  txtValue->selectAll();
  if ((options & kInputQueryPassword) != 0) txtValue->setEchoMode(QLineEdit::Password);
  if ((options & kInputQueryUpperCase) != 0) {
    // textEdited is emitted for the user's edits but not for setText, so the handler does not call
    // itself. setText moves the caret to the end, hence the saved position is restored.
    connect(txtValue, &QLineEdit::textEdited, this, [this](const QString& text) {
      const int cursor = txtValue->cursorPosition();
      txtValue->setText(text.toUpper());
      txtValue->setCursorPosition(cursor);
    });
  }

  BtnOK = new QPushButton(tr("OK"), this);
  BtnOK->setObjectName("BtnOK");
  BtnOK->setDefault(true);
  BtnOK->setGeometry(hx(38), vy(41), hx(50), vy(14));
  connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);

  BtnCancel = new QPushButton(tr("Cancel"), this);
  BtnCancel->setObjectName("BtnCancel");
  BtnCancel->setGeometry(hx(92), vy(41), hx(50), vy(14));
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  setFixedSize(hx(180), vy(63));
  if (const QScreen* screen = QApplication::primaryScreen()) {
    // Uses rect(), so the fixed size has to be set before this.
    move(screen->availableGeometry().center() - rect().center());
  }
  txtValue->setFocus();
}

bool InputQueryDialog(const QString& Caption, const QString& Prompt, std::string& Value, int Options) {
  TfrmInputQuery dialog(Caption, Prompt, platform::fromAnsi(Value), Options);
  // Escape and closing the window also end in a reject, which leaves Value untouched.
  if (dialog.exec() != QDialog::Accepted) return false;
  Value = platform::toAnsi(dialog.txtValue->text());
  return true;
}

}  // namespace core
