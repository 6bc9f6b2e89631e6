// Attaches the payer panel and header field handlers to an institutional
// claim form and fills the hooks of its context they serve (payer fill and
// clear, LOB line limit, home-health trigger). The attached handlers keep
// the handlers' state alive for as long as the context holds them.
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

// The handlers find the payer panel by the tag groups of the context's
// control table (which must be set) and store through its bindings. The
// result is the form's to keep if it wants to reach the shared state.
std::shared_ptr<HeaderHandlers> RegisterHeaderHandlers(form::InstitutionalFormContext& context,
                                                       HeaderSeams seams = {});

}  // namespace claims::institutional::header
