/*
 * Runs the plan of care document against real tables: creation with its failures, line rows that
 * appear on demand, the packing and sorting done when lines are stored, and the header save. A
 * document works through the header, frequency and narrative tables opened by the fixture, so the
 * tests check three things together: the entries in memory, the rows on disk and the record locks.
 * Failures are injected by replacing single functions in the services before the document is
 * built, and they are recognised by the text that lands in messages.
 */
#include <gtest/gtest.h>

#include <functional>

#include "attachments/plan_of_care/tests/poc_fixture.h"
#include "edits/validation_list.h"
#include "platform/delphi/clock.h"
#include "platform/delphi/date_time.h"

namespace attachments::plan_of_care {
namespace {

using testing::PocFixture;

class PlanOfCareDocumentTest : public PocFixture {
 protected:
  // Rows of the table, in record order, whose number field is blank or 0:
  // rows an index would name without their document.
  int rowsWithoutKey(const char* alias, const char* field) {
    // Uses a table object of its own, so the position and locks of the form's tables stay
    // untouched. No tag is selected, so the walk follows record order and also meets rows that a
    // search by number would miss.
    dbaccess::TCBTable t;
    t.DataBaseName = "cdbOrb";
    t.SetFileAlias(alias);
    t.Open();
    int n = 0;
    const DATA4 d = t.DataHandle();
    // d4top and d4skip return 0 while they stand on a record; the end of the file or an error
    // gives another code and ends the loop, also for an empty table.
    for (int rc = d4top(d); rc == 0; rc = d4skip(d, 1)) {
      const std::string key = f4str(d4field(d, field));
      // True for a blank field and for zeros with or without leading blanks; a key such as "10"
      // has a 1 and is not counted.
      if (key.find_first_not_of(" 0") == std::string::npos) ++n;
    }
    t.Close();
    return n;
  }
  // Counts the rows found under the number through the tag. It cannot see a row that lost its key,
  // which is why the failure test also calls rowsWithoutKey.
  int liveRows(const char* alias, const char* tag, long number, const char* field) {
    return static_cast<int>(db->Column(alias, tag, number, field).size());
  }
};

TEST_F(PlanOfCareDocumentTest, CreationMakesTheLockedDocumentWithItsFirstLines) {
  // Pins today's date, so that T_ADDDT can be compared with 20260314.
  platform::delphi::ScopedFixedClock clock(platform::delphi::EncodeDate(2026, 3, 14));
  auto doc = newDocument();
  ASSERT_TRUE(doc->CreatePlanOfCare()) << (messages.empty() ? "" : messages.front());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(doc->Number(), 7);
  EXPECT_FALSE(doc->Existing());
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"T_POCNUM", "7"},  {"T_LOC", "CL"},      {"T_STATUS", "UNP"},      {"T_SOURCE", "K"},
      {"T_MEDIA", "P"},   {"T_PCNSEQ", "00000"}, {"T_FRQRCNT", "0"},      {"T_NARRCNT", "0"},
      {"T_HAS486", "F"},  {"T_USERID", "TESTER"}, {"T_ADDDT", "20260314"}, {"T_CHGDT", ""}};
  for (const auto& [field, value] : expected) EXPECT_EQ(headerField(7, field), value) << field;
  // The arrays hold one growth step each, 2 and 3 entries, but only the first entry of each has a
  // row on disk, as the two line queries below show.
  EXPECT_EQ(doc->FreqLines.size(), 2);
  EXPECT_EQ(doc->NarrLines.size(), 3);
  EXPECT_NE(doc->FreqLines[0].RecNo, 0);
  EXPECT_NE(doc->NarrLines[0].RecNo, 0);
  EXPECT_EQ(db->Column("BCPOCFRQ", "TF_POCNUM", 7, "TF_LINE"), std::vector<std::string>{"1"});
  EXPECT_EQ(db->Column("BCPOCNAR", "TN_POCNUM", 7, "TN_LINE"), std::vector<std::string>{"1"});
  // The form holds every row of the new document.
  EXPECT_EQ(d4lockTest(db->header->DataHandle(), db->header->RecNo()), 1);
  EXPECT_EQ(d4lockTest(db->freqDur->DataHandle(), doc->FreqLines[0].RecNo), 1);
  EXPECT_EQ(d4lockTest(db->narrative->DataHandle(), doc->NarrLines[0].RecNo), 1);
}

