// An institutional site: RWTBCPRE's tables, the TOB list, the last prepare
// date, a default submitter, process rows backed by their claims, payers and
// providers, and the check of every file a run writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/text_util.h"
#include "libs/instprepare/tests/institutional_file_check.h"
#include "libs/prepcore/testing/prepare_site.h"

namespace instprepare::testing {

inline const char* const kSessionTables[] = {"BCCLAIM", "BCCPAYER", "BCLINES", "BCCCODES", "BCCOB",   "BCLINESC",
                                             "BCRECRN", "BCRECNM",  "BCRECID", "BCMEDAT",  "BCMEDATL", "PAYER",
                                             "BCPROV",  "REVCODE",  "REVL",    "BCPREPPR", "SUBMIT",   "COMM",
                                             "TOB"};
// Each of these names is also in kSessionTables.
inline const char* const kOptionalTables[] = {"BCCOB", "BCLINESC", "BCRECRN", "BCRECNM", "BCRECID"};

inline constexpr double kRunDay = 46000;  // 2025-12-09

// Tests fill this by position, as in {"3", "MCA", "P1", "PR1", 1, "3M", "E", "03"}, so a new
// member belongs at the end; put in between, it would shift the values of existing rows.
struct Row {
  std::string pcn;
  std::string lob = "MCA";
  std::string payer = "P1";
  std::string provider = "PR1";
  int provid = 1;
  std::string tob = "111";
  std::string media = "E";
  std::string ipOp = "";  // "01" to "04" for an attachment
  bool locked = true;
  double charges = 10;
  bool backed = true;  // the claim (or attachment), payer and provider rows behind it
};

using prepcore::testing::FieldValues;

// With no values given, the LOB, payer, intermediary and ANSI version are empty; addSubmit({}) in
// SetUp adds that row.
struct Submitter {
  std::string lob = "", payer = "", inter = "", ansiVersion = "";
  std::string id = "SUB";
  std::string type = "U";
  std::vector<std::pair<const char*, const char*>> fields = {};
};

using prepcore::testing::fileLines;
using prepcore::testing::readFile;
using prepcore::testing::writeFile;

inline const prepcore::testing::PrepareSiteKind kInstitutionalSiteKind{
    "RWTBCPRE.DLL", "dll/prepare/", "PrepareUB92Claims", kSessionTables, "XBCLOG", "bclob.ctl",
    "MCAMCA                Medicare Part A\r\nCOMCOM                Commercial\r\n", "BCPREPPR", "INST.TXT"};

// A test first calls makeProcessRows(), which fills the tables and sets the row count in request_,
// then prepare(), which runs the library and checks its file. recordSequence() reads the file
// afterwards.
class InstitutionalSite : public prepcore::testing::PrepareSite {
 public:
  InstitutionalSite() : PrepareSite(kInstitutionalSiteKind) {}

  void SetUp() override {
    PrepareSite::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so without this test the
    // code below would go on with a library that may not be loaded.
    if (HasFatalFailure()) return;
    std::string error;
    cancel_ = library_.function<std::int32_t()>("CancelPrepareUB92Claims", error);
    ASSERT_TRUE(cancel_) << error;
    // The cast to int gives "46000"; std::to_string of the double would give "46000.000000".
    serverSetting("LastUB92PrepareDate", std::to_string(static_cast<int>(kRunDay)));
    for (const char* lob : {"MCA", "COM", "MEA"}) {
      addTob(lob, "11", "IP");
      addTob(lob, "13", "OP");
    }
    addSubmit({});
    request_.FileSequence = std::int32_t{1};
  }
  // gtest makes a new fixture for each test, so the resets matter to a test that tears down and
  // sets up again in its own body: backRow would otherwise take payers and providers for already
  // written.
  void TearDown() override {
    PrepareSite::TearDown();
    nextClaim_ = 1;
    backedPayers_.clear();
    backedProviders_.clear();
  }

  // The text written holds this one key; keys set before are not read back and merged.
  void serverSetting(const std::string& key, const std::string& value) {
    writeFile(server() + "KESTR32.INI", "[Claim]\r\n" + key + "=" + value + "\r\n");
  }

  void addTob(const char* lob, const char* tob, const char* use) {
    const DATA4 d = openTable("TOB");
    d4appendStart(d, 0);
    // Blanks the new record first, so fields not assigned below hold no leftovers.
    d4blank(d);
    f4assign(d4field(d, "TOB_LOB"), lob);
    f4assign(d4field(d, "TOB_TOB"), tob);
    f4assign(d4field(d, "TOB_USE"), use);
    ASSERT_EQ(d4append(d), 0);
    d4close(d);
  }

  void addSubmit(const Submitter& s) {
    addSubmitRow({s.type, s.lob, s.payer, s.inter, s.ansiVersion, s.id, s.fields});
  }

