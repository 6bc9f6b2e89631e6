// The ClaimHostForm an edit cycle keeps for a Qt form window: the window's
// form logic does the work, the window says whether it shows. Window has
// logic(), a ClaimHostForm.
#pragma once

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLayout>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

#include "claims/framework/cycle/claim_host_form.h"

namespace claims::framework::qt {

// Centred in the screen's work area when it fits, else filling it less 8
// pixels in each direction.
inline void PlaceInWorkArea(QWidget& window) {
  QScreen* screen = window.screen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  if (area.width() >= window.width() && area.height() >= window.height())
    window.move(area.x() + (area.width() - window.width()) / 2, area.y() + (area.height() - window.height()) / 2);
  else
    window.setGeometry(area.x(), area.y(), area.width() - 8, area.height() - 8);
}

// A scroll area that keeps its widget's whole width: the window is as wide
// as the pages and only their height scrolls (pages laid out wider than the
// area would otherwise need a sideways scroll as well). Its minimum follows
// the widget's as the shown pages change.
class WholeWidthScrollArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  QSize minimumSizeHint() const override {
    QSize size = QScrollArea::minimumSizeHint();
    if (widget()) size.setWidth(std::max(size.width(), widthOf(widget()->minimumSizeHint())));
    return size;
  }
  // The pages whole: a scroll area asks for little.
  QSize sizeHint() const override {
    if (!widget()) return QScrollArea::sizeHint();
    const QSize pages = widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
    return {widthOf(pages), pages.height() + 2 * frameWidth()};
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::event(event);
  }

 private:
  int widthOf(QSize pages) const {
    const int width = std::max(pages.width(), widget()->minimumWidth());
    return width + verticalScrollBar()->sizeHint().width() + 2 * frameWidth();
  }
};

// How the pages of a scroll area take the window's width.
enum class PagesWidth {
  scrolls,  // a narrow window scrolls them sideways too
  whole,    // the window keeps their whole width; only their height scrolls
};

// The widget (a form's page control) put in a scroll area in its place in its
// parent's layout: a screen smaller than the pages scrolls them, and what
// lies beside them (the buttons below) stays in view; the focused control
// is scrolled into view.
inline QScrollArea* ScrollInPlace(QWidget* widget, PagesWidth width = PagesWidth::scrolls) {
  QWidget* parent = widget ? widget->parentWidget() : nullptr;
  if (!parent || !parent->layout()) return nullptr;
  QScrollArea* area = width == PagesWidth::whole ? new WholeWidthScrollArea(parent) : new QScrollArea(parent);
  if (width == PagesWidth::whole) area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setObjectName(widget->objectName() + QStringLiteral("Area"));
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  area->setFocusPolicy(Qt::NoFocus);  // the focus stays with the form's controls
  QLayoutItem* replaced = parent->layout()->replaceWidget(widget, area);
  if (!replaced) {
    delete area;
    return nullptr;
  }
  delete replaced;
  area->setWidget(widget);
  // A control the focus reaches (by Tab or by the form's own jumps) is
  // scrolled into view, once the handlers of the move have laid the window
  // out again (a message line below the pages may have grown).
  QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget*, QWidget* now) {
    if (!now || !area->widget() || !area->widget()->isAncestorOf(now)) return;
    area->ensureWidgetVisible(now);
    QTimer::singleShot(0, area, [area, control = QPointer<QWidget>(now)] {
      if (control && control->hasFocus() && area->widget() && area->widget()->isAncestorOf(control))
        area->ensureWidgetVisible(control);
    });
  });
  return area;
}

// The window's size with the pages in the area shown whole: a scroll area
// asks its layout for little, so a large screen still gets the pages whole.
inline QSize SizeWithPagesWhole(const QWidget& window, const QScrollArea* area) {
  QSize size = window.sizeHint();
  if (area && area->widget()) size += (area->widget()->sizeHint() - area->sizeHint()).expandedTo(QSize(0, 0));
  return size;
}

// The form's modal loop, placed as above; a window already shown is left
// alone. A window whose pages scroll in place grows to show them whole where
// the screen has room for them.
inline void RunModalInWorkArea(QDialog& window) {
  if (window.isVisible()) return;
  if (const auto* pages = window.findChild<QScrollArea*>(QStringLiteral("PageControl1Area")))
    window.resize(window.size().expandedTo(SizeWithPagesWhole(window, pages)));
  PlaceInWorkArea(window);
  window.exec();
}

// Ends the modal loop once; closing is the window's mark that its close
// event must not ask the form again.
inline void EndModal(QDialog& window, bool& closing) {
  if (!window.isVisible() || closing) return;
  closing = true;
  window.done(QDialog::Accepted);
  closing = false;
}

// The window's close (title bar, Alt+F4): the form's close query decides,
// unless the form is ending the modal loop itself.
template <class Logic>
void CloseByForm(QCloseEvent& event, bool closing, Logic& logic) {
  if (!closing && !logic.FormCloseQuery()) {
    event.ignore();
    return;
  }
  if (!closing) logic.FormClose();
  event.accept();
}

template <class Window>
class WindowHost : public ClaimHostForm {
 public:
  template <class... Args>
  explicit WindowHost(Args&&... args) : window_(std::forward<Args>(args)...) {}
  bool InitializeForm(ClaimSession& s) override { return window_.logic().InitializeForm(s); }
  void ShowModal(ClaimSession& s) override { window_.logic().ShowModal(s); }
  void SaveSilently(ClaimSession& s) override { window_.logic().SaveSilently(s); }
  ClaimValidationOutcome ValidationOutcome() const override { return logic().ValidationOutcome(); }
  void UnInitializeForm(ClaimSession& s, bool keep) override { window_.logic().UnInitializeForm(s, keep); }
  void ReleaseRunTables() override { window_.logic().ReleaseRunTables(); }
  bool IsVisible() const override { return window_.isVisible(); }
  bool HasUnsavedChanges() const override { return logic().HasUnsavedChanges(); }
  void SetCancelRunVisible(bool visible) override { window_.logic().SetCancelRunVisible(visible); }
  void RequestClose() override { window_.logic().RequestClose(); }
  Window& window() { return window_; }

 private:
  const ClaimHostForm& logic() const { return const_cast<Window&>(window_).logic(); }
  Window window_;
};

}  // namespace claims::framework::qt
