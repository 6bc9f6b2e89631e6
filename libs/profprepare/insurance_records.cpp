/*
 * Builds the flat records of one payer of a claim: DA0, then DA1 and DA2 unless a receiver rule
 * drops them, then for ANSI output the DAM reference records and the adjustments. The receiver's
 * switches, modes and lists are worked out first and kept per thread; a per-payer object binds the
 * header and payer row and derives the values that the record builders lay out at fixed widths.
 * Building also changes the claim: identifiers leave the payer's list, and payer IDs and note
 * texts go into its writer values.
 */
#include "libs/profprepare/insurance_records.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "common/flatfile/code_conversions.h"
#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/text_fields.h"
#include "libs/prepcore/rec_id_list.h"
#include "libs/profprepare/adjustment_records.h"
#include "libs/profprepare/intermediary_lists.h"
#include "libs/profprepare/patient_records.h"
#include "libs/profprepare/provider_ids.h"
#include "libs/profprepare/receiver_rules.h"

namespace profprepare {

namespace {

using common::flatfile::FormatDateOrBlank;
using common::flatfile::PadOrCutText;
using prepcore::EqualsLiteral;

// The lists that force the insured's address and demographics, in field order.
constexpr std::array<std::string_view, 2> kInsuredLists{"Ansi_Force_Insured_Address_Contact_List",
                                                        "Ansi_Force_Insured_Demographics_Contact_List"};

bool medicare(std::string_view lob) { return EqualsLiteral(lob, "MCB") || EqualsLiteral(lob, "MEB"); }
std::string first(std::string_view text, std::size_t n) { return std::string(text.substr(0, n)); }
bool threeLetters(std::string_view id) {
  if (id.size() < 3) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if (id[i] < 'A' || id[i] > 'Z') return false;
  return true;
}

struct PayerIds {
  std::string payer, ansi, insured;
};

// The letter and the filing code of a stored source of payment. A run's
// payers share a few codes: the last ones are kept.
struct SourceCodes {
  std::string stored;
  int width = 0;
  std::string letter, filing;
};
// Four entries per thread, replaced in turn. The returned reference points into the cache, so it
// holds only until a later miss reuses that entry.
const SourceCodes& sourceCodesOf(std::string_view stored, int width) {
  thread_local std::array<SourceCodes, 4> kept;
  thread_local std::size_t next = 0;
  for (const SourceCodes& k : kept)
    if (k.width == width && k.stored == stored) return k;
  SourceCodes& k = kept[next];
  next = (next + 1) % kept.size();
  k.stored.assign(stored);
  k.width = width;
  k.letter = first(common::flatfile::ConvertSourceOfPaymentCode(stored, false, width), 1);
  k.filing = common::flatfile::ConvertSourceOfPaymentCode(stored, true, width);
  return k;
}

// The relationship code sent for a stored one: payer after payer the
// same few codes, so the last answer is kept.
std::string_view relationshipCodeOf(std::string_view stored, bool toAnsi, bool male, bool storedAsAnsi) {
  struct Kept {
    bool valid = false, toAnsi = false, male = false, storedAsAnsi = false;
    std::string stored, code;
  };
  thread_local Kept kept;
  // The valid flag keeps the unfilled entry from matching an empty stored code with all switches
  // off. The returned view lasts until a call with other inputs on this thread.
  if (!kept.valid || kept.toAnsi != toAnsi || kept.male != male || kept.storedAsAnsi != storedAsAnsi ||
      kept.stored != stored) {
    kept.code = common::flatfile::ConvertPatientRelationshipCode(stored, toAnsi, male, storedAsAnsi);
    kept.stored.assign(stored);
    kept.toAnsi = toAnsi;
    kept.male = male;
    kept.storedAsAnsi = storedAsAnsi;
    kept.valid = true;
  }
  return kept.code;
}

// The values of one payer, derived from its bound fields. Member order matters: own stands before
// f and ownSettings before s, because each reference may be bound to what its optional is given
// during construction, so the optional must exist first.
struct Payer {
  const PayerGroupInput& in;
  // The run's fields, or these bound for this group alone.
  std::optional<PayerGroupFields> own;
  const PayerGroupFields& f;
  PreparedClaim& claim;
  int n;
  // The row's source codes: views of the kept codes (which stay while the
  // group is built) or of literals.
  std::string_view letter, filing;
  std::string replaced;                  // a group name with its characters replaced
  std::optional<PayerGroupSettings> ownSettings;
  const PayerGroupSettings& s;

