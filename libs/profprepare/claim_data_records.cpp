/*
 * Builds the claim-level EA records of one claim: EA0, EA1 where the claim calls for it, and for
 * ANSI output EA6, EAH, EAK and the EAL and EAM name records. The steps run in a fixed order
 * because they feed each other through the claim and its writer values: the EA0 step settles the
 * supervising provider, the EA1 test completes it and adds names to the claim's list, and the last
 * step writes that list. SupervisingRuleFor() picks, by code, how podiatry and therapy attachments
 * act on the first step.
 */
#include "libs/profprepare/claim_data_records.h"

#include <array>
#include <optional>

#include "common/flatfile/text_fields.h"
#include "common/npi_check.h"
#include "libs/prepcore/other_payer_lists.h"
#include "libs/profprepare/receiver_rules.h"
#include "libs/profprepare/row_fields.h"
#include "platform/delphi/date_time.h"

namespace profprepare {

namespace ff = common::flatfile;
using prepcore::FlatRecord;

namespace {

constexpr std::string_view kListD803 = "00803|00900|84980|THIN1";

// Searched from the top, and the first row that matches decides, so a row's place matters. The
// second column is the indicator EA0 starts from before an attachment changes it: a "00870" claim
// without attachments reports "N", a "00880" claim a blank.
constexpr std::array kSupervisingRules{
    SupervisingRule{"00951", "", PodiatryEffect::Full, TherapyEffect::Full, SupervisingAfter::FirstLineSupervisor},
    SupervisingRule{kListD803, "N", PodiatryEffect::Certified, TherapyEffect::Certified, SupervisingAfter::None},
    SupervisingRule{"00680", "N", PodiatryEffect::LastSeenOnly, TherapyEffect::None, SupervisingAfter::None},
    SupervisingRule{"00870", "N", PodiatryEffect::Full, TherapyEffect::Full, SupervisingAfter::None},
    SupervisingRule{"00880", "", PodiatryEffect::Full, TherapyEffect::AttendingRefers, SupervisingAfter::None},
    SupervisingRule{"00820", "N", PodiatryEffect::Full, TherapyEffect::Full, SupervisingAfter::FirstLineSecondId},
    SupervisingRule{kListF, "", PodiatryEffect::Full, TherapyEffect::Full, SupervisingAfter::None},
    SupervisingRule{kListB, "", PodiatryEffect::ListB, TherapyEffect::ListB, SupervisingAfter::None},
    // "00720" and every other code outside list B.
    SupervisingRule{"", "", PodiatryEffect::Full, TherapyEffect::Full, SupervisingAfter::None},
};

// An empty pattern matches every code; that makes the last row of the table the fallback.
bool codesMatch(std::string_view pattern, std::string_view code) { return pattern.empty() || InList(code, pattern); }

// FormatDateOrBlank at width 8.
std::string date8(std::string_view text) {
  const std::string_view date = DateOrBlankView(text);
  return date.empty() ? std::string(8, ' ') : std::string(date);
}
bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }
// Whether date8 of the text is blank.
bool noDate(std::string_view text) { return DateOrBlankView(text).empty(); }

// The values EA0 prepares in its steps: views of the header row, of the
// loaded claim or of literals, and the texts made for it.
struct Ea0Values {
  std::string_view employment, accident, accidentState, accidentCountry, accidentHour, cause, accidentDate;
  std::string_view symptom, symptomDate, extensionSymptomDate, same, carePlan;
  std::string_view referring1, referring2, referringTaxType, admit, discharge, lab, specialProgram;
  // Dates as date8 gives them or their views (blank for none: written at
  // eight positions alike), of the texts below where those are made.
  std::string_view roiDate, lastSeen, signatureDate;
  std::string supervisingIndicator, lastSeenText, signatureText;
  Ea0Values() = default;
  Ea0Values(const Ea0Values&) = delete;  // its views would stay with the first
  Ea0Values& operator=(const Ea0Values&) = delete;
  void LastSeenFrom(std::string_view text) {
    // Kept as a text of its own because the attachment it comes from ends with
    // supervisingFromAttachments(), while ea0Record() writes lastSeen later. Assign the text
    // before taking the view: a new value can move the string's storage.
    lastSeenText = date8(text);
    lastSeen = lastSeenText;
  }
};

class ClaimDataGroup {
 public:
  ClaimDataGroup(RecordScope& s, ClaimDataFields* fields)
      : s_(s), w_(s.claim.Writer), codes_(fields != nullptr ? *fields : own_.emplace()), inA_(s.In(kListA)),
        inB_(s.In(kListB)), inD_(s.In(kListD)) {
    // The field set may have served an earlier claim, so it is bound to this claim's header before
    // any code is read.
    codes_.BindTo(s.header);
  }

  // How many records went to `out`.
  int Build(prepcore::FlatRecordSink records) {
    Counted out{records};
    // EA0 goes first because building it fills SupervisingPresent and the supervising ID, which
    // ea1Condition() reads next.
    out.push_back(ea0());
    // The test has to run for ANSI output too, though its answer is then always true: it also adds
    // the referring and supervising names that eal() writes.
    if (ea1Condition()) out.push_back(ea1());
    if (!s_.ansi) return out.count;
    // Comes before eah(): this step finds out whether the claim has a note of its own, and eah()
    // copies a line narrative only if it has none.
    ea6(out);
    out.push_back(eah());
    out.push_back(eak());
    eal(out);
    return out.count;
  }

