// The professional claim form headless with what its saves need: the edits'
// reference tables and environment, the MCB line of business and its payer.
#pragma once

#include "claims/professional/form/tests/form_fixture.h"
#include "claims/save/tests/reference_tables_fixture.h"

namespace claims::professional::save::testing_support {

using namespace claims::professional::form::testing_support;

class SaveFormTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    CreateTables(claims::save::testing_support::kEditReferenceTables);
    claims::save::testing_support::BeginEditEnvironment(*c);
    writeLobs({{"MCB", 99}});
    addRow("PAYER", {{"PAYID", "111"}, {"PAYLOB", "MCB"}, {"PAYFULDESC", "MEDICARE B"}, {"PAYMEDIA", "E"}});
  }
  void TearDown() override {
    FormTest::TearDown();
    claims::save::testing_support::EndEditEnvironment(false);
  }
};

}  // namespace claims::professional::save::testing_support
