// The drawing helpers of the response reports laid out in code: positions
// in design pixels (96 to the inch) from the band's left edge, fixed-pitch
// Courier New text, and the program's texts as Qt strings.
#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

#include <string>

#include "platform/qttext/qttext.h"

namespace responses::reports::qt::design {

inline constexpr double kPt = 0.75;
inline constexpr double kWidth = 672;  // a band's printed width
inline constexpr double kLine = 16;    // one text line

inline QRectF Px(double x, double y, double w, double h = kLine) {
  return QRectF(x * kPt, y * kPt, w * kPt, h * kPt);
}

inline QFont Courier(double points = 10, bool bold = false) {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  f.setPointSizeF(points);
  f.setBold(bold);
  return f;
}

inline QString Q(const std::string& text) { return platform::fromAnsi(text); }

}  // namespace responses::reports::qt::design
