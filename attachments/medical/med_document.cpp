/*
 * Creates, loads, edits and saves one medical attachment: a header row plus, for the ESRD type,
 * numbered rows in a lines table, mirrored by two in-memory buffers. CreateMedicalAttachment or
 * LoadMedicalAttachment has to run first, since the line methods rely on the document number and
 * on the record numbers kept in the buffer entries. Both line kinds share one table handle, so the
 * two positioned indexes record which line it stands on, and DeleteLine and CompactLines reset
 * them after moving it. Gather comes last and fills the header fields that depend on the finished
 * lines and the error list.
 */
#include "attachments/medical/med_document.h"

#include <exception>
#include <utility>

#include "attachments/document_rows.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"

namespace attachments::medical {

namespace {

constexpr const char* kLinesAppendFailed = "Unable to append Institutional Medical Attachment lines table record.";
constexpr const char* kLinesLockFailed = "Institutional Medical Attachment lines lock failed";

std::string_view typeOf(EsrdLineKind kind) { return kind == EsrdLineKind::LabTest ? kLabTestLine : kMedDocLine; }

}  // namespace

std::string_view MedicalAttachmentStatus(const edits::TEditValidationList& errors) {
  return SavedDocumentStatus(errors);
}

MedicalAttachmentDocument::MedicalAttachmentDocument(core::Core& core, MedDocumentTables tables,
                                                     MedDocumentServices services)
    : core_(core), tables_(tables), services_(std::move(services)) {
  // This default and the one for reportDatabaseError capture this, so they hold only while the
  // object stays at its address; a copy would carry functions that still point at the original.
  if (!services_.nextNumber)
    services_.nextNumber = [this] {
      return core::GetNextIDLogged(core_, tables_.header->EngineHandle(), core_.folders.DataDir,
                                   kMedicalAttachmentCounter, "InitializeForm");
    };
  if (!services_.endHeaderAppend) services_.endHeaderAppend = [](dbaccess::TCBTable& t) { return t.AppendEndLocked(); };
  if (!services_.appendLineRow) services_.appendLineRow = claims::framework::AppendClaimChildRow;
  if (!services_.lockRow) services_.lockRow = [](DATA4 d, long recNo) { return d4lock(d, recNo); };
  if (!services_.reportDatabaseError)
    services_.reportDatabaseError = [this](std::string_view m) {
      core::LogAndShowDatabaseError(core_, platform::currentInteraction(), m);
    };
  if (!services_.showError)
    services_.showError = [](std::string_view m) {
      platform::currentInteraction().message(std::string(m), platform::MessageKind::error);
    };
  // The empty default lets PositionLineRow call the service without testing it.
  if (!services_.enterEditMode) services_.enterEditMode = [] {};
  // Only acquire is tested, so a caller who supplies a lock of its own must set acquire, or the
  // whole lock is replaced.
  if (!services_.sequenceLock.acquire) services_.sequenceLock = ProgramDocumentSequenceLock();
}

void MedicalAttachmentDocument::ClearLines() {
  LabLines.Clear();
  MedLines.Clear();
  LabPositioned = kNoLinePosition;
  MedPositioned = kNoLinePosition;
}

bool MedicalAttachmentDocument::CreateMedicalAttachment(AttachType type) {
  dbaccess::TCBTable& header = *tables_.header;
  const CODE4 engine = header.EngineHandle();
  // The state of any former document is dropped before the number is drawn, so a failed draw
  // leaves number 0 and empty buffers.
  existing_ = false;
  loadedPcn_.clear();
  number_ = 0;
  type_ = type;
  ClearLines();
  const int number = services_.nextNumber();
  // A negative number means failure. Nothing has been appended yet, so there is nothing to undo.
  if (number < 0) {
    services_.reportDatabaseError("Unable to generate a unique Institutional Medical Attachment Number.");
    return false;
  }
  number_ = number;
  // Appended with its number and creation values in it: no index ever
  // names a header row without its key.
  {
    // The inner block ends the lifetime of raised before the header lock below is requested.
    RaisedLockAttempts raised(engine);
    bool appended = false;
    try {
      header.AppendStart();
      header.ReplaceInteger("M_MEDNUM", number);
      header.ReplaceInteger("CLAIM", 0);
      header.ReplaceInteger("LINE", 0);
      header.ReplaceString("M_TYPE", std::string(AttachTypeCode(type)));
      header.ReplaceString("M_ALONFLG", "Y");
      header.ReplaceString("M_LOCATION", std::string(kLocationClaimList));
      header.ReplaceString("M_STATUS", std::string(kStatusUnprocessed));
      header.ReplaceString("M_MEDIA", "E");
      header.ReplaceString("M_PCNSEQ", std::string(kNewPcnSequence));
      header.ReplaceInteger("M_ESRDLCNT", 0);
      header.ReplaceInteger("M_ESRDMCNT", 0);
      header.ReplaceString("M_USERID", core_.SessionUserID);
      header.ReplaceDate("M_ADDDT", platform::delphi::Date());
      appended = services_.endHeaderAppend(header);
    } catch (const std::exception&) {
      // A thrown error and a false result from endHeaderAppend take the same failure path below.
      appended = false;
    }
    if (!appended) {
      // Reading the engine's code also sets it to 0, so the text is captured before FlushRecord
      // can change it; the second reset clears whatever code the flush leaves behind.
      const std::string text = EngineErrorText(engine, code4errorCode(engine, 0));
      header.FlushRecord();  // drops an append that did not end
      code4errorCode(engine, 0);
      services_.reportDatabaseError("Institutional Medical Attachment append failed (append) ... Error = [" + text +
                                    "].");
      return false;
    }
  }
  if (!LockDocumentRow(header, services_.lockRow, "Institutional Medical Attachment lock failed", "append",
                       services_.reportDatabaseError, true))
    return false;
  if (type != AttachType::Esrd) return true;
  // The first entries must exist before appendLineRow takes a reference to their RecNo. If the lab
  // row fails, the medication row is not attempted.
  LabLines.Cover(0);
  MedLines.Cover(0);
  return appendLineRow(EsrdLineKind::LabTest, 0, "append") && appendLineRow(EsrdLineKind::MedDoc, 0, "append");
}

// Locks whatever row the lines table stands on, so callers move to the row first.
bool MedicalAttachmentDocument::lockLineRow(std::string_view when) {
  return LockDocumentRow(*tables_.lines, services_.lockRow, kLinesLockFailed, when, services_.reportDatabaseError);
}

// Appends and locks the row for an entry that the buffer already covers; index 0 becomes ML_LINE
// 1. The entry gets its record number only once the lock is held, so a RecNo set here stands for a
// locked row.
bool MedicalAttachmentDocument::appendLineRow(EsrdLineKind kind, int index, std::string_view when) {
  const bool lab = kind == EsrdLineKind::LabTest;
  std::int32_t& entryRecNo = lab ? LabLines[index].RecNo : MedLines[index].RecNo;
  dbaccess::TCBTable& t = *tables_.lines;
  const CODE4 engine = t.EngineHandle();
  const std::int32_t number = number_;
  const int line = index + 1;
  const std::string type(typeOf(kind));
  // The keys go in before the append, so the row is never seen without them.
  const auto keys = [number, line, &type](DATA4 d) {
    // The comma expression yields true after the type is assigned, so only the two numeric
    // assignments can make the keys fail.
    return f4assignLong(d4field(d, "ML_MEDNUM"), number) == 0 && f4assignLong(d4field(d, "ML_LINE"), line) == 0 &&
           (f4assign(d4field(d, "ML_TYPE"), type.c_str()), true);
  };
  const std::int32_t recNo = services_.appendLineRow(t, keys);
  // Record number 0 signals a failed append. The engine's code is cleared so that later engine
  // calls do not run into the old error.
  if (recNo == 0) {
    code4errorCode(engine, 0);
    services_.reportDatabaseError(kLinesAppendFailed);
    return false;
  }
  t.Go(recNo);
  if (!lockLineRow(when)) return false;
  t.Flush();
  entryRecNo = recNo;
  return true;
}

template <class Lines, class Read>
bool MedicalAttachmentDocument::readPass(std::string_view type, Lines& lines, Read read) {
  dbaccess::TCBTable& t = *tables_.lines;
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    if (common::TrimView(t.FieldAsString("ML_TYPE")) != type) continue;
    const int line = t.FieldAsInteger("ML_LINE");
    if (line < 1 || line > kMaxEsrdLines) {
      services_.reportDatabaseError("An invalid Institutional Medical Attachment line number has been found. [Med Att: " +
                                    std::to_string(number_) + " ; Line: " + std::to_string(line) + "].");
      return false;
    }
    lines.Cover(line - 1);
    auto& entry = lines[line - 1];
    entry.Clear();
    entry.RecNo = t.RecNo();
    read(t, entry);
    if (!lockLineRow("update")) return false;
  }
  return true;
}

