// The window of a document form the edit cycle hosts: the form's logic with
// the window's modal loop, the two flash timers ticking into it, the
// window's close by the form's close query, Escape left to the form's keys,
// the ports every document form takes from its window, and the common
// steps of building such a window.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <utility>

#include "claims/framework/document_form/document_host_form.h"
#include "claims/framework/qt/window_host.h"

class QMenu;
class QPoint;
class QString;
class QTabWidget;
class QTimer;

namespace core {
class Core;
struct Settings;
}

namespace claims::framework::qt {

class FormFocus;
class QtFormView;

// A document form's logic whose modal loop and its end are the window's.
template <class Form>
class WindowedForm : public Form {
 public:
  template <class... Args>
  WindowedForm(QDialog& window, bool& closing, Args&&... args)
      : Form(std::forward<Args>(args)...), window_(window), closing_(closing) {}

 protected:
  void RunModal() override { RunModalInWorkArea(window_); }
  void CloseWindow() override { EndModal(window_, closing_); }

 private:
  QDialog& window_;
  bool& closing_;
};

class DocumentWindow : public QDialog {
 public:
  explicit DocumentWindow(QWidget* parent = nullptr);

 protected:
  // Once the logic is made: the timers tick into it, the window's close and
  // the control events go to it.
  void AttachForm(DocumentHostForm& form);
  // Focus, text changes and clicks of the table's controls (the data
  // controls, with the combo boxes when asked) and the keys (previewed)
  // handed to the form.
  void ConnectControlEvents(const ControlTable& table, QtFormView& view, FormFocus& focus, bool comboBoxes);
  // A change of page the user starts by a click on a tab: changing before
  // the page goes, changed once the new one shows.
  void ConnectPageClicks(QTabWidget* pages, std::function<void()> changing, std::function<void()> changed);
  // The site's lookup lists on the form's edits; without the lookup table
  // the edits keep their edit menus only.
  void AttachSiteLookupLists(core::Core& core, const std::function<void(QWidget*, QMenu*, const QPoint&)>& popup,
                             const std::function<void(QWidget*, const std::string&)>& pick);
  // PopupEventHook: the menu of the controls whose tag names a lookup kind
  // (not those with a lookup list when keepLists), so that they open their
  // lookup in its place; onRequest, when given, answers their context menu.
  QMenu* HookLookupKinds(const ControlTable& table, const QtFormView& view, bool keepLists,
                         const std::function<void(QWidget*, const std::string&)>& onRequest);
  // The panels of the table: a scroll box's panel scrolls inside it,
  // top-aligned; a captioned panel goes into a group box.
  void FramePanels(const ControlTable& table, const QtFormView& view);
  // The ports every document form takes: the clipboard, the automatic
  // advance, the edits with a lookup menu, the timers, the error list, the
  // audit window and the posted close.
  void ConnectDocumentPorts(DocumentPorts& ports, const QtFormView& view);
  // The last steps: Enter presses Save when the settings say so, the field
  // hints, the hints hidden unless the settings show them, the pages
  // (PageControl1) scrolling in place.
  void FinishWindow(const core::Settings& settings, QtFormView& view);
  void StopTimers();

  void closeEvent(QCloseEvent* event) override;
  // Escape is the form's key (it stops the flashing), not a close.
  void reject() override {}

  QTimer* flashPopupTimer_ = nullptr;
  QTimer* flashErrorTimer_ = nullptr;
  bool closing_ = false;

 private:
  DocumentHostForm* form_ = nullptr;
};

// A menu opens only on a control the user can reach, which takes the focus first.
void PopupOnReachableControl(QWidget* control, QMenu* menu, const QPoint& at);
// F2: the control's own lookup menu below its middle; false when it has none.
bool PopupOwnLookupMenu(QWidget* control);
// The panel in its grid cell goes into a group box with the caption (the
// box named after the panel); false when the panel is in no grid.
bool FrameInGroupBox(QWidget* panel, const QString& caption);

}  // namespace claims::framework::qt
