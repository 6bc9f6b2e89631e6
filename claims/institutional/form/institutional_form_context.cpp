/*
 * Ties the form context to one claim document, whose view must already be set because it is
 * dereferenced here.
 */
#include "claims/institutional/form/institutional_form_context.h"

namespace claims::institutional::form {

InstitutionalFormContext::InstitutionalFormContext(document::InstitutionalDocument& document)
    : ClaimFormContext(*document.view, document.guards, document.gate), document(document) {}

}  // namespace claims::institutional::form