 private:
  // The group's records, counted as they go.
  struct Counted {
    prepcore::FlatRecordSink sink;
    int count = 0;
    void push_back(FlatRecord&& record) {
      sink.push_back(std::move(record));
      ++count;
    }
  };

  // The header's codes, each at the width.
  template <prepcore::FieldLiteral... F>
  void codes(FlatRecord& r, int width) const {
    (r.Text(codes_.Get<F>().TextView(), width), ...);
  }

  // Without ANSI output one ID is kept, and the second is preferred: Id "A1" with SecondId "B2"
  // gives "B2" and an empty second ID, where ANSI output gives both. With withIds false the IDs
  // stay as they are.
  void supervisingFromLine(const LineProviderTexts& p, bool withIds, bool ansiIds) {
    if (withIds) {
      if (ansiIds) {
        w_.SupervisingId = p.Id;
        w_.SupervisingSecondId = p.SecondId;
      } else {
        w_.SupervisingId = p.SecondId.empty() ? p.Id : p.SecondId;
        w_.SupervisingSecondId.clear();
      }
    }
    w_.SupervisingLastName = p.LastName;
    w_.SupervisingFirstName = p.FirstName;
    w_.SupervisingMiddleInitial = p.MiddleInitial;
    w_.SupervisingSuffix = p.Suffix;
    w_.SupervisingState = p.State;
  }

  const TLineInfo* firstLine(bool (*pick)(const LineProviderTexts&)) const {
    for (int n = 1; s_.claim.HasLine(n); ++n)
      if (pick(s_.claim.Line(n).Supervising)) return &s_.claim.Line(n);
    return nullptr;
  }

  void supervisingFromAttachments(Ea0Values& v) {
    const SupervisingRule& rule = SupervisingRuleFor(s_.code);
    v.supervisingIndicator = std::string(rule.startIndicator);
    // Most claims have neither: their parts are not made.
    std::optional<TAttachmentData> pod, ther;
    // The flags, not the optionals, tell whether a part can be used: emplace() fills the optional
    // before the load has succeeded, so a failed load leaves it engaged.
    const bool podiatry = s_.HasAttachment(kAttPodiatry, 0) && s_.LoadAttachment(kAttPodiatry, 0, pod.emplace());
    const bool therapy = s_.HasAttachment(kAttTherapy, 0) && s_.LoadAttachment(kAttTherapy, 0, ther.emplace());
    static const AttachmentPart kNone;
    const AttachmentPart& p = podiatry ? (*pod)[kAttPodiatry] : kNone;
    const AttachmentPart& t = therapy ? (*ther)[kAttTherapy] : kNone;
    if (podiatry) switch (rule.podiatry) {
        case PodiatryEffect::Full:
          // An ID overrules the attachment's own indicator: "N" together with an ID is reported as
          // "Y".
          w_.SupervisingPresent = true;
          v.supervisingIndicator = p.Text("A_PSUPRIND");
          w_.SupervisingId = p.Text("A_PSUPRID");
          if (!w_.SupervisingId.empty()) v.supervisingIndicator = "Y";
          v.LastSeenFrom(p.Text("A_LASTSEEN"));
          break;
        case PodiatryEffect::Certified:
          w_.SupervisingPresent = true;
          v.supervisingIndicator = p.Text("A_PSUPRIND").empty() ? "Y" : p.Text("A_PSUPRIND");
          w_.SupervisingId = p.Text("A_PSUPRID");
          v.LastSeenFrom(p.Text("A_LASTSEEN"));
          break;
        case PodiatryEffect::LastSeenOnly:
          v.LastSeenFrom(p.Text("A_LASTSEEN"));
          break;
        case PodiatryEffect::ListB:
          w_.SupervisingPresent = true;
          if (p.Text("A_POD_FLG1") == "R" || inA_) v.LastSeenFrom(p.Text("A_LASTSEEN"));
          break;
      }
    // Comes after podiatry, so on a claim with both attachments the therapy values that a rule
    // takes replace the podiatry ones.
    if (therapy) switch (rule.therapy) {
        case TherapyEffect::Full:
        case TherapyEffect::ListB:
          w_.SupervisingPresent = true;
          w_.SupervisingId = t.Text("A_ATTPHYS");
          v.LastSeenFrom(t.Text("A_PTLASTDT"));
          if (!w_.SupervisingId.empty()) v.supervisingIndicator = "Y";
          break;
        case TherapyEffect::Certified:
          v.supervisingIndicator = "Y";
          w_.SupervisingPresent = true;
          w_.SupervisingId = t.Text("A_ATTPHYS");
          v.LastSeenFrom(t.Text("A_PTLASTDT"));
          break;
        case TherapyEffect::AttendingRefers:
          v.LastSeenFrom(t.Text("A_PTLASTDT"));
          if (!t.Text("A_ATTPHYS").empty()) v.referring1 = t.Text("A_ATTPHYS");
          break;
        case TherapyEffect::None:
          break;
      }
    if (rule.after == SupervisingAfter::FirstLineSupervisor) {
      // Needs at least one of the two attachments: a claim without them doesn't take its
      // supervisor's ID from the lines here.
      if ((podiatry || therapy) && v.supervisingIndicator != "Y") {
        if (const TLineInfo* l = firstLine([](const LineProviderTexts& x) { return !x.Id.empty() || !x.SecondId.empty(); })) {
          supervisingFromLine(l->Supervising, true, s_.ansi);
          v.supervisingIndicator = "Y";
        }
      }
      // A separate search for the name, which may end on another line than the ID did. withIds is
      // false so that the ID already found stays.
      if (v.supervisingIndicator == "Y" && w_.SupervisingLastName.empty())
        if (const TLineInfo* l = firstLine([](const LineProviderTexts& x) { return !x.LastName.empty(); }))
          supervisingFromLine(l->Supervising, false, s_.ansi);
    } else if (rule.after == SupervisingAfter::FirstLineSecondId && v.supervisingIndicator == "N") {
      // Reached while the indicator is still "N", as on a claim without attachments. The first
      // line with a second ID then supplies the supervisor's ID.
      if (const TLineInfo* l = firstLine([](const LineProviderTexts& x) { return !x.SecondId.empty(); })) {
        w_.SupervisingPresent = true;
        w_.SupervisingId = l->Supervising.SecondId;
        v.supervisingIndicator = "Y";
      }
    }
  }

