#include "claims/framework/qt/document_window.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <exception>

#include "claims/framework/qt/form_focus.h"
#include "claims/framework/qt/qt_form_view.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"
#include "core/settings.h"
#include "edits/forms/edit_error_list.h"

namespace claims::framework::qt {

namespace {

constexpr int kFlashMs = 500;

QTimer* FlashTimer(QObject& owner, const char* name) {
  auto* t = new QTimer(&owner);
  t->setObjectName(QString::fromLatin1(name));
  t->setInterval(kFlashMs);
  return t;
}

}  // namespace

DocumentWindow::DocumentWindow(QWidget* parent)
    : QDialog(parent),
      flashPopupTimer_(FlashTimer(*this, "FlashPopupTimer")),
      flashErrorTimer_(FlashTimer(*this, "FlashErrorTimer")) {}

void DocumentWindow::AttachForm(DocumentHostForm& form) {
  form_ = &form;
  connect(flashPopupTimer_, &QTimer::timeout, this, [this] { form_->FlashPopupTimerTimer(); });
  connect(flashErrorTimer_, &QTimer::timeout, this, [this] { form_->FlashErrorTimerTimer(); });
}

void DocumentWindow::ConnectControlEvents(const ControlTable& table, QtFormView& view, FormFocus& focus,
                                          bool comboBoxes) {
  for (const ControlSpec& spec : table.controls()) {
    QWidget* w = view.widget(spec.name);
    if (!w) continue;
    const std::string name = spec.name;
    if ((comboBoxes && spec.cls == ControlClass::ComboBox) || IsDataClass(spec.cls)) {
      focus.setHandlers(w, [this, name] { form_->ControlEvent(name, ControlEvent::Enter); },
                        [this, name] { form_->ControlEvent(name, ControlEvent::Exit); });
      if (auto* e = qobject_cast<QLineEdit*>(w))
        connect(e, &QLineEdit::textEdited, this, [this, name] { form_->ControlEvent(name, ControlEvent::Change); });
    } else if (auto* b = qobject_cast<QPushButton*>(w)) {
      b->setAutoDefault(false);
      connect(b, &QPushButton::clicked, this, [this, name] { form_->ControlEvent(name, ControlEvent::Click); });
    }
  }
}

void DocumentWindow::ConnectDocumentPorts(DocumentPorts& p, const QtFormView& view) {
  p.setClipboardText = [](const std::string& text) { QApplication::clipboard()->setText(QString::fromStdString(text)); };
  p.shouldAutoTab = [&view](std::string_view control) {
    QWidget* w = view.widget(control);
    return w && core::gui::ShouldAutoTab(w);
  };
  p.popupControls = [&view] {
    std::vector<std::string> out;
    for (const auto& [name, w] : view.built().controls)
      if (QMenu* m = core::gui::PopupMenuOf(w); m && m != core::gui::EditPopupMenu()) out.push_back(name);
    return out;
  };
  p.runPopupTimer = [this](bool on) { on ? flashPopupTimer_->start() : flashPopupTimer_->stop(); };
  p.runErrorTimer = [this](bool on) { on ? flashErrorTimer_->start() : flashErrorTimer_->stop(); };
  p.showEditErrorList = [this](const edits::TEditValidationList& list) { return edits::ShowEditErrorList(list, this); };
}

void DocumentWindow::FinishWindow(const core::Settings& settings, QtFormView& view) {
  if (auto* save = qobject_cast<QPushButton*>(view.widget("BtnSave")); save && settings.EnterKeySavesClaim)
    save->setDefault(true);
  try {
    core::gui::ApplyFieldHints(this);
  } catch (const std::exception&) {
    // Without the hint table the form shows no hints; it still opens.
  }
  if (!settings.ShowClaimFormControlHints)
    for (QWidget* w : findChildren<QWidget*>()) w->setToolTip(QString());
}

void DocumentWindow::StopTimers() {
  flashPopupTimer_->stop();
  flashErrorTimer_->stop();
}

void DocumentWindow::closeEvent(QCloseEvent* event) { CloseByForm(*event, closing_, *form_); }

void PopupOnReachableControl(QWidget* control, QMenu* menu, const QPoint& at) {
  if (!control->isVisible() || !control->isEnabled()) return;
  control->setFocus();
  if (QApplication::focusWidget() == control) core::gui::ShowPopupMenu(control, menu, at);
}

bool PopupOwnLookupMenu(QWidget* w) {
  QMenu* menu = w ? core::gui::PopupMenuOf(w) : nullptr;
  if (!menu || menu == core::gui::EditPopupMenu() || menu->isEmpty()) return false;
  menu->popup(w->mapToGlobal(QPoint(w->width() / 2, w->height())));
  return true;
}

bool FrameInGroupBox(QWidget* panel, const QString& caption) {
  auto* grid = panel && panel->parentWidget() ? qobject_cast<QGridLayout*>(panel->parentWidget()->layout()) : nullptr;
  const int index = grid ? grid->indexOf(panel) : -1;
  if (index < 0) return false;
  int row = 0, column = 0, rows = 1, columns = 1;
  grid->getItemPosition(index, &row, &column, &rows, &columns);
  auto* box = new QGroupBox(caption);
  box->setObjectName(panel->objectName() + QStringLiteral("Box"));
  grid->removeWidget(panel);
  auto* inside = new QGridLayout(box);
  inside->setContentsMargins(4, 4, 4, 4);
  inside->addWidget(panel, 0, 0);
  grid->addWidget(box, row, column, rows, columns);
  return true;
}

}  // namespace claims::framework::qt
