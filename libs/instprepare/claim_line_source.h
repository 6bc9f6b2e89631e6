// What the claim data, revenue line and line extension writers read of a
// claim besides its claim and payer rows: the claim codes, the line rows
// and the line-level supplemental names, identifiers and notes. The run
// reads them from the session tables (ClaimLineTables); tests give lists.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "libs/instprepare/field_source.h"
#include "libs/instprepare/institutional_run_state.h"
#include "libs/prepcore/bound_table.h"
#include "libs/prepcore/rec_id_list.h"
#include "libs/prepcore/supplemental_tables.h"

namespace instprepare {

// One live BCCCODES row of the claim; dates as stored, "yyyymmdd" or empty.
struct ClaimCodeRow {
  std::string code, date, date2;
  double amount = 0;
};

class ClaimLineSource {
 public:
  virtual ~ClaimLineSource() = default;
  // The rows of the code type ('O', 'S', 'C' or 'V') in tag order.
  virtual const std::vector<ClaimCodeRow>& Codes(char type) const = 0;
  // The BCLINES row of the line, valid until the next call; null when the
  // line has none.
  virtual const FieldSource* Line(int line) const = 0;
  // The amounts of the row Line gives as the claim's load parsed them, or
  // null: then they are read from the row.
  virtual const LineAmounts* KeptAmounts(int) const { return nullptr; }
  virtual bool NamesOpen() const = 0;
  virtual bool IdsOpen() const = 0;
  virtual bool NotesOpen() const = 0;
  // The first name row of the line with the type.
  virtual bool LineName(std::string_view type, int line, prepcore::TRecNameInfoLiteRecord& name) const = 0;
  // False when the line has no name row of any type, so LineName finds none.
  virtual bool LineHasNames(int) const { return true; }
  // The line's identifier rows, sorted, the first of each type and sequence.
  virtual void LineIds(int line, prepcore::RecIdList& ids) const = 0;
  // The line's notes, sorted, the first of each key.
  virtual void LineNotes(int line, prepcore::RecReferenceList& notes) const = 0;
};

// The fields of a claim's code rows, bound once per table.
inline constexpr std::array<std::string_view, 5> kClaimCodeFields{"CD_TYPE", "CD_CODE", "CD_DATE", "CD_DATE2",
                                                                  "CD_AMOUNT"};

// The session tables of the run for the claim in hand.
class ClaimLineTables : public ClaimLineSource {
 public:
  ClaimLineTables() = default;
  // The line row reads through the member table.
  ClaimLineTables(const ClaimLineTables&) = delete;
  ClaimLineTables& operator=(const ClaimLineTables&) = delete;
  // Binds the tables once per session and points at the run's claim; the
  // rows read for it are kept until NewClaim or another claim number.
  const ClaimLineSource& For(const InstitutionalRunState& run);
  // A claim was loaded: its rows are read again.
  void NewClaim() { claimRead_ = false; }
  // The rows of the claim with CD_TYPE `type` as a value code walk keyed
  // by the type finds them; null when the site's CD_TYPE is wider than one
  // character, where a key finds other types' rows too.
  const std::vector<ClaimCodeRow>* CodesOfKeyType(const InstitutionalRunState& run, char type);
  // The supplemental tables pointed at the run's claim: their rows are read
  // once for the claim, for the line writers and the claim's own records.
  const prepcore::SupplementalTables& Supplemental(const InstitutionalRunState& run) {
    For(run);
    return supplemental_;
  }

  const std::vector<ClaimCodeRow>& Codes(char type) const override;
  const FieldSource* Line(int line) const override;
  const LineAmounts* KeptAmounts(int line) const override;
  bool NamesOpen() const override { return supplemental_.HasNames(); }
  bool IdsOpen() const override { return supplemental_.HasIds(); }
  bool NotesOpen() const override { return supplemental_.HasReferences(); }
  bool LineName(std::string_view type, int line, prepcore::TRecNameInfoLiteRecord& name) const override;
  bool LineHasNames(int line) const override { return supplemental_.ClaimHasRecNameOf(StoredLine(line)); }
  void LineIds(int line, prepcore::RecIdList& ids) const override;
  void LineNotes(int line, prepcore::RecReferenceList& notes) const override;

 private:
  // The number the rows of the claim's line `line` are stored under.
  int StoredLine(int line) const;

  const InstitutionalRunState* run_ = nullptr;
  DATA4 boundTo_ = 0;
  prepcore::BoundTable codes_, lines_;
  prepcore::BoundFieldSet<kClaimCodeFields> codeFields_;
  TableFieldSource lineRow_{lines_};
  // The line rows as the claim's load copied them, laid out as the table's.
  RowLayout lineLayout_;
  mutable KeptRow keptRow_{lines_, lineLayout_};
  // The claim's code rows by type, read on the first Codes after For; the
  // rows of the claim before keep their storage for the next.
  mutable std::array<std::vector<ClaimCodeRow>, 256> codeRows_;
  // The types the rows hold, each once.
  mutable std::string typesHeld_;
  mutable bool codesRead_ = false;
  // For() has pointed at the claim since NewClaim.
  bool claimRead_ = false;
  double claimOf_ = 0;
  prepcore::SupplementalTables supplemental_;
};

}  // namespace instprepare
