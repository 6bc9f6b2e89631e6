// A professional site: RWTBSPRE's tables, the attachment trigger file, a
// default submitter and the payers the tests bill, process rows with their
// claims, and the check of every file a run writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/text_util.h"
#include "libs/prepcore/testing/prepare_site.h"
#include "libs/prepcore/testing/professional_file_check.h"

namespace profprepare::testing {

// The site kind below lists these names, and SetUpFailuresCloseEverythingAndCreateNoFile walks
// them, removing one file at a time. A name added here is therefore expected to stop a run with 2
// when it is missing, unless that test names it as optional.
inline const char* const kRunTables[] = {"BSCLAIM", "BSCPAYER", "BSLINES", "BSLINESA", "BSATTACH", "BSATTCHD",
                                         "BSCOB",   "BSLINESC", "BSRECRN", "BSRECNM",  "BSRECID",  "PAYER",
                                         "BSPROV",  "HCPCS",    "HCPCSL",  "UPIN",     "BSPREPPR", "SUBMIT",
                                         "COMM"};

// The tests fill this by position, so a field may not be moved or inserted in the middle: {"2",
// "MCB", "P1", "PR1", 1, "E", true} is a dental row. Fields left out keep defaults that match the
// payer P1 under MCB which SetUp() adds.
struct ProcessRow {
  std::string pcn;
  std::string lob = "MCB";
  std::string payer = "P1";
  std::string provider = "PR1";
  int sequence = 1;
  std::string media = "E";
  bool dental = false;
  bool locked = true;
  // Zero asks makeProcessRows() for the next automatic claim number.
  long claim = 0;
  double charges = 10;
};

// Also filled by position. Empty LOB and payer make the default submitter; a site whose sole row
// names just an LOB ends the run with 10.
struct SubmitRow {
  std::string lob, payer;
  std::string inter;
  std::string ansiVersion;
  std::string id = "SUB";
  bool deleted = false;
};

using prepcore::testing::readFile;
using prepcore::testing::writeFile;

inline const prepcore::testing::PrepareSiteKind kProfessionalSiteKind{
    "RWTBSPRE.DLL", "dll/prep1500/", "Prepare1500Claims", kRunTables, "XBSLOG", "bslob.ctl",
    "MCBMCB                Medicare Part B\r\nCOMCOM                Commercial\r\n", "BSPREPPR", "PROF.TXT"};

class ProfessionalSite : public prepcore::testing::PrepareSite {
 public:
  ProfessionalSite() : PrepareSite(kProfessionalSiteKind) {}

  void SetUp() override {
    PrepareSite::SetUp();
    // A fatal assertion in the base SetUp() returns from that function alone, so without this
    // check the rows below would be added to a half-built site.
    if (HasFatalFailure()) return;
    // An empty trigger file is enough, but it has to exist: a run without it returns 15.
    writeFile(data() + "BSPRCCTL.CTL", "");
    addSubmit({"", "", "", ""});
    // Payers are entered per LOB, so P1 appears twice for the rows billed under COM. 12345A and
    // 12345B differ in the last character alone, for the case that ignores the extension.
    addPayer("P1", "MCB");
    addPayer("P2", "MCB");
    addPayer("P1", "COM");
    addPayer("12345A", "MCB");
    addPayer("12345B", "MCB");
  }

  void addSubmit(const SubmitRow& row) {
    addSubmitRow({"1", row.lob, row.payer, row.inter, row.ansiVersion, row.id, {}, row.deleted});
  }

