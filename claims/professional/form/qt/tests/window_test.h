// The installation of the professional window tests: every table of the
// dictionary, the MCB line of business, a Medicare primary payer, and the
// claim header table opened on its claim tag once a test's rows are in.
#pragma once

#include <gtest/gtest.h>

#include "claims/document/testing/lob_control_file.h"
#include "claims/professional/document/tests/document_fixture.h"
#include "core/create_tables.h"
#include "platform/qtgui/test_app.h"
#include "platform/testing/test_paths.h"

namespace claims::professional::form::qt::testing_support {

using namespace claims::professional::document::testing_support;

class WindowTest : public DocumentTest {
 protected:
  void SetUp() override {
    platform::testing::testApp();
    DocumentTest::SetUp();
    ASSERT_TRUE(core::CreateTablesFromDictionary(data, kestr::testing::kInstallStru).ok);
    claims::document::testing_support::WriteLobControlFile(data, false, {{"MCB", 12}});
  }
  // The claim's primary payer: Medicare, as the MCB line of business has it.
  static FieldValues MedicarePayer() {
    FieldValues payer = Payer("01");
    payer.push_back({"CP_PAYID", "04412"});
    payer.push_back({"CP_PAYLOB", "MCB"});
    return payer;
  }
  void OpenHeaderTable() {
    headerTable.DataBaseName = core::kMainDataBaseName;
    headerTable.SetFileAlias("BSCLAIM");
    headerTable.Open();
    headerTable.SetTag("C_CLAIM");
  }
};

}  // namespace claims::professional::form::qt::testing_support