  Payer(const PayerGroupInput& input)
      : in(input), f(bound(input, own)), claim(*input.Claim), n(input.Payer),
        s(input.Settings != nullptr ? *input.Settings : ownSettings.emplace(PayerGroupSettingsFor(input))) {
    const int declared = f.Payer.Width<"CP_PAYSRC">();
    const SourceCodes& codes = sourceCodesOf(text<"CP_PAYSRC">(), declared > 0 ? declared : 1);
    letter = codes.letter;
    filing = codes.filing;
    // A Z source becomes C with filing code MB: in ANSI output only for an MCB payer, in NSF
    // output for any LOB once the switch is on. The kept codes stay unchanged, as only the views
    // move to literals.
    if (letter == "Z" && ((in.AnsiOutput && EqualsLiteral(rowLob(), "MCB")) ||
                          (!in.AnsiOutput && s.ConvertSourceZToC))) {
      letter = "C";
      filing = "MB";
    }
    if (letter.empty()) {
      letter = "F";
      filing = "CI";
    }
  }

  static const PayerGroupFields& bound(const PayerGroupInput& input, std::optional<PayerGroupFields>& own) {
    PayerGroupFields& fields = input.Fields != nullptr ? *input.Fields : own.emplace();
    fields.BindTo(*input.Header, *input.PayerRow);
    return fields;
  }

  template <prepcore::FieldLiteral F>
  std::string_view text() const {
    return InlineTextView<F>(f.Payer);
  }
  template <prepcore::FieldLiteral F>
  bool has() const {
    return f.Payer.Has<F>();
  }
  template <prepcore::FieldLiteral F>
  std::string_view header() const {
    return InlineTextView<F>(f.Header);
  }
  // Slots count from 1 and index the list directly. Rules for payer 1 also look at slots 2 and 3,
  // so the list needs entries up to index 3 even for a claim with one payer.
  const std::string& lobOf(int payer) const { return claim.Payers[static_cast<std::size_t>(payer)].Lob; }
  const std::string& rowLob() const { return lobOf(n); }
  const TPayerMSPInfoRecord& msp() const { return claim.OtherPayers[static_cast<std::size_t>(n)]; }
  const std::string& mspTypeOf(int payer) const { return claim.OtherPayers[static_cast<std::size_t>(payer)].MspType; }
  bool sign() const { return s.SignLast; }
  template <prepcore::FieldLiteral F>
  void zip(prepcore::FlatRecord& r) const {
    WriteZip(r, text<F>(), s.ZeroFillZip);
  }

  // D2.
  PayerIds ids() const {
    // The three IDs start from the row, then one receiver branch adjusts them. Only the first
    // matching branch applies, so a list D receiver gets none of the branches below it.
    PayerIds r;
    const std::string_view stored = text<"CP_PAYID">();
    r.payer = stored;
    r.insured = text<"CP_INSID">();
    bool mapped = false;
    // An empty map maps nothing: its answer (the trimmed ID) would be
    // replaced below.
    if (in.PayerIds != nullptr && in.PayerIds->size() != 0)
      in.PayerIds->MapPayerIdFromControlFile(r.payer, mapped, r.ansi);
    if (!mapped) r.ansi = s.TrimPayerIdExtensions ? first(r.payer, 5) : r.payer;
    // The payer ID's first five positions (blank filled), then the office.
    const auto withOffice = [&](std::string_view office) {
      std::string id(std::string_view(r.payer).substr(0, 5));
      // Filling to five keeps the office at position 6: "123" with office "AB" gives "123", two
      // blanks, then "AB".
      id.resize(5, ' ');
      id += office;
      return id;
    };
    const std::string_view office = text<"CP_CLOFF">();
    if (in.AnsiOutput && has<"CP_CLOFF">()) r.payer = withOffice(office);
    if (in.Code == "00803") {
      r.payer = withOffice(office);
      if (!mapped) r.ansi = first(r.payer, 5);
      if (n == 1 && EqualsLiteral(rowLob(), "MCB") && (EqualsLiteral(lobOf(2), "GAP") || EqualsLiteral(lobOf(3), "GAP")))
        r.payer = withOffice("NONE");
    } else if (in.Code == "00680") {
      if (n == 1) {
        r.payer = withOffice(office);
        if (!mapped) r.ansi = first(r.payer, 5);
      }
    } else if (in.Code == "00870") {
      if (!mapped) r.ansi = first(r.payer, 5);
    } else if (s.ListD) {
      if (!in.AnsiOutput && in.Lob == "BS" && EqualsLiteral(rowLob(), "BS") && r.insured.size() > 2 &&
          threeLetters(r.insured)) {
        // The prefix moves from the insured ID to the office part, so it is read before the ID is
        // cut: "ABC123456" under payer "12345" gives "12345ABC" and "123456". At most 14
        // characters remain, and an ID of just three letters leaves none.
        r.payer = withOffice(r.insured.substr(0, 3));
        r.insured = r.insured.substr(3, 14);
      }
      // The letter goes before a mapped ID too, but an unmapped one is cut to five first: source C
      // and "1234567" give "C12345".
      r.ansi = std::string(letter) + (mapped ? r.ansi : first(r.payer, 5));
    } else if (s.ListA) {
      r.payer = withOffice(office);
      if (!mapped) r.ansi = first(r.payer, 5);
      if (r.payer.rfind("77031", 0) == 0) r.payer = first(r.payer, 5) + "AC";
    } else if (in.Code == "00865") {
      // In NSF output the part after the prefix starts at position 5: "ABC12" becomes "ABC 12",
      // and "12345" gets four blanks in front. An ID of just three letters, or with the blank
      // already there, stays as it is.
      const std::string id = r.insured;
      if (in.AnsiOutput) r.insured = id;
      else if (id.size() <= 2 || !threeLetters(id)) r.insured = "    " + id;
      else if (id.size() > 3 && id[3] != ' ') r.insured = id.substr(0, 3) + " " + id.substr(3);
    } else if (in.Code == "00760") {
      if (r.ansi.rfind("AIDNE", 0) == 0) r.ansi = "NEMEDICAID";
    } else if (s.PrependSourceCode) {
      r.ansi = std::string(letter) + r.ansi;
    }
    // Comes last so that it overrides the map and any prefix added above. It tests the stored ID
    // because r.payer may carry an office by now.
    if (EqualsLiteral(stored, "526002033")) r.ansi = "526002033MCP";
    return r;
  }