bool MedicalAttachmentDocument::ReadLines() {
  dbaccess::TCBTable& t = *tables_.lines;
  t.SetTag("ML_MEDNUM");
  const std::string key = std::to_string(number_);
  // Equal lower and upper keys narrow the table to this document's rows, and both passes walk that
  // one scope.
  t.SetScope(key, key);
  return readPass(kLabTestLine, LabLines, ReadLabTestRow) && readPass(kMedDocLine, MedLines, ReadMedDocRow);
}

bool MedicalAttachmentDocument::LoadMedicalAttachment(std::int32_t number) {
  dbaccess::TCBTable& h = *tables_.header;
  ClearLines();
  h.SetTag("M_MEDNUM");
  if (!h.Seek(std::to_string(number))) {
    code4errorCode(h.EngineHandle(), 0);
    services_.reportDatabaseError("Unable to locate Institutional Medical Attachment record [" +
                                  std::to_string(number) + "].");
    return false;
  }
  // Set before ReadLines, which builds its scope key from number_.
  number_ = number;
  existing_ = true;
  type_ = AttachTypeOfCode(h.FieldAsString("M_TYPE"));
  // Kept so that Gather can hand the PCN as it was loaded to StorePcnSequence, next to the current
  // field.
  loadedPcn_ = common::Trim(h.FieldAsString("M_PCN"));
  return type_ != AttachType::Esrd || ReadLines();
}

