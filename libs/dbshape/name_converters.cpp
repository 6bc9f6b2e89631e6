// The converters that carry names, narratives, references and adjustments
// of professional claims into their recurring rows. They delete nothing and
// add a row only where no equal one is there yet.
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <cstdio>
#include <map>

#include "libs/dbshape/converter_frame.h"
#include "libs/dbshape/file_sets.h"
#include "libs/dbshape/record_converters.h"
#include "platform/paths/paths.h"

namespace dbshape {
namespace {

std::string folderOf(const std::string& f) { return platform::folderPath(f); }

bool finishAll(bool converted, std::initializer_list<ConverterTable*> tables) {
  bool ok = converted;
  for (ConverterTable* t : tables) ok = t->finish() && ok;
  return ok;
}

bool allOpen(std::initializer_list<const ConverterTable*> tables) {
  return std::all_of(tables.begin(), tables.end(), [](const ConverterTable* t) { return t->ok(); });
}

// Searches again from the start after a replacement, so the new text must not contain the searched
// one, or the loop would not end.
std::string replacedAll(std::string text, const std::string& what, const std::string& by, bool trimEach) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what)) {
    text.replace(at, what.size(), by);
    if (trimEach) text = TrimmedText(text);
  }
  return text;
}

// CR LF pairs become one blank, other characters outside 32..126 blanks.
std::string cleanedNarrative(const std::string& text) {
  // The pairs go first: the loop below would turn CR and LF into two blanks instead of one.
  std::string s = replacedAll(text, "\r\n", " ", true);
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = ' ';
  return TrimmedText(s);
}

// Drops characters outside 32..126 without a blank in their place, unlike cleanedNarrative: a tab
// between A and B leaves AB.
std::string printableOnly(const std::string& text) {
  std::string s;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) <= 126) s += c;
  return TrimmedText(s);
}

// The lines of a line narrative, each at most 80 characters.
std::vector<std::string> narrativeLines(const std::string& text) {
  constexpr std::size_t kWidth = 80, kMaxSegments = 50;
  std::vector<std::string> segments;
  std::string rest = text;
  for (std::size_t at = rest.find("\r\n"); at != std::string::npos && segments.size() + 1 < kMaxSegments;
       at = rest.find("\r\n")) {
    segments.push_back(printableOnly(rest.substr(0, at)));
    rest = TrimmedText(rest.substr(at + 2));
  }
  // The whole rest becomes the last segment, unless 49 are already cut and the rest still holds a
  // line end.
  if (segments.size() + 1 < kMaxSegments || rest.find("\r\n") == std::string::npos) {
    segments.push_back(printableOnly(rest));
  } else {
    // Past the segments the cutting holds, the text is not carried.
    segments.push_back(printableOnly(rest.substr(0, rest.find("\r\n"))));
  }
  std::vector<std::string> lines;
  // When no segment is over 80 characters, the text keeps its own lines and only empty ones are
  // dropped. One longer segment is enough to give up the line breaks of the whole text.
  const bool fits = std::all_of(segments.begin(), segments.end(), [](const std::string& s) { return s.size() <= kWidth; });
  if (fits) {
    for (const std::string& s : segments)
      if (!s.empty()) lines.push_back(s);
    return lines;
  }
  // The segments are joined with single blanks and cut again at 80 characters, in the middle of a
  // word if need be. Segments of 100 and 30 characters join to 131 and give lines of 80 and 51, if
  // no blank falls at the cut.
  std::string joined;
  for (const std::string& s : segments)
    if (!s.empty()) joined += (joined.empty() ? "" : " ") + s;
  joined = TrimmedText(joined);
  while (!joined.empty()) {
    lines.push_back(TrimmedText(joined.substr(0, kWidth)));
    joined = TrimmedText(joined.size() > kWidth ? joined.substr(kWidth) : std::string());
  }
  return lines;
}

