/*
 * Finds one patient, payer, provider or physician by key and has the matching party_fill function
 * copy the row. The retrievals clear Found, open the table, select a tag, position by key or range
 * and then look for a second match, except for patients, where the first hit counts. For payers
 * and providers the return value and Found differ: true with Found false can mean that the key was
 * ambiguous, and the record then still holds the first match. Callers must therefore test Found
 * before using the fields. For patients and physicians the two agree.
 */
#include "reference/parties/lookups/party_lookups.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/lob_lists.h"
#include "common/npi_check.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/datasets/cb_tableset.h"
#include "reference/lookups/lookup_support.h"
#include "reference/parties/lookups/party_fill.h"

namespace reference::parties {

using lookups::PadCutKey;
using lookups::PadKey;
using lookups::RowFields;
using lookups::TrimRight;

namespace {

// The name, alias and mode are set before Open(), which works from them. Read-only is enough
// because the lookups write nothing.
void OpenLookupDataSet(dbaccess::TCBTableSet& set, const char* alias) {
  set.SetDataBaseName(core::kMainDataBaseName);
  set.SetFileAlias(alias);
  set.SetOpenMode(dbaccess::TOpenMode::omReadOnly);
  set.Open();
}

// The allowed LOB codes of the claim kinds asked for.
std::vector<std::string> AllowedLobs(bool institutional, bool professional) {
  // With both flags false the list stays empty, and RetrievePayer then accepts no row. A code
  // found in both lists appears twice, which does no harm in a list that is only searched.
  std::vector<std::string> codes, more;
  if (institutional) common::GetInstitutionalLobCodes(codes);
  if (professional) common::GetProfessionalLobCodes(more, true);
  codes.insert(codes.end(), more.begin(), more.end());
  return codes;
}

// Follows the column order of BY_EXACT with widths 15, 3 and 9, so a LOB starts after 15
// characters and a payer after 18, however short the ID is.
std::string UB92Key(const std::string& id, const std::string& lob, const std::string& payer) {
  return PadKey(id, 15) + PadKey(lob, 3) + PadKey(payer, 9);
}

}  // namespace

bool RetrievePatient(bool Institutional, const std::string& PCN, TPatientSelection& Patient) {
  Patient.Found = false;
  dbaccess::TCBTableSet set;
  OpenLookupDataSet(set, "PATIENT");
  set.SetTag("BY_PCN");
  if (!set.Seek(PadKey(PCN, 20))) return false;
  FillPatientSelection(Institutional, set, Patient);
  return Patient.Found;
}

// Returns true once a usable row was copied, even if a second one then clears Found. LOB must come
// without trailing blanks, because it is compared with the trimmed column.
bool RetrievePayer(const std::string& PayerID, const std::string& LOB, bool Institutional, bool Professional,
                   TPayerSelection& Payer) {
  Payer.Found = false;
  bool result = false;
  const std::vector<std::string> allowed = AllowedLobs(Institutional, Professional);
  dbaccess::TCBTable payers;
  lookups::OpenLookupTable(payers, "PAYER");
  payers.SetTag("BY_IDLOB");
  const std::string id = PadKey(PayerID, 9);
  // An empty LOB spans the payer's rows from three blanks to ZZZ; a given one makes both ends
  // equal, so the range holds that single key.
  payers.SetScope(id + (LOB.empty() ? std::string(3, ' ') : PadKey(LOB, 3)),
                  id + (LOB.empty() ? std::string("ZZZ") : PadKey(LOB, 3)));
  bool delivered = false;
  for (payers.GoTop(); !payers.Eof(); payers.Skip(1)) {
    const RowFields row(payers.DataHandle());
    const std::string lob = row.TrimmedRight("PAYLOB");
    const std::string usage = row.TrimmedRight("PAYUSAGE");
    // Usage U is accepted only for institutional callers and H only for professional ones; a
    // caller asking for both gets either. The LOB must also be in the allowed list, even when it
    // was given explicitly.
    const bool qualifies = (LOB.empty() || lob == LOB) &&
                           std::find(allowed.begin(), allowed.end(), lob) != allowed.end() &&
                           (Institutional || usage != "U") && (Professional || usage != "H");
    if (!qualifies) continue;
    if (delivered) {
      Payer.Found = false;  // a second usable row: the key is ambiguous
      break;
    }
    FillPayerSelection(payers.DataHandle(), Payer);
    result = Payer.Found;
    delivered = result;
  }
  return result;
}

// Tries the record sequence first, then an exact key, then a scan of a range. A sequence that no
// longer exists falls through to the key search instead of failing.
bool RetrieveProviderUB92(std::int32_t RecSeq, const std::string& ProviderID, const std::string& LOB,
                          const std::string& PayerID, bool MatchPayer, TProviderSelection& Provider) {
  Provider.Found = false;
  dbaccess::TCBTable providers;
  lookups::OpenLookupTable(providers, "BCPROV");
  if (RecSeq != 0) {
    providers.SetTag("P_RECSEQ");
    if (providers.Seek(std::to_string(RecSeq))) {
      FillProviderUB92Selection(providers.DataHandle(), Provider);
      return true;
    }
  }
  providers.SetTag("BY_EXACT");
  auto rowKey = [&] {
    const RowFields row(providers.DataHandle());
    return UB92Key(row.TrimmedRight("P_ID"), row.TrimmedRight("P_ID_LOB"), row.TrimmedRight("P_ID_PAYER"));
  };
  // MatchPayer with an empty PayerID asks for rows whose payer is blank; without it an empty
  // PayerID means that the payer does not matter.
  const bool comparePayer = !PayerID.empty() || MatchPayer;

  if (!ProviderID.empty() && comparePayer) {
    std::string key = UB92Key(ProviderID, LOB, PayerID);
    bool found = providers.Seek(key);
    // No row for this payer: try the one with a blank payer, which stands for every payer. The key
    // is replaced as well, because the duplicate test below must compare with the key that hit.
    if (!found && !PayerID.empty()) {
      key = UB92Key(ProviderID, LOB, "");
      found = providers.Seek(key);
    }
    if (!found) return false;
    FillProviderUB92Selection(providers.DataHandle(), Provider);
    // The tag keeps equal keys side by side, so looking at the next row is enough to detect a
    // duplicate.
    providers.Skip(1);
    if (!providers.Eof() && rowKey() == key) Provider.Found = false;
    return true;
  }

  // An ID gets here only when the payer does not matter, so the range covers all its payers. With
  // neither ID nor LOB no scope is set, and the scan walks the whole table for rows with a blank
  // LOB.
  if (!ProviderID.empty() && !LOB.empty()) {
    const std::string prefix = PadKey(ProviderID, 15) + PadKey(LOB, 3);
    providers.SetScope(prefix + std::string(9, ' '), prefix + std::string(9, 'Z'));
  } else if (!LOB.empty()) {
    providers.SetTag("BY_LOB_ID");
    providers.SetScope(PadKey(LOB, 3) + std::string(15, ' '), PadKey(LOB, 3) + std::string(15, 'Z'));
  }
  // One pass over the range; the second accepts the rows for every payer.
  auto scan = [&](bool blankPayerOnly) {
    bool seen = false;
    for (providers.GoTop(); !providers.Eof(); providers.Skip(1)) {
      const RowFields row(providers.DataHandle());
      if (!ProviderID.empty() && row.TrimmedRight("P_ID") != ProviderID) continue;
      if (row.TrimmedRight("P_ID_LOB") != LOB) continue;
      const std::string payer = row.TrimmedRight("P_ID_PAYER");
      // With PayerID 123 the first pass keeps rows of payer 123, and the second keeps rows with no
      // payer.
      if (blankPayerOnly ? !payer.empty() : (comparePayer && payer != PayerID)) continue;
      if (seen) {
        Provider.Found = false;
        break;
      }
      FillProviderUB92Selection(providers.DataHandle(), Provider);
      seen = true;
    }
    return seen;
  };
  // An ambiguous first pass also returns true, so the blank-payer rows are tried only when the
  // payer has no row at all.
  if (scan(false)) return true;
  return !PayerID.empty() && scan(true);
}

bool RetrieveProvider1500(const TProvider1500RetrievalOptions& Options, TProvider1500Selection& Provider) {
  Provider.Found = false;
  // The scan below always compares the LOB, so without one the sequence is the sole way to a row.
  if (Options.RecSeq == 0 && Options.LOB.empty()) return false;
  dbaccess::TCBTable providers;
  lookups::OpenLookupTable(providers, "BSPROV");
  if (Options.RecSeq != 0) {
    providers.SetTag("P_RECSEQ");
    // The sequence is the one resolved before; an ID typed since then that
    // names another provider wins, or a changed ID would keep the old row.
    if (providers.Seek(std::to_string(Options.RecSeq)) &&
        (Options.ProviderID.empty() ||
         RowFields(providers.DataHandle()).TrimmedRight("P_ID") == Options.ProviderID)) {
      FillProvider1500Selection(providers.DataHandle(), Provider);
      return true;
    }
    if (Options.LOB.empty()) return false;
  }
  enum class Layout { exact, typeLobPayer, lobId, none };
  Layout layout = Layout::none;
  const char* tag = "BY_EXACT";
  // LOB is not empty from here on. The most selective tag that the given fields can fill is
  // chosen; with the LOB alone the layout stays none, the key is empty and the whole table is
  // read.
  if (!Options.ProviderType.empty() && !Options.ProviderID.empty() && !Options.LOB.empty()) {
    layout = Layout::exact;
  } else if (!Options.ProviderType.empty() && !Options.LOB.empty()) {
    layout = Layout::typeLobPayer;
    tag = "BY_TYLOPY";
  } else if (!Options.LOB.empty() && !Options.ProviderID.empty()) {
    layout = Layout::lobId;
    tag = "BY_LOB_ID";
  }
  auto keyOf = [&](const std::string& type, const std::string& id, const std::string& lob, const std::string& payer) {
    switch (layout) {
      case Layout::exact: return PadKey(type, 1) + PadKey(id, 15) + PadKey(lob, 3) + PadKey(payer, 9);
      case Layout::typeLobPayer: return PadKey(type, 1) + PadKey(lob, 3) + PadKey(payer, 9);
      case Layout::lobId: return PadKey(lob, 3) + PadKey(id, 15);
      case Layout::none: break;
    }
    return std::string();
  };
  // Without its trailing blanks an empty payer or a short LOB makes the key a prefix.
  const std::string key = TrimRight(keyOf(Options.ProviderType, Options.ProviderID, Options.LOB, Options.PayerID));
  providers.SetTag(tag);
  if (key.empty()) {
    providers.GoTop();
  } else {
    providers.SoftSeek(key);  // the first row at or after the key
  }
  const bool comparePayer = !Options.PayerID.empty() || Options.MatchPayer;
  bool seen = false;
  for (; !providers.Eof(); providers.Skip(1)) {
    const RowFields row(providers.DataHandle());
    const std::string type = row.TrimmedRight("P_TYPE");
    const std::string id = row.TrimmedRight("P_ID");
    const std::string lob = row.TrimmedRight("P_ID_LOB");
    const std::string payer = row.TrimmedRight("P_ID_PAYER");
    // Rows come in tag order, so the first one without the prefix ends the search. Type 1, ID A1,
    // LOB MC and no payer give a 28-character key that trims to 18, and a row with LOB MCX still
    // matches it; the full comparisons below drop such rows.
    if (!key.empty() && keyOf(type, id, lob, payer).compare(0, key.size(), key) != 0) break;
    if (!Options.ProviderType.empty() && type != Options.ProviderType) continue;
    if (!Options.ProviderID.empty() && id != Options.ProviderID) continue;
    if (lob != Options.LOB) continue;
    // When the payer is not compared, two rows that differ only in payer count as ambiguous.
    if (comparePayer && payer != Options.PayerID) continue;
    if (!Options.GroupNumber.empty() && row.TrimmedRight("P_GRPNUM") != Options.GroupNumber) continue;
    if (seen) {
      Provider.Found = false;
      break;
    }
    FillProvider1500Selection(providers.DataHandle(), Provider);
    seen = true;
  }
  return seen;
}

// Takes ID as a UPIN first. If that gives no single row, whether none or several, and ID passes
// the NPI check, it is looked up as an NPI.
bool RetrievePhysician(const std::string& ID, TUPINSelection& Physician) {
  Physician.Found = false;
  dbaccess::TCBTableSet set;
  OpenLookupDataSet(set, "UPIN");
  // One tag: the first row of the key, Found cleared when the next row shares it.
  auto lookUp = [&](const char* tag, const char* field) {
    set.SetTag(tag);
    // The key width comes from the table's own field, so the two tags need no separate constants.
    if (!set.Seek(PadCutKey(ID, set.FieldLength(field)))) return false;
    FillPhysicianSelection(set, Physician);
    if (Physician.Found) {
      // The value has to be saved before Next() moves the dataset off the row.
      const std::string value = set.FieldAsString(field);
      set.Next();
      if (!set.Eof() && set.IsValidRecord() && set.FieldAsString(field) == value) Physician.Found = false;
    }
    return true;
  };
  // The result can be ignored here, since a miss leaves Found false and the next line tests that.
  lookUp("BYUPIN", "UPIN");
  if (Physician.Found || !common::IsValidNPI(ID)) return Physician.Found;
  if (!lookUp("BYNPI", "NPI")) return false;
  return Physician.Found;
}

}  // namespace reference::parties
