// The payer panel and the header of an institutional claim form as a small
// control table over the real claim tables, a headless view that runs the
// attached handlers like the form, the reference tables the handlers read,
// and helpers that act as the user: enter, type, leave.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "claims/framework/headless_form_view.h"
#include "claims/institutional/document/tests/document_fixture.h"
#include "claims/institutional/header/header_handlers.h"
#include "claims/institutional/header/tests/header_test_form.h"

namespace claims::institutional::header::testing {

class HeaderTest : public document::testing_support::DocumentTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A claim with these header fields and payer rows of these sequences,
  // loaded, and the handlers attached.
  void open(const core::testing::FieldValues& header = {}, std::vector<std::string> payerSeqs = {});
  void addTypedRow(const char* alias, const core::testing::FieldValues& values) { addRow(alias, values); }

  // The user's actions: the focus moves (exit before enter), a typed text
  // runs the change handlers.
  void focus(const std::string& control);
  void type(const std::string& control, const std::string& text);
  // Types into the control after entering it, then leaves to next.
  void key(const std::string& control, const std::string& text, const std::string& next = "TOB");
  std::string shown(const std::string& control) const { return view->value(control); }
  // The claim's payer row of a slot, read by another handle ("" without a row).
  std::string payerField(int slot, const char* field);

  framework::ControlTable table = HeaderTestForm();
  std::unique_ptr<framework::HeadlessFormView> view;
  std::unique_ptr<form::InstitutionalFormContext> context;
  std::shared_ptr<HeaderHandlers> handlers;
  HeaderSeams seams;
  std::vector<std::string> exits;  // the controls the form's field exit ran for
};

}  // namespace claims::institutional::header::testing
