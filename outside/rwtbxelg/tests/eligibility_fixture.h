// Test support: an installation (data, server, install with private, and a
// program folder holding RWTBXELG.so) with the eligibility tables of the
// structure dictionary, request rows added by field name, the process table
// a prepare run would build, and the 270 file as X12::Parser reads it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "eligibility/library/eligibility_records.h"
#include "libs/prepcore/testing/table_fixture.h"
#include "platform/engine/include/engine4.h"

namespace rwtbxelg::testing {

using Fields = std::map<std::string, std::string>;

struct ProcessRow {
  long requestRecord = 0;
  bool locked = true;
};

class EligibilityInstallation {
 public:
  explicit EligibilityInstallation(bool institutional = true);
  ~EligibilityInstallation();
  EligibilityInstallation(const EligibilityInstallation&) = delete;
  EligibilityInstallation& operator=(const EligibilityInstallation&) = delete;

  bool institutional() const { return institutional_; }
  const std::string& root() const { return folder_.path(); }
  std::string dataDir() const { return root() + "data/"; }
  std::string serverDir() const { return root() + "server/"; }
  std::string installDir() const { return root() + "install/"; }
  std::string programDir() const { return root() + "program/"; }
  CODE4 session() const { return session_; }
  DATA4 requests() const { return requests_; }
  DATA4 lines() const { return lines_; }

  // A clean request in location "EL" that can be sent; `changes` override
  // the defaults (dates as "CCYYMMDD"). Returns its record number.
  long AddRequest(long number, const Fields& changes = {});
  void AddLine(long number, int line, const Fields& fields);
  void AddSubmitter(const Fields& fields);
  void WriteSiteSetting(const std::string& key, const std::string& value);

  // The process table with one row per entry, as the run fills it; closed.
  void BuildProcessTable(const std::vector<ProcessRow>& rows);
  // Its rows in record order, fields trimmed.
  std::vector<Fields> ProcessRows() const;
  std::vector<Fields> LineRows(long number) const;

  eligibility::TEligibilityPrepareRequest PrepareRequest() const;
  template <class Record>
  void FillHead(Record& r) const;

  std::string ReadServerFile(const std::string& name) const;
  void WriteServerFile(const std::string& name, const std::string& bytes) const;

 private:
  static void setFields(DATA4 data, const Fields& fields);

  bool institutional_;
  prepcore::testing::ScratchFolder folder_;
  CODE4 session_ = 0;
  DATA4 requests_ = 0, lines_ = 0, submit_ = 0;
};

template <class Record>
void EligibilityInstallation::FillHead(Record& r) const {
  r.Head.Head.DataDir.Set(dataDir());
  r.Head.Head.ProgramDir.Set(programDir());
  r.Head.Head.ServerDir.Set(serverDir());
  r.Head.Head.InstallDir.Set(installDir());
  r.Head.Head.CodeBaseHandle = static_cast<std::int32_t>(session_);
  r.Head.CenturyDatePivotYear = 30;
  r.Head.UserID.Set("TESTER");
  r.Head.RunDateTime = 45200.25;  // 1 October 2023, 06:00
  r.Head.ProductVersion.Set("1.0.0");
}

// The file as the independent parser reads it.
struct X12Loop {
  int depth = 0;
  std::string name;
  std::vector<std::string> segments;  // without the terminator
};
std::vector<X12Loop> ParseX12(const std::string& path);
// "ISA/1 GS/2 ST/3 2000A/4 ..." for comparing trees.
std::string LoopTree(const std::vector<X12Loop>& loops);
// Every envelope count and control number agrees; failures are reported.
void ExpectEnvelopeConsistent(const std::string& file);
// The segments of the file, split at the terminators.
std::vector<std::string> Segments(const std::string& file);
// How often the file has a TRN segment with this trace number.
int TraceCount(const std::string& file, const std::string& trace);

}  // namespace rwtbxelg::testing
