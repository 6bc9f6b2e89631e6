// The BCLINES fields the revenue line and line extension writers read, by
// slot: every line reads them all, so they are bound once for the table.
#pragma once

#include <array>
#include <string_view>

#include "libs/instprepare/source_field_set.h"

namespace instprepare {

inline constexpr auto kLineRowFieldNames = std::to_array<std::string_view>({
    "L_ASSESSDT", "L_FACTAX", "L_FL49", "L_HCPCS", "L_LNREF", "L_MOD1", "L_MOD2", "L_MOD3", "L_MOD4",
    "L_NCOVCHGS", "L_NDCCOST", "L_NDCODE", "L_NDUNITS", "L_NDUNTYP", "L_PROCDSC", "L_PROCTYP", "L_RATE",
    "L_REVCD", "L_SCRPTNO", "L_SCRPTTYP", "L_SERVDATE", "L_SERVTAX", "L_SERVTHRU", "L_TOTCHGS", "L_UNITS",
    "L_UNITSTYP"});

using LineRowFields = SourceFieldSet<kLineRowFieldNames>;

// The thread's set over `row`: a run's lines are written one after another
// on it, and the set binds again only for another table.
inline const LineRowFields& LineRowFieldsOver(const FieldSource& row) { return FieldsOf<kLineRowFieldNames>(row); }

}  // namespace instprepare
