// Attaches the payer panel and header field handlers to an institutional
// claim form and fills the payer fill and clear hooks of its context. The
// form keeps the returned object for as long as the context lives.
#pragma once

#include <memory>

#include "claims/institutional/header/header_access.h"
#include "claims/institutional/header/header_field_handlers.h"
#include "claims/institutional/header/payer_panel.h"

namespace claims::institutional::header {

struct HeaderHandlers {
  HeaderHandlers(form::InstitutionalFormContext& context, const framework::ControlTable& controls,
                 HeaderSeams seams)
      : access(context, controls, std::move(seams)) {}
  HeaderHandlers(const HeaderHandlers&) = delete;
  HeaderHandlers& operator=(const HeaderHandlers&) = delete;

  HeaderAccess access;
  PayerPanel payers{access};
  HeaderFieldHandlers fields{access};
};

// The controls are the form's control table: the handlers find the payer
// panel by its tag groups and bind stores through it.
std::unique_ptr<HeaderHandlers> RegisterHeaderHandlers(form::InstitutionalFormContext& context,
                                                       const framework::ControlTable& controls,
                                                       HeaderSeams seams = {});

}  // namespace claims::institutional::header