// A name row: the entity code follows the first name.
void fillName(ConverterTable& names, long claim, const char* type, long seqb, const char* qualifier,
              const std::string& last, const std::string& first, const std::string& middle, const std::string& suffix) {
  names.set("NM_CLAIM", claim);
  names.set("NM_TYPE", std::string(type));
  names.set("NM_SEQA", 0L);
  names.set("NM_SEQB", seqb);
  names.set("NM_SEQC", 0L);
  names.set("NM_QUAL", std::string(qualifier));
  names.set("NM_LNAME", last);
  // Code 1 goes with a first name, code 2 without one. Middle name and suffix go over only beside
  // a first name.
  if (!first.empty()) {
    names.set("NM_ENTCD", std::string("1"));
    names.set("NM_FNAME", first);
    names.set("NM_MI", middle);
    names.set("NM_SUFX", suffix);
  } else {
    names.set("NM_ENTCD", std::string("2"));
  }
}

// Amounts are compared as text in this form, so that a tiny difference of binary fractions does
// not hide an equal row: 12.5 and 12.5000001 both give 12.50.
std::string twoDecimals(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

}  // namespace

// Collects the cleaned narratives of one old claim, then writes them to the matching lines of the
// new attachment table when the next claim begins. This needs a claim's rows to follow one another
// in the old table. It updates existing rows and appends none.
bool ConvertProfAttachmentNarratives(const EngineContext& c4, const std::string& oldFolder,
                                     const std::string& newFolder) {
  ConverterTable old(c4, folderOf(oldFolder), "bsattach", "L_CLAIM");
  ConverterTable attach(c4, folderOf(newFolder), "bsattach", "L_CLAIM");
  if (!allOpen({&old, &attach})) return finishAll(false, {&old, &attach});
  static constexpr const char* kOld[] = {"A_TRIPNAR", "A_STRCNAR", "A_CHIDESC"};
  static constexpr const char* kNew[] = {"A_TRIPDSC", "A_STRCDSC", "A_CHIRDSC"};
  // An old table without one of these fields ends the conversion as a success, with nothing
  // carried.
  for (const char* f : kOld)
    if (!old.has(f)) return finishAll(true, {&old, &attach});
  using Texts = std::array<std::string, 3>;
  std::map<long, Texts> kept;
  long claim = 0;
  bool started = false;
  std::string cuts;
  // Writes the kept texts to the rows of the claim in the shared variable claim, so it must run
  // before that variable moves on.
  auto flush = [&] {
    if (kept.empty()) return true;
    const bool done = attach.forEachClaim(claim, [&] {
      const auto found = kept.find(attach.number("LINE"));
      if (found == kept.end()) return true;
      if (d4lockInternal(attach.data(), d4recNoLow(attach.data()), 0, 0) != 0) return false;
      for (int i = 0; i < 3; ++i) {
        const std::string& text = found->second[static_cast<std::size_t>(i)];
        if (text.empty()) continue;
        const FIELD4 f = attach.field(kNew[i]);
        if (!f) continue;
        // A memo field has no fixed width to exceed. For other types a text longer than the field
        // is listed whole: 100 characters for a field of 80 give one entry with claim, line, field
        // and the 100 characters.
        if (f4type(f) != 'M' && text.size() > f4len(f))
          cuts += std::to_string(claim) + "\t" + std::to_string(found->first) + "\t" + kNew[i] + "\t" + text + "\n";
        attach.set(kNew[i], text);
      }
      return attach.write();
    });
    kept.clear();
    return done;
  };
  bool ok = old.forEachLive([&] {
    const long number = old.number("CLAIM");
    if (started && number != claim && !flush()) return false;
    claim = number;
    started = true;
    Texts texts;
    for (int i = 0; i < 3; ++i) texts[static_cast<std::size_t>(i)] = cleanedNarrative(old.text(kOld[i]));
    if (texts[0].empty() && texts[1].empty() && texts[2].empty()) return true;
    kept.emplace(old.number("LINE"), texts);  // the first entry of a line holds
    return true;
  });
  // No later claim follows to trigger the write of the last one, so it is done here.
  ok = ok && flush();
  if (ok && !cuts.empty()) {
    // Kept beside the step's backup of the old table, whole texts included.
    const std::string list = folderOf(oldFolder) + kCutNarrativesFile;
    // The texts can hold no tab or line end, as cleanedNarrative turned them into blanks, so one
    // entry stays one line with four columns. A list that cannot be written fails the conversion.
    ok = WriteFileDurably(list, "claim\tline\tfield\ttext\n" + cuts);
  }
  return finishAll(ok, {&old, &attach});
}

