// Joins the line attachment pages, their triggers and values, and the DME
// certificate frame to the professional claim form: the form's hooks, the
// line and lookup handlers' neighbours, and the save's certificate controls
// and pending writes.
#pragma once

#include <memory>

#include "claims/framework/control_table.h"
#include "claims/professional/attachments/attachment_triggers.h"
#include "claims/professional/attachments/attachment_values.h"
#include "claims/professional/attachments/line_page_tabs.h"
#include "claims/professional/dmeframe/dme_frame.h"
#include "claims/professional/form/professional_form_context.h"

namespace claims::professional::save {
class ProfessionalClaimSave;
}

namespace claims::professional::attachments {

struct ProfessionalAttachments {
  ProfessionalAttachments(form::ProfessionalFormContext& form, const framework::ControlTable& table,
                          const core::Settings& settings);

  form::ProfessionalFormContext& form;
  const framework::ControlTable& table;
  const core::Settings& settings;
  AttachmentState state;
  AttachmentTriggerEvaluation triggers;
  AttachmentValues values;
  LinePageTabs tabs;
  // Made on first use, kept until the form goes.
  std::unique_ptr<dmeframe::TFrameDmepos> dme;
  // The window's parts the frame gets when it is made (empty headless).
  dmeframe::DmeFrameWindow dmeWindow;

  dmeframe::TFrameDmepos* CreateDmeFrame();
};

// The attachments of a form (nullptr before registration).
ProfessionalAttachments* RegisteredAttachments(const form::ProfessionalFormContext& form);

ProfessionalAttachments& RegisterProfessionalAttachments(form::ProfessionalFormContext& form,
                                                         const framework::ControlTable& table,
                                                         const core::Settings& settings,
                                                         save::ProfessionalClaimSave* save);

}  // namespace claims::professional::attachments
