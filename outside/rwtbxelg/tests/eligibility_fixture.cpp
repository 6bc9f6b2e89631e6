/*
 * Sets up a scratch installation on disk, with real engine tables, for the eligibility tests, and
 * checks the 270 files they produce. One engine session, opened in the constructor, serves the
 * request, line and submitter tables as well as the process table, which is opened only while it
 * is built or read. Requests have to be added before the process table is built, because its rows
 * are copied from request records by record number. Output files are examined in two separate
 * ways: an external perl parser gives the loop tree, while a plain split at the separators feeds
 * the envelope and trace checks.
 */
#include "outside/rwtbxelg/tests/eligibility_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "common/text_util.h"
#include "eligibility/library/process_table.h"

namespace rwtbxelg::testing {

namespace fs = std::filesystem;

namespace {

// E_REQNUM and E_PCN are absent because AddRequest derives them from the request number. The
// patient fields repeat the subscriber's values, so a test that changes the person on one side has
// to change the other side too if they are to stay equal.
const Fields kDefaults = {
    {"E_LOCATION", "EL"},  {"E_STATUS", "CLN"},          {"E_REQTYPE", "EL"},       {"E_TRNTYPE", "13"},
    {"E_LOB", "BC"},       {"E_ISIDCD", "PR"},           {"E_ISENTY", "2"},         {"E_ISORGNM", "BLUE PLAN"},
    {"E_ISID01", "12345"}, {"E_ISIDQ01", "PI"},          {"E_IRIDCD", "1P"},        {"E_IRENTY", "2"},
    {"E_IRORGNM", "GENERAL CLINIC"},                     {"E_IRID01", "1234567893"}, {"E_IRIDQ01", "XX"},
    {"E_SBID01", "W123456"}, {"E_SBIDQ01", "MI"},        {"E_SBLNAME", "DOE"},      {"E_SBFNAME", "JANE"},
    {"E_SBDOB", "19700315"}, {"E_SBGEN", "F"},           {"E_SBPTREL", "18"},       {"E_PTLNAME", "DOE"},
    {"E_PTFNAME", "JANE"}, {"E_PTDOB", "19700315"},      {"E_PTGEN", "F"},          {"E_SERVFROM", "20231001"},
    {"E_SERVTHRU", "20231001"}, {"E_DTADD", "20231001"},
};

// Binary mode keeps line ends as they are on disk. A file that cannot be opened yields an empty
// string, so callers cannot tell a missing file from an empty one.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// The folders come first because the library copy and the tables are written into them. The
// session must exist before the tables, which are all created through it.
EligibilityInstallation::EligibilityInstallation(bool institutional) : institutional_(institutional) {
  for (const char* dir : {"data", "server", "install/private", "program"}) fs::create_directories(root() + dir);
  fs::copy_file(KESTR_RWTBXELG, programDir() + "RWTBXELG.so");
  session_ = code4initP();
  requests_ = prepcore::testing::CreateDictionaryTable(session_, dataDir(),
                                                       eligibility::EligibilityRequestTableName(institutional));
  lines_ = prepcore::testing::CreateDictionaryTable(session_, dataDir(),
                                                    eligibility::EligibilityRequestLinesTableName(institutional));
  submit_ = prepcore::testing::CreateDictionaryTable(session_, dataDir(), "SUBMIT");
}

// The session ends here, before the members are destroyed, so folder_ still exists while the
// engine lets go of its files.
EligibilityInstallation::~EligibilityInstallation() { code4initUndo(session_); }

// An unknown field name fails the test and ends this function only; the caller goes on to append
// the record with whatever was assigned so far.
void EligibilityInstallation::setFields(DATA4 data, const Fields& fields) {
  for (const auto& [name, value] : fields) {
    const FIELD4 f = d4field(data, name.c_str());
    ASSERT_NE(f, 0) << name;
    // Numeric fields are parsed with std::stod, which throws on text that does not start with a
    // number, so an empty value cannot be used for them.
    if (f4type(f) == 'N')
      f4assignDouble(f, std::stod(value));
    else
      f4assign(f, value.c_str());
  }
}

long EligibilityInstallation::AddRequest(long number, const Fields& changes) {
  Fields fields = kDefaults;
  fields["E_REQNUM"] = std::to_string(number);
  fields["E_PCN"] = "PCN" + std::to_string(number);
  // Changes are applied last and therefore win even over the derived values: number 5 gives
  // E_REQNUM "5" and E_PCN "PCN5" unless the caller names those fields.
  for (const auto& [k, v] : changes) fields[k] = v;
  EXPECT_EQ(d4appendStart(requests_, 0), 0);
  // Clears the record buffer, so that a field missing from the map is stored blank.
  d4blank(requests_);
  setFields(requests_, fields);
  EXPECT_EQ(d4append(requests_), 0);
  const long rec = d4recNo(requests_);
  // Gives up this session's locks on the table; otherwise another session, or the call being
  // tested, could find the new record in use.
  d4unlock(requests_);
  return rec;
}

// Unlike in AddRequest, the number and line arguments are set after the caller's fields and
// override them. There are no defaults, so fields not passed stay blank.
void EligibilityInstallation::AddLine(long number, int line, const Fields& changes) {
  Fields fields = changes;
  fields["EL_REQNUM"] = std::to_string(number);
  fields["EL_LINE"] = std::to_string(line);
  EXPECT_EQ(d4appendStart(lines_, 0), 0);
  d4blank(lines_);
  setFields(lines_, fields);
  EXPECT_EQ(d4append(lines_), 0);
  d4unlock(lines_);
}

void EligibilityInstallation::AddSubmitter(const Fields& fields) {
  EXPECT_EQ(d4appendStart(submit_, 0), 0);
  d4blank(submit_);
  setFields(submit_, fields);
  EXPECT_EQ(d4append(submit_), 0);
  d4unlock(submit_);
}

// Appends, so earlier settings stay in the file; each call writes its own [Claim] heading ahead of
// its key.
void EligibilityInstallation::WriteSiteSetting(const std::string& key, const std::string& value) {
  std::ofstream out(installDir() + "KESTR32.INI", std::ios::app | std::ios::binary);
  out << "[Claim]\r\n" << key << "=" << value << "\r\n";
}

// Rows are written in the order given, and requestRecord is the record number AddRequest returned,
// not the request number. The current record of requests_ moves to the last one copied.
void EligibilityInstallation::BuildProcessTable(const std::vector<ProcessRow>& rows) {
  const std::string path = installDir() + "private/" + eligibility::EligibilityProcessTableName(institutional_);
  std::error_code ignored;
  // Clears away the table and index of an earlier build, so a second call starts from nothing. The
  // error code overload keeps a failed removal from throwing.
  fs::remove(path + ".DBF", ignored);
  fs::remove(path + ".MDX", ignored);
  const DATA4 p = d4create(session_, path.c_str(), eligibility::EligibilityProcessFields(),
                           eligibility::EligibilityProcessTags());
  ASSERT_NE(p, 0) << code4errorCode(session_, 0);
  const char* copied[] = {"E_REQTYPE", "E_TRNTYPE", "E_LOB",     "E_ISIDCD",   "E_ISIDQ01", "E_ISID01",
                          "E_IRID01",  "E_IRIDSEQ", "E_PCN",     "E_REQNUM",   "E_LOCATION", "E_STATUS",
                          "E_PTLNAME", "E_PTFNAME", "E_PTMI",    "E_PTDOB",    "E_PTGEN",   "E_SERVFROM",
                          "E_SERVTHRU", "E_SBLNAME", "E_SBFNAME", "E_SBMI",    "E_SBID01"};
  for (const ProcessRow& row : rows) {
    ASSERT_EQ(d4go(requests_, row.requestRecord), 0);
    ASSERT_EQ(d4appendStart(p, 0), 0);
    d4blank(p);
    f4assign(d4field(p, "E_SORT"), "000");
    for (const char* name : copied) f4assignField(d4field(p, name), d4field(requests_, name));
    f4assignLong(d4field(p, "E_RECNO"), row.requestRecord);
    // Copied into strings because f4str returns a buffer inside the engine that the next f4str
    // call may overwrite.
    const std::string code = f4str(d4field(requests_, "E_ISIDCD"));
    const std::string qualifier = f4str(d4field(requests_, "E_ISIDQ01"));
    f4assign(d4field(p, "ISPAYER"), eligibility::IsPayerInformationSource(code, qualifier) ? "T" : "F");
    f4assign(d4field(p, "LOCKED"), row.locked ? "T" : "F");
    f4assign(d4field(p, "REQUESTED"), "F");
    f4assign(d4field(p, "REQDATE"), "20231001");
    ASSERT_EQ(d4append(p), 0);
  }
  // The table is closed so that the run, and later ProcessRows, can open it for themselves.
  ASSERT_EQ(d4close(p), 0);
}

std::vector<Fields> EligibilityInstallation::ProcessRows() const {
  std::vector<Fields> rows;
  const std::string path = installDir() + "private/" + eligibility::EligibilityProcessTableName(institutional_);
  const DATA4 p = d4open(session_, (path + ".DBF").c_str());
  // ASSERT macros need a function returning void, so the failure is reported here and an empty
  // list is returned by hand.
  EXPECT_NE(p, 0);
  if (p == 0) return rows;
  // On an empty table d4top already returns nonzero, so the loop body is skipped and the list
  // stays empty.
  for (int rc = d4top(p); rc == 0; rc = d4skip(p, 1)) {
    Fields row;
    for (int j = 1; j <= d4numFields(p); ++j) row[f4name(d4fieldJ(p, j))] = common::Trim(f4str(d4fieldJ(p, j)));
    rows.push_back(std::move(row));
  }
  d4close(p);
  return rows;
}

std::vector<Fields> EligibilityInstallation::LineRows(long number) const {
  std::vector<Fields> rows;
  // This handle stays open for the whole test, so buffered data is dropped first to make rows
  // written by the tested call visible.
  d4refresh(lines_);
  for (int rc = d4top(lines_); rc == 0; rc = d4skip(lines_, 1)) {
    if (static_cast<long>(f4double(d4field(lines_, "EL_REQNUM"))) != number) continue;
    Fields row;
    for (int j = 1; j <= d4numFields(lines_); ++j)
      row[f4name(d4fieldJ(lines_, j))] = common::Trim(f4str(d4fieldJ(lines_, j)));
    rows.push_back(std::move(row));
  }
  return rows;
}

// Names the same process table that BuildProcessTable writes. Members not set here or in FillHead
// keep the zero values from the braces.
eligibility::TEligibilityPrepareRequest EligibilityInstallation::PrepareRequest() const {
  eligibility::TEligibilityPrepareRequest r{};
  FillHead(r);
  r.Institutional = institutional_ ? 1 : 0;
  r.ProcessTableName.Set(eligibility::EligibilityProcessTableName(institutional_));
  r.RequestFileName.Set(institutional_ ? "BCREQ270.DAT" : "BSREQ270.DAT");
  return r;
}

std::string EligibilityInstallation::ReadServerFile(const std::string& name) const {
  return readAll(serverDir() + name);
}

void EligibilityInstallation::WriteServerFile(const std::string& name, const std::string& bytes) const {
  std::ofstream(serverDir() + name, std::ios::binary) << bytes;
}

// The script prints one line per item: "L", depth and name open a loop, and "S" adds a segment to
// the latest loop. Error output is merged in, so the parser's complaints surface as test failures.
std::vector<X12Loop> ParseX12(const std::string& path) {
  std::vector<X12Loop> loops;
  const std::string command = "perl '" + std::string(KESTR_X12_TREE_SCRIPT) + "' '" + path + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  if (pipe == nullptr) return loops;
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << out;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("L\t", 0) == 0) {
      // For "L\t2\t2100A" the second tab is at index 3, which gives depth 2 and name "2100A".
      const std::size_t tab = line.find('\t', 2);
      loops.push_back({std::stoi(line.substr(2, tab - 2)), line.substr(tab + 1), {}});
    } else if (line.rfind("S\t", 0) == 0 && !loops.empty()) {
      loops.back().segments.push_back(line.substr(2));
    } else {
      ADD_FAILURE() << "parser said: " << line;
    }
  }
  return loops;
}