  bool anyLine(bool (*test)(const RecordScope&, int)) const {
    for (int n = 1; s_.claim.HasLine(n); ++n)
      if (test(s_, n)) return true;
    return false;
  }

  // Works the values out and leaves the writing to ea0Record(). On the way it changes the claim:
  // the facility's type code, the "FACC" name, the narrative switch and the supervising values.
  FlatRecord ea0() {
    Ea0Values v;
    v.employment = s_.CV<"C_EMPLREL">().empty() ? "N" : s_.CV<"C_EMPLREL">();
    v.accident = s_.CV<"C_ACCIREL">().empty() ? "N" : s_.CV<"C_ACCIREL">();
    if (v.accident != "N") {
      v.accidentState = s_.CV<"C_ACCSTATE">();
      v.accidentCountry = s_.CV<"C_ACCCNTRY">() == "US" ? "" : s_.CV<"C_ACCCNTRY">();
      v.accidentHour = s_.CV<"C_ACCHOUR">();
      v.cause = s_.CV<"C_ACCCAUSE">();
      v.accidentDate = s_.CV<"C_ACCDATE">();
      if (s_.ansi && v.accidentHour == "99") v.accidentHour = {};
    }
    v.symptom = s_.CV<"C_SYMPTOM">();
    v.symptomDate = s_.CV<"C_SYMDATE">();
    // This code gets "1" or "2" with the date, or "0" without one: an empty or other indicator
    // drops the date with it.
    if (s_.code == "00680" && v.symptom != "1" && v.symptom != "2") {
      v.symptom = "0";
      v.symptomDate = {};
    }
    // Copied before the next test, which empties just this copy. The date in the fixed part of the
    // record stays, while the one in the ANSI extension can go if it is on or after the first
    // service date.
    v.extensionSymptomDate = v.symptomDate;
    if (s_.v5010) {
      const auto symptom = prepcore::DateFromYmdText(v.symptomDate);
      const auto from = prepcore::DateFromYmdText(s_.CV<"C_SERVFROM">());
      // Zero stands for no usable date. Without these tests a missing service date would count as
      // earlier than the symptom date and drop it.
      if (symptom != 0 && from != 0 && symptom >= from &&
          s_.LobPayer("Ansi_Force_Claim_Current_Symptom_Date_List") != "Y")
        v.extensionSymptomDate = {};
    }
    v.roiDate = DateOrBlankView(s_.CV<"C_ROIDATE">());
    if ((s_.code == "00680" || s_.code == "00870") && blank(v.roiDate))
      v.roiDate = DateOrBlankView(s_.CV<"C_SERVFROM">());
    v.same = noDate(s_.CV<"C_SAMEDATE">()) ? "N" : "Y";
    v.carePlan = s_.CV<"C_CPPROV">();
    if (s_.code != "00803" && !s_.claim.Hospice.MedicalDirector.empty()) v.carePlan = s_.claim.Hospice.MedicalDirector;
    if (s_.code == "00680" && s_.CV<"C_HOMEBND">() == "Y") w_.NarrativeSwitch = true;
    if (s_.ansi && !v.carePlan.empty()) {
      // Puts the care plan value on the claim's "FACC" name, for eal() to write at the end of the
      // group.
      prepcore::SetRecIdForNameType(&s_.claim.ClaimNames, "FACC", "FACC", v.carePlan, "LU", "", true, true);
      if (auto* facility = prepcore::FindRecNameInfo(&s_.claim.ClaimNames, "FACC")) facility->EntityCode = "FA";
    }
    if (!v.carePlan.empty()) s_.claim.Facility.TypeCode = "FA";

    const ReferringTexts& ref = s_.claim.Referring;
    v.referring1 = ref.Id;
    // Codes in list B differ in which of the two ID fields they fill. In list A as well: both.
    // Otherwise "00591", or a line of business other than "MCB": the second alone. What is left
    // keeps the ID in the first field.
    if (!s_.ansi && inB_) {
      if (inA_) {
        v.referring2 = ref.Id;
      } else if (s_.code == "00591" || s_.lob != "MCB") {
        v.referring1 = {};
        v.referring2 = ref.Id;
      }
    }
    v.referringTaxType = ref.TaxIdType;
    if (!s_.ansi) {
      // "E" becomes "T" first, because the next test keeps "S" and "T" and blanks everything else.
      if (v.referringTaxType == "E") v.referringTaxType = "T";
      if (v.referringTaxType != "S" && v.referringTaxType != "T") v.referringTaxType = {};
    }
    v.admit = s_.CV<"C_ADMIT1">();
    v.discharge = s_.CV<"C_DISCHG1">();
    if (s_.v5010 && s_.LobPayer("Ansi_Force_Claim_Admit_Date_List") == "N" &&
        !s_.On<"Report_Claim_Admit_Date_On_All_Claims">() && !s_.claim.InpatientPlaceOfService &&
        !s_.claim.HospitalAdmission) {
      // The discharge date goes only together with an admit date, so a discharge date on its own
      // is kept. The test must come before admit is emptied.
      if (!noDate(v.admit)) v.discharge = {};
      v.admit = {};
    }
    v.lastSeen = DateOrBlankView(s_.CV<"C_LASTSEEN">());
    supervisingFromAttachments(v);
    if (inB_) {
      TAttachmentData amb;
      if (s_.LoadAttachment(kAttAmbulance, 0, amb) && !amb[kAttAmbulance].Text("A_EMTLNM").empty()) {
        // Asks for EA1, where the ambulance names are written, even if the claim has no
        // supervising provider. The names are copied, since the attachment ends with this block.
        w_.SupervisingPresent = true;
        w_.AmbulanceLastName = amb[kAttAmbulance].Text("A_EMTLNM");
        w_.AmbulanceFirstName = amb[kAttAmbulance].Text("A_EMTFNM");
        w_.AmbulanceMiddleInitial = amb[kAttAmbulance].Text("A_EMTMI");
      }
    }
    v.signatureDate = DateOrBlankView(s_.CV<"C_PRVSIGD">());
    if (s_.code == "00720" && s_.lob == "MCD") {
      // The run's date replaces the header's signature date. The text is held in the values so
      // that the view still stands when ea0Record() writes it.
      v.signatureText = YmdText(static_cast<double>(s_.run.ctx.request.RunDateTime));
      v.signatureDate = v.signatureText;
    }
    v.lab = s_.CV<"C_LABIND">();
    if (inD_) {
      // For list D the field is "Y" or "N", never blank: a charge other than zero forces "Y", and
      // without one anything but "Y" turns into "N".
      if (s_.CNumber<"C_LABCHGS">() != 0) v.lab = "Y";
      else if (v.lab != "Y") v.lab = "N";
    }
    v.specialProgram = s_.CV<"C_SPECPRGI">();
    if (v.specialProgram == "R") {
      const bool tri = s_.lob == "TRI";
      if ((s_.code == "00951" && (tri || s_.lob == "VA")) || (inA_ && tri) ||
          (inD_ && (s_.lob == "CHA" || tri)) || (s_.code == "00820" && tri))
        v.specialProgram = {};
    }
    return ea0Record(v);
  }

