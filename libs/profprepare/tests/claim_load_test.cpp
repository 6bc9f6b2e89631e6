// The claim load over small fixture tables of the newest structure and of
// an older one (the claim header's referring and facility fields, the line
// extension's provider fields, the narrative, the flu, cataract and eye
// pages), with the result codes, the line edits and the lists it builds.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/text_util.h"
#include "libs/prepcore/testing/table_fixture.h"
#include "libs/profprepare/claim_load.h"
#include "libs/profprepare/record_readers.h"
#include "platform/delphi/date_time.h"

namespace profprepare {
namespace {

using Values = std::vector<std::pair<const char*, std::string>>;

// How one table differs from its dictionary structure: fields added to it and names of fields left
// out, handed on to CreateDictionaryTable.
struct TableVariant {
  std::vector<FIELD4INFO> extra;
  std::vector<std::string> without;
};

// The fields the older claim structure has and the newest lacks.
std::map<std::string, TableVariant> olderStructure() {
  // Only extra is filled below, so the older structure is the dictionary's plus these fields, and
  // a test may set newer fields such as LA_FACNAME on it as well.
  std::map<std::string, TableVariant> v;
  v["BSCLAIM"].extra = {{"C_REFUPIN", 'C', 15, 0},  {"C_REFIDTP", 'C', 2, 0},  {"C_REFTAXID", 'C', 15, 0},
                        {"C_REFTAXTP", 'C', 1, 0},  {"C_REFLNAME", 'C', 60, 0}, {"C_REFFNAME", 'C', 35, 0},
                        {"C_REFMI", 'C', 25, 0},    {"C_REFSUFX", 'C', 10, 0},  {"C_REFSTATE", 'C', 2, 0},
                        {"C_FACID", 'C', 15, 0},    {"C_FACIDTP", 'C', 2, 0},   {"C_FACTAXID", 'C', 15, 0},
                        {"C_FACTAXTP", 'C', 1, 0}};
  v["BSLINES"].extra = {{"L_TOS", 'C', 2, 0},     {"L_PURSVCID", 'C', 15, 0}, {"L_PURSVCTP", 'C', 2, 0},
                        {"L_ATT_FLU", 'C', 2, 0}, {"L_ATT_CAT", 'C', 2, 0},   {"L_ATT_EYE", 'C', 2, 0}};
  auto& x = v["BSLINESA"].extra;
  // FIELD4INFO holds a pointer to the name, not the text. These names are built at run time, so
  // the vector is static: the pointers in the returned map stay good after the function ends. A
  // plain local vector would leave them dangling.
  static const std::vector<std::string> providerFields = [] {
    std::vector<std::string> n;
    // Three stems with nine suffixes give 27 names; LA_ORDRST is left out, which leaves 26.
    for (const char* stem : {"LA_SUPR", "LA_ORDR", "LA_REFR"})
      for (const char* suffix : {"", "TP", "UPN", "UTP", "LN", "FN", "MI", "SX", "ST"})
        if (std::string(stem) + suffix != "LA_ORDRST") n.push_back(std::string(stem) + suffix);
    return n;
  }();
  // The width follows from the end of the name: LA_SUPRTP, LA_SUPRUTP and LA_SUPRST get 2
  // characters, LA_SUPR and LA_SUPRLN get 35.
  for (const std::string& name : providerFields)
    x.push_back({name.c_str(), 'C', name.ends_with("TP") ? 2u : name.ends_with("ST") ? 2u : 35u, 0});
  for (const FIELD4INFO& f : std::initializer_list<FIELD4INFO>{
           {"LA_PURSVNM", 'C', 60, 0}, {"LA_PURSVA1", 'C', 55, 0}, {"LA_PURSVA2", 'C', 55, 0},
           {"LA_PURSVCT", 'C', 30, 0}, {"LA_PURSVST", 'C', 2, 0},  {"LA_PURSVZP", 'C', 10, 0},
           {"LA_PURSVPH", 'C', 10, 0}, {"LA_FACID", 'C', 15, 0},   {"LA_FACIDTP", 'C', 2, 0},
           {"LA_FACTXID", 'C', 15, 0}, {"LA_FACTXTP", 'C', 1, 0},  {"LA_REFNO1", 'C', 30, 0},
           {"LA_REFTP1", 'C', 2, 0},   {"LA_REFNO2", 'C', 30, 0},  {"LA_REFTP2", 'C', 2, 0},
           {"LA_NRTVTP", 'C', 3, 0},   {"LA_NRTV", 'M', 10, 0},    {"LA_HOSPMID", 'C', 15, 0},
           {"LA_HOSPATT", 'C', 15, 0}})
    x.push_back(f);
  v["BSCPAYER"].extra = {{"CP_PRIAUT", 'C', 30, 0}, {"CP_PRIATP", 'C', 2, 0},  {"CP_MSPTYP", 'C', 2, 0},
                         {"CP_ALLOW", 'N', 12, 2},  {"CP_PAID", 'N', 12, 2},   {"CP_DEDUCT", 'N', 12, 2},
                         {"CP_ADJUD1", 'C', 2, 0},  {"CP_EDITIND", 'C', 1, 0}};
  v["BSATTACH"].extra = {{"A_FLU_FLG1", 'C', 1, 0}, {"A_FLUNARR", 'M', 10, 0}, {"A_CAT_FLG1", 'C', 1, 0},
                         {"A_EYE_FLG1", 'C', 1, 0}, {"A_EYECOMM", 'M', 10, 0}};
  return v;
}

// Created for both structures. PAYER, BSPROV, BSATTCHD and UPIN have no entry in olderStructure(),
// so they are the same in both.
const char* const kClaimTables[] = {"BSCLAIM", "BSCPAYER", "BSLINES", "BSLINESA", "BSATTACH",
                                    "BSATTCHD", "PAYER",   "BSPROV",  "UPIN"};
// Created only with the newest structure. With the older one the bind callback answers 0 for them,
// and the names and identifiers of a claim then come from the fixed fields of its header, line and
// extension rows.
const char* const kOptionalTables[] = {"BSCOB", "BSLINESC", "BSRECRN", "BSRECNM", "BSRECID"};

// Holds one small set of claim tables and everything a load takes. Make builds the tables, Add and
// its shorthands append rows, and Load or LoadKept reads the claim named by row_ into claim_. Make
// resets the tables, request_ and row_, but not ansi_, level_, code_, switches_, triggers_ or
// claim_, so a test that loops over cases sets the ones it varies after each Make.
class ClaimLoad : public ::testing::Test {
 public:
  void SetUp() override { Make(); }
  // Runs twice for a test that calls Make, so session_ is zeroed once it is undone. Undoing the
  // session closes its tables, and the handles in tables_ and t_ are dead from then on.
  void TearDown() override {
    if (session_ != 0) code4initUndo(session_);
    session_ = 0;
  }

  // Fresh tables: the newest structure with the optional tables, or the
  // older one without them.
  void Make(bool older = false) {
    // The session goes before its folder is replaced, since its open tables are files in that
    // folder. t_ still holds the old bindings afterwards, so the first load over new tables must
    // be Load or follow bind(); LoadKept alone would not bind again.
    TearDown();
    folder_ = std::make_unique<prepcore::testing::ScratchFolder>();
    session_ = code4initP();
    tables_.clear();
    const auto variants = older ? olderStructure() : std::map<std::string, TableVariant>{};
    for (const char* name : kClaimTables) {
      const auto v = variants.find(name);
      tables_[name] = v == variants.end()
                          ? prepcore::testing::CreateDictionaryTable(session_, folder_->path(), name)
                          : prepcore::testing::CreateDictionaryTable(session_, folder_->path(), name, v->second.extra,
                                                                     v->second.without);
      // A fatal assertion in a helper leaves only the helper: the test that called Make goes on to
      // its next statement.
      ASSERT_NE(tables_[name], 0u) << name;
    }
    if (!older)
      for (const char* name : kOptionalTables) tables_[name] = prepcore::testing::CreateDictionaryTable(session_, folder_->path(), name);
    options_.SetPrepareOptionDefaults();
    // The LOBs a claim may have here. XXX is not among them, which is how the result code test
    // gets its unknown LOB.
    lobs_.LoadText("MCBMCB                Medicare Part B\r\nCOMCOM                Commercial\r\n"
                   "WC WC                 Workers comp\r\nBS BS                 Blue Shield\r\n");
    std::memset(&request_, 0, sizeof request_);
    // 9 March 2026, the date that ends the line control number 012H000000000703092026.
    request_.RunDateTime = platform::delphi::EncodeDate(2026, 3, 9);
    row_ = ProcessRowValues{};
    row_.Lob = "MCB";
    row_.Payer = "P1";
    row_.BillingProvider = "PR1";
    row_.BillingSequence = 1;
    row_.Claim = 7;
  }

  DATA4 table(const char* name) { return tables_.at(name); }

  // Appends one row and leaves the handle standing on it, so adding rows between two loads also
  // moves the tables the next load starts from. Values are given as text and stored by field type;
  // a numeric field goes through std::stod, which throws on text that is no number. Fields are
  // assigned in list order, so of two values for one field the later stays.
  void Add(const char* name, const Values& values, bool deleted = false) {
    const DATA4 d = table(name);
    d4appendStart(d, 0);
    // Fields the caller does not list must be blank, not what the record buffer held from the row
    // before.
    d4blank(d);
    for (const auto& [field, value] : values) {
      const FIELD4 f = d4field(d, field);
      ASSERT_NE(f, 0u) << name << "." << field;
      if (f4type(f) == 'N' || f4type(f) == 'F')
        f4assignDouble(f, std::stod(value));
      else if (f4type(f) == 'M')
        f4memoAssign(f, value.c_str());
      else
        f4assign(f, value.c_str());
    }
    ASSERT_EQ(d4append(d), 0) << name;
    // The handle stands on the row just appended, so this marks that row deleted; it stays in the
    // file for the load to skip.
    if (deleted) d4delete(d);
  }

