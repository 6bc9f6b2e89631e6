/*
 * Turns records of the response table into HistoryRow values, and those into grid cells, details
 * pages and printed lines. ReadRow does the field access, and the formatting functions then work
 * on the row alone, except that code descriptions come from a second table which must already be
 * open on its BY_TYPECD tag. Triplets 3k+1 to 3k+3 of a row belong to status set k, and both the
 * field names and the printing loops rest on that rule. The details texts fill gaps in a set from
 * set 0, while the printed lines show each set as stored. A date of 0 means no date and formats as
 * empty text.
 */
#include "responses/history/history_rows.h"

#include <cstdio>

#include "common/text_util.h"
#include "core/core_state.h"
#include "core/reindex_marks.h"
#include "core/settings.h"
#include "core/sharedtables/shared_tables.h"
#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/cb_dataset.h"
#include "platform/delphi/format_date_time.h"
#include "platform/delphi/number_text.h"
#include "platform/interaction/interaction.h"
#include "reference/parties/lookups/party_lookups.h"

namespace responses::history {
namespace {

using common::Trim;

// Pads to two digits, so 4 gives "04"; the numbered field names below depend on this width.
std::string Two(int n) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

// Right-aligns the claim number in ten characters: 123 becomes seven blanks and "123". The scope
// keys need this fixed width so that the digits after it start at the same position for claims of
// up to ten digits.
std::string Right10(long claim) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%10ld", claim);
  return buffer;
}

// A template because the table and the data set are separate types that offer the same field
// accessors; the two ReadHistoryRow overloads share this one body, so both sources fill a row
// identically.
template <class Source>
HistoryRow ReadRow(Source& t) {
  HistoryRow row;
  const auto text = [&](const char* name) { return Trim(t.FieldAsString(name)); };
  row.claim = t.FieldAsInteger("CR_CLAIM");
  row.postDate = Trim(t.FieldAsStringRaw("CR_POSTDT"));
  row.postTime = text("CR_POSTTM");
  // The type is kept exactly as read, without trimming, and later code compares it with the
  // one-letter texts "R", "S" and "A".
  row.type = t.FieldAsStringRaw("CR_TYPE");
  row.icnDcn = text("CR_ICNDCN");
  row.tob = text("CR_TOB");
  row.medicalRecord = text("CR_MEDREC");
  row.pcn = text("CR_PCN");
  row.prescription = text("CR_SCRPNUM");
  row.voucher = text("CR_VOUCHID");
  row.clearinghouse = text("CR_CLRNGID");
  // The field names come from StatusSetFieldNames, so set s here and set s in the printing code
  // always mean the same group of fields.
  for (int s = 0; s < kStatusSetCount; ++s) {
    const StatusSetFields& f = StatusSetFieldNames(s);
    StatusSet& set = row.sets[s];
    set.effectiveDate = t.FieldAsDate(f.effectiveDate);
    set.submittedCharges = t.FieldAsFloat(f.submittedCharges);
    set.paymentAmount = t.FieldAsFloat(f.paymentAmount);
    set.paymentDate = t.FieldAsDate(f.paymentDate);
    set.paymentMethod = Trim(t.FieldAsString(f.paymentMethod));
    set.checkDate = t.FieldAsDate(f.checkDate);
    set.checkNumber = Trim(t.FieldAsString(f.checkNumber));
  }
  // The same field was read above as the payment date of set 0. The raw text is kept as well
  // because the Paid Date cell formats stored text rather than a date value.
  row.paymentDateText = Trim(t.FieldAsStringRaw("CR_ADJPYDT"));
  // Triplets are numbered from 1 in the field names and from 0 in the array, hence the i - 1.
  for (int i = 1; i <= kTripletCount; ++i) {
    const TripletFields& f = TripletFieldNames(i);
    row.triplets[i - 1] = {Trim(t.FieldAsString(f.category)), Trim(t.FieldAsString(f.status)),
                           Trim(t.FieldAsString(f.entity))};
  }
  row.createDate = t.FieldAsDate("CR_CREATDT");
  row.createTime = text("CR_CREATTM");
  row.isaControl = text("CR_ISACTL");
  row.gsControl = text("CR_GSCTL");
  row.stControl = text("CR_STCTL");
  row.fileName = text("CR_FILENM");
  return row;
}

// Zero stands for "no date" in every date of a row, so formatting and fallback both test it here.
bool Zero(TDateTime d) { return d == 0; }

}  // namespace

