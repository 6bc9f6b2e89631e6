// The claim status history over real response and code tables: the field
// names, the grid texts, the buttons and out fields, the details pages, the
// printed lines, the code table missing and a row locked elsewhere.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common/rwt_ini_file.h"
#include "core/sharedtables/main_database_fixture.h"
#include "dbaccess/cb_table.h"
#include "responses/history/history_controller.h"

namespace responses::history {
namespace {

using core::testing::FieldValues;
using platform::delphi::EncodeDate;

// Provides claim 7, both history tables and a small code table. A test adds its rows, then drives
// a HistoryController without any window, through Window or Printed.
class History : public core::testing::MainDatabase {
 protected:
  void SetUp() override {
    MainDatabase::SetUp();
    CreateTables({"Institutional Claim Status History", "Professional Claim Status History",
                  "Claim Status Response Codes"});
    AddRow("RESPCODE", {{"SRC_TYPE", "C"}, {"SRC_CODE", "A1"}, {"SRC_DESC", "Acknowledgement/Receipt"}});
    AddRow("RESPCODE", {{"SRC_TYPE", "C"}, {"SRC_CODE", "F1"}, {"SRC_DESC", "Finalized/Payment"}});
    AddRow("RESPCODE", {{"SRC_TYPE", "S"}, {"SRC_CODE", "20"}, {"SRC_DESC", "Accepted for processing."}});
    // Long enough to need three printed lines, which tests the wrapping at blanks.
    AddRow("RESPCODE", {{"SRC_TYPE", "S"},
                        {"SRC_CODE", "65"},
                        {"SRC_DESC", "Claim/line has been paid in full under the terms of the contract with the "
                                     "payer, less any patient responsibility amounts."}});
    AddRow("RESPCODE", {{"SRC_TYPE", "E"}, {"SRC_CODE", "PR"}, {"SRC_DESC", "Payer"}});
    // A single word of 66 letters, longer than a printed text line, so it has to be cut inside the
    // word.
    AddRow("RESPCODE", {{"SRC_TYPE", "E"},
                        {"SRC_CODE", "41"},
                        {"SRC_DESC", "Supercalifragilisticexpialidociousandthensomemorelettersuntilsixty"}});
    info.claimNumber = 7;
    info.traceNumber = "202406017         U";
    info.lob = "MCA";
    info.typeOfBill = "131";
  }

  // The default claim equals info.claimNumber. Another number gives a row that the controller must
  // leave out, and another table name gives a professional row.
  void Add(FieldValues values, long claim = 7, const char* table = "BCRSPNS") {
    // The rows as the posting writes them: each value by its field's type.
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias(table);
    t.Open();
    t.AppendStart();
    t.ReplaceInteger("CR_CLAIM", static_cast<std::int32_t>(claim));
    for (const auto& [field, value] : values) {
      // An empty value leaves the field unwritten, so a test can blank a field of a prepared row
      // by setting it to "". It also keeps std::stod from throwing on an empty number.
      if (value.empty()) continue;
      switch (t.FieldType(field)) {
        case 'N': t.ReplaceFloat(field, std::stod(value)); break;
        case 'D': t.ReplaceDate(field, StoredDate(value)); break;
        default: t.ReplaceString(field, value);
      }
    }
    ASSERT_TRUE(t.AppendEnd());
    // Closed before the controller opens the same table for itself.
    t.Close();
  }
  static FieldValues Request(const char* date, const char* time = "0930") {
    return {{"CR_POSTDT", date}, {"CR_POSTTM", time}, {"CR_TYPE", "R"}};
  }
  // A response with five triplets: three of set 0, two of set 1.
  static FieldValues FiveTriplets() {
    // Set 1 repeats the status values of set 0 exactly, which matters for printing: a second
    // status block appears only when a set differs. Triplet 3 has a category but no status, and
    // triplets 2, 3 and 5 have no entity.
    return {{"CR_POSTDT", "20240610"}, {"CR_POSTTM", "101500"}, {"CR_TYPE", "S"},    {"CR_ICNDCN", "ICN42"},
            {"CR_CATGRY1", "A1"},      {"CR_STATCD1", "20"},    {"CR_ENTITY1", "PR"}, {"CR_CATGRY2", "F1"},
            {"CR_STATCD2", "65"},      {"CR_CATGRY3", "A1"},    {"CR_STATCD3", ""},   {"CR_CATGR04", "F1"},
            {"CR_STATC04", "65"},      {"CR_ENTIT04", "41"},    {"CR_CATGR05", "A1"}, {"CR_STATC05", "20"},
            {"CR_EFFDT", "20240605"},  {"CR_TOTCHG", "150.00"}, {"CR_PAYMNT", "120.5"}, {"CR_ADJPYDT", "20240607"},
            {"CR_PAYCODE", "CHK"},     {"CR_CHECKDT", "20240608"}, {"CR_CHECKNO", "CHK1001"},
            {"CR_EFFDT04", "20240605"}, {"CR_TOTCH04", "150.00"}, {"CR_PAYMN04", "120.5"},
            {"CR_ADJPY04", "20240607"}, {"CR_PAYCO04", "CHK"}, {"CR_CHEKD04", "20240608"}, {"CR_CHEKN04", "CHK1001"},
            {"CR_CREATDT", "20240609"}, {"CR_CREATTM", "0845"}, {"CR_ISACTL", "000000101"},
            {"CR_GSCTL", "101"},        {"CR_STCTL", "0001"},  {"CR_FILENM", "RU240609.001"}};
  }
  // The posting and creation times differ on purpose, so a test can tell which of them a text was
  // built from.
  static FieldValues Attention() {
    return {{"CR_POSTDT", "20240611"}, {"CR_POSTTM", "1200"},     {"CR_TYPE", "A"},
            {"CR_CREATDT", "20240609"}, {"CR_CREATTM", "084512"}, {"CR_ISACTL", "000000102"},
            {"CR_GSCTL", "102"},        {"CR_STCTL", "0002"},     {"CR_FILENM", "RU240609.002"}};
  }