  // The fields are positional, so a field added, dropped or resized moves everything after it. The
  // fixed part ends at position 320 with ea0Tail(), and the ANSI extension follows it.
  FlatRecord ea0Record(const Ea0Values& v) {
    const ReferringTexts& ref = s_.claim.Referring;
    FlatRecord r("EA0");
    r.Blank(2).Text(s_.pcn, 17).Text(v.employment, 1).Text(v.accident, 1).Text(v.symptom, 1);
    WriteDate(r, v.symptomDate);
    r.Text(v.cause, 5).Text(s_.CV<"C_RESPIND">(), 1).Text(v.accidentState, 2).Text(v.accidentHour, 2);
    r.Text(s_.CV<"C_ABUSEIND">(), 1).Text(s_.CV<"C_RELINFO">(), 1).Text(v.roiDate, 8).Text(v.same, 1);
    WriteDate(r, s_.CV<"C_SAMEDATE">());
    r.Text(s_.CV<"C_DISTYPE">(), 1);
    WriteDate(r, s_.CV<"C_DISFDATE">());
    WriteDate(r, s_.CV<"C_DISTDATE">());
    r.Text(v.referring1, 15).Text(v.referring2, 15).Text(v.referringTaxType, 1).Text(ref.TaxId, 9);
    r.Text(ref.LastName, 20).Text(ref.FirstName, 12).Text(ref.MiddleInitial, 1).Text(ref.State, 2);
    WriteDate(r, v.admit);
    WriteDate(r, v.discharge);
    r.Text(v.lab, 1);
    const double labCharges = s_.CNumber<"C_LABCHGS">();
    // With ANSI output the extension carries the charges in a wider field.
    if (s_.ansi && labCharges != 0) WriteCutAmount(r, 7, labCharges, s_.signLast);
    else WriteAmount(r, 7, labCharges, s_.signLast);
    codes<"C_DIAG1", "C_DIAG2", "C_DIAG3", "C_DIAG4">(r, 5);
    r.Text(s_.CV<"C_PRVASSN">(), 1).Text(s_.CV<"C_PRVSIGI">(), 1).Text(v.signatureDate, 8).Text(s_.claim.Facility.Name, 33);
    r.Blank(2).Text(s_.CV<"C_FUNCSTAT">(), 2).Text(v.specialProgram, 2).Blank(1).Text(v.supervisingIndicator, 1);
    r.Text(s_.CV<"C_RSUBCD">(), 2).Text(s_.CV<"C_RSUBNO">(), 15).Text(v.lastSeen, 8).Blank(8);
    ea0Tail(r, v);
    if (!s_.ansi) return r;
    WriteAmount(r, 10, labCharges != 0 ? labCharges : s_.claim.PurchasedServiceTotal, s_.signLast);
    r.Text(s_.CV<"C_RSUBNO">(), 30);
    // The 7 blanks written otherwise match the four fields: 1 + 2 + 2 + 2.
    if (s_.CHas<"C_EPREFIND">())
      r.Text(s_.CV<"C_EPREFIND">(), 1).Text(s_.CV<"C_EPREFCD1">(), 2).Text(s_.CV<"C_EPREFCD2">(), 2).Text(s_.CV<"C_EPREFCD3">(), 2);
    else
      r.Blank(7);
    r.Text(s_.CV<"C_SUBRSNCD">(), 2).Text(s_.CV<"C_DELRSNCD">(), 2).Text(s_.CV<"C_IDENO">(), 30);
    codes<"C_DIAG1", "C_DIAG2", "C_DIAG3", "C_DIAG4", "C_DIAG5", "C_DIAG6", "C_DIAG7", "C_DIAG8", "C_DIAG9",
          "C_DIAG10", "C_DIAG11", "C_DIAG12">(r, 7);
    r.Text(s_.CV<"C_ANSPROC1">(), 5).Text(s_.CV<"C_ANSPROC2">(), 5).Text(v.accidentCountry, 3);
    WriteDate(r, v.extensionSymptomDate);
    r.Blank(1);
    WriteDate(r, v.accidentDate);
    r.Text(s_.run.ini.EnableIcd10 ? s_.CV<"C_DIAGVS">() : std::string_view(), 12);
    return r;
  }

