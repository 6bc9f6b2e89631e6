/*
 * Ties the Qt widgets of the ESRD pages to the line grids: it reports where controls lie, forwards
 * button clicks and field exits, and sets edit widths. Widgets are found by their control names,
 * and the code carries on when one is absent. The grid logic itself stays in EsrdLineGrids, which
 * the connected handlers hold by reference, so the grids must outlive the widgets' use of them.
 */
#include "attachments/medical/qt/esrd_grid_widgets.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

#include "attachments/medical/forms/med_form_controls.h"
#include "claims/framework/qt/form_builder.h"
#include "dbaccess/controls/cb_edit.h"

namespace attachments::medical::qt {

// The returned function keeps a reference to the view, which must outlive it. Geometry is read at
// each call, so later layout changes are seen; the box is relative to the widget's parent.
std::function<claims::framework::ControlBox(const claims::framework::ControlSpec&)> WidgetBoxes(
    const claims::framework::qt::QtFormView& view) {
  return [&view](const claims::framework::ControlSpec& spec) {
    const QWidget* w = view.widget(spec.name);
    if (!w) return claims::framework::GridPlaceBox(spec);
    const QRect g = w->geometry();
    return claims::framework::ControlBox{g.left(), g.top(), g.width(), g.height()};
  };
}

void WireEsrdGrids(claims::framework::qt::QtFormView& view, claims::framework::qt::FormFocus& focus,
                   const claims::framework::ControlTable& table, EsrdLineGrids& grids) {
  struct Button {
    const char* name;
    bool lab;
    GridStep step;
  };
  // The medication grid runs sideways, so its left and right buttons map to the same up and down
  // steps as the lab grid's.
  for (const Button& b : {Button{"BtnLabTestLinesUp", true, GridStep::Up},
                          Button{"BtnLabTestLinesPageUp", true, GridStep::PageUp},
                          Button{"BtnLabTestLinesPageDown", true, GridStep::PageDown},
                          Button{"BtnLabTestLinesDown", true, GridStep::Down},
                          Button{"BtnMedDocLinesLeft", false, GridStep::Up},
                          Button{"BtnMedDocLinesPageLeft", false, GridStep::PageUp},
                          Button{"BtnMedDocLinesPageRight", false, GridStep::PageDown},
                          Button{"BtnMedDocLinesRight", false, GridStep::Down}}) {
    // The cast gives null for a missing widget as well as for one that is not a button, so one
    // test covers both.
    auto* button = qobject_cast<QAbstractButton*>(view.widget(b.name));
    if (!button) continue;
    // No tab stop: the buttons are reached by mouse and by the grid keys.
    button->setFocusPolicy(Qt::ClickFocus);
    // The entry b is copied because the list it comes from ends with the loop. The button as
    // context object ends the connection when it is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, button, [&grids, b] {
      if (b.lab)
        grids.BtnLabTestLinesClick(b.step);
      else
        grids.BtnMedDocLinesClick(b.step);
    });
  }
  for (const claims::framework::ControlSpec& c : table.controls()) {
    // A starts-with test: only controls linked to a lines-table field get an exit handler.
    if (c.linkedField.rfind("ML_", 0) != 0) continue;
    QWidget* w = view.widget(c.name);
    if (!w) continue;
    // Any linked control outside this group is treated as a medication field.
    const bool lab = c.parent == "grpEsrdLabTests";
    focus.setHandlers(w, {}, [&grids, lab, name = c.name] {
      if (lab)
        grids.EsrdLabTestOnExit(name);
      else
        grids.EsrdMedDocOnExit(name);
    });
  }
}

namespace {

constexpr int kLongestCode = 6;

// Climbs from the control itself through its parents, so controls nested in groups on a page are
// found too; an unknown parent ends the climb.
bool onEsrdPage(const claims::framework::ControlTable& table, const claims::framework::ControlSpec& spec) {
  for (const claims::framework::ControlSpec* at = &spec; at; at = table.find(at->parent))
    if (at->name == kEsrdGeneralPage || at->name == kEsrdMedicalDocsPage) return true;
  return false;
}

}  // namespace

void SizeEsrdEditsToTheirTexts(const claims::framework::qt::QtFormView& view,
                               const claims::framework::ControlTable& table) {
  for (const claims::framework::ControlSpec& spec : table.controls()) {
    auto* edit = qobject_cast<QLineEdit*>(view.widget(spec.name));
    if (!edit || !onEsrdPage(table, spec)) continue;
    // Typed edits already know their text's width. A code (at most six
    // characters) takes its length in the widest capitals; a longer text at
    // most its length in digits, and scrolls where the screen is short.
    const int length = edit->maxLength();
    if (edit->minimumWidth() > 0) {
      edit->setFixedWidth(edit->minimumWidth());
    } else if (dynamic_cast<const dbaccess::TCBEdit*>(edit) && length > 0 && length < 255) {
      const bool code = length <= kLongestCode;
      // A maximum length of 5 is measured as five W and fixed, 1 is measured as "WW", and 11 as
      // eleven zeros that only cap the width. QLineEdit's default limit of 32767 fails the test
      // above, so such edits keep their layout width.
      const int width = claims::framework::qt::EditWidthForText(
          *edit, QString(std::max(length, 2), QLatin1Char(code ? 'W' : '0')));
      if (code)
        edit->setFixedWidth(width);
      else
        edit->setMaximumWidth(width);
    }
  }
}

}  // namespace attachments::medical::qt
