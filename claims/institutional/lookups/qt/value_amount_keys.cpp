#include "claims/institutional/lookups/qt/value_amount_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>
#include <string>

#include "claims/framework/qt/qt_form_view.h"
#include "claims/institutional/lookups/code_rows.h"

namespace claims::institutional::lookups::qt {
namespace {

class AmountKeys : public QObject {
 public:
  AmountKeys(QWidget* control, std::string name, CodeRowHandlers& rows)
      : QObject(control), name_(std::move(name)), rows_(rows) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const QString text = static_cast<QKeyEvent*>(event)->text();
      if (text.size() == 1 && text[0].unicode() < 0x80)
        rows_.ValueAmtKeyPress(name_, static_cast<char>(text[0].unicode()));
    }
    return false;
  }

 private:
  std::string name_;
  CodeRowHandlers& rows_;
};

}  // namespace

void AttachValueAmountKeys(framework::qt::QtFormView& view, const framework::ControlTable& table,
                           CodeRowHandlers& rows) {
  for (const framework::ControlSpec& spec : table.controls()) {
    if (!spec.name.starts_with("ValueAmt")) continue;
    if (QWidget* w = view.widget(spec.name)) w->installEventFilter(new AmountKeys(w, spec.name, rows));
  }
}

}  // namespace claims::institutional::lookups::qt
