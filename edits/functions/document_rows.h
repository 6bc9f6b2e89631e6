// The undeleted rows of one document in a table an entry form has published,
// read through a read-only clone on the document's numeric key tag; the
// form's own handle keeps its record and tag.
#pragma once

#include <string_view>
#include <type_traits>

#include <cstdio>
#include <string>

#include "common/text_util.h"
#include "edits/document_handles.h"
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
void WalkDocumentRows(DATA4 d, const char* tag, const char* keyField, double number, Visit&& visit) {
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

template <class Visit>
void ForEachDocumentRow(std::string_view alias, const char* tag, const char* keyField, double number, Visit&& visit) {
  ReadOnlyClone clone(RequireDocumentTable(alias));
  WalkDocumentRows(clone.get(), tag, keyField, number, visit);
}

// The same through the table's kept reading copy, for a visit that reads
// only the row it is given (nothing it calls may walk the table again): the
// line counts are asked for line after line.
template <class Visit>
void ForEachDocumentRowKeptCopy(std::string_view alias, const char* tag, const char* keyField, double number,
                                Visit&& visit) {
  RequireDocumentTable(alias);
  const DATA4 d = DocumentTableReadingClone(alias);
  if (d == 0) AbortEditFunction();
  WalkDocumentRows(d, tag, keyField, number, visit);
}

// Calls visit(row) for each undeleted row of the claim and type on a tag of
// "STR(claim,10)+type"; visit answers false to stop.
template <class Visit>
void ForEachTypedDocumentRow(std::string_view alias, const char* tag, const char* claimField, const char* typeField,
                             int claim, std::string_view type, Visit&& visit) {
  ReadOnlyClone clone(RequireDocumentTable(alias));
  const DATA4 d = clone.get();
  const TAG4 t = d4tag(d, tag);
  if (t == 0) AbortEditFunction();
  d4tagSelect(d, t);
  EnsureTableTop(d);
  const FIELD4 claimF = FieldOf(d, claimField), typeF = FieldOf(d, typeField);
  if (claimF == 0 || typeF == 0) AbortEditFunction();
  char number[16];
  std::snprintf(number, sizeof number, "%10.10s", std::to_string(claim).c_str());
  const std::string key = number + std::string(type);
  for (int rc = d4seek(d, key.c_str()); rc == 0 && !d4eof(d); d4skip(d, 1)) {
    if (f4long(claimF) != claim || common::TrimView(f4str(typeF)) != type) break;
    if (d4deleted(d)) continue;
    if (!visit(d)) return;
  }
}

// Whether the record is a row of the table of that alias.
bool RecordIsTable(DATA4 record, std::string_view alias);
// The row the form's table of the alias stands on: the record itself when it
// belongs to that table, else the published handle (the call aborts when no
// form holds it). Only read, never moved.
DATA4 StandingRow(const EditCall& call, std::string_view alias);

// True when a field of the row holds data: non-blank text or date, a
// non-zero number.
bool FieldHoldsData(DATA4 row, const char* name);

inline int ClaimNumberOf(const EditCall& call, bool institutional) {
  return static_cast<int>(EvalArgumentNumber(call.Record, institutional ? "BCCLAIM->CLAIM" : "BSCLAIM->CLAIM"));
}

// Calls visit(code, amount) for each code of the kind (C, O, S, V) on the
// institutional claim, from the codes cache or the form's codes table; visit
// answers false to stop.
template <class Visit>
void ForEachClaimCode(const EditCall& call, char kind, Visit&& visit) {
  const ClaimEditSession& session = claimEditSession();
  if (session.Active && session.CodesLoaded) {
    for (const auto& [key, code] : session.Codes)
      if (!code.Type.empty() && code.Type[0] == kind && !visit(std::string_view(code.Code), code.Amount)) return;
    return;
  }
  FIELD4 codeField = 0, amountField = 0;
  ForEachTypedDocumentRow("BCCCODES", "CODETYPE", "CD_CLAIM", "CD_TYPE", ClaimNumberOf(call, true),
                          std::string_view(&kind, 1), [&](DATA4 d) {
                            if (codeField == 0 && ((codeField = FieldOf(d, "CD_CODE")) == 0 ||
                                                   (amountField = FieldOf(d, "CD_AMOUNT")) == 0))
                              AbortEditFunction();
                            return static_cast<bool>(visit(common::TrimView(f4str(codeField)), f4double(amountField)));
                          });
}

}  // namespace edits
