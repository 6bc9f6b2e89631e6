/*
 * Holds one plan of care document while it is edited: a header row plus Freq/Dur and narrative
 * lines, kept in memory and tied to table rows by their RecNo. A document begins with
 * CreatePlanOfCare or LoadPlanOfCare, which set number_ and lock the line rows they touch.
 * StoreLines then writes, orders and renumbers the lines, PackHeader closes gaps in the header's
 * code fields, and SaveHeader sets status, counts and PCN sequence. Number generation, locking,
 * appending and messages go through services_, which callers can replace. Failures are reported
 * there and returned as false.
 */
#include "attachments/plan_of_care/poc_document.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

#include "attachments/document_rows.h"
#include "common/text_util.h"
#include "core/core_state.h"
#include "core/error_reporting.h"
#include "dbaccess/cb_table.h"
#include "edits/error_list_text.h"
#include "edits/validation_list.h"
#include "platform/delphi/clock.h"
#include "platform/interaction/interaction.h"

namespace attachments::plan_of_care {

namespace {

using common::Trim;
using common::TrimRightView;

// Table, field names and message texts that differ between the two line kinds, so that appending,
// loading and deleting can share one piece of code.
struct LineWords {
  const char* table;   // the tag's and the key fields' table
  const char* noun;    // in the invalid line number message
  const char* tag;
  const char* numberField;
  const char* lineField;
  const char* appendFailed;
  const char* lockFailed;  // followed by " (" + when + ") ... rc = "
};

constexpr LineWords kFreqWords{"BCPOCFRQ", "Freq/Dur", "TF_POCNUM", "TF_POCNUM", "TF_LINE",
                               "Unable to append POC Freq/Dur lines table record.", "POC Freq/Dur lines lock failed"};
constexpr LineWords kNarrWords{"BCPOCNAR", "Narrative", "TN_POCNUM", "TN_POCNUM", "TN_LINE",
                               "Unable to append POC Narrative lines table record.", "POC Narrative lines lock failed"};

const LineWords& wordsOf(PocLineKind kind) { return kind == PocLineKind::FreqDur ? kFreqWords : kNarrWords; }

// Packs the filled values of fields upwards: each filled one after an empty
// one moves into the first empty one before it, moving its companions too.
template <class IsFilled, class Move>
void packUpwards(int count, IsFilled filled, Move move) {
  // Slots are taken in rising order, which keeps the filled values in their order. With slots 0, 2
  // and 3 filled, 2 moves to 1 and then 3 moves to 2. This relies on move emptying its source,
  // because filled is asked afresh each time.
  for (int slot = 1; slot < count; ++slot) {
    if (!filled(slot)) continue;
    for (int to = 0; to < slot; ++to)
      if (!filled(to)) {
        move(slot, to);
        break;
      }
  }
}

}  // namespace

std::string PlanOfCareErrorText(const edits::TEditValidationList& errors) {
  return edits::EditErrorStoreText(errors, true);
}

std::string_view PlanOfCareStatus(const edits::TEditValidationList& errors) {
  return SavedDocumentStatus(errors);
}

std::string NarrativeOrderKey(std::string_view form, std::string_view block, int line) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%-.4d", line);
  return std::string(TrimRightView(form)) + std::string(TrimRightView(block)) + digits;
}

// Trims the codes, drops the blank ones and sorts the rest, so the result can be shorter than the
// input and callers must blank the slots left over.
std::vector<std::string> SortedTreatmentCodes(const std::vector<std::string>& codes) {
  std::vector<std::string> sorted;
  for (const std::string& c : codes) {
    std::string t = Trim(c);
    if (!t.empty()) sorted.push_back(std::move(t));
  }
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const std::string& a, const std::string& b) { return common::CompareTextAscii(a, b) < 0; });
  return sorted;
}

