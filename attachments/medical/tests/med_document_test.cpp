/*
 * Checks how a medical attachment document is created, loaded and saved, by comparing its buffers
 * with the header and line rows in the tables. The tests take their tables and services from a
 * shared fixture and swap single services, such as the row lock or the line append, to force a
 * failure at a chosen step. A document is first created or loaded and then gathered, which
 * renumbers its lines, sets the status and gives it a sequence within its PCN. Row locks stay
 * until unlockAll(), so tests that go through several documents release them in between. The last
 * test lets two processes save at the same time to show that no sequence is given twice.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "attachments/medical/tests/med_fixture.h"
#include "attachments/testing/peer_process.h"
#include "edits/validation_list.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"

namespace attachments::medical {
namespace {

using testing::MedFixture;

class MedicalAttachmentDocumentTest : public MedFixture {
 protected:
  // Counts the rows stored under a number; the field only has to exist, since its values are not
  // looked at.
  int liveRows(const char* alias, const char* tag, long number, const char* field) {
    return static_cast<int>(db->Column(alias, tag, number, field).size());
  }
  // Rows whose number field is blank or 0: rows an index would name
  // without their document.
  int rowsWithoutKey(const char* alias, const char* field) {
    // The whole table is walked instead of searched by number, because a row without its key
    // cannot be found through the document it belongs to.
    auto t = db->OpenTable(alias);
    int n = 0;
    const DATA4 d = t->DataHandle();
    // d4top and d4skip return 0 while they stand on a record, so the loop ends at the end of the
    // table or on an error.
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
      const std::string key = f4str(d4field(d, field));
      // True when the field holds nothing but blanks and zeros: a padded 0 counts, 10 does not.
      if (key.find_first_not_of(" 0") == std::string::npos) ++n;
    }
    t->Close();
    return n;
  }
};

TEST_F(MedicalAttachmentDocumentTest, CreationMakesTheLockedDocumentWithTheLineRowsOfItsType) {
  // The clock is fixed so that the add date can be compared with 20260314.
  platform::delphi::ScopedFixedClock clock(platform::delphi::EncodeDate(2026, 3, 14));
  struct Case {
    AttachType type;
    const char* code;
    std::vector<std::string> lines;
  };
  // An ESRD document starts with one lab row and one medication row, the other types without line
  // rows.
  for (const Case& c : {Case{AttachType::Esrd, "ESR", {"LT1", "MD1"}}, Case{AttachType::Therapy700, "700", {}},
                        Case{AttachType::Ambulance, "AMB", {}}}) {
    SCOPED_TRACE(c.code);
    // Read before the creation, which uses this number up.
    const int number = nextNumber;
    auto doc = newDocument();
    ASSERT_TRUE(doc->CreateMedicalAttachment(c.type)) << (messages.empty() ? "" : messages.front());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(doc->Number(), number);
    EXPECT_FALSE(doc->Existing());
    const std::vector<std::pair<const char*, std::string>> expected = {
        {"M_MEDNUM", std::to_string(number)}, {"CLAIM", "0"}, {"LINE", "0"}, {"M_TYPE", c.code},
        {"M_ALONFLG", "Y"}, {"M_LOCATION", "CL"}, {"M_STATUS", "UNP"}, {"M_MEDIA", "E"}, {"M_PCNSEQ", "00000"},
        {"M_ESRDLCNT", "0"}, {"M_ESRDMCNT", "0"}, {"M_USERID", "TESTER"}, {"M_ADDDT", "20260314"},
        {"M_CHGDT", ""}};
    for (const auto& [field, value] : expected) EXPECT_EQ(headerField(number, field), value) << field;
    EXPECT_EQ(lineKeys(number), c.lines);
    // A result of 1 means the record is locked through this handle: creation leaves the header
    // locked, and for ESRD both first line rows too.
    EXPECT_EQ(d4lockTest(db->header->DataHandle(), db->header->RecNo()), 1);
    if (c.type == AttachType::Esrd) {
      EXPECT_EQ(d4lockTest(db->lines->DataHandle(), doc->LabLines[0].RecNo), 1);
      EXPECT_EQ(d4lockTest(db->lines->DataHandle(), doc->MedLines[0].RecNo), 1);
    }
    unlockAll();
  }
}

TEST_F(MedicalAttachmentDocumentTest, CreationTakesItsNumberFromCounter12) {
  db->AddRow("UTILMAST", {{"ID_13", "41"}, {"ID_12", "900"}});
  // Without the injected generator the document takes its number from the stored counters. The 42
  // is the 41 of ID_13 plus one; the 900 in ID_12 is there to show that its neighbour is not the
  // one read.
  auto s = services();
  s.nextNumber = nullptr;
  MedicalAttachmentDocument doc(core, tables(), s);
  ASSERT_TRUE(doc.CreateMedicalAttachment(AttachType::Therapy701));
  EXPECT_EQ(doc.Number(), 42);
  EXPECT_EQ(headerField(42, "M_TYPE"), "701");
}

TEST_F(MedicalAttachmentDocumentTest, EveryCreationFailureIsReportedAndLeavesNoRowWithoutItsKey) {
  // Refuses the locks of one table and passes the others to d4lock, so the header lock and the
  // line lock can fail separately.
  const auto failLock = [](DATA4 which) {
    return [which](DATA4 d, long r) { return d == which ? -50 : d4lock(d, r); };
  };
  // The n-th line append refused.
  const auto failAppend = [](int n) {
    // The count lives inside the lambda and starts at 0 for each failAppend() call. Append 1 is
    // the lab row and append 2 the medication row.
    return [n, count = 0](dbaccess::TCBTable& t, const claims::framework::ChildRowKeys& k) mutable {
      return ++count == n ? 0 : claims::framework::AppendClaimChildRow(t, k);
    };
  };
  // numberTaken tells whether the document holds a number after the failure; headers and lines are
  // the rows that stay in the tables under that number.
  struct Case {
    const char* name;
    std::function<void(MedDocumentServices&)> inject;
    std::string message;
    bool numberTaken;
    int headers, lines;
  };
  // The cases follow the order of the creation, so each one leaves what the steps before it made.
  // A row is appended before it is locked, which is why a failed line lock still leaves one line
  // row. Nothing made earlier is taken back.
  const std::vector<Case> cases = {
      {"no number", [](MedDocumentServices& s) { s.nextNumber = [] { return -1; }; },
       "Unable to generate a unique Institutional Medical Attachment Number.", false, 0, 0},
      {"header append",
       [](MedDocumentServices& s) { s.endHeaderAppend = [](dbaccess::TCBTable&) { return false; }; },
       "Institutional Medical Attachment append failed (append) ... Error = [", true, 0, 0},
      {"header lock", [&](MedDocumentServices& s) { s.lockRow = failLock(db->header->DataHandle()); },
       "Institutional Medical Attachment lock failed (append) ... rc = -50 [", true, 1, 0},
      {"lab row append", [&](MedDocumentServices& s) { s.appendLineRow = failAppend(1); },
       "Unable to append Institutional Medical Attachment lines table record.", true, 1, 0},
      {"line row lock", [&](MedDocumentServices& s) { s.lockRow = failLock(db->lines->DataHandle()); },
       "Institutional Medical Attachment lines lock failed (append) ... rc = -50 [", true, 1, 1},
      {"medication row append", [&](MedDocumentServices& s) { s.appendLineRow = failAppend(2); },
       "Unable to append Institutional Medical Attachment lines table record.", true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    const int number = nextNumber;
    auto s = services();
    c.inject(s);
    auto doc = newDocument(s);
    EXPECT_FALSE(doc->CreateMedicalAttachment(AttachType::Esrd));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].substr(0, c.message.size()), c.message) << messages[0];
    EXPECT_EQ(doc->Number(), c.numberTaken ? number : 0);
    EXPECT_EQ(liveRows("BCMEDAT", "MED_ALL", number, "M_TYPE"), c.headers);
    EXPECT_EQ(liveRows("BCMEDATL", "ML_MEDNUM", number, "ML_TYPE"), c.lines);
    // Rows may stay behind after a failure, but they must carry their number; one with a blank or
    // zero key would belong to no document.
    EXPECT_EQ(rowsWithoutKey("BCMEDAT", "M_MEDNUM"), 0);
    EXPECT_EQ(rowsWithoutKey("BCMEDATL", "ML_MEDNUM"), 0);
    unlockAll();
  }
}

TEST_F(MedicalAttachmentDocumentTest, TheStoredTypeDecidesHowTheDocumentOpens) {
  struct Case {
    const char* stored;
    AttachType type;
  };
  long number = 20;
  // An empty or unknown stored type opens as ESRD instead of failing the load.
  for (const Case& c : {Case{"700", AttachType::Therapy700}, Case{"701", AttachType::Therapy701},
                        Case{"AMB", AttachType::Ambulance}, Case{"ESR", AttachType::Esrd}, Case{"", AttachType::Esrd},
                        Case{"XYZ", AttachType::Esrd}}) {
    SCOPED_TRACE(c.stored);
    db->AddRow("BCMEDAT", {{"M_MEDNUM", std::to_string(++number)}, {"M_TYPE", c.stored}, {"M_PCN", "PCN 1"}});
    auto doc = newDocument();
    ASSERT_TRUE(doc->LoadMedicalAttachment(number));
    EXPECT_EQ(doc->Type(), c.type);
    EXPECT_EQ(doc->LoadedPCN(), "PCN 1");
    EXPECT_TRUE(doc->Existing());
  }
  auto doc = newDocument();
  EXPECT_FALSE(doc->LoadMedicalAttachment(999));
  EXPECT_EQ(messages, std::vector<std::string>{"Unable to locate Institutional Medical Attachment record [999]."});
}

TEST_F(MedicalAttachmentDocumentTest, ReadingTheLinesPlacesLocksAndRefusesLineNumbersOutside1To100) {
  storedEsrd(5, {2, 9}, {4});
  db->AddRow("BCMEDATL", {{"ML_MEDNUM", "5"}, {"ML_TYPE", "LT"}, {"ML_LINE", "1"}, {"ML_HCPCS", "ABCDE"},
                          {"ML_MOD1", "Q1"}, {"ML_PRVLB", "12.5"}, {"ML_CURLBDT", "20260102"}});
  db->AddRow("BCMEDATL", {{"ML_MEDNUM", "-5"}, {"ML_TYPE", "LT"}, {"ML_LINE", "3"}});  // the backup's
  auto doc = newDocument();
  ASSERT_TRUE(doc->LoadMedicalAttachment(5));
  EXPECT_EQ(doc->LabLines.size(), 12);  // grown by 4 up to line 9
  EXPECT_EQ(doc->MedLines.size(), 6);   // by 3 up to line 4
  EXPECT_EQ(doc->LabLines[0].Hcpcs, "ABCDE");
  EXPECT_EQ(doc->LabLines[0].Mod1, "Q1");
  EXPECT_DOUBLE_EQ(doc->LabLines[0].PrevValue, 12.5);
  EXPECT_EQ(doc->LabLines[0].CurDate, platform::delphi::EncodeDate(2026, 1, 2));
  EXPECT_EQ(doc->LabLines[1].Hcpcs, "L2");
  EXPECT_EQ(doc->LabLines[2].RecNo, 0);
  EXPECT_EQ(doc->LabLines[8].Hcpcs, "L9");
  EXPECT_EQ(doc->MedLines[3].Ndc, "N4");
  for (int i : {0, 1, 8}) EXPECT_EQ(d4lockTest(db->lines->DataHandle(), doc->LabLines[i].RecNo), 1) << i;
  EXPECT_EQ(d4lockTest(db->lines->DataHandle(), doc->MedLines[3].RecNo), 1);
  unlockAll();

  for (int bad : {0, 101}) {
    SCOPED_TRACE(bad);
    messages.clear();
    const long number = storedEsrd(30 + bad, {1, bad});
    auto broken = newDocument();
    EXPECT_FALSE(broken->LoadMedicalAttachment(number));
    EXPECT_EQ(messages, std::vector<std::string>{
                            "An invalid Institutional Medical Attachment line number has been found. [Med Att: " +
                            std::to_string(number) + " ; Line: " + std::to_string(bad) + "]."});
    unlockAll();
  }

  messages.clear();
  auto s = services();
  // Every lock is refused. Document 5 has four line rows, but only one message may appear, so the
  // load stops at the first failure.
  s.lockRow = [](DATA4, long) { return -50; };
  auto locked = newDocument(s);
  EXPECT_FALSE(locked->LoadMedicalAttachment(5));
  ASSERT_EQ(messages.size(), 1u);
  const std::string lockText = "Institutional Medical Attachment lines lock failed (update) ... rc = -50 [";
  EXPECT_EQ(messages[0].substr(0, lockText.size()), lockText);
}

TEST_F(MedicalAttachmentDocumentTest, TheGatherCompactsTheLinesAndCountsThem) {
  platform::delphi::ScopedFixedClock clock(platform::delphi::EncodeDate(2026, 6, 2));
  struct Case {
    const char* name;
    std::vector<int> lab, med;     // stored lines
    // Emptied lines are given by their stored number, counted from 1, while the buffer index is
    // one less.
    std::vector<int> emptied;      // lab lines emptied before the save
    std::vector<std::string> rows;  // after the save
    const char* labCount;
    const char* medCount;
  };
  const std::vector<Case> cases = {
      {"line 2 of 4 emptied", {1, 2, 3, 4}, {}, {2}, {"LT1", "LT2", "LT3"}, "3", "0"},
      {"all emptied", {1}, {1}, {1}, {"MD1"}, "0", "1"},
      {"gaps closed per type", {3, 7}, {2, 5}, {}, {"LT1", "LT2", "MD1", "MD2"}, "2", "2"},
  };
  long number = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storedEsrd(++number, c.lab, c.med);
    // Tests that save a stored document hold its header before loading it; those that only load do
    // without.
    holdHeader(number);
    auto doc = newDocument();
    ASSERT_TRUE(doc->LoadMedicalAttachment(number));
    for (int line : c.emptied) {
      // Its values went; its row stays until the save.
      TEsrdLabTestRecord& e = doc->LabLines[line - 1];
      // RecNo is carried over Clear(), because without it the entry would no longer point to its
      // stored row and the save could not remove that row.
      const std::int32_t recNo = e.RecNo;
      e.Clear();
      e.RecNo = recNo;
    }
    ASSERT_TRUE(doc->Gather(edits::TEditValidationList{}));
    unlockAll();
    auto rows = lineKeys(number);
    // Sorted because the check is about which keys are left, not about the order the rows are read
    // in.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(headerField(number, "M_ESRDLCNT"), c.labCount);
    EXPECT_EQ(headerField(number, "M_ESRDMCNT"), c.medCount);
    EXPECT_EQ(headerField(number, "M_CHGDT"), "20260602");
    EXPECT_EQ(headerField(number, "M_USERID"), "TESTER");
  }
  // The lines that kept their data keep it, in their order.
  EXPECT_EQ(db->Column("BCMEDATL", "ML_MEDNUM", 41, "ML_HCPCS"), (std::vector<std::string>{"L1", "L3", "L4"}));
  EXPECT_EQ(db->Column("BCMEDATL", "ML_MEDNUM", 41, "ML_LINE"), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(MedicalAttachmentDocumentTest, ANewEsrdAttachmentSavedWithoutLineDataHasNoLineRows) {
  auto doc = newDocument();
  ASSERT_TRUE(doc->CreateMedicalAttachment(AttachType::Esrd));
  ASSERT_TRUE(doc->Gather(edits::TEditValidationList{}));
  db->header->FlushRecord();
  unlockAll();
  // Both rows made at creation are gone, since neither line got any data.
  EXPECT_TRUE(lineKeys(7).empty());
  EXPECT_EQ(headerField(7, "M_ESRDLCNT"), "0");
  EXPECT_EQ(headerField(7, "M_ESRDMCNT"), "0");
  // The save turns the UNP of a new document into CLN, because the error list passed in is empty.
  EXPECT_EQ(headerField(7, "M_STATUS"), "CLN");
  EXPECT_EQ(headerField(7, "M_CHGDT"), "");  // a new document keeps its creation values
}

TEST_F(MedicalAttachmentDocumentTest, TheStatusFollowsTheErrorList) {
  // The first two entries carry the same flags, true and false, and differ in their number, text
  // and the string after it; still only the second gives ERR. The third has the flags the other
  // way round and gives ERF.
  edits::TEditValidationList info, error, fatal;
  edits::SetEditValidationEntry(info, edits::ControlRef(), 5, "M_HIC", 1, true, false, "Note.", "|i0|", 0, 0, 0);
  edits::SetEditValidationEntry(error, edits::ControlRef(), 5, "M_HIC", 2, true, false, "Error.", "", 0, 0, 0);
  edits::SetEditValidationEntry(fatal, edits::ControlRef(), 5, "M_PAYID", 3, false, true, "Valid Payer Is Required",
                                "|0|", 0, 0, 0);
  EXPECT_EQ(MedicalAttachmentStatus(edits::TEditValidationList{}), "CLN");
  EXPECT_EQ(MedicalAttachmentStatus(info), "CLN");
  EXPECT_EQ(MedicalAttachmentStatus(error), "ERR");
  EXPECT_EQ(MedicalAttachmentStatus(fatal), "ERF");
}

TEST_F(MedicalAttachmentDocumentTest, SequencesNumberTheAttachmentsOfAPcn) {
  db->AddRow("BCMEDAT", {{"M_MEDNUM", "1"}, {"M_TYPE", "700"}, {"M_PCN", "PCNA"}, {"M_PCNSEQ", "00000"}});
  db->AddRow("BCMEDAT", {{"M_MEDNUM", "2"}, {"M_TYPE", "AMB"}, {"M_PCN", "PCNA"}, {"M_PCNSEQ", "00000"}});
  db->AddRow("BCMEDAT", {{"M_MEDNUM", "3"}, {"M_TYPE", "700"}, {"M_PCN", "PCNB"}, {"M_PCNSEQ", "00003"}});
  // The 00008 under a negative number must not count for PCNA; if it did, the first attachment
  // would not get 00001.
  db->AddRow("BCMEDAT", {{"M_MEDNUM", "-1"}, {"M_TYPE", "700"}, {"M_PCN", "PCNA"}, {"M_PCNSEQ", "00008"}});
  struct Case {
    const char* name;
    long number;
    const char* newPcn;  // nullptr: unchanged
    const char* sequence;
  };
  // The order matters, as each save works on what the earlier ones stored. Attachment 1 goes from
  // 00000 to 00001 and attachment 2 to 00002. Saving 1 again keeps its 00001. Attachment 3 ends
  // with 00003 in PCNA, which is both the value it brought along and the next one after 00002.
  const std::vector<Case> cases = {
      {"first of its PCN", 1, nullptr, "00001"},
      {"second of its PCN", 2, nullptr, "00002"},
      {"the first edited again", 1, nullptr, "00001"},
      {"a 00003 moved to PCNA", 3, "PCNA", "00003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    holdHeader(c.number);
    auto doc = newDocument();
    ASSERT_TRUE(doc->LoadMedicalAttachment(c.number));
    // Changed after the load and before the save, as an edit in the form would be, so the stored
    // PCN differs from the one the document was loaded with.
    if (c.newPcn) db->header->ReplaceString("M_PCN", c.newPcn);
    ASSERT_TRUE(doc->Gather(edits::TEditValidationList{}));
    db->header->FlushRecord();
    unlockAll();
    EXPECT_EQ(headerField(c.number, "M_PCNSEQ"), c.sequence);
  }
  // No sequence without the lock: the save says so and stores none.
  db->AddRow("BCMEDAT", {{"M_MEDNUM", "4"}, {"M_TYPE", "700"}, {"M_PCN", "PCNC"}, {"M_PCNSEQ", "00000"}});
  holdHeader(4);
  auto s = services();
  // The first function always answers false, so the sequence lock cannot be had and the save has
  // to give up.
  s.sequenceLock = {[] { return false; }, [] {}, 2, std::chrono::milliseconds(1)};
  auto doc = newDocument(s);
  ASSERT_TRUE(doc->LoadMedicalAttachment(4));
  EXPECT_FALSE(doc->Gather(edits::TEditValidationList{}));
  EXPECT_EQ(messages, std::vector<std::string>{PcnSequenceFailureText(PcnSequenceResult::LockBusy)});
  // The header edits are dropped before the locks are released, and the stored sequence is then
  // checked to be still 00000.
  db->header->AbandonEdits();
  unlockAll();
  EXPECT_EQ(headerField(4, "M_PCNSEQ"), "00000");
}

TEST_F(MedicalAttachmentDocumentTest, TwoWorkstationsSavingForOnePcnGetDifferentSequences) {
  // Two saves per round make 60 attachments, all with the same PCN and none numbered yet.
  constexpr int kRounds = 30;
  for (int n = 1; n <= 2 * kRounds; ++n)
    db->AddRow("BCMEDAT", {{"M_MEDNUM", std::to_string(n)}, {"M_TYPE", "AMB"}, {"M_PCN", "SHARED"},
                           {"M_PCNSEQ", "00000"}});
  // Separate processes over the same folders, because it is the locking between workstations that
  // is tested here.
  attachments::testing::PeerProcess a({MED_SEQUENCE_PEER, data, server}), b({MED_SEQUENCE_PEER, data, server});
  // Both peers must be up before the first round, or one could save alone while the other is still
  // starting.
  ASSERT_EQ(a.receive(), "ready");
  ASSERT_EQ(b.receive(), "ready");
  std::set<std::string> all;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // Both orders go out before either answer is read, which lets the two saves overlap. Process a
    // gets the odd numbers and b the even ones: 1 and 2 in the first round, 59 and 60 in the last.
    ASSERT_TRUE(a.send("save " + std::to_string(2 * round + 1)));
    ASSERT_TRUE(b.send("save " + std::to_string(2 * round + 2)));
    const std::string x = a.receive(), y = b.receive();
    ASSERT_NE(x, "-1");
    ASSERT_NE(y, "-1");
    EXPECT_NE(x, y);
    all.insert(x);
    all.insert(y);
  }
  // 60 different values with 00060 as the highest mean that, counting from 00001, none was
  // skipped. The last element of the set is the highest number because the zero padding makes text
  // order and number order the same.
  EXPECT_EQ(all.size(), 2u * kRounds);
  EXPECT_EQ(*all.rbegin(), "00060");
}

}  // namespace
}  // namespace attachments::medical
