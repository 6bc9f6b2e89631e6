/*
 * Finds published document tables by alias, positions a clone on a document's first row and tests
 * whether a row's field holds data. A missing table or tag aborts the call; a missing row or field
 * only answers false.
 */
#include "edits/functions/document_rows.h"

#include "common/text_util.h"
#include "edits/document_handles.h"

namespace edits {

DATA4 RequireDocumentTable(std::string_view alias) {
  const DATA4 handle = DocumentTableHandle(alias);
  if (handle == 0) AbortEditFunction();
  return handle;
}

bool SeekDocumentRows(DATA4 clone, const char* tag, double number) {
  const TAG4 t = d4tag(clone, tag);
  if (t == 0) AbortEditFunction();
  d4tagSelect(clone, t);
  const int rc = d4seekDouble(clone, number);
  // The seek gives 0 only for an exact key, so landing on the next higher one counts as no row.
  return rc == 0 && !d4eof(clone);
}

bool RecordIsTable(DATA4 record, std::string_view alias) {
  const char* name = record != 0 ? d4alias(record) : nullptr;
  return name != nullptr && common::CompareTextAscii(name, alias) == 0;
}

DATA4 StandingRow(const EditCall& call, std::string_view alias) {
  return RecordIsTable(call.Record, alias) ? call.Record : RequireDocumentTable(alias);
}

bool FieldHoldsData(DATA4 row, const char* name) {
  const FIELD4 f = FieldOf(row, name);
  if (f == 0) return false;
  switch (f4type(f)) {
    case 'N':
    case 'F':
      return f4double(f) != 0;
    default: {
      const char* text = f4str(f);
      return text != nullptr && !common::TrimView(text).empty();
    }
  }
}

}  // namespace edits