  // Fills positions 283 to 320. Every branch has to come to 38 characters, as the list D text does
  // with 1 + 6 + 6 + 15 + 10; a shorter one would shift the ANSI extension.
  void ea0Tail(FlatRecord& r, const Ea0Values& v) {
    if (inD_) {
      std::string device = s_.C<"C_IDENO">();
      if (!s_.ansi) {
        // A claim of 7 lines gives "007". Otherwise characters 7 to 9 of C_CPPROV go here, right
        // after the first six: "ABCDEFGHI" is split into "ABCDEF" and "GHI". The size test guards
        // substr(), which throws if it starts past the end.
        if (s_.lob == "MCD") device = ff::ZeroFillNumericText(std::to_string(s_.claim.LineCount), 3).text;
        else device = s_.C<"C_CPPROV">().size() > 6 ? s_.C<"C_CPPROV">().substr(6, 3) : std::string();
      }
      std::string tail = ff::PadOrCutText(s_.C<"C_HOMEBND">(), 1) + std::string(6, ' ') +
                         ff::PadOrCutText(s_.C<"C_CPPROV">(), 6) + ff::PadOrCutText(device, 15) + std::string(10, ' ');
      const ClaimAttachments att = s_.Attachments();
      for (int n = 1; s_.claim.HasLine(n); ++n) {
        TAttachmentData eye;
        if (s_.LoadAttachment(kAttVision, n, eye)) {
          // Position 294 of the record is offset 11 of the tail. Padding to one character first
          // makes [0] a blank when the text is empty. The first line whose vision attachment loads
          // decides.
          tail[294 - 283] = ff::PadOrCutText(eye[kAttVision].Text("A_EYEREPL"), 1)[0];
          break;
        }
      }
      // Has to follow the loop: outside "MCD" a dental claim blanks the position again, whatever a
      // vision attachment put there.
      if ((s_.CV<"C_DENTAL">() == "Y" || att.AnyLineHasAttachmentKind(kAttDental)) && s_.lob != "MCD") tail[294 - 283] = ' ';
      r.Text(tail, 38);
    } else if (s_.code == "00680" && !s_.ansi && s_.versionNational == "00104") {
      r.Blank(38);
    } else if (s_.code == "00720" && !s_.ansi) {
      r.Blank(37).Text(s_.lob == "MCD" && v.employment == "N" && v.accident == "O" ? "Y" : " ", 1);
    } else {
      r.Text(s_.CV<"C_HOMEBND">(), 1).Blank(6).Text(v.carePlan, 6).Text(s_.CV<"C_IDENO">(), 15).Blank(10);
    }
  }

