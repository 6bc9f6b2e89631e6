/*
 * Collects the adjustments, amounts and line adjudications of other payers into sorted lists, and
 * converts between dates and their eight-digit texts. The loaders walk the rows under a claim key
 * and read fields from the row the walk stands on. Line adjudications nest a second walk over the
 * COB table to gather their adjustments. The date functions keep recent results per thread, so
 * they need no locking.
 */
#include "libs/prepcore/other_payer_lists.h"

#include <cstdio>
#include <cstring>

#include "libs/prepcore/keyed_rows.h"

namespace prepcore {

// The precision pads with zeros: 7 gives "00007". Text order in the maps therefore equals number
// order for sequences from 0 to 99999; 123456 gives six digits and sorts before "99999".
std::string SequenceKey(int sequence) {
  char key[24];
  std::snprintf(key, sizeof key, "%-5.5d", sequence);
  return key;
}

namespace {

// Needs at least 8 characters, which DateFromYmdText checks first.
platform::delphi::TDateTime dateFromYmd(std::string_view text) {
  int parts[3] = {0, 0, 0};
  const int widths[3] = {4, 2, 2};
  std::size_t at = 0;
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < widths[p]; ++i, ++at) {
      const char c = text[at];
      // One character that is no digit, such as a blank, makes the whole date 0.
      if (c < '0' || c > '9') return 0;
      parts[p] = parts[p] * 10 + (c - '0');
    }
  const auto date = platform::delphi::TryEncodeDate(parts[0], parts[1], parts[2]);
  return date ? *date : 0;
}

}  // namespace

platform::delphi::TDateTime DateFromYmdText(std::string_view text) {
  // Longer texts are accepted, but only their first 8 characters count.
  if (text.size() < 8) return 0;
  // The lines of a claim mostly share their dates: the last one is kept.
  struct Last {
    char text[8];
    platform::delphi::TDateTime date;
    bool set;
  };
  thread_local Last last{};
  // The flag keeps the zero-filled start state from passing for a stored text. An invalid text is
  // stored too, with the date 0.
  if (last.set && std::memcmp(last.text, text.data(), 8) == 0) return last.date;
  const platform::delphi::TDateTime date = dateFromYmd(text);
  std::memcpy(last.text, text.data(), 8);
  last.date = date;
  last.set = true;
  return date;
}

std::string YmdTextFromDate(platform::delphi::TDateTime date, std::string_view blank) {
  // Must come before the search of the kept texts: an unused slot has the date 0 and would match,
  // giving eight null characters instead of the blank text.
  if (date == 0) return std::string(blank);
  // A claim's first and last dates of service mostly recur claim after
  // claim: the texts of the last two are kept.
  struct Kept {
    platform::delphi::TDateTime date;
    char text[8];
  };
  thread_local Kept kept[2]{};
  thread_local std::size_t next = 0;
  for (const Kept& k : kept)
    if (k.date == date) return std::string(k.text, 8);
  const auto parts = platform::delphi::TryDecodeDate(date);
  if (!parts) return std::string(blank);
  // A decoded date has years 1 to 9999: "%04d%02d%02d" without formatting.
  std::string text(8, '0');
  // Fills the digits from right to left, ending just before `end`: put(6, 3, 2) writes "03" at
  // positions 4 and 5.
  const auto put = [&](std::size_t end, int value, std::size_t digits) {
    for (std::size_t i = 0; i < digits; ++i, value /= 10) text[end - 1 - i] = static_cast<char>('0' + value % 10);
  };
  if (parts->year < 0 || parts->year > 9999 || parts->month < 0 || parts->month > 99 || parts->day < 0 ||
      parts->day > 99) {
    char wide[40];
    std::snprintf(wide, sizeof wide, "%04d%02d%02d", parts->year, parts->month, parts->day);
    // Returned without being kept, as a slot holds exactly 8 characters.
    return wide;
  }
  put(4, parts->year, 4);
  put(6, parts->month, 2);
  put(8, parts->day, 2);
  kept[next].date = date;
  std::memcpy(kept[next].text, text.data(), 8);
  // The two slots are overwritten in turn, so the older text goes first.
  next = (next + 1) % 2;
  return text;
}

