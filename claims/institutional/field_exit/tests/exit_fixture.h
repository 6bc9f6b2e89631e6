// A small institutional form over real claim tables: the line grid, a few
// header and code controls and the bottom buttons, a headless view whose
// enter and exit events go through the form's handler binder, the claim
// document and the field exit registered on it, and a rule base of the
// test's own.
#pragma once

#include <memory>
#include <string>

#include "claims/framework/control_refs.h"
#include "claims/framework/headless_form_view.h"
#include "claims/institutional/document/tests/document_fixture.h"
#include "claims/institutional/field_exit/register_field_exit.h"
#include "edits/validation_list.h"
#include "claims/institutional/field_exit/tests/small_form.h"

namespace claims::institutional::field_exit::testing_support {

struct ExitRule {
  std::string file, field, edit, message;
  bool fatal = false;
};

class ExitTest : public document::testing_support::DocumentTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  void AddRule(const ExitRule& rule);
  // A revenue code with its charge; accommodation adds an assignment row for every LOB.
  void AddRevenueCode(const std::string& code, double charge, bool accommodation);
  // Opens claim n (stored before with addClaim and rows), loads it and
  // registers the field exit; readOnly opens it for viewing only.
  void Open(long n, bool readOnly = false);
  // Lets the open claim go, so that another can be opened.
  void CloseClaim();

  // The user types text into control (entering it first) and leaves it for next.
  void Type(const std::string& control, const std::string& text, const std::string& next);
  // Rows of a table (deleted ones left out) for the claim, by another handle.
  int RowsOf(const char* alias);
  const edits::TEditValidationRecord* EntryFor(const std::string& linkedName, int rowKeyA = 0) const;

  framework::ControlTable table = SmallInstitutionalForm();
  std::unique_ptr<framework::HeadlessFormView> view;
  std::unique_ptr<form::InstitutionalFormContext> context;
  edits::TEditValidationList list;
  framework::ControlRefs refs;
  std::unique_ptr<InstitutionalFieldExitHandlers> handlers;
  bool engineOpen = false;
};

}  // namespace claims::institutional::field_exit::testing_support
