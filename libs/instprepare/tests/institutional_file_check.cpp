/*
 * Checks a prepared institutional file without its input: it follows the order of the records and
 * recomputes the counts and sums that the trailers print. Each record gets an id, which selects
 * its layout and the step of a state machine that handles it. Totals climb from line slots to the
 * claim's 90, from there to the batch's 95 and on to the file group's 99, and are compared at each
 * level. The version read from the 01 record decides how the records after it are cut up, so
 * records must be given in file order. Faults are collected as text in the result and do not stop
 * the check.
 */
#include "libs/instprepare/tests/institutional_file_check.h"

#include <array>
#include <cmath>
#include <set>
#include <string>

namespace instprepare::testing {

namespace {

using prepcore::testing::FlatField;
using prepcore::testing::ParseFlatAmount;
using prepcore::testing::ParseFlatCount;

// Both id and output kind must be equal. Null means that there is no layout; the record's length
// is then not checked and its id is listed as unchecked.
const RecordLayout* layoutOf(std::string_view id, OutputKind kind) {
  for (const RecordLayout& layout : InstitutionalLayouts())
    if (layout.recordId == id && layout.kind == kind) return &layout;
  return nullptr;
}

// The claim count group of a record (0 to 6 for 20s to 80s), -1 for none.
int countGroup(const std::string& id) {
  // These ids lie in the counted tens but belong to no count. They may stand in a claim and still
  // add nothing to its 90 record.
  static const std::set<std::string> kNone{"26", "37", "38", "39", "81"};
  if (kNone.count(id) != 0 || id.rfind("90", 0) == 0 || id.rfind("91", 0) == 0) return -1;
  const int tens = id[0] - '0', units = id.size() > 1 ? id[1] - '0' : 0;
  // Ids outside the twenties to eighties have no group, such as 10 or 95. Otherwise the index is
  // the tens digit less two: 20 gives 0, 61 gives 4, 74 gives 5.
  if (tens < 2 || tens > 8) return -1;
  if ((tens == 5 || tens == 6) && id.size() == 2 && units >= 3) return -1;  // line extensions
  return tens - 2;
}

// Half a cent of tolerance absorbs the rounding of summed doubles. A NaN is near nothing, so an
// amount that could not be read is reported as a difference.
bool near(double a, double b) { return std::fabs(a - b) < 0.005; }

// Serves a batch and a file group alike, and each uses only some of the members. Here sections are
// the attachment sections of a batch, whereas FileCheck::sections counts file groups.
struct Sums {
  long claims = 0, attachments = 0, sections = 0, batches = 0, lines = 0;
  std::array<double, 4> amounts{};
};

// Takes the records in file order through Record() and then one call of End(). A handler that
// returns early on an error leaves state and sums as they were, so one fault can bring further
// messages after it.
class Checker {
 public:
  explicit Checker(OutputKind kind) : kind_(kind) {}

  void Record(const std::string& record) {
    ++result.records;
    // Counted before the record is handled, so the 99 record includes itself in the count it is
    // compared with.
    ++group_.lines;
    const std::string id = InstitutionalRecordId(record, version50_);
    where_ = "record " + std::to_string(result.records) + " (" + id + ")";
    if (const RecordLayout* layout = layoutOf(id, kind_)) {
      if (static_cast<int>(record.size()) != layout->length)
        error("is " + std::to_string(record.size()) + " characters long, its layout " +
              std::to_string(layout->length));
    } else if (seenUnchecked_.insert(id).second) {
      // Each id without a layout is listed once, however many records carry it.
      result.unchecked.push_back(id);
    }
    // Tested before the record is handed on, so whatever stands in the place of the 91 is named in
    // the message.
    if (continuationOwed_ && id.rfind("91", 0) != 0) error("the claim's 90 announces a 91 that does not follow");
    if (id == "01") return fileHeader(record);
    if (id == "0201" || id == "0202") return expect(state_ == State::FileHead, "outside a file header");
    if (id == "10") return batchHeader();
    if (id == "11") return expect(state_ == State::BatchHead && lastId_ == "10", "not right after its 10");
    if (id == "20" || id == "74") return open(id);
    if (id.rfind("90", 0) == 0) return claimTrailer(record);
    if (id.rfind("91", 0) == 0) return remarks();
    if (id == "95") return batchTrailer(record);
    if (id == "99") return fileTrailer(record);
    inClaim(id, record);
  }

