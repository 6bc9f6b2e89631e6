// A line's attachment part read over the part of the line before: a row
// whose fields hold the same bytes is not read again, so every field must
// still read as a first read of its own row gives it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "libs/prepcore/testing/table_fixture.h"
#include "libs/profprepare/attachment_data.h"

namespace profprepare {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

class AttachmentParts : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = code4initP();
    // With a narrative kept as a memo, outside the record, as older sites have it.
    const FIELD4INFO memo[] = {{"A_ORIGNAR", 'M', 10, 0}};
    attach_ = prepcore::BoundTable(session_, prepcore::testing::CreateDictionaryTable(
                                                 session_, folder_.path(), "BSATTACH", {std::begin(memo), std::end(memo)}));
    dme_ = prepcore::BoundTable(session_, prepcore::testing::CreateDictionaryTable(session_, folder_.path(), "BSATTCHD"));
    ASSERT_TRUE(attach_.IsOpen());
    ASSERT_TRUE(dme_.IsOpen());
  }
  void TearDown() override { code4initUndo(session_); }

  // A row of the table; its record number.
  long Add(const prepcore::BoundTable& t, const Values& values) {
    const DATA4 d = t.data();
    d4appendStart(d, 0);
    d4blank(d);
    for (const auto& [field, value] : values) {
      const FIELD4 f = d4field(d, field.c_str());
      EXPECT_NE(f, 0u) << field;
      if (f == 0) continue;
      if (f4type(f) == 'N' || f4type(f) == 'F') f4assignDouble(f, std::stod(value));
      else if (f4type(f) == 'M') f4memoAssign(f, value.c_str());
      else f4assign(f, value.c_str());
    }
    EXPECT_EQ(d4append(d), 0);
    return d4recNo(d);
  }

  // Line n's attachment row, in BSATTCHD for the certificate.
  void Row(int n, int kind, long row) {
    TLineInfo& line = claim_.Line(n);
    line.LineRow = n;
    (kind == kAttCmn ? line.DmeAttachmentRow : line.AttachmentRow) = row;
  }

  bool Load(int n, int kind, TAttachmentData& data) {
    const ClaimAttachments a(claim_, triggers_, attach_, dme_, "MCB");
    return a.LoadAttachmentData(n, kind, data);
  }

  prepcore::testing::ScratchFolder folder_;
  CODE4 session_ = 0;
  prepcore::BoundTable attach_, dme_;
  PreparedClaim claim_;
  AttachmentTriggers triggers_;
};