// Makes three independent kinds of rows from an old claim: the referring name, the paperwork
// reference and the provider number. Each part first visits the new rows of that claim and type,
// to see whether one makes the new row needless or which number is the highest.
bool ConvertProfClaimNames(const EngineContext& c4, const std::string& oldFolder, const std::string& newFolder) {
  ConverterTable old(c4, folderOf(oldFolder), "bsclaim", "C_CLAIM");
  ConverterTable names(c4, folderOf(newFolder), "bsrecnm", "BY_TYPE");
  ConverterTable papers(c4, folderOf(newFolder), "bsrecrn", "BY_CLMTYP");
  ConverterTable ids(c4, folderOf(newFolder), "bsrecid", "BY_TYPE");
  if (!allOpen({&old, &names, &papers, &ids})) return finishAll(false, {&old, &names, &papers, &ids});
  static const std::map<std::string, std::string> kTransmission{
      {"1", "BM"}, {"2", "FX"}, {"3", "AA"}, {"L", "EL"}, {"M", "EM"}};
  // A document type not listed here has no report code, and the claim then gets no PWC row, even
  // with a value in C_DOCACN.
  static const std::map<std::string, std::string> kReportType{
      {"A", "B2"}, {"B", "EB"}, {"C", "DG"}, {"D", "OB"}, {"E", "CT"}, {"F", "CT"}, {"G", "PZ"}, {"H", "OZ"},
      {"I", "PO"}, {"J", "B2"}, {"L", "77"}, {"M", "AS"}, {"N", "B2"}, {"O", "B3"}, {"P", "B4"}, {"Q", "CT"},
      {"R", "DA"}, {"S", "DS"}, {"T", "MT"}, {"U", "NN"}, {"V", "OZ"}, {"W", "PN"}, {"Y", "OZ"}, {"Z", "OZ"},
      {"1", "RB"}, {"2", "RR"}, {"3", "RT"}};
  const bool ok = old.forEachLive([&] {
    const long claim = old.number("CLAIM");
    const std::string last = old.text("C_REFLNAME");
    if (!last.empty()) {
      bool any = false;
      names.forEachKeyed(ClaimKey(claim, "REFC"), [&] {
        any = true;
        return false;
      });
      // A row the engine refuses to append is passed over; one it cannot
      // write fails the conversion.
      if (!any && names.appendBlank()) {
        fillName(names, claim, "REFC", 0, "DN", last, old.text("C_REFFNAME"), old.text("C_REFMI"), old.text("C_REFSUFX"));
        if (!names.write()) return false;
      }
    }
    const std::string docType = old.text("C_DOCTYPE"), acn = old.text("C_DOCACN");
    if (!docType.empty() || !acn.empty()) {
      const auto t = kTransmission.find(old.text("C_DOCIND"));
      const std::string transmission = t == kTransmission.end() ? "AA" : t->second;
      const auto r = kReportType.find(docType);
      const std::string report = r == kReportType.end() ? "" : r->second;
      if (!report.empty()) {
        bool equal = false;
        long highest = 0;
        papers.forEachKeyed(ClaimKey(claim, "PWC"), [&] {
          highest = std::max(highest, papers.number("RE_SEQC"));
          // A row is equal when transmission, report and the C_DOCACN value agree. With indicator
          // 2 and type B the search is for FX and EB; the same pair with another value becomes a
          // further row.
          equal |= papers.text("RE_PWATC") == transmission && papers.text("RE_PWRTC") == report &&
                   papers.text("RE_NRTVA") == acn;
          return true;
        });
        if (!equal && papers.appendBlank()) {
          papers.set("RE_CLAIM", claim);
          papers.set("RE_TYPE", std::string("PWC"));
          papers.set("RE_SEQA", 0L);
          papers.set("RE_SEQB", 0L);
          papers.set("RE_SEQC", highest + 1);
          papers.set("RE_SEGID", std::string("PWK"));
          papers.set("RE_PWRTC", report);
          papers.set("RE_PWATC", transmission);
          papers.set("RE_NRTVA", acn);
          if (!papers.write()) return false;
        }
      }
    }
    const std::string provider = old.text("C_CPPROV");
    if (!provider.empty()) {
      // A facility name decides where the number goes: to the facility as FACC with LU, or else to
      // the payer as MSCP with 1J.
      const bool facility = !old.text("C_FACNAME").empty();
      const std::string payer = old.text("C_PAYER_S");
      // Payers 01 to 03 become 1 to 3. Another value gives 0, and without a facility no row is
      // written then.
      const long seqb = payer == "01" ? 1 : payer == "02" ? 2 : payer == "03" ? 3 : 0;
      const char* type = facility ? "FACC" : "MSCP";
      if (facility || seqb != 0) {
        bool equal = false;
        long highest = 0;
        ids.forEachKeyed(ClaimKey(claim, type), [&] {
          highest = std::max(highest, ids.number("ID_SEQC"));
          // For a facility an LU row blocks the new one whatever identifier it holds.
          equal |= facility && ids.text("ID_IDTP") == "LU";
          return true;
        });
        if (!equal && ids.appendBlank()) {
          ids.set("ID_CLAIM", claim);
          ids.set("ID_TYPE", std::string(type));
          ids.set("ID_SEQA", 0L);
          ids.set("ID_SEQB", facility ? 0L : seqb);
          ids.set("ID_SEQC", highest + 1);
          ids.set("ID_ID", provider);
          ids.set("ID_IDTP", std::string(facility ? "LU" : "1J"));
          if (!ids.write()) return false;
        }
      }
    }
    return true;
  });
  return finishAll(ok, {&old, &names, &papers, &ids});
}