  // Takes the controller through Open, Show and Activate in this order, after which a current row
  // can be read. The flag is written into the fixture's info and so stays set until the next call.
  std::unique_ptr<HistoryController> Window(bool readOnly = false, bool institutional = true) {
    info.readOnly = readOnly;
    auto w = std::make_unique<HistoryController>(*c, institutional, info);
    w->Open();
    w->Show();
    w->Activate();
    return w;
  }

  std::vector<std::string> Printed(bool institutional = true) {
    auto w = Window(false, institutional);
    std::vector<std::string> lines;
    EXPECT_TRUE(w->PrintLines(lines));
    return lines;
  }

  // Opened at the first use and then shared, so a loop over many codes opens the table once.
  dbaccess::TCBTable& Codes() {
    if (!codes.IsOpen()) {
      EXPECT_TRUE(OpenResponseCodeTable(*c, codes));
    }
    return codes;
  }

  // Reads back the setting that a failed opening of the code table leaves behind. The file is read
  // anew at each call.
  bool ReindexMarked() {
    return common::TRwtIniFile(c->siteWritePath()).ReadBool("General", "ForceReindexOnError", false);
  }

  TClaimStatusHistoryInfo info;
  dbaccess::TCBTable codes;
};

// Set 0 has names of its own; a later set is numbered by its first triplet, 3 * set + 1. So set 1
// ends in 04, set 3 in 10 and set 9 in 28.
TEST_F(History, FieldNamesOfTheSetsAndTriplets) {
  EXPECT_EQ(StatusSetFieldNames(0).paymentMethod, "CR_PAYCODE");
  EXPECT_EQ(StatusSetFieldNames(1).effectiveDate, "CR_EFFDT04");
  EXPECT_EQ(StatusSetFieldNames(9).checkNumber, "CR_CHEKN28");
  EXPECT_EQ(StatusSetFieldNames(3).paymentDate, "CR_ADJPY10");
  // Triplets 1 to 3 have a one-digit suffix and a longer stem. From 4 on the number takes two
  // digits and the stem loses a letter, which keeps the name at ten characters.
  EXPECT_EQ(TripletFieldNames(3).entity, "CR_ENTITY3");
  EXPECT_EQ(TripletFieldNames(4).category, "CR_CATGR04");
  EXPECT_EQ(TripletFieldNames(30).status, "CR_STATC30");
  // Three triplets make a set, so the set is (triplet - 1) / 3: 3 gives 0, 4 gives 1 and 30 gives
  // 9.
  EXPECT_EQ(TripletSet(3), 0);
  EXPECT_EQ(TripletSet(4), 1);
  EXPECT_EQ(TripletSet(30), 9);
  // The claim number is right-aligned in ten columns, followed by 22 digits. Filling those with
  // zeros or nines gives the lowest and highest key of one claim, so a range between them holds
  // its rows and no other claim's.
  EXPECT_EQ(HistoryScopeLow(7), "         7" + std::string(22, '0'));
  EXPECT_EQ(HistoryScopeHigh(7), "         7" + std::string(22, '9'));
}

TEST_F(History, ARequestOnly) {
  Add(Request("20240601"));
  Add(Request("20240501"), 8);  // another claim's row stays out of the range
  for (const bool readOnly : {false, true}) {
    auto w = Window(readOnly);
    ASSERT_TRUE(w->HasRow());
    // The buttons stand in the order view, delete, print. Read-only takes away Delete, and a
    // request never offers View.
    EXPECT_EQ(w->Buttons(), (HistoryButtons{false, !readOnly, true}));
    EXPECT_EQ(HistoryCellText(HistoryColumn::action, w->CurrentRow()), "Request");
    EXPECT_EQ(HistoryCellText(HistoryColumn::postDate, w->CurrentRow()), "06/01/2024");
    EXPECT_EQ(HistoryCellText(HistoryColumn::time, w->CurrentRow()), "09:30");
    EXPECT_EQ(HistoryCellText(HistoryColumn::category, w->CurrentRow()), "");
    TClaimStatusHistoryInfo out = info;
    // Finish reports the row's type and its posting date to the caller.
    w->Finish(out);
    EXPECT_EQ(out.statusRequestIndicator, "R");
    EXPECT_EQ(out.statusRequestDate, EncodeDate(2024, 6, 1));
  }
}

TEST_F(History, TheLatestRowGivesTheOutFieldsAndDeletingTheLastGivesNone) {
  Add(Request("20240601"));
  Add(Attention());
  EXPECT_EQ(Window(true)->Buttons(), (HistoryButtons{true, false, true}));  // read-only: Delete alone goes
  auto w = Window();
  // The rows are in posting order and the controller starts on the last, so the attention row of
  // 06/11 wins over the request of 06/01.
  EXPECT_EQ(w->CurrentRow().type, "A");
  EXPECT_EQ(w->Buttons(), (HistoryButtons{true, true, true}));
  TClaimStatusHistoryInfo out = info;
  w->Finish(out);
  EXPECT_EQ(out.statusRequestIndicator, "A");
  EXPECT_EQ(out.statusRequestDate, EncodeDate(2024, 6, 11));

  // A cancelled question leaves the row in place, which the later deletions rely on.
  ui.answerNext(platform::ModalResult::cancel);
  EXPECT_FALSE(w->Delete());
  ui.answerNext(platform::ModalResult::ok);
  ASSERT_TRUE(w->Delete());
  ASSERT_TRUE(w->HasRow());
  // After a deletion the row before it becomes current.
  EXPECT_EQ(w->CurrentRow().type, "R");
  ui.answerNext(platform::ModalResult::ok);
  ASSERT_TRUE(w->Delete());
  EXPECT_FALSE(w->HasRow());
  EXPECT_EQ(w->Buttons(), HistoryButtons{});
  // The same out still holds "A" and a date from the first call, so this shows that Finish
  // overwrites both when no row is left.
  w->Finish(out);
  EXPECT_EQ(out.statusRequestIndicator, " ");
  EXPECT_EQ(out.statusRequestDate, 0);
}

TEST_F(History, GridTextsOfTheRowKinds) {
  Add(FiveTriplets());
  auto w = Window();
  const HistoryRow row = w->CurrentRow();
  EXPECT_EQ(HistoryCellText(HistoryColumn::action, row), "Response");
  EXPECT_EQ(HistoryCellText(HistoryColumn::category, row), "A1");
  EXPECT_EQ(HistoryCellText(HistoryColumn::entity, row), "PR");
  EXPECT_EQ(HistoryCellText(HistoryColumn::paidAmount, row), "$120.50");
  EXPECT_EQ(HistoryCellText(HistoryColumn::paidDate, row), "06/07/2024");
  EXPECT_EQ(HistoryCellText(HistoryColumn::time, row), "10:15");
  // The variants are changed copies in memory; the cell texts depend on the row alone and not on
  // the table.
  HistoryRow attention = row;
  attention.type = "A";
  EXPECT_EQ(HistoryCellText(HistoryColumn::action, attention), "Attention");
  EXPECT_EQ(HistoryCellText(HistoryColumn::status, attention), "---");
  // The copy still holds 120.50, but an attention row hides its amount and shows dashes for its
  // codes.
  EXPECT_EQ(HistoryCellText(HistoryColumn::paidAmount, attention), "");
  HistoryRow odd = row;
  // A time of three digits and a date of seven cannot be split into their parts, so both give an
  // empty cell and not a wrong value.
  odd.postTime = "930";
  odd.postDate = "2024061";
  EXPECT_EQ(HistoryCellText(HistoryColumn::time, odd), "");
  EXPECT_EQ(HistoryCellText(HistoryColumn::postDate, odd), "");
}

TEST_F(History, FiveTripletsGiveFivePagesAndSetOneFallsBackToSetZero) {
  FieldValues values = FiveTriplets();
  // Set 1 keeps only its own payment amount and method.
  for (auto& [field, value] : values) {
    // The test on the name picks the ten-letter fields ending in 04 that do not belong to a
    // triplet: effective date, charges, payment date, check date and check number. The triplet
    // fields must stay, or page 4 would be gone.
    const std::string f = field;
    if (f == "CR_PAYMN04") value = "80";
    else if (f == "CR_PAYCO04") value = "FWT";
    else if (f.size() == 10 && f.substr(8) == "04" && f.find("CR_CATGR") != 0 && f.find("CR_STATC") != 0 &&
             f.find("CR_ENTIT") != 0)
      value = "";
  }
  Add(values);
  auto w = Window();
  std::vector<std::string> attention;
  DetailsView view;
  ASSERT_EQ(w->View(attention, view), ViewOutcome::details);
  EXPECT_EQ(view.responsePosted, "06/10/2024  10:15");
  EXPECT_EQ(view.createdDateTime, "06/09/2024  08:45");
  EXPECT_EQ(view.controlNumbers, "000000101/101/0001");
  ASSERT_EQ(view.pages.size(), 5u);
  // Triplets 1 to 3 belong to set 0, and 4 and 5 to set 1. Each page remembers its set so that the
  // right status values can be looked up for it.
  EXPECT_EQ((std::vector<int>{view.pages[0].set, view.pages[1].set, view.pages[2].set, view.pages[3].set,
                              view.pages[4].set}),
            (std::vector<int>{0, 0, 0, 1, 1}));
  EXPECT_EQ(view.pages[0].category, "A1 : Acknowledgement/Receipt");
  EXPECT_EQ(view.pages[0].entity, "PR : Payer");
  // A missing entity or status gives an empty text on a page, without the note about a missing
  // description.
  EXPECT_EQ(view.pages[1].entity, "");
  EXPECT_EQ(view.pages[2].status, "");
  const DetailSetTexts zero{"06/05/2024", "$150.00", "$120.50  06/07/2024  (Check)", "06/08/2024", "CHK1001"};
  EXPECT_EQ(DetailTextsOfSet(view.sets, 0), zero);
  // The fallback goes field by field: 80 and the wire method are set 1's own, while the dates,
  // charges and check number come from set 0.
  EXPECT_EQ(DetailTextsOfSet(view.sets, 1),
            (DetailSetTexts{"06/05/2024", "$150.00", "$80.00  06/07/2024  (Wire)", "06/08/2024", "CHK1001"}));
  // The sets run from 0 to 9; a number outside that range gets the texts of set 0.
  EXPECT_EQ(DetailTextsOfSet(view.sets, 12), zero);
}

// The category decides whether a triplet gets a page. Triplet 1 has only a status and is passed
// over, so the first page shows triplet 2, which still belongs to set 0.
TEST_F(History, AFirstTripletWithoutCategoryLeavesPageOneToTheSecond) {
  Add({{"CR_POSTDT", "20240610"}, {"CR_TYPE", "S"}, {"CR_STATCD1", "20"}, {"CR_CATGRY2", "F1"},
       {"CR_STATCD2", "65"}});
  auto w = Window();
  std::vector<std::string> attention;
  DetailsView view;
  ASSERT_EQ(w->View(attention, view), ViewOutcome::details);
  ASSERT_EQ(view.pages.size(), 1u);
  EXPECT_EQ(view.pages[0].category, "F1 : Finalized/Payment");
  EXPECT_EQ(view.pages[0].set, 0);
}

TEST_F(History, PaymentMethods) {
  std::array<StatusSet, kStatusSetCount> sets{};
  sets[0].paymentAmount = -5;
  // A negative amount is printed in parentheses without a minus sign.
  EXPECT_EQ(DetailTextsOfSet(sets, 0).payment, "($5.00)");
  sets[0].paymentMethod = "CHK";
  EXPECT_EQ(DetailTextsOfSet(sets, 0).payment, "($5.00)");  // no payment date, no method
  sets[0].paymentDate = EncodeDate(2024, 1, 2);
  const std::pair<const char*, const char*> cases[] = {
      {"CHK", "($5.00)  01/02/2024  (Check)"}, {"FWT", "($5.00)  01/02/2024  (Wire)"},
      {"ACH", "($5.00)  01/02/2024  (ACH)"},   {"", "($5.00)  01/02/2024"}};
  // With a date present the method follows it in words; an empty method leaves just the amount and
  // the date, without empty parentheses.
  for (const auto& [code, text] : cases) {
    sets[0].paymentMethod = code;
    EXPECT_EQ(DetailTextsOfSet(sets, 0).payment, text) << code;
  }
}

TEST_F(History, AnAttentionRowGivesTheWarningLines) {
  // The box takes its date and time from the creation fields, 06/09/2024 08:45, and the claim
  // trace number from the claim's info, as the row has none.
  Add(Attention());
  auto w = Window();
  std::vector<std::string> attention;
  DetailsView view;
  ASSERT_EQ(w->View(attention, view), ViewOutcome::attention);
  EXPECT_EQ(attention, (std::vector<std::string>{
                           "The claim status response could not be posted due to a condition that requires specific "
                           "attention. Refer to the claim status response post report referenced below for details:",
                           "", "    Post Date/Time: 06/09/2024 08:45", "    ISA Control #: 000000102",
                           "    Group Control #: 102", "    Trans Set #: 0002", "    Archive Filename: RU240609.002",
                           "    Claim Trace Number: 202406017         U"}));
}

TEST_F(History, UnknownCodesAndRowTypes) {
  // Neither the row type nor the category code is known. The row can still be viewed, with a note
  // in place of the description, but it adds no line to the print.
  Add({{"CR_POSTDT", "20240610"}, {"CR_TYPE", "X"}, {"CR_CATGRY1", "Z9"}, {"CR_STATCD1", "20"}});
  auto w = Window();
  EXPECT_EQ(HistoryCellText(HistoryColumn::action, w->CurrentRow()), "Invalid");
  EXPECT_TRUE(w->Buttons().view);
  std::vector<std::string> attention;
  DetailsView view;
  ASSERT_EQ(w->View(attention, view), ViewOutcome::details);
  ASSERT_EQ(view.pages.size(), 1u);
  EXPECT_EQ(view.pages[0].category, "Z9 : *** Code Description Not Available ***");
  std::vector<std::string> lines;
  ASSERT_TRUE(w->PrintLines(lines));
  EXPECT_TRUE(lines.empty());  // a row of another type is left out of the print
}

TEST_F(History, ResponseCodeTexts) {
  // Padding right-aligns the code in four columns. The kind is part of the lookup: A1 is found as
  // a category but not as a status. An empty code still gives the separator and the note.
  const struct {
    char kind;
    const char* code;
    bool pad;
    const char* text;
  } cases[] = {
      {'C', "A1", false, "A1 : Acknowledgement/Receipt"},
      {'C', "A1", true, "  A1 : Acknowledgement/Receipt"},
      {'S', "20", true, "  20 : Accepted for processing."},
      {'S', "A1", true, "  A1 : *** Code Description Not Available ***"},
      {'S', "", true, "     : *** Code Description Not Available ***"},
      {'E', "PR", false, "PR : Payer"},
  };
  for (const auto& k : cases)
    EXPECT_EQ(GetResponseCodeDescription(Codes(), k.kind, k.code, k.pad), k.text) << k.kind << k.code;
  // A code longer than four characters is not cut. Padding trims blanks before aligning, so " 7 "
  // becomes three blanks and 7; without padding the code is returned unchanged.
  EXPECT_EQ(FormatResponseCode("12345", true), "12345");
  EXPECT_EQ(FormatResponseCode(" 7 ", true), "   7");
  EXPECT_EQ(FormatResponseCode(" 7 ", false), " 7 ");
}

// WrapHistoryText returns the next line of at most 59 characters and leaves the rest in its
// argument, so a caller repeats it until the argument is empty.
TEST_F(History, WrapHistoryTextCutsAtBlanksAndLongWords) {
  std::string text = std::string(50, 'a') + " bbbbbbbb ccc   ";
  EXPECT_EQ(WrapHistoryText(text), std::string(50, 'a') + " bbbbbbbb");  // the blank in column 60 splits
  EXPECT_EQ(text, "ccc");
  // One letter more than before: the second word now ends in column 60, so the line breaks at the
  // blank before it and the whole word moves on.
  text = std::string(50, 'a') + " bbbbbbbbb ccc";
  EXPECT_EQ(WrapHistoryText(text), std::string(50, 'a'));
  EXPECT_EQ(text, "bbbbbbbbb ccc");
  text = std::string(59, 'a') + " b";
  EXPECT_EQ(WrapHistoryText(text), std::string(59, 'a'));
  EXPECT_EQ(text, "b");
  // There is no blank to break at, so the word is cut after 59 letters and 11 are left.
  text = std::string(70, 'x');
  EXPECT_EQ(WrapHistoryText(text), std::string(59, 'x'));
  EXPECT_EQ(text, std::string(11, 'x'));
  // Trailing blanks are dropped and the rest is empty, so they cannot cause an extra blank line.
  text = "short   ";
  EXPECT_EQ(WrapHistoryText(text), "short");
  EXPECT_EQ(text, "");
}

TEST_F(History, PrintedRequest) {
  // The seconds are not printed. A request consists of the banner and one blank line, without
  // status sections.
  Add(Request("20240601", "093015"));
  EXPECT_EQ(Printed(), (std::vector<std::string>{"***", "***  POST DATE/TIME: 06/01/2024 09:30   TYPE: REQUEST", "***",
                                                  ""}));
}

// The expected print of set 0, up to its third response. Response 3 shows how an empty status
// still prints its line with the note, while a missing entity has no line at all. It ends with one
// blank line, and the parts that may follow add their own.
std::vector<std::string> ResponseHead() {
  return {"***",
          "***  POST DATE/TIME: 06/10/2024 10:15   TYPE: RESPONSE",
          "***",
          "",
          "General Claim Information:",
          "  Claim Trace #:               202406017         U",
          "  ICN/DCN:                     ICN42",
          "",
          "General Status Information:",
          "  Status Date:                 06/05/2024",
          "  Submitted Charges:           $150.00",
          "  Payment Amount/Date/Method:  $120.50  06/07/2024  (Check)",
          "  Check Issue/EFT Eff Date:    06/08/2024",
          "  Check/EFT Trace #:           CHK1001",
          "",
          "Claim Status Response(s):",
          "",
          "  Response #1:",
          "    Category:  A1 : Acknowledgement/Receipt",
          "    Status:    20 : Accepted for processing.",
          "    Entity:    PR : Payer",
          "",
          "",
          "  Response #2:",
          "    Category:  F1 : Finalized/Payment",
          "    Status:    65 : Claim/line has been paid in full under the terms of",
          "                    the contract with the payer, less any patient",
          "                    responsibility amounts.",
          "",
          "",
          "  Response #3:",
          "    Category:  A1 : Acknowledgement/Receipt",
          "    Status:       : *** Code Description Not Available ***",
          ""};
}

// The 66-letter entity text does not fit behind its code, so the first line breaks right after the
// colon. The next holds 59 letters and the last the remaining 7.
std::vector<std::string> ResponsesFourAndFive() {
  return {"",
          "  Response #4:",
          "    Category:  F1 : Finalized/Payment",
          "    Status:    65 : Claim/line has been paid in full under the terms of",
          "                    the contract with the payer, less any patient",
          "                    responsibility amounts.",
          "    Entity:    41 :",
          "                    Supercalifragilisticexpialidociousandthensomemorelettersunt",
          "                    ilsixty",
          "",
          "",
          "  Response #5:",
          "    Category:  A1 : Acknowledgement/Receipt",
          "    Status:    20 : Accepted for processing.",
          ""};
}

std::vector<std::string> ResponseTail() {
  return {"Archive Reference Information:", "  Create Date/Time:            06/09/2024  08:45",
          "  Ctrl.# (ISA/GS/ST):          000000101/101/0001", "  Archive Filename:            RU240609.001", ""};
}

// Puts the expected parts together in order, so that each print test names only the sections it
// expects.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Set 1 has the same status values as set 0, so responses 4 and 5 follow without a second status
// block.
TEST_F(History, PrintedResponseWithSetOneLikeSetZero) {
  Add(FiveTriplets());
  EXPECT_EQ(Printed(), Join({ResponseHead(), ResponsesFourAndFive(), ResponseTail()}));
}

TEST_F(History, PrintedResponseWithSetOneChanged) {
  FieldValues values = FiveTriplets();
  // One differing field is enough to repeat the whole status block before response 4, including
  // the values that did not change.
  for (auto& [field, value] : values)
    if (std::string(field) == "CR_CHEKN04") value = "EFT77";
  Add(values);
  const std::vector<std::string> block = {"",
                                          "General Status Information:",
                                          "  Status Date:                 06/05/2024",
                                          "  Submitted Charges:           $150.00",
                                          "  Payment Amount/Date/Method:  $120.50  06/07/2024  (Check)",
                                          "  Check Issue/EFT Eff Date:    06/08/2024",
                                          "  Check/EFT Trace #:           EFT77",
                                          "",
                                          "Claim Status Response(s):"};
  EXPECT_EQ(Printed(), Join({ResponseHead(), block, ResponsesFourAndFive(), ResponseTail()}));
}

// The first triplet of a set decides whether the print goes on. Without the category of triplet 4,
// neither triplet 5 nor the filled triplet 7 of the next set is printed.
TEST_F(History, PrintedResponseStopsAtASetWithoutFirstCategory) {
  FieldValues values = FiveTriplets();
  for (auto& [field, value] : values)
    if (std::string(field) == "CR_CATGR04") value = "";
  values.push_back({"CR_CATGR07", "A1"});
  values.push_back({"CR_STATC07", "20"});
  Add(values);
  EXPECT_EQ(Printed(), Join({ResponseHead(), ResponseTail()}));
}

TEST_F(History, PrintedAttentionRow) {
  // The banner shows the posting time, 06/11/2024 12:00, and the body the creation time,
  // 06/09/2024 08:45. The opening text, one string in the warning box, is broken into three lines
  // here.
  Add(Attention());
  EXPECT_EQ(Printed(), (std::vector<std::string>{
                           "***", "***  POST DATE/TIME: 06/11/2024 12:00   TYPE: RESPONSE (WITH ATTENTION)", "***", "",
                           "The claim status response could not be posted due to a condition that",
                           "requires specific attention. Refer to the claim status response post",
                           "report referenced below for details:", "    Post Date/Time: 06/09/2024 08:45",
                           "    ISA Control #: 000000102", "    Group Control #: 102", "    Trans Set #: 0002",
                           "    Archive Filename: RU240609.002", "    Claim Trace Number: 202406017         U", ""}));
}

TEST_F(History, PrintedHeading) {
  info.patientLastName = "DOE";
  info.patientFirstName = "JANE";
  info.patientBirthDate = EncodeDate(1950, 3, 4);
  info.serviceFrom = EncodeDate(2024, 5, 1);
  info.serviceThru = EncodeDate(2024, 5, 3);
  info.totalCharges = 1234.5;
  // With only the id filled in, the payer text is the id alone.
  info.payerId = "00430";
  HistoryHeading h = BuildHistoryHeading(info, true);
  EXPECT_EQ(h.patientName, "DOE, JANE");
  EXPECT_EQ(h.birthDate, "03/04/1950");
  EXPECT_EQ(h.serviceDate, "05/01/2024-05/03/2024");
  EXPECT_EQ(h.totalCharges, "$1,234.50");
  EXPECT_EQ(h.tobLabel, "TOB:");
  EXPECT_EQ(h.payer, "00430");
  info.patientMiddleInitial = "Q";
  // Without an end date the service date is a single date with no dash, and a birth date of zero
  // prints as empty text.
  info.serviceThru = 0;
  info.patientBirthDate = 0;
  info.typeOfBill = "";
  // For a professional claim the label goes together with its value, so the heading shows neither.
  h = BuildHistoryHeading(info, false);
  EXPECT_EQ(h.patientName, "DOE, JANE Q");
  EXPECT_EQ(h.serviceDate, "05/01/2024");
  EXPECT_EQ(h.birthDate, "");
  EXPECT_EQ(h.tobLabel, "");
  EXPECT_EQ(h.typeOfBill, "");
}

TEST_F(History, ProfessionalRowsComeFromTheirOwnTable) {
  // The row exists only in the professional table, so finding it proves that the claim type picks
  // the table.
  Add(Request("20240601"), 7, "BSRSPNS");
  auto w = Window(false, false);
  EXPECT_TRUE(w->HasRow());
  // The fixture's info holds "131"; the controller clears the type of bill for a professional
  // claim.
  EXPECT_EQ(w->Info().typeOfBill, "");
}

TEST_F(History, TheCodeTableMissingStopsViewAndPrint) {
  Add(FiveTriplets());
  auto w = Window();
  // Removed while the controller is already open, which shows that the code table is opened when
  // View or Print needs it and not before.
  std::filesystem::remove(data + "RESPCODE.DBF");
  std::vector<std::string> attention;
  DetailsView view;
  EXPECT_EQ(w->View(attention, view), ViewOutcome::codeTableError);
  ASSERT_FALSE(ui.texts().empty());
  EXPECT_EQ(ui.texts().back().rfind("Unable to open claim status response code table. This indicates possible", 0),
            0u);
  EXPECT_TRUE(ReindexMarked());
  // Cleared together with the messages, so that the checks after PrintLines prove its own message
  // and its own mark, not those left by View.
  common::TRwtIniFile(c->siteWritePath()).WriteBool("General", "ForceReindexOnError", false);
  ui.clear();
  std::vector<std::string> lines;
  EXPECT_FALSE(w->PrintLines(lines));
  EXPECT_EQ(ui.texts().size(), 1u);
  EXPECT_TRUE(ReindexMarked());
}

// A child process holds the lock while the parent tries to delete. One pipe reports that the lock
// is held and the other tells the child to end, so the test does not depend on timing.
TEST_F(History, ARowLockedByAnotherProcessIsNotDeleted) {
  Add(Request("20240601"));
  int locked[2], release[2];
  ASSERT_EQ(pipe(locked), 0);
  ASSERT_EQ(pipe(release), 0);
  // Forked before the controller exists, so the child shares no open table with it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dbaccess::TCBTable t;
    t.DataBaseName = core::kMainDataBaseName;
    t.SetFileAlias("BCRSPNS");
    t.Open();
    t.GoTop();
    const char ok = t.RecordLock() ? 'y' : 'n';
    // The result goes to the parent, which waits for it before opening its controller.
    if (write(locked[1], &ok, 1) != 1) _exit(2);
    char done;
    // Blocks with the table still open and the record locked until the parent has tried its
    // deletion.
    if (read(release[0], &done, 1) != 1) _exit(3);
    // _exit leaves without running the destructors and exit handlers copied from the parent, which
    // would otherwise clean up the fixture a second time.
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(locked[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  auto w = Window();
  // The question is answered with yes, so the refusal comes from the lock and not from the user.
  ui.answerNext(platform::ModalResult::ok);
  EXPECT_FALSE(w->Delete());
  EXPECT_NE(ui.texts().back().find("Unable to lock the claim status history table record."), std::string::npos);
  EXPECT_TRUE(w->HasRow());
  const char done = 'x';
  ASSERT_EQ(write(release[1], &done, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  TClaimStatusHistoryInfo out = info;
  // After the failed deletion the row still counts, so the out fields describe the request.
  w->Finish(out);
  EXPECT_EQ(out.statusRequestIndicator, "R");
  // The first controller is closed before a new one reads the table. The row must be found there
  // too, not just in the old controller's view.
  w.reset();
  auto again = Window();
  EXPECT_TRUE(again->HasRow());
}

}  // namespace
}  // namespace responses::history
