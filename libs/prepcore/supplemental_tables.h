// The optional supplemental tables of a claim (names, identifiers and
// references: BSRECNM/BSRECID/BSRECRN, or the BC tables of the institutional
// claim, which have the same fields). Each handle is 0 when the run did not
// open the table. Names and identifiers are read on their tag BY_TYPE,
// references on BY_CLMTYP.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/rec_id_list.h"
#include "platform/engine/include/engine4.h"

namespace prepcore {

struct TRecrnInfoRecord {
  std::string Type;
  int Sequence = 0;
  std::string SegmentId, ReportTypeCode, TransmissionCode, Identification, NoteType, NoteText, TestName, TestType;
  std::string NoteText2;  // the institutional table's second narrative
};
// Keyed by the segment ID blank-filled or cut to 3 and the sequence "%-5.5d".
using RecReferenceList = std::map<std::string, TRecrnInfoRecord>;

// The fields of an identifier row, bound once per table.
inline constexpr std::array<std::string_view, 6> kRecIdFields{"ID_TYPE", "ID_ID",   "ID_IDTP",
                                                             "ID_PAYID", "ID_SEQB", "ID_SEQC"};

class SupplementalTables {
 public:
  SupplementalTables() = default;
  SupplementalTables(CODE4 session, DATA4 names, DATA4 ids, DATA4 references);

  bool HasNames() const { return names_.IsOpen(); }
  bool HasIds() const { return ids_.IsOpen(); }
  bool HasReferences() const { return refs_.IsOpen(); }
  void SetClaim(double claim);
  // Whether the claim of SetClaim has any name or identifier rows: without,
  // every read of them for it finds nothing.
  bool ClaimHasNameRows() const { return names_.IsOpen() && claimHasRows(names_, 0); }
  bool ClaimHasIdRows() const { return ids_.IsOpen() && claimHasRows(ids_, 1); }

  // The first name row of the type whose sequence B is `sequence`.
  bool ReadRecName(std::string_view type, int sequence, TRecNameInfoLiteRecord& name) const {
    return claimRows_[0] != 0 && readRecName(type, sequence, name);
  }
  // Appends the identifier rows of the type (sequence B `sequence`, any when
  // below 0): an "XX" row only with a valid NPI, in the order of type and
  // sequence C, the first row of each such key only.
  void LoadRecIds(RecIdList& ids, std::string_view type, int sequence) const {
    // Asked a few times a line: a claim known to have no identifier rows
    // answers without a call.
    if (claimRows_[1] != 0) loadRecIds(ids, type, sequence);
  }
  bool HasUsableRecId(std::string_view type, int sequence) const;
  // The same for every type whose 4th character is `level` ('L' for the
  // line rows), each entry owned by its row's type.
  void LoadLevelRecIds(RecIdList& ids, char level, int sequence) const;
  // The reference rows of sequence B `sequence` (0 for the claim); with a
  // `level`, only the rows whose type ends in it.
  void LoadRecReferences(int sequence, RecReferenceList& refs, char level = '\0') const {
    if (claimRows_[2] != 0) loadRecReferences(sequence, refs, level);
  }

  // The same answers from the claim's rows of each table, read into memory
  // on the first ask after SetClaim: for callers that ask once per line.
  bool ReadClaimRecName(std::string_view type, int sequence, TRecNameInfoLiteRecord& name) const;
  // Whether the claim has a name row of sequence B `sequence`, of any type:
  // without, ReadClaimRecName finds none of the sequence.
  bool ClaimHasRecNameOf(int sequence) const;
  void LoadClaimLevelRecIds(RecIdList& ids, char level, int sequence) const;
  void LoadClaimRecReferences(int sequence, RecReferenceList& refs, char level = '\0') const;
  // The claim's usable identifier rows whose type has `level` as its 4th
  // character, every one in tag order, from the same rows.
  void LoadClaimRecIdRows(RecIdList& ids, char level) const;

  // A reference row of the claim; its narratives also as stored (trimmed),
  // for writers that clean them their own way.
  struct ReferenceRow {
    int seqB = 0;
    TRecrnInfoRecord record;
    std::string storedNarrativeA, storedNarrativeB;
  };
  // The claim's live reference rows in tag order, read once after SetClaim.
  const std::vector<ReferenceRow>& ClaimReferenceRows() const;

 private:
  struct IdRow {
    std::string type, id, qualifier, payer;
    int seqB = 0, seqC = 0;
  };
  // An empty type visits every type of the claim.
  template <class Visit>
  void eachIdRow(std::string_view type, int sequence, Visit&& visit) const;
  // The rows in the order of type and sequence C, the first of each; `owner`
  // names a row's entry owner, empty to pass the row over.
  template <class Owner>
  void loadOrderedIds(RecIdList& ids, std::string_view type, int sequence, Owner&& owner) const;

  bool readRecName(std::string_view type, int sequence, TRecNameInfoLiteRecord& name) const;
  void loadRecIds(RecIdList& ids, std::string_view type, int sequence) const;
  void loadRecReferences(int sequence, RecReferenceList& refs, char level) const;

  // Whether the table holds a live row of the claim, asked once per claim:
  // most claims have none, and then no lookup of a type needs a seek.
  bool claimHasRows(const BoundTable& table, int which) const;
  void forgetClaimRows();

  struct NameRow {
    std::string type;
    int seqB = 0;
    TRecNameInfoLiteRecord name;
  };
  IdRow idRow() const;
  // The same into a row of kept storage, its texts copied only where they differ.
  void readIdRow(IdRow& row) const;
  TRecrnInfoRecord referenceRow(const std::string& narrativeA, const std::string& narrativeB) const;
  // Whether an identifier row is kept at all: an "XX" one only with a valid NPI.
  static bool usableId(const IdRow& row);
  // Whether a reference row of the type answers an ask for `level`.
  static bool ofLevel(const std::string& type, char level);
  const std::vector<NameRow>& claimNames() const;
  const std::vector<IdRow>& claimIds() const;

  BoundTable names_, ids_, refs_;
  BoundFieldSet<kRecIdFields> idFields_;
  mutable std::optional<std::vector<NameRow>> claimNameRows_;
  // The claim's identifier rows keep their storage for the next claim's:
  // read again once claimIdRowsRead_ is false.
  mutable std::optional<std::vector<IdRow>> claimIdRows_;
  mutable bool claimIdRowsRead_ = false;
  mutable std::optional<std::vector<ReferenceRow>> claimReferenceRows_;
  std::string claimKey_;
  // Per table (names, identifiers, references): 1 with rows of the claim,
  // 0 without (a table not open has none), -1 not asked yet.
  mutable signed char claimRows_[3] = {0, 0, 0};
};

}  // namespace prepcore
