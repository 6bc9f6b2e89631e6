// The break rules that hang on what the claim load finds (the service
// facility, the payers' provider numbers, the NPI rule in force) and the
// claim records the load and the writers ask for, run in process with
// loaders and writers that add those findings to the stubs'.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "libs/instprepare/claim_loaders.h"
#include "libs/instprepare/institutional_messages.h"
#include "libs/instprepare/institutional_run.h"
#include "libs/instprepare/record_writers.h"
#include "libs/instprepare/tests/institutional_fixture.h"
#include "libs/prepcore/export_frame.h"

namespace instprepare::testing {
namespace {

// What the load and the writers should report, keyed by patient control number. The cases fill it
// by position, so the order of the members counts: facility, home health, remarks, then the
// provider key.
struct Findings {
  std::set<std::string> facility, homeHealth, remarks;
  std::map<std::string, std::string> payerProviderKey;
};

// Adds the findings to the stub's result. It keeps a reference, so the Findings object must
// outlive the run.
class FindingLoaders : public StubClaimLoaders {
 public:
  explicit FindingLoaders(const Findings& findings) : findings_(findings) {}
  int LoadPrepareClaim(InstitutionalRunState& run) override {
    // The stub goes first because it supplies the claim that the findings are then written over.
    const int code = StubClaimLoaders::LoadPrepareClaim(run);
    // Assigned for each claim, true or false, so a facility found for one claim does not carry
    // over to the next.
    run.claim.HasFacility = findings_.facility.count(run.row.Pcn) != 0;
    run.claim.HomeHealth = findings_.homeHealth.count(run.row.Pcn) != 0;
    // A claim without an entry keeps the key the stub left.
    if (const auto it = findings_.payerProviderKey.find(run.row.Pcn); it != findings_.payerProviderKey.end())
      run.claim.PayerProviderKey = it->second;
    return code;
  }

 private:
  const Findings& findings_;
};

class RemarkWriters : public StubRecordWriters {
 public:
  explicit RemarkWriters(const Findings& findings) : findings_(findings) {}
  void WritePhysicianRecords(InstitutionalRunState& run) override {
    StubRecordWriters::WritePhysicianRecords(run);
    // Sets the flag for listed claims and leaves it alone for others. It is raised after the
    // stub's physician records and leads to record 91 behind record 90.
    if (findings_.remarks.count(run.row.Pcn) != 0) run.m.RemarksDue = true;
  }

 private:
  const Findings& findings_;
};

class BreakRules : public InstitutionalSite {
 public:
  // Runs the prepare with these loaders and writers in place of the plain stubs and returns its
  // result code. The factory captures by reference, which holds because it is used within this
  // call.
  int prepareInProcess(const Findings& findings) {
    prepcore::PrepareLibrary library(InstitutionalPrepareMessages());
    return library.Prepare(&request_, nullptr, nullptr, [&] {
      return MakeInstitutionalRunWith(std::make_unique<FindingLoaders>(findings), std::make_unique<RemarkWriters>(findings));
    });
  }
};

// In the expected sequences C= stands for one claim's records. A batch break shows as "95 10"
// between two claims, and its absence as "C=1 C=2". Most findings come in pairs of cases, one with
// the break and one without.
TEST_F(BreakRules, WhatTheLoadFindsStartsBatches) {
  struct Case {
    const char* name;
    std::string ansiVersion;
    std::string options;
    Findings findings;
    // When these are used, the case also turns off the payer and LOB breaks. The two rows differ
    // in payer, and without that the break could not be put down to the NPI rule.
    std::string npiRules;
    std::vector<Row> rows;
    std::string sequence;
  } cases[] = {
      {"a facility change under 4010", "004010A1", "", {{"2"}, {}, {}, {}}, "", {{"1"}, {"2"}},
       "01 10 C=1 95 10 C=2 95 99"},
      {"no facility break under 5010", "005010A1", "", {{"2"}, {}, {}, {}}, "", {{"1"}, {"2"}}, "01 10 C=1 C=2 95 99"},
      {"the payers' provider numbers with non-submission IDs reported", "005010A1",
       "Report_Non_Submission_Provider_IDs_From_Claim=YES\r\n", {{}, {}, {}, {{"1", "A|"}, {"2", "B|"}}}, "",
       {{"1"}, {"2"}}, "01 10 C=1 95 10 C=2 95 99"},
      {"the same numbers with them off", "005010A1", "", {{}, {}, {}, {{"1", "A|"}, {"2", "B|"}}}, "",
       {{"1"}, {"2"}}, "01 10 C=1 C=2 95 99"},
      {"another NPI rule in force", "005010A1",
       "Create_01_on_Payer_Break=NO\r\nCreate_01_on_LOB_Break=NO\r\nCreate_10_on_Payer_Break_All=NO\r\n", {},
       "MCA:P2:20200101::0", {{"1"}, {"2", "MCA", "P2"}}, "01 10 C=1 95 10 C=2 95 99"},
      {"the same NPI rules", "005010A1",
       "Create_01_on_Payer_Break=NO\r\nCreate_01_on_LOB_Break=NO\r\nCreate_10_on_Payer_Break_All=NO\r\n", {},
       "", {{"1"}, {"2", "MCA", "P2"}}, "01 10 C=1 C=2 95 99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run per case, before the files and rows are written, so that no case sees the settings of
    // another.
    Fresh();
    clearSubmit();
    addSubmit({"", "", "", c.ansiVersion});
    writeFile(data() + "BCPREP.CTL", c.options);
    writeFile(install() + "KESTR32.INI", "[Claim]\r\nMasterUB92MandateNPIControlSettings=" + c.npiRules + "\r\n");
    makeProcessRows(c.rows);
    request_.OutputFormat = 'A';
    ASSERT_EQ(prepareInProcess(c.findings), 0);
    EXPECT_EQ(recordSequence(), c.sequence);
  }
}

// Claim 1 gets record 71 after 70 for home health, and claim 2 gets record 91 after 90 for
// remarks. Neither claim gets the other's record.
TEST_F(BreakRules, HomeHealthAndRemarksRecordsWhenAskedFor) {
  Findings findings{{}, {"1"}, {"2"}, {}};
  makeProcessRows({{"1"}, {"2", "MCA", "P1", "PR1", 1, "131"}});
  // The second claim has another type of bill, so this break is turned off to keep both claims in
  // one batch.
  writeFile(data() + "BCPREP.CTL", "Create_10_on_Type_of_Bill_Break=NO\r\n");
  ASSERT_EQ(prepareInProcess(findings), 0);
  // With false the sequence spells out the records inside each claim instead of C=.
  EXPECT_EQ(recordSequence(false), "01 10 20 30 40 50 60 70 71 80 90 20 30 40 61 70 80 90 91 95 99");
}

}  // namespace
}  // namespace instprepare::testing
