// The medical attachment document as its entry form drives it: the header
// row on the shared BCMEDAT handle, the form's BCMEDATL table and, for an
// ESRD attachment, the two line buffers with the line each grid last
// positioned the lines table on. Creation makes the document on disk (all
// rows record-locked); the gather step compacts the lines and writes the
// header fields that follow from the session.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "attachments/document_sequence.h"
#include "attachments/medical/med_attachment.h"
#include "attachments/medical/med_lines.h"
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

namespace attachments::medical {

inline constexpr int kNoLinePosition = 9999;

struct MedDocumentTables {
  dbaccess::TCBTable* header = nullptr;  // BCMEDAT, the shared handle
  dbaccess::TCBTable* lines = nullptr;   // MedAttLinesTable, "Bcmedatl"
};

// What the document asks of the program; each has the program's default.
struct MedDocumentServices {
  std::function<int()> nextNumber;                                  // GetNextID, counter 12
  std::function<bool(dbaccess::TCBTable& header)> endHeaderAppend;  // AppendEndLocked
  std::function<std::int32_t(dbaccess::TCBTable&, const claims::framework::ChildRowKeys&)> appendLineRow;
  claims::framework::ChildRowLocker lockRow;                        // d4lock
  std::function<void(std::string_view)> reportDatabaseError;        // LogAndShowDatabaseError
  std::function<void(std::string_view)> showError;                  // an error box
  std::function<void()> enterEditMode;                              // the master's edit mode
  DocumentSequenceLock sequenceLock;                                // the access-lock file's
  PcnSequenceTable sequenceTable = MedicalAttachmentSequenceTable();
};

class MedicalAttachmentDocument {
 public:
  MedicalAttachmentDocument(core::Core& core, MedDocumentTables tables, MedDocumentServices services = {});

  LabTestLines LabLines;
  MedDocLines MedLines;
  // The line each grid's row the lines table stands on (kNoLinePosition:
  // none); positioning one grid forgets the other's.
  int LabPositioned = kNoLinePosition;
  int MedPositioned = kNoLinePosition;

  std::int32_t Number() const { return number_; }
  AttachType Type() const { return type_; }
  bool Existing() const { return existing_; }
  const std::string& LoadedPCN() const { return loadedPcn_; }
  // The buffers emptied and both positions forgotten (every set-up).
  void ClearLines();

  // A new document of the type: the number from counter 12, the header
  // appended with its creation values and locked, and for ESRD the line-1
  // row of each line type, locked. False after a failure, reported; Number()
  // is set from the moment the counter gave one.
  bool CreateMedicalAttachment(AttachType type);

  // An existing document: the header sought on tag M_MEDNUM, its type and
  // PCN kept, for ESRD the lines read into the buffers and every row locked.
  bool LoadMedicalAttachment(std::int32_t number);

  // Both passes over the document's rows ("LT", then "MD").
  bool ReadLines();

  // The lines table on the row of the line, its row created (Create) when
  // it has none. False without a row, or after a failure, reported.
  bool PositionLineRow(EsrdLineKind kind, int index, bool create);

  // A grid value of the entry into its row: the lines table positioned on
  // the line (its row created when create), the field written and the row
  // flushed. False when the line has no row (and none was made).
  bool StoreLineField(EsrdLineKind kind, int index, std::string_view field, bool create);
  // Both counts into the header's record buffer.
  void StoreLineCounts();

  // Deletes the row of a line: the later rows of its type move up one line
  // number, and the later entries one place for as long as they have rows.
  // False (nothing changed) for an entry without a row or a row that is
  // gone.
  bool DeleteLine(EsrdLineKind kind, int index);

  // Entries that have a row and hold data.
  int LineCount(EsrdLineKind kind) const;

  // The gather step: the lines compacted, user and change date of an
  // existing document, the status from the error list, the line counts and
  // the PCN sequence under the document-sequence lock. False (shown) when no
  // sequence could be assigned or a line row could not be written.
  bool Gather(const edits::TEditValidationList& errors);
  // Rows without data deleted, the rest renumbered 1, 2, 3 ... per type in
  // buffer order, ML_LINE rewritten only where it changes.
  bool CompactLines();

 private:
  bool appendLineRow(EsrdLineKind kind, int index, std::string_view when);
  bool lockLineRow(std::string_view when);
  template <class Lines, class Read>
  bool readPass(std::string_view type, Lines& lines, Read read);
  template <class Lines>
  bool compact(Lines& lines);

  core::Core& core_;
  MedDocumentTables tables_;
  MedDocumentServices services_;
  std::int32_t number_ = 0;
  AttachType type_ = AttachType::Esrd;
  bool existing_ = false;
  std::string loadedPcn_;
};

// "ERF", "ERR" or "CLN".
std::string_view MedicalAttachmentStatus(const edits::TEditValidationList& errors);

}  // namespace attachments::medical
