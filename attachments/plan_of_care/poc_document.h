// The plan of care document as its entry form drives it: the header row on
// the shared BCPOC handle, the two line tables of the form, and the line
// entries. Creation makes the document on disk (number, header, first line
// of each kind, all record-locked); the save's gather step runs the line
// store, the header packing and the header save on the rows the form holds
// locked. The form only wires controls to it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "attachments/document_sequence.h"
#include "attachments/plan_of_care/poc_lines.h"
#include "claims/framework/child_rows.h"

namespace core {
class Core;
}
namespace dbaccess {
class TCBTable;
}
namespace edits {
class TEditValidationList;
}

namespace attachments::plan_of_care {

inline constexpr int kPlanOfCareCounter = 11;  // ID_12 of UTILMAST

inline constexpr std::string_view kStatusUnprocessed = "UNP";
inline constexpr std::string_view kStatusErrors = "ERR";
inline constexpr std::string_view kStatusFatal = "ERF";
inline constexpr std::string_view kStatusClean = "CLN";
inline constexpr std::string_view kNewPcnSequence = "00000";

struct PocDocumentTables {
  dbaccess::TCBTable* header = nullptr;     // BCPOC, the shared handle
  dbaccess::TCBTable* freqDur = nullptr;    // PocFreqDurTable, "Bcpocfrq"
  dbaccess::TCBTable* narrative = nullptr;  // PocNarrativeTable, "Bcpocnar"
};

// What the document asks of the program; each has the program's default.
struct PocDocumentServices {
  std::function<int()> nextNumber;                          // GetNextID, counter 11
  std::function<bool(dbaccess::TCBTable& header)> endHeaderAppend;  // AppendEndLocked
  std::function<std::int32_t(dbaccess::TCBTable&, const claims::framework::ChildRowKeys&)> appendLineRow;
  claims::framework::ChildRowLocker lockRow;                // d4lock
  std::function<void(std::string_view)> reportDatabaseError;  // LogAndShowDatabaseError
  std::function<void(std::string_view)> showError;            // an error box
  DocumentSequenceLock sequenceLock;                          // the access-lock file's
  PcnSequenceTable sequenceTable = PlanOfCareSequenceTable();
};

enum class PocLineKind { FreqDur, Narrative };

// The window of visible lines of one kind: its first line index (Top) and
// the moves of its four buttons. The window never runs past line 100.
enum class LineStep { Up, PageUp, Down, PageDown };

struct PocLineWindow {
  int rows;  // visible rows: 2 frequency, 3 narrative
  int top = 0;

  // Top clamped so that the window ends at line 100 at the latest.
  int Clamp(int wanted) const;
  // The Top a button gives: Up and PageUp only from Top > 0, PageUp not
  // below 0, the page steps by the rows shown.
  int Step(LineStep step) const;
  // Up and PageUp are enabled only above the first line.
  bool CanGoUp() const { return top > 0; }
};

inline PocLineWindow FreqDurWindow() { return {kFreqDurGrowth}; }
inline PocLineWindow NarrativeWindow() { return {kNarrativeGrowth}; }

class PlanOfCareDocument {
 public:
  PlanOfCareDocument(core::Core& core, PocDocumentTables tables, PocDocumentServices services = {});

  FreqDurLines FreqLines;
  NarrativeLines NarrLines;

  std::int32_t Number() const { return number_; }
  // An existing document: one the open form did not create.
  bool Existing() const { return existing_; }
  // The document was loaded by the form: its number and the PCN it had.
  void SetLoaded(std::int32_t number, std::string loadedPcn);
  const std::string& LoadedPCN() const { return loadedPcn_; }

  // An existing document: the header sought (tag T_POCNUM) and its PCN
  // remembered, every line row of the document placed at the entry of its
  // line number (a gap leaves empty entries) and record-locked. False after
  // a failure, reported.
  bool LoadPlanOfCare(std::int32_t number);

  // A new document: the number, the header appended and locked with its
  // creation values, two frequency and three narrative entries, the first
  // of each with its row. False after any failure, reported; Number() is
  // set from the moment the counter gave one (the caller purges it).
  bool CreatePlanOfCare();

  // Shows the window from Top: clamped, and the entries grown to cover it.
  void ShowLines(PocLineKind kind, PocLineWindow& window, int top);

  // The row of a line entry that has none yet (keys written before the row
  // is appended, locked, flushed). `when` names the step in the lock
  // message: "append" or "position".
  bool AppendLineRow(PocLineKind kind, int index, std::string_view when);

  // Deletes the row of a line entry and closes the gap at once: the rows
  // after it move up one line number, and so do the entries. False (and
  // nothing done) for an entry without a row.
  bool DeleteLine(PocLineKind kind, int index);

  // The line store of the gather step: empty lines lose their rows, the
  // rest are renumbered densely, the codes of every frequency row packed
  // and sorted, the narratives ordered by form, block and former line. The
  // entries end in line order (index = line - 1).
  bool StoreLines();
  // The other diagnoses (with dates, types and code-set indicators) and the
  // three code groups packed upwards in the header's record buffer.
  void PackHeader();
  // The header fields a save writes: user and change date, status from the
  // error list, counts, the stored error text, and last the PCN sequence,
  // which is flushed under the document-sequence lock. False (with the
  // message shown) when no sequence could be assigned.
  bool SaveHeader(const edits::TEditValidationList& errors);

 private:
  dbaccess::TCBTable& lineTable(PocLineKind kind) const;
  bool lockCurrentRow(dbaccess::TCBTable& table, std::string_view lockText);
  bool storeFreqDurLines();
  bool storeNarrativeLines();
  bool assignPcnSequence();
  template <class Lines, class Read>
  bool loadLines(PocLineKind kind, Lines& lines, Read read);

  core::Core& core_;
  PocDocumentTables tables_;
  PocDocumentServices services_;
  std::int32_t number_ = 0;
  bool existing_ = false;
  std::string loadedPcn_;
};

// T_ERRORS: one line per entry, in list order.
std::string PlanOfCareErrorText(const edits::TEditValidationList& errors);
// "ERF", "ERR" or "CLN".
std::string_view PlanOfCareStatus(const edits::TEditValidationList& errors);
// The key that orders a narrative at a save: form + block (trailing blanks
// removed) + its former line as four digits.
std::string NarrativeOrderKey(std::string_view form, std::string_view block, int line);
// Ascending, case ignored (ordinal after ASCII upper-casing), duplicates
// kept in their order, empties dropped.
std::vector<std::string> SortedTreatmentCodes(const std::vector<std::string>& codes);

}  // namespace attachments::plan_of_care