const StatusSetFields& StatusSetFieldNames(int set) {
  // Built once on the first call; the returned references stay valid for the rest of the program.
  static const std::array<StatusSetFields, kStatusSetCount> names = [] {
    std::array<StatusSetFields, kStatusSetCount> n;
    n[0] = {"CR_EFFDT", "CR_TOTCHG", "CR_PAYMNT", "CR_ADJPYDT", "CR_PAYCODE", "CR_CHECKDT", "CR_CHECKNO"};
    // A later set is numbered after its first triplet: set 1 gives 3 * 1 + 1 = "04" and so
    // CR_EFFDT04, set 9 gives "28". The stems are cut to eight characters so that each name stays
    // at ten, which is why CR_CHECKDT turns into CR_CHEKD04.
    for (int k = 1; k < kStatusSetCount; ++k) {
      const std::string nn = Two(3 * k + 1);
      n[k] = {"CR_EFFDT" + nn, "CR_TOTCH" + nn, "CR_PAYMN" + nn, "CR_ADJPY" + nn,
              "CR_PAYCO" + nn, "CR_CHEKD" + nn, "CR_CHEKN" + nn};
    }
    return n;
  }();
  // A set number out of range falls back to the names of set 0 rather than failing.
  return names[set < 0 || set >= kStatusSetCount ? 0 : set];
}

const TripletFields& TripletFieldNames(int triplet) {
  static const std::array<TripletFields, kTripletCount> names = [] {
    std::array<TripletFields, kTripletCount> n;
    for (int t = 1; t <= kTripletCount; ++t) {
      // The first three triplets carry one digit on a nine-character stem (CR_CATGRY1), the others
      // two digits on a stem one character shorter (CR_CATGR04). Both forms come to ten
      // characters.
      if (t <= 3) {
        const std::string d = std::to_string(t);
        n[t - 1] = {"CR_CATGRY" + d, "CR_STATCD" + d, "CR_ENTITY" + d};
      } else {
        n[t - 1] = {"CR_CATGR" + Two(t), "CR_STATC" + Two(t), "CR_ENTIT" + Two(t)};
      }
    }
    return n;
  }();
  // An out-of-range number yields the names of triplet 1.
  return names[triplet < 1 || triplet > kTripletCount ? 0 : triplet - 1];
}

HistoryRow ReadHistoryRow(dbaccess::TCBDataSource& table) { return ReadRow(table); }
HistoryRow ReadHistoryRow(dbaccess::TCBDataSet& dataSet) { return ReadRow(dataSet); }

// The ten-character claim is followed by 22 zeros here and 22 nines in the high key, giving 32
// characters each. Digits that follow the claim in an index key therefore fall between the two
// bounds.
std::string HistoryScopeLow(long claim) { return Right10(claim) + std::string(22, '0'); }
std::string HistoryScopeHigh(long claim) { return Right10(claim) + std::string(22, '9'); }

// The order here is the order on screen, and the grid looks up titles, alignment and cell texts by
// position in this list. The wide filler has no field behind it and must stay last.
const std::vector<HistoryColumnSpec>& HistoryColumns() {
  static const std::vector<HistoryColumnSpec> columns = {
      {HistoryColumn::postDate, "Post Date", false, 10},   {HistoryColumn::time, "Time", false, 5},
      {HistoryColumn::action, "Action", true, 9},          {HistoryColumn::category, "Category 1", true, 8},
      {HistoryColumn::status, "Status 1", true, 8},        {HistoryColumn::entity, "Entity 1", true, 8},
      {HistoryColumn::statusDate, "Status Date", false, 10}, {HistoryColumn::paidAmount, "Paid Amount", false, 12},
      {HistoryColumn::paidDate, "Paid Date", false, 10},   {HistoryColumn::filler, "", false, 200},
  };
  return columns;
}

// Only the length is checked: "20240315" becomes "03/15/2024", and eight characters that are not
// digits would be rearranged just the same.
std::string StoredDateText(const std::string& s) {
  if (s.size() != 8) return "";
  return s.substr(4, 2) + "/" + s.substr(6, 2) + "/" + s.substr(0, 4);
}

