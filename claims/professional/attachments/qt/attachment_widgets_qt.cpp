#include "claims/professional/attachments/qt/attachment_widgets_qt.h"

#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

#include "claims/professional/attachments/register_attachments.h"
#include "claims/professional/dmeframe/cmn_forms.h"
#include "claims/professional/dmeframe/cmn_question_pages.h"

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

}  // namespace

void InstallAttachmentWidgets(framework::qt::QtFormView& view, form::ProfessionalFormContext& form) {
  ProfessionalAttachments* a = RegisteredAttachments(form);
  if (!a) return;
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
    for (const dmeframe::CmnQuestion& q : p.questions)
      if (auto* label = qobject_cast<QLabel*>(view.widget("lbl" + q.control))) label->setWordWrap(true);
    for (const dmeframe::CmnNote& n : p.notes)
      if (auto* label = qobject_cast<QLabel*>(view.widget(n.name))) label->setWordWrap(true);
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