  void End() {
    // Only a 99 record leads back to None, so a file cut off anywhere after its 01 is reported. An
    // empty file never leaves None.
    if (state_ != State::None) error("the file ends inside a file group");
  }

  FileCheck result;

 private:
  // The normal path is None, FileHead at 01, BatchHead at 10, Claim at 20 or Attachment at 74,
  // InBatch at 90, AfterBatch at 95. From InBatch another claim may open, and from AfterBatch
  // another batch, or the 99 leads back to None.
  enum class State { None, FileHead, BatchHead, InBatch, Claim, Attachment, AfterBatch };

  void error(const std::string& what) { result.errors.push_back(where_ + ": " + what); }
  // Notes the fault and lets the handler go on, unlike the handlers' own "return error", which
  // leaves the record unused.
  void expect(bool ok, const std::string& what) {
    if (!ok) error(what);
  }
  // NaN stands for a field the layout does not have. As it is near no amount, the comparison that
  // follows reports it.
  double amount(const std::string& record, const std::string& id, const std::string& name) {
    const RecordLayout* layout = layoutOf(id, kind_);
    const auto* f = layout != nullptr ? layout->Find(name) : nullptr;
    return f != nullptr ? ParseFlatAmount(FlatField(record, f->position, f->length)) : NAN;
  }
  // A missing field gives -1, which no recomputed count can equal.
  long count(const std::string& record, const std::string& id, const std::string& name) {
    const RecordLayout* layout = layoutOf(id, kind_);
    const auto* f = layout != nullptr ? layout->Find(name) : nullptr;
    return f != nullptr ? ParseFlatCount(FlatField(record, f->position, f->length)) : -1;
  }
  void checkCount(const char* what, long printed, long want) {
    if (printed != want)
      error(std::string(what) + " " + std::to_string(printed) + ", recomputed " + std::to_string(want));
  }
  void checkAmount(const std::string& what, double printed, double want) {
    if (!near(printed, want))
      error(what + " " + std::to_string(printed) + ", recomputed " + std::to_string(want));
  }

  void fileHeader(const std::string& record) {
    expect(state_ == State::None, "a file group opens inside another");
    state_ = State::FileHead;
    group_ = {};
    // Record() has already counted this 01, but the reset just wiped that out, so the count starts
    // at 1 and not at 0.
    group_.lines = 1;
    version50_ = FlatField(record, 190, 3) == "050";
    ++result.sections;
    lastId_ = "01";
  }

  void batchHeader() {
    expect(state_ == State::FileHead || state_ == State::AfterBatch, "a batch opens outside a file group");
    state_ = State::BatchHead;
    batch_ = {};
    ++result.batches;
    lastId_ = "10";
  }

  void open(const std::string& id) {
    expect(state_ == State::BatchHead || state_ == State::InBatch, "a claim opens outside a batch");
    state_ = id == "20" ? State::Claim : State::Attachment;
    // The counts, line sums and flags belong to one claim or attachment and must start empty, or
    // the next 90 would be compared with those of its predecessor too.
    groups_ = {};
    lastTens_ = 2;
    seen76L_ = seen76M_ = linesSeen_ = false;
    lineAmounts_ = {};
    // The opening record counts as well: a 20 in the first group, a 74 in that of the seventies.
    ++groups_[static_cast<std::size_t>(countGroup(id))];
    if (id == "20") {
      ++batch_.claims;
      ++result.claims;
    } else {
      ++batch_.attachments;
    }
    lastId_ = id;
  }

  void inClaim(const std::string& id, const std::string& record) {
    lastId_ = id;
    if (state_ == State::Attachment) {
      const bool part = id == "7501" || id == "7502" || id == "76L" || id == "76M" || id.rfind("77", 0) == 0;
      if (!part) return error("is no record of an attachment");
      // 7501 and 77A open a section each time, 76L and 76M only at their first record in the
      // attachment. Five 76L records therefore make one section, while all five count as records
      // of the seventies.
      if (id == "7501" || id == "77A" || (id == "76L" && !seen76L_) || (id == "76M" && !seen76M_)) ++batch_.sections;
      seen76L_ = seen76L_ || id == "76L";
      seen76M_ = seen76M_ || id == "76M";
      ++groups_[kCount70];
      return;
    }
    if (state_ != State::Claim) return error("outside a claim");
    const int tens = id[0] - '0';
    // Only the tens digit has to rise or stay equal: 40 after 34 is in order, 34 after 40 is not.
    // The order within the same ten is not checked.
    if (tens < lastTens_ || tens > 8 || id == "74" || id.rfind("75", 0) == 0 || id.rfind("76", 0) == 0 ||
        id.rfind("77", 0) == 0)
      return error("out of the claim's record order");
    lastTens_ = tens;
    if (const int g = countGroup(id); g >= 0) ++groups_[static_cast<std::size_t>(g)];
    if (id == "50" || id == "60" || id == "61") lineCharges(id, record);
  }