// The digit check comes first so that std::stoi cannot throw. A text of eight digits that is no
// calendar date, such as "20240230", still ends as 0 through value_or.
TDateTime StoredDate(const std::string& d) {
  if (d.size() != 8 || d.find_first_not_of("0123456789") != std::string::npos) return 0;
  return platform::delphi::TryEncodeDate(std::stoi(d.substr(0, 4)), std::stoi(d.substr(4, 2)),
                                         std::stoi(d.substr(6, 2)))
      .value_or(0);
}

// Seconds are dropped, so "0930" and "093045" both give "09:30".
std::string StoredTimeText(const std::string& s) {
  if (s.size() != 4 && s.size() != 6) return "";
  return s.substr(0, 2) + ":" + s.substr(2, 2);
}

// Formatting errors are swallowed, so one bad date leaves a blank instead of stopping a whole page
// or printout.
std::string DateText(TDateTime value) {
  if (Zero(value)) return "";
  try {
    return platform::delphi::FormatDateTime("mm/dd/yyyy", value);
  } catch (...) {
    return "";
  }
}

// The second section of the format serves negative amounts: 1234.5 gives $1,234.50 and -5 gives
// ($5.00). Zero uses the first section and shows as $0.00, not as blank.
std::string MoneyText(double value) { return platform::delphi::FormatFloat("$#,##0.00;($#,##0.00)", value); }

std::string HistoryCellText(HistoryColumn column, const HistoryRow& row) {
  const bool response = row.type == "S", attention = row.type == "A";
  // The three code columns show real codes for responses, dashes for attention rows and nothing
  // for other types.
  const auto code = [&](const std::string& value) -> std::string {
    if (response) return value;
    return attention ? "---" : "";
  };
  switch (column) {
    case HistoryColumn::postDate: return StoredDateText(row.postDate);
    case HistoryColumn::time: return StoredTimeText(row.postTime);
    case HistoryColumn::action:
      if (row.type == "R") return "Request";
      if (response) return "Response";
      if (attention) return "Attention";
      return "Invalid";
    case HistoryColumn::category: return code(row.triplets[0].category);
    case HistoryColumn::status: return code(row.triplets[0].status);
    case HistoryColumn::entity: return code(row.triplets[0].entity);
    case HistoryColumn::statusDate:
      // Unlike the paid columns, the status date does not depend on the row type; it is blank only
      // when no date is stored.
      return Zero(row.sets[0].effectiveDate) ? "" : platform::delphi::DateToStr(row.sets[0].effectiveDate);
    case HistoryColumn::paidAmount: return response ? MoneyText(row.sets[0].paymentAmount) : "";
    case HistoryColumn::paidDate: return response ? StoredDateText(row.paymentDateText) : "";
    case HistoryColumn::filler: break;
  }
  return "";
}

// Without a current row all three buttons stay off, as a default HistoryButtons has them. Requests
// have nothing to view, and read-only use blocks deletion alone.
HistoryButtons UpdateHistoryButtons(bool rowCurrent, const std::string& type, bool readOnly) {
  HistoryButtons b;
  if (!rowCurrent) return b;
  b.view = type != "R";
  b.remove = !readOnly;
  b.print = true;
  return b;
}

// A null pointer means the claim has no rows: the indicator becomes one blank and the date 0.
// Otherwise the last row decides, "R" for a request and "A" for any other type, responses
// included.
void SetHistoryOutFields(TClaimStatusHistoryInfo& info, const HistoryRow* last) {
  if (!last) {
    info.statusRequestIndicator = " ";
    info.statusRequestDate = 0;
    return;
  }
  info.statusRequestIndicator = last->type == "R" ? "R" : "A";
  info.statusRequestDate = StoredDate(last->postDate);
}

// Padding goes on the left up to four characters, so "A1" becomes two blanks and "A1"; longer
// codes are not cut. Without padding the code is returned untouched, not even trimmed.
std::string FormatResponseCode(const std::string& code, bool pad) {
  if (!pad) return code;
  std::string c = Trim(code);
  if (c.size() < 4) c.insert(0, 4 - c.size(), ' ');
  return c;
}

