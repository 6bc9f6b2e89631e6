// The record-set tests' data folder: the tables a test asks for, built from
// the installed structure dictionary once per process and list of tables and
// copied into the test's fresh folder, an engine session on it with lock enforcement on,
// and readers that show what a set holds.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/recordsets/record_set_helpers.h"
#include "core/test_support.h"

namespace core::recordsets::testing_support {

using Rows = std::vector<std::string>;  // one text per row: fields 2..n joined, sorted

class RecordSetTest : public core::test_support::Installation {
 protected:
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Puts empty tables of these names into the data folder.
  void useTables(const std::vector<std::string>& names);
  void useTables(std::span<const TDatabaseFileIndexInfo> tables);

  // Appends one row keyed number; fields 2..n get values made from seed
  // (every type, memo texts longer than one block). Extra values by name win.
  void addRow(const char* table, long number, int seed, const std::map<std::string, std::string>& values = {});
  // A whole set at number: the header and rowsPerChild rows in every child.
  void addSet(std::span<const TDatabaseFileIndexInfo> tables, long number, int seed, int rowsPerChild = 2);
  // The live rows with number through tag (fresh handle of another session).
  Rows rows(const char* table, const char* tag, long number) const;
  // Every table of the set at number.
  std::map<std::string, Rows> set(std::span<const TDatabaseFileIndexInfo> tables, long number) const;
  // One field of the first live row with number ("" when none), trimmed.
  std::string field(const char* table, const char* tag, long number, const char* name) const;
  // Opens a header table in the session the routines use (so they clone it)
  // and locks the row with number, as an entry form does. Returns its record.
  long openCallerTable(const char* table, const char* tag, long number);
  std::string activityLog(bool institutional) const;
  std::vector<std::string> journals() const;

  CODE4 code = 0;     // the routines' session
  CODE4 reader = 0;   // a second session: the other workstation
  DATA4 caller = 0;
  RecordSetContext ctx;

 private:
  static std::map<std::string, std::string> templates_;  // table list -> folder
};

}  // namespace core::recordsets::testing_support