  // The claim (or attachment) with payer 01 of the row's payer and LOB, the
  // payer and the billing provider.
  void backRow(const Row& r, double claim) {
    // Goes through an integer so that claim 1 reads "1" and not "1.000000".
    const std::string number = std::to_string(static_cast<long long>(claim));
    const std::string provider = std::to_string(r.provid);
    if (r.ipOp.empty())
      appendRow("BCCLAIM", {{"CLAIM", number}, {"LOCATION", "CL"}, {"C_PROVID", provider}});
    else
      appendRow("BCMEDAT", {{"M_MEDNUM", number}, {"M_LOCATION", "CL"}, {"M_PROVRSQ", provider}});
    appendRow("BCCPAYER", {{"CP_CLAIM", number}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", r.payer}, {"CP_PAYLOB", r.lob}});
    // The key joins payer and LOB, so P1 under MCA and P1 under COM get a row each, while a
    // repeated pair adds none.
    if (backedPayers_.insert(r.payer + "|" + r.lob).second)
      appendRow("PAYER", {{"PAYID", r.payer}, {"PAYLOB", r.lob}});
    // Here the key is the number alone: a later row with the same provid but another provider ID
    // or LOB keeps the first BCPROV row.
    if (backedProviders_.insert(provider).second)
      appendRow("BCPROV", {{"P_RECSEQ", provider}, {"P_PROVSEQ", provider}, {"P_ID", r.provider}, {"P_ID_LOB", r.lob}});
  }

  // Two passes that must number alike: the first gives row n the number nextClaim_ + n, the second
  // counts nextClaim_ up in the same order. Starting at 1, three rows get 1, 2 and 3 and the next
  // call starts at 4. Rows without backing use up a number too.
  void makeProcessRows(const std::vector<Row>& rows) {
    for (const Row& r : rows)
      if (r.backed) backRow(r, nextClaim_ + static_cast<double>(&r - rows.data()));
    const DATA4 d = openTable("BCPREPPR");
    for (const Row& r : rows) {
      const double claim = nextClaim_++;
      d4appendStart(d, 0);
      d4blank(d);
      f4assign(d4field(d, "C_SORT"), "000");
      f4assign(d4field(d, "C_PCN"), r.pcn.c_str());
      f4assign(d4field(d, "C_LOB"), r.lob.c_str());
      f4assign(d4field(d, "C_PAYER_I"), r.payer.c_str());
      f4assign(d4field(d, "C_BILLPROV"), r.provider.c_str());
      f4assignInt(d4field(d, "C_PROVID"), r.provid);
      f4assign(d4field(d, "C_TOB"), r.tob.c_str());
      f4assign(d4field(d, "C_MEDIA"), r.media.c_str());
      f4assign(d4field(d, "IP_OP"), r.ipOp.c_str());
      f4assign(d4field(d, "LOCKED"), r.locked ? "T" : "F");
      f4assignDouble(d4field(d, "C_TOTCHGS"), r.charges);
      f4assignDouble(d4field(d, "C_CLAIM"), claim);
      ASSERT_EQ(d4append(d), 0);
    }
    d4unlock(d);
    d4close(d);
    // Counts the rows of this call alone, not those of earlier calls.
    request_.ProcessRowCount = static_cast<std::int32_t>(rows.size());
  }

  // The file's record types; with `claims`, a claim's records from its 20
  // (or an attachment's from its 74) to its 90 read "C=PCN" ("A=PCN").
  std::string recordSequence(bool claims = true) {
    std::istringstream in(readFile(outputPath()));
    std::string line, out;
    bool inClaim = false;
    while (std::getline(in, line)) {
      // getline stops at the line feed and leaves the carriage return on the line.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string type = line.substr(0, 2);
      // The 90 that ends a claim is swallowed with the rest, but a 91 after it is listed: 01 10 20
      // ... 90 91 95 reads "01 10 C=PCN 91 95".
      if (claims && inClaim) {
        if (type == "90") inClaim = false;
        continue;
      }
      if (!out.empty()) out += ' ';
      if (claims && (type == "20" || type == "74")) {
        out += (type == "20" ? "C=" : "A=") + common::Trim(line.substr(2, 22));
        inClaim = true;
      } else {
        out += type;
      }
    }
    return out;
  }

  // Every file a run writes is checked whole: layouts, hierarchy, counts.
  int prepare(common::TPrepareStatusCallback callback = nullptr, void* user = nullptr) {
    const int result = prepare_(&request_, callback, user);
    // A run that fails or leaves no file is not checked, and lastCheck then keeps the result of
    // the run before.
    if (result == 0 && std::filesystem::exists(outputPath())) {
      lastCheck = CheckInstitutionalFile(readFile(outputPath()),
                                         request_.OutputFormat == 'A' ? OutputKind::Ansi : OutputKind::Nsf);
      // Errors fail the test here, so tests need not look at lastCheck for them.
      for (const std::string& e : lastCheck.errors) ADD_FAILURE() << e;
    }
    return result;
  }

  std::int32_t (*cancel_)() = nullptr;
  double nextClaim_ = 1;
  std::set<std::string> backedPayers_, backedProviders_;
  FileCheck lastCheck;
};

}  // namespace instprepare::testing
