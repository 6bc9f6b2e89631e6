// The undeleted rows of one document in a table an entry form has published,
// read through a read-only clone on the document's numeric key tag; the
// form's own handle keeps its record and tag.
#pragma once

#include <string_view>
#include <type_traits>

#include "edits/edit_functions.h"
#include "edits/edit_session.h"
#include "edits/record_fields.h"

namespace edits {

// The published handle of the alias; aborts the call when no form holds it.
DATA4 RequireDocumentTable(std::string_view alias);

// Positions the clone on the first row of the number on the tag; false when
// there is none. Aborts when the tag is missing.
bool SeekDocumentRows(DATA4 clone, const char* tag, double number);

// Calls visit(row) for each undeleted row whose key field holds the number;
// a visit that answers false ends the walk.
template <class Visit>
void ForEachDocumentRow(std::string_view alias, const char* tag, const char* keyField, double number, Visit&& visit) {
  ReadOnlyClone clone(RequireDocumentTable(alias));
  const DATA4 d = clone.get();
  if (!SeekDocumentRows(d, tag, number)) return;
  const FIELD4 key = FieldOf(d, keyField);
  if (key == 0) AbortEditFunction();
  for (; !d4eof(d); d4skip(d, 1)) {
    if (f4double(key) != number) break;
    if (d4deleted(d)) continue;
    if constexpr (std::is_same_v<decltype(visit(d)), bool>) {
      if (!visit(d)) return;
    } else {
      visit(d);
    }
  }
}

// True when a field of the row holds data: non-blank text or date, a
// non-zero number.
bool FieldHoldsData(DATA4 row, const char* name);

}  // namespace edits
