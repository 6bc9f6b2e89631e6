// The code keys of the ANSI code sets (BY_CODE of CAREASON, REMITREM,
// ELSRVTP, TAXONOMY and BSPRSPEC, BY_TYPECD of RESPCODE) are unique tags.
// Whoever writes those tables opens them through RefuseDuplicateCodes: a
// second row with a key on file then fails with the unique-key violation
// (engine code 20) and nothing is written, where the default handling would
// write the row and leave it out of the tag.
#pragma once

#include "dbaccess/cb_datasource.h"
#include "dbaccess/datasets/cb_dataset.h"

namespace reference::codes {

inline void RefuseDuplicateCodes(dbaccess::TCBDataSource& table) {
  table.UniqueTagHandling = dbaccess::TUniqueTagHandling::uthException;
}

inline void RefuseDuplicateCodes(dbaccess::TCBDataSet& dataSet) {
  dataSet.SetUniqueTagHandling(dbaccess::TUniqueTagHandling::uthException);
}

}  // namespace reference::codes
