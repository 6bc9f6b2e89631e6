// A professional site in a scratch folder: every table a run opens, made
// from the structure dictionary, the control files, a main program with a
// version, and RWTBSPRE loaded as the program loads it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/prepare_records.h"
#include "common/text_util.h"
#include "libs/prepcore/prepare_table.h"
#include "libs/prepcore/testing/professional_file_check.h"
#include "libs/prepcore/testing/table_fixture.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/testing/test_paths.h"

namespace profprepare::testing {

inline const char* const kRunTables[] = {"BSCLAIM", "BSCPAYER", "BSLINES", "BSLINESA", "BSATTACH", "BSATTCHD",
                                         "BSCOB",   "BSLINESC", "BSRECRN", "BSRECNM",  "BSRECID",  "PAYER",
                                         "BSPROV",  "HCPCS",    "HCPCSL",  "UPIN",     "BSPREPPR", "SUBMIT",
                                         "COMM"};

struct ProcessRow {
  std::string pcn;
  std::string lob = "MCB";
  std::string payer = "P1";
  std::string provider = "PR1";
  int sequence = 1;
  std::string media = "E";
  bool dental = false;
  bool locked = true;
  long claim = 0;
  double charges = 10;
};

struct SubmitRow {
  std::string lob, payer;
  std::string inter;
  std::string ansiVersion;
  std::string id = "SUB";
  bool deleted = false;
};

using Prepare1500 = std::int32_t(common::TPrepareClaimsRequest*, common::TPrepareStatusCallback, void*);
using BuildName = std::int32_t(common::TPrepareBuildFileNameRequest*);
using Message = const char*(std::int32_t);

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class ProfessionalSite : public ::testing::Test {
 public:
  void SetUp() override {
    std::string error;
    library_ = platform::DynamicLibrary::load(kestr::testing::kBinFolder, "RWTBSPRE.DLL", "dll/prep1500/", error);
    ASSERT_TRUE(library_.isLoaded()) << error;
    prepare_ = library_.function<Prepare1500>("Prepare1500Claims", error);
    buildName_ = library_.function<BuildName>("PrepareBuildFileName", error);
    message_ = library_.function<Message>("GetPrepareStatusMessage", error);
    ASSERT_TRUE(prepare_ && buildName_ && message_);

    session_ = code4initP();
    code4lockAttempts(session_, 1);
    std::filesystem::create_directory(server());
    std::filesystem::create_directory(install());
    for (const char* name : kRunTables) {
      const DATA4 d = prepcore::testing::CreateDictionaryTable(session_, data(), name);
      ASSERT_NE(d, 0u) << name;
      d4close(d);
    }
    const DATA4 log = prepcore::testing::CreateDictionaryTable(session_, data(), "XBSLOG");
    d4close(log);
    writeFile(data() + "bslob.ctl", "MCBMCB                Medicare Part B\r\nCOMCOM                Commercial\r\n");
    writeFile(data() + "BSPRCCTL.CTL", "");
    writeFile(install() + "KESTR32", "program KESTR-FILE-VERSION=4.1.0.7 end");
    addSubmit({"", "", "", ""});
    addPayer("P1", "MCB");
    addPayer("P2", "MCB");
    addPayer("P1", "COM");
    addPayer("12345A", "MCB");
    addPayer("12345B", "MCB");

    std::memset(&request_, 0, sizeof request_);
    request_.Head.DataDir.Set(data());
    request_.Head.ServerDir.Set(server());
    request_.Head.InstallDir.Set(install());
    request_.Head.CodeBaseHandle = static_cast<std::int32_t>(session_);
    request_.RunDateTime = 46000.5;
    request_.ProcessTableName.Set("BSPREPPR");
    request_.OutputFileName.Set("PROF.TXT");
    request_.OutputFormat = 'E';
    request_.SerialNumber = std::int32_t{100};
    request_.FirstSerialNumber = std::int32_t{-7};
  }
  void TearDown() override { code4initUndo(session_); }

  // A fresh site for the next case of a table.
  void Fresh() {
    TearDown();
    folder_.emplace();
    SetUp();
  }

  std::string data() const { return folder_->path(); }
  std::string server() const { return folder_->path() + "server/"; }
  std::string install() const { return folder_->path() + "install/"; }
  std::string outputPath() const { return server() + "PROF.TXT"; }

  DATA4 openTable(const char* name) { return d4open(session_, (data() + name).c_str()); }

  void addSubmit(const SubmitRow& row) {
    const DATA4 d = openTable("SUBMIT");
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "S_TYPE"), "1");
    f4assign(d4field(d, "S_LOB"), row.lob.c_str());
    f4assign(d4field(d, "S_PAYID"), row.payer.c_str());
    f4assign(d4field(d, "S_INTER"), row.inter.c_str());
    f4assign(d4field(d, "S_ANSIVER"), row.ansiVersion.c_str());
    f4assign(d4field(d, "S_ID"), row.id.c_str());
    ASSERT_EQ(d4append(d), 0);
    if (row.deleted) d4delete(d);
    d4close(d);
  }

  void clearSubmit() {
    const DATA4 d = openTable("SUBMIT");
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) d4delete(d);
    d4close(d);
  }

  void addPayer(const std::string& id, const std::string& lob) {
    const DATA4 d = openTable("PAYER");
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
    std::snprintf(key, sizeof key, "%8d", r.sequence);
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

  void makeProcessRows(const std::vector<ProcessRow>& rows) {
    const DATA4 d = openTable("BSPREPPR");
    long next = 1000;
    for (const ProcessRow& r : rows) {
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
      f4assignInt(d4field(d, "SUBBRK"), 77);
      f4assignInt(d4field(d, "PRVBRK"), 77);
      ASSERT_EQ(d4append(d), 0);
    }
    d4unlock(d);
    d4close(d);
    request_.ProcessRowCount = static_cast<std::int32_t>(rows.size());
  }

  // One field of the row with that PCN, trimmed.
  std::string rowField(const std::string& pcn, const char* field) {
    const DATA4 d = openTable("BSPREPPR");
    std::string value = "(no row)";
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1))
      if (prepcore::GetFieldText(d4field(d, "C_PCN")) == pcn) value = prepcore::GetFieldText(d4field(d, field));
    d4close(d);
    return value;
  }

  // The file's structure as "AA0 BA0 BA1 CA0=PCN XA0 ...": the records that
  // open and close sections, batches and claims (the claim's PCN at 6-22).
  std::string recordSequence() {
    std::istringstream in(readFile(outputPath()));
    std::string line, out;
    while (std::getline(in, line)) {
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
    if (std::filesystem::exists(outputPath())) {
      const auto check = prepcore::testing::CheckProfessionalFile(
          readFile(outputPath()), request_.OutputFormat == 'A' ? prepcore::testing::OutputKind::Ansi
                                                               : prepcore::testing::OutputKind::Nsf);
      for (const std::string& error : check.errors) ADD_FAILURE() << error;
    }
    return rc;
  }

  std::optional<prepcore::testing::ScratchFolder> folder_{std::in_place};
  platform::DynamicLibrary library_;
  Prepare1500* prepare_ = nullptr;
  BuildName* buildName_ = nullptr;
  Message* message_ = nullptr;
  CODE4 session_ = 0;
  common::TPrepareClaimsRequest request_;
};

}  // namespace profprepare::testing