OtherPayerTables::OtherPayerTables(CODE4 session, DATA4 cob, DATA4 lineAdjudications)
    : cob_(session, cob), lines_(session, lineAdjudications) {}

// Reads the current COB row, so it belongs inside a walk over that table.
TCasInfoRecord OtherPayerTables::adjustment() const {
  return {cob_.Text("CO_GRPCD"), cob_.Text("CO_RSNCD"), cob_.Number("CO_AMOUNT"), cob_.Number("CO_UNITS")};
}

std::string OtherPayerTables::sequenceOf(const BoundTable& t, const char* field) {
  return SequenceKey(static_cast<int>(t.Whole(field)));
}

void OtherPayerTables::LoadClaimAdjustments(double claim, std::string_view type, CasList& list) const {
  // The payer type completes the key, so one payer's rows are read; emplace leaves an existing
  // entry of the list alone.
  ForEachLiveRow(cob_.data(), ClaimKeyRight(claim) + std::string(type),
                 [&] { list.emplace(sequenceOf(cob_, "CO_LNSEQC"), adjustment()); });
}

void OtherPayerTables::LoadClaimAmounts(double claim, std::string_view type, AmtMoaList& list) const {
  ForEachLiveRow(cob_.data(), ClaimKeyRight(claim) + std::string(type), [&] {
    list.emplace(sequenceOf(cob_, "CO_LNSEQC"), TAmtMoaInfoRecord{cob_.Text("CO_AMTCD"), cob_.Number("CO_AMOUNT")});
  });
}

void OtherPayerTables::LoadLineAdjudications(double claim, int line, LineSvdList& list) const {
  if (!lines_.IsOpen()) return;
  char lineKey[16];
  std::snprintf(lineKey, sizeof lineKey, "%5d", line);
  const BoundTable& l = lines_;
  ForEachLiveRow(l.data(), ClaimKeyRight(claim) + lineKey, [&] {
    TLineSvdInfoRecord r;
    r.PayerType = l.Text("LC_PAYTP");
    r.RevenueCode = l.Text("LC_REVCD");  // institutional lines only
    r.Procedure = l.Text("LC_PROC");
    r.ProcedureQualifier = l.Text("LC_PROCTP");
    r.Modifier1 = l.Text("LC_MOD1");
    r.Modifier2 = l.Text("LC_MOD2");
    r.Modifier3 = l.Text("LC_MOD3");
    r.Modifier4 = l.Text("LC_MOD4");
    r.PaidAmount = l.Number("LC_PAIDAMT");
    r.PaidUnits = l.Number("LC_PDUNITS");
    r.LineReference = l.Text("LC_LNREF");
    r.ProcedureDescription = l.Text("LC_PROCDES");
    r.PaidDate = DateFromYmdText(l.Text("LC_PAYDT"));
    r.PatientAmountOwed = l.Number("LC_PATOWED");
    const long lineNo = l.Whole("LC_LINE"), svd = l.Whole("LC_SVDLN");
    // The walk over the COB rows moves only the COB table.
    ForEachLiveRow(cob_.data(), ClaimKeyRight(claim) + "CL", [&] {
      // The walk covers the "CL" rows of the whole claim, so both numbers must match to tie an
      // adjustment to this adjudication.
      if (cob_.Whole("CO_LNSEQA") == lineNo && cob_.Whole("CO_LNSEQB") == svd)
        r.Adjustments.emplace(sequenceOf(cob_, "CO_LNSEQC"), adjustment());
    });
    list.emplace(SequenceKey(static_cast<int>(lineNo)) + SequenceKey(static_cast<int>(svd)), std::move(r));
  });
}

}  // namespace prepcore
