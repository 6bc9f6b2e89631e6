// A fresh data folder per test with the plan of care tables, the form's
// three tables open, a core whose folders point there, and a document
// whose program services record their messages.
#pragma once

#include <memory>

#include "attachments/plan_of_care/poc_document.h"
#include "attachments/plan_of_care/tests/poc_test_database.h"
#include "attachments/testing/document_fixture.h"

namespace attachments::plan_of_care::testing {

class PocFixture : public attachments::testing::DocumentFixture<PocTestDatabase, PocDocumentServices> {
 protected:
  PocFixture() : DocumentFixture("poc", "BCPOC", "POC_ALL") {}

  PocDocumentTables tables() { return {db->header.get(), db->freqDur.get(), db->narrative.get()}; }
  std::unique_ptr<PlanOfCareDocument> newDocument(PocDocumentServices s) {
    return std::make_unique<PlanOfCareDocument>(core, tables(), std::move(s));
  }
  std::unique_ptr<PlanOfCareDocument> newDocument() { return newDocument(services()); }
};

}  // namespace attachments::plan_of_care::testing
