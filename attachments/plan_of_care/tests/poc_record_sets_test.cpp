/*
 * Checks the copying of whole plan of care documents across their header, frequency and narrative
 * tables. One test preserves a document, alters all three tables and restores it; the other
 * duplicates it with and without the reset and the removal of the 486 part. Both start from
 * addDocument, which fills many fields so that a lost or altered one shows up, and both compare
 * complete contents instead of single values.
 */
#include <gtest/gtest.h>

#include <set>

#include "attachments/plan_of_care/tests/poc_fixture.h"
#include "core/recordsets/document_record_sets.h"

namespace attachments::plan_of_care {
namespace {

using core::recordsets::DocumentKind;

class PlanOfCareRecordSets : public testing::PocFixture {
 protected:
  core::recordsets::RecordSetContext ctx() { return {db->code(), data, "TESTER", &core}; }

  // A document with every kind of field filled, memos longer than a block,
  // two frequency lines and a 485 and a 486 narrative.
  void addDocument(long n) {
    const std::string num = std::to_string(n);
    db->AddRow("BCPOC", {{"T_POCNUM", num},         {"T_PCNSEQ", "00007"},     {"T_STATUS", "ERR"},
                         {"T_LOC", "TR"},           {"T_SOURCE", "K"},         {"T_MEDIA", "P"},
                         {"T_HAS486", "T"},         {"T_USERID", "MAKER"},     {"T_ADDDT", "20250105"},
                         {"T_CHGDT", "20250301"},   {"T_FRQRCNT", "2"},        {"T_NARRCNT", "2"},
                         {"T_PRECSEQ", "12"},       {"T_ODIAGVS", "90"},       {"T_ERRORS", "e|1"},
                         {"T_XMITTRG", "Y"},        {"T_XMITDATE", "20250302"}, {"T_PCN", "PCN9"},
                         {"T_PTLNAME", "DOE"},      {"T_PTDOB", "19400101"},  {"T_FL48510", std::string(700, 'm')},
                         {"T_ODIAGCD1", "I10"},     {"T_MEDCOVER", "Y"},       {"T_PHYLSAW", "20250201"},
                         {"T_PHYLCON", "20250202"}, {"T_1861J1", "N"},         {"T_CRTRECMO", "1"},
                         {"T_ADMIT", "20241201"},   {"T_DISCHRG", "20241210"}, {"T_FACILITY", "1"},
                         {"T_SUPLPOC", "Y"},        {"T_FL48615", "f15"},      {"T_FL48616", std::string(600, 's')},
                         {"T_FL48617", "f17"},      {"T_FL48618", "f18"},      {"T_FL48619", "f19"},
                         {"T_FL48620", "f20"},      {"T_FL48621", "f21"},      {"T_ICNDCN", "ICN1"}});
    db->AddRow("BCPOCFRQ", {{"TF_POCNUM", num}, {"TF_LINE", "1"}, {"TF_DISCIPL", "PT"}, {"TF_TREAT01", "A1"}});
    db->AddRow("BCPOCFRQ", {{"TF_POCNUM", num}, {"TF_LINE", "2"}, {"TF_DISCIPL", "SN"}, {"TF_VISITS", "3"}});
    db->AddRow("BCPOCNAR", {{"TN_POCNUM", num}, {"TN_LINE", "1"}, {"TN_NARFRM", "485"}, {"TN_NARID", "10"},
                            {"TN_NARR", std::string(800, 'n')}});
    db->AddRow("BCPOCNAR", {{"TN_POCNUM", num}, {"TN_LINE", "2"}, {"TN_NARFRM", "486"}, {"TN_NARID", "15"},
                            {"TN_NARR", "update"}});
  }
  // The order is header, frequency lines, narratives; the restore test relies on it when it picks
  // element 2 for the narratives.
  std::vector<std::vector<std::string>> snapshot(long n) {
    return {db->Rows("BCPOC", "POC_ALL", n), db->Rows("BCPOCFRQ", "TF_POCNUM", n),
            db->Rows("BCPOCNAR", "TN_POCNUM", n)};
  }
  // Works on the first row the tag finds for the number. A failed ASSERT leaves only this helper,
  // so the change is skipped but the calling test runs on.
  void changeRow(dbaccess::TCBTable& t, const char* tag, long n, const std::function<void()>& change) {
    t.SetTag(tag);
    ASSERT_TRUE(t.Seek(std::to_string(n)));
    ASSERT_TRUE(t.RecordLock());
    change();
    t.Unlock();
  }
};

TEST_F(PlanOfCareRecordSets, RestoreGivesTheDocumentBackExactly) {
  addDocument(5);
  const auto before = snapshot(5);
  // The preserved copy lives in the same tables under the negated number, here -5.
  ASSERT_TRUE(core::recordsets::PreserveDocument(ctx(), DocumentKind::PlanOfCareUB92, 5));
  EXPECT_EQ(db->Rows("BCPOCNAR", "TN_POCNUM", -5), before[2]);

  // The form changes the header and its memos, adds a line, deletes a line.
  holdHeader(5);
  db->header->ReplaceMemo("T_FL48510", "changed");
  db->header->ReplaceString("T_PTLNAME", "ROE");
  db->header->FlushRecord();
  db->AddRow("BCPOCFRQ", {{"TF_POCNUM", "5"}, {"TF_LINE", "3"}, {"TF_DISCIPL", "ST"}});
  changeRow(*db->narrative, "TN_POCNUM", 5, [&] {
    db->narrative->Delete();
    db->narrative->FlushRecord();
  });
  // Proves that the edits really reached the tables; otherwise the comparison after the restore
  // would hold even if restoring did nothing.
  ASSERT_NE(snapshot(5), before);

  // The header row is still locked by the form's table at this point, and the restore is given
  // that table's handle. The lock is released only afterwards.
  ASSERT_TRUE(core::recordsets::RestorePreservedDocument(ctx(), DocumentKind::PlanOfCareUB92, 5,
                                                         db->header->DataHandle()));
  db->header->Unlock();
  EXPECT_EQ(snapshot(5), before);
  // A restore also uses up the preserved copy: nothing may remain under -5 in any of the three
  // tables.
  for (const auto& rows : snapshot(-5)) EXPECT_TRUE(rows.empty());
}

TEST_F(PlanOfCareRecordSets, ResetAndLeavingOutTheMedicalUpdateChangeExactlyTheirFields) {
  addDocument(5);
  // Eight digits of the date and the terminating zero.
  char today[9] = {};
  date4today(today);  // the record sets date their copies by the engine
  const auto source = db->Fields("BCPOC", "POC_ALL", 5);
  // The sequence is the last five digits of the 123456 passed to DuplicateDocument below. The
  // T_POCNUM here fits only the first target, so the loop skips it and the number is set for each
  // case.
  const std::map<std::string, std::string> resets = {
      {"T_POCNUM", "9"}, {"T_PCNSEQ", "23456"}, {"T_XMITTRG", ""},       {"T_XMITDATE", ""}, {"T_LOC", "CL"},
      {"T_STATUS", "UNP"}, {"T_USERID", "TESTER"}, {"T_ADDDT", today}, {"T_CHGDT", ""}};
  std::map<std::string, std::string> form486 = {{"T_FRQRCNT", "0"}, {"T_NARRCNT", "0"}, {"T_HAS486", "F"}};
  for (const char* f : {"T_MEDCOVER", "T_PHYLSAW", "T_PHYLCON", "T_CRTRECMO", "T_ADMIT", "T_DISCHRG", "T_1861J1",
                        "T_FACILITY", "T_SUPLPOC", "T_FL48615", "T_FL48616", "T_FL48617", "T_FL48618", "T_FL48619",
                        "T_FL48620", "T_FL48621"})
    form486[f] = "";
  struct Case {
    bool reset, drop;
    long target;
  };
  // Each case copies document 5 to a number of its own, so the source stays the same and the
  // copies do not mix.
  for (const Case c : {Case{true, false, 9}, Case{false, true, 10}, Case{true, true, 11}}) {
    SCOPED_TRACE(c.target);
    ASSERT_TRUE(core::recordsets::DuplicateDocument(ctx(), DocumentKind::PlanOfCareUB92, 5, c.target, 123456,
                                                    c.reset, c.drop));
    // Starts from every field of the source and overrides only those the two options may touch, so
    // a change to any other field fails the comparison. Without the reset even T_PCNSEQ must stay
    // 00007, although a new sequence is passed.
    auto expected = source;
    expected["T_POCNUM"] = std::to_string(c.target);
    if (c.reset)
      for (const auto& [f, v] : resets)
        if (f != "T_POCNUM") expected[f] = v;
    if (c.drop) for (const auto& [f, v] : form486) expected[f] = v;
    EXPECT_EQ(db->Fields("BCPOC", "POC_ALL", c.target), expected);
    // Leaving out the medical update removes both frequency lines and the 486 narrative; the 485
    // narrative has to survive.
    const std::vector<std::string> lines = c.drop ? std::vector<std::string>{} : std::vector<std::string>{"1", "2"};
    const std::vector<std::string> forms =
        c.drop ? std::vector<std::string>{"485"} : std::vector<std::string>{"485", "486"};
    EXPECT_EQ(db->Column("BCPOCFRQ", "TF_POCNUM", c.target, "TF_LINE"), lines);
    EXPECT_EQ(db->Column("BCPOCNAR", "TN_POCNUM", c.target, "TN_NARFRM"), forms);
  }
}

}  // namespace
}  // namespace attachments::plan_of_care