bool MedicalAttachmentDocument::PositionLineRow(EsrdLineKind kind, int index, bool create) {
  const bool lab = kind == EsrdLineKind::LabTest;
  int& positioned = lab ? LabPositioned : MedPositioned;
  (lab ? MedPositioned : LabPositioned) = kNoLinePosition;
  // Skips the move when the table already stands on this line, which holds only if code that moves
  // the table elsewhere resets the positions.
  if (positioned == index) return true;
  const int size = lab ? LabLines.size() : MedLines.size();
  // A refused index leaves this kind's position as it was, because the table has not moved.
  if (index < 0 || index >= size || index >= kMaxEsrdLines) return false;
  // Set ahead of the work; each failing exit below puts it back to kNoLinePosition.
  positioned = index;
  const std::int32_t recNo = lab ? LabLines[index].RecNo : MedLines[index].RecNo;
  dbaccess::TCBTable& t = *tables_.lines;
  if (recNo != 0) {
    t.Go(recNo);
    if (t.ValidRecord()) return true;
    positioned = kNoLinePosition;
    return false;
  }
  if (!create) {
    positioned = kNoLinePosition;
    return false;
  }
  services_.enterEditMode();
  if (appendLineRow(kind, index, "position")) return true;
  // A row appended before a refused lock stays unknown to the entry: the
  // form never writes a row it does not hold.
  positioned = kNoLinePosition;
  return false;
}

// Writes what the entry already holds, so a new value has to reach the entry, for example through
// StoreLineValue, before this call.
bool MedicalAttachmentDocument::StoreLineField(EsrdLineKind kind, int index, std::string_view field, bool create) {
  if (!PositionLineRow(kind, index, create)) return false;
  dbaccess::TCBTable& t = *tables_.lines;
  if (kind == EsrdLineKind::LabTest)
    WriteLineField(t, LabLines[index], field);
  else
    WriteLineField(t, MedLines[index], field);
  t.FlushRecord();
  return true;
}

void MedicalAttachmentDocument::StoreLineCounts() {
  tables_.header->ReplaceInteger("M_ESRDLCNT", LineCount(EsrdLineKind::LabTest));
  tables_.header->ReplaceInteger("M_ESRDMCNT", LineCount(EsrdLineKind::MedDoc));
}

