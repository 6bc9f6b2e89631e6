// The Qt side of the line attachment pages and the DME frame: the page
// changes the user makes on PageControlLines and PageControlCMN reach their
// handlers, the certificate-type menu opens on CmnCertType, and the question
// labels wrap. The certificate's page control sits in the frame widget
// "FrameDmepos", which takes its own field hints, hint switch, scaling and
// menus.
#pragma once

#include "claims/framework/qt/qt_form_view.h"
#include "claims/professional/form/professional_form_context.h"

namespace claims::professional::attachments::qt {

void InstallAttachmentWidgets(framework::qt::QtFormView& view, form::ProfessionalFormContext& form);

inline constexpr const char* kDmeFrameWidget = "FrameDmepos";
// The frame widget (nullptr before InstallAttachmentWidgets).
QWidget* DmeFrameWidget(framework::qt::QtFormView& view);

}  // namespace claims::professional::attachments::qt