// Gives "code : description". A missing key and a failing lookup end in the same placeholder text,
// so callers need no error handling of their own.
std::string GetResponseCodeDescription(dbaccess::TCBTable& codes, char kind, const std::string& code, bool pad) {
  std::string description = kCodeNotAvailable;
  try {
    char key[16];
    // The key is the kind letter plus the code left-aligned in eight characters, cut there if
    // longer. Kind C with code A1 gives "CA1" and six blanks, nine characters in all, which fits
    // the buffer with its terminator.
    std::snprintf(key, sizeof key, "%c%-8.8s", kind, code.c_str());
    if (codes.Seek(key)) description = Trim(codes.FieldAsString("SRC_DESC"));
  } catch (...) {
    description = kCodeNotAvailable;
  }
  return FormatResponseCode(code, pad) + " : " + description;
}

std::string ResponseCodeTableError(const core::Core& core) {
  return "Unable to open claim status response code table. " + core::ComposeDatabaseConsistencyText() + " " +
         core::ComposeDatabaseErrorAdviceText(core.settings) + " " + core::ComposeSupportPersistText(core.settings);
}

// The alias must be set before opening and the tag selected after it, since
// GetResponseCodeDescription seeks on that tag. An exception and an open that quietly leaves the
// table closed both end in the error path below.
bool OpenResponseCodeTable(core::Core& core, dbaccess::TCBTable& codes) {
  try {
    codes.DataBaseName = core::kMainDataBaseName;
    codes.SetFileAlias("RESPCODE");
    codes.Open();
    if (codes.IsOpen()) {
      codes.SetTag("BY_TYPECD");
      return true;
    }
  } catch (...) {
  }
  // The table may be open if only the tag selection failed. Closing has its own try so that a
  // second error cannot keep the message and the reindex mark from following.
  try {
    if (codes.IsOpen()) codes.Close();
  } catch (...) {
  }
  platform::currentInteraction().message(ResponseCodeTableError(core), platform::MessageKind::error);
  core::WriteForceReindexOnError(core, true);
  return false;
}

// Empty triplets are skipped, so page positions need not match triplet numbers. Each page
// therefore carries its own set: with only triplets 1 and 4 filled, the two pages hold sets 0 and
// 1.
std::vector<DetailPage> BuildDetailPages(const HistoryRow& row, dbaccess::TCBTable& codes) {
  std::vector<DetailPage> pages;
  const auto memo = [&](char kind, const std::string& code) {
    return code.empty() ? std::string() : GetResponseCodeDescription(codes, kind, code, false);
  };
  for (int t = 1; t <= kTripletCount; ++t) {
    const StatusTriplet& triplet = row.triplets[t - 1];
    if (Trim(triplet.category).empty()) continue;
    pages.push_back({TripletSet(t), memo('C', triplet.category), memo('S', triplet.status),
                     memo('E', triplet.entity)});
  }
  return pages;
}

// The two leading blanks separate the method from the payment date it is appended to. Codes other
// than the two named ones are shown as they are.
std::string PaymentMethodText(const std::string& code) {
  if (code.empty()) return "";
  if (code == "CHK") return "  (Check)";
  if (code == "FWT") return "  (Wire)";
  return "  (" + code + ")";
}

// The fallback works item by item, so one page can mix values of both sets. If set 2 has its own
// status date but a payment amount of 0, and set 0 holds 150, the page shows the date of set 2
// with $150.00.
DetailSetTexts DetailTextsOfSet(const std::array<StatusSet, kStatusSetCount>& sets, int s) {
  if (s < 0 || s >= kStatusSetCount) s = 0;
  const StatusSet& own = sets[s];
  const StatusSet& base = sets[0];
  const auto date = [](TDateTime a, TDateTime b) { return DateText(Zero(a) ? b : a); };
  const auto number = [](double a, double b) { return a == 0 ? b : a; };
  const auto text = [](const std::string& a, const std::string& b) { return a.empty() ? b : a; };
  DetailSetTexts t;
  t.statusDate = date(own.effectiveDate, base.effectiveDate);
  t.submittedCharges = MoneyText(number(own.submittedCharges, base.submittedCharges));
  t.payment = MoneyText(number(own.paymentAmount, base.paymentAmount));
  // The method is shown only behind a payment date; with no date in either set the text ends after
  // the amount.
  const TDateTime paid = Zero(own.paymentDate) ? base.paymentDate : own.paymentDate;
  if (!Zero(paid)) t.payment += "  " + DateText(paid) + PaymentMethodText(text(own.paymentMethod, base.paymentMethod));
  t.checkDate = date(own.checkDate, base.checkDate);
  t.checkNumber = text(own.checkNumber, base.checkNumber);
  return t;
}