// Fills in the program's own routine for each service the caller left empty. The defaults for
// numbers and database errors capture this, so a copy of the object would still call through the
// original.
PlanOfCareDocument::PlanOfCareDocument(core::Core& core, PocDocumentTables tables, PocDocumentServices services)
    : core_(core), tables_(tables), services_(std::move(services)) {
  if (!services_.nextNumber)
    services_.nextNumber = [this] {
      return core::GetNextIDLogged(core_, tables_.header->EngineHandle(), core_.folders.DataDir, kPlanOfCareCounter,
                                   "InitializeForm");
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
  // An empty acquire replaces the lock as a whole, not just that one part.
  if (!services_.sequenceLock.acquire) services_.sequenceLock = ProgramDocumentSequenceLock();
}

// Marks the document as an existing one, which makes SaveHeader stamp the user and change date.
// The PCN is kept as loaded because assigning the sequence needs it beside the one in the header.
void PlanOfCareDocument::SetLoaded(std::int32_t number, std::string loadedPcn) {
  number_ = number;
  existing_ = true;
  loadedPcn_ = Trim(loadedPcn);
}

dbaccess::TCBTable& PlanOfCareDocument::lineTable(PocLineKind kind) const {
  return kind == PocLineKind::FreqDur ? *tables_.freqDur : *tables_.narrative;
}

// Takes a number, appends and locks the header row, then gives the document its first line of each
// kind. Once the append has succeeded, a later failure returns false with the header row in the
// table and number_ set to it.
bool PlanOfCareDocument::CreatePlanOfCare() {
  dbaccess::TCBTable& header = *tables_.header;
  const CODE4 engine = header.EngineHandle();
  existing_ = false;
  loadedPcn_.clear();
  number_ = 0;
  // A negative number means that none could be generated. number_ was set to 0 before this call,
  // so it names no document if the method stops here.
  const int number = services_.nextNumber();
  if (number < 0) {
    services_.reportDatabaseError("Unable to generate a unique POC Number.");
    return false;
  }
  number_ = number;
  // The row is appended with its number and creation values in it, so no
  // index ever names a header row without its key.
  bool appended = false;
  {
    // Lives just for this block, so it covers the append but not the row lock that follows.
    RaisedLockAttempts raised(engine);
    try {
      header.AppendStart();
      header.ReplaceInteger("T_POCNUM", number);
      header.ReplaceString("T_LOC", "CL");
      header.ReplaceString("T_STATUS", std::string(kStatusUnprocessed));
      header.ReplaceString("T_SOURCE", "K");
      header.ReplaceString("T_MEDIA", "P");
      header.ReplaceString("T_PCNSEQ", std::string(kNewPcnSequence));
      header.ReplaceInteger("T_FRQRCNT", 0);
      header.ReplaceInteger("T_NARRCNT", 0);
      header.ReplaceBoolean("T_HAS486", false);
      header.ReplaceString("T_USERID", core_.SessionUserID);
      header.ReplaceDate("T_ADDDT", platform::delphi::Date());
      appended = services_.endHeaderAppend(header);
    } catch (const std::exception&) {
      appended = false;
    }
    if (!appended) {
      // The error text is taken first: code4errorCode with 0 returns the code and resets it, so
      // the reason would be lost after this. The second reset clears whatever the flush may add.
      const std::string text = EngineErrorText(engine, code4errorCode(engine, 0));
      header.FlushRecord();  // drops an append that did not end
      code4errorCode(engine, 0);
      services_.reportDatabaseError("POC append failed (append) ... Error = [" + text + "].");
      return false;
    }
  }
  const long recNo = header.RecNo();
  if (const int rc = services_.lockRow(header.DataHandle(), recNo); rc < 0) {
    const std::string text = EngineErrorText(engine, rc);
    code4errorCode(engine, 0);
    services_.reportDatabaseError("POC lock failed (append) ... rc = " + std::to_string(rc) + " [" + text + "].");
    return false;
  }
  FreqLines.Clear();
  NarrLines.Clear();
  // AppendLineRow refuses an index beyond the list's size, so the entry at index 0 has to exist
  // before the first rows are appended.
  FreqLines.Cover(0);
  NarrLines.Cover(0);
  return AppendLineRow(PocLineKind::FreqDur, 0, "append") && AppendLineRow(PocLineKind::Narrative, 0, "append");
}

bool PlanOfCareDocument::AppendLineRow(PocLineKind kind, int index, std::string_view when) {
  const bool freq = kind == PocLineKind::FreqDur;
  if (index < 0 || index >= (freq ? FreqLines.size() : NarrLines.size()) || index >= kMaxPocLines) return false;
  std::int32_t& entryRecNo = freq ? FreqLines[index].RecNo : NarrLines[index].RecNo;
  if (entryRecNo != 0) return true;
  const LineWords& w = wordsOf(kind);
  dbaccess::TCBTable& table = lineTable(kind);
  const CODE4 engine = table.EngineHandle();
  const std::int32_t number = number_;
  const int line = index + 1;
  // Fills both key fields while the new record is being built, so that the row does not enter the
  // table without its keys.
  const auto keys = [&w, number, line](DATA4 d) {
    return f4assignLong(d4field(d, w.numberField), number) == 0 && f4assignLong(d4field(d, w.lineField), line) == 0;
  };
  const std::int32_t recNo = services_.appendLineRow(table, keys);
  if (recNo == 0) {
    code4errorCode(engine, 0);
    services_.reportDatabaseError(w.appendFailed);
    return false;
  }
  table.Go(recNo);
  if (const int rc = services_.lockRow(table.DataHandle(), recNo); rc < 0) {
    const std::string text = EngineErrorText(engine, rc);
    code4errorCode(engine, 0);
    services_.reportDatabaseError(std::string(w.lockFailed) + " (" + std::string(when) + ") ... rc = " +
                                  std::to_string(rc) + " [" + text + "].");
    return false;
  }
  table.Flush();
  // Set last, so an entry gets its RecNo only after its row has been appended, locked and flushed.
  // The other methods take RecNo 0 to mean "no row".
  entryRecNo = recNo;
  return true;
}

bool PlanOfCareDocument::lockCurrentRow(dbaccess::TCBTable& table, std::string_view lockText) {
  return LockDocumentRow(table, services_.lockRow, lockText, "update", services_.reportDatabaseError);
}

int PocLineWindow::Clamp(int wanted) const {
  // The highest top leaves a full window above the line limit. If the window has more rows than
  // there can be lines, the difference is negative and the next line makes it 0.
  if (wanted + rows > kMaxPocLines) wanted = kMaxPocLines - rows;
  return wanted < 0 ? 0 : wanted;
}

// Returns the new top without changing the window; ShowLines applies it. With top 3 and 5 rows,
// PageUp gives max(0, -2) = 0 and PageDown gives Clamp(8).
int PocLineWindow::Step(LineStep step) const {
  switch (step) {
    case LineStep::Up: return top > 0 ? top - 1 : top;
    case LineStep::PageUp: return top > 0 ? std::max(0, top - rows) : top;
    case LineStep::Down: return Clamp(top + 1);
    case LineStep::PageDown: return Clamp(top + rows);
  }
  return top;
}

void PlanOfCareDocument::ShowLines(PocLineKind kind, PocLineWindow& window, int top) {
  window.top = window.Clamp(top);
  // Index of the last visible line: top 4 with 5 rows gives 8. Covering it creates the entries, so
  // every visible row has one, even where no table row exists yet.
  const int last = window.top + window.rows - 1;
  if (kind == PocLineKind::FreqDur)
    FreqLines.Cover(last);
  else
    NarrLines.Cover(last);
}

template <class Lines, class Read>
bool PlanOfCareDocument::loadLines(PocLineKind kind, Lines& lines, Read read) {
  const LineWords& w = wordsOf(kind);
  dbaccess::TCBTable& t = lineTable(kind);
  t.SetTag(w.tag);
  const std::string key = std::to_string(number_);
  // The same key at both ends limits the walk to the rows of this document.
  t.SetScope(key, key);
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    const int line = t.FieldAsInteger(w.lineField);
    // The line number becomes an index below, so one outside 1 to kMaxPocLines ends the load with
    // a message before any entry is touched.
    if (line < 1 || line > kMaxPocLines) {
      services_.reportDatabaseError(std::string("An invalid POC ") + w.noun + " line number has been found. [POC: " +
                                    std::to_string(number_) + " ; Line: " + std::to_string(line) + "].");
      return false;
    }
    lines.Cover(line - 1);
    auto& entry = lines[line - 1];
    entry.Clear();
    entry.RecNo = t.RecNo();
    read(t, entry);
    // Rows are locked as they are read. A failed lock ends the load, and the entries read so far
    // stay in the list.
    if (!lockCurrentRow(t, w.lockFailed)) return false;
  }
  return true;
}

