// A small professional form over real claim tables: header, billing
// provider and payer controls, the six-row line grid, the bottom buttons; a
// headless view whose events go through the form's handler binder, the
// claim document and the field exit registered on it, and a rule base of
// the test's own.
#pragma once

#include <memory>
#include <string>

#include "claims/framework/control_refs.h"
#include "claims/framework/headless_form_view.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "claims/professional/field_exit/register_field_exit.h"
#include "edits/validation_list.h"
#include "claims/professional/field_exit/tests/small_form.h"

namespace claims::professional::field_exit::testing_support {

struct ExitRule {
  std::string file, field, edit, message;
  bool fatal = false;
};

class ProfessionalExitTest : public document::testing_support::DocumentTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void AddRule(const ExitRule& rule);
  // Opens the claim with these header fields and rows and registers the
  // field exit; readOnly opens it for viewing only.
  void Open(const core::testing::FieldValues& header, const document::testing_support::Rows& rows,
            bool readOnly = false);
  void Type(const std::string& control, const std::string& text, const std::string& next);
  const edits::TEditValidationRecord* EntryFor(const std::string& linkedName, int line = 0) const;

  framework::ControlTable table = SmallProfessionalForm();
  std::unique_ptr<framework::HeadlessFormView> view;
  framework::FormGuards guards;
  std::unique_ptr<form::ProfessionalFormContext> context;
  edits::TEditValidationList list;
  framework::ControlRefs refs;
  std::unique_ptr<ProfessionalFieldExitHandlers> handlers;
  bool engineOpen = false;
  int saves = 0, closes = 0;
};

}  // namespace claims::professional::field_exit::testing_support
