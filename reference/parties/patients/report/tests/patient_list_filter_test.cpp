// The patient list's filter and criteria: what each typed value adds, and
// the filter run over real PATIENT rows.
#include "reference/parties/patients/report/patient_list_filter.h"

#include <gtest/gtest.h>

#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_table.h"

namespace reference::parties::patients {
namespace {

// Compares texts only and needs no database. The parts come out in a fixed order, PCN, name,
// payer, status, whatever the request holds.
TEST(PatientListFilter, EachValueAddsItsConditionAndCriteria) {
  struct Case {
    PatientListRequest request;
    const char *filter, *criteria, *tag;
  };
  const Case cases[] = {
      {{}, "", "", "BY_NAME"},
      {{.FromLName = "SM"}, "SUBSTR(PT_L_NAME,1,2)>='SM'", "NAME: \"SM\" TO END", "BY_NAME"},
      {{.ThruLName = "JONES"}, "SUBSTR(PT_L_NAME,1,5)<='JONES'", "NAME: START TO \"JONES\"", "BY_NAME"},
      {{.FromLName = "A", .ThruLName = "M"}, "SUBSTR(PT_L_NAME,1,1)>='A'.and.SUBSTR(PT_L_NAME,1,1)<='M'",
       "NAME: \"A\" TO \"M\"", "BY_NAME"},
      {{.PrimaryPayerID = "04412", .Active = ActiveStatus::Active},
       "(PT_PRI_PYI='04412'.OR.PT_PRA_PYI='04412').and.PT_FLAG='Y'", "PAYER: 04412 ; ACTIVE: YES", "BY_NAME"},
      {{.PCN = "DEMO1", .Active = ActiveStatus::Inactive, .SortByPCN = true}, "PT_PCN='DEMO1'.and.PT_FLAG='N'",
       "PCN: DEMO1 ; ACTIVE: NO", "BY_PCN"},
      // Values holding both quote kinds stay literals.
      {{.FromLName = "O'BRIEN \"JR\"", .PCN = "A'B\"C"},
       "PT_PCN=[A'B\"C].and.SUBSTR(PT_L_NAME,1,12)>=[O'BRIEN \"JR\"]", "PCN: A'B\"C ; NAME: \"O'BRIEN \"JR\"\" TO END",
       "BY_NAME"},
  };
  for (const Case& c : cases) {
    const PatientListQuery q = BuildPatientListQuery(c.request);
    EXPECT_EQ(q.Filter, c.filter);
    EXPECT_EQ(q.Criteria, c.criteria);
    EXPECT_EQ(q.Tag, c.tag);
  }
  EXPECT_EQ(FilterCriteriaLine(""), "Filter Criteria: [Include All Patients]");
  EXPECT_EQ(FilterCriteriaLine("PCN: 1"), "Filter Criteria: [PCN: 1]");
  // The smaller font begins above 60 characters, so 60 and 61 test both sides of the limit.
  EXPECT_EQ(FilterCriteriaFontSize(std::string(60, 'X')), 10);
  EXPECT_EQ(FilterCriteriaFontSize(std::string(61, 'X')), 8);
  // The ID kept for the payer column loses its surrounding blanks.
  EXPECT_EQ(BuildPatientListQuery({.PrimaryPayerID = " 04412 "}).PayerID, "04412");
}

TEST(PatientListFilter, ThePayerColumn) {
  EXPECT_EQ(PayerColumnText("04412", "62308", "11111"), "04412");
  EXPECT_EQ(PayerColumnText("", "62308", "11111"), "62308");
  // A primary ID of blanks counts as missing, so the alternate one is shown.
  EXPECT_EQ(PayerColumnText("", "   ", "11111"), "11111");
}

// Five rows chosen to separate the conditions. Payer 04412 is primary for P1 but alternate for P2
// and P3; P3 and P5 are inactive; P4 has an apostrophe in the name, which tests the quoting
// against the real expression parser.
class PatientListRows : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Patients"});
    const char* rows[][5] = {
        {"P1", "SMITH", "Y", "04412", ""},   {"P2", "SMYTHE", "Y", "", "04412"}, {"P3", "SNOW", "N", "", "04412"},
        {"P4", "O'BRIEN", "Y", "62308", ""}, {"P5", "ADAMS", "N", "62308", ""},
    };
    for (const auto& r : rows)
      AddRow("PATIENT", {{"PT_PCN", r[0]}, {"PT_L_NAME", r[1]}, {"PT_FLAG", r[2]}, {"PT_PRI_PYI", r[3]},
                         {"PT_PRA_PYI", r[4]}});
  }
  // Opens, orders and filters the table in the same sequence as RunPatientListReport, then returns
  // the PCNs in the order walked, so the expectations check the sort tag as well as the selection.
  std::vector<std::string> Listed(const PatientListRequest& request) {
    const PatientListQuery q = BuildPatientListQuery(request);
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("PATIENT");
    t.Open();
    t.SetTag(q.Tag);
    if (!q.Filter.empty()) t.SetFilter(q.Filter);
    std::vector<std::string> out;
    for (t.GoTop(); !t.Eof() && t.ValidRecord(); t.Skip(1)) out.push_back(t.FieldAsString("PT_PCN"));
    return out;
  }
};

TEST_F(PatientListRows, TheFilterSelectsTheRowsItDescribes) {
  using V = std::vector<std::string>;
  // By name the rows run ADAMS, O'BRIEN, SMITH, SMYTHE, SNOW, which differs from the PCN order in
  // the next check.
  EXPECT_EQ(Listed({}), (V{"P5", "P4", "P1", "P2", "P3"}));
  EXPECT_EQ(Listed({.SortByPCN = true}), (V{"P1", "P2", "P3", "P4", "P5"}));
  EXPECT_EQ(Listed({.ThruLName = "SM"}), (V{"P5", "P4", "P1", "P2"}));  // every name beginning with SM
  // Three characters are compared: SMI sorts before SMY and drops out, while SNO sorts after it
  // and stays.
  EXPECT_EQ(Listed({.FromLName = "SMY"}), (V{"P2", "P3"}));
  EXPECT_EQ(Listed({.PrimaryPayerID = "04412"}), (V{"P1", "P2", "P3"}));
  // The payer is one condition: an inactive patient of that payer stays out.
  EXPECT_EQ(Listed({.PrimaryPayerID = "04412", .Active = ActiveStatus::Active}), (V{"P1", "P2"}));
  // Without a payer condition both inactive rows appear, in name order: ADAMS, then SNOW.
  EXPECT_EQ(Listed({.Active = ActiveStatus::Inactive}), (V{"P5", "P3"}));
  // A lower bound alone has no end, so the S names follow O'BRIEN and only ADAMS is left out.
  EXPECT_EQ(Listed({.FromLName = "O'BRIEN"}), (V{"P4", "P1", "P2", "P3"}));
  EXPECT_EQ(Listed({.PCN = "P4"}), (V{"P4"}));
}

}  // namespace
}  // namespace reference::parties::patients