TEST_F(PlanOfCareDocumentTest, CreationWithTheProgramCounter) {
  // The counter row holds 41, so creation must take 41 + 1 = 42.
  db->AddRow("UTILMAST", {{"ID_12", "41"}});
  auto s = services();
  s.nextNumber = nullptr;  // the program's: GetNextID, counter 11
  PlanOfCareDocument doc(core, tables(), s);
  ASSERT_TRUE(doc.CreatePlanOfCare());
  EXPECT_EQ(doc.Number(), 42);
  EXPECT_EQ(headerField(42, "T_POCNUM"), "42");
}

TEST_F(PlanOfCareDocumentTest, EveryCreationFailureIsReportedAndLeavesNoRowWithoutItsKey) {
  struct Case {
    const char* name;
    std::function<void(PocDocumentServices&)> inject;
    std::string message;  // the start of the one message
    // When false, creation stopped before it had a number, and Number() must still be 0.
    bool numberTaken;
    int headers, freqRows, narrRows;
  };
  // The cases follow the order of creation: number, header, frequency line, narrative line, with
  // the append before the lock each time. The expected counts grow accordingly: a failed append
  // leaves no row of its own, while a failed lock leaves the row just appended, so "frequency
  // lock" expects 1, 1, 0.
  const std::vector<Case> cases = {
      {"no number", [](PocDocumentServices& s) { s.nextNumber = [] { return -1; }; },
       "Unable to generate a unique POC Number.", false, 0, 0, 0},
      {"header append",
       [](PocDocumentServices& s) { s.endHeaderAppend = [](dbaccess::TCBTable&) { return false; }; },
       "POC append failed (append) ... Error = [", true, 0, 0, 0},
      {"header lock",
       [this](PocDocumentServices& s) {
         // Only the lock on the header table is refused; other tables go on to the real d4lock, so
         // creation gets exactly as far as this step. The -50 must reappear in the message as rc.
         s.lockRow = [this](DATA4 d, long r) { return d == db->header->DataHandle() ? -50 : d4lock(d, r); };
       },
       "POC lock failed (append) ... rc = -50 [", true, 1, 0, 0},
      {"frequency append",
       [this](PocDocumentServices& s) {
         // A record number of 0 is the answer for "no row appended". Comparing the table's address
         // limits the failure to the frequency table.
         s.appendLineRow = [this](dbaccess::TCBTable& t, const claims::framework::ChildRowKeys& k) {
           return &t == db->freqDur.get() ? 0 : claims::framework::AppendClaimChildRow(t, k);
         };
       },
       "Unable to append POC Freq/Dur lines table record.", true, 1, 0, 0},
      {"frequency lock",
       [this](PocDocumentServices& s) {
         s.lockRow = [this](DATA4 d, long r) { return d == db->freqDur->DataHandle() ? -50 : d4lock(d, r); };
       },
       "POC Freq/Dur lines lock failed (append) ... rc = -50 [", true, 1, 1, 0},
      {"narrative append",
       [this](PocDocumentServices& s) {
         s.appendLineRow = [this](dbaccess::TCBTable& t, const claims::framework::ChildRowKeys& k) {
           return &t == db->narrative.get() ? 0 : claims::framework::AppendClaimChildRow(t, k);
         };
       },
       "Unable to append POC Narrative lines table record.", true, 1, 1, 0},
      {"narrative lock",
       [this](PocDocumentServices& s) {
         s.lockRow = [this](DATA4 d, long r) { return d == db->narrative->DataHandle() ? -50 : d4lock(d, r); };
       },
       "POC Narrative lines lock failed (append) ... rc = -50 [", true, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    // Read before the creation, because each number handed out moves nextNumber on; the row counts
    // below need the number this case used.
    const int number = nextNumber;
    auto s = services();
    c.inject(s);
    auto doc = newDocument(s);
    EXPECT_FALSE(doc->CreatePlanOfCare());
    ASSERT_EQ(messages.size(), 1u);
    // Only the start is compared, since some messages go on after the bracket with text the case
    // does not fix.
    EXPECT_EQ(messages[0].substr(0, c.message.size()), c.message) << messages[0];
    EXPECT_EQ(doc->Number(), c.numberTaken ? number : 0);
    EXPECT_EQ(liveRows("BCPOC", "POC_ALL", number, "T_STATUS"), c.headers);
    EXPECT_EQ(liveRows("BCPOCFRQ", "TF_POCNUM", number, "TF_LINE"), c.freqRows);
    EXPECT_EQ(liveRows("BCPOCNAR", "TN_POCNUM", number, "TN_LINE"), c.narrRows);
    // A row appended without its number would escape the counts above, so the tables are also
    // searched for blank keys.
    EXPECT_EQ(rowsWithoutKey("BCPOC", "T_POCNUM"), 0);
    EXPECT_EQ(rowsWithoutKey("BCPOCFRQ", "TF_POCNUM"), 0);
    EXPECT_EQ(rowsWithoutKey("BCPOCNAR", "TN_POCNUM"), 0);
    // Releases what this creation locked before it failed, so that the next case starts without
    // held rows.
    db->header->Unlock();
    db->freqDur->Unlock();
    db->narrative->Unlock();
  }
}

TEST_F(PlanOfCareDocumentTest, ALineGetsItsRowWhenItReceivesItsFirstValue) {
  auto doc = newDocument();
  ASSERT_TRUE(doc->CreatePlanOfCare());
  doc->NarrLines.Cover(4);
  EXPECT_EQ(doc->NarrLines.size(), 6);  // grown by whole steps of 3
  ASSERT_TRUE(doc->AppendLineRow(PocLineKind::Narrative, 4, "position"));
  EXPECT_EQ(db->Column("BCPOCNAR", "TN_POCNUM", 7, "TN_LINE"), (std::vector<std::string>{"1", "5"}));
  EXPECT_EQ(d4lockTest(db->narrative->DataHandle(), doc->NarrLines[4].RecNo), 1);
  // The frequency array still has 2 entries, index 0 and 1. Appending does not grow it; the caller
  // has to call Cover first.
  EXPECT_FALSE(doc->AppendLineRow(PocLineKind::FreqDur, 2, "position"));  // beyond the array

  auto s = services();
  s.lockRow = [this](DATA4 d, long r) { return d == db->freqDur->DataHandle() ? -50 : d4lock(d, r); };
  PlanOfCareDocument failing(core, tables(), s);
  failing.SetLoaded(7, "");
  // Makes index 1 exist, so that the refusal below comes from the lock and not from the array
  // bound.
  failing.FreqLines.Cover(1);
  EXPECT_FALSE(failing.AppendLineRow(PocLineKind::FreqDur, 1, "position"));
  // The last message is examined instead of the count, because the refused append further up may
  // have left one of its own.
  ASSERT_FALSE(messages.empty());
  const std::string lockText = "POC Freq/Dur lines lock failed (position) ... rc = -50 [";
  EXPECT_EQ(messages.back().substr(0, lockText.size()), lockText);
  // After a failed lock the entry must not point at a row, or later code would take that row as
  // held by this document.
  EXPECT_EQ(failing.FreqLines[1].RecNo, 0);
}

TEST_F(PlanOfCareDocumentTest, TheLineStorePacksSortsAndRenumbers) {
  auto doc = newDocument();
  ASSERT_TRUE(doc->CreatePlanOfCare());
  doc->FreqLines.Cover(2);
  doc->NarrLines.Cover(3);
  // Entry 0 already has its row from the creation. With these there are 3 frequency rows and 4
  // narrative rows, and entry 0 of each stays empty so that storing has something to remove.
  for (int i = 1; i <= 2; ++i) ASSERT_TRUE(doc->AppendLineRow(PocLineKind::FreqDur, i, "position"));
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(doc->AppendLineRow(PocLineKind::Narrative, i, "position"));
  // Line 1 empty; line 2 a treatment code only; line 3 "A1" twice out of order.
  doc->FreqLines[1].TreatCode[0] = "B2";
  // The codes sit in slots with gaps between them: treatments in 1 and 4, frequencies in 2 and 4.
  // After storing, each group must fill its first two fields.
  doc->FreqLines[2].TreatCode[4] = "A1";
  doc->FreqLines[2].TreatCode[1] = "A1";
  doc->FreqLines[2].FreqDur[2] = "1W4";
  doc->FreqLines[2].FreqDur[4] = "2W2";
  // Deliberately out of order. Sorted by form and then block they become 485/10, 485/18, 486/15.
  const std::vector<std::pair<const char*, const char*>> narratives = {{"486", "15"}, {"485", "18"}, {"485", "10"}};
  for (std::size_t i = 0; i < narratives.size(); ++i) {
    auto& e = doc->NarrLines[static_cast<int>(i) + 1];
    e.Form = narratives[i].first;
    e.Block = narratives[i].second;
    e.Text = std::string("text ") + narratives[i].first + "/" + narratives[i].second + "  ";
  }
  // The values were put into the entries directly and not through StoreLineValue, which would have
  // set the flag, so it is set here for the entries that have a row.
  for (auto& e : doc->FreqLines) e.Changed = e.RecNo != 0;
  for (auto& e : doc->NarrLines) e.Changed = e.RecNo != 0;
  ASSERT_TRUE(doc->StoreLines());

  EXPECT_EQ(db->Column("BCPOCFRQ", "TF_POCNUM", 7, "TF_LINE"), (std::vector<std::string>{"1", "2"}));
  struct Expected {
    int line;
    std::vector<std::string> treat, freq;
  };
  for (const Expected& x : {Expected{1, {"B2"}, {}}, Expected{2, {"A1", "A1"}, {"1W4", "2W2"}}}) {
    SCOPED_TRACE(x.line);
    const TPocFreqDurRecord& e = doc->FreqLines[x.line - 1];
    ASSERT_NE(e.RecNo, 0);
    db->freqDur->Go(e.RecNo);
    EXPECT_EQ(db->freqDur->FieldAsInteger("TF_LINE"), x.line);
    // Runs over all the treatment fields, not just the filled ones, so a code left behind in its
    // old slot would be noticed.
    for (int n = 1; n <= kTreatCodeCount; ++n)
      EXPECT_EQ(db->freqDur->FieldAsString(TreatCodeFieldName(n)), n <= (int)x.treat.size() ? x.treat[n - 1] : "");
    for (int n = 1; n <= kFreqDurCodeCount; ++n)
      EXPECT_EQ(db->freqDur->FieldAsString(FreqDurFieldName(n)), n <= (int)x.freq.size() ? x.freq[n - 1] : "");
    EXPECT_EQ(e.TreatCode[0], x.treat[0]);  // the entry shows what was stored
  }
  // Two lines remain after packing, so the third entry must have given up its record number.
  EXPECT_EQ(doc->FreqLines[2].RecNo, 0);

  // Four rows before the store, three after it: the empty first narrative lost its row.
  EXPECT_EQ(db->Column("BCPOCNAR", "TN_POCNUM", 7, "TN_LINE").size(), 3u);
  const std::vector<std::pair<const char*, const char*>> ordered = {{"485", "10"}, {"485", "18"}, {"486", "15"}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TPocNarrativeRecord& e = doc->NarrLines[i];
    ASSERT_NE(e.RecNo, 0);
    db->narrative->Go(e.RecNo);
    EXPECT_EQ(db->narrative->FieldAsInteger("TN_LINE"), i + 1);
    EXPECT_EQ(db->narrative->FieldAsString("TN_NARFRM"), ordered[static_cast<std::size_t>(i)].first);
    EXPECT_EQ(db->narrative->FieldAsString("TN_NARID"), ordered[static_cast<std::size_t>(i)].second);
    EXPECT_EQ(e.Block, ordered[static_cast<std::size_t>(i)].second);
  }
  db->narrative->Go(doc->NarrLines[0].RecNo);
  EXPECT_EQ(db->narrative->FieldAsStringRaw("TN_NARR"), "text 485/10  ");  // a memo keeps its blanks
  EXPECT_EQ(doc->FreqLines.CountHoldingData(), 2);
  EXPECT_EQ(doc->NarrLines.CountHoldingData(), 3);
}

TEST(PlanOfCareTreatmentCodes, SortIgnoresCaseAndKeepsDuplicates) {
  // The blank code is dropped and "a3 " loses its trailing blank. It sorts as A3, between A1 and
  // B2, but keeps its lower case.
  EXPECT_EQ(SortedTreatmentCodes({"B2", "A1", " ", "A1", "a3 "}), (std::vector<std::string>{"A1", "A1", "a3", "B2"}));
  // "b1" and "B1" compare as equal, so they must stay in the order they came in.
  EXPECT_EQ(SortedTreatmentCodes({"b1", "B1", "A9"}), (std::vector<std::string>{"A9", "b1", "B1"}));
  // Ordinal after upper-casing: digits before letters, "_" after them.
  EXPECT_EQ(SortedTreatmentCodes({"_1", "a", "9"}), (std::vector<std::string>{"9", "a", "_1"}));
  // Form and block lose their blanks and the index follows with leading zeros: "485" + "1" +
  // "0003". The index keeps narratives with the same form and block in their old order.
  EXPECT_EQ(NarrativeOrderKey("485 ", "1 ", 3), "48510003");
}

TEST_F(PlanOfCareDocumentTest, TreatmentCodesOfARowAreSortedInPlace) {
  auto doc = newDocument();
  ASSERT_TRUE(doc->CreatePlanOfCare());
  auto& e = doc->FreqLines[0];
  e.Discipline = "PT";
  e.TreatCode[0] = "B2";
  e.TreatCode[1] = "A1";
  e.TreatCode[2] = "A1";
  e.TreatCode[3] = "a3";
  e.TreatCode[7] = "C1";
  e.Changed = true;
  ASSERT_TRUE(doc->StoreLines());
  // This is the only line with data, so packing leaves it in entry 0 and the reference still names
  // its row.
  db->freqDur->Go(e.RecNo);
  std::vector<std::string> stored;
  // Reads one field more than the five codes given; the blank sixth shows that the gap before slot
  // 8 was closed.
  for (int n = 1; n <= 6; ++n) stored.push_back(db->freqDur->FieldAsString(TreatCodeFieldName(n)));
  EXPECT_EQ(stored, (std::vector<std::string>{"A1", "A1", "a3", "B2", "C1", ""}));
}

TEST_F(PlanOfCareDocumentTest, HeaderPackingMovesDiagnosesWithTheirCompanions) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> stored;
    std::map<std::string, std::string> expected;
  };
  // T_ODIAGVS has one character per diagnosis slot, so it has to move with the codes. In "  0" the
  // third character belongs to diagnosis 3 and becomes "0" when that moves to slot 1; "9  0"
  // covers slots 1 and 4 and becomes "90". The expected maps also name the vacated slots, which
  // must be blank.
  const std::vector<Case> cases = {
      {"diagnosis 3 to slot 1",
       {{"T_ODIAGCD3", "I10"}, {"T_ODIAGDT3", "20260102"}, {"T_ODIAGTP3", "O"}, {"T_ODIAGVS", "  0"}},
       {{"T_ODIAGCD1", "I10"}, {"T_ODIAGDT1", "20260102"}, {"T_ODIAGTP1", "O"}, {"T_ODIAGVS", "0"},
        {"T_ODIAGCD3", ""}, {"T_ODIAGDT3", ""}, {"T_ODIAGTP3", ""}}},
      {"a gap between two",
       {{"T_ODIAGCD1", "4019"}, {"T_ODIAGTP1", "E"}, {"T_ODIAGCD4", "E119"}, {"T_ODIAGDT4", "20251231"},
        {"T_ODIAGVS", "9  0"}},
       {{"T_ODIAGCD1", "4019"}, {"T_ODIAGCD2", "E119"}, {"T_ODIAGDT2", "20251231"}, {"T_ODIAGVS", "90"},
        {"T_ODIAGCD4", ""}, {"T_ODIAGDT4", ""}}},
      {"the code groups alone",
       {{"T_FNLMT03", "A"}, {"T_FNLMT07", "B"}, {"T_ACTPR10", "5"}, {"T_MSTAT02", "X"}, {"T_MSTAT05", "Y"}},
       {{"T_FNLMT01", "A"}, {"T_FNLMT02", "B"}, {"T_FNLMT03", ""}, {"T_FNLMT07", ""}, {"T_ACTPR01", "5"},
        {"T_ACTPR10", ""}, {"T_MSTAT01", "X"}, {"T_MSTAT02", "Y"}, {"T_MSTAT05", ""}}},
  };
  long number = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a document number of its own, from 101 on, so rows of earlier cases cannot
    // answer for it.
    ++number;
    auto stored = c.stored;
    stored["T_POCNUM"] = std::to_string(number);
    db->AddRow("BCPOC", stored);
    // PackHeader takes no number: it works on the row the header table currently holds, which
    // therefore has to be positioned and locked first.
    holdHeader(number);
    auto doc = newDocument();
    doc->PackHeader();
    db->header->Unlock();
    for (const auto& [field, value] : c.expected) EXPECT_EQ(headerField(number, field.c_str()), value) << field;
  }
}