bool MedicalAttachmentDocument::DeleteLine(EsrdLineKind kind, int index) {
  const bool lab = kind == EsrdLineKind::LabTest;
  const int size = lab ? LabLines.size() : MedLines.size();
  if (index < 0 || index >= size) return false;
  const std::int32_t recNo = lab ? LabLines[index].RecNo : MedLines[index].RecNo;
  if (recNo == 0) return false;
  dbaccess::TCBTable& t = *tables_.lines;
  {
    KeptPosition kept(t);
    t.SetTag("ML_MEDNUM");
    const std::string key = std::to_string(number_);
    t.SetScope(key, key);
    t.Go(recNo);
    // The scope check keeps a record number that no longer belongs to this document from deleting
    // another document's row.
    if (!t.ValidRecord() || t.OutOfScope()) return false;
    if (!lockLineRow("update")) return false;
    t.Delete();
    t.FlushRecord();
    const std::string type(typeOf(kind));
    // Both kinds count from 1 under the same document number, so without this filter the other
    // kind's lines would be renumbered too.
    const auto sameType = [&type](dbaccess::TCBTable& r) { return common::TrimView(r.FieldAsString("ML_TYPE")) == type; };
    if (!claims::framework::RenumberClaimRows(t, "ML_MEDNUM", number_, "ML_LINE", index + 1, sameType)) {
      services_.reportDatabaseError(std::string(kLinesLockFailed) + " (update) ... rc = " + std::to_string(e4lock) +
                                    " [" + EngineErrorText(t.EngineHandle(), e4lock) + "].");
      return false;
    }
  }
  // With rows A, B, C and index 0 deleted, B moves to 0, C to 1, and index 2 ends up clear. Each
  // source is cleared after its move because moving leaves the integer RecNo in place, and two
  // entries would then name the same row.
  const auto shift = [index](auto& lines) {
    lines[index].Clear();
    for (int i = index + 1; i < lines.size() && lines[i].RecNo != 0; ++i) {
      lines[i - 1] = std::move(lines[i]);
      lines[i].Clear();
    }
  };
  if (lab)
    shift(LabLines);
  else
    shift(MedLines);
  LabPositioned = MedPositioned = kNoLinePosition;
  return true;
}

// A row alone does not count: the blank first lines of a new ESRD document give 0.
int MedicalAttachmentDocument::LineCount(EsrdLineKind kind) const {
  const auto count = [](const auto& lines) {
    int n = 0;
    for (const auto& e : lines) n += e.RecNo != 0 && e.HoldsData() ? 1 : 0;
    return n;
  };
  return kind == EsrdLineKind::LabTest ? count(LabLines) : count(MedLines);
}

template <class Lines>
bool MedicalAttachmentDocument::compact(Lines& lines) {
  dbaccess::TCBTable& t = *tables_.lines;
  int line = 0;
  for (auto& e : lines) {
    if (e.RecNo == 0) continue;
    t.Go(e.RecNo);
    // The row is gone from the table, so the entry is forgotten and uses up no line number.
    if (!t.ValidRecord()) {
      e.Clear();
      continue;
    }
    if (!lockLineRow("update")) return false;
    if (!e.HoldsData()) {
      t.Delete();
      t.FlushRecord();
      e.Clear();
      continue;
    }
    ++line;
    if (t.FieldAsInteger("ML_LINE") != line) {
      t.ReplaceInteger("ML_LINE", line);
      t.FlushRecord();
    }
  }
  // Done after the loop, so entries are not rearranged while they are being walked.
  lines.CompactRows();
  return true;
}

bool MedicalAttachmentDocument::CompactLines() {
  KeptPosition kept(*tables_.lines);
  // A failure in the lab lines leaves the medication lines untouched; the positions are reset
  // either way.
  const bool done = compact(LabLines) && compact(MedLines);
  LabPositioned = MedPositioned = kNoLinePosition;
  return done;
}

bool MedicalAttachmentDocument::Gather(const edits::TEditValidationList& errors) {
  dbaccess::TCBTable& h = *tables_.header;
  // Compaction comes first, so a line that cannot be locked stops the step before any header field
  // changes.
  if (type_ == AttachType::Esrd && !CompactLines()) return false;
  // A new document already got its user and add date when it was created.
  if (existing_) {
    h.ReplaceString("M_USERID", core_.SessionUserID);
    h.ReplaceDate("M_CHGDT", platform::delphi::Date());
  }
  h.ReplaceString("M_STATUS", std::string(MedicalAttachmentStatus(errors)));
  StoreLineCounts();
  return StorePcnSequence(h, services_.sequenceTable, "M_PCN", loadedPcn_, services_.sequenceLock,
                          services_.showError);
}

}  // namespace attachments::medical
