// The professional claim form's control table passes the check every form
// passes: unique names, rows consecutive in tab order, every binding a field
// of its table.
#include <gtest/gtest.h>

#include "claims/framework/control_table_check.h"
#include "claims/framework/tests/sample_forms.h"
#include "claims/professional/form/form_controls.h"

namespace claims::professional::form {
namespace {

TEST(ClaimForm1500Controls, EveryControlBindsAFieldOfItsTable) {
  const auto problems = framework::CheckControlTable(ClaimForm1500Controls(), framework::ProfessionalPrefixes(),
                                                     "BSCLAIM", framework::testing::InstalledStructures());
  for (const auto& p : problems) ADD_FAILURE() << p.control << ": " << p.text;
}

TEST(ClaimForm1500Controls, TypedControlsTakeTheirFieldsDecimalsAndWidths) {
  framework::testing::ExpectTypedWidthsAgreeWithFields(ClaimForm1500Controls(), framework::ProfessionalPrefixes(), "BSCLAIM");
}

}  // namespace
}  // namespace claims::professional::form
