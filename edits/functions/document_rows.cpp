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
  return rc == 0 && !d4eof(clone);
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
