// Copying a positioned row into a party's result record. A row that is not
// there to read (no file, end of file, marked deleted, outside the
// dataset's range or filter) clears Found and leaves the other fields as the
// caller had them. Strings of PAYER, BCPROV and BSPROV rows lose blanks at
// both ends, those of PATIENT and UPIN rows only their trailing blanks.
#pragma once

#include "platform/engine/include/engine4.h"
#include "reference/parties/lookups/party_records.h"

namespace dbaccess {
class TCBDataSet;
}

namespace reference::parties {

// The insured sets of a professional caller come from the alternate
// prefixes (PRA, SEA, TEA) where PT_x_ALT is "Y".
void FillPatientSelection(bool Institutional, dbaccess::TCBDataSet& DataSet, TPatientSelection& Patient);
void FillPayerSelection(DATA4 Data, TPayerSelection& Payer);
// leadingBlanksKept: the strings lose their trailing blanks only (SelectPayer's result).
void FillPayerSelection(dbaccess::TCBDataSet& DataSet, TPayerSelection& Payer, bool leadingBlanksKept = false);
void FillProviderUB92Selection(DATA4 Data, TProviderSelection& Provider);
void FillProvider1500Selection(DATA4 Data, TProvider1500Selection& Provider);
void FillPhysicianSelection(dbaccess::TCBDataSet& DataSet, TUPINSelection& Physician);

// LASTNAME + ", " + FIRSTNAME, and " " + MI + "." when MI is not blank.
std::string FormatPhysicianName(const std::string& LastName, const std::string& FirstName, const std::string& MI);

}  // namespace reference::parties