// The gap is written even when the date or the time comes out empty.
std::string DateAndTimeText(TDateTime date, const std::string& time, const char* gap) {
  return DateText(date) + gap + StoredTimeText(time);
}

// The first two entries, the warning sentence and the blank line, are for the message box.
// BuildHistoryEntryLines skips exactly these two and prints its own wrapped wording, so keep their
// number in step with it.
std::vector<std::string> AttentionLines(const HistoryRow& row, const std::string& traceNumber) {
  return {"The claim status response could not be posted due to a condition that requires specific attention. "
          "Refer to the claim status response post report referenced below for details:",
          "",
          "    Post Date/Time: " + DateAndTimeText(row.createDate, row.createTime, " "),
          "    ISA Control #: " + row.isaControl,
          "    Group Control #: " + row.gsControl,
          "    Trans Set #: " + row.stControl,
          "    Archive Filename: " + row.fileName,
          "    Claim Trace Number: " + traceNumber};
}

// Takes one segment of at most 59 characters off the front of the text and leaves the rest in the
// argument, so callers loop until it is empty. Only the right end is trimmed at the start, which
// keeps the left padding of a short code.
std::string WrapHistoryText(std::string& text) {
  constexpr std::size_t kWidth = 59;
  text = std::string(common::TrimRightView(text));
  if (text.size() <= kWidth) {
    std::string segment = std::move(text);
    text.clear();
    return segment;
  }
  // Searching 60 characters lets a blank right after a full segment count, so words that fill all
  // 59 characters are not broken earlier than needed. With no blank in that stretch the text is
  // cut hard at 59.
  const std::size_t blank = text.substr(0, kWidth + 1).rfind(' ');
  std::string segment;
  if (blank == std::string::npos) {
    segment = text.substr(0, kWidth);
    text = Trim(text.substr(kWidth));
  } else {
    segment = text.substr(0, blank);
    text = Trim(text.substr(blank + 1));
  }
  return segment;
}

void AddResponseCodeLines(dbaccess::TCBTable& codes, char kind, const std::string& code,
                          std::vector<std::string>& lines) {
  std::string text = GetResponseCodeDescription(codes, kind, code, true);
  // Each label is 13 characters wide, and the padded code with " : " adds 7 for codes of up to
  // four characters. Continuation lines are thus indented by 20 and line up under the description.
  const char* label = kind == 'C' ? "    Category:" : kind == 'S' ? "    Status:  " : "    Entity:  ";
  bool first = true;
  while (!text.empty()) {
    const std::string segment = WrapHistoryText(text);
    // A cut at a leading blank gives an empty segment. Going round again is enough, because each
    // call shortens the text until the loop ends.
    if (segment.empty()) continue;
    lines.push_back(first ? label + segment : std::string(20, ' ') + segment);
    first = false;
  }
}

// Prints the set as stored, with no fallback to set 0, unlike DetailTextsOfSet. As there, the
// method appears only together with a payment date.
void AddGeneralStatusLines(const StatusSet& set, std::vector<std::string>& lines) {
  lines.push_back("");
  lines.push_back("General Status Information:");
  lines.push_back("  Status Date:                 " + DateText(set.effectiveDate));
  lines.push_back("  Submitted Charges:           " + MoneyText(set.submittedCharges));
  std::string payment = "  Payment Amount/Date/Method:  " + MoneyText(set.paymentAmount);
  if (!Zero(set.paymentDate)) payment += "  " + DateText(set.paymentDate) + PaymentMethodText(set.paymentMethod);
  lines.push_back(payment);
  lines.push_back("  Check Issue/EFT Eff Date:    " + DateText(set.checkDate));
  lines.push_back("  Check/EFT Trace #:           " + set.checkNumber);
}

// The category decides whether a triplet exists: without one nothing is printed and the number
// does not move. Printed responses are therefore numbered without gaps, across all sets of the
// row, through the caller's counter.
void AddStatusResponseLines(dbaccess::TCBTable& codes, const StatusTriplet& triplet, bool heading, int& number,
                            std::vector<std::string>& lines) {
  if (triplet.category.empty()) return;
  if (heading) {
    lines.push_back("");
    lines.push_back("Claim Status Response(s):");
  }
  lines.push_back("");
  lines.push_back("  Response #" + std::to_string(number) + ":");
  AddResponseCodeLines(codes, 'C', triplet.category, lines);
  AddResponseCodeLines(codes, 'S', triplet.status, lines);
  if (!triplet.entity.empty()) AddResponseCodeLines(codes, 'E', triplet.entity, lines);
  lines.push_back("");
  ++number;
}

