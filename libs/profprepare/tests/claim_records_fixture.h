// A professional site whose claims carry lines, line extensions,
// attachments and references, run through RWTBSPRE; every file it writes
// passes the whole-file check (layouts, hierarchy, counts).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "libs/prepcore/testing/professional_file_check.h"
#include "libs/prepcore/testing/record_layout.h"
#include "libs/profprepare/tests/prepare_fixture.h"

namespace profprepare::testing {

using Values = std::vector<std::pair<std::string, std::string>>;
using prepcore::testing::OutputKind;

// Claims are collected in memory first. receiver() and claim() fill the request and the queues,
// add() writes its row at once, and run() turns the queues into table rows, prepares and reads the
// output back. A test calls reset(), receiver(), claim() and add(), then run(); records(), field()
// and fieldAt() work on the text of the last run.
class ClaimRecordsSite : public ProfessionalSite {
 public:
  // The row starts blank, so a field not named in `values` stays blank. A failed ASSERT leaves
  // only the helper it is in: after an unknown field name assign() returns early, the row is still
  // appended, and the test goes on marked as failed.
  void add(const char* table, const Values& values) {
    const DATA4 d = openTable(table);
    ASSERT_NE(d, 0u) << table;
    // CodeBase starts the new record from the current record buffer, so d4blank has to come before
    // the values are assigned.
    d4appendStart(d, 0);
    d4blank(d);
    assign(d, table, values);
    ASSERT_EQ(d4append(d), 0) << table;
    d4close(d);
  }

  // The fields of the rows whose `key` field is `value`.
  void update(const char* table, const char* key, double value, const Values& values) {
    const DATA4 d = openTable(table);
    ASSERT_NE(d, 0u) << table;
    // d4top and d4skip return nonzero on an empty table or past the last row, which ends the scan.
    // The key is compared as a number; a value that no row has changes nothing and reports
    // nothing.
    for (int rc = d4top(d); rc == 0 && !d4eof(d); rc = d4skip(d, 1))
      if (f4double(d4field(d, key)) == value) assign(d, table, values);
    d4flush(d);
    d4close(d);
  }

  // A fresh site with the lines of business the receivers' rules name,
  // a payer P1 for each, and no claims.
  void reset() {
    Fresh();
    std::string lobs;
    for (const char* lob : {"MCB", "COM", "MCD", "TRI", "BS", "MEB", "CHA", "VA"}) {
      // The code columns are three wide: BS becomes "BS " and MCB stays as it is. A line is then 3
      // + 3 + 16 = 22 columns, with the unpadded name from column 23.
      const std::string code = (std::string(lob) + "   ").substr(0, 3);
      lobs += code + code + std::string(16, ' ') + lob + "\r\n";
      if (std::string_view(lob) != "MCB" && std::string_view(lob) != "COM") addPayer("P1", lob);
    }
    writeFile(data() + "bslob.ctl", lobs);
    // With this flag off CodeBase may create a table over an existing file, which the loop below
    // and a test that builds a table a second time depend on.
    code4safety(session_, 0);
    for (const auto& [table, extra] : olderFields()) {
      std::vector<FIELD4INFO> fields;
      for (const auto& [name, type, width, decimals] : extra)
        fields.push_back({name, type, static_cast<unsigned short>(width), static_cast<unsigned short>(decimals)});
      const DATA4 d = prepcore::testing::CreateDictionaryTable(session_, data(), table, fields);
      ASSERT_NE(d, 0u) << table;
      d4close(d);
    }
    // Emptying the queues lets one test body run many cases. kind_ is not touched here, so
    // receiver() has to follow.
    rows_.clear();
    claims_.clear();
    lines_.clear();
    file_.clear();
  }

