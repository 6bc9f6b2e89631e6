#include "attachments/medical/qt/esrd_grid_widgets.h"

#include <QAbstractButton>
#include <QWidget>

namespace attachments::medical::qt {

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
  for (const Button& b : {Button{"BtnLabTestLinesUp", true, GridStep::Up},
                          Button{"BtnLabTestLinesPageUp", true, GridStep::PageUp},
                          Button{"BtnLabTestLinesPageDown", true, GridStep::PageDown},
                          Button{"BtnLabTestLinesDown", true, GridStep::Down},
                          Button{"BtnMedDocLinesLeft", false, GridStep::Up},
                          Button{"BtnMedDocLinesPageLeft", false, GridStep::PageUp},
                          Button{"BtnMedDocLinesPageRight", false, GridStep::PageDown},
                          Button{"BtnMedDocLinesRight", false, GridStep::Down}}) {
    auto* button = qobject_cast<QAbstractButton*>(view.widget(b.name));
    if (!button) continue;
    // No tab stop: the buttons are reached by mouse and by the grid keys.
    button->setFocusPolicy(Qt::ClickFocus);
    QObject::connect(button, &QAbstractButton::clicked, button, [&grids, b] {
      if (b.lab)
        grids.BtnLabTestLinesClick(b.step);
      else
        grids.BtnMedDocLinesClick(b.step);
    });
  }
  for (const claims::framework::ControlSpec& c : table.controls()) {
    if (c.linkedField.rfind("ML_", 0) != 0) continue;
    QWidget* w = view.widget(c.name);
    if (!w) continue;
    const bool lab = c.parent == "grpEsrdLabTests";
    focus.setHandlers(w, {}, [&grids, lab, name = c.name] {
      if (lab)
        grids.EsrdLabTestOnExit(name);
      else
        grids.EsrdMedDocOnExit(name);
    });
  }
}

}  // namespace attachments::medical::qt
