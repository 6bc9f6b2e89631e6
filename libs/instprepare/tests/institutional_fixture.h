// An institutional site in a scratch folder: every table a run opens, made
// from the structure dictionary, the LOB and TOB lists, a main program with
// a version, and RWTBCPRE loaded as the program loads it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/prepare_records.h"
#include "common/text_util.h"
#include "libs/instprepare/tests/institutional_file_check.h"
#include "libs/prepcore/prepare_table.h"
#include "libs/prepcore/testing/table_fixture.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/testing/test_paths.h"

namespace instprepare::testing {

inline const char* const kSessionTables[] = {"BCCLAIM", "BCCPAYER", "BCLINES", "BCCCODES", "BCCOB",   "BCLINESC",
                                             "BCRECRN", "BCRECNM",  "BCRECID", "BCMEDAT",  "BCMEDATL", "PAYER",
                                             "BCPROV",  "REVCODE",  "REVL",    "BCPREPPR", "SUBMIT",   "COMM",
                                             "TOB"};
inline const char* const kOptionalTables[] = {"BCCOB", "BCLINESC", "BCRECRN", "BCRECNM", "BCRECID"};

inline constexpr double kRunDay = 46000;  // 2025-12-09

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

using FieldValues = std::vector<std::pair<const char*, std::string>>;

struct Submitter {
  std::string lob = "", payer = "", inter = "", ansiVersion = "";
  std::string id = "SUB";
  std::string type = "U";
  std::vector<std::pair<const char*, const char*>> fields = {};
};

using PrepareUB92 = std::int32_t(common::TPrepareClaimsRequest*, common::TPrepareStatusCallback, void*);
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

class InstitutionalSite : public ::testing::Test {
 public:
  void SetUp() override {
    std::string error;
    library_ = platform::DynamicLibrary::load(kestr::testing::kBinFolder, "RWTBCPRE.DLL", "dll/prepare/", error);
    ASSERT_TRUE(library_.isLoaded()) << error;
    prepare_ = library_.function<PrepareUB92>("PrepareUB92Claims", error);
    cancel_ = library_.function<std::int32_t()>("CancelPrepareUB92Claims", error);
    buildName_ = library_.function<BuildName>("PrepareBuildFileName", error);
    message_ = library_.function<Message>("GetPrepareStatusMessage", error);
    ASSERT_TRUE(prepare_ && cancel_ && buildName_ && message_);

    session_ = code4initP();
    code4lockAttempts(session_, 1);
    std::filesystem::create_directory(server());
    std::filesystem::create_directory(install());
    for (const char* name : kSessionTables) {
      const DATA4 d = prepcore::testing::CreateDictionaryTable(session_, data(), name);
      ASSERT_NE(d, 0u) << name;
      d4close(d);
    }
    d4close(prepcore::testing::CreateDictionaryTable(session_, data(), "XBCLOG"));
    writeFile(data() + "bclob.ctl", "MCAMCA                Medicare Part A\r\nCOMCOM                Commercial\r\n");
    writeFile(install() + "KESTR32", "program KESTR-FILE-VERSION=4.1.0.7 end");
    serverSetting("LastUB92PrepareDate", std::to_string(static_cast<int>(kRunDay)));
    for (const char* lob : {"MCA", "COM", "MEA"}) {
      addTob(lob, "11", "IP");
      addTob(lob, "13", "OP");
    }
    addSubmit({});

    std::memset(&request_, 0, sizeof request_);
    request_.Head.DataDir.Set(data());
    request_.Head.ServerDir.Set(server());
    request_.Head.InstallDir.Set(install());
    request_.Head.CodeBaseHandle = static_cast<std::int32_t>(session_);
    request_.RunDateTime = kRunDay + 0.5;
    request_.ProcessTableName.Set("BCPREPPR");
    request_.OutputFileName.Set("INST.TXT");
    request_.OutputFormat = 'E';
    request_.FileSequence = std::int32_t{1};
    request_.SerialNumber = std::int32_t{100};
    request_.FirstSerialNumber = std::int32_t{-7};
  }
  void TearDown() override {
    code4initUndo(session_);
    nextClaim_ = 1;
    backedPayers_.clear();
    backedProviders_.clear();
  }

  void Fresh() {
    TearDown();
    folder_.emplace();
    SetUp();
  }

  std::string data() const { return folder_->path(); }
  std::string server() const { return folder_->path() + "server/"; }
  std::string install() const { return folder_->path() + "install/"; }
  std::string outputPath() const { return server() + "INST.TXT"; }

  DATA4 openTable(const char* name) { return d4open(session_, (data() + name).c_str()); }

  void serverSetting(const std::string& key, const std::string& value) {
    writeFile(server() + "KESTR32.INI", "[Claim]\r\n" + key + "=" + value + "\r\n");
  }