  // The fields of an older structure that the records still read.
  struct Extra {
    const char* name;
    char type;
    int width, decimals;
  };
  // assign() fails on a name the table lacks, so a test that sets another older field needs it
  // listed here first.
  static std::vector<std::pair<const char*, std::vector<Extra>>> olderFields() {
    const auto text = [](std::initializer_list<const char*> names, int width) {
      std::vector<Extra> out;
      for (const char* n : names) out.push_back({n, 'C', width, 0});
      return out;
    };
    const auto join = [](std::vector<Extra> a, const std::vector<Extra>& b) {
      a.insert(a.end(), b.begin(), b.end());
      return a;
    };
    // The widths have to hold the longest value a test assigns: C_ACCCAUSE is 5 wide, just enough
    // for E8888.
    return {
        {"BSCLAIM", join(text({"C_ABUSEIND", "C_FUNCSTAT"}, 2),
                         join(text({"C_ACCCAUSE"}, 5), text({"C_CPPROV", "C_REFUPIN", "C_REFTAXID", "C_REFTAXTP",
                                                            "C_REFLNAME", "C_REFFNAME", "C_REFMI", "C_REFSTATE",
                                                            "C_FACID"},
                                                           15)))},
        {"BSLINES", join(text({"L_COB", "L_MULTIPRC", "L_PRETRANS", "L_REVIEW", "L_TOS", "L_ATT_FLU", "L_ATT_CAT",
                               "L_ATT_EYE"},
                              2),
                         {{"L_PRIPAID", 'N', 12, 2}})},
        {"BSLINESA",
         join({{"LA_ALLOW", 'N', 12, 2}, {"LA_COINS", 'N', 12, 2}, {"LA_DEDUCT", 'N', 12, 2},
               {"LA_DISCC", 'N', 12, 2}, {"LA_DISCO", 'N', 12, 2}, {"LA_DRGDISC", 'N', 12, 2},
               {"LA_DRUGSUP", 'N', 5, 0}, {"LA_NRTV", 'M', 10, 0}, {"LA_NRTVTP", 'C', 3, 0}},
              text({"LA_ORDR", "LA_ORDRFN", "LA_ORDRLN", "LA_ORDRMI", "LA_ORDRUPN", "LA_PURSVA1", "LA_PURSVA2",
                    "LA_PURSVCT", "LA_PURSVNM", "LA_PURSVPH", "LA_PURSVST", "LA_PURSVZP", "LA_REFR", "LA_REFRFN",
                    "LA_REFRLN", "LA_REFRMI", "LA_REFRST", "LA_REFRUPN", "LA_SUPR", "LA_SUPRFN", "LA_SUPRLN",
                    "LA_SUPRMI", "LA_SUPRUPN"},
                   35))},
        {"BSATTACH",
         join({{"A_CATNARR", 'M', 10, 0}, {"A_FLUNARR", 'M', 10, 0}, {"A_EYECOMM", 'M', 10, 0},
               {"A_ORIGNAR", 'M', 10, 0}, {"A_DESTNAR", 'M', 10, 0}},
              text({"A_CLASFIND", "A_COMPLIND", "A_EMTFNM", "A_EMTLNM", "A_EMTMI", "A_EYEREPL", "A_NUMSER1",
                    "A_NUMSER2", "A_PATADMIT", "A_PATDISCH", "A_PSUPRIND", "A_SRVCOND", "A_SRVCOND2",
                    "A_SUBLXLEV", "A_THERIND", "A_THERTYP", "A_TRTMONTH", "A_TRTMOYR"},
                   20))},
        {"BSATTCHD", join({{"D_LASTEXAM", 'D', 8, 0}, {"D_OEVALDT", 'D', 8, 0}},
                          text({"D_ODLVRSYS", "D_ODURATN", "D_OEQPTYP1", "D_OEQPTYP2", "D_OFRQUSE", "D_OPFLOWRT",
                                "D_WARLEN", "D_WARRPLY", "D_WARTYPE"},
                               5))},
    };
  }

  // The receiver of every claim and the output kind.
  void receiver(const std::string& code, bool ansi, const std::string& version = "005010A1") {
    // The output format and kind_ are set together because kind_ picks the layouts for the file
    // check and the field readers; if they disagreed, records would be split by the wrong layout.
    clearSubmit();
    addSubmit({"", "", code, ansi ? version : ""});
    request_.OutputFormat = ansi ? 'A' : 'E';
    kind_ = ansi ? OutputKind::Ansi : OutputKind::Nsf;
  }

  // A claim of the process row with its header fields and lines (each
  // line's values; LINE is its position).
  long claim(const ProcessRow& row, const Values& header, const std::vector<Values>& lines) {
    const long number = row.claim;
    rows_.push_back(row);
    claims_.push_back({number, header});
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The values of a plain line. A case's own value replaces the default, so {"L_CHARGES",
      // "51"} gives a line of 51 with the other defaults kept.
      Values l = {{"CLAIM", std::to_string(number)}, {"LINE", std::to_string(i + 1)}, {"L_FROM", "20260105"},
                  {"L_TO", "20260105"}, {"L_HCPCS", "99213"}, {"L_CHARGES", "100"}};
      for (const auto& v : lines[i]) set(l, v.first, v.second);
      lines_.push_back(l);
    }
    return number;
  }