bool PlanOfCareDocument::LoadPlanOfCare(std::int32_t number) {
  dbaccess::TCBTable& h = *tables_.header;
  h.SetTag("T_POCNUM");
  if (!h.Seek(std::to_string(number))) {
    services_.reportDatabaseError("Unable to locate POC record [" + std::to_string(number) + "].");
    return false;
  }
  SetLoaded(number, h.FieldAsString("T_PCN"));
  FreqLines.Clear();
  NarrLines.Clear();
  // Narratives are not read when the Freq/Dur lines fail. The lists are still extended below, so a
  // caller that got false can show them.
  const bool loaded = loadLines(PocLineKind::FreqDur, FreqLines, ReadFreqDurRow) &&
                      loadLines(PocLineKind::Narrative, NarrLines, ReadNarrativeRow);
  // The windows show from the first lines: at least their entries exist.
  FreqLines.Cover(kFreqDurGrowth - 1);
  NarrLines.Cover(kNarrativeGrowth - 1);
  return loaded;
}

bool PlanOfCareDocument::DeleteLine(PocLineKind kind, int index) {
  const bool freq = kind == PocLineKind::FreqDur;
  const int size = freq ? FreqLines.size() : NarrLines.size();
  if (index < 0 || index >= size) return false;
  const std::int32_t recNo = freq ? FreqLines[index].RecNo : NarrLines[index].RecNo;
  if (recNo == 0) return false;
  const LineWords& w = wordsOf(kind);
  dbaccess::TCBTable& t = lineTable(kind);
  {
    KeptPosition kept(t);
    t.SetTag(w.tag);
    const std::string key = std::to_string(number_);
    t.SetScope(key, key);
    t.Go(recNo);
    // If the row is already gone or no longer belongs to this document, the table is left alone
    // and just the entries move up.
    if (t.ValidRecord() && !t.OutOfScope()) {
      if (!lockCurrentRow(t, w.lockFailed)) return false;
      t.Delete();
      t.FlushRecord();
      if (!claims::framework::RenumberClaimRows(t, w.tag, number_, w.lineField, index + 1)) {
        services_.reportDatabaseError(std::string(w.lockFailed) + " (update) ... rc = " + std::to_string(e4lock) +
                                      " [" + EngineErrorText(t.EngineHandle(), e4lock) + "].");
        return false;
      }
    }
  }
  // Every later entry moves up, gaps included, so that each entry keeps
  // index = line number - 1 with the rows just renumbered.
  const auto shift = [index](auto& lines) {
    for (int i = index; i + 1 < lines.size(); ++i) lines[i] = std::move(lines[i + 1]);
    // The last entry has been moved from, or was itself the deleted one, so it is emptied. The
    // list keeps its size.
    lines[lines.size() - 1].Clear();
  };
  if (freq)
    shift(FreqLines);
  else
    shift(NarrLines);
  return true;
}

