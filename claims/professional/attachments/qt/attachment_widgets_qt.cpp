#include "claims/professional/attachments/qt/attachment_widgets_qt.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <exception>

#include "claims/professional/attachments/register_attachments.h"
#include "claims/professional/dmeframe/cmn_forms.h"
#include "claims/professional/dmeframe/cmn_question_pages.h"
#include "core/gui/form_controls.h"
#include "core/gui/lookup_menus.h"

namespace claims::professional::attachments::qt {

namespace {

// Calls changing before a page the user picks and change after it; a page
// the program brings to the front runs neither.
void HookUserPageChange(QTabWidget* pages, std::function<void()> changing, std::function<void()> change) {
  if (!pages) return;
  auto picked = std::make_shared<bool>(false);
  QObject::connect(pages, &QTabWidget::tabBarClicked, pages, [pages, picked, changing](int index) {
    if (index < 0 || index == pages->currentIndex()) return;
    *picked = true;
    changing();
  });
  QObject::connect(pages, &QTabWidget::currentChanged, pages, [picked, change](int) {
    if (!*picked) return;
    *picked = false;
    change();
  });
}

// Keeps the fly-over hints of a frame's widgets from showing while off.
class HintSwitch : public QObject {
 public:
  explicit HintSwitch(QWidget* frame) : QObject(frame), frame_(frame) {}
  void set(bool on) {
    on_ = on;
    if (on || watching_) return;
    for (QWidget* w : frame_->findChildren<QWidget*>()) w->installEventFilter(this);
    watching_ = true;
  }
  bool eventFilter(QObject*, QEvent* e) override { return !on_ && e->type() == QEvent::ToolTip; }

 private:
  QWidget* frame_;
  bool on_ = true, watching_ = false;
};

// Puts the certificate's page control into its frame widget, in the place
// it had on the CMN attachment page.
QWidget* WrapDmeFrame(framework::qt::QtFormView& view) {
  auto* pages = qobject_cast<QTabWidget*>(view.widget(dmeframe::kCmnPageControl));
  QWidget* page = pages ? pages->parentWidget() : nullptr;
  if (!page) return nullptr;
  auto* frame = new QWidget(page);
  frame->setObjectName(QString::fromLatin1(kDmeFrameWidget));
  if (QLayout* outer = page->layout()) delete outer->replaceWidget(pages, frame);
  auto* inner = new QGridLayout(frame);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->addWidget(pages, 0, 0);
  return frame;
}

}  // namespace

QWidget* DmeFrameWidget(framework::qt::QtFormView& view) {
  QWidget* pages = view.widget(dmeframe::kCmnPageControl);
  QWidget* frame = pages ? pages->parentWidget() : nullptr;
  return frame && frame->objectName() == QLatin1String(kDmeFrameWidget) ? frame : nullptr;
}

void InstallAttachmentWidgets(framework::qt::QtFormView& view, form::ProfessionalFormContext& form) {
  ProfessionalAttachments* a = RegisteredAttachments(form);
  if (!a) return;
  if (QWidget* frame = WrapDmeFrame(view)) {
    // Off 96 pixels per inch the frame's least size grows with the screen.
    if (const QScreen* screen = frame->screen(); screen && static_cast<int>(screen->logicalDotsPerInch() + 0.5) != 96)
      core::gui::ScaleFormConstraints(frame);
    auto* hints = new HintSwitch(frame);
    a->dmeWindow.applyFieldHints = [frame] {
      try {
        core::gui::ApplyFieldHints(frame);
      } catch (const std::exception&) {
        // Without the hint table the frame shows no hints.
      }
    };
    a->dmeWindow.showHints = [hints](bool on) { hints->set(on); };
    a->dmeWindow.releaseMenus = [frame] { core::gui::FreeLookupPopupMenus(frame); };
  }
  HookUserPageChange(
      qobject_cast<QTabWidget*>(view.widget(kLinePageControl)), [a] { a->tabs.PageControlLinesChanging(); },
      [a] { a->tabs.PageControlLinesChange(); });
  HookUserPageChange(
      qobject_cast<QTabWidget*>(view.widget(dmeframe::kCmnPageControl)),
      [a] {
        if (a->dme) a->dme->PageControlCMNChanging();
      },
      [a, &form] {
        if (a->dme) a->dme->PageControlCMNChange();
        form.guards.switchingPage = false;
      });
  for (const dmeframe::CmnQuestionPage& p : dmeframe::CmnQuestionPages()) {
    for (const dmeframe::CmnQuestion& q : p.questions) {
      if (auto* label = qobject_cast<QLabel*>(view.widget("lbl" + q.control))) label->setWordWrap(true);
      // A one-character answer takes a short box, so that the questions
      // keep the width of the page.
      QWidget* answer = view.widget(q.control);
      if (answer && q.input != dmeframe::AnswerInput::Shown && q.input != dmeframe::AnswerInput::Date &&
          q.input != dmeframe::AnswerInput::Zip)
        answer->setMaximumWidth(answer->fontMetrics().horizontalAdvance(QLatin1Char('W')) * (q.length + 2) + 8);
    }
    for (const dmeframe::CmnNote& n : p.notes)
      if (auto* label = qobject_cast<QLabel*>(view.widget(n.name))) label->setWordWrap(true);
    // The questions from the top of the page, the text columns taking the width.
    if (QWidget* box = view.widget(dmeframe::ScrollBoxOfPage(p.page)))
      if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        grid->setRowStretch(grid->rowCount(), 1);
        for (int column = 1; column <= 4; ++column) grid->setColumnStretch(column, 1);
      }
  }
  if (QWidget* certType = view.widget("CmnCertType")) {
    certType->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(certType, &QWidget::customContextMenuRequested, certType, [a, certType](const QPoint& at) {
      if (!a->dme) return;
      QMenu menu(certType);
      for (const std::string& caption : a->dme->menu()) menu.addAction(QString::fromStdString(caption));
      if (QAction* picked = menu.exec(certType->mapToGlobal(at)))
        a->dme->CmnFormMenuItemClick(picked->text().toStdString());
    });
  }
}

}  // namespace claims::professional::attachments::qt
