/*
 * Puts a key filter on the widget of each "ValueAmt" control in the table and passes typed
 * characters to ValueAmtKeyPress with the control's name. The two public overloads differ only in
 * how the filter gets its CodeRowHandlers: one keeps a fixed reference, the other looks them up at
 * each key press. Both capture by reference, so the rows or the context must outlive the filters.
 */
#include "claims/institutional/lookups/qt/value_amount_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "claims/framework/qt/qt_form_view.h"
#include "claims/institutional/lookups/code_rows.h"
#include "claims/institutional/lookups/lookup_registration.h"

namespace claims::institutional::lookups::qt {
namespace {

class AmountKeys : public QObject {
 public:
  AmountKeys(QWidget* control, std::string name, std::function<CodeRowHandlers*()> rows)
      : QObject(control), name_(std::move(name)), rows_(std::move(rows)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const QString text = static_cast<QKeyEvent*>(event)->text();
      CodeRowHandlers* rows = rows_();
      // Keys without text, longer texts and non-ASCII characters are not reported, so the cast to
      // char loses nothing.
      if (rows != nullptr && text.size() == 1 && text[0].unicode() < 0x80)
        rows->ValueAmtKeyPress(name_, static_cast<char>(text[0].unicode()));
    }
    // False lets the key go on to the widget.
    return false;
  }

 private:
  std::string name_;
  std::function<CodeRowHandlers*()> rows_;
};

void Attach(framework::qt::QtFormView& view, const framework::ControlTable& table,
            const std::function<CodeRowHandlers*()>& rows) {
  for (const framework::ControlSpec& spec : table.controls()) {
    if (!spec.name.starts_with("ValueAmt")) continue;
    // The widget is the filter's parent and deletes it.
    if (QWidget* w = view.widget(spec.name)) w->installEventFilter(new AmountKeys(w, spec.name, rows));
  }
}

}  // namespace

void AttachValueAmountKeys(framework::qt::QtFormView& view, const framework::ControlTable& table,
                           CodeRowHandlers& rows) {
  Attach(view, table, [&rows] { return &rows; });
}

void AttachValueAmountKeys(framework::qt::QtFormView& view, const framework::ControlTable& table,
                           const form::InstitutionalFormContext& context) {
  Attach(view, table, [&context]() -> CodeRowHandlers* {
    const std::shared_ptr<InstitutionalLookupHandlers> handlers = LookupHandlersOf(context);
    // Null while no handlers are registered; the filter then reports nothing.
    return handlers ? &handlers->codeRows : nullptr;
  });
}

}  // namespace claims::institutional::lookups::qt