  std::string_view earlierMspType() const {
    return n == 2 ? std::string_view(mspTypeOf(1)) : n == 3 ? std::string_view(mspTypeOf(2)) : std::string_view();
  }

  // A Medicare payer after a first payer that is not: the earlier payer's type.
  std::string_view earlierUnderListB() const {
    // For payer 3 both earlier payers must be other than Medicare, and the type comes from payer
    // 2. With LOBs COM, BS, MCB payer 3 takes payer 2's type; with MCB, COM, MCB it takes none.
    if (n == 2 && medicare(rowLob()) && !medicare(lobOf(1))) return mspTypeOf(1);
    if (n == 3 && medicare(rowLob()) && !medicare(lobOf(1)) && !medicare(lobOf(2))) return mspTypeOf(2);
    return {};
  }
  // The list B rule for the payers after 01 of a Medicare claim.
  std::string_view listBLaterPayer() const {
    return EqualsLiteral(rowLob(), "GAP") ? std::string_view("MG") : earlierUnderListB();
  }

  // An empty answer means no rule applied, and mspType then falls back to SP. That covers the
  // later payers of a claim that is not Medicare.
  std::string_view listBType() const {
    if (n == 1) {
      if (medicare(in.Lob)) return medicare(rowLob()) ? "MP" : "OT";
      if (in.Lob == "COM") return "IP";
      if (s.ListA && in.Lob == "BS") return "IP";
      if (s.ListA && in.Lob == "MCD") return "OT";
      return {};
    }
    return medicare(in.Lob) ? listBLaterPayer() : std::string_view();
  }

  // D3: a view of the row, of the claim or of a literal.
  std::string_view mspType() const {
    // A stored type wins over the mode rules, and so does MG for a GAP payer after the first. The
    // ANSI steps at the end can still change or blank either of them.
    const std::string_view stored = text<"CP_INSTYP">();
    std::string_view m = stored;
    const std::string_view mode = s.MspMode;
    const std::string_view src = letter;
    if (m.empty() && n != 1 && EqualsLiteral(rowLob(), "GAP")) m = "MG";
    if (m.empty()) {
      if (EqualsLiteral(mode, "list B") || EqualsLiteral(mode, "other")) {
        m = listBType();
      } else if (EqualsLiteral(mode, "00803")) {
        if (n == 1) m = src == "C" ? "MP" : src == "G" ? "GP" : "OT";
        else if (medicare(in.Lob) && src == "C") m = earlierMspType();
        else if (in.Lob == "BS" && src == "G") m = "SP";
        else if (in.Lob == "BS" && src == "D") m = "IP";
        else if (in.Lob == "BS" && src == "Z") m = "MG";
        else m = "OT";
      } else if (EqualsLiteral(mode, "00680")) {
        // A later payer with source C gets nothing, whatever its ID. After a Medicare first payer,
        // an ID starting with 00680 gives SP before the source letter is tested for Z.
        if (n == 1) m = src == "C" ? "MP" : "";
        else if (src == "C") m = {};
        else if (medicare(lobOf(1))) m = text<"CP_PAYID">().rfind("00680", 0) == 0 ? "SP" : src == "Z" ? "MG" : "";
        else if (src == "G") m = "SP";
        else if (src == "D") m = "IP";
        else if (src == "F" || src == "Z") m = "MG";
        else m = "OT";
      } else if (EqualsLiteral(mode, "list D")) {
        if (n == 1) {
          if (in.Lob == "COM") m = {};
          else if (src == "C") m = "MP";
          else if (src == "G") m = "GP";
          else if ((src == "Z" || src == "F") && in.Lob != "BS") m = "MG";
          else m = "OT";
        } else if (EqualsLiteral(rowLob(), "GAP")) {
          m = "MG";
        } else if (medicare(in.Lob) && src == "C") {
          m = earlierMspType();
        } else {
          m = src == "G" || src == "F" ? "SP" : "OT";
        }
      }
      if ((EqualsLiteral(mode, "list B") || EqualsLiteral(mode, "other")) && m.empty()) m = "SP";
    }
    if (!in.AnsiOutput) return m;
    // Only a type worked out here gives way to the earlier payer's type; a stored one does not.
    if (stored.empty() && medicare(in.Lob)) {
      if (n == 1 && m.empty()) m = medicare(rowLob()) ? "MP" : "OT";
      if (n != 1)
        if (const std::string_view earlier = earlierUnderListB(); !earlier.empty()) m = earlier;
    }
    if (src == "D" && stored.empty()) m = "MC";
    // MG turns to MI and a blank to SP before the test below, so that test alone decides whether
    // the field goes out blank.
    if (m == "MG") m = "MI";
    if (m.empty()) m = "SP";
    // A Medicare payer after the first keeps its type. Another payer loses it when it is the
    // submission payer or the ordinal is 2 or more: a GAP payer in slot 2 with a stored MG, behind
    // submission payer 1, sends MI at ordinal 1 and blanks at ordinal 2.
    const bool emptied = n == 1 || !medicare(rowLob());
    if (claim.SubmissionPayerSlot == n ? emptied : (in.Ordinal >= 2 && emptied)) m = {};
    return m;
  }