namespace {

// A later set is printed when one of its values differs from the previous
// set's and is itself set.
bool SetDiffers(const StatusSet& s, const StatusSet& p) {
  // A value that drops back to nothing is no difference: charges going from 100 to 0 do not count,
  // while going from 100 to 120 does.
  const auto date = [](TDateTime a, TDateTime b) { return a != b && a != 0; };
  const auto number = [](double a, double b) { return a != b && a != 0; };
  const auto text = [](const std::string& a, const std::string& b) { return a != b && !a.empty(); };
  return date(s.effectiveDate, p.effectiveDate) || number(s.submittedCharges, p.submittedCharges) ||
         number(s.paymentAmount, p.paymentAmount) || date(s.paymentDate, p.paymentDate) ||
         text(s.paymentMethod, p.paymentMethod) || date(s.checkDate, p.checkDate) ||
         text(s.checkNumber, p.checkNumber);
}

// Optional claim items leave no empty label behind when they have no value.
void AddIfSet(std::vector<std::string>& lines, const char* label, const std::string& value) {
  if (!value.empty()) lines.push_back(label + value);
}

}  // namespace

bool BuildHistoryEntryLines(const HistoryRow& row, const std::string& traceNumber, dbaccess::TCBTable& codes,
                            std::vector<std::string>& out) {
  if (row.type != "A" && row.type != "R" && row.type != "S") return false;
  // Lines are collected here first and reach the caller's list only at the end, so an exception
  // halfway leaves no partial entry there.
  std::vector<std::string> lines;
  try {
    std::string title = "***  POST DATE/TIME: " + StoredDateText(row.postDate);
    // These are the lengths StoredTimeText accepts; the test keeps a trailing blank off the title
    // when there is no usable time.
    if (row.postTime.size() == 4 || row.postTime.size() == 6) title += " " + StoredTimeText(row.postTime);
    title += row.type == "R" ? "   TYPE: REQUEST" : row.type == "S" ? "   TYPE: RESPONSE"
                                                                     : "   TYPE: RESPONSE (WITH ATTENTION)";
    lines = {"***", title, "***"};
    if (row.type == "A") {
      lines.insert(lines.end(),
                   {"", "The claim status response could not be posted due to a condition that",
                    "requires specific attention. Refer to the claim status response post",
                    "report referenced below for details:"});
      const std::vector<std::string> attention = AttentionLines(row, traceNumber);
      // Skips the sentence and the blank line at the head of AttentionLines, since the narrower
      // wording was just added.
      lines.insert(lines.end(), attention.begin() + 2, attention.end());
    } else if (row.type == "S") {
      lines.push_back("");
      lines.push_back("General Claim Information:");
      lines.push_back("  Claim Trace #:               " + traceNumber);
      AddIfSet(lines, "  ICN/DCN:                     ", row.icnDcn);
      AddIfSet(lines, "  TOB:                         ", row.tob);
      AddIfSet(lines, "  Medical Record No:           ", row.medicalRecord);
      AddIfSet(lines, "  Patient Control No:          ", row.pcn);
      AddIfSet(lines, "  Prescription No:             ", row.prescription);
      AddIfSet(lines, "  Voucher Identifier:          ", row.voucher);
      AddIfSet(lines, "  Clearinghouse Claim ID:      ", row.clearinghouse);
      AddGeneralStatusLines(row.sets[0], lines);
      int number = 1;
      for (int t = 0; t < 3; ++t) AddStatusResponseLines(codes, row.triplets[t], t == 0, number, lines);
      // Set k owns triplets[3 * k] to triplets[3 * k + 2], so set 1 starts at index 3 and set 9
      // ends at index 29. The first set whose leading category is empty ends the whole loop.
      for (int k = 1; k < kStatusSetCount; ++k) {
        if (row.triplets[3 * k].category.empty()) break;
        // Each set is compared with the one just before it, not with set 0. When nothing new is
        // found, its responses continue under the previous block without a new heading, and the
        // numbering runs on.
        const bool block = SetDiffers(row.sets[k], row.sets[k - 1]);
        if (block) AddGeneralStatusLines(row.sets[k], lines);
        for (int t = 0; t < 3; ++t)
          AddStatusResponseLines(codes, row.triplets[3 * k + t], block && t == 0, number, lines);
      }
      lines.push_back("Archive Reference Information:");
      lines.push_back("  Create Date/Time:            " + DateAndTimeText(row.createDate, row.createTime));
      lines.push_back("  Ctrl.# (ISA/GS/ST):          " + row.isaControl + "/" + row.gsControl + "/" + row.stControl);
      lines.push_back("  Archive Filename:            " + row.fileName);
    }
    lines.push_back("");
  } catch (...) {
    return false;
  }
  out.insert(out.end(), lines.begin(), lines.end());
  return true;
}