std::string LoopTree(const std::vector<X12Loop>& loops) {
  std::string tree;
  for (const X12Loop& l : loops) tree += (tree.empty() ? "" : " ") + l.name + "/" + std::to_string(l.depth);
  return tree;
}

// One newline after a terminator is dropped, and so is any text after the last terminator:
// "A~\nB~C" gives "A" and "B".
std::vector<std::string> Segments(const std::string& file) {
  std::vector<std::string> segments;
  std::size_t start = 0;
  for (std::size_t end; (end = file.find('~', start)) != std::string::npos; start = end + 1) {
    std::string s = file.substr(start, end - start);
    if (!s.empty() && s.front() == '\n') s.erase(0, 1);
    segments.push_back(s);
  }
  return segments;
}

namespace {

// Empty elements are kept so that indexes match X12 positions: in "A**B" the B is element 2. Even
// an empty segment gives one entry, which makes e[0] valid for the callers.
std::vector<std::string> elements(const std::string& segment) {
  std::vector<std::string> e;
  std::size_t start = 0;
  for (std::size_t end;; start = end + 1) {
    end = segment.find('*', start);
    e.push_back(segment.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
  }
  return e;
}

}  // namespace

void ExpectEnvelopeConsistent(const std::string& file) {
  const std::vector<std::string> segments = Segments(file);
  ASSERT_GE(segments.size(), 2u);
  ASSERT_EQ(elements(segments.front())[0], "ISA");
  std::vector<std::string> isa;
  std::set<std::string> controls;
  int groups = 0, transactions = 0, counted = 0;
  std::string gs06, st02;
  bool inTransaction = false, inInterchange = false;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const auto e = elements(segments[i]);
    const std::string& id = e[0];
    // ST sets the count to 1 for itself, and each later segment, SE included, adds one before it
    // is examined. ST, BHT, SE therefore compares SE01 with 3.
    if (inTransaction) ++counted;
    if (id == "ISA") {
      EXPECT_FALSE(inInterchange) << "ISA before the IEA of the one before";
      isa = e;
      ASSERT_EQ(isa.size(), 17u);
      EXPECT_EQ(segments[i].size(), 105u);  // the fixed-width ISA
      // The set covers the whole file, so a control number may not recur in a later interchange
      // either.
      EXPECT_TRUE(controls.insert(isa.at(13)).second) << "control number " << isa.at(13) << " twice";
      inInterchange = true;
      groups = 0;
    } else if (id == "GS") {
      ++groups;
      transactions = 0;
      gs06 = e.at(6);
      // The envelope is the version of every group it holds.
      const bool group5010 = e.at(8).rfind("005010", 0) == 0;
      EXPECT_EQ(isa.at(12), group5010 ? "00501" : "00401") << e.at(8);
      EXPECT_EQ(isa.at(11), group5010 ? "^" : "U") << e.at(8);
    } else if (id == "ST") {
      ++transactions;
      inTransaction = true;
      counted = 1;
      st02 = e.at(2);
    } else if (id == "SE") {
      EXPECT_EQ(e.at(1), std::to_string(counted)) << "SE01 of " << st02;
      EXPECT_EQ(e.at(2), st02);
      inTransaction = false;
    } else if (id == "GE") {
      EXPECT_EQ(e.at(1), std::to_string(transactions));
      EXPECT_EQ(e.at(2), gs06);
    } else if (id == "IEA") {
      EXPECT_EQ(e.at(1), std::to_string(groups));
      EXPECT_EQ(e.at(2), isa.at(13));
      inInterchange = false;
    }
  }
  // A flag still set here means the last ST had no SE, or the last ISA no IEA.
  EXPECT_FALSE(inTransaction);
  EXPECT_FALSE(inInterchange);
}

int TraceCount(const std::string& file, const std::string& trace) {
  int n = 0;
  for (const std::string& s : Segments(file)) {
    const auto e = elements(s);
    // The whole second element must match; the size test guards against a TRN that is too short.
    if (e[0] == "TRN" && e.size() > 2 && e[2] == trace) ++n;
  }
  return n;
}

}  // namespace rwtbxelg::testing