  // D4, given the payer's name.
  // Views of the row's fields (or of `replaced`).
  std::pair<std::string_view, std::string_view> group(std::string_view payerName) {
    // Not const, because one mode keeps the edited group name in this object and returns a view of
    // it. The result must be used before the object goes or this is called again.
    const std::string_view number = text<"CP_GRPNO">(), name = text<"CP_GRPNM">();
    const std::string_view nameOrPayer = name.empty() ? payerName : name;
    const std::string_view mode = s.GroupMode;
    std::pair<std::string_view, std::string_view> g;
    if (EqualsLiteral(mode, "list B")) {
      const auto bsLike = [](std::string_view lob) {
        return EqualsLiteral(lob, "BS") || EqualsLiteral(lob, "HMO") || EqualsLiteral(lob, "HME");
      };
      // Payers after the first send only the name. For payer 1 of an MCB claim a blank number
      // becomes NONE and the payer's name stands in for the group name. A BS, HMO or HME claim
      // sends the name only when payer 1 has none of these three LOBs.
      if (n != 1) g.second = name;
      else if (in.Lob == "MCB") g = {number.empty() ? std::string_view("NONE") : number, payerName};
      else if (in.Lob == "COM") g = {number, name};
      else if (bsLike(in.Lob) && !bsLike(lobOf(1))) g.second = name;
    } else if (EqualsLiteral(mode, "00803")) {
      if (n == 1) g.first = number;
      else if (n == 2) g = {in.Lob == "COM" ? number : std::string_view(), nameOrPayer};
    } else if (EqualsLiteral(mode, "00680")) {
      g = {number, nameOrPayer};
    } else if (EqualsLiteral(mode, "00870")) {
      replaced = common::flatfile::ReplaceCharacters(name, "~", ' ');
      g = {number, replaced};
    } else if (EqualsLiteral(mode, "list D")) {
      if (n == 1) g.first = number;
      else g = {in.Lob == "COM" || in.Lob == "BS" ? number : std::string_view(), nameOrPayer};
    } else {
      g = {number, name};
    }
    if (in.Ordinal >= 2 && EqualsLiteral(rowLob(), "MCB")) g = {};
    return g;
  }

  // D5: assignment and signature source.
  // Views of the row's fields or of literals.
  std::pair<std::string_view, std::string_view> assignment() const {
    // A stored signature source is kept. In derived mode a blank one comes from two answers: with
    // C_RELINFO Y it is B when CP_ASNBEN is Y and S otherwise; without it, M or C. Payer 2 with a
    // blank assignment and C_RELINFO Y thus sends N and S.
    std::string_view assign = text<"CP_ASNBEN">(), signature = text<"CP_SIGSRC">();
    if (EqualsLiteral(s.SignatureMode, "derived")) {
      if (signature.empty()) {
        const bool yes = EqualsLiteral(assign, "Y");
        signature = !EqualsLiteral(header<"C_RELINFO">(), "Y") ? (yes ? "M" : "C") : (yes ? "B" : "S");
      }
      if (n != 1 && assign.empty()) assign = "N";
    }
    return {assign, signature};
  }