  void addPayer(const std::string& id, const std::string& lob) {
    const DATA4 d = openTable("PAYER");
    // d4blank clears the new record first, so fields not assigned here go out blank rather than
    // with old buffer contents.
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "PAYID"), id.c_str());
    f4assign(d4field(d, "PAYLOB"), lob.c_str());
    ASSERT_EQ(d4append(d), 0);
    d4close(d);
  }

  // The claim of a process row as the claim load needs it: its header, its
  // payer row 01 and its billing provider.
  void addClaim(long claim, const ProcessRow& r) {
    const DATA4 h = openTable("BSCLAIM");
    d4appendStart(h, 0);
    d4blank(h);
    f4assignDouble(d4field(h, "CLAIM"), static_cast<double>(claim));
    f4assign(d4field(h, "LOCATION"), "CL");
    f4assign(d4field(h, "C_LOB"), r.lob.c_str());
    f4assign(d4field(h, "C_PAYER_I"), r.payer.c_str());
    f4assign(d4field(h, "C_BILLPROV"), r.provider.c_str());
    f4assignInt(d4field(h, "C_BILLSEQ"), r.sequence);
    f4assign(d4field(h, "C_COBIND"), "N");
    ASSERT_EQ(d4append(h), 0);
    d4close(h);
    const DATA4 p = openTable("BSCPAYER");
    d4appendStart(p, 0);
    d4blank(p);
    f4assignDouble(d4field(p, "CP_CLAIM"), static_cast<double>(claim));
    f4assign(d4field(p, "CP_PAYSEQ"), "01");
    f4assign(d4field(p, "CP_PAYID"), r.payer.c_str());
    f4assign(d4field(p, "CP_PAYLOB"), r.lob.c_str());
    ASSERT_EQ(d4append(p), 0);
    d4close(p);
    const DATA4 v = openTable("BSPROV");
    d4tagSelect(v, d4tag(v, "P_RECSEQ"));
    char key[16];
    // The key is right-aligned in eight places, so sequence 1 is sought as seven spaces and a 1.
    std::snprintf(key, sizeof key, "%8d", r.sequence);
    // Rows that share a sequence share one provider record, and the first one's ID stays. With PR1
    // and PR2 both at sequence 1, BSPROV holds PR1 while the claims still name their own provider.
    if (d4seek(v, key) != 0) {
      d4appendStart(v, 0);
      d4blank(v);
      f4assignInt(d4field(v, "P_RECSEQ"), r.sequence);
      f4assignInt(d4field(v, "P_PROVSEQ"), r.sequence);
      f4assign(d4field(v, "P_ID"), r.provider.c_str());
      ASSERT_EQ(d4append(v), 0);
    }
    d4close(v);
  }

  // Rows are added to those already in the table, while the request's count covers this call
  // alone, so call it once per fresh site.
  void makeProcessRows(const std::vector<ProcessRow>& rows) {
    const DATA4 d = openTable("BSPREPPR");
    long next = 1000;
    for (const ProcessRow& r : rows) {
      // Automatic numbers start at 1001, which the line-item tests rely on. A row with its own
      // number does not use one up.
      const long claim = r.claim != 0 ? r.claim : ++next;
      addClaim(claim, r);
      d4appendStart(d, 0);
      d4blank(d);
      f4assign(d4field(d, "C_SORT"), "000");
      f4assign(d4field(d, "C_PCN"), r.pcn.c_str());
      f4assign(d4field(d, "C_LOB"), r.lob.c_str());
      f4assign(d4field(d, "C_PAYER_I"), r.payer.c_str());
      f4assign(d4field(d, "C_BILLPROV"), r.provider.c_str());
      f4assignInt(d4field(d, "C_BILLSEQ"), r.sequence);
      f4assign(d4field(d, "C_MEDIA"), r.media.c_str());
      f4assign(d4field(d, "C_DENTAL"), r.dental ? "Y" : "N");
      f4assign(d4field(d, "LOCKED"), r.locked ? "T" : "F");
      f4assignDouble(d4field(d, "C_CLAIM"), static_cast<double>(claim));
      f4assignDouble(d4field(d, "C_TOTCHGS"), r.charges);
      // 77 marks a break number that the run has not touched; the row with LOCKED false must still
      // hold it afterwards.
      f4assignInt(d4field(d, "SUBBRK"), 77);
      f4assignInt(d4field(d, "PRVBRK"), 77);
      ASSERT_EQ(d4append(d), 0);
    }
    d4unlock(d);
    d4close(d);
    request_.ProcessRowCount = static_cast<std::int32_t>(rows.size());
  }

  // The file's structure as "AA0 BA0 BA1 CA0=PCN XA0 ...": the records that
  // open and close sections, batches and claims (the claim's PCN at 6-22).
  std::string recordSequence() {
    std::istringstream in(readFile(outputPath()));
    std::string line, out;
    while (std::getline(in, line)) {
      // getline removes the line feed but leaves the carriage return.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string id = line.substr(0, 3);
      if (id != "AA0" && id != "BA0" && id != "BA1" && id != "CA0" && id != "XA0" && id != "YA0" && id != "ZA0")
        continue;
      if (!out.empty()) out += ' ';
      out += id;
      if (id == "CA0") out += "=" + common::Trim(line.substr(5, 17));
    }
    return out;
  }

  // Every file a run leaves passes the whole-file check.
  int prepare(common::TPrepareStatusCallback callback = nullptr, void* user = nullptr) {
    const int rc = prepare_(&request_, callback, user);
    // A run that ends without a file skips the check. Errors are added as non-fatal failures, so
    // the caller still gets the result code to test.
    if (std::filesystem::exists(outputPath())) {
      const auto kind =
          request_.OutputFormat == 'A' ? prepcore::testing::OutputKind::Ansi : prepcore::testing::OutputKind::Nsf;
      const auto check = prepcore::testing::CheckProfessionalFile(readFile(outputPath()), kind);
      for (const std::string& error : check.errors) ADD_FAILURE() << error;
    }
    return rc;
  }

};

}  // namespace profprepare::testing