  bool facilityEmpty() const {
    // The name isn't tested: a facility that has only a name counts as empty here, although it is
    // enough to ask for EA1 in ea1Condition().
    const FacilityTexts& f = s_.claim.Facility;
    return f.Id.empty() && f.Address1.empty() && f.Address2.empty() && f.City.empty() && f.State.empty() &&
           f.Zip.empty();
  }

  // Decides on EA1 and, along the way, finishes the supervising values and adds names to the claim
  // for eal(). The order of the tests matters, since a later one overrules an earlier one.
  bool ea1Condition() {
    const FacilityTexts& f = s_.claim.Facility;
    const ReferringTexts& ref = s_.claim.Referring;
    if (s_.ansi && s_.code == "00820" && s_.lob == "MCD" && s_.payer.rfind("18049", 0) == 0 && !ref.LastName.empty() &&
        !w_.Ea1ImpId.empty()) {
      // An existing "RF2C" entry is reused and overwritten, so no second one is added. For a new
      // entry the pointer is taken after push_back(), which can move the entries.
      prepcore::TRecNameInfoRecord* e = prepcore::FindRecNameInfo(&s_.claim.ClaimNames, "RF2C");
      if (e == nullptr) {
        s_.claim.ClaimNames.push_back({});
        e = &s_.claim.ClaimNames.back();
        e->Type = "RF2C";
      }
      e->EntityCode = "P3";
      e->EntityType = ref.FirstName.empty() ? "2" : "1";
      e->LastName = ref.LastName;
      e->FirstName = ref.FirstName;
      e->MiddleName = ref.MiddleInitial;
      e->Suffix = ref.Suffix;
      prepcore::AddRecIdInfo(e->Ids, "RF2C", w_.Ea1ImpId, "1D", "");
    }
    bool on = w_.SupervisingPresent;
    if (!on)
      on = !f.Id.empty() || !f.Name.empty() || !f.Address1.empty() || !f.City.empty() || !f.State.empty() ||
           !f.Zip.empty() || !noDate(s_.CV<"C_RETOWORK">()) || !s_.CV<"C_MEDRECNO">().empty() ||
           !noDate(s_.CV<"C_CAREASU">()) || !s_.CV<"C_DIAG5">().empty();
    if (inB_ && !inA_ && s_.lob == "COM") on = false;
    if (s_.code == "00803" || inD_) {
      if (s_.claim.Hospice.Present) {
        on = true;
        // Replaces a name taken from an attachment or a line, and counts in the next test: hospice
        // data with no attending name, facility or supervising ID still leaves EA1 off.
        w_.SupervisingLastName = s_.claim.Hospice.Attending;
      }
      if (facilityEmpty() && w_.SupervisingId.empty() && w_.SupervisingLastName.empty()) on = false;
    }
    if (s_.code == "00720" && s_.lob == "MCD") on = false;
    // Done after the tests above, so a name filled in from the lines here doesn't switch EA1 on by
    // itself.
    if (s_.ansi || (s_.code == "00720" && s_.lob == "MCB")) completeSupervising();
    if (s_.ansi && !w_.SupervisingLastName.empty()) addSupervisingName();
    return on || s_.ansi;
  }

  void completeSupervising() {
    // Runs if the last name is missing or both IDs are. The first line with a last name then
    // supplies the whole name, but its IDs are taken only if it has one, so that an ID from an
    // attachment isn't wiped.
    if (w_.SupervisingLastName.empty() || (w_.SupervisingId.empty() && w_.SupervisingSecondId.empty())) {
      if (const TLineInfo* l = firstLine([](const LineProviderTexts& x) { return !x.LastName.empty(); })) {
        const LineProviderTexts& p = l->Supervising;
        if (!p.Id.empty() || !p.SecondId.empty()) {
          w_.SupervisingId = p.Id;
          w_.SupervisingSecondId = p.SecondId;
        }
        supervisingFromLine(p, false, true);
      }
    }
    if (!w_.SupervisingLastName.empty() && w_.SupervisingFirstName.empty()) w_.SupervisingFirstName = "NA";
    const std::string& a = w_.SupervisingId;
    const std::string& b = w_.SupervisingSecondId;
    // Drops the second ID when it repeats the first or is of the same kind: two UPINs or two NPIs
    // leave the first, while a UPIN beside an NPI keeps both.
    if (a == b || (ff::IsUpinPattern(a) && ff::IsUpinPattern(b)) || (common::IsValidNPI(a) && common::IsValidNPI(b)))
      w_.SupervisingSecondId.clear();
  }

  static std::string qualifierOf(const std::string& id) {
    if (ff::IsUpinPattern(id)) return "1G";
    if (common::IsValidNPI(id)) return "XX";
    return {};
  }

