// Reading codes by key: each call opens its own read-only tables, takes no
// lock, shows no message and closes them on every way out; a data access
// failure reaches the caller as the data access layer's exception.
#pragma once

#include <string>

#include "reference/codes/lookups/code_records.h"

namespace dbaccess {
class TCBDataSet;
}

namespace reference::codes {

// Whether the code is on file for the options' version and type; dates are
// not looked at.
bool FindICDCode(const TICDSelectionOptions& Options, const std::string& Code);
// The local table first, then the global one.
bool RetrieveHCPCSCode(const std::string& Code, THCPCSSelection& HCPCS);
// The charge of a code for a LOB and payer: the exact row, the LOB's row
// for every payer, the row for every LOB.
bool RetrieveChargesMasterEntry(const std::string& Code, const std::string& LOB, const std::string& PayerID,
                                TChgMastSelection& Entry);
// True when the ID is on file; Found False when two rows share it.
bool RetrieveFacility(const std::string& ID, TFacilitySelection& Facility);
// The dataset's row; Found False when it is on no valid row.
void FillFacilitySelection(dbaccess::TCBDataSet& DataSet, TFacilitySelection& Facility);
bool RetrieveRevenueCode(const std::string& Code, TRevCodeSelection& RevCode);
// Found False when the dataset is on no valid row.
void FillRevenueCodeSelection(dbaccess::TCBDataSet& DataSet, TRevCodeSelection& RevCode);
// REVL_ACCM of the most specific assignment of the code for the LOB and the
// type of bill; the code is sought as passed, so a shorter text finds the
// first code beginning with it.
bool IsAccommodationRevenueCode(const std::string& RevCode, const std::string& LOB, const std::string& TOB);

}  // namespace reference::codes
