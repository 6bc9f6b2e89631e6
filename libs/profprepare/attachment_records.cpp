/*
 * Builds the closing G, H and J records of one service line and formats two of the values they
 * carry. A short-lived builder asks the line switches which G records are wanted, picks a
 * narrative by receiver code, and for ANSI output adds the reference, name and identifier records.
 * Records reach the sink in the order they are built, and most of the state they touch, such as
 * the group counters and the line's name list, lives in the shared scope. Two per-thread caches
 * keep text that repeats from line to line.
 */
#include "libs/profprepare/attachment_records.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/flatfile/code_conversions.h"
#include "common/flatfile/text_fields.h"
#include "common/text_util.h"
#include "libs/prepcore/line_item_control.h"

namespace profprepare {

namespace ff = common::flatfile;
using prepcore::FlatRecord;

namespace {

// Keeps the last character, so "000" becomes "0". A zero before a decimal point goes too: "0.5"
// becomes ".5", which FormatAmbulanceMileage completes again when asked.
void stripLeadingZeros(std::string& text) {
  while (text.size() > 1 && text[0] == '0') text.erase(0, 1);
}

bool endsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string rightTrimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Each literal's text of the part, given to `put` in the literals' order.
template <prepcore::FieldLiteral... F, typename Put>
void eachText(const AttachmentPart& part, Put&& put) {
  (put(part.Text<F>()), ...);
}

// The names of a numbered series (stem "D_RAL01N", 24: "D_RAL01N01" to
// "D_RAL01N24"), made once: a name held in place is found where it was
// found before.
std::vector<std::string> seriesNames(const char* stem, int count) {
  std::vector<std::string> names;
  char name[32];  // room for any int after the stem
  for (int i = 1; i <= count; ++i) {
    std::snprintf(name, sizeof name, "%s%02d", stem, i);
    names.emplace_back(name);
  }
  return names;
}

}  // namespace

// Edits the text itself and uses the parsed value just to choose the form. With tenths, "12" gives
// "12.0" and "150.0" gives "150"; without, "12.0" gives "12". Text that is no finite number is
// written "0".
std::string FormatAmbulanceMileage(std::string_view miles, bool tenths, bool leadingZero) {
  std::string text = common::Trim(miles);
  if (text.empty()) text = "0";
  stripLeadingZeros(text);
  // Mostly whole miles, their digits their value as strtod reads them:
  // below 100 (two digits) in tenths when asked, and 0 as it is.
  if (text.size() <= 15 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    if (tenths && text.size() <= 2 && text != "0") text += ".0";
    return text;
  }
  // Two decimals are cut to one, not rounded: "12.37" has its point at 2 and a size of 5, so
  // erasing from position 4 leaves "12.3".
  if (const auto point = text.find('.'); point != std::string::npos && point + 2 < text.size() + 0 &&
                                         point == text.size() - 3)
    text.erase(point + 2);
  if (text == ".0") text = "0";
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // Anything strtod leaves unread, as in "12 mi", makes the whole entry 0. The value is reset with
  // the text because the branches below choose by it.
  if (text.empty() || end == nullptr || *end != '\0' || !std::isfinite(value)) {
    text = "0";
    value = 0;
  }
  // Below 100 with tenths asked, "7." becomes "7.0". Otherwise a final ".0" or bare point is
  // removed, while "150.5" keeps its decimal.
  if (value < 100 && tenths) {
    if (!text.empty() && text.back() == '.') text += "0";
    else if (text.find('.') == std::string::npos) text += ".0";
  } else {
    if (text.size() > 2 && endsWith(text, ".0")) text.erase(text.size() - 2);
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  // The first strip has already turned "0.5" into ".5", so the zero is put back here when wanted.
  // The second strip is for a "0" that just became "0.0": it ends as ".0", which is then written
  // "0".
  if (value < 1 && leadingZero) {
    if (!text.empty() && text[0] == '.') text.insert(0, "0");
  } else {
    stripLeadingZeros(text);
  }
  if (text == "0.0" || text == ".0") text = "0";
  return text;
}

// Lays two levels out in seven characters, three a side with the mark between: "C1-C5" becomes "C1
// -C5 ". Up to three characters count as one level and pass as they are; a text that can't be
// split stays as cut to seven.
std::string FormatSubluxationLevel(std::string_view levelArg) {
  std::string level(levelArg.substr(0, std::min<std::size_t>(7, levelArg.size())));
  if (level.size() <= 3) return level;
  const auto split = [&](char mark, const char* format) {
    const std::size_t at = level.find(mark);
    if (at == std::string::npos || at > 3) return false;
    const std::string first = common::Trim(level.substr(0, at));
    const std::string second = common::Trim(level.substr(at + 1));
    if (second.size() > 3) return false;
    char text[16];
    std::snprintf(text, sizeof text, format, first.c_str(), second.c_str());
    level = text;
    return true;
  };
  // A hyphen decides the form even beside blanks: "C1 - C5" splits at the hyphen and its trimmed
  // sides give "C1 -C5 ". The blank is tried just for texts without a hyphen.
  if (level.find('-') != std::string::npos) split('-', "%-3s-%-3s");
  else split(' ', "%-3s %-3s");
  return level;
}

namespace {

class LineAttachments {
 public:
  LineAttachments(RecordScope& s, const LineSwitches& sw, prepcore::FlatRecordSink& out)
      : s_(s), sw_(sw), n_(s.line), position_(LinePosition(n_)), out_(out) {}

  // The order here is the file order. gx0 must also run before jal, because it can add or fill the
  // FACL entry that jal writes. ha0 hands over its record itself, since a line without narrative
  // has none.
  void Build() {
    if (sw_.Ga0) out_.push_back(ga0());
    if (sw_.Gc0) out_.push_back(gc0());
    // The certificate records share one part and are left out together when it was not read,
    // unlike GA0 and GC0, which are then written with blanks.
    if ((sw_.Gu0 || sw_.Gx0 || sw_.Gx2) && attachment(kAttCmn).Read) {
      const AttachmentPart& cmn = attachment(kAttCmn);
      if (sw_.Gu0) out_.push_back(gu0(cmn));
      if (sw_.Gx0) out_.push_back(gx0(cmn));
      if (sw_.Gx2) out_.push_back(gx2(cmn));
    }
    if (s_.claim.Writer.NarrativeSwitch) ha0();
    if (s_.ansi) {
      out_.push_back(ha1());
      ja6();
      jal();
      jan();
    }
  }

 private:
  void countG() { ++s_.run.m.Claim.GroupG; }
  void headPcn(FlatRecord& r) const {
    WriteCutCount(r, 2, n_);
    r.Text(s_.pcn, 17);
  }
  bool has(int kind) const { return s_.HasAttachment(kind, n_); }
  const AttachmentPart& attachment(int kind) { return s_.LinePart(kind); }

  // Counts the record before the early returns, so a blank, a kept and a fresh one count alike.
  // The head is written anew for each line; just the text after it is kept.
  FlatRecord ga0() {
    const AttachmentPart& a = attachment(kAttAmbulance);
    const bool loaded = a.Read;
    FlatRecord r("GA0");
    headPcn(r);
    r.Blank(17);
    countG();
    if (!loaded) {
      // Stands for what ga0Fields writes: 3 for the weight, 11 single characters and 267 from
      // mileage to filler make 281. A width changed there has to change here. The patient count is
      // "00" here, where a read part gives at least 1.
      r.Blank(281);
      if (s_.ansi) r.Blank(369).Text("00", 2);
      return r;
    }
    const LineAnswers& answers = s_.Lines();
    // ANSI output carries the origin and destination texts only with the ListD answer and a
    // default code outside kListA; other output carries them regardless.
    const bool narratives = !s_.ansi || (answers.ListD && !InList(s_.defaultCode, kListA));
    // The record of the part the line before read, under the same answers,
    // is that one's: lines mostly repeat their ambulance trip.
    struct Kept {
      // These are the inputs ga0Fields depends on. One added there must be added here too, or a
      // line could repeat text made under another answer.
      const AttachmentPart* part = nullptr;
      std::uint64_t read = 0;
      bool tenths = false, leadingZero = false, narratives = false, ansi = false, zeroFillZip = false;
      bool operator==(const Kept&) const = default;
    };
    thread_local Kept kept;
    thread_local std::string keptText;
    const Kept now{&a, a.ReadFrom.read, answers.MileageTenths, answers.MileageLeadingZero, narratives, s_.ansi,
                   s_.zeroFillZip};
    // The same part object can hold different reads, so the read number belongs to the key; with 0
    // there, nothing is kept or reused.
    const bool keepable = a.ReadFrom.read != 0 && a.Fields.Refilled();
    if (keepable && now == kept) {
      r.Text(keptText, static_cast<int>(keptText.size()));
      return r;
    }
    // The key is emptied first and set again once the text is stored, so an exception or an
    // overflowing record can't leave a key beside text that isn't its own.
    kept = {};
    const std::size_t start = r.View().size();
    ga0Fields(r, a, answers, narratives);
    if (keepable && r.OverflowPosition() == 0) {
      keptText.assign(r.View().substr(start));
      kept = now;
    }
    return r;
  }

  void ga0Fields(FlatRecord& r, const AttachmentPart& a, const LineAnswers& answers, bool narratives) {
    const std::string mileage =
        FormatAmbulanceMileage(a.Text<"A_MILES">(), answers.MileageTenths, answers.MileageLeadingZero);
    r.Text(a.Text<"A_PATWGHT">(), 3);
    eachText<"A_HOSPADM", "A_TRANSTYP", "A_BEDBFR", "A_BEDAFT", "A_STRETCH", "A_SHOCK", "A_EMERSIT", "A_PHYSREST",
             "A_VISHEM", "A_TRANSCDE", "A_MEDNEC">(a, [&](const std::string& text) { r.Text(text, 1); });
    const std::string_view none;
    r.Texts({{mileage, 4},
             {narratives ? a.Text<"A_ORIGNAR">() : none, 40},
             {narratives ? a.Text<"A_DESTNAR">() : none, 40},
             {a.Text<"A_TRIPDSC">(), 80},
             {a.Text<"A_STRCDSC">(), 80},
             {a.Text<"A_PATDISCH">(), 1},
             {a.Text<"A_PATADMIT">(), 1},
             {a.Text<"A_SERVAVL">(), 1},
             {none, 20}});
    if (s_.ansi) {
      const auto country = [](const std::string& text) {
        return text == "US" ? std::string_view() : std::string_view(text);
      };
      r.Texts({{a.Text<"A_BEDDUR">(), 1},
               {a.Text<"A_AMBPUAD1">(), 55},
               {a.Text<"A_AMBPUAD2">(), 55},
               {a.Text<"A_AMBPUCTY">(), 30},
               {a.Text<"A_AMBPUST">(), 2}});
      WriteZip(r, a.Text<"A_AMBPUZIP">(), s_.zeroFillZip);
      r.Texts({{country(a.Text<"A_AMBPUCNT">()), 3},
               {a.Text<"A_AMBDOLOC">(), 60},
               {a.Text<"A_AMBDOAD1">(), 55},
               {a.Text<"A_AMBDOAD2">(), 55},
               {a.Text<"A_AMBDOCTY">(), 30},
               {a.Text<"A_AMBDOST">(), 2}});
      WriteZip(r, a.Text<"A_AMBDOZIP">(), s_.zeroFillZip);
      r.Text(country(a.Text<"A_AMBDOCNT">()), 3);
      const double count = a.Number<"A_PATCNT">();
      // At least one patient is reported: 0 gives 1. A fraction is cut, so 2.7 gives 2.
      WriteCount(r, 2, count >= 1 ? static_cast<long>(count) : 1);
    }
  }

  FlatRecord gc0() {
    const AttachmentPart& a = attachment(kAttChiropractic);
    const bool loaded = a.Read;
    // The last match wins: the part's own date if not blank, else the line extension's, else, for
    // ordinals below 2, the line's from date. From ordinal 2 on, a missing date stays empty.
    std::string_view initial = s_.LAV<"LA_INITRDT">();
    if (initial.empty() && s_.ordinal < 2) initial = s_.LV<"L_FROM">();
    if (loaded && !common::TrimView(a.Text<"A_INITTRDT">()).empty()) initial = a.Text<"A_INITTRDT">();
    FlatRecord r("GC0");
    headPcn(r);
    r.Blank(17);
    WriteDate(r, initial);
    countG();
    if (!loaded) {
      r.Blank(273);
      return r;
    }
    std::string services = ff::PadOrCutText(a.Text<"A_NUMSER1">(), 3);
    // Two parts of three characters and a hyphen fill the field of 7; without a second number the
    // hyphen is left out.
    if (!a.Text<"A_NUMSER2">().empty()) services += "-" + ff::PadOrCutText(a.Text<"A_NUMSER2">(), 3);
    WriteDate(r, a.Text<"A_LSTXRYDT">());
    r.Text(services, 7).Text(FormatSubluxationLevel(a.Text<"A_SUBLXLEV">()), 7).Text(a.Text<"A_TRTMOYR">(), 3);
    r.Text(a.Text<"A_TRTMONTH">(), 2).Text(a.Text<"A_NATURCND">(), 1);
    WriteDate(r, a.Text<"A_MANFSTDT">());
    r.Text(a.Text<"A_COMPLIND">(), 1).Text(a.Text<"A_CHIRDSC">(), 160).Text(a.Text<"A_XRAYIND">(), 1).Blank(75);
    return r;
  }

  std::string certificationType(const AttachmentPart& d) const {
    return ff::ConvertCertificationTypeCode(d.Text<"D_CERTTYP">(), s_.ansi,
                                            s_.run.tables.DmeAttachments.Has("D_ANSICVT"));
  }
  // Pads the codes to five characters so that a missing one keeps its place; four of them fill the
  // 20 character field in GU0 and GX0.
  std::string diagnoses() const {
    std::string text;
    for (const char* f : {"C_DIAG1", "C_DIAG2", "C_DIAG3", "C_DIAG4"})
      text += ff::PadOrCutText(s_.header.TextView(f), 5);
    return text;
  }

  FlatRecord gu0(const AttachmentPart& d) {
    FlatRecord r("GU0");
    headPcn(r);
    r.Text(certificationType(d), 1).Text(s_.LV<"L_POS">(), 2).Text(d.Text<"D_REPLACE">(), 1);
    r.Text(s_.LV<"L_HCPCS">(), 5);
    r.Text(s_.LV<"L_MOD1">(), 2).Text(d.Text<"D_WARRPLY">(), 1).Text(d.Text<"D_WARLEN">(), 2);
    r.Text(d.Text<"D_WARTYPE">(), 1);
    r.Text(diagnoses(), 20);
    WriteInteger(r, 2, RoundWhole(d.Number<"D_PATHGHT">()), s_.signLast);
    WriteInteger(r, 3, RoundWhole(d.Number<"D_PATWGHT">()), s_.signLast);
    eachText<"D_LASTEXAM", "D_INITDT", "D_RECRTDT">(d, [&](const std::string& text) { WriteDate(r, text); });
    WriteInteger(r, 2, RoundWhole(d.Number<"D_LENGNEED">()), s_.signLast);
    WriteDate(r, d.Text<"D_CRTSGNDT">());
    WritePhone(r, d.Text<"D_ORDRPHN">());
    r.Text(d.Text<"D_CRTONFIL">(), 1).Text(d.Text<"D_CERTFORM">(), 4);
    // The name lists are made at the first GU0 and shared from then on. They are constant, so
    // threads can read them together. Their order and widths in the loops below are the record's
    // layout.
    static const std::vector<std::string> ral01 = seriesNames("D_RAL01N", 24), ral05 = seriesNames("D_RAL05N", 3),
                                          rdl08 = seriesNames("D_RDL08N", 4), rnl01 = seriesNames("D_RNL01N", 3),
                                          rnl04 = seriesNames("D_RNL04N", 7), rpl04 = seriesNames("D_RPL04N", 3);
    for (const std::string& f : ral01) r.Text(d.Text(f), 1);
    for (const std::string& f : ral05) r.Text(d.Text(f), 5);
    for (const std::string& f : rdl08) WriteDate(r, d.Text(f));
    r.Text(d.Text<"D_RAL20N01">(), 20).Text(d.Text<"D_RAL60N01">(), 60);
    for (const std::string& f : rnl01) {
      char digit[16];
      std::snprintf(digit, sizeof digit, "%1.1d", static_cast<int>(RoundWhole(d.Number(f))));
      r.Text(digit, 1);
    }
    for (const std::string& f : rnl04) WriteInteger(r, 4, RoundWhole(d.Number(f)), s_.signLast);
    for (const std::string& f : rpl04) WriteValue(r, 3, 1, d.Number(f), s_.signLast);
    r.Blank(15);
    if (s_.ansi) r.Text(d.Text<"D_CMNTYPE">(), 6).Text(d.Text<"D_RAL20N02">(), 20).Text(d.Text<"D_RAL20N03">(), 20);
    countG();
    return r;
  }

  // Besides returning GX0, this copies the certificate's facility into the line's name list, so
  // calling it changes the line.
  FlatRecord gx0(const AttachmentPart& d) {
    std::string flow = common::Trim(d.Text<"D_OFLOWRT">());
    // An empty flow is written "000" and "00X" passes as it is. A text strtol reads to its end is
    // formatted as a signed number three wide; other text goes on unchanged.
    if (flow.empty()) flow = "000";
    else if (flow == "00X") flow = "00X";
    else if (char* end = nullptr; (std::strtol(flow.c_str(), &end, 10), *end == '\0'))
      flow = ff::FormatAnsiSignedInteger(std::strtol(flow.c_str(), nullptr, 10), 3, s_.signLast).text;
    // An existing FACL entry is updated rather than doubled. Name and address are replaced
    // separately, and just where the certificate has them.
    if (s_.ansi && (!d.Text<"D_OOXIENTY">().empty() || !d.Text<"D_OTFAD1">().empty())) {
      prepcore::RecNameList& names = s_.Line().Names;
      prepcore::TRecNameInfoRecord* e = prepcore::FindRecNameInfo(&names, "FACL");
      if (e == nullptr) {
        names.push_back({});
        e = &names.back();
        e->Type = "FACL";
        e->SequenceB = s_.Line().StoredLine;
      }
      e->EntityType = "2";
      if (!d.Text<"D_OOXIENTY">().empty()) e->LastName = d.Text<"D_OOXIENTY">();
      if (!d.Text<"D_OTFAD1">().empty()) {
        e->Address1 = d.Text<"D_OTFAD1">();
        e->Address2 = d.Text<"D_OTFAD2">();
        e->City = d.Text<"D_OTFCTY">();
        e->State = d.Text<"D_OTFST">();
        e->Zip = d.Text<"D_OTFZIP">();
        // The address is replaced as a whole, so a country belonging to the former address must
        // not stay with the new one.
        e->Country.clear();
      }
    }
    FlatRecord r("GX0");
    headPcn(r);
    r.Text(certificationType(d), 1).Text(d.Text<"D_OSYSTYP">(), 1);
    WriteInteger(r, 2, RoundWhole(d.Number<"D_LENGNEED">()), s_.signLast);
    r.Text(d.Text<"D_OEQPTYP1">(), 1).Text(d.Text<"D_OEQPTYP2">(), 1).Blank(64);
    eachText<"D_INITDT", "D_RECRTDT", "D_CRTSGNDT", "D_OEVALDT">(d,
                                                                [&](const std::string& text) { WriteDate(r, text); });
    r.Text(flow, 3).Text(d.Text<"D_OFRQUSE">(), 2).Text(d.Text<"D_ODURATN">(), 2);
    WriteValue(r, 2, 1, d.Number<"D_OABLGAS4">(), s_.signLast);
    WriteValue(r, 2, 1, d.Number<"D_OOXMTRY4">(), s_.signLast);
    WriteDate(r, d.Text<"D_OTESTDT4">());
    r.Text(d.Text<"D_OINPTIND">(), 1).Blank(65);
    WriteValue(r, 2, 1, d.Number<"D_OABLDGAS">(), s_.signLast);
    WriteValue(r, 2, 1, d.Number<"D_OOXIMTRY">(), s_.signLast);
    WriteDate(r, d.Text<"D_OTESTDT">());
    r.Text(d.Text<"D_OOXIENTY">(), 33);
    eachText<"D_OTSTCOND", "D_OCLNFND1", "D_OCLNFND2", "D_OCLNFND3">(d,
                                                                     [&](const std::string& text) { r.Text(text, 1); });
    r.Number(ff::ZeroFillNumericText(d.Text<"D_OPFLOWRT">(), 3), 3);
    r.Text(d.Text<"D_ORDRID">(), 15);
    WritePhone(r, d.Text<"D_ORDRPHN">());
    r.Text(diagnoses(), 20).Text(d.Text<"D_CRTONFIL">(), 1).Text(d.Text<"D_ODLVRSYS">(), 1).Blank(8);
    countG();
    return r;
  }

  FlatRecord gx2(const AttachmentPart& d) {
    FlatRecord r("GX2");
    headPcn(r);
    r.Text(d.Text<"D_OTFAD1">(), 30).Text(d.Text<"D_OTFAD2">(), 30).Text(d.Text<"D_OTFCTY">(), 20);
    r.Text(d.Text<"D_OTFST">(), 2);
    WriteZip(r, d.Text<"D_OTFZIP">(), s_.zeroFillZip);
    r.Blank(207);
    countG();
    return r;
  }

  // The narrative sources of the line.
  std::string lineNarrative() const { return rightTrimmed(s_.Line().Narrative); }
  std::string flu() { return common::Trim(attachment(kAttFlu).Text<"A_FLUNARR">()); }
  std::string cataract() { return rightTrimmed(attachment(kAttCataract).Text<"A_CATNARR">()); }
  std::string planOnFile() {
    return attachment(kAttTherapy).Text<"A_PLANFILE">() == "Y" ? "PLAN OF TREATMENT ON FILE" : "";
  }
  // Flu text wins outright. Cataract text shares the narrative with the line's own, 80 characters
  // each and a blank between, so the line's part starts at offset 81 however short the first is.
  std::string standardNarrative() {
    if (const std::string f = flu(); !f.empty()) return f;
    if (const std::string c = cataract(); !c.empty())
      return ff::PadOrCutText(c, 80) + " " + ff::PadOrCutText(lineNarrative(), 80);
    return lineNarrative();
  }
  // With a line narrative: it, with the cataract narrative before or after
  // it; without: plan on file for a therapy line, else the cataract one.
  std::string narrativeOrPlan(bool cataractFirst) {
    const std::string line = lineNarrative(), c = cataract();
    if (!common::Trim(line).empty()) {
      if (c.empty()) return line;
      return cataractFirst ? c + " " + line : line + " " + c;
    }
    if (has(kAttTherapy)) return planOnFile();
    return c;
  }

  // The first match wins: the ListB answer comes before the receiver codes and ListD after them. A
  // blank result is allowed and makes ha0 write no record.
  std::string narrativeText() {
    const ScopeText& code = s_.code;
    if (s_.Lines().ListB) {
      if (code == "NV900" && flu().empty() && cataract().empty() && common::Trim(lineNarrative()).empty())
        return sw_.ProcedureDescription;
      return standardNarrative();
    }
    if (code == "00720") {
      // The modifiers are trimmed as one piece and one blank is added: with "59" alone the prefix
      // is "ADDITIONAL MODIFIERS = 59 ", and the standard narrative follows directly.
      std::string text;
      if (sw_.AdditionalModifiers)
        text = common::Trim("ADDITIONAL MODIFIERS = " + ff::PadOrCutText(s_.L<"L_MOD2">(), 2) + " " +
                            ff::PadOrCutText(s_.L<"L_MOD3">(), 2) + " " + ff::PadOrCutText(s_.L<"L_MOD4">(), 2)) +
               " ";
      return text + standardNarrative();
    }
    if (code == "00803") {
      if (!s_.claim.Writer.OtherInsuranceText2.empty()) return s_.claim.Writer.OtherInsuranceText2;
      if (has(kAttCataract) || has(kAttTherapy)) return narrativeOrPlan(true);
      return lineNarrative();
    }
    if (code == "00680" || code == "00870") {
      std::string text = narrativeOrPlan(false);
      if (code == "00680" && s_.CV<"C_HOMEBND">() == "Y") text = "HOMEBOUND";
      return text;
    }
    if (s_.Lines().ListD) {
      std::string text;
      // The vision text fits HA0 exactly: 200 for the comment, a blank and 16 values of 5 make
      // 281. If it is blank throughout, the other insurance text below takes its place.
      if (has(kAttVision)) {
        const AttachmentPart& eye = attachment(kAttVision);
        text = ff::PadOrCutText(eye.Text<"A_EYECOMM">(), 200) + " ";
        eachText<"A_NEWRTSPH", "A_NEWRTCYL", "A_NEWRTAD1", "A_NEWRTAD2", "A_NEWLTSPH", "A_NEWLTCYL", "A_NEWLTAD1",
                 "A_NEWLTAD2", "A_OLDRTSPH", "A_OLDRTCYL", "A_OLDRTAD1", "A_OLDRTAD2", "A_OLDLTSPH", "A_OLDLTCYL",
                 "A_OLDLTAD1", "A_OLDLTAD2">(eye, [&](const std::string& f) { text += ff::PadOrCutText(f, 5); });
      } else if (!common::Trim(lineNarrative()).empty()) {
        // Here a cataract narrative replaces the line's own instead of being joined to it, as
        // narrativeOrPlan would do.
        text = cataract().empty() ? lineNarrative() : cataract();
      } else {
        text = has(kAttTherapy) ? planOnFile() : cataract();
      }
      if (common::Trim(text).empty()) text = s_.claim.Writer.OtherInsuranceText2;
      return text;
    }
    return standardNarrative();
  }

  void ha0() {
    const std::string text = narrativeText();
    // A text of blanks is no narrative, for every receiver.
    if (common::Trim(text).empty()) return;
    FlatRecord r("HA0");
    WriteLineHead(r, s_, true);
    r.Text(text, 281);
    if (s_.ansi) {
      // ANSI output carries on where the 281 characters end, with up to 359 more, 640 in all.
      const std::string rest = text.size() > 281 ? text.substr(281) : std::string();
      std::string type = s_.LA<"LA_NRTVTP">();
      if (type.empty()) type = "ADD";
      if (common::Trim(text).empty()) type.clear();
      r.Text(rest, 359).Text(type, 3);
    }
    ++s_.run.m.Claim.GroupH;
    out_.push_back(std::move(r));
  }

  // Eight entries of 83 characters, a code of 3 and a text of 80, of which the first alone is
  // used. An ANSI line gets this record even when the K3 condition fails; it is then blank after
  // the line number.
  FlatRecord ha1() {
    FlatRecord r("HA1");
    WriteCutCount(r, 2, n_);
    const bool local = s_.code == "NCX14" && s_.hasExtension && !s_.LAV<"LA_LOCAL5">().empty();
    r.Text(local ? "K3" : "", 3).Text(local ? s_.LAV<"LA_LOCAL5">() : std::string_view(), 80);
    r.Blank(7 * 83);  // entries 2 to 8
    ++s_.run.m.Claim.GroupH;
    return r;
  }

  // Works on a local list, so the changes below don't reach the stored references. With no
  // references in the table it returns before the certificate step, so no certificate row is
  // generated then either.
  void ja6() {
    if (!s_.run.tables.Supplemental.HasReferences()) return;
    prepcore::RecReferenceList refs;
    s_.run.tables.Supplemental.LoadRecReferences(s_.Line().StoredLine, refs);
    const auto dropIdentification = [](prepcore::TRecrnInfoRecord& row) {
      row.Identification.clear();
      row.NoteText.clear();
    };
    if (!refs.empty() && s_.v5010 && s_.LobPayer("Ansi_Force_Line_Attachment_Control_Number_List") == "N")
      for (auto& [key, row] : refs)
        if (row.SegmentId == "PWK" && row.TransmissionCode == "AA") dropIdentification(row);
    if (has(kAttCmn)) {
      const AttachmentPart& cmn = attachment(kAttCmn);
      const bool oxygen = cmn.Read && cmn.Text<"D_CERTFORM">() == "OXYG";
      // The highest PWK sequence is gathered so that a generated row follows the existing ones:
      // after 1 and 2 it gets 3, with none it gets 1.
      int highest = 0;
      bool certificate = false;
      for (auto& [key, row] : refs) {
        if (row.SegmentId != "PWK") continue;
        highest = std::max(highest, row.Sequence);
        if (row.ReportTypeCode != "CT") continue;
        certificate = true;
        if (!oxygen && row.TransmissionCode == "AG" && s_.On<"Ansi_Force_Cert_Included_Pwk_Type_For_Line_CMN">())
          row.TransmissionCode = "AD";
      }
      if (!certificate && s_.On<"Ansi_Generate_Cert_Included_Pwk_For_Line_CMN">()) {
        prepcore::TRecrnInfoRecord row;
        row.Type = "PWL";
        row.Sequence = highest + 1;
        row.SegmentId = "PWK";
        row.ReportTypeCode = "CT";
        row.TransmissionCode = "AD";
        refs.emplace("PWK" + Sequence5(row.Sequence), std::move(row));
      }
    }
    // Rows with these codes lose their identification and note text but stay in the list, so they
    // are still written and numbered.
    for (auto& [key, row] : refs)
      if (row.SegmentId == "PWK" && InList(row.TransmissionCode, "AB|AD|AF|AG|NS")) dropIdentification(row);
    int counter = 0;
    for (const auto& [key, row] : refs) {
      FlatRecord r("JA6");
      WriteCutCount(r, 2, ++counter);
      r.Text(s_.pcn, 17).Text(position_, 17).Text(row.SegmentId, 3).Text(row.ReportTypeCode, 2);
      r.Text(row.TransmissionCode, 2).Text(row.Identification, 2).Text(row.NoteType, 3).Text(row.NoteText, 80);
      ++s_.run.m.Claim.GroupF;
      out_.push_back(std::move(r));
    }
  }

  // Numbers the entries it writes, not their places in the list, and gives a JAM the number of its
  // JAL so the two belong together. Identifier rules are applied to a copy, so the line's names
  // keep theirs.
  void jal() {
    // Made for the first entry with identifiers: most lines' have none.
    std::optional<IdRuleContext> ctx;
    int counter = 0;
    for (const prepcore::TRecNameInfoRecord& e : s_.Line().Names) {
      if (e.LastName.empty() && e.Ids.empty()) continue;
      ++counter;
      FlatRecord r("JAL");
      WriteCutCount(r, 2, counter);
      r.Text(s_.pcn, 17).Text(position_, 17);
      WriteNameFields(r, e);
      out_.push_back(std::move(r));  // written, never counted
      if (e.Ids.empty()) continue;
      if (!ctx) ctx = s_.RuleContext();
      prepcore::RecIdList ids = e.Ids;
      ApplyProviderIdRules(ids, *ctx);
      for (const auto& id : ids) {
        if (id.Id.empty()) continue;
        FlatRecord m("JAM");
        WriteCutCount(m, 2, counter);
        m.Text(s_.pcn, 17).Text(position_, 17).Text(e.Type, 4);
        WriteIdFields(m, id, s_);
        ++s_.run.m.Claim.GroupF;
        out_.push_back(std::move(m));
      }
    }
  }

  // Unlike ja6, this works on the line's own list, so CN1 references removed here stay removed
  // after the call.
  void jan() {
    prepcore::RecIdList& ids = s_.Line().References;
    // The qualifiers compared as the list's finders compare them, in place.
    const auto qualified = [](const char* qualifier) {
      return [q = std::string_view(qualifier)](const prepcore::TRecIDInfoRecord& id) {
        return id.Qualifier.size() == q.size() && std::memcmp(id.Qualifier.data(), q.data(), q.size()) == 0;
      };
    };
    // A line without its control number has one after its references:
    // written from where it is made, not added to them.
    const bool control = std::none_of(ids.begin(), ids.end(), qualified("6R"));
    // Taken before the CN1 rows go: with sequences 1 and 2, where 2 is CN1, the control number
    // still gets 3.
    const int sequence = ids.empty() ? 1 : ids.back().Sequence + 1;
    if (std::any_of(ids.begin(), ids.end(), qualified("CN1"))) std::erase_if(ids, qualified("CN1"));
    const auto write = [&](std::string_view owner, int seq, std::string_view id, std::string_view qualifier,
                           std::string_view payer) {
      FlatRecord r("JAN00");
      r.Texts({{s_.pcn, 17}, {position_, 17}, {owner, 4}});
      WriteIdFields(r, seq, id, qualifier, payer, s_);
      ++s_.run.m.Claim.GroupF;
      out_.push_back(std::move(r));
    };
    for (const auto& id : ids)
      if (!id.Id.empty()) write(id.OwnerType, id.Sequence, id.Id, id.Qualifier, id.PayerId);
    if (control) {
      // controlNumber can return a view into this buffer, so the buffer must live until the record
      // is written.
      char number[kControlNumberRoom];
      write("MSCL", sequence, controlNumber(number), "6R", {});
    }
  }

  // The line item control number: the line's position, or by the advanced
  // rule the line's three digits, then the claim's and the run's, which
  // are the same for every line of the claim: made once a claim.
  static constexpr std::size_t kControlNumberRoom = 64;
  std::string_view controlNumber(char (&room)[kControlNumberRoom]) const {
    if (!s_.Lines().AdvancedLineItemControl) return position_;
    struct Kept {
      double claim = -1, runDate = 0;
      std::string rest;  // after the line's three digits
    };
    thread_local Kept kept;
    const double claim = s_.run.row.Claim, runDate = static_cast<double>(s_.run.ctx.request.RunDateTime);
    // Three digits can't hold these lines, so the number is built whole. Resetting the claim makes
    // the next ordinary line build its rest anew.
    if (n_ < 1 || n_ > 999) {
      kept.claim = -1;
      const std::string text = prepcore::BuildLineItemControlNumber(n_, 'H', claim, runDate);
      const std::size_t size = std::min(text.size(), sizeof room);
      std::memcpy(room, text.data(), size);
      return {room, size};
    }
    if (kept.claim != claim || kept.runDate != runDate || kept.claim < 0) {
      const std::string text = prepcore::BuildLineItemControlNumber(1, 'H', claim, runDate);
      kept.rest.assign(text.substr(3));
      kept.claim = claim;
      kept.runDate = runDate;
    }
    const std::size_t size = std::min(3 + kept.rest.size(), sizeof room);
    room[0] = static_cast<char>('0' + n_ / 100);
    room[1] = static_cast<char>('0' + n_ / 10 % 10);
    room[2] = static_cast<char>('0' + n_ % 10);
    std::memcpy(room + 3, kept.rest.data(), size - 3);
    return {room, size};
  }

  RecordScope& s_;
  const LineSwitches& sw_;
  // Must stay declared before position_, whose initializer reads it, because members are
  // initialized in declaration order.
  int n_;
  const std::string position_;  // LinePosition of the line, which its J records repeat
  prepcore::FlatRecordSink& out_;
};

}  // namespace

// The sink is held by value here and so outlives the temporary builder, which keeps references to
// it, the scope and the switches.
void BuildLineAttachmentRecords(RecordScope& scope, const LineSwitches& switches, prepcore::FlatRecordSink out) {
  LineAttachments(scope, switches, out).Build();
}

}  // namespace profprepare
