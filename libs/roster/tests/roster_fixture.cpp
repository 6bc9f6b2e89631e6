/*
 * Builds the data folder the roster claim tests run against and reads it back for comparison. The
 * constructor opens an engine session and creates the tables in it, with the handles kept by name
 * in a shared map that adding, reading and closing all go through. Tests seed a roster with its
 * provider, payer and lines, take a request that carries the same session, and compare table
 * snapshots from before and after a run. Tables must be closed before the session ends, which the
 * destructor sees to.
 */
#include "libs/roster/tests/roster_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/text_util.h"

namespace roster::testing {

namespace {

const std::vector<std::string> kTables = {"UTILMAST", "BSCLAIM", "BSCPAYER", "BSLINES", "BSLINESA", "BSRECID",
                                          "BSRECNM",  "BSROSTER", "BSROSTLN", "SUBMIT", "BSPROV", "PAYER"};

// The older claim header: the dictionary's fields and these.
const FIELD4INFO kOlderClaimFields[] = {
    {"C_REFUPIN", 'C', 30, 0}, {"C_REFIDTP", 'C', 3, 0},  {"C_REFTAXTP", 'C', 1, 0}, {"C_REFTAXID", 'C', 9, 0},
    {"C_REFLNAME", 'C', 60, 0}, {"C_REFFNAME", 'C', 35, 0}, {"C_REFMI", 'C', 25, 0},  {"C_REFSUFX", 'C', 10, 0},
    {"C_REFSTATE", 'C', 2, 0}, {"C_FACID", 'C', 30, 0},    {"C_FACIDTP", 'C', 3, 0}, {"C_FACTAXID", 'C', 15, 0},
    {"C_FACTAXTP", 'C', 1, 0},
};

// The older claim payer row: the central flu project code has its fields.
const FIELD4INFO kOlderPayerFields[] = {{"CP_PRIAUT", 'C', 30, 0}, {"CP_PRIATP", 'C', 2, 0}};

// The dictionary's table with extra fields.
template <std::size_t N>
DATA4 createWithExtraFields(CODE4 session, const std::string& dir, const char* name, const FIELD4INFO (&extras)[N]) {
  prepcore::testing::ScratchFolder scratch;
  const DATA4 model = prepcore::testing::CreateDictionaryTable(session, scratch.path(), name);
  // FIELD4INFO holds bare pointers, so the names are copied to outlive the model. This list is
  // filled completely before any c_str() is taken, because growth could move the strings and leave
  // earlier pointers dangling.
  std::vector<std::string> names;
  std::vector<FIELD4INFO> fields;
  for (int j = 1; j <= d4numFields(model); ++j) names.push_back(f4name(d4fieldJ(model, j)));
  for (int j = 1; j <= d4numFields(model); ++j) {
    const FIELD4 f = d4fieldJ(model, j);
    fields.push_back({names[static_cast<std::size_t>(j - 1)].c_str(), f4type(f), static_cast<unsigned>(f4len(f)),
                      static_cast<unsigned>(f4decimals(f))});
  }
  for (const FIELD4INFO& extra : extras) fields.push_back(extra);
  // The entry with a null name ends the list for d4create, as the one after the tags does.
  fields.push_back({nullptr, 0, 0, 0});
  std::vector<std::string> texts;
  std::vector<TAG4INFO> tags;
  for (TAG4 t = d4tagNext(model, 0); t != 0; t = d4tagNext(model, t)) {
    texts.push_back(t4alias(t));
    texts.push_back(t4exprCB(t));
    texts.push_back(t4filterCB(t));
  }
  // Three texts per tag: name, expression, filter. Pointers are taken only from here on, once the
  // vector no longer reallocates; with two tags, i is 0 and then 3.
  texts.shrink_to_fit();
  for (std::size_t i = 0; i < texts.size(); i += 3)
    tags.push_back({texts[i].c_str(), texts[i + 1].c_str(), texts[i + 2].c_str(), 0, 0});
  tags.push_back({nullptr, nullptr, nullptr, 0, 0});
  d4close(model);
  return d4create(session, (dir + name).c_str(), fields.data(), tags.data());
}

}  // namespace

// Reads all rows in record order, deleted ones included, so index i is record i + 1. The caller's
// tag selection is restored, but the record position is not: the table is left past its last row.
std::vector<Fields> TableRows(CODE4, DATA4 table) {
  std::vector<Fields> rows;
  const TAG4 selected = d4tagSelected(table);
  d4tagSelect(table, 0);
  for (int r = d4top(table); r == 0; r = d4skip(table, 1)) {
    Fields row;
    for (int j = 1; j <= d4numFields(table); ++j) {
      const FIELD4 f = d4fieldJ(table, j);
      // Memo text is kept exactly as stored; other fields lose their padding, so tests can compare
      // with short literals.
      row[f4name(f)] = f4type(f) == 'M' ? std::string(f4memoStr(f)) : common::Trim(f4str(f));
    }
    row["*DELETED"] = d4deleted(table) ? "1" : "0";
    rows.push_back(std::move(row));
  }
  d4tagSelect(table, selected);
  return rows;
}

RosterDataFolder::RosterDataFolder(bool older) {
  session_ = code4initP();
  for (const std::string& name : kTables) {
    // The older layout has neither of these tables, so tables_ gets no entry for them and table
    // lookups by these names must allow for that.
    if (older && (name == "BSRECID" || name == "BSRECNM")) continue;
    const DATA4 d = (older && name == "BSCLAIM")    ? createWithExtraFields(session_, dir(), "BSCLAIM", kOlderClaimFields)
                    : (older && name == "BSCPAYER") ? createWithExtraFields(session_, dir(), "BSCPAYER", kOlderPayerFields)
                                                    : prepcore::testing::CreateDictionaryTable(session_, dir(), name);
    EXPECT_NE(d, 0u) << name;
    tables_[name] = d;
  }
  Add("UTILMAST", {{"ID_7", "100"}});  // the professional claim counter
  Add("SUBMIT", {{"S_TYPE", "1"}});
}

RosterDataFolder::~RosterDataFolder() {
  CloseAll();
  code4initUndo(session_);
}

// Emptying the map makes a second call harmless, which matters because the destructor calls this
// again after a test has done so.
void RosterDataFolder::CloseAll() {
  for (auto& [name, d] : tables_) d4close(d);
  tables_.clear();
}

// Returns the new row's record number. An unknown field name fails the test but the remaining
// fields are still written.
long RosterDataFolder::Add(const std::string& table, const Fields& fields) {
  const DATA4 d = tables_.at(table);
  EXPECT_EQ(d4appendStart(d, 0), 0);
  d4blank(d);
  for (const auto& [name, value] : fields) {
    const FIELD4 f = d4field(d, name.c_str());
    EXPECT_NE(f, 0u) << table << "." << name;
    if (f == 0) continue;
    if (f4type(f) == 'N') f4assignDouble(f, std::atof(value.c_str()));
    else f4assign(f, value.c_str());
  }
  EXPECT_EQ(d4append(d), 0);
  const long rec = d4recNo(d);
  // Without this the appended record could stay locked and block a run in another process.
  d4unlock(d);
  return rec;
}

void RosterDataFolder::Write(const std::string& fileName, const std::string& text) const {
  std::ofstream(dir() + fileName, std::ios::binary) << text;
}

// Provider and payer are added only while their tables are empty, so several rosters share them.
// Each line bills 15.00 + 10.00 = 25.00, so three lines make 75. Patients repeat from roster to
// roster (PCN1, PCN2, ...), so a second roster of the same type and service date yields duplicate
// claims unless changes sets another date.
void RosterDataFolder::AddStandardRoster(int roster, const std::string& type, int lines, const Fields& changes) {
  if (d4recCount(table("BSPROV")) == 0) {
    Add("BSPROV", {{"P_RECSEQ", "11"}, {"P_TYPE", "S"}, {"P_ID", "PRV123"}, {"P_ID_LOB", "MCB"},
                   {"P_NPI", "1234567893"}, {"P_FEDTAXID", "123456789"}, {"P_FEDTAXTP", "E"},
                   {"P_ASSIGNED", "A"}, {"P_SIGIND", "Y"}});
  }
  if (d4recCount(table("PAYER")) == 0) {
    Add("PAYER", {{"PAYID", "MEDICARE"}, {"PAYLOB", "MCB"}, {"PAYFULDESC", "MEDICARE PART B"},
                  {"PAYADDR1", "PO BOX 1"}, {"PAYCITY", "SPRINGFIELD"}, {"PAYSTATE", "IL"},
                  {"PAYZIP", "627010001"}, {"PAYSOURCE", "MB"}});
  }
  Fields h = {{"R_ROSTER", std::to_string(roster)}, {"R_CLERK", "CLERK1"}, {"R_PAYERID", "MEDICARE"},
              {"R_PAYERLOB", "MCB"}, {"R_PROVID", "PRV123"}, {"R_PROVSEQ", "11"}, {"R_PROVTYPE", "S"},
              {"R_POS", "60"}, {"R_SERVDATE", "20230615"}, {"R_TYPE", type}, {"R_HCPCS", "90658"},
              {"R_VACCINE", "15.00"}, {"R_ADMIN", "10.00"}, {"R_LOCATION", "RL"}, {"R_STATUS", "CLN"}};
  for (const auto& [k, v] : changes) h[k] = v;
  Add("BSROSTER", h);
  for (int i = 1; i <= lines; ++i) AddLine(roster, i, "PCN" + std::to_string(i));
}

long RosterDataFolder::AddLine(int roster, int line, const std::string& pcn, const Fields& changes) {
  // The HIC is derived from the PCN (PCN1 gives HICPCN1), so two lines with the same PCN describe
  // the same patient.
  Fields l = {{"RL_ROSTER", std::to_string(roster)}, {"RL_LINE", std::to_string(line)}, {"RL_PCN", pcn},
              {"RL_HIC", "HIC" + pcn}, {"RL_LNAME", "DOE"}, {"RL_FNAME", "JANE"}, {"RL_SEX", "F"},
              {"RL_DOB", "19400102"}, {"RL_ADDR1", "1 MAIN ST"}, {"RL_CITY", "SPRINGFIELD"},
              {"RL_STATE", "IL"}, {"RL_ZIP", "62701"}};
  for (const auto& [k, v] : changes) l[k] = v;
  return Add("BSROSTLN", l);
}

TRosterClaimsRequest RosterDataFolder::Request(int roster, DATA4 rosterHandle) const {
  TRosterClaimsRequest r{};
  std::string dos = dir();
  for (char& c : dos)
    if (c == '/') c = '\\';
  // The folder goes in with backslashes: /tmp/a/ becomes \tmp\a\.
  r.Head.DataDir.Set(dos);
  r.Head.InstallDir.Set(dos);
  r.Head.CodeBaseHandle = static_cast<std::int32_t>(session_);
  r.RunDateTime = kRunTime;
  r.RosterNumber = roster;
  r.RosterTableHandle = static_cast<std::int32_t>(rosterHandle);
  return r;
}

// BSROSTLN and UTILMAST are left out: a failed run may still leave error texts on its lines, and a
// before-and-after comparison should not trip over those.
const std::vector<std::string>& RosterDataFolder::ClaimTableNames() {
  static const std::vector<std::string> names = {"BSCLAIM", "BSCPAYER", "BSLINES", "BSLINESA", "BSRECID",
                                                 "BSRECNM", "BSROSTER"};
  return names;
}

std::map<std::string, std::vector<Fields>> RosterDataFolder::ClaimTables() const {
  std::map<std::string, std::vector<Fields>> out;
  for (const std::string& name : ClaimTableNames())
    if (tables_.count(name)) {
      // Drops buffered records first, so that rows written through another session, such as a
      // child process's, show up in the snapshot.
      d4refresh(tables_.at(name));
      out[name] = TableRows(session_, tables_.at(name));
    }
  return out;
}

}  // namespace roster::testing