  // The charges of the record's line slots: accommodation lines (50) in
  // sums 1 and 2, the others in 3 and 4; the total line "0001" is none.
  void lineCharges(const std::string& id, const std::string& record) {
    if (record.size() < 192) return;  // a record without its slots
    const bool accommodation = id == "50";
    // Positions count from 1. In each of the four cases first + slots * width is 193, so the last
    // slot ends at position 192: 25 + 4 * 42, 29 + 4 * 41, 25 + 3 * 56 and 28 + 3 * 55.
    const int first = accommodation ? (version50_ ? 25 : 29) : (version50_ ? 25 : 28);
    const int width = accommodation ? (version50_ ? 42 : 41) : (version50_ ? 56 : 55);
    const int charges = id == "50" ? 18 : id == "60" ? 21 : 27;
    const int slots = accommodation ? 4 : 3;
    for (int n = 0; n < slots; ++n) {
      const int at = first + n * width;
      // The total line repeats the sum of the others and would double the charges.
      if (FlatField(record, at, 4) == "0001") continue;
      // The two amounts stand side by side, ten characters each. For the second slot of a 50
      // record outside version 50, at is 70, the charges lie at 87 to 96 and the non-covered part
      // at 97 to 106.
      const double total = ParseFlatAmount(FlatField(record, at + charges - 1, 10));
      const double nonCovered = ParseFlatAmount(FlatField(record, at + charges + 9, 10));
      if (std::isnan(total) || std::isnan(nonCovered)) return error("a line slot's charges are no amount");
      lineAmounts_[accommodation ? 0 : 2] += total;
      lineAmounts_[accommodation ? 1 : 3] += nonCovered;
    }
    linesSeen_ = true;
  }

  void claimTrailer(const std::string& record) {
    if (state_ != State::Claim && state_ != State::Attachment) return error("closes no claim");
    const std::string id = version50_ ? "90v50" : "90";
    static const char* const kGroups[] = {"records 20", "records 30", "records 40", "records 50",
                                          "records 60", "records 70", "records 80"};
    long total = 0;
    for (std::size_t g = 0; g < groups_.size(); ++g) {
      total += groups_[g];
      // A count too large for its field is expected to keep only its last digits: in a field of
      // two places, 105 records are printed as 05. The total below wraps in the same way.
      const int width = static_cast<int>(layoutOf(id, kind_)->Find(kGroups[g])->length);
      checkCount(kGroups[g], count(record, id, kGroups[g]), groups_[g] % static_cast<long>(std::pow(10, width)));
    }
    checkCount("records", count(record, id, "records"), total % (version50_ ? 1000 : 10000));
    const std::string flag = FlatField(record, layoutOf(id, kind_)->Find("continued")->position, 1);
    expect(flag == "0" || flag == "1", "continuation flag \"" + flag + "\"");
    if (state_ == State::Attachment) expect(flag == "0", "an attachment's 90 announces remarks");
    continuationOwed_ = flag == "1";
    for (int n = 1; n <= 4; ++n) {
      const std::string name = "amount " + std::to_string(n);
      const double value = amount(record, id, name);
      // The printed amounts go into the batch sums, not the recomputed ones. Each level is thus
      // compared with the records directly below it, and a wrong 90 is not reported again at the
      // 95.
      if (std::isnan(value)) error(name + " is no amount");
      else batch_.amounts[static_cast<std::size_t>(n - 1)] += value;
      // Without a line record there is nothing to compare with, so the amounts are only added up.
      if (linesSeen_) checkAmount(name, value, lineAmounts_[static_cast<std::size_t>(n - 1)]);
    }
    state_ = State::InBatch;
    lastId_ = "90";
  }

  void remarks() {
    // lastId_ becomes 91 here and the flag is cleared, so a second 91 after the same 90 is
    // reported.
    expect(lastId_ == "90" && continuationOwed_, "a 91 that its 90 does not announce");
    continuationOwed_ = false;
    lastId_ = "91";
  }

