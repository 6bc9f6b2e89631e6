/*
 * Walks a flat file record by record through a state machine and gathers problems as text instead
 * of stopping at the first one. CheckProfessionalFile feeds one Checker, which measures a record
 * against its layout and then picks a handler by record ID. Opening records reset the counters of
 * their level; trailers compare their own fields with those counters and pass sums upward, from
 * claim to batch to section. Records must therefore arrive in file order, with End called once
 * after the last.
 */
#include "libs/prepcore/testing/professional_file_check.h"

#include <cmath>
#include <map>
#include <set>

namespace prepcore::testing {

namespace {

// Returns null where RecordLayoutOf would fail the test, so the caller can list the ID as
// unchecked. The pointer stays valid because AllRecordLayouts returns a static table.
const RecordLayout* layoutOf(std::string_view id, OutputKind kind) {
  for (const auto& layout : AllRecordLayouts())
    if (layout.recordId == id && layout.kind == kind) return &layout;
  return nullptr;
}

// The five-character IDs are tried first: cut to three, AA101 would become AA1 and miss its branch
// in Record. A short record yields what it has, an empty one an empty ID.
std::string recordIdOf(std::string_view record) {
  for (std::string_view five : {"AA101", "AA102", "JAN00"})
    if (record.substr(0, 5) == five) return std::string(five);
  return std::string(record.substr(0, 3));
}

long number(std::string_view text) { return ParseFlatCount(text); }

std::string field(std::string_view record, int position, int length) { return FlatField(record, position, length); }

// The claim group a counted record belongs to; 0 for a record in no count.
char countedGroup(const std::string& id) {
  // DC and FC records must leave before the first-letter rule, which would count them under D and
  // F. JA6, JAM and JAN00 count under F despite their letter; any other J record ends at 0.
  if (id.rfind("DC", 0) == 0 || id.rfind("FC", 0) == 0 || id == "JAL") return 0;
  if (id == "JA6" || id == "JAM" || id == "JAN00") return 'F';
  const char g = id[0];
  return std::string_view("CDEFGH").find(g) != std::string_view::npos ? g : 0;
}

struct Totals {
  long lines = 0, records = 0, claims = 0, batches = 0;
  double charges = 0;
};

class Checker {
 public:
  explicit Checker(OutputKind kind) : kind_(kind) {}

  void Record(const std::string& record) {
    ++result.records;
    const std::string id = recordIdOf(record);
    // Set before any check, since error() puts it in front of its message; End reports with the
    // last record's text.
    where_ = "record " + std::to_string(result.records) + " (" + id + ")";
    if (const RecordLayout* layout = layoutOf(id, kind_)) {
      if (static_cast<int>(record.size()) != layout->length)
        error("is " + std::to_string(record.size()) + " characters long, its layout " +
              std::to_string(layout->length));
    } else if (seenUnchecked_.insert(id).second) {
      // An ID without a layout for this output kind is listed once and is no error; the hierarchy
      // checks below still apply to it.
      result.unchecked.push_back(id);
    }
    if (id == "AA0") return section();
    if (id == "AA101" || id == "AA102") return expect(state_ == State::SectionHead, "outside a section head");
    if (id == "BA0") return batch(record);
    if (id == "BA1") {
      expect(state_ == State::BatchHead && !batchProvider_, "not right after BA0");
      batchProvider_ = true;
      ++batchRecords_;
      return;
    }
    // BA2 is checked for its place only and adds nothing to batchRecords_, so the record count
    // compared at YA0 leaves it out.
    if (id == "BA2") return expect(state_ == State::BatchHead && batchProvider_, "not right after BA1");
    // A CA0 while a claim is open goes on to inClaim instead, where it counts in group C and is
    // out of order once a D or E record or a line has come.
    if (id == "CA0" && state_ != State::Claim) return claim(record);
    if (id == "XA0") return claimTrailer(record);
    if (id == "YA0") return batchTrailer(record);
    if (id == "ZA0") return sectionTrailer(record);
    inClaim(id, record);
  }

  void End() {
    if (state_ != State::None) error("the file ends inside a section");
  }

  FileCheck result;

 private:
  // InBatch follows an XA0, where a CA0 or the YA0 may come next; AfterBatch follows a YA0, where
  // a BA0 or the ZA0 may.
  enum class State { None, SectionHead, BatchHead, InBatch, Claim, AfterBatch };

  void error(const std::string& what) { result.errors.push_back(where_ + ": " + what); }
  void expect(bool ok, const std::string& what) {
    if (!ok) error(what);
  }

  void section() {
    // A misplaced AA0 is reported but still opens a section, so the records after it are judged
    // against fresh totals.
    expect(state_ == State::None, "a section opens inside another");
    state_ = State::SectionHead;
    section_ = {};
    ++result.sections;
  }

  void batch(const std::string& record) {
    expect(state_ == State::SectionHead || state_ == State::AfterBatch, "a batch opens outside a section");
    state_ = State::BatchHead;
    batch_ = {};
    batchHead_ = field(record, 4, 43);
    batchProvider_ = false;
    batchRecords_ = 1;
    ++result.batches;
  }

  void claim(const std::string&) {
    expect(state_ == State::BatchHead || state_ == State::InBatch, "a claim opens outside a batch");
    state_ = State::Claim;
    groups_.clear();
    lastGroup_ = 'C';
    inLines_ = false;
    claimLines_ = 0;
    claimCharges_ = 0;
    ++groups_['C'];
    ++result.claims;
  }

