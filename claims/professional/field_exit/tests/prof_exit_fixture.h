// A small professional form over real claim tables: header, billing
// provider and payer controls, the six-row line grid, the bottom buttons; a
// headless view whose events go through the form's handler binder, the
// claim document and the field exit registered on it, and a rule base of
// the test's own.
#pragma once

#include <memory>
#include <string>

#include "claims/field_exit/tests/exit_test_base.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/professional/field_exit/register_field_exit.h"
#include "claims/professional/field_exit/tests/small_form.h"

namespace claims::professional::field_exit::testing_support {

using claims::field_exit::testing_support::ExitRule;

class ProfessionalExitTest
    : public claims::field_exit::testing_support::ExitTestBase<document::testing_support::DocumentTest> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the claim with these header fields and rows and registers the
  // field exit; readOnly opens it for viewing only.
  void Open(const core::testing::FieldValues& header, const document::testing_support::Rows& rows,
            bool readOnly = false);

  framework::ControlTable table = SmallProfessionalForm();
  framework::FormGuards guards;
  std::unique_ptr<form::ProfessionalFormContext> context;
  std::unique_ptr<ProfessionalFieldExitHandlers> handlers;
  int saves = 0, closes = 0;
};

}  // namespace claims::professional::field_exit::testing_support