  // D6.
  std::string_view relationship() const {
    // Where strict numbers apply, a code that is not a two-character whole number is replaced
    // before the conversion: a stored "1" becomes 21 if the row has CP_ANSICVT and 09 if not.
    std::string_view rel = text<"CP_RELINS">();
    const bool ansiStored = has<"CP_ANSICVT">();
    if ((rel.size() != 2 || !common::flatfile::IsNonNegativeInteger(rel)) &&
        (s.StrictNsfNumbers || in.Code == "00820"))
      rel = ansiStored ? "21" : "09";
    return relationshipCodeOf(rel, in.AnsiOutput || s.AnsiRelationship, EqualsLiteral(header<"C_PATSEX">(), "M"),
                              ansiStored);
  }

  std::string_view sequence() const { return n == 1 ? "01" : n == 2 ? "02" : "03"; }
  // Each record opens with its ID, the payer sequence and the PCN, 3 + 2 + 17 positions, so its
  // own fields start at position 23.
  prepcore::FlatRecord start(std::string_view id) const {
    prepcore::FlatRecord r(id);
    r.Texts({{sequence(), 2}, {in.Pcn, 17}});
    return r;
  }
  std::string_view filler() const {
    return s.StrictNsfNumbers || in.Code == "00820" ? std::string_view("000000000") : std::string_view("         ");
  }
  template <prepcore::FieldLiteral... Fields>
  bool allEmpty() const {
    return (text<Fields>().empty() && ...);
  }
  template <prepcore::FieldLiteral... Fields>
  bool anyEmpty() const {
    return (text<Fields>().empty() || ...);
  }

  // True leaves DA1 out, and with it the group's paid amount. ANSI output never drops the record.
  bool skipDa1() const {
    if (in.AnsiOutput) return false;
    if (s.ListB && in.Code != "00430" && (in.Lob == "BS" || in.Lob == "HMO" || in.Lob == "HME")) return true;
    if (in.Code == "00870" && allEmpty<"CP_PADDR1", "CP_PCITY", "CP_PSTATE", "CP_PZIP">()) return true;
    if (s.ListD && n == 1 &&
        ((in.Lob == "CHA" && EqualsLiteral(lobOf(1), "CHA")) || (in.Lob == "TRI" && EqualsLiteral(lobOf(1), "TRI"))))
      return true;
    // For an MCB claim one blank address part is enough to drop the record here, while 00870 above
    // needs all four blank.
    if (in.Code == "00720" && (in.Lob == "BS" || (in.Lob == "MCB" && anyEmpty<"CP_PADDR1", "CP_PCITY", "CP_PSTATE", "CP_PZIP">()))) return true;
    return false;
  }

