// The record harness with what the claim data and line writers read: claim
// codes, line rows, and the lines' supplemental names, IDs and notes, as
// lists instead of tables.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "libs/instprepare/claim_line_source.h"
#include "libs/instprepare/tests/record_harness.h"

namespace instprepare::testing {

class ListLineSource : public ClaimLineSource {
 public:
  const std::vector<ClaimCodeRow>& Codes(char type) const override {
    static const std::vector<ClaimCodeRow> kNone;
    const auto it = codes.find(type);
    return it == codes.end() ? kNone : it->second;
  }
  const FieldSource* Line(int line) const override {
    return line >= 1 && static_cast<std::size_t>(line) < lines.size() ? &lines[static_cast<std::size_t>(line)]
                                                                       : nullptr;
  }
  bool NamesOpen() const override { return namesOpen; }
  bool IdsOpen() const override { return idsOpen; }
  bool NotesOpen() const override { return notesOpen; }
  bool LineName(std::string_view type, int line, prepcore::TRecNameInfoLiteRecord& name) const override {
    const auto it = names.find({std::string(type), line});
    if (it == names.end()) return false;
    name = it->second;
    return true;
  }
  void LineIds(int line, prepcore::RecIdList& out) const override {
    if (const auto it = ids.find(line); it != ids.end()) out = it->second;
  }
  void LineNotes(int line, prepcore::RecReferenceList& out) const override {
    if (const auto it = notes.find(line); it != notes.end()) out = it->second;
  }

  std::map<char, std::vector<ClaimCodeRow>> codes;
  std::vector<MapFieldSource> lines{1};  // from line 1
  bool namesOpen = false, idsOpen = false, notesOpen = false;
  std::map<std::pair<std::string, int>, prepcore::TRecNameInfoLiteRecord> names;
  std::map<int, prepcore::RecIdList> ids;
  std::map<int, prepcore::RecReferenceList> notes;
};

// A line row with every BCLINES field, blank unless given.
inline FieldMap LineRow(const FieldMap& given) {
  FieldMap row;
  for (const char* f : {"L_REVCD", "L_HCPCS", "L_PROCTYP", "L_MOD1", "L_MOD2", "L_MOD3", "L_MOD4", "L_RATE",
                        "L_SERVDATE", "L_SERVTHRU", "L_ASSESSDT", "L_UNITS", "L_UNITSTYP", "L_TOTCHGS", "L_NCOVCHGS",
                        "L_FL49", "L_NDCODE", "L_NDCCOST", "L_NDUNITS", "L_NDUNTYP", "L_SCRPTNO", "L_SCRPTTYP",
                        "L_PROCDSC", "L_LNREF", "L_SERVTAX", "L_FACTAX"})
    row[f] = "";
  for (const auto& [k, v] : given) row[k] = v;
  return row;
}

struct LineHarness : RecordHarness {
  LineHarness() {
    Claim({{"C_SERVFROM", "20100301"}, {"C_SERVTHRU", "20100305"}, {"C_FL31", ""}, {"C_DRG", ""}});
    run.claim.CobIndicator = false;
  }

  // The next line, totalled as the claim load totals it.
  int AddLine(const FieldMap& fields, bool accommodation = false) {
    const int n = static_cast<int>(source.lines.size());
    const FieldMap row = LineRow(fields);
    source.lines.emplace_back(std::map<std::string, std::string, std::less<>>(row.begin(), row.end()));
    ClaimLine& line = run.claim.Line(n);
    line.RecNo = n;
    line.Accommodation = accommodation;
    const MapFieldSource& r = source.lines.back();
    run.claim.TotalCharges += r.Number("L_TOTCHGS");
    run.claim.NonCoveredCharges += r.Number("L_NCOVCHGS");
    run.claim.TotalUnits += r.Number("L_UNITS");
    return n;
  }
  void Code(char type, std::string code, std::string date = "", std::string date2 = "", double amount = 0) {
    source.codes[type].push_back({std::move(code), std::move(date), std::move(date2), amount});
  }

  // The records of the type, in order.
  std::vector<std::string> All(std::string_view type) const {
    std::vector<std::string> out;
    for (const std::string& r : records)
      if (r.rfind(type, 0) == 0) out.push_back(r);
    return out;
  }
  // A field of the record by the layout of `id` in this run's kind and record version.
  std::string At(const std::string& record, std::string_view id, const std::string& name) const {
    return prepcore::testing::FieldValue(Layout(id), record, name);
  }
  // The revenue line records of version 50 have layouts of their own.
  const RecordLayout& Layout(std::string_view id) const {
    const bool own = run.RecordVersionCode == "50" && (id == "50" || id == "60" || id == "61");
    return LayoutOf(own ? std::string(id) + "v50" : std::string(id), Kind());
  }

  ListLineSource source;
};

}  // namespace instprepare::testing