  void batchTrailer(const std::string& record) {
    if (state_ != State::InBatch) return error("closes no batch, or the batch holds no claim");
    checkCount("claims and attachments", count(record, "95", "claims"), batch_.claims + batch_.attachments);
    checkCount("attachment sections", count(record, "95", "sections"), batch_.sections);
    for (int n = 1; n <= 4; ++n) {
      const std::string name = "sum " + std::to_string(n);
      const double value = amount(record, "95", name);
      checkAmount(name, value, batch_.amounts[static_cast<std::size_t>(n - 1)]);
      group_.amounts[static_cast<std::size_t>(n - 1)] += value;
    }
    // The block holds the charges and non-covered sums, zeros or blanks.
    const std::string block = FlatField(record, 85, 24);
    // A blank block is accepted, and so is one with two zeros. Otherwise its halves of twelve
    // characters must equal sums 1 and 3 for the charges, and 2 and 4 for the non-covered part.
    if (block != std::string(24, ' ')) {
      const double charges = ParseFlatAmount(block.substr(0, 12)), nonCovered = ParseFlatAmount(block.substr(12));
      if (charges != 0 || nonCovered != 0) {
        checkAmount("charges of the intermediary block", charges, batch_.amounts[0] + batch_.amounts[2]);
        checkAmount("non-covered charges of the intermediary block", nonCovered,
                    batch_.amounts[1] + batch_.amounts[3]);
      }
    }
    group_.claims += batch_.claims;
    group_.attachments += batch_.attachments;
    ++group_.batches;
    state_ = State::AfterBatch;
    lastId_ = "95";
  }

  void fileTrailer(const std::string& record) {
    if (state_ != State::AfterBatch) return error("closes no file group, or a batch is still open");
    checkCount("batches", count(record, "99", "batches"), group_.batches);
    for (int n = 1; n <= 4; ++n) {
      const std::string name = "sum " + std::to_string(n);
      checkAmount(name, amount(record, "99", name), group_.amounts[static_cast<std::size_t>(n - 1)]);
    }
    // The number of records at the end of the block tells whether it was filled: a file group has
    // at least its 01, so a real count is above zero. The claims compared below leave out the
    // attachments, which are counted apart.
    const long lines = ParseFlatCount(FlatField(record, 112, 8));
    if (lines > 0) {
      checkAmount("charges of the intermediary block", ParseFlatAmount(FlatField(record, 78, 13)),
                  group_.amounts[0] + group_.amounts[2]);
      checkAmount("non-covered charges of the intermediary block", ParseFlatAmount(FlatField(record, 91, 13)),
                  group_.amounts[1] + group_.amounts[3]);
      checkCount("claims of the file group", ParseFlatCount(FlatField(record, 104, 8)), group_.claims);
      checkCount("records of the file group", lines, group_.lines);
    }
    state_ = State::None;
    lastId_ = "99";
  }

  // The index countGroup() gives for the seventies, 7 less 2.
  static constexpr std::size_t kCount70 = 5;

  OutputKind kind_;
  State state_ = State::None;
  std::string where_, lastId_;
  bool version50_ = false, continuationOwed_ = false, seen76L_ = false, seen76M_ = false, linesSeen_ = false;
  std::array<double, 4> lineAmounts_{};
  int lastTens_ = 2;
  std::array<long, 7> groups_{};
  Sums batch_, group_;
  std::set<std::string> seenUnchecked_;
};

}  // namespace

std::string InstitutionalRecordId(std::string_view record, bool version50) {
  const std::string two(record.substr(0, 2));
  if (two == "02" || two == "21" || two == "22" || two == "70" || two == "71" || two == "75" || two == "80")
    return std::string(record.substr(0, 4));
  // The letter at position 25 is part of the id and makes 76L or 77A out of it. A shorter record
  // has no such position and keeps its two digits.
  if ((two == "76" || two == "77") && record.size() >= 25) return two + record[24];
  if ((two == "90" || two == "91") && version50) return two + "v50";
  return two;
}

// End() has to follow the last record, since only then can a file group without its 99 be noticed.
FileCheck CheckInstitutionalFile(std::string_view file, OutputKind kind) {
  Checker checker(kind);
  prepcore::testing::ForEachFlatRecord(file, checker.result, [&](const std::string& r) { checker.Record(r); });
  checker.End();
  return checker.result;
}

}  // namespace instprepare::testing