// One entry with the value 3 and one with 2; the 3 is what turns the status into ERF. The second
// message contains a line break, so a stored entry can span two lines of T_ERRORS.
edits::TEditValidationList twoEntryList() {
  edits::TEditValidationList list;
  edits::SetEditValidationEntry(list, edits::ControlRef(), 10, "T_PROVID", 3, true, false,
                                "Provider number is required.", "|0|", 0, 0, 0);
  edits::SetEditValidationEntry(list, edits::ControlRef(), 20, "TF_TREAT03(1)", 2, false, true,
                                "Treatment code is not valid\r\nfor this discipline.", "", 1, 0, 0);
  return list;
}

TEST_F(PlanOfCareDocumentTest, HeaderSaveWritesStatusCountsAndTheErrorText) {
  platform::delphi::ScopedFixedClock clock(platform::delphi::EncodeDate(2026, 5, 1));
  db->AddRow("BCPOC", {{"T_POCNUM", "3"}, {"T_PCN", "P3"}, {"T_PCNSEQ", "00002"}, {"T_USERID", "OLD"},
                       {"T_ERRORS", "old errors"}, {"T_ADDDT", "20250101"}});
  edits::TEditValidationList info;
  edits::SetEditValidationEntry(info, edits::ControlRef(), 5, "T_HIC", 1, true, false, "Note.", "|i0|", 0, 0, 0);
  edits::TEditValidationList nonFatal;
  edits::SetEditValidationEntry(nonFatal, edits::ControlRef(), 5, "T_HIC", 2, true, false, "Error.", "", 0, 0, 0);
  struct Case {
    const char* name;
    bool existing, storeErrors;
    edits::TEditValidationList list;
    const char* status;
    std::string errorsText;
  };
  // The order matters, since all cases save document 3 and the second expects the error text the
  // first one stored. The highest value in the list picks the status: 3 gives ERF, 2 gives ERR, 1
  // or an empty list gives CLN. In the stored text the leading 1 or 0 repeats the entry's first
  // flag, and the number after it is 1 only for the entry with the value 3.
  const std::vector<Case> cases = {
      {"fatal, errors stored", true, true, twoEntryList(), "ERF",
       "1|1|T_PROVID|Provider number is required.|0|0|0\r\n"
       "0|0|TF_TREAT03(1)|Treatment code is not valid\r\nfor this discipline.|1|0|0\r\n"},
      {"non-fatal, setting off", true, false, nonFatal, "ERR", "1|1|T_PROVID|Provider number is required.|0|0|0\r\n"
       "0|0|TF_TREAT03(1)|Treatment code is not valid\r\nfor this discipline.|1|0|0\r\n"},
      {"informational only", true, true, info, "CLN", "1|0|T_HIC|Note.|0|0|0\r\n"},
      {"no errors, emptied", false, true, {}, "CLN", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core.settings.SaveEditErrorsWithPoc = c.storeErrors;
    holdHeader(3);
    auto doc = newDocument();
    // Without this call the document counts as new, so the last case leaves out the checks on the
    // kept sequence, the user and the change date.
    if (c.existing) doc->SetLoaded(3, "P3");
    // Nothing here has a row on disk. The saved counts come from entries that hold data, so two of
    // the four frequency entries and one narrative give 2 and 1.
    doc->FreqLines.Cover(3);
    doc->FreqLines[1].Discipline = "PT";
    doc->FreqLines[2].VisitsProjected = 4;
    doc->NarrLines.Cover(0);
    doc->NarrLines[2].Text = "x";
    ASSERT_TRUE(doc->SaveHeader(c.list));
    db->header->Unlock();
    EXPECT_EQ(headerField(3, "T_STATUS"), c.status);
    EXPECT_EQ(headerField(3, "T_FRQRCNT"), "2");
    EXPECT_EQ(headerField(3, "T_NARRCNT"), "1");
    if (c.existing) {
      EXPECT_EQ(headerField(3, "T_PCNSEQ"), "00002");  // kept: the PCN did not change
      EXPECT_EQ(headerField(3, "T_USERID"), "TESTER");
      EXPECT_EQ(headerField(3, "T_CHGDT"), "20260501");
    }
    // With the setting off the previous case's text stays, byte for byte.
    EXPECT_EQ(db->Column("BCPOC", "POC_ALL", 3, "T_ERRORS", true).front(), c.errorsText);
  }
}

}  // namespace
}  // namespace attachments::plan_of_care
