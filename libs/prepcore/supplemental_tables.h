// The optional supplemental tables of a claim (names, identifiers and
// references: BSRECNM/BSRECID/BSRECRN, or the BC tables of the institutional
// claim, which have the same fields). Each handle is 0 when the run did not
// open the table. Names and identifiers are read on their tag BY_TYPE,
// references on BY_CLMTYP.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/rec_id_list.h"
#include "platform/engine/include/engine4.h"

namespace prepcore {

struct TRecrnInfoRecord {
  std::string Type;
  int Sequence = 0;
  std::string SegmentId, ReportTypeCode, TransmissionCode, Identification, NoteType, NoteText, TestName, TestType;
};
// Keyed by the segment ID blank-filled or cut to 3 and the sequence "%-5.5d".
using RecReferenceList = std::map<std::string, TRecrnInfoRecord>;

class SupplementalTables {
 public:
  SupplementalTables() = default;
  SupplementalTables(CODE4 session, DATA4 names, DATA4 ids, DATA4 references);

  bool HasNames() const { return names_.IsOpen(); }
  bool HasIds() const { return ids_.IsOpen(); }
  bool HasReferences() const { return refs_.IsOpen(); }
  void SetClaim(double claim);

  // The first name row of the type whose sequence B is `sequence`.
  bool ReadRecName(std::string_view type, int sequence, TRecNameInfoLiteRecord& name) const;
  // Appends the identifier rows of the type (sequence B `sequence`, any when
  // below 0): an "XX" row only with a valid NPI, in the order of type and
  // sequence C, the first row of each such key only.
  void LoadRecIds(RecIdList& ids, std::string_view type, int sequence) const;
  bool HasUsableRecId(std::string_view type, int sequence) const;
  // The reference rows of sequence B `sequence` (0 for the claim).
  void LoadRecReferences(int sequence, RecReferenceList& refs) const;

 private:
  struct IdRow {
    std::string type, id, qualifier, payer;
    int seqB = 0, seqC = 0;
  };
  template <class Visit>
  void eachIdRow(std::string_view type, int sequence, Visit&& visit) const;

  // Whether the table holds a live row of the claim, asked once per claim:
  // most claims have none, and then no lookup of a type needs a seek.
  bool claimHasRows(const BoundTable& table, int which) const;

  BoundTable names_, ids_, refs_;
  std::string claimKey_;
  mutable signed char claimRows_[3] = {-1, -1, -1};
};

}  // namespace prepcore