  void addTob(const char* lob, const char* tob, const char* use) {
    const DATA4 d = openTable("TOB");
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "TOB_LOB"), lob);
    f4assign(d4field(d, "TOB_TOB"), tob);
    f4assign(d4field(d, "TOB_USE"), use);
    ASSERT_EQ(d4append(d), 0);
    d4close(d);
  }

  void addSubmit(const Submitter& s) {
    const DATA4 d = openTable("SUBMIT");
    d4appendStart(d, 0);
    d4blank(d);
    f4assign(d4field(d, "S_TYPE"), s.type.c_str());
    f4assign(d4field(d, "S_LOB"), s.lob.c_str());
    f4assign(d4field(d, "S_PAYID"), s.payer.c_str());
    f4assign(d4field(d, "S_INTER"), s.inter.c_str());
    f4assign(d4field(d, "S_ANSIVER"), s.ansiVersion.c_str());
    f4assign(d4field(d, "S_ID"), s.id.c_str());
    for (const auto& [field, value] : s.fields) f4assign(d4field(d, field), value);
    ASSERT_EQ(d4append(d), 0);
    d4close(d);
  }

  void clearSubmit() {
    const DATA4 d = openTable("SUBMIT");
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1)) d4delete(d);
    d4close(d);
  }

  // One row of a table, the named fields set (numbers and dates from text).
  void appendRow(const char* table, const FieldValues& values) {
    const DATA4 d = openTable(table);
    ASSERT_NE(d, 0u) << table;
    d4appendStart(d, 0);
    d4blank(d);
    for (const auto& [field, value] : values) {
      const FIELD4 f = d4field(d, field);
      ASSERT_NE(f, 0u) << table << "." << field;
      f4assign(f, value.c_str());
    }
    ASSERT_EQ(d4append(d), 0);
    d4close(d);
  }

  // The claim (or attachment) with payer 01 of the row's payer and LOB, the
  // payer and the billing provider.
  void backRow(const Row& r, double claim) {
    const std::string number = std::to_string(static_cast<long long>(claim));
    const std::string provider = std::to_string(r.provid);
    if (r.ipOp.empty())
      appendRow("BCCLAIM", {{"CLAIM", number}, {"LOCATION", "CL"}, {"C_PROVID", provider}});
    else
      appendRow("BCMEDAT", {{"M_MEDNUM", number}, {"M_LOCATION", "CL"}, {"M_PROVRSQ", provider}});
    appendRow("BCCPAYER", {{"CP_CLAIM", number}, {"CP_PAYSEQ", "01"}, {"CP_PAYID", r.payer}, {"CP_PAYLOB", r.lob}});
    if (backedPayers_.insert(r.payer + "|" + r.lob).second)
      appendRow("PAYER", {{"PAYID", r.payer}, {"PAYLOB", r.lob}});
    if (backedProviders_.insert(provider).second)
      appendRow("BCPROV", {{"P_RECSEQ", provider}, {"P_PROVSEQ", provider}, {"P_ID", r.provider}, {"P_ID_LOB", r.lob}});
  }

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
    request_.ProcessRowCount = static_cast<std::int32_t>(rows.size());
  }

  // One field of the row with that PCN, trimmed.
  std::string rowField(const std::string& pcn, const char* field) {
    const DATA4 d = openTable("BCPREPPR");
    std::string value = "(no row)";
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1))
      if (prepcore::GetFieldText(d4field(d, "C_PCN")) == pcn) value = prepcore::GetFieldText(d4field(d, field));
    d4close(d);
    return value;
  }

  // The file's record types; with `claims`, a claim's records from its 20
  // (or an attachment's from its 74) to its 90 read "C=PCN" ("A=PCN").
  std::string recordSequence(bool claims = true) {
    std::istringstream in(readFile(outputPath()));
    std::string line, out;
    bool inClaim = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string type = line.substr(0, 2);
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
    if (result == 0 && std::filesystem::exists(outputPath())) {
      lastCheck = CheckInstitutionalFile(readFile(outputPath()),
                                         request_.OutputFormat == 'A' ? OutputKind::Ansi : OutputKind::Nsf);
      for (const std::string& e : lastCheck.errors) ADD_FAILURE() << e;
    }
    return result;
  }

  std::optional<prepcore::testing::ScratchFolder> folder_{std::in_place};
  platform::DynamicLibrary library_;
  PrepareUB92* prepare_ = nullptr;
  std::int32_t (*cancel_)() = nullptr;
  BuildName* buildName_ = nullptr;
  Message* message_ = nullptr;
  CODE4 session_ = 0;
  common::TPrepareClaimsRequest request_;
  double nextClaim_ = 1;
  std::set<std::string> backedPayers_, backedProviders_;
  FileCheck lastCheck;
};

}  // namespace instprepare::testing
