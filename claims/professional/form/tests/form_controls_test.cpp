// The professional claim form's control table passes the check every form
// passes: unique names, rows consecutive in tab order, every binding a field
// of its table.
#include <gtest/gtest.h>

#include "claims/framework/control_table_check.h"
#include "claims/framework/tests/sample_forms.h"
#include "claims/professional/form/form_controls.h"
#include "claims/professional/recurring/role_tables.h"
#include "core/forms/control_tag.h"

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

// The error display and the keys find a reference-ID row's group by the row
// code of its edits: each role's ID edit carries its own group's code.
TEST(ClaimForm1500Controls, EachRolesIdEditCarriesItsGroupsRowCode) {
  const framework::ControlTable& table = ClaimForm1500Controls();
  for (const recurring::RefIdGroupInfo& g : recurring::RefIdGroups()) {
    const framework::ControlSpec* id = table.find(g.idEdit);
    ASSERT_NE(id, nullptr) << g.idEdit;
    EXPECT_EQ(core::forms::GetControlTagValue(id->tag, core::forms::tsGroup), g.tagGroup) << g.idEdit;
  }
}

}  // namespace
}  // namespace claims::professional::form
