// The demo installation's data set: one text file per table (TABLE.txt) in
// a folder, loaded through the engine into the tables of a data folder.
//
// File layout (Windows-1252 text): lines beginning with "*" are comments and
// blank lines are skipped; a line "TABLE=name" before the rows names the
// table when the file is not named after it; the first other line names the fields, separated
// by "|"; each following line is one row, its values in the same order.
// Character and memo fields take the text, numeric fields the decimal
// number, date fields "YYYYMMDD" (blank: no date), logical fields T or F.
#pragma once

#include <string>

namespace shell {

struct DemoDataResult {
  bool ok = false;
  int tables = 0;       // tables that were empty and took rows
  int rows = 0;         // rows written
  int archives = 0;     // claim archives made
  std::string message;  // what went wrong, for the person running it
};

// Loads every TABLE.txt of demoFolder into its table in dataDir, but only
// into a table that holds no row, so a demo already in use keeps its own
// data; each filled table's tags are built once by sorting. The system
// counters are then raised past the keys loaded. The claim archives of its
// archub92 and arch1500 subfolders are made where the data folder has none
// of that name.
DemoDataResult LoadDemoData(const std::string& dataDir, const std::string& struFile, const std::string& demoFolder);

}  // namespace shell