// Narratives are stored only if the Freq/Dur lines succeeded. What was written before a failure
// stays written.
bool PlanOfCareDocument::StoreLines() { return storeFreqDurLines() && storeNarrativeLines(); }

// Works in passes that depend on each other: write changed entries and delete empty ones, number
// the remaining rows, pack the codes inside every row, then read the rows back into the entries.
bool PlanOfCareDocument::storeFreqDurLines() {
  dbaccess::TCBTable& t = *tables_.freqDur;
  KeptPosition kept(t);
  // Entries keyed since their last store, then the empty ones dropped.
  for (TPocFreqDurRecord& e : FreqLines) {
    if (e.RecNo == 0) continue;
    t.Go(e.RecNo);
    if (!lockCurrentRow(t, kFreqWords.lockFailed)) return false;
    // An entry without data loses its row whether or not it was changed. Clear also drops its
    // RecNo, so the later passes skip it.
    if (!e.HoldsData()) {
      t.Delete();
      t.FlushRecord();
      e.Clear();
      continue;
    }
    if (e.Changed) {
      WriteFreqDurRow(t, e);
      t.FlushRecord();
      e.Changed = false;
    }
  }
  int line = 0;
  for (TPocFreqDurRecord& e : FreqLines) {
    if (e.RecNo == 0) continue;
    ++line;
    t.Go(e.RecNo);
    if (t.FieldAsInteger("TF_LINE") != line) {
      t.ReplaceInteger("TF_LINE", line);
      t.FlushRecord();
    }
  }
  // Every row of the document: codes packed, treatments sorted.
  t.SetTag(kFreqWords.tag);
  const std::string key = std::to_string(number_);
  t.SetScope(key, key);
  for (t.GoTop(); !t.Eof(); t.Skip(1)) {
    if (!lockCurrentRow(t, kFreqWords.lockFailed)) return false;
    std::vector<std::string> freq;
    for (int n = 1; n <= kFreqDurCodeCount; ++n) {
      std::string c = Trim(t.FieldAsString(FreqDurFieldName(n)));
      if (!c.empty()) freq.push_back(std::move(c));
    }
    // Slots past the packed codes are blanked, or the moved codes would appear twice: "A", "", "B"
    // becomes "A", "B", "".
    for (int n = 1; n <= kFreqDurCodeCount; ++n)
      ReplaceTextIfChanged(t, FreqDurFieldName(n), n <= static_cast<int>(freq.size()) ? freq[n - 1] : "");
    std::vector<std::string> treat;
    for (int n = 1; n <= kTreatCodeCount; ++n) treat.push_back(t.FieldAsString(TreatCodeFieldName(n)));
    treat = SortedTreatmentCodes(treat);
    for (int n = 1; n <= kTreatCodeCount; ++n)
      ReplaceTextIfChanged(t, TreatCodeFieldName(n), n <= static_cast<int>(treat.size()) ? treat[n - 1] : "");
    t.FlushRecord();
  }
  // The packing changed the table and not the entries, so they are read again; otherwise memory
  // would still show the old slots.
  for (TPocFreqDurRecord& e : FreqLines) {
    if (e.RecNo == 0) continue;
    t.Go(e.RecNo);
    ReadFreqDurRow(t, e);
  }
  FreqLines.CompactRows();
  return true;
}