  // Claim 7: MCB, payer P1 in slot 01, billing provider sequence 1.
  void StandardClaim(const Values& header = {}) {
    Values h = {{"CLAIM", "7"}, {"LOCATION", "CL"}, {"C_LOB", "MCB"}, {"C_BILLSEQ", "1"}, {"C_COBIND", "Y"}};
    // The caller's values come after the defaults and win: StandardClaim({{"C_BILLSEQ", "5"}})
    // first assigns 1, then 5, and the claim refers to provider 5.
    h.insert(h.end(), header.begin(), header.end());
    Add("BSCLAIM", h);
    Add("BSCPAYER", {{"CP_CLAIM", "7"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"}});
    Add("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "MCB"}, {"PAYFULDESC", "PAYER ONE"}, {"PAYSOURCE", "MB"}});
    Add("BSPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "1"}, {"P_ID", "PR1"}, {"P_TYPE", "G"}});
  }

  // A line of claim 7 with a charge of 10 on 5 January 2026. As in StandardClaim, a value in more
  // overrides the default of the same field, so Line(2, {{"L_CHARGES", "20"}}) charges 20.
  void Line(int number, const Values& more = {}) {
    Values v = {{"CLAIM", "7"}, {"LINE", std::to_string(number)}, {"L_HCPCS", "99213"}, {"L_CHARGES", "10"},
                {"L_FROM", "20260105"}, {"L_TO", "20260105"}};
    v.insert(v.end(), more.begin(), more.end());
    Add("BSLINES", v);
  }

  void Triggers(const std::string& text) {
    const std::string path = folder_->path() + "BSPRCCTL.CTL";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before Load reads it.
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_TRUE(triggers_.Load(path));
  }

  // Built anew for every load, so a change to ansi_, level_ or code_ between two loads takes
  // effect. Options, LOBs, triggers, switches and request are passed by address and belong to the
  // fixture.
  ClaimLoadSettings Settings() {
    ClaimLoadSettings s;
    s.Options = &options_;
    s.Lobs = &lobs_;
    s.Triggers = &triggers_;
    s.Switches = &switches_;
    s.Request = &request_;
    s.AnsiOutput = ansi_;
    s.Level = level_;
    s.IntermediaryCode = code_;
    return s;
  }

  // Binds the tables anew before it loads, so nothing kept in t_ from an earlier load is used.
  // claim_ is the same object as before and is filled over what it held.
  int Load() {
    bind();
    return LoadKept();
  }

  // The next claim over the same bound tables, as a run loads claim after
  // claim: the handles stand where the last load left them.
  int LoadKept() {
    // Binds only when nothing is bound yet, so a test may start with LoadKept directly.
    if (!t_.Claims.IsOpen()) bind();
    settings_ = Settings();
    // The loader is new for each load, so whatever lasts from claim to claim lasts in t_ and
    // claim_. It stays in loader_ because tests ask it for attachments and control numbers after
    // the load. The load also writes to row_, whose ClaimFormatCode one test reads back.
    loader_ = std::make_unique<ClaimLoader>(t_, claim_);
    return loader_->LoadClaimForPrepare(row_, settings_);
  }

  // Hands the loader a handle for each table name it asks for, with the tag it wants selected. A
  // table the fixture did not create is answered with 0 rather than a failure, which is how the
  // optional tables are left out.
  void bind() {
    t_ = BindClaimTables(session_, [&](const char* name, const char* tag) {
      const auto found = tables_.find(name);
      if (found == tables_.end()) return DATA4{0};
      d4tagSelect(found->second, d4tag(found->second, tag));
      return found->second;
    });
  }

  // The first entry of that type, or null. The pointer goes into the list itself, so it must not
  // be used after the next load refills the list.
  const prepcore::TRecNameInfoRecord* Name(const prepcore::RecNameList& list, const char* type) {
    for (const auto& e : list)
      if (e.Type == type) return &e;
    return nullptr;
  }

  std::unique_ptr<prepcore::testing::ScratchFolder> folder_;
  CODE4 session_ = 0;
  std::map<std::string, DATA4> tables_;
  prepcore::PrepareOptions options_{ProfessionalOptionTables()};
  prepcore::PrepareLobList lobs_;
  AttachmentTriggers triggers_;
  prepcore::NpiReportingSwitches switches_;
  common::TPrepareClaimsRequest request_{};
  bool ansi_ = false;
  int level_ = 0;
  std::string code_ = "     ";
  ProcessRowValues row_;
  ClaimTables t_;
  ClaimLoadSettings settings_;
  PreparedClaim claim_;
  // Declared last and so destroyed first, before the tables and the claim it was built over.
  std::unique_ptr<ClaimLoader> loader_;
};

// In these cases the dental flag gives 200 whatever the receiver. Otherwise 00870 and 09102 give
// 100 for ANSI output and an empty code without it, while the other receivers give 100 without
// ANSI too.
TEST(ClaimFormatCode, ByDentalFlagReceiverAndOutput) {
  struct Case {
    bool dental;
    const char* code;
    bool ansi;
    const char* expected;
  } cases[] = {{true, "00870", false, "200"}, {true, "09102", false, "200"}, {false, "00870", true, "100"},
               {false, "00870", false, ""},   {false, "09102", false, ""},   {false, "09102", true, "100"},
               {false, "00430", false, "100"}, {false, "12345", false, "100"}};
  for (const Case& c : cases)
    EXPECT_EQ(ClaimFormatCodeFor(c.dental, c.code, c.ansi), c.expected) << c.dental << " " << c.code << " " << c.ansi;
}

// Several cases are wrong in more than one way on purpose: the code they expect is that of the
// check that comes first. Every case starts from new tables, because rows are only appended and
// those of one case would otherwise show in the next.
TEST_F(ClaimLoad, ResultCodesInTheirOrder) {
  struct Case {
    const char* name;
    std::function<void(ClaimLoad&)> arrange;
    int expected;
  } cases[] = {
      {"a claim that loads", [](ClaimLoad& t) { t.StandardClaim(); t.Line(1); }, 0},
      {"unknown LOB before a missing header", [](ClaimLoad& t) { t.row_.Lob = "XXX"; }, 6},
      {"missing header", [](ClaimLoad&) {}, 14},
      {"deleted header", [](ClaimLoad& t) { t.Add("BSCLAIM", {{"CLAIM", "7"}, {"LOCATION", "CL"}}, true); }, 14},
      {"payer of usage U only", [](ClaimLoad& t) {
         // The claim has no payer row either, which alone would give 13. Getting 12 shows that the
         // payer table is searched before the claim's own payers.
         t.Add("BSCLAIM", {{"CLAIM", "7"}, {"LOCATION", "CL"}, {"C_BILLSEQ", "1"}});
         t.Add("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "MCB"}, {"PAYUSAGE", "U"}});
       }, 12},
      {"no payer row of the claim's payer", [](ClaimLoad& t) {
         // P2 is a known payer, so the search of the payer table succeeds; the claim itself lists
         // only P1, and that gives 13.
         t.StandardClaim();
         t.row_.Payer = "P2";
         t.Add("PAYER", {{"PAYID", "P2"}, {"PAYLOB", "MCB"}});
       }, 13},
      {"lines 1, 2 and 4", [](ClaimLoad& t) { t.StandardClaim(); t.Line(1); t.Line(2); t.Line(4); }, 0},
      {"a repeated line number", [](ClaimLoad& t) { t.StandardClaim(); t.Line(1); t.Line(1); }, 9},
      {"line number 0", [](ClaimLoad& t) { t.StandardClaim(); t.Line(0); }, 9},
      {"line 501", [](ClaimLoad& t) { t.StandardClaim(); t.Line(501); }, 9},
      {"an extension row of no line", [](ClaimLoad& t) {
         t.StandardClaim();
         t.Line(1);
         t.Add("BSLINESA", {{"CLAIM", "7"}, {"LINE", "2"}});
       }, 0},
      {"an extension row numbered 501", [](ClaimLoad& t) {
         t.StandardClaim();
         t.Line(1);
         t.Add("BSLINESA", {{"CLAIM", "7"}, {"LINE", "501"}});
       }, 9},
      {"an attachment row numbered 501", [](ClaimLoad& t) {
         t.StandardClaim();
         t.Line(1);
         t.Add("BSATTACH", {{"CLAIM", "7"}, {"LINE", "501"}});
       }, 9},
      {"a repeated DME row", [](ClaimLoad& t) {
         // Unlike a repeated service line, which gives 9, a second DME row of the same line does
         // not refuse the claim.
         t.StandardClaim();
         t.Line(1);
         t.Add("BSATTCHD", {{"CLAIM", "7"}, {"LINE", "1"}});
         t.Add("BSATTCHD", {{"CLAIM", "7"}, {"LINE", "1"}});
       }, 0},
      {"a DME row numbered 501", [](ClaimLoad& t) {
         t.StandardClaim();
         t.Line(1);
         t.Add("BSATTCHD", {{"CLAIM", "7"}, {"LINE", "501"}});
       }, 9},
      {"bad lines before an unknown provider", [](ClaimLoad& t) {
         // Provider 5 does not exist, which alone gives 11; the line number 501 is met first and
         // gives 9.
         t.StandardClaim({{"C_BILLSEQ", "5"}});
         t.Line(501);
       }, 9},
      {"unknown provider", [](ClaimLoad& t) { t.StandardClaim({{"C_BILLSEQ", "5"}}); }, 11},
      {"a deleted provider row is not billed", [](ClaimLoad& t) {
         // The only row with sequence 5 is deleted, so the provider counts as unknown.
         t.Add("BSPROV", {{"P_RECSEQ", "5"}, {"P_ID", "OLD"}}, true);
         t.StandardClaim({{"C_BILLSEQ", "5"}});
       }, 11},
      {"00803 commercial claim without a Blue Shield number", [](ClaimLoad& t) {
         t.Add("BSCLAIM", {{"CLAIM", "7"}, {"LOCATION", "CL"}, {"C_BILLSEQ", "1"}});
         t.Add("BSCPAYER", {{"CP_CLAIM", "7"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "COM"}});
         t.Add("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "COM"}});
         t.Add("BSPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "1"}});
         t.row_.Lob = "COM";
         // Make does not set code_ back, so this case has to stay the last one, or the cases after
         // it would run for receiver 00803 as well.
         t.code_ = "00803";
       }, 98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before arrange: it resets row_, which several cases change.
    Make();
    c.arrange(*this);
    EXPECT_EQ(Load(), c.expected);
  }
  // Reads the message of the last case in the table, the one that expects 98.
  EXPECT_EQ(claim_.RunTimeMessage, kNeedsBlueShieldId);
}

// A deleted line leaves a gap: the lines move down over it, so that lines
// 1 .. the count are the claim's lines in order, each keeping the number its
// rows are stored under; the scans over the lines (rendering provider,
// hospice, the line records) reach every line. Extension and attachment
// rows of numbers without a service line are kept off the written lines,
// and a second extension row of a line replaces the first.
TEST_F(ClaimLoad, LinesAfterAGapMoveDownAndEveryScanReachesThem) {
  StandardClaim();
  Line(1);
  Line(2, {{"L_CHARGES", "20"}});
  Line(4, {{"L_CHARGES", "40"}, {"L_RENDER", "R4"}, {"L_RENDSEQ", "4"}});
  Add("BSLINESA", {{"CLAIM", "7"}, {"LINE", "2"}, {"LA_FACNAME", "FIRST"}});
  Add("BSLINESA", {{"CLAIM", "7"}, {"LINE", "2"}, {"LA_FACNAME", "SECOND"}});
  Add("BSLINESA", {{"CLAIM", "7"}, {"LINE", "3"}, {"LA_HOSPICE", "Y"}});
  Add("BSLINESA", {{"CLAIM", "7"}, {"LINE", "4"}, {"LA_HOSPICE", "X"}, {"LA_FACNAME", "FOURTH"}});
  // Also a row without a service line. It is not attached to any line, yet its hospital admission
  // mark still counts for the claim, as HospitalAdmission below shows.
  Add("BSATTACH", {{"CLAIM", "7"}, {"LINE", "3"}, {"A_HOSPADM", "Y"}});
  Add("BSATTCHD", {{"CLAIM", "7"}, {"LINE", "6"}});
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(claim_.LineCount, 3);
  EXPECT_DOUBLE_EQ(claim_.TotalCharge, 70);
  EXPECT_EQ(claim_.LastScannedLine(), 3);
  EXPECT_FALSE(claim_.HasLine(4));
  // StoredLine keeps the number in the tables: 1, 2 and then 4 for the third line.
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(claim_.Line(n).StoredLine, n == 3 ? 4 : n) << n;
  EXPECT_EQ(claim_.Line(2).Facility.Name, "SECOND");
  EXPECT_EQ(claim_.Line(3).Facility.Name, "FOURTH");
  EXPECT_EQ(claim_.Line(3).AttachmentRow, 0) << "line 3's attachment has no service line";
  EXPECT_TRUE(claim_.HospitalAdmission);
  EXPECT_TRUE(claim_.Hospice.Present);
  EXPECT_EQ(claim_.Hospice.Hospice, "X") << "line 3's extension has no service line";
  EXPECT_EQ(claim_.RenderingProviderId, "R4");

  // The next claim keeps nothing of the lines past this one's.
  Add("BSCLAIM", {{"CLAIM", "8"}, {"LOCATION", "CL"}, {"C_BILLSEQ", "1"}});
  Add("BSCPAYER", {{"CP_CLAIM", "8"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"}});
  Add("BSLINES", {{"CLAIM", "8"}, {"LINE", "1"}, {"L_CHARGES", "4"}});
  row_.Claim = 8;
  // Loads over the same bindings and the same claim_, so the slots of claim 7's lines are there to
  // be cleared.
  ASSERT_EQ(LoadKept(), 0);
  for (int n = 2; n <= 6; ++n) {
    const TLineInfo& l = claim_.Line(n);
    // Record numbers are not negative, so a sum of 0 means that each of the four is 0. The loop
    // runs to 6 to cover the numbers the last claim's rows were stored under, 4 and 6, and not
    // only its three lines.
    EXPECT_EQ(l.LineRow + l.ExtensionRow + l.AttachmentRow + l.DmeAttachmentRow, 0) << n;
    EXPECT_TRUE(l.Names.empty()) << n;
  }
}

TEST_F(ClaimLoad, LinesFiveHundredAndADeletedLiveCopy) {
  // Appended before the live row of the same P_RECSEQ, so a search that stops at the first match
  // would land on the deleted one.
  Add("BSPROV", {{"P_RECSEQ", "1"}, {"P_ID", "DELETED"}}, true);
  StandardClaim();
  // 500 is the highest line number a claim may have; 501 is refused in the result code test. At 10
  // a line the total is 5000.
  for (int n = 1; n <= 500; ++n) Line(n);
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(claim_.LineCount, 500);
  EXPECT_DOUBLE_EQ(claim_.TotalCharge, 5000);
  EXPECT_EQ(claim_.LastScannedLine(), 500);
  EXPECT_EQ(claim_.BillingProvider.ProviderId, "PR1") << "the live row, not the deleted copy before it";
  EXPECT_EQ(claim_.Line(12).Names.back().Type, "RNDL");
}

TEST_F(ClaimLoad, TotalsServiceDatesAndPlaceOfService) {
  using platform::delphi::EncodeDate;
  struct LineRow {
    const char* from;
    const char* to;
    const char* pos;
  };
  // earliest and latest are the claim's service span, 0 for none. With lines from the 5th to the
  // 5th and from the 3rd to the 10th, the span runs from the lowest L_FROM, the 3rd, to the
  // highest L_TO, the 10th. One empty L_FROM makes both ends 0, except for a dental claim, where
  // the other line's date gives the start. Place of service 21 counts as inpatient; 11 and 2 do
  // not.
  struct Case {
    const char* name;
    std::vector<LineRow> lines;
    bool dental;
    double earliest, latest;
    bool inpatient;
  } cases[] = {
      {"no lines", {}, false, 0, 0, false},
      {"span over two lines", {{"20260105", "20260105", "11"}, {"20260103", "20260110", "21"}}, false,
       EncodeDate(2026, 1, 3), EncodeDate(2026, 1, 10), true},
      {"an empty from date empties the span", {{"20260105", "20260105", "2"}, {"", "20260110", "11"}}, false, 0, 0,
       false},
      {"except for a dental claim", {{"20260105", "20260105", "11"}, {"", "20260110", "11"}}, true,
       EncodeDate(2026, 1, 5), EncodeDate(2026, 1, 10), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    StandardClaim();
    // Set after Make, which resets row_.
    row_.Dental = c.dental;
    // Line numbers start at 1, the index at 0. Each line adds 10 to the total charge and 2.5 to
    // the purchased service total, so two lines give 20 and 5.
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      Line(static_cast<int>(i) + 1, {{"L_FROM", c.lines[i].from}, {"L_TO", c.lines[i].to}, {"L_POS", c.lines[i].pos},
                                     {"L_PURSVCCH", "2.5"}});
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(claim_.LineCount, static_cast<int>(c.lines.size()));
    EXPECT_DOUBLE_EQ(claim_.TotalCharge, 10.0 * static_cast<double>(c.lines.size()));
    EXPECT_DOUBLE_EQ(claim_.PurchasedServiceTotal, 2.5 * static_cast<double>(c.lines.size()));
    EXPECT_DOUBLE_EQ(claim_.EarliestServiceDate, c.earliest);
    EXPECT_DOUBLE_EQ(claim_.LatestServiceDate, c.latest);
    EXPECT_EQ(claim_.InpatientPlaceOfService, c.inpatient);
    // The format code is left in the process row, not in the claim. Only the dental flag changes
    // it here, as the receiver code and the output stay the same.
    EXPECT_EQ(row_.ClaimFormatCode, c.dental ? "200" : "100");
  }
}

TEST_F(ClaimLoad, SubmissionPayerAndOtherPayers) {
  // submission is the slot whose payer is the row's payer P1. other1 and other2 tell whether slots
  // 01 and 02 are reported as other payers: in these cases that takes the COB indicator and a slot
  // before the submission payer's. C_PAYER_S counts only if the payer in that slot is the one sent
  // to; 02 with payer P9 in it falls back to slot 01.
  struct Case {
    const char* name;
    const char* payerS;
    std::vector<std::pair<const char*, const char*>> rows;  // sequence, payer ID
    const char* cobind;
    int submission;
    bool other1, other2;
    int adjudications;
    platform::delphi::TDateTime adjudicated1 = 0;  // the reported payer 01's row's date
  } cases[] = {
      {"sent to payer 01", "01", {{"01", "P1"}, {"02", "P9"}}, "Y", 1, false, false, 1},
      {"C_PAYER_S 02 of another payer falls back", "02", {{"01", "P1"}, {"02", "P9"}}, "Y", 1, false, false, 1},
      {"sent to payer 02 reports 01", "02", {{"01", "P9"}, {"02", "P1"}}, "Y", 2, true, false, 1,
       platform::delphi::EncodeDate(2026, 2, 2)},
      {"sent to payer 03 reports 01 and 02", "", {{"01", "P9"}, {"02", "P8"}, {"03", "P1"}}, "Y", 3, true, true, 1,
       platform::delphi::EncodeDate(2026, 2, 2)},
      {"COB indicator off: no other payer, no adjudication", "", {{"01", "P9"}, {"02", "P1"}}, "N", 2, false, false,
       0},
      {"a later row of a sequence overwrites", "", {{"02", "P9"}, {"02", "P1"}}, "Y", 2, false, false, 1},
      {"the later of two rows of 01 is reported", "", {{"01", "P9"}, {"01", "P8"}, {"02", "P1"}}, "Y", 2, true, false,
       1, platform::delphi::EncodeDate(2026, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    Add("BSCLAIM", {{"CLAIM", "7"}, {"LOCATION", "CL"}, {"C_BILLSEQ", "1"}, {"C_COBIND", c.cobind},
                    {"C_PAYER_S", c.payerS}});
    // P9's row is dated 2 February 2026 and the others 1 January, so the adjudication date tells
    // which row was used. With P9 and then P8 in sequence 01 the expected date is 1 January, that
    // of the later row.
    for (const auto& [seq, payer] : c.rows)
      Add("BSCPAYER", {{"CP_CLAIM", "7"}, {"CP_PAYSEQ", seq}, {"CP_PAYID", payer}, {"CP_PAYLOB", "MCB"},
                       {"CP_PAYNAME", std::string("NAME OF ") + payer}, {"CP_PAYSRC", "MB"},
                       {"CP_ADJDT", std::string_view(payer) == "P9" ? "20260202" : "20260101"}});
    Add("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "MCB"}});
    Add("BSPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "1"}});
    // The CP row is expected among payer 01's adjustments and the MS row among payer 02's amount
    // codes, so each is seen only in the cases that report that payer.
    Add("BSCOB", {{"CO_CLAIM", "7"}, {"CO_TYPE", "CP"}, {"CO_LNSEQC", "1"}, {"CO_GRPCD", "CO"}, {"CO_AMOUNT", "4"}});
    Add("BSCOB", {{"CO_CLAIM", "7"}, {"CO_TYPE", "MS"}, {"CO_LNSEQC", "1"}, {"CO_AMTCD", "B6"}});
    Add("BSCOB", {{"CO_CLAIM", "7"}, {"CO_TYPE", "CL"}, {"CO_LNSEQA", "1"}, {"CO_LNSEQB", "1"}, {"CO_LNSEQC", "1"},
                  {"CO_GRPCD", "PR"}, {"CO_RSNCD", "2"}});
    Add("BSLINESC", {{"LC_CLAIM", "7"}, {"LC_LINE", "1"}, {"LC_SVDLN", "1"}, {"LC_PAYDT", "20260201"}});
    Line(1);
    // The request was zeroed by Make. With its payer ID set, the load fills PayerName from the
    // claim's payer row, here NAME OF P1.
    request_.PayerID.Set("P1");
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(claim_.SubmissionPayerSlot, c.submission);
    EXPECT_EQ(request_.PayerName.Get(), "NAME OF P1");
    // Source MB of the payer row is reported as C.
    EXPECT_EQ(claim_.Payer.SourceCode, "C");
    EXPECT_EQ(claim_.OtherPayers[1].Adjustments.size(), c.other1 ? 1u : 0u);
    EXPECT_EQ(claim_.OtherPayers[2].AmountCodes.size(), c.other2 ? 1u : 0u);
    EXPECT_DOUBLE_EQ(claim_.OtherPayers[1].AdjudicationDate, c.adjudicated1);
    // Fatal on a mismatch, so the reads through begin() below cannot run on an empty map.
    ASSERT_EQ(static_cast<int>(claim_.Line(1).Adjudications.size()), c.adjudications);
    if (c.adjudications > 0) {
      const auto& adjudication = claim_.Line(1).Adjudications.begin()->second;
      EXPECT_EQ(adjudication.Adjustments.size(), 1u);
      // The key joins two five-digit numbers, both 1 here.
      EXPECT_EQ(claim_.Line(1).Adjudications.begin()->first, "0000100001");
    }
  }
  Make();
  Add("BSCLAIM", {{"CLAIM", "7"}, {"LOCATION", "CL"}, {"C_BILLSEQ", "1"}});
  Add("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "MCB"}});
  // Payer P1 matches, but it stands in sequence 04, so the claim counts as having no payer row and
  // gives 13.
  Add("BSCPAYER", {{"CP_CLAIM", "7"}, {"CP_PAYSEQ", "04"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"}});
  EXPECT_EQ(Load(), 13) << "only sequences 01 to 03 count";
}

TEST_F(ClaimLoad, HeaderWithoutCobIndicatorHasIt) {
  tables_.clear();
  // The session is undone while its folder still exists. The tables are built by hand here because
  // Make has no way to leave a field out.
  TearDown();
  folder_ = std::make_unique<prepcore::testing::ScratchFolder>();
  session_ = code4initP();
  for (const char* name : kClaimTables)
    tables_[name] = std::string_view(name) == "BSCLAIM"
                        ? prepcore::testing::CreateDictionaryTable(session_, folder_->path(), name, {}, {"C_COBIND"})
                        : prepcore::testing::CreateDictionaryTable(session_, folder_->path(), name);
  Add("BSCLAIM", {{"CLAIM", "7"}, {"LOCATION", "CL"}, {"C_BILLSEQ", "1"}});
  Add("BSCPAYER", {{"CP_CLAIM", "7"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"}});
  Add("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "MCB"}});
  Add("BSPROV", {{"P_RECSEQ", "1"}});
  ASSERT_EQ(Load(), 0);
  // A header table without C_COBIND counts as indicator on; only a table that has the field can
  // switch it off, as the N case of the payer test does.
  EXPECT_TRUE(claim_.CobIndicator);
}

// Each case gives the billing provider, sequence 3, some identifier rows and checks the slots they
// end up in. The slot of the claim's own LOB takes row_.BillingProvider, PR1, in place of a table
// row. Make does not reset code_ and ansi_, so the loop sets both for every case.
TEST_F(ClaimLoad, ProviderIdentifierSlots) {
  struct Case {
    const char* name;
    const char* lob;
    const char* code;
    bool ansi;
    std::vector<std::pair<const char*, const char*>> rows;  // LOB, ID
    std::function<void(const ProviderIdSlots&)> check;
  } cases[] = {
      {"a later MEB row stays in the Medicare slot", "COM", "", false, {{"MCB", "M1"}, {"MEB", "M2"}},
       [](const ProviderIdSlots& s) {
         // This slot is padded to 15 characters, so M2 is followed by 13 blanks. The MEB row comes
         // after the MCB row and replaces M1. The claim-LOB slot checked further down holds its ID
         // without padding.
         EXPECT_EQ(s.Medicare, "M2             ");
         EXPECT_EQ(s.MedicareQualifier, "1C");
         EXPECT_EQ(s.Commercial, "PR1            ") << "the claim's own billing provider ID";
         EXPECT_EQ(s.CommercialQualifier, "G2");
       }},
      {"a Medicare claim takes its own ID", "MCB", "", false, {{"MCB", "M1"}, {"MEB", "M2"}},
       [](const ProviderIdSlots& s) { EXPECT_EQ(s.Medicare, "PR1            "); }},
      {"WC on a WC claim: claim-LOB slot with G2", "WC", "", false, {{"WC", "W1"}},
       [](const ProviderIdSlots& s) {
         EXPECT_EQ(s.ClaimLob, "W1");
         EXPECT_EQ(s.ClaimLobQualifier, "G2");
       }},
      {"WC on a COM claim is ignored", "COM", "", false, {{"WC", "W1"}},
       [](const ProviderIdSlots& s) { EXPECT_EQ(s.ClaimLob, ""); }},
      {"00150 COM: G5 for a non-NPI", "COM", "00150", true, {},
       [](const ProviderIdSlots& s) { EXPECT_EQ(s.CommercialQualifier, "G5"); }},
      {"00951 ANSI empties the Champus slot", "MCB", "00951", true, {{"CHA", "C1"}},
       [](const ProviderIdSlots& s) {
         // The CHA row would fill this slot with C1; for receiver 00951 with ANSI output it is 15
         // blanks and has no qualifier.
         EXPECT_EQ(s.Champus, std::string(15, ' '));
         EXPECT_EQ(s.ChampusQualifier, "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    row_.Lob = c.lob;
    code_ = c.code;
    ansi_ = c.ansi;
    Add("BSCLAIM", {{"CLAIM", "7"}, {"LOCATION", "CL"}, {"C_BILLSEQ", "1"}});
    Add("BSCPAYER", {{"CP_CLAIM", "7"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", c.lob}});
    Add("PAYER", {{"PAYID", "P1"}, {"PAYLOB", c.lob}});
    // P_PROVSEQ 3 is what ties the identifier rows below to this provider; the claim itself finds
    // the provider by P_RECSEQ 1.
    Add("BSPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "3"}, {"P_ID", "MAIN"}});
    // Identifier rows get P_RECSEQ 101, 102 and so on, away from the billing row's 1, so that the
    // search by sequence cannot land on one of them.
    int seq = 100;
    for (const auto& [lob, id] : c.rows)
      Add("BSPROV", {{"P_RECSEQ", std::to_string(++seq)}, {"P_PROVSEQ", "3"}, {"P_ID_LOB", lob}, {"P_ID", id}});
    ASSERT_EQ(Load(), 0);
    c.check(claim_.Slots);
    EXPECT_EQ(claim_.BillingProvider.ProviderId, "MAIN") << "the provider table back on the billing row";
  }
  // A valid NPI keeps its qualifier under 00150.
  Make();
  row_.Lob = "COM";
  // A valid NPI, stored with qualifier XX. The 00150 case above turns the qualifier of PR1, which
  // is no NPI, into G5; here XX has to stay.
  row_.BillingProvider = "1234567893";
  code_ = "00150";
  ansi_ = true;
  Add("BSCLAIM", {{"CLAIM", "7"}, {"LOCATION", "CL"}, {"C_BILLSEQ", "1"}});
  Add("BSCPAYER", {{"CP_CLAIM", "7"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "COM"}});
  Add("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "COM"}});
  Add("BSPROV", {{"P_RECSEQ", "1"}, {"P_IDTP", "XX"}});
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(claim_.Slots.CommercialQualifier, "XX");
}

// Claim after claim over the same tables, each claim's billing provider
// has its own identifier rows.
TEST_F(ClaimLoad, ProviderIdentifierSlotsFollowTheBillingProvider) {
  // The claims are COM, so their own ID goes to the commercial slot and the Medicare slot shows
  // the identifier row that was found for the provider.
  row_.Lob = "COM";
  for (const char* claim : {"7", "8"}) {
    // Claim 7 is billed by provider row 1 with sequence 3, claim 8 by row 2 with sequence 4.
    Add("BSCLAIM", {{"CLAIM", claim}, {"LOCATION", "CL"}, {"C_BILLSEQ", claim == std::string("7") ? "1" : "2"}});
    Add("BSCPAYER", {{"CP_CLAIM", claim}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "COM"}});
  }
  Add("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "COM"}});
  Add("BSPROV", {{"P_RECSEQ", "1"}, {"P_PROVSEQ", "3"}, {"P_ID", "MAIN3"}});
  Add("BSPROV", {{"P_RECSEQ", "2"}, {"P_PROVSEQ", "4"}, {"P_ID", "MAIN4"}});
  Add("BSPROV", {{"P_RECSEQ", "101"}, {"P_PROVSEQ", "3"}, {"P_ID_LOB", "MCB"}, {"P_ID", "M3"}});
  Add("BSPROV", {{"P_RECSEQ", "102"}, {"P_PROVSEQ", "4"}, {"P_ID_LOB", "MCB"}, {"P_ID", "M4"}});
  // Claim 8 comes twice in a row, where the same provider is met again, and then claim 7 returns.
  // A list of identifier rows held from one claim must not answer for another provider.
  struct Step {
    double claim;
    const char* provider;
    const char* medicare;
  } steps[] = {{7, "MAIN3", "M3             "}, {8, "MAIN4", "M4             "}, {8, "MAIN4", "M4             "},
               {7, "MAIN3", "M3             "}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.claim);
    row_.Claim = step.claim;
    ASSERT_EQ(LoadKept(), 0);
    EXPECT_EQ(claim_.BillingProvider.ProviderId, step.provider);
    EXPECT_EQ(claim_.Slots.Medicare, step.medicare);
  }
}

// The clinic of the first claim becomes the clinic of the file and lasts in claim_ from load to
// load, although each Load binds the tables anew. Claim 7 sets NORTH, claim 8 with SOUTH is
// refused with 98, and claim 9 with NORTH loads again, so the refused claim did not change the
// clinic.
TEST_F(ClaimLoad, OneClinicPerFileForAbcbs) {
  code_ = "ABCBS";
  Add("BSCLAIM", {{"CLAIM", "7"}, {"LOCATION", "CL"}, {"C_BILLSEQ", "1"}});
  Add("BSCLAIM", {{"CLAIM", "8"}, {"LOCATION", "CL"}, {"C_BILLSEQ", "2"}});
  Add("BSCLAIM", {{"CLAIM", "9"}, {"LOCATION", "CL"}, {"C_BILLSEQ", "1"}});
  for (const char* claim : {"7", "8", "9"})
    Add("BSCPAYER", {{"CP_CLAIM", claim}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"}});
  Add("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "MCB"}});
  Add("BSPROV", {{"P_RECSEQ", "1"}, {"P_LOCAL1", "NORTH"}});
  Add("BSPROV", {{"P_RECSEQ", "2"}, {"P_LOCAL1", "SOUTH"}});
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(claim_.ClinicOfFile, "NORTH");
  row_.Claim = 8;
  EXPECT_EQ(Load(), 98);
  EXPECT_EQ(claim_.RunTimeMessage, kOneClinicOnly);
  row_.Claim = 9;
  EXPECT_EQ(Load(), 0);
}

// A narrative of two lines gives two fields, whether its lines end in CR LF
// (as the forms store them) or in LF or CR alone (as rows saved earlier
// hold them): the words of the lines are never glued together.
TEST_F(ClaimLoad, ANarrativeOfTwoLinesGivesTwoFields) {
  // Each memo line fills a field of 80 characters: 10 of text and 70 blanks, then 11 of text and
  // 69 blanks, 160 in all.
  const std::string fields = std::string("FIRST LINE") + std::string(70, ' ') + "SECOND LINE" + std::string(69, ' ');
  for (const char* memo : {"FIRST LINE\r\nSECOND LINE", "FIRST LINE\nSECOND LINE", "FIRST LINE\rSECOND LINE"}) {
    SCOPED_TRACE(memo);
    // The older structure is needed for LA_NRTV and LA_NRTVTP, which the newest one lacks.
    Make(true);
    ansi_ = true;
    level_ = 3;
    StandardClaim({});
    Line(1, {});
    Add("BSLINESA", {{"CLAIM", "7"}, {"LINE", "1"}, {"LA_NRTVTP", "K3"}, {"LA_NRTV", memo}});
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(claim_.Line(1).Narrative, fields);
  }
}

TEST_F(ClaimLoad, OlderStructureNarrativeCountryAndFixedProviderFields) {
  struct Case {
    const char* name;
    bool ansi;
    const char* type;
    std::size_t length;
  } cases[] = {{"NSF: one field of 281", false, "", 281u}, {"ANSI K3: run together", true, "K3", 100u},
               {"ANSI without K3: 281", true, "", 281u}};
  // One memo line of 100 characters. Type K3 with ANSI output keeps it at 100; the other two cases
  // bring the narrative to 281, with the text at its start.
  const std::string narrative(100, 'N');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(true);
    ansi_ = c.ansi;
    level_ = 3;
    StandardClaim({{"C_REFUPIN", "A12345"}, {"C_REFLNAME", "REFERRER"}, {"C_REFFNAME", "ANN"},
                   {"C_REFTAXID", "123456789"}, {"C_REFTAXTP", "E"}, {"C_FACID", "F77"}, {"C_FACIDTP", "1C"},
                   {"C_FACNAME", "CLINIC"}, {"C_FACCNTR", "US"}, {"C_FACTP", "77"}});
    Line(1, {{"L_PURSVCID", "PS1"}, {"L_PURSVCTP", "1C"}});
    Add("BSLINESA", {{"CLAIM", "7"}, {"LINE", "1"}, {"LA_NRTVTP", c.type}, {"LA_NRTV", narrative},
                     {"LA_FACCTRY", "US"}, {"LA_FACNAME", "LAB"}, {"LA_FACID", "L1"}, {"LA_FACIDTP", "1C"},
                     {"LA_SUPR", "S1"}, {"LA_SUPRTP", "1C"}, {"LA_SUPRUPN", "B12345"}, {"LA_SUPRLN", "SUPER"},
                     {"LA_PURSVNM", ""}, {"LA_REFNO1", "R1"}, {"LA_REFTP1", "9F"}});
    ASSERT_EQ(Load(), 0);
    const TLineInfo& line = claim_.Line(1);
    EXPECT_EQ(line.Narrative.size(), c.length);
    EXPECT_EQ(line.Narrative.substr(0, 100), narrative);
    // Country US was stored for the line's facility and the claim's, and both read as empty.
    EXPECT_EQ(line.Facility.Country, "");
    EXPECT_EQ(claim_.Facility.Country, "");
    // Without the supplemental tables every entry comes from the fixed fields.
    std::vector<std::string> claimTypes, lineTypes;
    for (const auto& e : claim_.ClaimNames) claimTypes.push_back(e.Type);
    for (const auto& e : line.Names) lineTypes.push_back(e.Type);
    EXPECT_EQ(claimTypes, (std::vector<std::string>{"REFC", "FACC"}));
    // The provider entries are there even without data: no ordering or referring field was set on
    // the line, yet ORDL and REFL stand in their places. The order of the list is part of what is
    // checked.
    EXPECT_EQ(lineTypes, (std::vector<std::string>{"RNDL", "SUPL", "ORDL", "REFL", "PSSL", "FACL"}));
    const auto* refc = Name(claim_.ClaimNames, "REFC");
    ASSERT_EQ(refc->Ids.size(), 2u);
    // A12345, a letter and five digits, is taken as a UPIN and gets 1G. The tax ID with type E
    // follows with qualifier 24.
    EXPECT_EQ(refc->Ids[0].Qualifier, "1G") << "UPIN pattern";
    EXPECT_EQ(refc->Ids[1].Qualifier, "24");
    // A first name is present, so the referring provider is a person. The supplemental test below
    // has only a last name and gets entity type 2.
    EXPECT_EQ(refc->EntityType, "1");
    EXPECT_EQ(claim_.Referring.Id, "A12345");
    const auto* supl = Name(line.Names, "SUPL");
    ASSERT_EQ(supl->Ids.size(), 2u);
    // The UPIN field comes before S1 from LA_SUPR in the identifier list, and it is also the
    // SecondId of the line's supervising texts.
    EXPECT_EQ(supl->Ids[0].Id, "B12345");
    EXPECT_EQ(line.Supervising.SecondId, "B12345");
    const auto* pssl = Name(line.Names, "PSSL");
    // LA_PURSVNM is blank while the line has a purchased service ID, so the entry gets a
    // placeholder for its name.
    EXPECT_EQ(pssl->LastName, "PURCHASED SERVICE NAME PLACEHOLDER");
    ASSERT_EQ(pssl->Ids.size(), 1u);
    EXPECT_EQ(pssl->Ids[0].Qualifier, "1C");
    EXPECT_EQ(Name(line.Names, "FACL")->Ids[0].Id, "L1");
    ASSERT_EQ(line.References.size(), 1u);
    EXPECT_EQ(line.References[0].OwnerType, "MSCL");
  }
}

TEST_F(ClaimLoad, SupplementalNamesAndIdentifiers) {
  ansi_ = true;
  level_ = 3;
  StandardClaim();
  Line(1);
  Line(2);
  Add("BSRECNM", {{"NM_CLAIM", "7"}, {"NM_TYPE", "REFC"}, {"NM_SEQB", "0"}, {"NM_LNAME", "FROM NAMES"}});
  Add("BSRECNM", {{"NM_CLAIM", "7"}, {"NM_TYPE", "SUPC"}, {"NM_SEQB", "0"}, {"NM_LNAME", "SUPERVISOR"}});
  Add("BSRECNM", {{"NM_CLAIM", "7"}, {"NM_TYPE", "ORDL"}, {"NM_SEQB", "2"}, {"NM_LNAME", "ORDERER"}});
  // An XX row with a bad NPI is neither loaded nor usable; the second row of a type and sequence C is left out.
  Add("BSRECID", {{"ID_CLAIM", "7"}, {"ID_TYPE", "REFC"}, {"ID_SEQC", "1"}, {"ID_ID", "1234567890"}, {"ID_IDTP", "XX"}});
  // 1234567893 is a valid NPI. Doubling every other digit of 123456789 from the right gives digit
  // sums of 23, the other digits add 20 and the fixed prefix 24, in all 67, so the check digit
  // must be 3. 1234567890 ends in 0 and fails.
  Add("BSRECID", {{"ID_CLAIM", "7"}, {"ID_TYPE", "REFC"}, {"ID_SEQC", "2"}, {"ID_ID", "1234567893"}, {"ID_IDTP", "XX"}});
  Add("BSRECID", {{"ID_CLAIM", "7"}, {"ID_TYPE", "REFC"}, {"ID_SEQC", "2"}, {"ID_ID", "SECOND"}, {"ID_IDTP", "1D"}});
  Add("BSRECID", {{"ID_CLAIM", "7"}, {"ID_TYPE", "REFC"}, {"ID_SEQC", "3"}, {"ID_ID", "DELETED"}, {"ID_IDTP", "1D"}},
      true);
  Add("BSRECID", {{"ID_CLAIM", "7"}, {"ID_TYPE", "PSSL"}, {"ID_SEQB", "1"}, {"ID_ID", "1234567890"}, {"ID_IDTP", "XX"}});
  Add("BSRECID", {{"ID_CLAIM", "7"}, {"ID_TYPE", "PSSL"}, {"ID_SEQB", "2"}, {"ID_ID", "P2"}, {"ID_IDTP", "1C"}});
  Add("BSRECID", {{"ID_CLAIM", "7"}, {"ID_TYPE", "ORDL"}, {"ID_SEQB", "2"}, {"ID_ID", "1234567893"}, {"ID_IDTP", "XX"}});
  // For this type sequence B is the payer slot: the authorization ends up in Payers[1].Ids.
  Add("BSRECID", {{"ID_CLAIM", "7"}, {"ID_TYPE", "MSCP"}, {"ID_SEQB", "1"}, {"ID_ID", "AUTH"}, {"ID_IDTP", "G1"}});
  // A row of another claim with the same type. It must stay out of claim 7's list.
  Add("BSRECID", {{"ID_CLAIM", "8"}, {"ID_TYPE", "REFC"}, {"ID_SEQC", "9"}, {"ID_ID", "OTHER CLAIM"}});
  ASSERT_EQ(Load(), 0);
  EXPECT_FALSE(t_.Supplemental.HasUsableRecId("PSSL", 1));
  EXPECT_TRUE(t_.Supplemental.HasUsableRecId("PSSL", 2));
  const auto* refc = Name(claim_.ClaimNames, "REFC");
  ASSERT_NE(refc, nullptr);
  EXPECT_EQ(refc->LastName, "FROM NAMES");
  EXPECT_EQ(refc->EntityType, "2");
  // Of five REFC rows one is left: sequence 1 is a bad NPI, the second row of sequence 2 repeats a
  // sequence, sequence 3 is deleted and the last row belongs to claim 8.
  ASSERT_EQ(refc->Ids.size(), 1u);
  EXPECT_EQ(refc->Ids[0].Id, "1234567893");
  EXPECT_EQ(claim_.Referring.Id, "1234567893");
  // Like the referring entry this one has only a last name, but a supervising provider is entered
  // as a person.
  EXPECT_EQ(Name(claim_.ClaimNames, "SUPC")->EntityType, "1");
  EXPECT_EQ(Name(claim_.ClaimNames, "RF2C"), nullptr);
  EXPECT_EQ(Name(claim_.Line(1).Names, "PSSL"), nullptr) << "only a bad NPI: no placeholder name";
  const auto* pssl = Name(claim_.Line(2).Names, "PSSL");
  ASSERT_NE(pssl, nullptr);
  EXPECT_EQ(pssl->LastName, "PURCHASED SERVICE NAME PLACEHOLDER");
  EXPECT_EQ(claim_.Line(2).PurchasedService.Id, "P2");
  EXPECT_EQ(claim_.Line(2).Ordering.Id, "1234567893");
  ASSERT_EQ(claim_.Payers[1].Ids.size(), 1u);
  EXPECT_EQ(claim_.Payers[1].Ids[0].Id, "AUTH");
  EXPECT_EQ(loader_->BuildLineItemControlNumber(12), "012H000000000703092026");
}

// Whether a claim has name, identifier and reference rows is its own: a
// claim without them after one with, the other way round, and rows added
// for a claim between two of its loads.
TEST_F(ClaimLoad, SupplementalRowsAreEachClaimsOwn) {
  ansi_ = true;
  level_ = 3;
  StandardClaim();
  Line(1);
  Add("BSCLAIM", {{"CLAIM", "8"}, {"LOCATION", "CL"}, {"C_LOB", "MCB"}, {"C_BILLSEQ", "1"}});
  Add("BSCPAYER", {{"CP_CLAIM", "8"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"}});
  Add("BSLINES", {{"CLAIM", "8"}, {"LINE", "1"}, {"L_HCPCS", "99213"}, {"L_CHARGES", "10"}, {"L_FROM", "20260105"},
                  {"L_TO", "20260105"}});
  Add("BSRECNM", {{"NM_CLAIM", "7"}, {"NM_TYPE", "REFC"}, {"NM_SEQB", "0"}, {"NM_LNAME", "SEVEN"}});
  Add("BSRECID", {{"ID_CLAIM", "7"}, {"ID_TYPE", "RNDL"}, {"ID_SEQB", "1"}, {"ID_ID", "R7"}, {"ID_IDTP", "1D"}});
  Add("BSRECRN", {{"RE_CLAIM", "7"}, {"RE_TYPE", "PWL"}, {"RE_SEQB", "1"}, {"RE_SEGID", "PWK"}});
  const auto expect = [&](const char* name, const char* id, std::size_t references) {
    const auto* refc = Name(claim_.ClaimNames, "REFC");
    ASSERT_NE(refc, nullptr);
    EXPECT_EQ(refc->LastName, name);
    const auto* rendering = Name(claim_.Line(1).Names, "RNDL");
    ASSERT_NE(rendering, nullptr);
    EXPECT_EQ(rendering->Ids.empty() ? std::string() : rendering->Ids[0].Id, id);
    prepcore::RecReferenceList refs;
    t_.Supplemental.LoadRecReferences(1, refs);
    EXPECT_EQ(refs.size(), references);
  };
  // Bound once for the whole test, so every load below works with what the earlier ones left in
  // t_.
  bind();
  // Starts with the claim that has no rows, so both changes are met: from none to some and from
  // some to none.
  for (const double claim : {8.0, 7.0, 8.0, 7.0}) {
    SCOPED_TRACE(claim);
    row_.Claim = claim;
    ASSERT_EQ(LoadKept(), 0);
    if (claim == 7) expect("SEVEN", "R7", 1);
    else expect("", "", 0);
  }
  row_.Claim = 8;
  // Claim 8 is loaded once more without rows before they are added: that it had none must not be
  // remembered for the next load.
  ASSERT_EQ(LoadKept(), 0);
  Add("BSRECNM", {{"NM_CLAIM", "8"}, {"NM_TYPE", "REFC"}, {"NM_SEQB", "0"}, {"NM_LNAME", "EIGHT"}});
  Add("BSRECID", {{"ID_CLAIM", "8"}, {"ID_TYPE", "RNDL"}, {"ID_SEQB", "1"}, {"ID_ID", "R8"}, {"ID_IDTP", "1D"}});
  Add("BSRECRN", {{"RE_CLAIM", "8"}, {"RE_TYPE", "PWL"}, {"RE_SEQB", "1"}, {"RE_SEGID", "PWK"}});
  ASSERT_EQ(LoadKept(), 0);
  expect("EIGHT", "R8", 1);
}

// Each case stores the identifiers of one purchased service in the order listed and checks which
// becomes the line's ID. With both an NPI and a legacy ID present, NSF and ANSI level 3 take the
// legacy A12345, and ANSI level 1 takes the NPI.
TEST_F(ClaimLoad, PurchasedServiceIdentifierByOutputAndLevel) {
  struct Case {
    const char* name;
    bool ansi;
    int level;
    std::vector<std::pair<const char*, const char*>> ids;
    const char* expected;
  } cases[] = {
      {"NSF: legacy first", false, 0, {{"1234567893", "XX"}, {"A12345", "1G"}}, "A12345"},
      {"NSF: primary without a legacy", false, 0, {{"1234567893", "XX"}}, "1234567893"},
      {"ANSI 4010: primary first", true, 1, {{"1234567893", "XX"}, {"A12345", "1G"}}, "1234567893"},
      {"ANSI 4010: legacy without a primary", true, 1, {{"A12345", "1G"}}, "A12345"},
      {"ANSI 5010: a legacy that survives the rules", true, 3, {{"1234567893", "XX"}, {"A12345", "1G"}}, "A12345"},
      {"ANSI 5010: the tax ID last", true, 3, {{"123456789", "24"}}, "123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    ansi_ = c.ansi;
    level_ = c.level;
    StandardClaim();
    Line(1);
    Add("BSRECNM", {{"NM_CLAIM", "7"}, {"NM_TYPE", "PSSL"}, {"NM_SEQB", "1"}, {"NM_LNAME", "LAB"}});
    int seq = 0;
    // Every identifier gets its own sequence C, because a second row of the same type and sequence
    // would be left out of the list.
    for (const auto& [id, q] : c.ids)
      Add("BSRECID", {{"ID_CLAIM", "7"}, {"ID_TYPE", "PSSL"}, {"ID_SEQB", "1"}, {"ID_SEQC", std::to_string(++seq)},
                      {"ID_ID", id}, {"ID_IDTP", q}});
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(claim_.Line(1).PurchasedService.Id, c.expected);
  }
  // Under a rule that masks secondary legacy IDs next to an NPI the legacy is dropped: the primary goes.
  Make();
  ansi_ = true;
  level_ = 3;
  // The same two identifiers without this switch give A12345 in the table above. Make does not
  // reset the switch, so this part comes after the loop.
  switches_.SecondaryMaskWithNpi = true;
  StandardClaim();
  Line(1);
  Add("BSRECNM", {{"NM_CLAIM", "7"}, {"NM_TYPE", "PSSL"}, {"NM_SEQB", "1"}, {"NM_LNAME", "LAB"}});
  Add("BSRECID", {{"ID_CLAIM", "7"}, {"ID_TYPE", "PSSL"}, {"ID_SEQB", "1"}, {"ID_SEQC", "1"}, {"ID_ID", "1234567893"},
                  {"ID_IDTP", "XX"}});
  Add("BSRECID", {{"ID_CLAIM", "7"}, {"ID_TYPE", "PSSL"}, {"ID_SEQB", "1"}, {"ID_SEQC", "2"}, {"ID_ID", "A12345"},
                  {"ID_IDTP", "1G"}});
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(claim_.Line(1).PurchasedService.Id, "1234567893");
  EXPECT_EQ(Name(claim_.Line(1).Names, "PSSL")->Ids.size(), 2u) << "the rules ran on a copy";
}

// A trigger entry with an empty modifier and the exclusion mark matches
// every empty modifier slot: it excludes a line with fewer than four
// modifiers, and includes one with all four.
TEST_F(ClaimLoad, AnExcludingTriggerWithoutModifier) {
  StandardClaim();
  Line(1, {{"L_ATT_AMB", "C"}});
  Line(2, {{"L_HCPCS", "A0428"}, {"L_MOD1", "QN"}});
  Line(3, {{"L_HCPCS", "A0428"}, {"L_MOD1", "QN"}, {"L_MOD2", "RH"}, {"L_MOD3", "GY"}, {"L_MOD4", "59"}});
  Triggers("MCB A0428 AMB C    Y Y   -\r\n");
  ASSERT_EQ(Load(), 0);
  const ClaimAttachments a = loader_->Attachments();
  EXPECT_EQ(a.FindClaimAttachmentLine(kAttAmbulance, 2), 0);
  // Line number 0 asks for the claim's first matching line rather than about one given line.
  EXPECT_EQ(a.FindClaimAttachmentLine(kAttAmbulance, 0), 3);
}

TEST_F(ClaimLoad, AttachmentLinesAndData) {
  StandardClaim();
  // Two kinds of flag on one line: C makes the ambulance page a claim-level attachment, L keeps
  // the podiatry page with this line.
  Line(1, {{"L_ATT_AMB", "C"}, {"L_ATT_POD", "L"}});
  Line(2, {{"L_HCPCS", "A0428"}});
  Line(3, {{"L_HCPCS", "A0429"}, {"L_MOD1", "QN"}, {"L_ATT_DEN", "L"}});
  Line(4, {{"L_HCPCS", "A0430"}, {"L_ATT_NAR", "Y"}});
  Add("BSATTACH", {{"CLAIM", "7"}, {"LINE", "1"}, {"A_PATCNT", "0"}, {"A_PSUPRID", "C12345"}, {"A_HOSPADM", "Y"},
                   {"A_LASTSEEN", "20260102"}, {"A_TOOTHNUM", "14"}});
  Add("BSATTACH", {{"CLAIM", "7"}, {"LINE", "3"}, {"A_PATCNT", "X"}, {"A_TOOTHNUM", "30"}});
  Add("BSATTCHD", {{"CLAIM", "7"}, {"LINE", "1"}, {"D_ORDRID", "1234567890"}, {"D_PATWGHT", "180"}});
  Add("BSLINESA", {{"CLAIM", "7"}, {"LINE", "1"}});
  Add("BSRECNM", {{"NM_CLAIM", "7"}, {"NM_TYPE", "SUPL"}, {"NM_SEQB", "1"}, {"NM_LNAME", "SUPERVISOR"}});
  const std::string amb = "MCB A0428 AMB C    Y Y   \r\nMCB A0429 AMB C    Y Y QN-\r\nMCB A0429 AMB C    Y Y   \r\n"
                          "MCB A0430 AMB C    Y Y   \r\n";
  Triggers(amb);
  ASSERT_EQ(Load(), 0);
  EXPECT_TRUE(claim_.HospitalAdmission);
  const ClaimAttachments a = loader_->Attachments();
  // Two different answers: this gives the service line the claim-level attachment goes with, 2,
  // while GetAttachmentLine gives the line whose page holds the data, 1, where the flag C stands.
  EXPECT_EQ(a.FindClaimAttachmentLine(kAttAmbulance, 0), 2);
  EXPECT_EQ(a.GetAttachmentLine(kAttAmbulance, 0), 1);
  EXPECT_EQ(a.GetAttachmentLine(kAttAmbulance, 2), 1);
  EXPECT_EQ(a.GetAttachmentLine(kAttAmbulance, 3), 0) << "the excluding modifier";
  EXPECT_EQ(a.FindClaimAttachmentLine(kAttAmbulance, 4), 0) << "a narrative line is never chosen";
  EXPECT_EQ(a.GetAttachmentLine(kAttDental, 3), 3);
  EXPECT_EQ(a.GetAttachmentLine(kAttDental, 0), 3) << "the first flagged line";
  EXPECT_EQ(a.GetAttachmentLine(kAttDental, 2), 0);
  EXPECT_TRUE(a.AnyLineHasAttachmentKind(-1));
  EXPECT_FALSE(a.AnyLineHasAttachmentKind(kAttCmn));
  // Every kind at once gives each kind's own answer: claim-level, flagged
  // on the line, neither, and lines past the claim's or the file's last.
  for (const int n : {1, 2, 3, 4, 5, kMaxClaimLines, kMaxClaimLines + 1}) {
    std::array<int, kAttachmentKinds> lines{};
    // -1 is no possible answer, so an element the call left unwritten would fail the comparison.
    lines.fill(-1);
    a.GetAttachmentLines(n, lines);
    for (int k = 0; k < kAttachmentKinds; ++k)
      EXPECT_EQ(lines[static_cast<std::size_t>(k)], a.GetAttachmentLine(k, n)) << "line " << n << " kind " << k;
  }
  // Only the kinds flagged on the line or on line 1 are looked for, the
  // claim-level line found once for all the lines: the same answers.
  EXPECT_EQ(a.FlaggedKinds(1), 1u << kAttAmbulance | 1u << kAttPodiatry);
  EXPECT_EQ(a.FlaggedKinds(3), 1u << kAttDental);
  EXPECT_EQ(a.FlaggedKinds(5), 0u) << "no line 5";
  std::array<int, kAttachmentKinds> claimLevel;
  claimLevel.fill(-1);
  for (const int n : {2, 1, 3, 4, 5}) {
    std::array<int, kAttachmentKinds> lines;
    lines.fill(-1);
    a.GetAttachmentLines(n, a.FlaggedKinds(1) | a.FlaggedKinds(n), claimLevel, lines);
    for (int k = 0; k < kAttachmentKinds; ++k)
      EXPECT_EQ(lines[static_cast<std::size_t>(k)], a.GetAttachmentLine(k, n)) << "line " << n << " kind " << k;
  }
  EXPECT_EQ(claimLevel[kAttAmbulance], 2);

  TAttachmentData data;
  // A mark to show that a read returning false leaves the part as it was.
  data[kAttCmn].Fields["MARK"].Text = "kept";
  EXPECT_FALSE(a.LoadAttachmentData(3, kAttCmn, data)) << "no DME row on line 3";
  EXPECT_EQ(data[kAttCmn].Text("MARK"), "kept");
  // Kind -1 reads every kind the line has data for.
  ASSERT_TRUE(a.LoadAttachmentData(1, -1, data));
  EXPECT_EQ(data[kAttAmbulance].Number("A_PATCNT"), 1) << "\"0\" reads as 1";
  EXPECT_EQ(data[kAttPodiatry].Text("A_LASTSEEN"), "20260102");
  EXPECT_EQ(data[kAttCmn].Text("D_ORDRID"), "") << "not a valid NPI";
  EXPECT_EQ(data[kAttCmn].Number("D_PATWGHT"), 180);
  // The newest structure has no flu or cataract fields, and these narratives then read as blanks
  // of full width, 281 and 80, not as empty text.
  EXPECT_EQ(data[kAttFlu].Text("A_FLUNARR"), std::string(281, ' ')) << "a table without the flu page";
  EXPECT_EQ(data[kAttCataract].Text("A_CATNARR"), std::string(80, ' '));
  TAttachmentData three;
  ASSERT_TRUE(a.LoadAttachmentData(3, kAttAmbulance, three));
  EXPECT_EQ(three[kAttAmbulance].Number("A_PATCNT"), 1) << "\"X\" reads as 1";
  EXPECT_FALSE(three[kAttDental].Read) << "only the kind asked for";
  // Line 3's parts read over line 1's (one holding a name of its own) hold
  // what a first read of them does.
  data[kAttPodiatry].Fields["A_PODEXTRA"].Text = "stale";
  ASSERT_TRUE(a.LoadAttachmentData(3, -1, data));
  TAttachmentData fresh;
  ASSERT_TRUE(a.LoadAttachmentData(3, -1, fresh));
  for (int k = 0; k < kAttCmn; ++k) EXPECT_EQ(data[k].Fields.size(), fresh[k].Fields.size()) << k;
  EXPECT_EQ(data[kAttPodiatry].Text("A_PODEXTRA"), "");
  EXPECT_EQ(data[kAttPodiatry].Text("A_PSUPRID"), "");
  EXPECT_EQ(data[kAttPodiatry].Text("A_LASTSEEN"), fresh[kAttPodiatry].Text("A_LASTSEEN"));
  EXPECT_EQ(data[kAttAmbulance].Text("A_HOSPADM"), "");
  EXPECT_EQ(data[kAttDental].Text("A_TOOTHNUM"), "30");
  EXPECT_EQ(data[kAttFlu].Text("A_FLUNARR"), std::string(281, ' '));
  // Read again and again over the same names: each line's values, number
  // and text, as a first read of it gives them.
  data[kAttAmbulance].Fields["A_HOSPADM"].Number = 5;
  ASSERT_TRUE(a.LoadAttachmentData(1, -1, data));
  EXPECT_EQ(data[kAttAmbulance].Number("A_HOSPADM"), 0);
  ASSERT_TRUE(a.LoadAttachmentData(3, -1, data));
  EXPECT_EQ(data[kAttDental].Text("A_TOOTHNUM"), "30");
  EXPECT_EQ(data[kAttPodiatry].Text("A_PSUPRID"), "");
  ASSERT_TRUE(a.LoadAttachmentData(1, -1, data));
  TAttachmentData one;
  ASSERT_TRUE(a.LoadAttachmentData(1, -1, one));
  for (const auto& [kind, name] : {std::pair{kAttAmbulance, "A_HOSPADM"}, std::pair{kAttDental, "A_TOOTHNUM"},
                                   std::pair{kAttPodiatry, "A_LASTSEEN"}, std::pair{kAttPodiatry, "A_PSUPRID"}}) {
    EXPECT_EQ(data[kind].Text(name), one[kind].Text(name)) << name;
    // Guards the comparison above it: two empty texts would agree without showing anything.
    EXPECT_FALSE(data[kind].Text(name).empty()) << name;
    EXPECT_EQ(data[kind].Number(name), 0) << name;
  }
  EXPECT_EQ(data[kAttAmbulance].Number("A_PATCNT"), 1);
  ASSERT_TRUE(a.LoadAttachmentData(3, -1, data));
  // A literal name is found where it was last found only while that entry
  // holds it: a part with a name of its own before it, or without it.
  EXPECT_EQ(data[kAttDental].Text<"A_TOOTHNUM">(), "30");
  data[kAttDental].Fields["AB"].Text = "short";
  data[kAttDental].Fields["A_AAA"].Text = "first";
  // The two names added come before A_TOOTHNUM in byte order and may move it within the part. A
  // lookup that took the entry at its last place without comparing the name could return one of
  // the new texts.
  EXPECT_EQ(data[kAttDental].Text<"A_TOOTHNUM">(), "30");
  EXPECT_EQ(data[kAttDental].Text<"A_AAA">(), "first");
  EXPECT_EQ(data[kAttDental].Text<"AB">(), "short") << "a name of fewer than four bytes";
  // The same literal on other parts: a place remembered from data must not be taken over for
  // fresh, nor for the dental part of three, which was not read.
  EXPECT_EQ(fresh[kAttDental].Text<"A_TOOTHNUM">(), "30");
  EXPECT_EQ(three[kAttDental].Text<"A_TOOTHNUM">(), "") << "an empty part";
  EXPECT_EQ(data[kAttDental].Text<"A_TOOTHNM9">(), "") << "a name the part lacks";
  EXPECT_EQ(data[kAttAmbulance].Number<"A_PATCNT">(), 1);

  // The podiatry physician joins the line's supervising entry.
  EXPECT_EQ(claim_.Line(1).PodiatryPhysicianId, "C12345");
  const auto* supl = Name(claim_.Line(1).Names, "SUPL");
  ASSERT_NE(supl, nullptr);
  ASSERT_EQ(supl->Ids.size(), 1u);
  EXPECT_EQ(supl->Ids[0].Qualifier, "1G");
  EXPECT_EQ(claim_.Line(1).Supervising.SecondId, "C12345");
}

// The physician of a podiatry or therapy page is read only for a line a
// flag names: claim after claim, each takes its own or none.
TEST_F(ClaimLoad, PagePhysiciansFollowEachClaimsFlags) {
  StandardClaim();
  Line(1, {{"L_ATT_POD", "L"}});
  Add("BSATTACH", {{"CLAIM", "7"}, {"LINE", "1"}, {"A_PSUPRID", "C12345"}});
  for (const char* claim : {"8", "9"}) {
    Add("BSCLAIM", {{"CLAIM", claim}, {"LOCATION", "CL"}, {"C_BILLSEQ", "1"}});
    Add("BSCPAYER", {{"CP_CLAIM", claim}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"}});
    Add("BSLINES", {{"CLAIM", claim}, {"LINE", "1"}, {"L_CHARGES", "1"}});
    Add("BSATTACH", {{"CLAIM", claim}, {"LINE", "1"}, {"A_PSUPRID", "C55555"}});
  }
  // Claim 8's second line is flagged; claim 9 has a page but no flag.
  Add("BSLINES", {{"CLAIM", "8"}, {"LINE", "2"}, {"L_CHARGES", "1"}, {"L_ATT_POD", "L"}});
  Add("BSATTACH", {{"CLAIM", "8"}, {"LINE", "2"}, {"A_PSUPRID", "C99999"}});
  struct Step {
    double claim;
    const char* line1;
    const char* line2;
  } steps[] = {{7, "C12345", ""}, {8, "", "C99999"}, {9, "", ""}, {7, "C12345", ""}, {9, "", ""}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.claim);
    row_.Claim = step.claim;
    ASSERT_EQ(LoadKept(), 0);
    EXPECT_EQ(claim_.Line(1).PodiatryPhysicianId, step.line1);
    EXPECT_EQ(claim_.Line(2).PodiatryPhysicianId, step.line2);
  }
}

TEST_F(ClaimLoad, ListsAreRebuiltForTheNextClaim) {
  StandardClaim();
  for (int n = 1; n <= 3; ++n) Line(n);
  ASSERT_EQ(Load(), 0);
  Add("BSCLAIM", {{"CLAIM", "8"}, {"LOCATION", "CL"}, {"C_BILLSEQ", "1"}, {"C_AMTPAID", "3.5"}});
  Add("BSCPAYER", {{"CP_CLAIM", "8"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"}});
  Add("BSLINES", {{"CLAIM", "8"}, {"LINE", "1"}, {"L_CHARGES", "4"}, {"L_RENDER", "R9"}, {"L_RENDSEQ", "9"}});
  row_.Claim = 8;
  // Binds anew, but claim_ still holds claim 7: the lists must shrink from three lines to one.
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(claim_.LineCount, 1);
  EXPECT_FALSE(claim_.HasLine(2));
  // Only the rendering entry RNDL, as the line has no extension row and no supplemental names.
  EXPECT_EQ(claim_.Line(1).Names.size(), 1u);
  EXPECT_EQ(claim_.ClaimNames.size(), 2u);
  EXPECT_EQ(claim_.RenderingProviderId, "R9");
  EXPECT_EQ(claim_.RenderingProviderSequence, 9);
  EXPECT_DOUBLE_EQ(claim_.AmountPaid, 3.5);
}

// A claim's line name entries are built in the storage of the last claim's:
// nothing of those (an address, identifiers, sequences) shows in the next
// claim's, which reads as a first load of it does.
TEST_F(ClaimLoad, LineNamesReadOverTheLastClaimsAsAFreshLoad) {
  // The older structure is used because its extension rows give every line supervising, ordering,
  // purchased service and facility entries with data to be left behind.
  Make(true);
  StandardClaim();
  for (int n = 1; n <= 3; ++n) {
    Line(n, {{"L_PURSVCID", "PS1"}, {"L_PURSVCTP", "1C"}});
    Add("BSLINESA", {{"CLAIM", "7"}, {"LINE", std::to_string(n)}, {"LA_FACNAME", "LAB"}, {"LA_FACID", "L1"},
                     {"LA_FACIDTP", "1C"}, {"LA_FACADD1", "1 MAIN"}, {"LA_FACCITY", "TOWN"}, {"LA_ORDR", "O1"},
                     {"LA_ORDRTP", "1C"}, {"LA_ORDRLN", "ORDERER"}, {"LA_ORDRAD1", "2 SIDE"}, {"LA_ORDRCTY", "CITY"},
                     {"LA_SUPR", "S1"}, {"LA_SUPRTP", "1C"}, {"LA_SUPRLN", "SUPER"}, {"LA_PURSVNM", "PURCHASER"}});
  }
  Add("BSCLAIM", {{"CLAIM", "8"}, {"LOCATION", "CL"}, {"C_LOB", "MCB"}, {"C_BILLSEQ", "1"}});
  Add("BSCPAYER", {{"CP_CLAIM", "8"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"}});
  for (int n = 1; n <= 2; ++n) {
    Add("BSLINES", {{"CLAIM", "8"}, {"LINE", std::to_string(n)}, {"L_CHARGES", "4"}});
    Add("BSLINESA", {{"CLAIM", "8"}, {"LINE", std::to_string(n)}, {"LA_FACNAME", "OTHER LAB"}});
  }
  ASSERT_EQ(Load(), 0);
  // Makes sure there is an ordering address to leave behind; without it the comparison below would
  // prove nothing.
  ASSERT_EQ(Name(claim_.Line(1).Names, "ORDL")->Address1, "2 SIDE");
  row_.Claim = 8;
  ASSERT_EQ(LoadKept(), 0);
  EXPECT_TRUE(claim_.Line(3).Names.empty()) << "a line the claim lacks keeps none of the last claim's entries";
  std::vector<prepcore::RecNameList> over;
  // Copies, since the next load refills the lists in place.
  for (int n = 1; n <= 2; ++n) over.push_back(claim_.Line(n).Names);
  // Reads claim 8 again with new bindings. What lies under this read is claim 8's own entries and
  // none of claim 7's, so a difference from the copies is something claim 7 left.
  ASSERT_EQ(Load(), 0);
  const auto texts = [](const prepcore::TRecNameInfoRecord& e) {
    std::vector<std::string> t = {e.Type,     e.EntityCode, e.EntityType, e.LastName, e.FirstName, e.MiddleName,
                                  e.Suffix,   e.Address1,   e.Address2,   e.City,     e.State,     e.Zip,
                                  e.Country,  std::to_string(e.SequenceA), std::to_string(e.SequenceB),
                                  std::to_string(e.SequenceC)};
    for (const auto& id : e.Ids) t.insert(t.end(), {id.OwnerType, id.Id, id.Qualifier});
    return t;
  };
  for (int n = 1; n <= 2; ++n) {
    const prepcore::RecNameList& fresh = claim_.Line(n).Names;
    ASSERT_EQ(over[static_cast<std::size_t>(n - 1)].size(), fresh.size()) << n;
    for (std::size_t i = 0; i < fresh.size(); ++i)
      EXPECT_EQ(texts(over[static_cast<std::size_t>(n - 1)][i]), texts(fresh[i])) << "line " << n << " entry " << i;
  }

  // A claim refused part way through its lines leaves none of the last
  // claim's entries either.
  Add("BSCLAIM", {{"CLAIM", "9"}, {"LOCATION", "CL"}, {"C_LOB", "MCB"}, {"C_BILLSEQ", "1"}});
  Add("BSCPAYER", {{"CP_CLAIM", "9"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"}});
  Add("BSLINES", {{"CLAIM", "9"}, {"LINE", "1"}, {"L_CHARGES", "4"}});
  Add("BSLINESA", {{"CLAIM", "9"}, {"LINE", "501"}, {"LA_FACNAME", "NO LINE"}});
  // Claim 7 is loaded again so that its entries fill three lines just before the refused claim.
  row_.Claim = 7;
  ASSERT_EQ(LoadKept(), 0);
  row_.Claim = 9;
  ASSERT_EQ(LoadKept(), kLoadInvalidLine);
  for (int n = 2; n <= 4; ++n) EXPECT_TRUE(claim_.Line(n).Names.empty()) << n;
  EXPECT_EQ(Name(claim_.Line(1).Names, "ORDL"), nullptr);
}

// A claim's own entries (referring, facility, supplemental names) are
// filled over the last claim's: a person followed by an organisation,
// an address and identifiers followed by none, three supplemental names
// followed by one, each as a fresh load of the claim reads them.
TEST_F(ClaimLoad, ClaimNamesReadOverTheLastClaimsAsAFreshLoad) {
  // Flattens a list to plain texts so that two lists compare as a whole. The word ids ends the
  // fixed part of an entry, so an identifier cannot be mistaken for part of the name.
  const auto texts = [](const prepcore::RecNameList& list) {
    std::vector<std::string> t;
    for (const prepcore::TRecNameInfoRecord& e : list) {
      t.insert(t.end(), {e.Type, e.EntityCode, e.EntityType, e.LastName, e.FirstName, e.MiddleName, e.Suffix,
                         e.Address1, e.Address2, e.City, e.State, e.Zip, e.Country, std::to_string(e.SequenceA),
                         std::to_string(e.SequenceB), std::to_string(e.SequenceC), "ids"});
      for (const auto& id : e.Ids) t.insert(t.end(), {id.OwnerType, id.Id, id.Qualifier});
    }
    return t;
  };
  // Claim 8 after claim 7, then claim 8 alone.
  const auto overAndFresh = [&](std::size_t first, std::size_t second) {
    row_.Claim = 7;
    ASSERT_EQ(Load(), 0);
    ASSERT_EQ(claim_.ClaimNames.size(), first);
    row_.Claim = 8;
    ASSERT_EQ(LoadKept(), 0);
    const std::vector<std::string> over = texts(claim_.ClaimNames);
    // Empties the claim, so the read that follows has no earlier entries under it and can serve as
    // the measure.
    claim_ = PreparedClaim{};
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(claim_.ClaimNames.size(), second);
    EXPECT_EQ(over, texts(claim_.ClaimNames));
  };
  const auto secondClaim = [&](const Values& header) {
    Values h = {{"CLAIM", "8"}, {"LOCATION", "CL"}, {"C_LOB", "MCB"}, {"C_BILLSEQ", "1"}};
    h.insert(h.end(), header.begin(), header.end());
    Add("BSCLAIM", h);
    Add("BSCPAYER", {{"CP_CLAIM", "8"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"}});
    Add("BSLINES", {{"CLAIM", "8"}, {"LINE", "1"}, {"L_CHARGES", "4"}});
  };
  ansi_ = true;
  level_ = 3;
  {
    SCOPED_TRACE("a person with identifiers, then an organisation; an address, then none");
    Make(true);
    StandardClaim({{"C_REFUPIN", "A12345"}, {"C_REFLNAME", "REFERRER"}, {"C_REFFNAME", "ANN"}, {"C_REFMI", "B"},
                   {"C_REFSUFX", "JR"}, {"C_REFTAXID", "123456789"}, {"C_REFTAXTP", "E"}, {"C_FACID", "F77"},
                   {"C_FACIDTP", "1C"}, {"C_FACNAME", "A CLINIC WITH A LONG NAME"},
                   {"C_FACADD1", "1 MAIN STREET WEST"}, {"C_FACCITY", "TOWN"}, {"C_FACZIP", "12345"},
                   {"C_FACTP", "77"}});
    Line(1);
    // Only a last name for the referring provider and only a name for the facility: claim 7's
    // first name, middle name, suffix, address and identifiers have nothing to overwrite them and
    // must be cleared.
    secondClaim({{"C_REFLNAME", "ORG"}, {"C_FACNAME", "LAB"}});
    overAndFresh(2, 2);
    EXPECT_EQ(Name(claim_.ClaimNames, "REFC")->EntityType, "2");
  }
  {
    SCOPED_TRACE("three supplemental names, then one");
    Make();
    StandardClaim();
    Line(1);
    for (const char* type : {"RF2C", "SUPC", "ASTC"})
      Add("BSRECNM", {{"NM_CLAIM", "7"}, {"NM_TYPE", type}, {"NM_SEQB", "0"}, {"NM_LNAME", "SUPPLEMENTAL NAME"},
                      {"NM_FNAME", "FIRST"}});
    Add("BSRECID", {{"ID_CLAIM", "7"}, {"ID_TYPE", "SUPC"}, {"ID_ID", "S1"}, {"ID_IDTP", "1G"}});
    secondClaim({});
    Add("BSRECNM", {{"NM_CLAIM", "8"}, {"NM_TYPE", "ASTC"}, {"NM_SEQB", "0"}, {"NM_LNAME", "ASSISTANT"}});
    // Two entries for referring and facility are there in both claims; three supplemental names
    // make 5, one makes 3.
    overAndFresh(5, 3);
  }
}

// A claim's line texts are set over the last claim's: a text the next
// claim's rows leave blank, a line without an extension row, a line the
// claim lacks, and every line after a claim refused part way read as a
// fresh load of the claim reads them.
TEST_F(ClaimLoad, LineTextsReadOverTheLastClaimsAsAFreshLoad) {
  // Not every attachment kind has a flag field; a kind without one has an empty field name. The
  // first kind that has one is used for all the lines.
  int kind = 0;
  while (kind < kAttachmentKinds && *AttachmentFlagField(kind) == '\0') ++kind;
  ASSERT_LT(kind, kAttachmentKinds);
  const char* flag = AttachmentFlagField(kind);
  StandardClaim();
  for (int n = 1; n <= 3; ++n) {
    Line(n, {{"L_MOD1", "AA"}, {"L_MOD3", "C"}, {"L_ATT_NAR", "Y"},
             {flag, "L"}, {"L_RENDER", "R1"}, {"L_POS", "11"}});
    Add("BSLINESA", {{"CLAIM", "7"}, {"LINE", std::to_string(n)}, {"LA_FACNAME", "LAB"},
                     {"LA_FACADD1", "1 MAIN"}, {"LA_FACADD2", "SUITE 2"}, {"LA_FACCITY", "TOWN"},
                     {"LA_FACST", "NY"}, {"LA_FACZIP", "10001"}, {"LA_FACCTRY", "CA"}, {"LA_FACTP", "77"}});
  }
  for (const char* claim : {"8", "9"}) {
    Add("BSCLAIM", {{"CLAIM", claim}, {"LOCATION", "CL"}, {"C_LOB", "MCB"}, {"C_BILLSEQ", "1"}});
    Add("BSCPAYER", {{"CP_CLAIM", claim}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"}});
  }
  // Claim 8: line 1 with other texts and a thinner extension row, line 2
  // with none and no extension row.
  Add("BSLINES", {{"CLAIM", "8"}, {"LINE", "1"}, {"L_HCPCS", "99214"}, {"L_MOD2", "BB"}, {"L_RENDER", "R2"},
                  {flag, "C"}, {"L_CHARGES", "4"}});
  Add("BSLINES", {{"CLAIM", "8"}, {"LINE", "2"}, {"L_CHARGES", "4"}});
  Add("BSLINESA", {{"CLAIM", "8"}, {"LINE", "1"}, {"LA_FACNAME", "OTHER LAB"}, {"LA_FACCITY", "TOWN"}});
  // Claim 9 is refused at an extension row past the lines a claim holds.
  Add("BSLINES", {{"CLAIM", "9"}, {"LINE", "1"}, {"L_HCPCS", "99215"}, {"L_CHARGES", "4"}});
  Add("BSLINESA", {{"CLAIM", "9"}, {"LINE", "1"}, {"LA_FACNAME", "NINE"}});
  Add("BSLINESA", {{"CLAIM", "9"}, {"LINE", "501"}, {"LA_FACNAME", "NO LINE"}});

  const auto texts = [](const PreparedClaim& c) {
    std::vector<std::string> t;
    for (int n = 1; n <= 4; ++n) {
      const TLineInfo& l = c.Line(n);
      const FacilityTexts& f = l.Facility;
      t.insert(t.end(), {std::to_string(n), l.LineRow != 0 ? "line" : "-", l.ExtensionRow != 0 ? "extension" : "-",
                         l.Procedure, l.TypeOfService, l.Modifiers, l.RenderingId, l.NarrativeFlag,
                         l.PurchasedService.Id, l.PurchasedService.Name, f.Id, f.Name, f.Address1, f.Address2, f.City,
                         f.State, f.Zip, f.Country, f.TypeCode});
      t.insert(t.end(), l.AttachmentFlags.begin(), l.AttachmentFlags.end());
    }
    return t;
  };
  // Reads a claim into a PreparedClaim of its own through bindings of its own, leaving claim_ and
  // row_ untouched. Its callback does not select a tag: the handles keep the one bind() selected,
  // so it can only be used after a Load.
  const auto fresh = [&](double claim) {
    ProcessRowValues row = row_;
    row.Claim = claim;
    ClaimTables tables = BindClaimTables(session_, [&](const char* name, const char*) {
      const auto found = tables_.find(name);
      return found == tables_.end() ? DATA4{0} : found->second;
    });
    PreparedClaim read;
    const ClaimLoadSettings settings = Settings();
    ClaimLoader loader(tables, read);
    EXPECT_EQ(loader.LoadClaimForPrepare(row, settings), 0);
    return texts(read);
  };
  ASSERT_EQ(Load(), 0);
  ASSERT_EQ(claim_.Line(3).Facility.Address2, "SUITE 2");
  // Taken before claim 8 is loaded over claim 7, as the measure for both comparisons.
  const std::vector<std::string> eight = fresh(8);
  row_.Claim = 8;
  ASSERT_EQ(LoadKept(), 0);
  EXPECT_EQ(texts(claim_), eight);
  // Claim 9 is refused twice, once after claim 8 and once after claim 7. The second time all three
  // lines were full of claim 7's texts, and claim 8 loaded next must show none of them.
  row_.Claim = 9;
  ASSERT_EQ(LoadKept(), kLoadInvalidLine);
  row_.Claim = 7;
  ASSERT_EQ(LoadKept(), 0);
  row_.Claim = 9;
  ASSERT_EQ(LoadKept(), kLoadInvalidLine);
  row_.Claim = 8;
  ASSERT_EQ(LoadKept(), 0);
  EXPECT_EQ(texts(claim_), eight);
}

// The line providers' and the purchased service's texts a claim set, from
// extension fields or supplemental rows, are gone on the next claim's lines
// that have neither.
TEST_F(ClaimLoad, LineProviderTextsGoWithTheirClaim) {
  const auto texts = [](const PreparedClaim& c) {
    std::vector<std::string> t;
    for (int n = 1; n <= 2; ++n) {
      const TLineInfo& l = c.Line(n);
      for (const LineProviderTexts* p : {&l.Supervising, &l.Ordering, &l.Referring})
        t.insert(t.end(), {p->Id, p->SecondId, p->LastName, p->FirstName, p->State});
      const PurchasedServiceTexts& ps = l.PurchasedService;
      t.insert(t.end(), {ps.Name, ps.Address1, ps.City, ps.Phone});
    }
    return t;
  };
  // Two sources for the same texts: extension fields exist only in the older structure,
  // supplemental rows only in the newest. Either way the texts must go with their claim.
  for (const bool older : {true, false}) {
    SCOPED_TRACE(older ? "extension fields" : "supplemental rows");
    Make(older);
    StandardClaim();
    Line(1);
    Line(2);
    if (older) {
      Add("BSLINESA", {{"CLAIM", "7"}, {"LINE", "1"}, {"LA_SUPRLN", "SUPER"}, {"LA_SUPR", "S1"},
                       {"LA_ORDRFN", "ANN"}, {"LA_REFRST", "NY"}});
      Add("BSLINESA", {{"CLAIM", "7"}, {"LINE", "2"}, {"LA_PURSVNM", "LAB"}, {"LA_PURSVCT", "TOWN"},
                       {"LA_PURSVPH", "5551234567"}});
    } else {
      Add("BSRECNM", {{"NM_CLAIM", "7"}, {"NM_TYPE", "ORDL"}, {"NM_SEQB", "1"}, {"NM_LNAME", "ORDERER"}});
      Add("BSRECID", {{"ID_CLAIM", "7"}, {"ID_TYPE", "ORDL"}, {"ID_SEQB", "1"}, {"ID_SEQC", "1"}, {"ID_ID", "B12345"},
                      {"ID_IDTP", "1G"}});
      Add("BSRECNM", {{"NM_CLAIM", "7"}, {"NM_TYPE", "PSSL"}, {"NM_SEQB", "2"}, {"NM_LNAME", "PURCHASED"}});
    }
    Add("BSCLAIM", {{"CLAIM", "8"}, {"LOCATION", "CL"}, {"C_BILLSEQ", "1"}});
    Add("BSCPAYER", {{"CP_CLAIM", "8"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"}});
    for (const char* line : {"1", "2"}) Add("BSLINES", {{"CLAIM", "8"}, {"LINE", line}, {"L_CHARGES", "1"}});
    // Also tells the first pass from the later ones: it is empty until claim 7 has been read once,
    // and that first load uses Load to bind the new tables.
    std::vector<std::string> seven;
    for (const double claim : {7.0, 8.0, 7.0, 8.0}) {
      SCOPED_TRACE(claim);
      row_.Claim = claim;
      // The first over the new tables binds them.
      ASSERT_EQ(seven.empty() ? Load() : LoadKept(), 0);
      // Claim 8 has neither extension nor supplemental rows, so its provider texts must equal
      // those of a PreparedClaim that was never loaded.
      if (claim == 8) {
        EXPECT_EQ(texts(claim_), texts(PreparedClaim{})) << "as a fresh claim's";
      } else if (seven.empty()) {
        seven = texts(claim_);
        // Without this an empty set of texts would pass every comparison that follows.
        EXPECT_NE(seven, texts(PreparedClaim{})) << "the first claim sets some";
      } else {
        EXPECT_EQ(texts(claim_), seven);
      }
    }
  }
}

// The line and extension fields that are mostly blank are told blank
// together: each one set alone on a row of its own claim is read, wherever
// it lies among the others, and the next claim's blank row leaves it empty.
TEST_F(ClaimLoad, MostlyBlankFieldsEachReadAlone) {
  Make(true);
  int firstKind = -1, lastKind = -1;
  // The first kind with a flag field goes to firstKind, every later one to lastKind, which so ends
  // as the last. A lastKind of 0 or more therefore means that there are at least two.
  for (int k = 0; k < kAttachmentKinds; ++k)
    if (*AttachmentFlagField(k) != '\0') (firstKind < 0 ? firstKind : lastKind) = k;
  ASSERT_GE(lastKind, 0);
  const auto flag = [](int kind) {
    return [kind](const PreparedClaim& c) { return c.Line(1).AttachmentFlags[static_cast<std::size_t>(kind)]; };
  };
  const auto lineName = [](const char* type, std::string prepcore::TRecNameInfoRecord::*text) {
    // Returns the word none when the line has no entry of the type, so a vanished entry differs
    // from one with a blank field.
    return [type, text](const PreparedClaim& c) {
      for (const auto& e : c.Line(1).Names)
        if (e.Type == type) return e.*text;
      return std::string("none");
    };
  };
  const auto ids = [](const char* type) {
    return [type](const PreparedClaim& c) {
      std::string all;
      for (const auto& e : c.Line(1).Names)
        if (e.Type == type)
          for (const auto& id : e.Ids) all += id.Id + "/";
      return all;
    };
  };
  using Read = std::function<std::string(const PreparedClaim&)>;
  // One field to set and a reader for the value it ends up in. All the readers are tried on every
  // claim, so a new case must set a field that changes no other case's reader.
  struct Case {
    const char* table;
    const char* field;
    const char* value;
    Read read;
  };
  const std::vector<Case> cases = {
      {"BSLINES", "L_TOS", "1", [](const PreparedClaim& c) { return c.Line(1).TypeOfService; }},
      {"BSLINES", "L_PURSVCID", "PS9", [](const PreparedClaim& c) { return c.Line(1).PurchasedService.Id; }},
      {"BSLINES", "L_PURSVCCH", "12.5",
       [](const PreparedClaim& c) {
         // Joins the line's charge with the claim's total, so both must be right: a total still
         // holding the last claim's charge would show.
         return std::to_string(c.Line(1).PurchasedServiceCharge) + "/" + std::to_string(c.PurchasedServiceTotal);
       }},
      {"BSLINES", "L_ATT_NAR", "Y", [](const PreparedClaim& c) { return c.Line(1).NarrativeFlag; }},
      {"BSLINES", "L_RENDER", "R9", [](const PreparedClaim& c) { return c.Line(1).RenderingId; }},
      {"BSLINES", "L_RENDSEQ", "42",
       [](const PreparedClaim& c) { return std::to_string(c.Line(1).RenderingSequence); }},
      {"BSLINES", AttachmentFlagField(firstKind), "L", flag(firstKind)},
      {"BSLINES", AttachmentFlagField(lastKind), "C", flag(lastKind)},
      {"BSLINESA", "LA_SUPRLN", "SUPER", [](const PreparedClaim& c) { return c.Line(1).Supervising.LastName; }},
      {"BSLINESA", "LA_REFR", "ID9", [](const PreparedClaim& c) { return c.Line(1).Referring.Id; }},
      {"BSLINESA", "LA_ORDRCTY", "TOWN", lineName("ORDL", &prepcore::TRecNameInfoRecord::City)},
      {"BSLINESA", "LA_PURSVPH", "5551234", [](const PreparedClaim& c) { return c.Line(1).PurchasedService.Phone; }},
      {"BSLINESA", "LA_FACZIP", "10001", [](const PreparedClaim& c) { return c.Line(1).Facility.Zip; }},
      {"BSLINESA", "LA_FACTP", "77", [](const PreparedClaim& c) { return c.Line(1).Facility.TypeCode; }},
      {"BSLINESA", "LA_FACTXID", "TX1", ids("FACL")},
      {"BSLINESA", "LA_REFNO2", "R2",
       [](const PreparedClaim& c) { return c.Line(1).References.empty() ? "" : c.Line(1).References[0].Id; }},
      {"BSLINESA", "LA_NRTVTP", "K3", [](const PreparedClaim& c) { return c.Line(1).NarrativeType; }},
      {"BSLINESA", "LA_HOSPICE", "Y", [](const PreparedClaim& c) { return c.Hospice.Hospice; }},
      {"BSLINESA", "LA_HOSPATT", "ATT", [](const PreparedClaim& c) { return c.Hospice.Attending; }},
  };
  // Claim 7 all blank, then claim 8 on with one field each, and a blank
  // claim again.
  StandardClaim();
  // Adds the rows of one claim with a single line and its extension row. A null case leaves both
  // blank; otherwise the field goes into the one of the two tables the case names. Claim 7's
  // header and payer rows are there already from StandardClaim.
  const auto claimRows = [&](int claim, const Case* c) {
    const std::string number = std::to_string(claim);
    if (claim != 7) {
      Add("BSCLAIM", {{"CLAIM", number}, {"LOCATION", "CL"}, {"C_LOB", "MCB"}, {"C_BILLSEQ", "1"}});
      Add("BSCPAYER", {{"CP_CLAIM", number}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"}});
    }
    Values line = {{"CLAIM", number}, {"LINE", "1"}, {"L_HCPCS", "99213"}, {"L_CHARGES", "10"}};
    Values extension = {{"CLAIM", number}, {"LINE", "1"}};
    if (c != nullptr) (std::string(c->table) == "BSLINES" ? line : extension).push_back({c->field, c->value});
    Add("BSLINES", line);
    Add("BSLINESA", extension);
  };
  claimRows(7, nullptr);
  // With the 19 cases above, claims 8 to 26 set one field each and claim 27 is blank again.
  for (std::size_t i = 0; i < cases.size(); ++i) claimRows(8 + static_cast<int>(i), &cases[i]);
  const int lastBlank = 8 + static_cast<int>(cases.size());
  claimRows(lastBlank, nullptr);

  ASSERT_EQ(Load(), 0);
  std::vector<std::string> blank;
  // What each reader gives for a blank row. This is not always an empty text: the purchased charge
  // reads as two zero amounts.
  for (const Case& c : cases) blank.push_back(c.read(claim_));
  // Includes the index one past the cases, the blank claim 27, where no j equals i and every
  // reader must give its blank value.
  for (std::size_t i = 0; i <= cases.size(); ++i) {
    SCOPED_TRACE(i < cases.size() ? cases[i].field : "blank again");
    row_.Claim = 8 + static_cast<double>(i);
    ASSERT_EQ(LoadKept(), 0);
    for (std::size_t j = 0; j < cases.size(); ++j) {
      if (j == i)
        EXPECT_NE(cases[j].read(claim_), blank[j]) << cases[j].field << " is read";
      else
        EXPECT_EQ(cases[j].read(claim_), blank[j]) << cases[j].field << " stays blank";
    }
  }
}

// The billing provider is read over the last claim's: what the next
// provider's row leaves blank is blank, as a fresh read has it.
TEST_F(ClaimLoad, BillingProviderReadOverTheLastClaims) {
  StandardClaim();
  // Sparse on purpose: everything provider 3 sets beyond its last name is blank here.
  Add("BSPROV", {{"P_RECSEQ", "2"}, {"P_PROVSEQ", "2"}, {"P_LNAME", "SECOND"}});
  Add("BSPROV", {{"P_RECSEQ", "3"}, {"P_PROVSEQ", "3"}, {"P_LNAME", "THIRD"}, {"P_FNAME", "ANN"}, {"P_MI", "Q"},
                 {"P_EMAIL", "A@B.C"}, {"P_NPI", "1234567893"}, {"P_GROUPREF", "4"}, {"P_IDTP", "ZZ"},
                 {"P_PYID", "PAY1"}, {"P_PYIDTP", "PQ"}, {"P_PYLNAME", "PAYTO"}, {"P_LOCAL1", "L1"},
                 {"P_LOCAL6", "L6"}, {"P_ANSIID2", "AN2"}, {"P_SIGDATE", "20260101"}});
  for (const char* claim : {"8", "9"}) {
    // Claim 8 is billed by provider 3, claim 9 by provider 2.
    Add("BSCLAIM", {{"CLAIM", claim}, {"LOCATION", "CL"}, {"C_BILLSEQ", claim[0] == '8' ? "3" : "2"}});
    Add("BSCPAYER", {{"CP_CLAIM", claim}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"}});
  }
  // Full, sparse and full again: the second load has to clear, the third has to fill once more.
  for (const double claim : {8.0, 9.0, 8.0}) {
    SCOPED_TRACE(claim);
    row_.Claim = claim;
    ASSERT_EQ(LoadKept(), 0);
    // Read into a new record through the overload that takes no kept state, which makes it the
    // measure for the one filled over and over.
    TProviderInfoRecord fresh;
    ASSERT_TRUE(ReadProviderInfo(t_.Providers, claim == 8 ? 3 : 2, "MCB", "", false, fresh));
    const TProviderInfoRecord& read = claim_.BillingProvider;
    EXPECT_EQ(read.LastName, claim == 8 ? "THIRD" : "SECOND");
    for (const auto member :
         {&TProviderInfoRecord::FirstName, &TProviderInfoRecord::MiddleName, &TProviderInfoRecord::Email,
          &TProviderInfoRecord::Npi, &TProviderInfoRecord::IdQualifier, &TProviderInfoRecord::PayToId,
          &TProviderInfoRecord::PayToIdQualifier, &TProviderInfoRecord::PayToLastName, &TProviderInfoRecord::AnsiId2,
          &TProviderInfoRecord::Lob})
      EXPECT_EQ(read.*member, fresh.*member);
    EXPECT_EQ(read.Local, fresh.Local);
    EXPECT_EQ(read.GroupReference, fresh.GroupReference);
    EXPECT_EQ(read.SignatureDate, fresh.SignatureDate);
    EXPECT_EQ(read.ProviderSequence, claim == 8 ? 3 : 2);
  }
}

// The reference rows are kept from claim to claim only while they stay
// the same rows with the same bytes: a row written over in place, a row
// deleted or a row added in front of the kept one is read again.
TEST_F(ClaimLoad, ReferenceRowsReadAgainWhenTheyChange) {
  StandardClaim();
  // Record 2 of BSPROV, after the billing provider's record 1; the edits below go by these record
  // numbers. It shares P_PROVSEQ 1 with the provider and supplies the Medicaid slot.
  Add("BSPROV", {{"P_PROVSEQ", "1"}, {"P_ID_LOB", "MCD"}, {"P_ID", "MCD1"}});
  // Writes over a stored row in place and flushes it, so the row keeps its record number and only
  // its bytes change.
  const auto change = [&](const char* name, long row, const char* field, const char* value) {
    const DATA4 d = table(name);
    ASSERT_EQ(d4go(d, row), 0);
    ASSERT_EQ(f4assign(d4field(d, field), value), 0);
    ASSERT_EQ(d4flush(d), 0);
  };
  // The edits add up: each step expects everything the earlier ones changed as well. The first two
  // edit nothing, so the second reads a claim whose rows have not changed.
  struct Step {
    std::function<void()> edit;
    const char* payerName;
    const char* lastName;
    const char* medicaid;
  } steps[] = {
      {[] {}, "PAYER ONE", "", "MCD1"},
      {[] {}, "PAYER ONE", "", "MCD1"},
      {[&] { change("PAYER", 1, "PAYFULDESC", "RENAMED"); }, "RENAMED", "", "MCD1"},
      {[&] { change("BSPROV", 1, "P_LNAME", "LATER"); }, "RENAMED", "LATER", "MCD1"},
      {[&] { change("BSPROV", 2, "P_ID", "MCD2"); }, "RENAMED", "LATER", "MCD2"},
      {[&] { Add("BSPROV", {{"P_PROVSEQ", "1"}, {"P_ID_LOB", "MCD"}, {"P_ID", "MCD3"}}); }, "RENAMED", "LATER",
       "MCD3"},
      {[&] {
         // The second row has the same payer ID and LOB. With record 1 deleted, the search must
         // leave the row it used before and find this one.
         Add("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "MCB"}, {"PAYFULDESC", "SECOND ROW"}});
         ASSERT_EQ(d4go(table("PAYER"), 1), 0);
         d4delete(table("PAYER"));
         ASSERT_EQ(d4flush(table("PAYER")), 0);
       },
       "SECOND ROW", "LATER", "MCD3"},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    steps[i].edit();
    ASSERT_EQ(LoadKept(), 0);
    EXPECT_EQ(claim_.Payer.PayerName, steps[i].payerName);
    EXPECT_EQ(claim_.BillingProvider.LastName, steps[i].lastName);
    // The slot is padded to a fixed width, so it is trimmed before the comparison.
    EXPECT_EQ(common::Trim(claim_.Slots.Medicaid), steps[i].medicaid);
  }
}

// The billing provider and payer records are kept from claim to claim
// while the sought row and the read's inputs stay the same: a row written
// through another handle, another LOB over the same row, or a payer record
// the last claim's submission payer changed is read again.
TEST_F(ClaimLoad, ProviderAndPayerKeptOnlyWhileRowAndInputsStay) {
  StandardClaim();
  // Claim 7 gets payer P1 in three slots, with LOB MCB, COM and WC. Changing row_.Lob alone then
  // selects another payer row while the claim and its provider row stay the same.
  Add("BSCPAYER", {{"CP_CLAIM", "7"}, {"CP_PAYSEQ", "02"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "COM"}});
  Add("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "COM"}, {"PAYFULDESC", "PAYER COM"}, {"PAYSOURCE", "CI"}});
  Add("BSCPAYER", {{"CP_CLAIM", "7"}, {"CP_PAYSEQ", "03"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "WC"}});
  Add("PAYER", {{"PAYID", "P1"}, {"PAYLOB", "WC"}, {"PAYFULDESC", "PAYER WC"}, {"PAYSOURCE", "WC"}});
  // The provider's identifier row of a LOB only a claim of that LOB takes.
  Add("BSPROV", {{"P_RECSEQ", "50"}, {"P_PROVSEQ", "1"}, {"P_ID_LOB", "WC"}, {"P_ID", "W1"}});
  // Claim 8 has payer P1 in slot 01 with a source code of its own.
  Add("BSCLAIM", {{"CLAIM", "8"}, {"LOCATION", "CL"}, {"C_BILLSEQ", "1"}});
  // The claim's payer row names source HM while the payer table says MB. For claim 8 the payer
  // row's source is the one reported.
  Add("BSCPAYER", {{"CP_CLAIM", "8"}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"},
                   {"CP_PAYSRC", "HM"}});
  // The provider file opened again by another context, as another program
  // sharing the tables would write it.
  const CODE4 writer = code4initP();
  const DATA4 other = d4open(writer, (folder_->path() + "BSPROV.DBF").c_str());
  ASSERT_NE(other, 0u);
  // The appends above leave their locks with the fixture's handle.
  ASSERT_EQ(d4unlock(table("BSPROV")), 0);
  // Changes the billing provider's row through the second handle. The flush brings it into the
  // file, where the fixture's own handle has to notice it.
  const auto rewrite = [&](const char* field, const char* value) {
    ASSERT_EQ(d4go(other, 1), 0);
    ASSERT_EQ(f4assign(d4field(other, field), value), 0);
    ASSERT_EQ(d4flush(other), 0);
  };
  TProviderInfoRecord firstRead;
  // One load of the sequence: the edit before it, the claim and LOB to load, and what must be
  // read. claimLobId is the ID in the claim-LOB slot, filled only by the WC step, which alone
  // takes the WC identifier row.
  struct Step {
    const char* name;
    std::function<void()> edit;
    double claim;
    const char* lob;
    const char* lastName;
    const char* payerName;
    const char* source;
    const char* claimLobId = "";
  } steps[] = {
      {"first claim", [] {}, 7, "MCB", "", "PAYER ONE", "C"},
      {"the same again", [] {}, 7, "MCB", "", "PAYER ONE", "C"},
      {"the row written by another handle", [&] { rewrite("P_LNAME", "OTHER"); }, 7, "MCB", "OTHER", "PAYER ONE",
       "C"},
      {"the same row for another LOB", [] {}, 7, "COM", "OTHER", "PAYER COM", "F"},
      {"a LOB with an identifier row of its own", [] {}, 7, "WC", "OTHER", "PAYER WC", "B", "W1"},
      {"back to the first LOB", [] {}, 7, "MCB", "OTHER", "PAYER ONE", "C"},
      {"the claim payer's own source code", [] {}, 8, "MCB", "OTHER", "PAYER ONE", "I"},
      {"the payer table's again", [] {}, 7, "MCB", "OTHER", "PAYER ONE", "C"},
      {"a field the walk's key does not hold", [&] { rewrite("P_IDTP", "ZZ"); }, 7, "MCB", "OTHER", "PAYER ONE",
       "C"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.edit();
    row_.Claim = step.claim;
    row_.Lob = step.lob;
    ASSERT_EQ(LoadKept(), 0);
    TProviderInfoRecord fresh;
    ASSERT_TRUE(ReadProviderInfo(t_.Providers, 1, step.lob, code_, false, fresh));
    // Compares whole records, so a stale field fails even where the step has no column for it. The
    // last step relies on this: it changes only P_IDTP.
    EXPECT_EQ(claim_.BillingProvider, fresh);
    EXPECT_EQ(claim_.BillingProvider.LastName, step.lastName);
    EXPECT_EQ(claim_.BillingProvider.Lob, step.lob);
    EXPECT_EQ(claim_.Payer.PayerName, step.payerName);
    EXPECT_EQ(claim_.Payer.SourceCode, step.source);
    EXPECT_EQ(claim_.Slots.ClaimLob, step.claimLobId);
  }
  // A kept read taken into another record fills that one too.
  ProviderFields fields;
  KeptProviderRead kept;
  TProviderInfoRecord a, b;
  // The inputs are the same three times, so the later reads can be answered from kept. b must
  // still be filled, although it was not the record of the first read. OTHER and ZZ are what the
  // second handle wrote.
  for (TProviderInfoRecord* to : {&a, &b, &a}) {
    ASSERT_TRUE(ReadProviderInfo(t_.Providers, fields, kept, 1, "MCB", code_, false, *to));
    EXPECT_EQ(to->LastName, "OTHER");
    EXPECT_EQ(to->IdQualifier, "ZZ");
  }
  code4initUndo(writer);
}

TEST_F(ClaimLoad, ClaimAfterClaimOverRowsOfOtherClaims) {
  StandardClaim();
  for (const char* claim : {"8", "9"}) {
    Add("BSCLAIM", {{"CLAIM", claim}, {"LOCATION", "CL"}, {"C_BILLSEQ", "1"}});
    Add("BSCPAYER", {{"CP_CLAIM", claim}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", "P1"}, {"CP_PAYLOB", "MCB"}});
  }
  // The rows of claims 7 and 8 mixed in the files, claim 7's lines out of
  // order; its line 1 has no extension row, and of the lines with hospice
  // texts line 2 comes first although its row comes last. Claim 9 has no
  // lines; claim 8's are of other days than claim 7's.
  const auto line = [&](const char* claim, int n, const char* procedure, double charge,
                        const char* date = "20260105") {
    Add("BSLINES", {{"CLAIM", claim}, {"LINE", std::to_string(n)}, {"L_HCPCS", procedure},
                    {"L_CHARGES", std::to_string(charge)}, {"L_FROM", date}, {"L_TO", date}});
  };
  const auto extension = [&](const char* claim, int n, const char* hospice) {
    Add("BSLINESA", {{"CLAIM", claim}, {"LINE", std::to_string(n)}, {"LA_HOSPICE", hospice}});
  };
  line("7", 3, "P73", 3);
  line("8", 1, "P81", 10, "20260203");
  line("7", 1, "P71", 1);
  line("8", 2, "P82", 20, "20260201");
  line("7", 2, "P72", 2);
  extension("7", 3, "Y");
  extension("8", 1, "Z");
  extension("8", 2, "");
  extension("7", 2, "X");

  struct Expected {
    std::vector<std::string> procedures;  // by line number
    std::vector<bool> extensions;
    double total;
    const char* hospice;  // nullptr: none
    double earliest, latest;
  };
  using platform::delphi::EncodeDate;
  const Expected seven{{"P71", "P72", "P73"}, {false, true, true}, 6, "X", EncodeDate(2026, 1, 5), EncodeDate(2026, 1, 5)};
  const Expected eight{{"P81", "P82"}, {true, true}, 30, "Z", EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 3)};
  const Expected nine{{}, {}, 0, nullptr, 0, 0};
  // Holds references to the three expected results above, which live until the end of the test.
  struct Step {
    double claim;
    const Expected& expected;
  } steps[] = {{8, eight}, {7, seven}, {9, nine}, {7, seven}, {8, eight}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.claim);
    // Every handle left on a row of claim 8, the claim of the first step.
    for (const char* name : {"BSCLAIM", "BSLINES", "BSLINESA", "BSCPAYER"}) d4go(table(name), 2);
    row_.Claim = step.claim;
    ASSERT_EQ(LoadKept(), 0);
    const Expected& e = step.expected;
    ASSERT_EQ(claim_.LineCount, static_cast<int>(e.procedures.size()));
    EXPECT_EQ(claim_.LastScannedLine(), claim_.LineCount);
    EXPECT_FALSE(claim_.HasLine(claim_.LineCount + 1));
    for (int n = 1; n <= claim_.LineCount; ++n) {
      const TLineInfo& l = claim_.Line(n);
      EXPECT_EQ(l.Procedure, e.procedures[static_cast<std::size_t>(n - 1)]) << n;
      EXPECT_EQ(l.ExtensionRow != 0, e.extensions[static_cast<std::size_t>(n - 1)]) << n;
      // Goes to the record number kept for the line and checks that the row there has that line
      // number and that claim. This moves the table the loader uses, which the next step moves
      // again before it loads.
      ASSERT_EQ(d4go(table("BSLINES"), l.LineRow), 0);
      EXPECT_EQ(t_.Lines.Whole("LINE"), n);
      EXPECT_EQ(t_.Lines.Number("CLAIM"), step.claim);
    }
    EXPECT_DOUBLE_EQ(claim_.TotalCharge, e.total);
    EXPECT_DOUBLE_EQ(claim_.EarliestServiceDate, e.earliest);
    EXPECT_DOUBLE_EQ(claim_.LatestServiceDate, e.latest);
    EXPECT_EQ(claim_.Hospice.Present, e.hospice != nullptr);
    EXPECT_EQ(claim_.Hospice.Hospice, e.hospice != nullptr ? e.hospice : "");
    EXPECT_EQ(t_.Claims.Number("CLAIM"), step.claim) << "the header stays current for the writers";
  }
}

}  // namespace
}  // namespace profprepare
