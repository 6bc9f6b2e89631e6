// A small institutional form over real claim tables: the line grid, a few
// header and code controls and the bottom buttons, a headless view whose
// enter and exit events go through the form's handler binder, the claim
// document and the field exit registered on it, and a rule base of the
// test's own.
#pragma once

#include <memory>
#include <string>

#include "claims/field_exit/tests/exit_test_base.h"
#include "claims/institutional/document/tests/document_fixture.h"
#include "claims/institutional/field_exit/register_field_exit.h"
#include "claims/institutional/field_exit/tests/small_form.h"

namespace claims::institutional::field_exit::testing_support {

using claims::field_exit::testing_support::ExitRule;

class ExitTest : public claims::field_exit::testing_support::ExitTestBase<document::testing_support::DocumentTest> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A revenue code with its charge; accommodation adds an assignment row for every LOB.
  void AddRevenueCode(const std::string& code, double charge, bool accommodation);
  // Opens claim n (stored before with addClaim and rows), loads it and
  // registers the field exit; readOnly opens it for viewing only.
  void Open(long n, bool readOnly = false);
  // Lets the open claim go, so that another can be opened.
  void CloseClaim();

  // Rows of a table (deleted ones left out) for the claim, by another handle.
  int RowsOf(const char* alias);

  framework::ControlTable table = SmallInstitutionalForm();
  std::unique_ptr<form::InstitutionalFormContext> context;
  std::unique_ptr<InstitutionalFieldExitHandlers> handlers;
};

}  // namespace claims::institutional::field_exit::testing_support