// Gathers the payer rows of one old claim into three slots, then has convertClaim write the
// insurance type to the new payer rows, the authorizations to the identifier table and the amounts
// to the adjustment table. The claim table is only read, to choose the type of an authorization
// that has none.
bool ConvertProfPayerAdjustments(const EngineContext& c4, const std::string& oldFolder, const std::string& newFolder,
                                 const std::string& claimFolder) {
  ConverterTable claims(c4, folderOf(claimFolder), "bsclaim", "C_CLAIM");
  ConverterTable oldPayers(c4, folderOf(oldFolder), "bscpayer", "CP_CLAIM");
  ConverterTable payers(c4, folderOf(newFolder), "bscpayer", "CP_CLAIM");
  ConverterTable cob(c4, folderOf(newFolder), "bscob", "BY_CLMTYP");
  ConverterTable ids(c4, folderOf(newFolder), "bsrecid", "BY_TYPE");
  if (!allOpen({&claims, &oldPayers, &payers, &cob, &ids}))
    return finishAll(false, {&claims, &oldPayers, &payers, &cob, &ids});
  // A claim table of the new structure keeps its referring name as a row
  // of the name table beside it.
  const bool namesInRows = !claims.has("C_REFLNAME");
  std::unique_ptr<ConverterTable> names;
  if (namesInRows) {
    names = std::make_unique<ConverterTable>(c4, folderOf(claimFolder), "bsrecnm", "BY_TYPE");
    if (!names->ok()) return finishAll(false, {&claims, &oldPayers, &payers, &cob, &ids, names.get()});
  }
  // The referring name's presence, or nothing when the claim is not found.
  auto referringName = [&](long claim) -> std::optional<bool> {
    if (d4seekDouble(claims.data(), static_cast<double>(claim)) != 0) {
      c4.clearError();
      return std::nullopt;
    }
    if (!namesInRows) return !claims.text("C_REFLNAME").empty();
    bool named = false;
    names->forEachKeyed(ClaimKey(claim, "REFC"), [&] {
      named |= !names->text("NM_LNAME").empty();
      return true;
    });
    return named;
  };
  struct Slot {
    std::string paySeq, msp, lob, auth[3], authType[3];
    double amounts[4] = {};  // allowed, paid, deductible, co-insurance
    bool filled = false;
  };
  static constexpr const char* kAuth[] = {"CP_PRIAUT", "CP_PRIAUT2", "CP_PRIAUT3"};
  static constexpr const char* kAuthType[] = {"CP_PRIATP", "CP_PRIATP2", "CP_PRIATP3"};
  // The order here is the index order of Slot::amounts, on which the addAdjustment calls below
  // rely.
  static constexpr const char* kAmounts[] = {"CP_ALLOW", "CP_PAID", "CP_DEDUCT", "CP_COINS"};
  Slot slots[3];
  // Shared by the lambdas below: it must keep the number of the gathered claim until convertClaim
  // has returned.
  long claim = 0;
  bool started = false;

  auto addAdjustment = [&](const char* type, const char* amountCode, const char* group, const char* reason,
                           double amount) {
    bool equal = false;
    long highest = 0;
    cob.forEachKeyed(ClaimKey(claim, type), [&] {
      highest = std::max(highest, cob.number("CO_LNSEQC"));
      const bool sameCode = amountCode ? cob.text("CO_AMTCD") == amountCode
                                       : cob.text("CO_GRPCD") == group && cob.text("CO_RSNCD") == reason;
      // A row with the same code but another amount is not equal, so the new amount gets its own
      // row under the next number.
      equal |= sameCode && twoDecimals(cob.amount("CO_AMOUNT")) == twoDecimals(amount);
      return true;
    });
    // An equal row or a refused append returns true, so the conversion goes on without a new row;
    // only a failed write returns false.
    if (equal || d4appendBlank(cob.data()) != 0) return true;
    cob.set("CO_CLAIM", claim);
    cob.set("CO_TYPE", std::string(type));
    cob.set("CO_LNSEQA", 0L);
    cob.set("CO_LNSEQB", 0L);
    cob.set("CO_LNSEQC", highest + 1);
    if (amountCode) cob.set("CO_AMTCD", std::string(amountCode));
    if (group) cob.set("CO_GRPCD", std::string(group));
    if (reason) cob.set("CO_RSNCD", std::string(reason));
    cob.setAmount("CO_AMOUNT", amount);
    return cob.write();
  };

  auto convertClaim = [&]() -> bool {
    // The type moves one payer on, from last to first so that none is overwritten before it is
    // copied. With 12 on payer 01 and 13 on payer 02, 02 ends with 12, the third slot with 13 and
    // 01 with nothing.
    slots[2].msp = slots[1].msp;
    slots[1].msp = slots[0].msp;
    slots[0].msp.clear();
    // The rows already in the new form, by payer: number and qualifier.
    std::map<long, std::vector<std::pair<std::string, std::string>>> authorizations;
    std::map<long, long> highest;
    ids.forEachKeyed(ClaimKey(claim, "MSCP"), [&] {
      const long seqb = ids.number("ID_SEQB");
      authorizations[seqb].emplace_back(ids.text("ID_ID"), ids.text("ID_IDTP"));
      highest[seqb] = std::max(highest[seqb], ids.number("ID_SEQC"));
      return true;
    });
    for (Slot& s : slots) {
      // The moved type counts only on a payer whose own CP_PAYLOB is MCB; a slot without a payer
      // row has no such value and is passed over.
      const bool msp = !s.msp.empty() && s.lob == "MCB";
      const bool auth = !s.auth[0].empty() || !s.auth[1].empty() || !s.auth[2].empty();
      const bool amounts = std::any_of(std::begin(s.amounts), std::end(s.amounts), [](double a) { return a != 0.0; });
      if (!msp && !auth && !amounts) continue;
      if (msp) {
        // locked holds the outcome of the lock and of the write, because the callback returns
        // false both after a failure and to stop at the first matching row.
        bool found = false, locked = true;
        payers.forEachClaim(claim, [&] {
          if (payers.text("CP_PAYSEQ") != s.paySeq) return true;
          found = true;
          if (d4lockInternal(payers.data(), d4recNoLow(payers.data()), 0, 0) != 0) return locked = false;
          payers.set("CP_INSTYP", s.msp);
          locked = payers.write();
          return false;
        });
        if (!locked) return false;
        (void)found;
      }
      const long seqb = std::strtol(s.paySeq.c_str(), nullptr, 10);
      for (int i = 0; i < 3; ++i) {
        if (s.auth[i].empty()) continue;
        std::string type = s.authType[i];
        // An authorization without a type gets 9F when the claim has a referring name and G1 when
        // it has none. When the claim is not found, the type stays empty.
        if (type.empty()) {
          if (const auto named = referringName(claim)) type = *named ? "9F" : "G1";
        }
        auto& present = authorizations[seqb];
        // Number and type must both match to count as present. Rows added for this claim are in
        // the list too, so the same authorization entered twice for a payer is stored once.
        if (std::find(present.begin(), present.end(), std::make_pair(s.auth[i], type)) != present.end()) continue;
        if (d4appendBlank(ids.data()) != 0) continue;
        ids.set("ID_CLAIM", claim);
        ids.set("ID_TYPE", std::string("MSCP"));
        ids.set("ID_SEQA", 0L);
        ids.set("ID_SEQB", seqb);
        ids.set("ID_SEQC", ++highest[seqb]);
        ids.set("ID_ID", s.auth[i]);
        ids.set("ID_IDTP", type);
        if (!ids.write()) return false;
        present.emplace_back(s.auth[i], type);
      }
      // Amounts go over for payers 01 and 02. A deductible of 20.00 on payer 01 becomes a CP row
      // with PR, 1 and 20.00; a paid amount of 80.00 on payer 02 becomes an MS row with D.
      if (s.paySeq == "01" || s.paySeq == "02") {
        const bool first = s.paySeq == "01";
        const char* amountType = first ? "MP" : "MS";
        const char* adjustType = first ? "CP" : "CS";
        if (s.amounts[0] != 0.0 && !addAdjustment(amountType, "B6", nullptr, nullptr, s.amounts[0])) return false;
        if (s.amounts[1] != 0.0 && !addAdjustment(amountType, "D", nullptr, nullptr, s.amounts[1])) return false;
        if (s.amounts[2] != 0.0 && !addAdjustment(adjustType, nullptr, "PR", "1", s.amounts[2])) return false;
        if (s.amounts[3] != 0.0 && !addAdjustment(adjustType, nullptr, "PR", "2", s.amounts[3])) return false;
      }
    }
    // Emptied so that the next claim does not inherit a payer it lacks.
    for (Slot& s : slots) s = Slot{};
    return true;
  };

  bool ok = oldPayers.forEachLive([&] {
    const long number = oldPayers.number("CP_CLAIM");
    // convertClaim works on the slots and on claim, so it runs before either takes data of the new
    // record.
    if (started && number != claim && !convertClaim()) return false;
    claim = number;
    started = true;
    const std::string paySeq = oldPayers.text("CP_PAYSEQ");
    // A sequence other than 01 or 02 goes to the third slot, where a later row of the claim
    // replaces an earlier one.
    Slot& s = slots[paySeq == "01" ? 0 : paySeq == "02" ? 1 : 2];
    s.filled = true;
    s.paySeq = paySeq;
    s.msp = oldPayers.text("CP_MSPTYP");
    s.lob = oldPayers.text("CP_PAYLOB");
    for (int i = 0; i < 3; ++i) {
      s.auth[i] = oldPayers.text(kAuth[i]);
      s.authType[i] = oldPayers.text(kAuthType[i]);
    }
    for (int i = 0; i < 4; ++i) s.amounts[i] = oldPayers.amount(kAmounts[i]);
    return true;
  });
  // The last claim is still in the slots here; started keeps an empty table from converting claim
  // 0.
  ok = ok && (!started || convertClaim());
  if (names) names->finish();
  return finishAll(ok, {&claims, &oldPayers, &payers, &cob, &ids});
}

