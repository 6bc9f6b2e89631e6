// Whether a grid's heading stands over the first cell of its column in a
// shown form: for the form tests of the grids' headings.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <string>

#include "claims/framework/qt/qt_form_view.h"

namespace claims::framework::qt::testing {

// What is wrong with the heading ("" when nothing): missing, hidden or of
// another caption ("<heading> missing"), or not above the cell and across
// part of it ("<heading> not over <cell>").
inline std::string HeadingOverCellProblem(QWidget& window, const QtFormView& view, const std::string& heading,
                                          const std::string& cell, const std::string& caption) {
  QWidget* h = view.widget(heading);
  QWidget* c = view.widget(cell);
  if (!h || !c || !h->isVisible() || !c->isVisible() || view.value(heading) != caption) return heading + " missing";
  const QRect head(h->mapTo(&window, QPoint(0, 0)), h->size());
  const QRect first(c->mapTo(&window, QPoint(0, 0)), c->size());
  if (head.bottom() > first.top() || head.right() < first.left() || head.left() > first.right())
    return heading + " not over " + cell;
  return {};
}

}  // namespace claims::framework::qt::testing
