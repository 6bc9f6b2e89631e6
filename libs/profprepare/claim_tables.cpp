/*
 * Opens a claim's tables by name and tag through the caller's opener and binds each handle to one
 * session; five of the tables may be absent.
 */
#include "libs/profprepare/claim_tables.h"

#include <string_view>

namespace profprepare {

bool IsOptionalClaimTable(const char* name) {
  for (std::string_view optional : {"BSCOB", "BSLINESC", "BSRECRN", "BSRECNM", "BSRECID"})
    if (optional == name) return true;
  return false;
}

ClaimTables BindClaimTables(CODE4 session, const OpenClaimTable& open) {
  const auto bound = [&](const char* name, const char* tag) { return prepcore::BoundTable(session, open(name, tag)); };
  ClaimTables t;
  t.Session = session;
  t.Claims = bound("BSCLAIM", "CL_ONLY");
  t.ClaimPayers = bound("BSCPAYER", "CP_CLAIM");
  t.Lines = bound("BSLINES", "L_CLAIM");
  t.Extensions = bound("BSLINESA", "L_CLAIM");
  t.Attachments = bound("BSATTACH", "L_CLAIM");
  t.DmeAttachments = bound("BSATTCHD", "L_CLAIM");
  // These five may come back as 0 and go to their readers as plain handles, not through the
  // binder. The supplemental reader takes names, identifiers and references, so its arguments do
  // not follow the opening order.
  const DATA4 cob = open("BSCOB", "BY_CLMTYP");
  const DATA4 lineAdjudications = open("BSLINESC", "BY_CLMLN");
  const DATA4 references = open("BSRECRN", "BY_CLMTYP");
  const DATA4 names = open("BSRECNM", "BY_TYPE");
  const DATA4 ids = open("BSRECID", "BY_TYPE");
  t.OtherPayers = prepcore::OtherPayerTables(session, cob, lineAdjudications);
  t.Supplemental = prepcore::SupplementalTables(session, names, ids, references);
  t.Payers = bound("PAYER", "BY_IDLOB");
  t.Providers = bound("BSPROV", "P_RECSEQ");
  t.Upin = bound("UPIN", "BYUPIN");
  return t;
}

}  // namespace profprepare