// Unlike Freq/Dur lines, which keep their order, narratives are put in order of form, block and
// previous line number, and both the rows and the entries follow that order.
bool PlanOfCareDocument::storeNarrativeLines() {
  dbaccess::TCBTable& t = *tables_.narrative;
  KeptPosition kept(t);
  struct Ordered {
    std::string key;
    // A copy, because NarrLines is overwritten in the new order further down while the remaining
    // entries are still needed.
    TPocNarrativeRecord entry;
  };
  std::vector<Ordered> rows;
  for (TPocNarrativeRecord& e : NarrLines) {
    if (e.RecNo == 0) continue;
    t.Go(e.RecNo);
    if (!lockCurrentRow(t, kNarrWords.lockFailed)) return false;
    if (!e.HoldsData()) {
      t.Delete();
      t.FlushRecord();
      e.Clear();
      continue;
    }
    if (e.Changed) {
      WriteNarrativeRow(t, e);
      t.FlushRecord();
      e.Changed = false;
    }
    rows.push_back({NarrativeOrderKey(t.FieldAsString("TN_NARFRM"), t.FieldAsString("TN_NARID"),
                                      t.FieldAsInteger("TN_LINE")),
                    e});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Ordered& a, const Ordered& b) {
    return common::CompareTextAscii(a.key, b.key) < 0;
  });
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    t.Go(rows[i].entry.RecNo);
    if (t.FieldAsInteger("TN_LINE") != line) {
      t.ReplaceInteger("TN_LINE", line);
      t.FlushRecord();
    }
  }
  // The sorted entries take the first places, so index + 1 is again the line number. The places
  // after them are cleared, or they would still refer to rows that now stand elsewhere or were
  // deleted.
  for (int i = 0; i < NarrLines.size(); ++i) {
    if (i < static_cast<int>(rows.size()))
      NarrLines[i] = std::move(rows[static_cast<std::size_t>(i)].entry);
    else
      NarrLines[i].Clear();
  }
  return true;
}