  void inClaim(const std::string& id, const std::string& record) {
    if (state_ != State::Claim) return error("outside a claim");
    const char g = id[0];
    if (id == "FA0") {
      inLines_ = true;
      ++claimLines_;
      // In NSF output this is L_CHARGES of the FA0 layout, position 71, length 7; the ANSI amount
      // lies in the extension beyond position 320.
      claimCharges_ += kind_ == OutputKind::Ansi ? ParseFlatAmount(field(record, 566, 9))
                                                 : ParseFlatAmount(field(record, 71, 7));
    } else if (std::string_view("FGHJ").find(g) != std::string_view::npos) {
      expect(inLines_, "a line record before the line's FA0");
    } else if (std::string_view("CDE").find(g) != std::string_view::npos) {
      // Groups may repeat or move forward but not back, and none may follow the first FA0: a DA0
      // after an EA0 fails because 'D' is less than 'E'.
      expect(!inLines_ && g >= lastGroup_, "out of the claim's group order");
      lastGroup_ = g;
    } else {
      error("is no record of a claim");
    }
    // Runs even after an error above, so a misplaced record still counts toward the totals
    // expected at XA0.
    if (const char counted = countedGroup(id)) ++groups_[counted];
  }

  void claimTrailer(const std::string& record) {
    if (state_ != State::Claim) return error("closes no claim");
    long total = 0;
    int at = 23;
    for (char g : std::string_view("CDEFGH")) {
      // The count field has two digits, so 104 records of a group are expected as 04. A group the
      // claim lacks reads as 0 from the map.
      const long want = groups_[g] % 100;
      if (number(field(record, at, 2)) != want)
        error(std::string("group ") + g + " count " + field(record, at, 2) + ", the claim has " + std::to_string(groups_[g]));
      total += groups_[g];
      at += 2;
    }
    if (number(field(record, 35, 3)) != total % 1000)
      error("record total " + field(record, 35, 3) + ", the claim has " + std::to_string(total));
    const double charges = kind_ == OutputKind::Ansi ? ParseFlatAmount(field(record, 321, 10))
                                                     : ParseFlatAmount(field(record, 78, 7));
    if (std::fabs(charges - claimCharges_) > 0.005)
      error("total charges " + std::to_string(charges) + ", the lines sum to " + std::to_string(claimCharges_));
    batch_.lines += claimLines_;
    // The extra one is the XA0 itself: CA0, DA0 and FA0 make a total of 3, and the batch gains 4
    // records.
    batch_.records += total + 1;
    batch_.claims += 1;
    // Takes the trailer's amount, not the line sum, so a wrong XA0 is reported here and does not
    // show up again as a difference at YA0.
    batch_.charges += charges;
    state_ = State::InBatch;
  }

  void batchTrailer(const std::string& record) {
    // BatchHead is accepted too, so a batch without claims may close; its service lines and claims
    // are then expected to be 0.
    if (state_ != State::InBatch && state_ != State::BatchHead) return error("closes no batch");
    // Adds the batch's own records: with BA0, BA1 and this YA0 that is 3, so a single claim of 4
    // records gives 7.
    batch_.records += batchRecords_ + 1;
    if (field(record, 4, 43) != batchHead_) error("positions 4 to 46 differ from the batch's BA0");
    const auto check = [&](const char* what, int position, long want) {
      if (number(field(record, position, 7)) != want)
        error(std::string(what) + " " + field(record, position, 7) + ", recomputed " + std::to_string(want));
    };
    check("service lines", 47, batch_.lines);
    check("records", 54, batch_.records);
    check("claims", 61, batch_.claims);
    const double charges = ParseFlatAmount(field(record, 68, 9));
    if (std::fabs(charges - batch_.charges) > 0.005)
      error("total charges " + std::to_string(charges) + ", recomputed " + std::to_string(batch_.charges));
    section_.lines += batch_.lines;
    section_.records += batch_.records;
    section_.claims += batch_.claims;
    section_.charges += charges;
    ++section_.batches;
    state_ = State::AfterBatch;
  }

  void sectionTrailer(const std::string& record) {
    // An early return leaves the state as it was, so the section stays open and End or the next
    // AA0 reports that as well.
    if (state_ != State::AfterBatch) return error("closes no section, or a batch is still open");
    const auto check = [&](const char* what, int position, int width, long want) {
      if (number(field(record, position, width)) != want)
        error(std::string(what) + " " + field(record, position, width) + ", recomputed " + std::to_string(want));
    };
    check("service lines", 45, 7, section_.lines);
    check("records", 52, 7, section_.records);
    check("claims", 59, 7, section_.claims);
    check("batches", 66, 4, section_.batches);
    const double charges = ParseFlatAmount(field(record, 70, 11));
    if (std::fabs(charges - section_.charges) > 0.005)
      error("total charges " + std::to_string(charges) + ", recomputed " + std::to_string(section_.charges));
    state_ = State::None;
  }

  OutputKind kind_;
  State state_ = State::None;
  std::string where_;
  Totals batch_, section_;
  std::string batchHead_;
  bool batchProvider_ = false;
  long batchRecords_ = 0;
  std::map<char, long> groups_;
  char lastGroup_ = 'C';
  bool inLines_ = false;
  long claimLines_ = 0;
  double claimCharges_ = 0;
  std::set<std::string> seenUnchecked_;
};

}  // namespace

FileCheck CheckProfessionalFile(std::string_view file, OutputKind kind) {
  Checker checker(kind);
  ForEachFlatRecord(file, checker.result, [&](const std::string& record) { checker.Record(record); });
  checker.End();
  return checker.result;
}

}  // namespace prepcore::testing
