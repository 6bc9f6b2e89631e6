// What a form's number and phone edits show of a value as wide as their
// field: each shown page in turn, the controls whose value does not fit.
#pragma once

#include <QApplication>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <string>
#include <vector>

#include "claims/framework/control_table.h"
#include "claims/framework/qt/qt_form_view.h"
#include "dbaccess/controls/cb_typed_edits.h"

namespace claims::framework::qt::testing {

// The number and phone edits of the table whose widest value is not shown
// whole (each shown on its pages; controls on hidden pages are skipped).
inline std::vector<std::string> EditsTooNarrowForTheirValues(QtFormView& view, const ControlTable& table) {
  std::vector<std::string> narrow;
  for (const ControlSpec& spec : table.controls()) {
    auto* e = dynamic_cast<dbaccess::TCBEdit*>(view.widget(spec.name));
    auto* number = dynamic_cast<dbaccess::TCBNumEdit*>(e);
    auto* phone = dynamic_cast<dbaccess::TCBPhoneEdit*>(e);
    if (!number && !phone) continue;
    for (QWidget* p = e; p; p = p->parentWidget())
      if (auto* tabs = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
          tabs && tabs->indexOf(p) >= 0)
        tabs->setCurrentWidget(p);
    QApplication::processEvents();
    if (!e->isVisible()) continue;
    const QString widest =
        number ? QString(number->Length(), QLatin1Char('9')) : QStringLiteral("(999) 999-9999");
    QStyleOptionFrame option;
    option.initFrom(e);
    const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &option, e);
    // The line edit keeps a margin of two pixels on each side of its text.
    if (e->fontMetrics().horizontalAdvance(widest) + 4 > contents.width()) narrow.push_back(spec.name);
  }
  return narrow;
}

}  // namespace claims::framework::qt::testing
