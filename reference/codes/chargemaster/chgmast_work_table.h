// The private work table of the LOB-filtered charges master list: per
// procedure code the row that applies to the LOB for all payers (the LOB's
// own row, else the code's first all-LOB row) and the LOB's payer rows,
// each with the record number of its CHGMAST row. Built in one pass over
// CHGMAST in key order with direct engine field access.
#pragma once

#include <cstdint>
#include <string>

#include "dbaccess/datasets/ww_sets.h"
#include "reference/codes/assignments/dyna_work_table.h"

namespace reference::codes {

inline constexpr const char* kChargesMasterAlias = "chgmast";

// The work table's fields (CHGMAST's and CM_RECNO) and tags.
assignments::WorkTableShape ChargesMasterWorkShape();

// True when some CHGMAST row belongs to one LOB (the last row in BY_LOB
// order has a LOB): only then is a work table worth building.
bool ChargesMasterHasLobRows();

// Creates the work table on set (a free "dyna" name in the private folder,
// opened exclusively) and fills it for the LOB; the rows copied.
std::int32_t BuildChargesMasterWorkTable(dbaccess::TwwCBTSet& set, const std::string& lob);
// The copy pass alone, from CHGMAST into the open work table.
std::int32_t FillChargesMasterWorkTable(dbaccess::TwwCBTSet& work, const std::string& lob);

// The start row of the work table: the code's row for the LOB, else its
// all-LOB row, else the next code at or after it.
void PositionChargesMasterWorkTable(dbaccess::TwwCBTSet& work, const std::string& startCode, const std::string& lob);

// The CHGMAST key of a code, LOB and payer (blanks standing for all).
std::string ChargesMasterKey(const std::string& code, const std::string& lob, const std::string& payer);

}  // namespace reference::codes
