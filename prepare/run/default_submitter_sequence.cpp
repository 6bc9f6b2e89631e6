/*
 * Loads the serial number and file sequence from the default submitter's row in SUBMIT into the
 * request, and stores them back there. Both directions find the row through
 * OpenOnDefaultSubmitter; reading opens the table read-only, while saving locks the row before
 * changing it. Exceptions from the table do not leave these functions but turn into false.
 */
#include "prepare/run/default_submitter_sequence.h"

#include <charconv>
#include <string>

#include "common/prepare_records.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/recordsets/record_set_helpers.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/format.h"
#include "prepare/run/prepare_family.h"

namespace prepare::run {
namespace {

// One type character and twelve blanks for LOB and payer, the same key that ClaimAnsiVersionFinder
// tries last.
std::string DefaultSubmitterKey(const PrepareFamily& family) { return family.submitterType + std::string(12, ' '); }

// Positions on the default submitter row; false when the table or the row is missing.
bool OpenOnDefaultSubmitter(const PrepareFamily& family, dbaccess::TCBTable& t) {
  // The caller sets OpenMode beforehand if it wants one, since the table is opened here.
  t.DataBaseName = core::kMainDataBaseName;
  t.SetFileAlias("SUBMIT");
  t.Open();
  if (!t.IsOpen()) return false;
  t.SetTag("BY_TYLOBPY");
  return t.Seek(DefaultSubmitterKey(family));
}

// The whole trimmed text must be a number: 000042 gives 42, while an empty text, 12A or a number
// too large for an int gives the fallback.
int NumberOr(const std::string& text, int fallback) {
  const std::string trimmed = common::Trim(text);
  int value = 0;
  const auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
  return trimmed.empty() || ec != std::errc() || end != trimmed.data() + trimmed.size() ? fallback : value;
}

}  // namespace

bool ReadDefaultSubmitterSequence(core::Core& /*core*/, const PrepareFamily& family,
                                  common::TPrepareClaimsRequest& request) {
  try {
    dbaccess::TCBTable t;
    t.OpenMode = dbaccess::TOpenMode::omReadOnly;
    if (!OpenOnDefaultSubmitter(family, t)) return false;
    request.FileSequence = family.keepsFileSequence ? NumberOr(t.FieldAsString("S_FILESEQ"), 0) : 0;
    request.SerialNumber = NumberOr(t.FieldAsString("S_SERIAL"), 1);
    t.Close();
    return true;
  } catch (...) {
    return false;
  }
}

bool SaveDefaultSubmitterSequence(core::Core& /*core*/, const PrepareFamily& family,
                                  const common::TPrepareClaimsRequest& request) {
  try {
    dbaccess::TCBTable t;
    if (!OpenOnDefaultSubmitter(family, t) || !t.RecordLock()) return false;
    if (!core::recordsets::RowChangeAllowed()) return false;
    // A kind that keeps no file sequence leaves S_FILESEQ as it is. The sequence is written
    // without padding, 7 as 7, and the serial with at least six digits, 42 as 000042; NumberOr
    // reads both forms back.
    if (family.keepsFileSequence)
      t.ReplaceString("S_FILESEQ", platform::delphi::Format("%1.1d", static_cast<int>(request.FileSequence)));
    t.ReplaceString("S_SERIAL", platform::delphi::Format("%6.6d", static_cast<int>(request.SerialNumber)));
    t.Unlock();
    t.Close();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace prepare::run
