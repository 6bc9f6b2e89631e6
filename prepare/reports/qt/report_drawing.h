// The drawing helpers of the run reports on the report layer: positions in
// design pixels (96 to the inch) from the left margin, Courier New text,
// labels and computed texts, and the shared preview and printing of a laid
// out report on the claim type's report printer.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <string>
#include <utility>

#include "platform/qttext/qttext.h"
#include "platform/reports/report.h"

namespace prepare::reports::qt::drawing {

inline constexpr double kPt = 0.75;
inline constexpr double kLine = 16;  // one text line

inline QRectF Px(double x, double y, double w, double h = kLine) {
  return QRectF(x * kPt, y * kPt, w * kPt, h * kPt);
}
inline QPointF PxPoint(double x, double y) { return QPointF(x * kPt, y * kPt); }
inline constexpr double H(double px) { return px * kPt; }

inline QFont Courier(int points = 10, bool bold = false) {
  QFont f(QStringLiteral("Courier New"));
  f.setStyleHint(QFont::TypeWriter);
  f.setPointSize(points);
  f.setBold(bold);
  return f;
}

inline QString Q(const std::string& text) { return platform::fromAnsi(text); }

inline void Label(platform::reports::Band& band, double x, double y, double w, const char* text, bool bold = false,
                  Qt::Alignment align = Qt::AlignLeft) {
  band.addLabel(Px(x, y, w), QString::fromLatin1(text)).withFont(Courier(10, bold)).align(align | Qt::AlignTop);
}

inline void Text(platform::reports::Band& band, double x, double y, double w, std::function<std::string()> text,
                 bool bold = false, Qt::Alignment align = Qt::AlignLeft) {
  band.addExpression(Px(x, y, w), [text = std::move(text)](const platform::reports::DataSource&) {
        return Q(text());
      })
      .withFont(Courier(10, bold))
      .align(align | Qt::AlignTop);
}

}  // namespace prepare::reports::qt::drawing

namespace prepare::reports::qt {

// Prints on the claim type's report printer (the default when that one is
// not installed); through the hooks' Print when set.
bool PrintLaidOutReport(platform::reports::Report& report, bool institutional);
// The default-printer check (its message shown), then the shared preview
// window until it closes, the portrait geometry restored and saved around it.
// open lays the report out; False when the check fails or open throws.
bool PreviewLaidOutReport(bool institutional, const std::function<platform::reports::Report&()>& open);

}  // namespace prepare::reports::qt
