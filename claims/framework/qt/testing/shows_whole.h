// Whether an edit shows its whole text as it stands, from its first
// character to its last, without scrolling.
#pragma once

#include <QLineEdit>
#include <QPoint>
#include <QRect>

namespace claims::framework::qt::testing {

inline bool ShowsWholeText(QLineEdit& edit) {
  if (edit.text().isEmpty()) return true;
  const int cursor = edit.cursorPosition();
  edit.setCursorPosition(0);
  edit.repaint();  // the edit scrolls its text to the cursor as it paints
  // The character under the right edge of the text area is past the last.
  const QRect area = edit.contentsRect();
  const bool whole = edit.cursorPositionAt(QPoint(area.right() - 2, area.center().y())) >= edit.text().size();
  edit.setCursorPosition(cursor);
  edit.repaint();
  return whole;
}

}  // namespace claims::framework::qt::testing