  // Makes the tables of the claims, runs the prepare and checks the file.
  // The run's result, for a run expected to fail.
  int runFor() {
    // The order matters: update() can change only BSCLAIM rows that are already there. The queues
    // are not emptied, so a second run without reset() would add the same lines again.
    makeProcessRows(rows_);
    for (const auto& [number, header] : claims_) update("BSCLAIM", "CLAIM", static_cast<double>(number), header);
    for (const Values& l : lines_) add("BSLINES", l);
    return prepare();
  }
  std::string statusMessage(int rc) { return message_(rc); }

  // A nonzero result is reported, but the file is still read and checked, so one run can show both
  // failures. Since the whole file is checked here, a case names just the fields it is about.
  std::string run() {
    const int rc = runFor();
    EXPECT_EQ(rc, 0) << message_(rc);
    file_ = readFile(outputPath());
    check_ = prepcore::testing::CheckProfessionalFile(file_, kind_);
    EXPECT_TRUE(check_.errors.empty()) << joined(check_.errors);
    return file_;
  }

  // The written records of an ID, in file order.
  std::vector<std::string> records(const std::string& id) const {
    // `id` is a prefix: "FC" returns the FC0, FC1 and FC2 records mixed, as written. The CR LF is
    // cut off, and a last record without one is still taken.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < file_.size()) {
      const std::size_t end = file_.find("\r\n", start);
      const std::string line = file_.substr(start, end - start);
      if (line.compare(0, id.size(), id) == 0) out.push_back(line);
      if (end == std::string::npos) break;
      start = end + 2;
    }
    return out;
  }
  std::string record(const std::string& id) const {
    const auto all = records(id);
    return all.empty() ? std::string() : all.front();
  }
  // One field of a record by its layout name.
  std::string field(const std::string& record, const std::string& name) const {
    // A layout is looked up by the first three characters of the record, except for JAN00, whose
    // key is five long.
    const auto& layout = prepcore::testing::RecordLayoutOf(record.substr(0, record.rfind("JAN00", 0) == 0 ? 5 : 3), kind_);
    for (const auto& [n, value] : prepcore::testing::SplitRecord(layout, record))
      if (n == name) return value;
    ADD_FAILURE() << "no field " << name;
    return {};
  }
  // The field of the record's layout that starts at `position`.
  std::string fieldAt(const std::string& record, int position) const {
    // Positions count from 1. A record that ends before the field gives an empty string, while a
    // position where no field starts fails the test, so a wrong number in a case table is noticed.
    const auto& layout = prepcore::testing::RecordLayoutOf(record.substr(0, record.rfind("JAN00", 0) == 0 ? 5 : 3), kind_);
    for (const auto& f : layout.fields)
      if (f.position == position) return record.size() >= static_cast<std::size_t>(position - 1) ? record.substr(position - 1, f.length) : "";
    ADD_FAILURE() << record.substr(0, 3) << " has no field at " << position;
    return {};
  }
  // Reads columns without the layout, for keys and parts of fields; the result is shorter than
  // `length` when the record ends first.
  std::string at(const std::string& record, int position, int length) const {
    return record.size() >= static_cast<std::size_t>(position - 1) ? record.substr(position - 1, length) : "";
  }

  OutputKind kind_ = OutputKind::Nsf;
  prepcore::testing::FileCheck check_;
  std::string file_;

 private:
  static void set(Values& values, const std::string& name, const std::string& value) {
    for (auto& v : values)
      if (v.first == name) {
        v.second = value;
        return;
      }
    values.emplace_back(name, value);
  }
  static std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
  }
  static void assign(DATA4 d, const char* table, const Values& values) {
    for (const auto& [name, value] : values) {
      const FIELD4 f = d4field(d, name.c_str());
      ASSERT_NE(f, 0u) << table << "." << name;
      // std::stod throws on text that is not a number. A date takes the last branch, as YYYYMMDD
      // text.
      if (f4type(f) == 'N' || f4type(f) == 'F') f4assignDouble(f, std::stod(value));
      else if (f4type(f) == 'M') f4memoAssign(f, value.c_str());
      else f4assign(f, value.c_str());
    }
  }

  // claim() fills these three and runFor() writes them; a line finds its claim through its own
  // CLAIM value.
  std::vector<ProcessRow> rows_;
  std::vector<std::pair<long, Values>> claims_;
  std::vector<Values> lines_;
};

}  // namespace profprepare::testing