// The payer and provider start as the plain identifiers, and a lookup only appends a name. A
// lookup that fails, finds nothing or throws leaves the heading usable with the identifier alone.
HistoryHeading BuildHistoryHeading(const TClaimStatusHistoryInfo& info, bool institutional) {
  HistoryHeading h;
  h.patientName = info.patientLastName + ", " + info.patientFirstName;
  if (!info.patientMiddleInitial.empty()) h.patientName += " " + info.patientMiddleInitial;
  h.birthDate = DateText(info.patientBirthDate);
  h.gender = info.patientSex;
  h.pcn = info.patientControlNumber;
  h.insuredId = info.certificateOrInsuredId;
  h.traceNumber = info.traceNumber;
  h.lob = info.lob;
  h.typeOfBill = info.typeOfBill;
  h.tobLabel = info.typeOfBill.empty() ? "" : "TOB:";
  h.serviceDate = DateText(info.serviceFrom);
  // The end date is added only behind a start date, as "mm/dd/yyyy-mm/dd/yyyy".
  if (!h.serviceDate.empty() && info.serviceThru != 0) h.serviceDate += "-" + DateText(info.serviceThru);
  h.totalCharges = MoneyText(info.totalCharges);
  h.payer = info.payerId;
  h.provider = info.billingProvider;
  try {
    reference::parties::TPayerSelection payer;
    if (reference::parties::RetrievePayer(info.payerId, info.lob, institutional, !institutional, payer) &&
        payer.Found)
      h.payer += " - " + payer.Description;
  } catch (...) {
  }
  try {
    if (institutional) {
      reference::parties::TProviderSelection provider;
      if (reference::parties::RetrieveProviderUB92(static_cast<std::int32_t>(info.providerSequence), "", "", "",
                                                   false, provider) &&
          provider.Found)
        h.provider += " - " + provider.Name;
    } else {
      reference::parties::TProvider1500RetrievalOptions options;
      options.RecSeq = static_cast<std::int32_t>(info.providerSequence);
      reference::parties::TProvider1500Selection p;
      if (reference::parties::RetrieveProvider1500(options, p) && p.Found) {
        // The group name is the default; a person's name replaces it only when the provider type
        // is not "G" and both last and first name are filled.
        std::string name = p.GroupName;
        if (p.ProviderType != "G" && !p.LastName.empty() && !p.FirstName.empty())
          name = p.LastName + ", " + p.FirstName + " " + p.MiddleName;
        h.provider += " - " + name;
      }
    }
  } catch (...) {
  }
  return h;
}

// Appends the entries of all the claim's rows in index order; rows that BuildHistoryEntryLines
// turns down simply add nothing. The code table must be open already, while the print table is
// opened and closed here.
std::vector<std::string> BuildHistoryLines(bool institutional, const TClaimStatusHistoryInfo& info,
                                           dbaccess::TCBTable& printTable, dbaccess::TCBTable& codes) {
  std::vector<std::string> lines;
  printTable.DataBaseName = core::kMainDataBaseName;
  printTable.SetFileAlias(HistoryTableName(institutional));
  printTable.Open();
  printTable.SetTag("BY_ORDER");
  // The scope bounds are BY_ORDER keys, so the tag has to be selected before them, and GoTop then
  // starts at the first row within the scope.
  printTable.SetScope(HistoryScopeLow(info.claimNumber), HistoryScopeHigh(info.claimNumber));
  for (printTable.GoTop(); !printTable.OutOfScope(); printTable.Skip(1))
    BuildHistoryEntryLines(ReadHistoryRow(printTable), info.traceNumber, codes, lines);
  printTable.Close();
  return lines;
}

}  // namespace responses::history