// Every way a field is read, its rows differing in that field alone: the
// part read over the other row's, and over its own again, reads as fresh.
TEST_F(AttachmentParts, RowsThatDifferInOneFieldReadAsTheirOwn) {
  struct Case {
    int kind;
    const char* field;
    const char* first;
    const char* second;
  } cases[] = {
      {kAttAmbulance, "A_HOSPADM", "Y", "N"},            // a flag
      {kAttAmbulance, "A_MILES", "12", "13"},            // a text
      {kAttAmbulance, "A_MILES", "12", ""},              // a text gone blank
      {kAttAmbulance, "A_PATCNT", "2", "3"},             // the patient count
      {kAttAmbulance, "A_ORIGNAR", "HOME", "CLINIC"},    // a memo
      {kAttAmbulance, "A_TRIPDSC", "TRIP ONE", "TRIP TWO"},  // a narrative laid out in its fields
      {kAttAmbulance, "A_AMBDOCNT", "US", "CA"},         // the last field of the kind
      {kAttPodiatry, "A_LASTSEEN", "20260102", "20260103"},  // a date
      {kAttEpo, "A_HGBRSLT", "11.5", "11.6"},            // a number with decimals
      {kAttEpo, "A_EPOPATWT", "150", "151"},             // a whole number
      {kAttCmn, "D_ORDRID", "1234567893", "1234567890"}, // an NPI, valid and not
      {kAttCmn, "D_PATWGHT", "180", "181"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.first + " / " + c.second);
    const prepcore::BoundTable& table = c.kind == kAttCmn ? dme_ : attach_;
    // Another field of the kind, the same in both rows.
    const char* const other = c.kind == kAttCmn         ? "D_ORDRLN"
                              : c.kind == kAttAmbulance ? "A_TRANSTYP"
                              : c.kind == kAttEpo       ? "A_EPO_FLG1"
                                                        : "A_POD_FLG1";
    const Values same = {{"CLAIM", "7"}, {other, "A"}};
    Values one = same, two = same;
    one.emplace_back(c.field, c.first);
    two.emplace_back(c.field, c.second);
    Row(1, c.kind, Add(table, one));
    Row(2, c.kind, Add(table, two));
    TAttachmentData freshOne, freshTwo, data;
    ASSERT_TRUE(Load(1, c.kind, freshOne));
    ASSERT_TRUE(Load(2, c.kind, freshTwo));
    const AttachmentPart &a = freshOne[c.kind], &b = freshTwo[c.kind];
    ASSERT_TRUE(a.Text(c.field) != b.Text(c.field) || a.Number(c.field) != b.Number(c.field)) << "rows that read alike";
    for (const int n : {1, 2, 2, 1, 1, 2}) {
      ASSERT_TRUE(Load(n, c.kind, data)) << n;
      const AttachmentPart& fresh = n == 1 ? a : b;
      const AttachmentPart& part = data[c.kind];
      EXPECT_TRUE(part.Read);
      EXPECT_EQ(part.Text(c.field), fresh.Text(c.field)) << "line " << n;
      EXPECT_EQ(part.Number(c.field), fresh.Number(c.field)) << "line " << n;
      EXPECT_EQ(part.Text(other), "A") << "line " << n;
      EXPECT_EQ(part.Fields.size(), fresh.Fields.size()) << "line " << n;
    }
  }
}

// A part changed by hand since its read is read again from a row of the
// same bytes; so is one read by the fields of another table.
TEST_F(AttachmentParts, APartChangedSinceItsReadIsReadAgain) {
  Row(1, kAttAmbulance, Add(attach_, {{"CLAIM", "7"}, {"A_HOSPADM", "Y"}, {"A_PATCNT", "2"}}));
  Row(2, kAttAmbulance, Add(attach_, {{"CLAIM", "8"}, {"A_HOSPADM", "Y"}, {"A_PATCNT", "2"}}));
  TAttachmentData data;
  ASSERT_TRUE(Load(1, kAttAmbulance, data));
  data[kAttAmbulance].Fields["A_HOSPADM"].Text = "stale";
  data[kAttAmbulance].Fields["A_PATCNT"].Number = 9;
  ASSERT_TRUE(Load(2, kAttAmbulance, data));
  EXPECT_EQ(data[kAttAmbulance].Text("A_HOSPADM"), "Y");
  EXPECT_EQ(data[kAttAmbulance].Number("A_PATCNT"), 2);
  data[kAttAmbulance].Fields.clear();
  ASSERT_TRUE(Load(1, kAttAmbulance, data));
  EXPECT_EQ(data[kAttAmbulance].Text("A_HOSPADM"), "Y");
  EXPECT_EQ(data[kAttAmbulance].Number("A_PATCNT"), 2);

  // The same bytes in a table of its own structure: its fields bound anew.
  prepcore::testing::ScratchFolder other;
  const FIELD4INFO extra[] = {{"A_ZZEXTRA", 'C', 10, 0}};
  const DATA4 d = prepcore::testing::CreateDictionaryTable(session_, other.path(), "BSATTACH",
                                                           {std::begin(extra), std::end(extra)}, {"A_HOSPADM"});
  ASSERT_NE(d, 0u);
  attach_ = prepcore::BoundTable(session_, d);
  Row(1, kAttAmbulance, Add(attach_, {{"CLAIM", "7"}, {"A_PATCNT", "2"}}));
  ASSERT_TRUE(Load(1, kAttAmbulance, data));
  EXPECT_EQ(data[kAttAmbulance].Text("A_HOSPADM"), "") << "a field the table lacks";
  EXPECT_EQ(data[kAttAmbulance].Number("A_PATCNT"), 2);
}

}  // namespace
}  // namespace profprepare
