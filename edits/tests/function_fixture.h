// Test fixture of the edit-language function families: the edit engine's
// data folder with every reference table built from the structure
// dictionary, line-of-business lists for both claim types, a fixed clock,
// and the runner of a table of rule-text calls.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <span>
#include <string>

#include "edits/edit_engine.h"
#include "edits/edit_functions.h"
#include "edits/edit_runs.h"
#include "edits/tests/edit_fixture.h"
#include "platform/delphi/clock.h"

namespace edits::testing {

// A rule-text call in an edit context and the literal it gives, or "fails".
struct FunctionCase {
  int context;
  const char* call;
  const char* expected;
};

class FunctionFamilyTest : public EditEngineDatabase {
 protected:
  void SetUp() override {
    EditEngineDatabase::SetUp();
    CreateTables({"Patients", "Payers", "Institutional Providers", "Professional Providers", "Physicians",
                  "Submitters", "Revenue Codes", "Revenue Code Assignments", "CPT/HCPCS Codes",
                  "Local CPT/HCPCS Codes", "HCPCS Modifiers", "HCPCS Modifier Assignments", "ICD-9 Codes",
                  "ICD-10 Codes", "Home Health Treatment Codes", "Place of Service Codes",
                  "Place of Service Assignments", "Provider Taxonomy Codes", "Provider Specialties",
                  "Eligibility Service Types", "Claim Adjustment Reason Codes", "Remittance Remark Codes",
                  "Code Assignments by Type of Bill", "Condition/Occurrence/Span/Value Codes",
                  "Professional Claim Payers", "Institutional Eligibility Requests",
                  "Institutional Eligibility Request Lines", "Professional Eligibility Requests",
                  "Professional Eligibility Request Lines"});
    Write(data + "bclob.ctl", "MA \nMB \nHMO\nBC \n");
    Write(data + "bslob.ctl", "MCB\nBS \nHMO\nCOM\n");
    platform::delphi::Clock::SetFixed(platform::delphi::EncodeDate(2024, 6, 1));
    ResetClaimIcdVersionCache();
  }

  void TearDown() override {
    ResetClaimIcdVersionCache();
    platform::delphi::Clock::UseSystem();
    EditEngineDatabase::TearDown();
  }

  static void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

  static void SetContext(int context) { editEngine().EditContext = static_cast<std::uint8_t>(context); }

  // "RWT_NAME(arguments)" evaluated on the record; "fails" when the
  // evaluator answers False.
  static std::string Call(DATA4 record, DATA4 header, std::string_view text) {
    const std::size_t open = text.find('(');
    const std::string_view name = text.substr(0, open);
    const std::string_view arguments =
        open == std::string_view::npos ? std::string_view() : text.substr(open + 1, text.rfind(')') - open - 1);
    std::string result;
    return EvaluateEditFunction(record, header, name, arguments, result) ? result : "fails";
  }

  void RunCases(DATA4 record, std::span<const FunctionCase> cases, DATA4 header = 0) {
    for (const FunctionCase& c : cases) {
      SCOPED_TRACE(std::string(c.call) + " in context " + std::to_string(c.context));
      SetContext(c.context);
      EXPECT_EQ(Call(record, header ? header : record, c.call), c.expected);
    }
  }
};

}  // namespace edits::testing