  void addSupervisingName() {
    prepcore::TRecNameInfoRecord* e = prepcore::FindRecNameInfo(&s_.claim.ClaimNames, "SUPC");
    if (e != nullptr) return;
    s_.claim.ClaimNames.push_back({});
    e = &s_.claim.ClaimNames.back();
    e->Type = "SUPC";
    e->EntityCode = "DQ";
    e->EntityType = "1";
    e->LastName = w_.SupervisingLastName;
    e->FirstName = w_.SupervisingFirstName;
    e->MiddleName = w_.SupervisingMiddleInitial;
    e->Suffix = w_.SupervisingSuffix;
    for (int n = 1; s_.claim.HasLine(n); ++n) {
      const prepcore::TRecNameInfoRecord* line = prepcore::FindRecNameInfo(&s_.claim.Line(n).Names, "SUPL");
      if (line == nullptr) continue;
      for (const auto& id : line->Ids) prepcore::AddRecIdInfo(e->Ids, "SUPC", id.Id, id.Qualifier, id.PayerId);
      break;
    }
    // The line's IDs went in first, so one that is already there keeps its qualifier instead of
    // getting a second entry with a derived one.
    for (const std::string* id : {&w_.SupervisingSecondId, &w_.SupervisingId}) {
      std::string have;
      if (id->empty() || prepcore::FindRecIdQualifier(e->Ids, *id, have)) continue;
      prepcore::AddRecIdInfo(e->Ids, "SUPC", *id, qualifierOf(*id), "");
    }
  }

  FlatRecord ea1() {
    const FacilityTexts& f = s_.claim.Facility;
    FlatRecord r("EA1");
    r.Blank(2).Text(s_.pcn, 17).Text(f.Id, 15).Blank(15).Text(f.Address1, 30).Text(f.Address2, 30).Text(f.City, 20);
    r.Text(f.State, 2);
    WriteZip(r, f.Zip, s_.zeroFillZip);
    r.Text(s_.CV<"C_MEDRECNO">(), 17);
    WriteDate(r, s_.CV<"C_RETOWORK">());
    r.Blank(24).Text(w_.SupervisingId, 15).Text(w_.SupervisingSecondId, 15).Text(w_.SupervisingLastName, 20);
    r.Text(w_.SupervisingFirstName, 12).Text(w_.SupervisingMiddleInitial, 1).Text(w_.SupervisingState, 2);
    r.Text(w_.AmbulanceLastName, 20).Text(w_.AmbulanceFirstName, 12).Text(w_.AmbulanceMiddleInitial, 1);
    // The 30 blanks match the other branch: a date of 8, four codes of 5 and 2 blanks.
    if (s_.code == "00680" && !s_.ansi && s_.versionNational == "00104") {
      r.Blank(30);
    } else {
      WriteDate(r, s_.CV<"C_CAREASU">());
      codes<"C_DIAG5", "C_DIAG6", "C_DIAG7", "C_DIAG8">(r, 5);
      r.Blank(2);
    }
    if (!s_.ansi) return r;
    r.Blank(4);
    if (s_.CHas<"C_CAREREL">()) WriteDate(r, s_.CV<"C_CAREREL">());
    else r.Blank(8);
    r.Blank(19).Text(s_.CV<"C_MEDRECNO">(), 30);
    WriteDate(r, s_.CV<"C_LSTWRKDT">());
    WriteDate(r, s_.CV<"C_HRVSDATE">());
    WriteDate(r, s_.CV<"C_PCFRSTDT">());
    codes<"C_CONDCD01", "C_CONDCD02", "C_CONDCD03", "C_CONDCD04", "C_CONDCD05", "C_CONDCD06", "C_CONDCD07",
          "C_CONDCD08", "C_CONDCD09", "C_CONDCD10", "C_CONDCD11", "C_CONDCD12">(r, 2);
    if (DefaultCodeInListA(s_.defaultCode)) {
      r.Blank(50);
    } else {
      WritePhone(r, s_.CV<"C_FACPHNM">());
      r.Text(s_.CV<"C_FACPHXT">(), 10).Text(s_.CV<"C_FACCONT">(), 30);
    }
    return r;
  }

  void ea6(Counted& out) {
    claimNote_ = false;
    if (!s_.run.tables.Supplemental.HasReferences()) return;
    prepcore::RecReferenceList refs;
    s_.run.tables.Supplemental.LoadRecReferences(0, refs);
    const bool dropAa = s_.v5010 && s_.LobPayer("Ansi_Force_Claim_Attachment_Control_Number_List") == "N";
    int sequence = 0;
    for (auto& [key, row] : refs) {
      if (row.SegmentId == "NTE") claimNote_ = true;
      // Both texts are emptied in the loaded copy; the record itself is still written and counted.
      if (dropAa && row.SegmentId == "PWK" && row.TransmissionCode == "AA") {
        row.Identification.clear();
        row.NoteText.clear();
      }
      FlatRecord r("EA6");
      WriteCutCount(r, 2, ++sequence);
      r.Text(s_.pcn, 17).Text(row.SegmentId, 3).Text(row.ReportTypeCode, 2).Text(row.TransmissionCode, 2);
      r.Text(row.Identification, 2).Text(row.NoteType, 3).Text(row.NoteText, 80).Text(row.TestName, 2);
      r.Text(row.TestType, 1);
      out.push_back(std::move(r));
    }
  }