  bool skipDa2() const {
    if (in.AnsiOutput) return false;
    if (!in.Da2Switch) return true;
    const bool laterMedicare = medicare(lobOf(2)) || medicare(lobOf(3));
    if (s.ListB && !s.ListA) {
      if (n != 1 && in.Lob != "COM") return true;
      // Read the other way round, payer 1 of a Medicare claim keeps DA2 only if the receiver is on
      // list C or is 00591, and a Medicare payer follows in slot 2 or 3.
      if (n == 1 && medicare(in.Lob) && ((!s.ListC && in.Code != "00591") || !laterMedicare)) return true;
    }
    if (in.Code == "00803" && n == 1 && in.Lob != "COM" && in.Lob != "BS" && !(medicare(in.Lob) && laterMedicare))
      return true;
    if (s.ListD && n == 1 && in.Lob != "COM" && in.Lob != "CHA" && in.Lob != "TRI") return true;
    if (in.Code == "00720" &&
        (in.Lob == "BS" || (in.Lob == "MCB" && anyEmpty<"CP_IADDR1", "CP_ICITY", "CP_ISTATE", "CP_IZIP">())))
      return true;
    return false;
  }
};

// Positions 299-310 of DA0 for the Blue Shield claims of "00803".
std::string localReference(const Payer& p) {
  if (p.in.Code != "00803" || p.in.Lob != "BS") return {};
  const std::string loc(p.header<"C_LOC19">());
  // The text must hold HN#, 25 characters, then A# at offset 28; up to 12 characters from offset
  // 30 are the result. The length test comes before the compare, which throws when its offset lies
  // past the end. A text of exactly 30 characters yields nothing.
  if (loc.rfind("HN#", 0) != 0 || loc.size() < 30 || loc.compare(28, 2, "A#") != 0) return {};
  return loc.size() > 30 ? loc.substr(30, 12) : std::string();
}

prepcore::FlatRecord buildDa0(Payer& p) {
  const PayerGroupInput& in = p.in;
  const PayerIds ids = p.ids();
  in.Claim->Writer.AnsiPayerIds[static_cast<std::size_t>(p.n)] = ids.ansi;
  const std::string_view payerName = p.text<"CP_PAYNAME">();
  const auto [groupNumber, groupName] = p.group(payerName);
  const auto [assign, signature] = p.assignment();

  std::string_view last = p.text<"CP_LNAME">(), firstName = p.text<"CP_FNAME">(), mi = p.text<"CP_MI">(),
                   gen = p.text<"CP_GEN">();
  const std::string_view note = p.s.NoteMode;
  if (p.n == 2 && !note.empty()) {
    // The name parts are padded or cut to 10, 1 and 20, so after the 23-character label a payer
    // name starts at offset 54. The text has to be built before the name views are cleared below,
    // which blanks the name in DA0.
    std::string text = "OTHER INSURANCE NAME = " + PadOrCutText(firstName, 10) + PadOrCutText(mi, 1) +
                       PadOrCutText(last, 20);
    if (EqualsLiteral(note, "insured and payer")) text += payerName;
    ClaimWriterValues& w = in.Claim->Writer;
    w.OtherInsuranceNarrative = true;
    w.NarrativeSwitch = true;
    w.OtherInsuranceText1 = text;
    last = firstName = mi = gen = {};
  }
  std::string_view localId = p.text<"CP_ILOCID">();
  if (in.Code == "00820" && localId.empty()) localId = p.text<"CP_PAYID">().substr(0, 5);
  std::string_view medicaidId = p.text<"CP_MCDID">();
  if (medicaidId.empty() && medicare(in.Lob) && EqualsLiteral(p.rowLob(), "MCD")) medicaidId = p.text<"CP_INSID">();

  prepcore::FlatRecord r = p.start("DA0");
  const std::string_view msp = p.mspType();
  const std::string_view relationship = p.relationship();
  // Fields follow each other without gaps, so a changed width shifts everything behind it. This
  // list takes 213 positions and, after the opening 22, ends at 235.
  r.Texts({{in.Claim->SubmissionPayerSlot == p.n ? "P" : "I", 1},
           {p.letter, 1},
           {msp, 2},
           {ids.payer, 9},
           {payerName, 33},
           {groupNumber, 20},
           {groupName, 33},
           {p.text<"CP_PPOHMO">(), 1},
           {p.text<"CP_PPO">(), 15},
           {p.text<"CP_PRIAUT">(), 15},
           {assign, 1},
           {signature, 1},
           {relationship, 2},
           {ids.insured, 25},
           {last, 20},
           {firstName, 12},
           {mi, 1},
           {gen, 3},
           {p.text<"CP_SEX">(), 1},
           {DateOrBlankView(p.text<"CP_DOB">()), 8},
           {p.text<"CP_ESTAT">(), 1},
           {p.text<"CP_SUPINS">(), 1},
           {localId, 7}});
  // Both branches fill 85 positions, the second as 25 + 38 + 12 + 10, so the record reaches 320
  // either way and the ANSI fields start at 321.
  if (!in.AnsiOutput && in.Code == "00680" && in.VersionNational == "00104") {
    r.Blank(85);
  } else {
    r.Text(medicaidId, 25).Blank(25 + 2 + 11).Text(localReference(p), 12).Blank(10);
  }
  if (!in.AnsiOutput) return r;
  r.Texts({{ids.ansi, 30},
           {p.text<"CP_PATID">(), 30},
           {p.filing.empty() ? std::string_view("ZZ") : std::string_view(p.filing), 3},
           {last, 60},
           {firstName, 35},
           {mi, 25},
           {gen, 10},
           {payerName, 60},
           {groupNumber, 30},
           {groupName, 40},
           {in.Ordinal <= 1 ? groupName : std::string_view(), 40},
           {ids.insured, 30}});
  WriteLobPayerFlags(r, in.Answers, in.Lob, in.ClaimPayerId, *in.Options, kInsuredLists);
  return r;
}

prepcore::FlatRecord buildDa1(const Payer& p) {
  const TPayerMSPInfoRecord& m = p.msp();
  std::string_view zeroPay = m.ZeroPay;
  if (p.s.ListD && !p.in.AnsiOutput && zeroPay.empty()) zeroPay = p.n != 1 || m.Paid > 0 ? "Z" : "N";
  std::string champus;
  // Only source H fills these 20 positions, 1 + 2 + 1 + 8 + 8. Each piece has a fixed width, so a
  // blank one does not move those after it.
  if (p.letter == "H")
    champus = PadOrCutText(p.text<"CP_CHSBRA">(), 1) + PadOrCutText(p.text<"CP_CHSGRD">(), 2) +
              PadOrCutText(p.text<"CP_CHSSTA">(), 1) + FormatDateOrBlank(p.text<"CP_EFFDAT">(), 8) +
              FormatDateOrBlank(p.text<"CP_TERDAT">(), 8);
  const std::string_view filler = p.filler();
  const std::string_view address1 = p.text<"CP_PADDR1">(), address2 = p.text<"CP_PADDR2">(),
                         city = p.text<"CP_PCITY">();
  prepcore::FlatRecord r = p.start("DA1");
  r.Texts({{address1, 30}, {address2, 30}, {city, 20}, {p.text<"CP_PSTATE">(), 2}});
  p.zip<"CP_PZIP">(r);
  const bool sign = p.sign();
  for (const double amount : {m.Discount, m.Disallowed, m.Allowed, m.Deductible, m.Coinsurance, m.Paid})
    r.Decimal(5, 2, amount, sign);
  r.Text(zeroPay, 1);
  for (const auto& code : m.Adjudication) r.Text(code, 2);
  r.Text(champus, 20).Decimal(5, 2, p.f.Header.Number<"C_BALDUE">(), sign);
  r.Texts({{{}, 40},
           {filler, 9},
           {{}, 15 + 8},
           {filler, 9},
           {{}, 15 + 8},
           {filler, 9},
           {filler, 9},
           {p.text<"CP_CONAGI">(), 1},
           {{}, 8}});
  if (p.in.AnsiOutput) r.Texts({{address1, 55}, {address2, 55}, {city, 30}});
  return r;
}

prepcore::FlatRecord buildDa2(const Payer& p) {
  std::string_view employerId = p.text<"CP_EID">();
  if (employerId.empty()) employerId = p.text<"CP_GRPNO">();
  // Comes after the group number fallback, so list A receivers get neither value.
  if (p.s.ListA) employerId = {};
  const auto noUs = [](std::string_view c) { return EqualsLiteral(c, "US") ? std::string_view() : c; };
  const std::string_view address1 = p.text<"CP_IADDR1">(), address2 = p.text<"CP_IADDR2">(),
                         city = p.text<"CP_ICITY">();
  prepcore::FlatRecord r = p.start("DA2");
  r.Texts({{address1, 30}, {address2, 30}, {city, 20}, {p.text<"CP_ISTATE">(), 2}});
  p.zip<"CP_IZIP">(r);
  WritePhone(r, p.text<"CP_IPHONE">());
  r.Texts({{DateOrBlankView(p.text<"CP_RETIRE">()), 8},
           {DateOrBlankView(p.text<"CP_SPOUSR">()), 8},
           {p.text<"CP_ENAME">(), 33},
           {p.text<"CP_EADDR1">(), 30},
           {p.text<"CP_EADDR2">(), 30},
           {p.text<"CP_ECITY">(), 20},
           {p.text<"CP_ESTATE">(), 2}});
  p.zip<"CP_EZIP">(r);
  r.Texts({{employerId, 12}, {{}, 45}});
  if (p.in.AnsiOutput)
    r.Texts({{noUs(p.text<"CP_ICNTRY">()), 3},
             {address1, 55},
             {address2, 55},
             {city, 30},
             {p.text<"CP_ICNTACT">(), 40},
             {p.text<"CP_IPHNEXT">(), 10}});
  return r;
}

prepcore::FlatRecord buildDam(const Payer& p, const prepcore::TRecIDInfoRecord& e) {
  std::string id = e.Id;
  if (InList(e.Qualifier, "24|EI|34|SY")) id = FormatTaxIdSeparator(id, e.Qualifier, *p.in.Options);
  bool found = false;
  // Starts as the stored payer ID, which goes out when there is no map. With a map, whatever it
  // leaves here is sent, whether or not it reports a match.
  std::string payer = e.PayerId;
  if (p.in.PayerIds != nullptr) p.in.PayerIds->MapPayerIdFromControlFile(e.PayerId, found, payer);
  char sequence[24];
  // The precision fills with zeros, so 7 becomes "00007". The buffer has room for any 32-bit
  // value.
  std::snprintf(sequence, sizeof sequence, "%-5.5d", e.Sequence);
  prepcore::FlatRecord r = p.start("DAM");
  r.Text(e.OwnerType, 4).Text(sequence, 5).Text(id, 50).Text(e.Qualifier, 3).Text(payer, 30);
  return r;
}

}  // namespace

PayerGroupSettings PayerGroupSettingsFor(const PayerGroupInput& in) {
  const prepcore::PrepareOptions& o = *in.Options;
  // Claim after claim the same: kept while the switches, the code, the LOB
  // and the output kind stay.
  struct Kept {
    const prepcore::PrepareOptions* options = nullptr;
    std::uint64_t switches = 0;
    std::string code, lob;
    bool ansi = false;
    PayerGroupSettings settings;
  };
  thread_local Kept kept;
  // The version number catches a switch changed within the same options object, and the null
  // pointer at the start makes the first call miss. Rule values and list answers are not compared,
  // so they have to stay the same for one code, LOB and output kind while a thread runs.
  if (kept.options == &o && kept.switches == o.SwitchesVersion() && kept.ansi == in.AnsiOutput &&
      kept.code == in.Code && kept.lob == in.Lob)
    return kept.settings;
  const auto pick = [&](std::span<const ReceiverValueRule> rules) {
    // No matching rule gives an empty mode, which none of the mode tests match: stored group and
    // signature values are then used, and no note is written.
    return PickCachedReceiverValue(in.ReceiverValues, rules, in.Code, in.Lob, in.AnsiOutput).value_or("");
  };
  PayerGroupSettings s;
  s.SignLast = in.AnsiOutput && o.On<"Sign_Ansi_Negative_Numbers">();
  s.ZeroFillZip = o.On<"Zero_Fill_Zip_Codes">();
  // Two switches of the NSF output alone.
  s.ConvertSourceZToC = !in.AnsiOutput && o.On<"Convert_Payer_Source_Code_Z_To_C">();
  s.TrimPayerIdExtensions = o.On<"Trim_Payer_Id_Extensions">();
  s.PrependSourceCode = o.On<"Prepend_Source_Code_To_Ansi_Payer_ID">();
  s.StrictNsfNumbers = o.On<"Strict_Adherence_To_Nsf_Numeric_Fields">();
  s.AnsiRelationship = !in.AnsiOutput && o.On<"Enable_Ansi_Patient_Relationship">();
  s.MspMode = pick(MspTypeRules());
  s.GroupMode = pick(GroupNumberRules());
  s.SignatureMode = pick(SignatureSourceRules());
  s.NoteMode = pick(OtherInsuranceNoteRules());
  const auto listed = [&](std::string_view list) {
    return in.Answers != nullptr ? in.Answers->In(in.Code, list) : InList(in.Code, list);
  };
  s.ListA = listed(kListA);
  s.ListB = listed(kListB);
  s.ListC = listed(kListC);
  s.ListD = listed(kListD);
  kept.options = &o;
  kept.switches = o.SwitchesVersion();
  kept.code.assign(in.Code);
  kept.lob.assign(in.Lob);
  kept.ansi = in.AnsiOutput;
  kept.settings = s;
  return s;
}

PayerGroupRecords BuildPayerGroup(const PayerGroupInput& in) {
  std::vector<prepcore::FlatRecord> records;
  // Room for the group's usual records at once, not grown record by record.
  records.reserve(8);
  PayerGroupRecords out = BuildPayerGroup(in, prepcore::FlatRecordSink(records));
  out.Records = std::move(records);
  return out;
}

// Writes to the caller's sink and leaves the result's own record list empty; the other overload
// fills that list from its own vector.
PayerGroupRecords BuildPayerGroup(const PayerGroupInput& in, prepcore::FlatRecordSink records) {
  PayerGroupRecords out;
  const auto put = [&](prepcore::FlatRecord&& record) {
    records.push_back(std::move(record));
    ++out.CountedRecords;
  };
  Payer p(in);
  PreparedClaim& claim = *in.Claim;
  // A reference to the claim's own list, so what is removed here is gone for later readers of the
  // claim too. The removals come before the DAM loop, which would otherwise send those entries.
  prepcore::RecIdList& references = claim.Payers[static_cast<std::size_t>(p.n)].Ids;
  // The contract identifiers went out with CA0; the "IMP" one goes with the claim record.
  std::erase_if(references, [](const prepcore::TRecIDInfoRecord& e) { return EqualsLiteral(e.Qualifier, "CN1"); });
  if (in.Code == "00820") {
    // Only the submission payer's IMP value is kept, and it must be read before the deletion
    // below, which runs for the other payers as well.
    if (claim.SubmissionPayerSlot == p.n) {
      std::string imp;
      if (prepcore::FindRecIdByQualifier(references, imp, "IMP")) claim.Writer.Ea1ImpId = imp;
    }
    prepcore::DeleteRecIdsByQualifier(references, "IMP");
  }

  put(buildDa0(p));
  if (!p.skipDa1()) {
    put(buildDa1(p));
    out.PaidAmount = p.msp().Paid;
  }
  if (!p.skipDa2()) put(buildDa2(p));
  if (in.AnsiOutput)
    for (const auto& e : references)
      if (!e.Id.empty()) put(buildDam(p, e));

  if (in.AnsiOutput && claim.CobIndicator && p.n <= 2) {
    AdjustmentGroupInput adjustments;
    adjustments.Payer = &claim.OtherPayers[static_cast<std::size_t>(p.n)];
    adjustments.PayerSequence = p.sequence();
    adjustments.Pcn = in.Pcn;
    adjustments.AnsiVersionOrdinal = in.Ordinal;
    adjustments.SignNegatives = p.sign();
    // These bypass the counting helper, so adjustment records are in the output but not in
    // CountedRecords.
    for (auto& record : BuildAdjustmentGroup(adjustments)) records.push_back(std::move(record));
  }
  return out;
}

}  // namespace profprepare
