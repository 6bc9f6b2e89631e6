// The built-in field descriptions.
#include <array>

#include "core/forms/field_hints.h"

namespace core::forms {

namespace {

// Row order matters where a key is doubled: C_SERVFROM stands here twice, and the index over these
// rows keeps the earlier text. Field names are matched whole, with endings such as "(1),ATTC". The
// size must equal the row count, or empty rows would follow.
constexpr std::array<TFieldHintInfoRecord, 5> kFieldHints{{
    {"BCCLAIM", "C_PCN",
     "Patient Control Number - a unique identification assigned to the patient by the provider to identify the "
     "patient.\r\n[Form Locator: 3 (UB92) ; 3A (UB-04)]",
     ""},
    {"BCCLAIM", "C_SERVFROM",
     "Beginning Service Date for the claim billing period in MMDDCCYY format.\r\n[Form Locator: 6 (UB92) ; 6 "
     "(UB-04)]",
     ""},
    {"BCCLAIM", "C_SERVFROM", "Beginning Service Date for the billing period", ""},
    {"BCRECID", "ID_ID(1),ATTC",
     "The Attending Physician's NPI, Tax ID, UPIN or other unique identifiers.\r\n[Form Locator: 82 (UB92) ; 76 "
     "(UB-04)]",
     ""},
    {"BCCCODES", "CD_CODE(1),C",
     "Condition Code(s) as defined in the Institutional claims manual.\r\n[Form Locator: 24-30 (UB92) ; 18-27 "
     "(UB-04)]",
     ""},
}};

}  // namespace

// The rows have static storage, so the span and its views stay valid throughout the run.
std::span<const TFieldHintInfoRecord> BuiltInFieldHints() { return kFieldHints; }

}  // namespace core::forms
