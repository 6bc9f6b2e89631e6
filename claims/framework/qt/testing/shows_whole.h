// Whether an edit shows its whole text as it stands, from its first
// character to its last, without scrolling.
#pragma once

#include <QLineEdit>
#include <QPoint>
#include <QRect>

#include <initializer_list>
#include <string>
#include <vector>

#include "claims/framework/qt/qt_form_view.h"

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

// Each of the form's edits that shows no text or not all of it, with the
// text it holds ("PatAddr1 \"1200 OAK LANE\"").
inline std::vector<std::string> EditsNotShownWhole(const QtFormView& view, std::initializer_list<const char*> edits) {
  std::vector<std::string> cut;
  for (const char* control : edits) {
    auto* edit = qobject_cast<QLineEdit*>(view.widget(control));
    if (!edit || edit->text().isEmpty() || !ShowsWholeText(*edit))
      cut.push_back(std::string(control) + " \"" + (edit ? edit->text().toStdString() : "") + "\"");
  }
  return cut;
}

}  // namespace claims::framework::qt::testing