// Closes gaps in the header's numbered fields, working on the header's current record. A diagnosis
// moves together with its date, type and indicator; the other groups are plain codes.
void PlanOfCareDocument::PackHeader() {
  dbaccess::TCBTable& h = *tables_.header;
  const auto n = [](const char* prefix, int slot) { return prefix + std::to_string(slot + 1); };
  // The code-set indicators travel with their codes: an indicator left
  // behind would have the edits check a moved code against the wrong set.
  std::string indicators = common::PadToWidth(h.FieldAsString("T_ODIAGVS"), 4).substr(0, 4);
  bool indicatorsMoved = false;
  packUpwards(
      4, [&](int slot) { return !h.FieldAsString(n("T_ODIAGCD", slot)).empty(); },
      [&](int from, int to) {
        h.ReplaceString(n("T_ODIAGCD", to), h.FieldAsString(n("T_ODIAGCD", from)));
        h.ReplaceDate(n("T_ODIAGDT", to), h.FieldAsDate(n("T_ODIAGDT", from)));
        h.ReplaceString(n("T_ODIAGTP", to), h.FieldAsString(n("T_ODIAGTP", from)));
        h.ReplaceString(n("T_ODIAGCD", from), "");
        h.ReplaceDate(n("T_ODIAGDT", from), 0);
        h.ReplaceString(n("T_ODIAGTP", from), "");
        indicators[static_cast<std::size_t>(to)] = indicators[static_cast<std::size_t>(from)];
        indicators[static_cast<std::size_t>(from)] = ' ';
        indicatorsMoved = true;
      });
  // With codes in slots 1 and 3, the indicators "X Y " become "XY  " and are stored as "XY". If
  // nothing moved, the field is left as it was.
  if (indicatorsMoved) h.ReplaceString("T_ODIAGVS", std::string(TrimRightView(indicators)));
  const auto group = [&h](const char* prefix, int count) {
    const auto name = [prefix](int slot) {
      char text[16];
      // These field names have a two-digit slot number, such as T_FNLMT01 to T_FNLMT10, unlike the
      // diagnosis fields above.
      std::snprintf(text, sizeof text, "%s%02d", prefix, slot + 1);
      return std::string(text);
    };
    packUpwards(
        count, [&](int slot) { return !h.FieldAsString(name(slot)).empty(); },
        [&](int from, int to) {
          h.ReplaceString(name(to), h.FieldAsString(name(from)));
          h.ReplaceString(name(from), "");
        });
  };
  group("T_FNLMT", 10);
  group("T_ACTPR", 10);
  group("T_MSTAT", 5);
}

// Sets the header's closing values from the edit errors and the lines in memory, so the lines and
// the error list must be final before it is called.
bool PlanOfCareDocument::SaveHeader(const edits::TEditValidationList& errors) {
  dbaccess::TCBTable& h = *tables_.header;
  // A new document already got its user and entry date in CreatePlanOfCare, so it receives no
  // change date here.
  if (existing_) {
    h.ReplaceString("T_USERID", core_.SessionUserID);
    h.ReplaceDate("T_CHGDT", platform::delphi::Date());
  }
  h.ReplaceString("T_STATUS", std::string(PlanOfCareStatus(errors)));
  h.ReplaceInteger("T_FRQRCNT", FreqLines.CountHoldingData());
  h.ReplaceInteger("T_NARRCNT", NarrLines.CountHoldingData());
  // With the setting off, the memo is not touched and keeps whatever text it held before.
  if (core_.settings.SaveEditErrorsWithPoc) h.ReplaceMemo("T_ERRORS", PlanOfCareErrorText(errors));
  // The sequence comes last and decides the result: on false, the fields above have already been
  // replaced in the header.
  return assignPcnSequence();
}

bool PlanOfCareDocument::assignPcnSequence() {
  // For a document made by CreatePlanOfCare the loaded PCN is empty. Problems here go to
  // showError, not to the database error report.
  return StorePcnSequence(*tables_.header, services_.sequenceTable, "T_PCN", loadedPcn_, services_.sequenceLock,
                          services_.showError);
}

}  // namespace attachments::plan_of_care
