// Test support: a data folder with the claim, roster and reference tables of
// the structure dictionary, rows added by field name, and a claims request.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "libs/prepcore/testing/table_fixture.h"
#include "libs/roster/roster_records.h"
#include "platform/engine/include/engine4.h"

namespace roster::testing {

using Fields = std::map<std::string, std::string>;

// Every row of a table in record order, fields as trimmed texts, plus
// "*DELETED" ("1" or "0") and memo texts.
std::vector<Fields> TableRows(CODE4 session, DATA4 table);

class RosterDataFolder {
 public:
  // older: BSCLAIM with the referring and facility fields of the claim
  // header, BSCPAYER with the prior authorization fields, and no BSRECID or
  // BSRECNM file.
  explicit RosterDataFolder(bool older = false);
  ~RosterDataFolder();
  RosterDataFolder(const RosterDataFolder&) = delete;
  RosterDataFolder& operator=(const RosterDataFolder&) = delete;

  const std::string& dir() const { return folder_.path(); }
  CODE4 session() const { return session_; }
  // The open table (opened at construction and kept).
  DATA4 table(const std::string& name) const { return tables_.at(name); }
  bool hasTable(const std::string& name) const { return tables_.count(name) != 0; }

  long Add(const std::string& table, const Fields& fields);
  void Write(const std::string& fileName, const std::string& text) const;

  // A valid roster with a provider, payer and default submitter: roster
  // `roster` of type `type` with `lines` lines (PCNs "PCN1" ...).
  void AddStandardRoster(int roster, const std::string& type, int lines, const Fields& headerChanges = {});
  long AddLine(int roster, int line, const std::string& pcn, const Fields& changes = {});

  TRosterClaimsRequest Request(int roster, DATA4 rosterHandle = 0) const;

  // Every claim table's rows, for comparing a state before and after.
  std::map<std::string, std::vector<Fields>> ClaimTables() const;
  static const std::vector<std::string>& ClaimTableNames();

  void CloseAll();

 private:
  prepcore::testing::ScratchFolder folder_;
  CODE4 session_ = 0;
  std::map<std::string, DATA4> tables_;
};

inline constexpr double kServiceDate = 45092;  // 15 June 2023
inline constexpr double kRunTime = 45200.25;    // 1 October 2023, 06:00

}  // namespace roster::testing
