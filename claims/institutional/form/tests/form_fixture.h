// The institutional claim form over a headless view and the real claim
// tables of a scratch data folder, with the session the edit cycle would
// hand it.
#pragma once

#include <memory>
#include <string>

#include "claims/framework/headless_form_view.h"
#include "claims/institutional/document/tests/document_fixture.h"
#include "claims/institutional/form/claim_form.h"

namespace claims::institutional::form::testing_support {

class FormTest : public document::testing_support::DocumentTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the form (after the test has set what its creation reads).
  void makeForm();
  // Prepares the form for stored claim n (header positioned and locked).
  bool openClaim(long n, bool readOnly = false, bool useListTable = false);
  // Prepares a new claim on the header table.
  bool newClaim();
  // The form's enter and exit handlers follow the view's focus, as in the Qt form.
  void bindHandlers();
  // Every table written out, then the data folder's files.
  std::map<std::string, std::string> files();
  // The row count of a table of the data folder, deleted rows too.
  long rows(const char* alias);

  std::unique_ptr<framework::HeadlessFormView> view;
  std::unique_ptr<InstitutionalClaimForm> form;
  framework::ClaimSession session;
  int closes = 0;  // window close requests
};

}  // namespace claims::institutional::form::testing_support
