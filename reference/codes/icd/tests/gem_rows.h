// ICDGEM rows for the tests, written through the engine.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"

namespace reference::codes::testing {

// Members left out of a designated initialiser keep these defaults, so a test names just the
// columns that matter to it. The names must follow the declaration order.
struct GEMRow {
  std::string type = "1", icd9, seq, icd10;
  int aprox = 0, nomap = 0, comb = 0, scenario = 0, choiceList = 0;
};

inline void AddGEMRow(const GEMRow& r) {
  dbaccess::TCBTable t;
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("ICDGEM");
  t.Open();
  t.AppendStart();
  t.ReplaceString("ICDG_TYPE", r.type);
  t.ReplaceString("ICDG_9_CD", r.icd9);
  t.ReplaceString("ICDG_SEQ", r.seq);
  t.ReplaceString("ICDG_10_CD", r.icd10);
  t.ReplaceInteger("ICDG_APROX", r.aprox);
  t.ReplaceInteger("ICDG_NOMAP", r.nomap);
  t.ReplaceInteger("ICDG_COMB", r.comb);
  t.ReplaceInteger("ICDG_SCNAR", r.scenario);
  t.ReplaceInteger("ICDG_CHLST", r.choiceList);
  // A refused append is a non-fatal failure, so the table is still closed and the calling test
  // runs on without the row.
  EXPECT_TRUE(t.AppendEnd());
  t.Close();
}

}  // namespace reference::codes::testing