// Turns one old line record into rows of four tables: names, narrative, reference numbers and
// adjustments. Except for the adjustments, a row of the same type and line blocks the new ones
// without a comparison of contents.
bool ConvertProfLineNames(const EngineContext& c4, const std::string& oldFolder, const std::string& newFolder) {
  ConverterTable old(c4, folderOf(oldFolder), "bslinesa", "L_CLAIM");
  ConverterTable names(c4, folderOf(newFolder), "bsrecnm", "BY_TYPE");
  ConverterTable notes(c4, folderOf(newFolder), "bsrecrn", "BY_CLMTYP");
  ConverterTable ids(c4, folderOf(newFolder), "bsrecid", "BY_TYPE");
  ConverterTable cob(c4, folderOf(newFolder), "bscob", "BY_CLMTYP");
  if (!allOpen({&old, &names, &notes, &ids, &cob})) return finishAll(false, {&old, &names, &notes, &ids, &cob});
  auto lineRowThere = [](ConverterTable& t, const std::string& key, const char* seqField, long line) {
    bool there = false;
    t.forEachKeyed(key, [&] { return !(there = t.number(seqField) == line); });
    return there;
  };
  bool ok = false;
  // An exception becomes a failed conversion, so that the tables are still finished below.
  try {
    ok = old.forEachLive([&] {
      const long claim = old.number("CLAIM"), line = old.number("LINE");
      struct Name {
        const char *type, *qualifier;
        std::string last, first, middle, suffix;
      };
      std::vector<Name> rows;
      {
        const std::string whole = old.text("LA_PURSVNM");
        Name n{"PSSL", "QB", whole, "", "", ""};
        // The purchased service name is a single field. LAST, FIRST MID gives the three parts;
        // without a comma the whole text stays the last name, which fillName then marks with code
        // 2.
        if (const auto comma = whole.find(','); comma != std::string::npos) {
          n.last = TrimmedText(whole.substr(0, comma));
          const std::string rest = TrimmedText(whole.substr(comma + 1));
          const auto blank = rest.find(' ');
          n.first = TrimmedText(rest.substr(0, blank));
          n.middle = blank == std::string::npos ? "" : TrimmedText(rest.substr(blank + 1));
        }
        rows.push_back(n);
      }
      rows.push_back({"ORDL", "DK", old.text("LA_ORDRLN"), old.text("LA_ORDRFN"), old.text("LA_ORDRMI"),
                      old.text("LA_ORDRSX")});
      rows.push_back({"REFL", "DN", old.text("LA_REFRLN"), old.text("LA_REFRFN"), old.text("LA_REFRMI"),
                      old.text("LA_REFRSX")});
      rows.push_back({"SUPL", "DQ", old.text("LA_SUPRLN"), old.text("LA_SUPRFN"), old.text("LA_SUPRMI"),
                      old.text("LA_SUPRSX")});
      for (const Name& n : rows) {
        if (n.last.empty() || lineRowThere(names, ClaimKey(claim, n.type), "NM_SEQB", line)) continue;
        if (!names.append([&] { fillName(names, claim, n.type, line, n.qualifier, n.last, n.first, n.middle, n.suffix); }))
          return false;
      }
      const FIELD4 memo = old.field("LA_NRTV");
      const std::string narrative = memo ? std::string(f4memoStr(memo), f4memoLen(memo)) : std::string();
      if (!TrimmedText(narrative).empty() && !lineRowThere(notes, ClaimKey(claim, "NKL"), "RE_SEQB", line)) {
        std::string type = old.text("LA_NRTVTP");
        if (type.empty()) type = "ADD";
        long place = 0;
        for (const std::string& text : narrativeLines(TrimmedText(narrative))) {
          if (d4appendBlank(notes.data()) != 0) continue;
          notes.set("RE_CLAIM", claim);
          notes.set("RE_TYPE", std::string("NKL"));
          notes.set("RE_SEQA", 0L);
          notes.set("RE_SEQB", line);
          // Counted only after a successful append, so a line that was passed over leaves no gap
          // in the numbers.
          notes.set("RE_SEQC", ++place);
          notes.set("RE_SEGID", std::string(type == "K3" ? "K3" : "NTE"));
          notes.set("RE_NTTYP", type);
          notes.set("RE_NRTVA", text);
          if (!notes.write()) return false;
        }
      }
      const std::string ref1 = old.text("LA_REFNO1"), ref2 = old.text("LA_REFNO2");
      if ((!ref1.empty() || !ref2.empty()) && !lineRowThere(ids, ClaimKey(claim, "MSCL"), "ID_SEQB", line)) {
        long seq = 0;
        for (const auto& [id, tp] : {std::pair{ref1, old.text("LA_REFTP1")}, std::pair{ref2, old.text("LA_REFTP2")}}) {
          if (id.empty() || d4appendBlank(ids.data()) != 0) continue;
          ids.set("ID_CLAIM", claim);
          ids.set("ID_TYPE", std::string("MSCL"));
          ids.set("ID_SEQA", 0L);
          ids.set("ID_SEQB", line);
          ids.set("ID_SEQC", ++seq);
          ids.set("ID_ID", id);
          ids.set("ID_IDTP", tp);
          if (!ids.write()) return false;
        }
      }
      for (const auto& [field, reasonCode] : {std::pair{"LA_DEDUCT", "1"}, std::pair{"LA_COINS", "2"}}) {
        // A lambda cannot capture a structured binding before C++20, hence the plain copy.
        const char* const reason = reasonCode;
        const double amount = old.amount(field);
        if (amount == 0.0) continue;
        bool there = false;
        long highest = 0;
        cob.forEachKeyed(ClaimKey(claim, "CL"), [&] {
          // Numbers are counted per line at CO_LNSEQB 1. The visit is repeated for the
          // co-insurance, so after a deductible row numbered 1 it finds 1 and takes 2.
          if (cob.number("CO_LNSEQA") != line || cob.number("CO_LNSEQB") != 1) return true;
          highest = std::max(highest, cob.number("CO_LNSEQC"));
          // The amount is not compared here, unlike in addAdjustment: a PR row with the same
          // reason is enough.
          there |= cob.text("CO_GRPCD") == "PR" && cob.text("CO_RSNCD") == reason;
          return true;
        });
        if (there || d4appendBlank(cob.data()) != 0) continue;
        cob.set("CO_CLAIM", claim);
        cob.set("CO_TYPE", std::string("CL"));
        cob.set("CO_LNSEQA", line);
        cob.set("CO_LNSEQB", 1L);
        cob.set("CO_LNSEQC", highest + 1);
        cob.set("CO_GRPCD", std::string("PR"));
        cob.set("CO_RSNCD", std::string(reason));
        cob.setAmount("CO_AMOUNT", amount);
        if (!cob.write()) return false;
      }
      return true;
    });
  } catch (...) {
    ok = false;
  }
  return finishAll(ok, {&old, &names, &notes, &ids, &cob});
}

}  // namespace dbshape
