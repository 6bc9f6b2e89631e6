/*
 * Looks up codes, charges and facilities in the reference tables and copies the row found into the
 * caller's selection record. The functions that seek open a table object of their own, choose the
 * tag their key is built for and pad the key parts to fixed widths, because the parts are joined
 * without separators. No state is kept between calls. The same copy helpers serve rows found by a
 * seek and the current row of an open data set. For charges and accommodation flags a miss leads
 * on to more general keys, tried from the most specific down.
 */
#include "reference/codes/lookups/code_lookups.h"

#include <string>

#include "common/text_util.h"
#include "core/sharedtables/submitter_lists.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "reference/lookups/lookup_support.h"

namespace reference::codes {

using lookups::PadCutKey;
using lookups::PadKey;
using lookups::RowFields;

namespace {

// On a miss the record is left untouched, so the caller can try a second table with it. The code
// is returned as it was given, without the padding used for the key.
bool SeekHCPCS(const char* alias, const std::string& code, THCPCSSelection& hcpcs) {
  dbaccess::TCBTable table;
  lookups::OpenLookupTable(table, alias);
  table.SetTag("BY_CODE");
  if (!table.Seek(PadKey(code, 5))) return false;
  hcpcs.Code = code;
  hcpcs.Description = RowFields(table.DataHandle()).TrimmedRight("HCPCS_DESC");
  hcpcs.Found = true;
  return true;
}

void FillRevenueCode(const RowFields& row, TRevCodeSelection& revCode) {
  revCode.Found = true;
  revCode.Code = row.TrimmedRight("REV_CODE");
  revCode.Description = row.TrimmedRight("REV_DESC");
  revCode.Charges = row.Number("REV_CHGS");
}

void FillFacility(const RowFields& row, TFacilitySelection& Facility) {
  auto s = [&](const char* name) { return row.TrimmedRight(name); };
  Facility.Found = true;
  Facility.ID = s("FAC_ID");
  Facility.IDType = s("FAC_IDTP");
  Facility.Name = s("FAC_NAME");
  Facility.Address1 = s("FAC_ADDR1");
  Facility.Address2 = s("FAC_ADDR2");
  Facility.City = s("FAC_CITY");
  Facility.State = s("FAC_STATE");
  Facility.Zip = s("FAC_ZIP");
  Facility.FacilityType = s("FAC_FACTP");
  Facility.TaxID = s("FAC_TAXID");
  Facility.TaxIDType = s("FAC_TAXTP");
  Facility.NPI = s("FAC_NPI");
}

}  // namespace

// For a diagnosis 0030 the key is 1, then 0030 and three blanks. Any code type other than 0 counts
// as a procedure, and any version other than 2 searches the ICD table.
bool FindICDCode(const TICDSelectionOptions& Options, const std::string& Code) {
  dbaccess::TCBTable table;
  lookups::OpenLookupTable(table, Options.Version == 2 ? "ICD10" : "ICD");
  table.SetTag("BY_CODE");
  // A code wider than seven characters makes a key longer than the tag's.
  return table.Seek((Options.CodeType != 0 ? "2" : "1") + PadKey(Code, 7));
}

bool RetrieveHCPCSCode(const std::string& Code, THCPCSSelection& HCPCS) {
  HCPCS.Found = false;
  // HCPCSL takes precedence; HCPCS is asked only when the code is not there. The second result can
  // be ignored because Found already carries it.
  if (!SeekHCPCS("HCPCSL", Code, HCPCS)) SeekHCPCS("HCPCS", Code, HCPCS);
  return HCPCS.Found;
}

// Tries up to three keys of 5 + 3 + 9 characters: code, LOB and payer, then code and LOB with a
// blank payer, then the code alone followed by twelve blanks. A true result may therefore come
// from a more general row, and Entry.LOB and Entry.PayerID tell which one it was.
bool RetrieveChargesMasterEntry(const std::string& Code, const std::string& LOB, const std::string& PayerID,
                                TChgMastSelection& Entry) {
  Entry.Found = Entry.HasOtherEntries = Entry.Unique = false;
  dbaccess::TCBTable table;
  lookups::OpenLookupTable(table, "CHGMAST");
  table.SetTag("BY_CDLOBPY");
  const std::string code = PadKey(Code, 5);
  const std::string lob = PadKey(LOB, 3);
  bool found = table.Seek(code + lob + PadKey(PayerID, 9));
  // Without a payer the first key already has a blank payer part, so a hit is no payer hit and the
  // second seek would only repeat the first.
  const bool payerHit = found && !PayerID.empty();
  if (!found && !PayerID.empty()) found = table.Seek(code + lob + std::string(9, ' '));
  if (!found) found = table.Seek(code + std::string(12, ' '));
  if (!found) {
    if (!LOB.empty()) {
      // Nothing fits, so the range of this code, narrowed to the LOB if one was given, is checked
      // for rows under other keys. The caller learns through HasOtherEntries that there is
      // something to choose from.
      table.SetScope(code + lob + std::string(9, ' '), code + lob + std::string(9, 'Z'));
    } else {
      table.SetScope(code + std::string(12, ' '), code + "ZZZ" + std::string(9, 'Z'));
    }
    table.GoTop();
    Entry.HasOtherEntries = !table.OutOfScope() && !table.Eof();
    return false;
  }
  const RowFields row(table.DataHandle());
  Entry.LOB = row.TrimmedRight("CM_LOB");
  Entry.PayerID = row.TrimmedRight("CM_PAYID");
  Entry.Code = Code;
  Entry.Description = row.TrimmedRight("CM_DESC");
  Entry.Charge = row.Number("CM_CHARGE");
  Entry.Found = true;
  if (payerHit) {
    Entry.Unique = true;
  } else {
    // A caller without a payer learns that payer-specific rows follow.
    table.Skip(1);
    if (table.Eof()) {
      Entry.Unique = true;
    } else {
      const RowFields next(table.DataHandle());
      // The next row in key order makes the entry ambiguous only if it has the same code, fits the
      // LOB asked for and the caller gave no payer. A caller who did name a payer gets Unique even
      // when a general row was used.
      Entry.Unique = !(next.TrimmedRight("CM_CODE") == Code && (LOB.empty() || next.TrimmedRight("CM_LOB") == LOB) &&
                       PayerID.empty());
    }
  }
  return true;
}

// The return value says whether the ID is on file, and Found whether it is there exactly once. For
// an ID held by two rows the result is true with Found false, although the fields are filled from
// the first row.
bool RetrieveFacility(const std::string& ID, TFacilitySelection& Facility) {
  Facility.Found = false;
  dbaccess::TCBTable table;
  lookups::OpenLookupTable(table, "FACILITY");
  table.SetTag("BY_ID");
  // The ID is cut as well as padded to the column width, so an overlong ID is looked up by its
  // leading characters.
  if (!table.Seek(PadCutKey(ID, table.FieldLength("FAC_ID")))) return false;
  FillFacility(RowFields(table.DataHandle()), Facility);
  table.Skip(1);
  if (!table.Eof() && RowFields(table.DataHandle()).TrimmedRight("FAC_ID") == Facility.ID) Facility.Found = false;
  return true;
}

// Without a valid row only Found is cleared; the other fields keep what they held, so callers must
// test Found first.
void FillFacilitySelection(dbaccess::TCBDataSet& DataSet, TFacilitySelection& Facility) {
  if (!DataSet.Active() || !DataSet.IsValidRecord()) {
    Facility.Found = false;
    return;
  }
  FillFacility(RowFields(DataSet), Facility);
}

void FillRevenueCodeSelection(dbaccess::TCBDataSet& DataSet, TRevCodeSelection& RevCode) {
  if (!DataSet.Active() || !DataSet.IsValidRecord()) {
    RevCode.Found = false;
    return;
  }
  FillRevenueCode(RowFields(DataSet), RevCode);
}

bool RetrieveRevenueCode(const std::string& Code, TRevCodeSelection& RevCode) {
  RevCode.Found = false;
  dbaccess::TCBTable table;
  lookups::OpenLookupTable(table, "REVCODE");
  table.SetTag("BY_CODE");
  if (table.Seek(PadKey(Code, 4))) FillRevenueCode(RowFields(table.DataHandle()), RevCode);
  return RevCode.Found;
}

bool IsAccommodationRevenueCode(const std::string& RevCode, const std::string& LOB, const std::string& TOB) {
  std::string inpatient;
  core::GetInpatientTobList(inpatient);
  // With LOB MCA and type of bill 111 the text searched for is |MCA-11|. The bars on both sides
  // keep a pair from matching inside a longer one.
  const std::string pair = "|" + common::Trim(LOB) + "-" + TOB.substr(0, 2) + "|";
  const std::string tobClass = inpatient.find(pair) != std::string::npos ? "IP" : "OP";

  dbaccess::TCBTable codes;
  lookups::OpenLookupTable(codes, "REVCODE");
  codes.SetTag("BY_CODE");
  if (!codes.Seek(RevCode)) return false;
  const RowFields code(codes.DataHandle());
  // A code without the detail flag is never an accommodation code, so the assignments are not
  // opened for it.
  if (!code.Logical("REV_DETAIL")) return false;
  const std::string c = PadKey(code.Trimmed("REV_CODE"), 4);
  codes.Close();

  dbaccess::TCBTable assignments;
  lookups::OpenLookupTable(assignments, "REVL");
  assignments.SetTag("BY_REVLKEY");
  const std::string l = PadKey(LOB, 3), t = PadCutKey(TOB, 2), all(3, ' ');
  // The caller's own LOB goes before the blank one, and within each the exact type of bill goes
  // before the IP or OP class and then the blank. For code 0120 and bill 111 the endings are
  // 012011, 0120IP and 0120 with two blanks. The first row found decides even if its flag is
  // false, so a specific row can overrule a general one.
  for (const std::string& key : {l + c + t, l + c + tobClass, l + c + "  ", all + c + t, all + c + tobClass,
                                 all + c + "  "}) {
    if (assignments.Seek(key)) return RowFields(assignments.DataHandle()).Logical("REVL_ACCM");
  }
  // A code with no assignment at any level does not count as accommodation.
  return false;
}

}  // namespace reference::codes
