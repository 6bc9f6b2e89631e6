/*
 * Paints a line edit in two parts while it lacks the focus: the first seven characters on the base
 * colour, the eighth in a narrow button-coloured box at the right. With the focus, painting is
 * left to the base class, so the user edits one ordinary text. Both focus handlers ask for a
 * repaint, since gaining or losing the focus switches between the two looks.
 */
#include "dbaccess/controls/cb_edit_poa.h"

#include <QFontMetrics>
#include <QPainter>

namespace dbaccess {

namespace {

QString trimRight(QString s) {
    while (!s.isEmpty() && s.back() == QLatin1Char(' ')) s.chop(1);
    return s;
}

}  // namespace

TRwtCBEditPOA::TRwtCBEditPOA(QWidget* parent) : TCBEdit(parent) {}

void TRwtCBEditPOA::paintEvent(QPaintEvent* event) {
    if (hasFocus()) {
        TCBEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QRect r = rect();
    if (hasFrame()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    const QFontMetrics fm(font());
    const int rightWidth = fm.horizontalAdvance(QLatin1Char('W')) + 5;
    const QRect main(r.left(), r.top(), std::max(0, r.width() - rightWidth), r.height());
    const QRect indicator(main.right() + 1, r.top(), rightWidth, r.height());
    const QString t = text();
    const QMargins m = textMargins();
    const int margin = std::max(m.left(), fm.height() / 4);

    p.fillRect(main, palette().color(QPalette::Base));
    p.setPen(isEnabled() ? palette().color(QPalette::Text) : palette().color(QPalette::Disabled, QPalette::Text));
    // A short code is padded with blanks up to the eighth place: "25000  Y" is drawn as "25000"
    // here and as "Y" in the box.
    p.drawText(main.adjusted(margin, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, trimRight(t.left(7)));
    p.fillRect(indicator, palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(indicator.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, trimRight(t.mid(7, 1)));
}

void TRwtCBEditPOA::focusInEvent(QFocusEvent* event) {
    TCBEdit::focusInEvent(event);
    update();
}

void TRwtCBEditPOA::focusOutEvent(QFocusEvent* event) {
    TCBEdit::focusOutEvent(event);
    update();
}

}  // namespace dbaccess
