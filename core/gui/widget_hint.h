// Hints in the "short|long" form: the short part is the tool tip, the long
// part the status text.
#pragma once

#include <QString>
#include <QWidget>

namespace core::gui {

inline void setHint(QWidget* widget, const QString& hint) {
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    widget->setProperty("Hint", hint);
    widget->setToolTip(bar < 0 ? hint : hint.left(bar));
    widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

}  // namespace core::gui