  FlatRecord eah() {
    std::string text, type;
    if (!claimNote_ && (s_.On<"Ansi_Dup_Line_Narrative_To_Claim_Note">() || s_.code == "DMA73")) {
      // Takes the first line narrative that isn't blank and isn't of type "K3". Trailing spaces
      // are cut first, so one made of spaces counts as empty.
      for (int n = 1; s_.claim.HasLine(n); ++n) {
        const TLineInfo& l = s_.claim.Line(n);
        if (l.NarrativeType == "K3") continue;
        std::string narrative = l.Narrative;
        while (!narrative.empty() && narrative.back() == ' ') narrative.pop_back();
        if (narrative.empty()) continue;
        text = narrative;
        type = l.NarrativeType;
        break;
      }
    }
    // "ADD" is the type for a copied narrative that has none. With no text the type stays blank
    // too, and EAH is written all the same.
    if (!text.empty() && type.empty()) type = "ADD";
    FlatRecord r("EAH");
    r.Blank(2).Text(s_.pcn, 17).Text(text, 640).Text(type, 3);
    return r;
  }

  FlatRecord eak() {
    const bool local = s_.code == "00720" && s_.lob == "MCD";
    FlatRecord r("EAK");
    const std::string_view none;
    r.Blank(2).Text(s_.pcn, 17).Text(local ? s_.CV<"C_LOCAL5">() : none, 80);
    r.Text(local ? s_.CV<"C_LOCAL6">() : none, 80);
    r.Blank(240);
    return r;
  }

  void eal(Counted& out) {
    // Made for the first name written: many claims have none.
    std::optional<IdRuleContext> ctx;
    int sequence = 0;
    for (const prepcore::TRecNameInfoRecord& e : s_.claim.ClaimNames) {
      if (e.LastName.empty() && e.Ids.empty()) continue;
      if (!ctx) ctx.emplace(s_.RuleContext());
      // Counted after the skip, so the numbers run without gaps, and each EAM carries the number
      // of the EAL it belongs to.
      ++sequence;
      FlatRecord r("EAL");
      WriteCutCount(r, 2, sequence);
      r.Text(s_.pcn, 17);
      WriteNameFields(r, e);
      out.push_back(std::move(r));
      // The rules work on a copy, so the claim's own IDs stay as they were. An ID that is empty
      // afterwards gets no EAM.
      prepcore::RecIdList ids = e.Ids;
      ApplyProviderIdRules(ids, *ctx);
      for (const auto& id : ids) {
        if (id.Id.empty()) continue;
        FlatRecord m("EAM");
        WriteCutCount(m, 2, sequence);
        m.Text(s_.pcn, 17).Text(e.Type, 4);
        WriteIdFields(m, id, s_);
        out.push_back(std::move(m));
      }
    }
  }

  RecordScope& s_;
  ClaimWriterValues& w_;
  // Has to be declared before codes_: members are made in declaration order, and the constructor
  // may bind codes_ to the set it places in here. The other way round, own_ would be initialised
  // afterwards and lose it.
  std::optional<ClaimDataFields> own_;
  ClaimDataFields& codes_;
  bool claimNote_ = false;
  // The code in lists A, B and D, asked of the records again and again.
  const bool inA_, inB_, inD_;
};

}  // namespace

std::span<const SupervisingRule> SupervisingRules() { return kSupervisingRules; }

const SupervisingRule& SupervisingRuleFor(std::string_view code) {
  // A run's claims nearly all have one code, and the lists take thousands
  // of steps to search: the last answer is kept.
  thread_local std::string lastCode;
  // Null means no answer is kept yet; the code alone couldn't tell, because an empty lastCode
  // equals an empty code. Both are thread_local, so threads need no lock.
  thread_local const SupervisingRule* lastRule = nullptr;
  if (lastRule != nullptr && code == lastCode) return *lastRule;
  const SupervisingRule* found = &kSupervisingRules.back();
  for (const auto& rule : kSupervisingRules)
    if (codesMatch(rule.codes, code)) {
      found = &rule;
      break;
    }
  lastCode.assign(code);
  lastRule = found;
  return *found;
}

std::vector<FlatRecord> BuildClaimDataGroup(RecordScope& scope) { return BuildClaimDataGroup(scope, nullptr); }
std::vector<FlatRecord> BuildClaimDataGroup(RecordScope& scope, ClaimDataFields* fields) {
  std::vector<FlatRecord> out;
  // The EA records of a claim, mostly: one allocation for them.
  out.reserve(8);
  BuildClaimDataGroup(scope, fields, prepcore::FlatRecordSink(out));
  return out;
}
// The count covers the records this call added, not what the sink's target held before.
int BuildClaimDataGroup(RecordScope& scope, ClaimDataFields* fields, prepcore::FlatRecordSink out) {
  return ClaimDataGroup(scope, fields).Build(out);
}

}  // namespace profprepare
