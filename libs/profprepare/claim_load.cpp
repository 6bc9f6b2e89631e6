/*
 * Loads one claim from the database tables into the claim the record builders use.
 * LoadClaimForPrepare binds the table fields and runs load(), which finds the header row and reads
 * names and payers, then lines, extensions and attachments, then the billing provider and what
 * depends on it. The steps share claim_, the process row and the settings, and each relies on what
 * earlier steps left: payers give the identifier rules, service lines must precede extension rows,
 * and stored line numbers hold until CloseLineGaps. Bound fields and the last reads live in
 * ClaimLoadFields and outlast a single claim, so much of the code compares with the previous
 * claim's texts instead of building new ones. A result of 0 means loaded; other results are kLoad
 * codes.
 */
#include "libs/profprepare/claim_load.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "common/flatfile/text_fields.h"
#include "common/npi_check.h"
#include "common/text_util.h"
#include "libs/prepcore/keyed_rows.h"
#include "libs/prepcore/line_item_control.h"
#include "libs/prepcore/serial_numbers.h"
#include "libs/profprepare/record_readers.h"
#include "libs/profprepare/stored_runs.h"

namespace profprepare {

using common::flatfile::IsValueInList;
using common::flatfile::PadOrCutText;
using prepcore::BoundField;
using prepcore::BoundTable;
using prepcore::RecNameList;
using prepcore::TRecNameInfoRecord;

namespace {

// Used as the last name of a purchased service entry when the service has an identifier row but no
// name row, or when the extension row leaves the name blank.
constexpr const char* kPurchasedServicePlaceholder = "PURCHASED SERVICE NAME PLACEHOLDER";

// US is dropped, so a domestic address carries an empty country. The result views the caller's
// bytes and must be used while they still exist.
std::string_view noUs(std::string_view country) { return country == "US" ? std::string_view() : country; }

// The entity type by the first name: a person when it has one.
void personOrOrganisation(TRecNameInfoRecord& e, const prepcore::TRecNameInfoLiteRecord& name) {
  // The organisation branch leaves first name, middle name and suffix untouched, so the entry has
  // to arrive with those empty. readReferring sees to this by passing empty texts for them when it
  // asks for the entry.
  e.LastName = name.LastName;
  if (!name.FirstName.empty()) {
    e.EntityType = "1";
    e.FirstName = name.FirstName;
    e.MiddleName = name.MiddleInitial;
    e.Suffix = name.Suffix;
  } else {
    e.EntityType = "2";
  }
}


// The text of a field into the kept texts of the claim before.
// Inlined: a load assigns a few dozen texts a line, mostly unchanged.
[[gnu::always_inline]] inline void assign(std::string& to, std::string_view text) { prepcore::KeepText(to, text); }
[[gnu::always_inline]] inline void assign(std::string& to, const BoundField& field) { assign(to, field.TextView()); }

// Each text from its field of the row, into the texts of the claim before.
template <std::size_t N>
void assignFields(const std::array<std::string*, N>& to, const std::array<BoundField, N>& fields) {
  // Text and field are paired by position. Callers spell out N, and a list with fewer than N texts
  // would still compile but leave null pointers to be written through here.
  for (std::size_t i = 0; i < N; ++i) assign(*to[i], fields[i]);
}
// The same for fields known to read empty when `blank`: not read then.
template <std::size_t N>
void assignFields(const std::array<std::string*, N>& to, const std::array<const BoundField*, N>& fields, bool blank) {
  for (std::size_t i = 0; i < N; ++i)
    if (blank)
      to[i]->clear();
    else
      assign(*to[i], *fields[i]);
}

// Inlined, as the assigns: a line's facility address is mostly blank and
// compared in place.
[[gnu::always_inline]] inline void setAddress(TRecNameInfoRecord& e, std::string_view address1,
                                              std::string_view address2, std::string_view city,
                                              std::string_view state, std::string_view zip, std::string_view country) {
  // The country goes in as given. Facilities have passed theirs through noUs before this, while
  // the ordering provider's address in readExtension hands over the stored country unchanged.
  assign(e.Address1, address1);
  assign(e.Address2, address2);
  assign(e.City, city);
  assign(e.State, state);
  assign(e.Zip, zip);
  assign(e.Country, country);
}
// A service facility: an organisation with its address.
[[gnu::always_inline]] inline void setAddress(TRecNameInfoRecord& e, const FacilityTexts& f) {
  setAddress(e, f.Address1, f.Address2, f.City, f.State, f.Zip, f.Country);
}

// A line number as the field reads it: plain digits behind blanks are
// taken in place (a double holds fifteen exactly); any other bytes the
// field's own way.
[[gnu::always_inline]] inline long lineNumber(const BoundField& field) {
  const std::string_view bytes = field.StoredBytes();
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] == ' ') ++i;
  // An all-blank field and one with more than fifteen characters after its blanks go to Whole().
  // For example, two blanks followed by 12 start at i = 2 and give 1, then 1 * 10 + 2 = 12.
  if (i == bytes.size() || bytes.size() - i > 15) return field.Whole();
  long value = 0;
  for (; i < bytes.size(); ++i) {
    // The cast to unsigned turns characters below '0', such as a minus sign or a point, into large
    // numbers, so the single comparison with 9 catches bytes on either side of the digits.
    const auto digit = static_cast<unsigned>(bytes[i] - '0');
    if (digit > 9) return field.Whole();
    value = value * 10 + static_cast<long>(digit);
  }
  return value;
}


}  // namespace

// Held by the tables through t_.LoadFields, so it outlives the loader of a single claim. It holds
// bound fields, the inputs and results of the last reads, and scratch texts. Anything kept here
// needs its own test of whether it still applies to the present claim.
struct ClaimLoadFields {
  // The handles the fields were found in: another handle binds them anew.
  DATA4 Claims = 0, ClaimPayers = 0, Lines = 0, Extensions = 0, Attachments = 0, DmeAttachments = 0;

  struct ServiceLine {
    BoundField Line, Procedure, TypeOfService, PurchasedId, PurchasedType, PurchasedCharge, NarrativeFlag, Rendering,
        RenderingSequence, From, To, PlaceOfService, Charges;
    std::array<BoundField, 4> Modifiers;
    std::array<BoundField, kAttachmentKinds> Flags;
    std::array<bool, kAttachmentKinds> Flagged{};  // a kind with a flag field
    // The kinds with a flag field, in order: the ones a line reads.
    std::array<std::uint8_t, kAttachmentKinds> FlaggedKinds{};
    std::size_t FlaggedCount = 0;
    // Mostly all blank: the attachment flags, and the line's seldom used
    // codes and numbers.
    StoredRuns BlankFlags, Seldom;
  } L;

  // Id is read into the Id of the line's provider texts and Upin into SecondId; IdType qualifies
  // the first and UpinType the second. BindTo fills this struct by position, so the order of the
  // members matters.
  struct LineProvider {
    BoundField Id, Upin, Last, First, Middle, Suffix, State, UpinType, IdType;
  };
  struct Extension {
    BoundField Line;
    std::array<LineProvider, 3> Providers;  // supervising, ordering, referring
    BoundField OrderingAddress1, OrderingAddress2, OrderingCity, OrderingState, OrderingZip, OrderingCountry;
    BoundField PurchasedName, PurchasedAddress1, PurchasedAddress2, PurchasedCity, PurchasedState, PurchasedZip,
        PurchasedPhone;
    BoundField FacilityId, FacilityName, FacilityAddress1, FacilityAddress2, FacilityCity, FacilityState, FacilityZip,
        FacilityCountry, FacilityType, FacilityIdType, FacilityTaxId, FacilityTaxIdType;
    std::array<std::pair<BoundField, BoundField>, 2> References;  // number, type
    BoundField NarrativeType, Narrative;
    BoundField Hospice, HospiceDirector, HospiceAttending;
    // The row's texts above but the memo: mostly all blank.
    StoredRuns Texts;
  } X;

  // The header's referring provider and service facility.
  struct Header {
    // In the order of the texts the loads read them into.
    std::array<BoundField, 8> Referring, Facility;
    BoundField RefIdType, FacCountry, FacIdType, FacTaxId, FacTaxIdType;
  } H;

  struct ClaimPayer {
    BoundField Sequence, PayerId, Lob;
    std::array<std::pair<BoundField, BoundField>, 3> Authorizations;  // id, qualifier
  } CP;

  BoundField AttachmentLine, HospitalAdmission, DmeLine;
  // The rules of the entries once the payers are read, written over the
  // last claim's (a loader is made for each claim).
  IdRuleContext EntryContext;
  ProviderFields Provider;  // the billing provider's row
  KeptProviderRead KeptProvider;
  KeptPayerRead KeptPayer;

  // The billing provider's identifier rows as last walked: their numbers
  // and bytes, and the slots they filled for that receiver and LOB.
  struct IdSlotRows {
    // Row gives the bytes of the current provider row for the comparison in fillProviderIdSlots.
    // When it gives none, that method reads the rows directly and leaves the kept slots alone.
    RowBytes Row{kProviderIdFieldNames};
    bool Valid = false;
    DATA4 Data = 0;
    // Code and Lob are the receiver and LOB the kept slots were filled for. Bytes belongs to the
    // walk that filled them, and Walked is the text of the walk in progress; the two are swapped
    // when the slots are filled anew.
    std::string Code, Lob, Bytes, Walked;
    std::vector<long> Rows;
    ProviderIdSlots Slots;
    // The identifier rows' tag, and the key of the last provider sequence:
    // the same from claim to claim.
    TagByName Tag{"P_PROVSEQ"};
    SequenceKey Key;
  } IdSlots;

  // The service dates of a claim's lines are mostly one date: read again
  // only for other stored bytes.
  struct KeptDate {
    bool Valid = false;
    char Bytes[8] = {};
    platform::delphi::TDateTime Date = 0;
    [[gnu::always_inline]] platform::delphi::TDateTime Of(const BoundField& field) {
      const std::string_view stored = field.StoredBytes();
      // Stored dates that are not eight bytes long are parsed on each call and do not touch the
      // kept one, because the comparison and the copy below work on exactly eight bytes.
      if (stored.size() != sizeof Bytes) return prepcore::DateFromYmdText(field.TextView());
      if (!Valid || std::memcmp(Bytes, stored.data(), sizeof Bytes) != 0) {
        Date = prepcore::DateFromYmdText(field.TextView());
        std::memcpy(Bytes, stored.data(), sizeof Bytes);
        Valid = true;
      }
      return Date;
    }
  } ServiceDate;

  // The purchased service qualifier of each line, from its service line for
  // its extension row; kept from claim to claim.
  std::vector<std::string> PurchasedServiceTypes = std::vector<std::string>(kMaxClaimLines + 1);
  // Scratch text for the bar-enclosed place of service that readLines searches for, kept here so
  // that its storage is reused.
  std::string PlaceNeedle;

  // The claim format code of the last inputs: they are the run's, but for
  // the dental flag.
  struct FormatCode {
    bool Valid = false, Dental = false, Ansi = false;
    std::string Intermediary, Code;
  } Format;
  // Whether the run's receiver blanks the CHAMPUS identifier of an ANSI
  // file, for the receiver code it was told for.
  struct ChampusRule {
    bool Valid = false, Blanked = false;
    std::string Intermediary;
  } Champus;

  void BindTo(const ClaimTables& t);
};

// Each table is checked by its own handle, so reopening one table rebinds that table's fields and
// leaves the others bound. On a new object the remembered handles are 0, and a table whose handle
// is also 0 is not bound at all; its fields stay default ones.
void ClaimLoadFields::BindTo(const ClaimTables& t) {
  if (t.Claims.data() != Claims) {
    const BoundTable& c = t.Claims;
    Claims = c.data();
    // The order here must be that of the text lists in readReferring and readFacility, since
    // assignFields pairs them by index. Swapping two names would put one column into another
    // column's text without an error.
    static constexpr std::array<const char*, 8> kReferring = {
        "C_REFUPIN", "C_REFTAXID", "C_REFTAXTP", "C_REFLNAME", "C_REFFNAME", "C_REFMI", "C_REFSUFX", "C_REFSTATE"};
    static constexpr std::array<const char*, 8> kFacility = {
        "C_FACID", "C_FACNAME", "C_FACADD1", "C_FACADD2", "C_FACCITY", "C_FACST", "C_FACZIP", "C_FACTP"};
    for (std::size_t i = 0; i < 8; ++i) {
      H.Referring[i] = c.Bind(kReferring[i]);
      H.Facility[i] = c.Bind(kFacility[i]);
    }
    H.RefIdType = c.Bind("C_REFIDTP");
    H.FacCountry = c.Bind("C_FACCNTR");
    H.FacIdType = c.Bind("C_FACIDTP");
    H.FacTaxId = c.Bind("C_FACTAXID");
    H.FacTaxIdType = c.Bind("C_FACTAXTP");
  }
  if (t.Lines.data() != Lines) {
    const BoundTable& l = t.Lines;
    Lines = l.data();
    L.Line = l.Bind("LINE");
    L.Procedure = l.Bind("L_HCPCS");
    L.TypeOfService = l.Bind("L_TOS");
    L.Modifiers = {l.Bind("L_MOD1"), l.Bind("L_MOD2"), l.Bind("L_MOD3"), l.Bind("L_MOD4")};
    L.PurchasedId = l.Bind("L_PURSVCID");
    L.PurchasedType = l.Bind("L_PURSVCTP");
    L.PurchasedCharge = l.Bind("L_PURSVCCH");
    L.NarrativeFlag = l.Bind("L_ATT_NAR");
    // The count restarts because the loop below appends to FlaggedKinds. Without this a second
    // binding would write past the end of the array.
    L.FlaggedCount = 0;
    for (int k = 0; k < kAttachmentKinds; ++k) {
      const auto at = static_cast<std::size_t>(k);
      // A kind whose field name is empty has no flag column. It keeps a default field and stays
      // out of FlaggedKinds, so readLines does not ask for it.
      L.Flagged[at] = *AttachmentFlagField(k) != '\0';
      L.Flags[at] = L.Flagged[at] ? l.Bind(AttachmentFlagField(k)) : BoundField();
      if (L.Flagged[at]) L.FlaggedKinds[L.FlaggedCount++] = static_cast<std::uint8_t>(k);
    }
    L.Rendering = l.Bind("L_RENDER");
    L.RenderingSequence = l.Bind("L_RENDSEQ");
    L.From = l.Bind("L_FROM");
    L.To = l.Bind("L_TO");
    L.PlaceOfService = l.Bind("L_POS");
    L.Charges = l.Bind("L_CHARGES");
    std::vector<const BoundField*> flags;
    for (std::size_t i = 0; i < L.FlaggedCount; ++i) flags.push_back(&L.Flags[L.FlaggedKinds[i]]);
    L.BlankFlags.Find(flags);
    // These are the fields readLines clears unread when this run is blank. A field added to that
    // branch must be added here too, or its value would be lost on lines where the listed ones are
    // blank.
    L.Seldom.Find({&L.TypeOfService, &L.PurchasedId, &L.PurchasedType, &L.PurchasedCharge, &L.NarrativeFlag,
                   &L.Rendering, &L.RenderingSequence});
  }
  if (t.Extensions.data() != Extensions) {
    const BoundTable& x = t.Extensions;
    Extensions = x.data();
    X.Line = x.Bind("LINE");
    // By literal name: names built here would each be a new entry of the
    // table's name cache.
    static constexpr const char* kProviderFields[3][9] = {
        {"LA_SUPR", "LA_SUPRUPN", "LA_SUPRLN", "LA_SUPRFN", "LA_SUPRMI", "LA_SUPRSX", "LA_SUPRST", "LA_SUPRUTP",
         "LA_SUPRTP"},
        {"LA_ORDR", "LA_ORDRUPN", "LA_ORDRLN", "LA_ORDRFN", "LA_ORDRMI", "LA_ORDRSX", "LA_ORDRST", "LA_ORDRUTP",
         "LA_ORDRTP"},
        {"LA_REFR", "LA_REFRUPN", "LA_REFRLN", "LA_REFRFN", "LA_REFRMI", "LA_REFRSX", "LA_REFRST", "LA_REFRUTP",
         "LA_REFRTP"}};
    // The nine names of a row follow the member order of LineProvider, and the rows follow the
    // order supervising, ordering, referring that kProviders in readExtension uses as its index.
    for (std::size_t i = 0; i < 3; ++i) {
      const auto& n = kProviderFields[i];
      X.Providers[i] = {x.Bind(n[0]), x.Bind(n[1]), x.Bind(n[2]), x.Bind(n[3]), x.Bind(n[4]),
                        x.Bind(n[5]), x.Bind(n[6]), x.Bind(n[7]), x.Bind(n[8])};
    }
    X.OrderingAddress1 = x.Bind("LA_ORDRAD1");
    X.OrderingAddress2 = x.Bind("LA_ORDRAD2");
    X.OrderingCity = x.Bind("LA_ORDRCTY");
    // LA_ORDRST is bound twice: as the State of the ordering provider's texts above, and here as
    // the state of the ordering address.
    X.OrderingState = x.Bind("LA_ORDRST");
    X.OrderingZip = x.Bind("LA_ORDRZIP");
    X.OrderingCountry = x.Bind("LA_ORDRCNT");
    X.PurchasedName = x.Bind("LA_PURSVNM");
    X.PurchasedAddress1 = x.Bind("LA_PURSVA1");
    X.PurchasedAddress2 = x.Bind("LA_PURSVA2");
    X.PurchasedCity = x.Bind("LA_PURSVCT");
    X.PurchasedState = x.Bind("LA_PURSVST");
    X.PurchasedZip = x.Bind("LA_PURSVZP");
    X.PurchasedPhone = x.Bind("LA_PURSVPH");
    X.FacilityId = x.Bind("LA_FACID");
    X.FacilityName = x.Bind("LA_FACNAME");
    X.FacilityAddress1 = x.Bind("LA_FACADD1");
    X.FacilityAddress2 = x.Bind("LA_FACADD2");
    X.FacilityCity = x.Bind("LA_FACCITY");
    X.FacilityState = x.Bind("LA_FACST");
    X.FacilityZip = x.Bind("LA_FACZIP");
    X.FacilityCountry = x.Bind("LA_FACCTRY");
    X.FacilityType = x.Bind("LA_FACTP");
    X.FacilityIdType = x.Bind("LA_FACIDTP");
    X.FacilityTaxId = x.Bind("LA_FACTXID");
    X.FacilityTaxIdType = x.Bind("LA_FACTXTP");
    X.References = {std::pair{x.Bind("LA_REFNO1"), x.Bind("LA_REFTP1")},
                    std::pair{x.Bind("LA_REFNO2"), x.Bind("LA_REFTP2")}};
    X.NarrativeType = x.Bind("LA_NRTVTP");
    X.Narrative = x.Bind("LA_NRTV");
    X.Hospice = x.Bind("LA_HOSPICE");
    X.HospiceDirector = x.Bind("LA_HOSPMID");
    X.HospiceAttending = x.Bind("LA_HOSPATT");
    // readExtension treats these fields as empty when the run holds nothing above blank, so a
    // field read through its blank test belongs in this list. The line number and the narrative
    // memo are left out because they are read whatever the test says.
    std::vector<const BoundField*> texts;
    for (const LineProvider& p : X.Providers)
      texts.insert(texts.end(),
                   {&p.Id, &p.Upin, &p.Last, &p.First, &p.Middle, &p.Suffix, &p.State, &p.UpinType, &p.IdType});
    for (const auto& [number, type] : X.References) texts.insert(texts.end(), {&number, &type});
    texts.insert(texts.end(),
                 {&X.OrderingAddress1, &X.OrderingAddress2, &X.OrderingCity, &X.OrderingState, &X.OrderingZip,
                  &X.OrderingCountry, &X.PurchasedName, &X.PurchasedAddress1, &X.PurchasedAddress2, &X.PurchasedCity,
                  &X.PurchasedState, &X.PurchasedZip, &X.PurchasedPhone, &X.FacilityId, &X.FacilityName,
                  &X.FacilityAddress1, &X.FacilityAddress2, &X.FacilityCity, &X.FacilityState, &X.FacilityZip,
                  &X.FacilityCountry, &X.FacilityType, &X.FacilityIdType, &X.FacilityTaxId, &X.FacilityTaxIdType,
                  &X.NarrativeType, &X.Hospice, &X.HospiceDirector, &X.HospiceAttending});
    X.Texts.Find(texts);
  }
  if (t.ClaimPayers.data() != ClaimPayers) {
    const BoundTable& cp = t.ClaimPayers;
    ClaimPayers = cp.data();
    CP.Sequence = cp.Bind("CP_PAYSEQ");
    CP.PayerId = cp.Bind("CP_PAYID");
    CP.Lob = cp.Bind("CP_PAYLOB");
    CP.Authorizations = {std::pair{cp.Bind("CP_PRIAUT"), cp.Bind("CP_PRIATP")},
                         std::pair{cp.Bind("CP_PRIAUT2"), cp.Bind("CP_PRIATP2")},
                         std::pair{cp.Bind("CP_PRIAUT3"), cp.Bind("CP_PRIATP3")}};
  }
  if (t.Attachments.data() != Attachments) {
    Attachments = t.Attachments.data();
    AttachmentLine = t.Attachments.Bind("LINE");
    HospitalAdmission = t.Attachments.Bind("A_HOSPADM");
  }
  if (t.DmeAttachments.data() != DmeAttachments) {
    DmeAttachments = t.DmeAttachments.data();
    DmeLine = t.DmeAttachments.Bind("LINE");
  }
}

// In effect five codes can give an empty format code, and only without ANSI output: 00590, 09102,
// 09202, 09302 and 00870. So 00590 gives "" for other output and "100" for ANSI, while 00430 gives
// "100" for both. Dental is tested first and gives "200" whatever the receiver.
std::string ClaimFormatCodeFor(bool dental, std::string_view code, bool ansi) {
  if (dental) return "200";
  if (IsValueInList(code, {"00430|00640|88848|88849|88851|88853|88856|00590|09102|09202|09302|00591|NV900|00951|"
                           "00510|10102|10202|10302"}))
    return IsValueInList(code, {"00590|09102|09202|09302"}) && !ansi ? "" : "100";
  if (code != "00870") return "100";
  return ansi ? "100" : "";
}

// Gives a context of its own, left at its defaults until a load has set the row and the settings.
// The claim-level entries use it, as they are finished before EntryContext is ready.
IdRuleContext ClaimLoader::ruleContext(bool cmn) const {
  IdRuleContext ctx;
  if (row_ != nullptr && s_ != nullptr) fillRuleContext(ctx, cmn);
  return ctx;
}

// Writes over whatever the context held, which lets EntryContext be reused from claim to claim.
// The payer LOBs and the submission slot come from claim_, so the context describes this claim
// only once readPayerSlots and chooseSubmissionPayer have run.
void ClaimLoader::fillRuleContext(IdRuleContext& ctx, bool cmn) const {
  assign(ctx.Lob, row_->Lob);
  assign(ctx.Payer, row_->Payer);
  assign(ctx.IntermediaryCode, s_->IntermediaryCode);
  assign(ctx.ClaimFormatCode, row_->ClaimFormatCode);
  ctx.AnsiOutput = s_->AnsiOutput;
  ctx.Level = s_->Level;
  ctx.Options = s_->Options;
  ctx.Switches = s_->Switches;
  // Payers is used from index 1 and PayerSlotLobs from 0, so the LOB of payer 3 goes to index 2.
  for (int i = 1; i <= 3; ++i)
    assign(ctx.PayerSlotLobs[static_cast<std::size_t>(i - 1)], claim_.Payers[static_cast<std::size_t>(i)].Lob);
  ctx.SubmissionSlot = claim_.SubmissionPayerSlot;
  // With cmn false the attachments are not searched at all and the flag is simply false, which is
  // how the contexts made for name entries ask for it.
  ctx.ClaimHasCmn = cmn && Attachments().AnyLineHasAttachmentKind(kAttCmn);
}

// Works before a load as well: without settings or triggers an empty trigger set is used, and
// without a process row the LOB is empty.
ClaimAttachments ClaimLoader::Attachments() const {
  static const AttachmentTriggers kNoTriggers;
  return ClaimAttachments(claim_, s_ != nullptr && s_->Triggers != nullptr ? *s_->Triggers : kNoTriggers,
                          t_.Attachments, t_.DmeAttachments, row_ != nullptr ? std::string_view(row_->Lob) : std::string_view());
}

// Missing inputs count as zero: no request gives run date 0, and no process row gives claim 0.
std::string ClaimLoader::BuildLineItemControlNumber(int line) const {
  const double runDate = s_ != nullptr && s_->Request != nullptr ? static_cast<double>(s_->Request->RunDateTime) : 0;
  return prepcore::BuildLineItemControlNumber(line, 'H', row_ != nullptr ? row_->Claim : 0, runDate);
}

// Keeps the addresses of row and settings, not copies. Attachments, ruleContext and
// BuildLineItemControlNumber read them after the load as well, so both must outlive the use of
// this loader. Exceptions do not leave this method; they become kLoadException.
int ClaimLoader::LoadClaimForPrepare(ProcessRowValues& row, const ClaimLoadSettings& settings) {
  row_ = &row;
  s_ = &settings;
  try {
    if (t_.LoadFields == nullptr) t_.LoadFields = std::make_shared<ClaimLoadFields>();
    f_ = t_.LoadFields.get();
    f_->BindTo(t_);
    return load();
  } catch (...) {
    // The database library holds its error code in the session, where a pending one makes later
    // calls fail. Setting it to 0 keeps one bad claim from spoiling the next.
    if (t_.Session != 0) code4errorCode(t_.Session, 0);
    return kLoadException;
  }
}

// Inlined: most entries are refilled with the texts they hold, many of
// them literals compared in place.
[[gnu::always_inline]] inline TRecNameInfoRecord& ClaimLoader::newEntry(
    RecNameList& list, std::size_t& filled, std::string_view type, int sequenceB, std::string_view entityCode,
    std::string_view entityType, const NameTexts& name, bool addressFollows) {
  // Entries below the list's size are leftovers to write over, and past them the list grows. Use
  // the returned reference only until the next entry is asked for on the same list, since growing
  // it can move the entries.
  const bool refill = filled < list.size();
  TRecNameInfoRecord& e = refill ? list[filled] : list.emplace_back();
  ++filled;
  // Refilled mostly with the texts it holds.
  assign(e.Type, type);
  e.SequenceB = sequenceB;
  assign(e.EntityCode, entityCode);
  assign(e.EntityType, entityType);
  assign(e.LastName, name.Last);
  assign(e.FirstName, name.First);
  assign(e.MiddleName, name.Middle);
  assign(e.Suffix, name.Suffix);
  if (refill) {
    // What a new entry starts with; the texts keep their storage, and an
    // address the caller sets whole keeps its texts to be compared.
    e.SequenceA = e.SequenceC = 0;
    // With addressFollows set, the caller must go on to setAddress. Otherwise the address of the
    // entry that stood here before would go out under the new name.
    if (!addressFollows)
      for (std::string* t : {&e.Address1, &e.Address2, &e.City, &e.State, &e.Zip, &e.Country}) t->clear();
    e.Ids.clear();
  }
  return e;
}

[[gnu::always_inline]] inline TRecNameInfoRecord& ClaimLoader::newEntry(TLineInfo& line, std::string_view type,
                                                                        int sequenceB, std::string_view entityCode,
                                                                        std::string_view entityType,
                                                                        const NameTexts& name, bool addressFollows) {
  return newEntry(line.Names, line.NamesFilled, type, sequenceB, entityCode, entityType, name, addressFollows);
}

// Looks no further than NamesFilled, because entries beyond that count still belong to an earlier
// claim until cutLineNames removes them. Where a type was added twice, the first is returned.
TRecNameInfoRecord* ClaimLoader::filledEntry(TLineInfo& line, std::string_view type) {
  for (std::size_t i = 0; i < line.NamesFilled && i < line.Names.size(); ++i)
    if (line.Names[i].Type == type) return &line.Names[i];
  return nullptr;
}

void ClaimLoader::cutLineNames() {
  for (int n = 1; n <= std::max(namedLines_, claim_.LinesInUse); ++n) {
    TLineInfo& line = claim_.Line(n);
    if (line.Names.size() > line.NamesFilled)
      line.Names.erase(line.Names.begin() + static_cast<std::ptrdiff_t>(line.NamesFilled), line.Names.end());
  }
  namedLines_ = 0;
}

// Inlined: most entries have no identifier to qualify.
[[gnu::always_inline]] inline void ClaimLoader::finishEntry(TRecNameInfoRecord& entry) {
  // Only identifiers take qualifiers; the kept context is not copied.
  if (entry.Ids.empty()) return;
  // Claim-level entries are finished before the payers are read, so they get a context made for
  // the call. Line entries come after load() has set the flag and share the kept context.
  if (entryContextSet_)
    FillDefaultIdQualifiers(entry, f_->EntryContext);
  else
    FillDefaultIdQualifiers(entry, ruleContext(false));
}

// A result other than 0 can leave claim_ partly filled; an unknown LOB, for instance, returns with
// little more than the key and format code set.
int ClaimLoader::load() {
  ProcessRowValues& row = *row_;
  // EntryContext still holds the previous claim's payers and LOB at this point. Clearing the flag
  // keeps finishEntry away from it until it is written again further down.
  entryContextSet_ = false;
  // Ten digits written over the last claim's key: no new text a claim.
  if (const auto number = static_cast<long long>(row.Claim); number >= 0 && number < 10000000000LL) {
    // Claim 1234 becomes 0000001234. Negative numbers and those of eleven digits or more do not
    // fit this fixed buffer and take the other branch.
    claim_.ClaimKey.resize(10);
    prepcore::PutZeroFilledDigits(claim_.ClaimKey.data(), static_cast<std::uint64_t>(number), 10);
  } else {
    claim_.ClaimKey = prepcore::ZeroPaddedDigits(number, 10);
  }
  const std::string& key = claim_.ClaimKey;
  ClaimLoadFields::FormatCode& format = f_->Format;
  // The code depends on the dental flag, the ANSI flag and the receiver code, so these three are
  // what is compared. A further input to ClaimFormatCodeFor would have to be kept and compared
  // here too.
  if (!format.Valid || format.Dental != row.Dental || format.Ansi != s_->AnsiOutput ||
      format.Intermediary != s_->IntermediaryCode) {
    format = {true, row.Dental, s_->AnsiOutput, s_->IntermediaryCode,
              ClaimFormatCodeFor(row.Dental, s_->IntermediaryCode, s_->AnsiOutput)};
  }
  row.ClaimFormatCode = format.Code;
  // Without a LOB table the index is -1, which refuses the claim just as an unknown LOB does.
  row.LobIndex = s_->Lobs != nullptr ? s_->Lobs->Find(row.Lob) : -1;
  if (row.LobIndex < 0) return kLoadInvalidLob;

  const BoundTable& h = t_.Claims;
  // This leaves the claims table on the header row, and the header fields are read from the
  // current row right up to the amount paid at the end of load(). Nothing in between may move this
  // table.
  if (!prepcore::SeekFirstLiveRow(h.data(), key, [] { return true; })) return kLoadNoClaim;
  // A table without the column counts as having the indicator set. A false value makes
  // readOtherPayers and readAdjudications do nothing.
  claim_.CobIndicator = !h.Has("C_COBIND") || h.Text("C_COBIND") == "Y";
  // Must come before the name reads below, which ask the supplemental tables without naming the
  // claim.
  t_.Supplemental.SetClaim(row.Claim);

  claimNamesFilled_ = 0;
  {
    // However the reads end, the claim keeps no entries of the claim before.
    struct Cut {
      ClaimLoader& loader;
      ~Cut() {
        RecNameList& names = loader.claim_.ClaimNames;
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(std::min(loader.claimNamesFilled_, names.size())),
                    names.end());
      }
    } cut{*this};
    readReferring();
    readFacility();
    readClaimSupplementalNames();
  }

  // The three payer steps depend on each other: the slots are filled first, the submission payer
  // is chosen from them, and readOtherPayers then needs to know which slot was chosen.
  if (!ReadPayerInfo(t_.Payers, f_->KeptPayer, row.Payer, row.Lob, claim_.Payer)) return kLoadNoPayer;
  readPayerSlots();
  if (!chooseSubmissionPayer()) return kLoadInvalidSubmissionPayer;
  readOtherPayers();
  // The payers are settled: every entry from here on sees the same rules.
  fillRuleContext(f_->EntryContext, false);
  entryContextSet_ = true;

  clearLines();
  {
    // However the line loads end, no line keeps another claim's entries.
    struct Cut {
      ClaimLoader& loader;
      ~Cut() {
        loader.cutLineNames();
        loader.clearUnfilled();
      }
    } cut{*this};
    if (const int rc = readLines(); rc != 0) return rc;
    // On a claim that is not dental, one unreadable From date discards both dates, even if the
    // other lines are good. With format code 200 the dates found on the other lines stay, provided
    // there is both an earliest and a latest.
    if (claim_.EarliestServiceDate == 0 || claim_.LatestServiceDate == 0 ||
        (claim_.InvalidFromDate && row.ClaimFormatCode != "200"))
      claim_.EarliestServiceDate = claim_.LatestServiceDate = 0;
    if (const int rc = readExtensions(); rc != 0) return rc;
  }
  // Attachment rows name lines by their stored numbers, so they have to be placed before
  // CloseLineGaps renumbers the lines.
  if (const int rc = readAttachments(); rc != 0) return rc;
  // Every line read goes out, numbered 1 to the count whatever numbers
  // the lines were stored under: the counts and totals are theirs.
  claim_.CloseLineGaps();
  // Runs on the closed-up lines and uses the stored number each line kept. readPhysicians follows
  // because it needs the attachment rows placed and the leftover name entries already cut away.
  readAdjudications();
  readPhysicians();

  const bool zeroFill = s_->Options != nullptr && s_->Options->On<"Zero_Fill_Zip_Codes">();
  // The header's own sequence: the run may have zeroed the process row's.
  const std::int32_t sequence =
      h.Has("C_BILLSEQ") ? static_cast<std::int32_t>(h.Whole("C_BILLSEQ")) : row.BillingSequence;
  // The steps below need this row: fillProviderIdSlots takes its sequence and qualifier,
  // applyIntermediaryRules its first local value, and chooseRenderingProvider its type and record
  // sequence.
  if (!ReadProviderInfo(t_.Providers, f_->Provider, f_->KeptProvider, sequence, row.Lob, s_->IntermediaryCode,
                        zeroFill, claim_.BillingProvider))
    return kLoadNoProvider;
  fillProviderIdSlots();
  // Has to follow fillProviderIdSlots, since one of the rules tests whether the Blue Shield slot
  // was filled.
  if (const int rc = applyIntermediaryRules(); rc != 0) return rc;
  readHospice();
  chooseRenderingProvider();

  claim_.Writer = ClaimWriterValues{};
  claim_.AmountPaid = h.Number("C_AMTPAID");
  return 0;
}

void ClaimLoader::readReferring() {
  ReferringTexts& r = claim_.Referring;
  const ClaimLoadFields::Header& c = f_->H;
  assignFields<8>({&r.Id, &r.TaxId, &r.TaxIdType, &r.LastName, &r.FirstName, &r.MiddleInitial, &r.Suffix, &r.State},
                  c.Referring);
  // Starts as the header's name. A supplemental REFC row replaces all four parts, and they are
  // copied back so that the entry and claim_.Referring agree.
  prepcore::TRecNameInfoLiteRecord name{r.LastName, r.FirstName, r.MiddleInitial, r.Suffix};
  if (t_.Supplemental.ReadRecName("REFC", 0, name)) {
    r.LastName = name.LastName;
    r.FirstName = name.FirstName;
    r.MiddleInitial = name.MiddleInitial;
    r.Suffix = name.Suffix;
  }
  TRecNameInfoRecord& e = newClaimEntry("REFC", "DN", "", {name.LastName, {}, {}, {}});
  personOrOrganisation(e, name);
  // Supplemental identifiers replace the header's numbers altogether: Id, TaxId and its type are
  // overwritten even when the pick comes back empty. Otherwise the header's two numbers become
  // identifiers of the entry, each with its own stored qualifier.
  if (t_.Supplemental.HasIds()) {
    t_.Supplemental.LoadRecIds(e.Ids, "REFC", -1);
    const prepcore::PickedRecIds picked = prepcore::PickRecIds(e.Ids);
    r.Id = !picked.Legacy.empty() ? picked.Legacy : picked.Primary;
    r.TaxId = picked.TaxId;
    r.TaxIdType = picked.TaxIdType;
  } else {
    prepcore::AddRecIdInfo(e.Ids, "REFC", r.Id, c.RefIdType.TextView(), "");
    prepcore::AddRecIdInfo(e.Ids, "REFC", r.TaxId, r.TaxIdType, "");
  }
  finishEntry(e);
}

void ClaimLoader::readFacility() {
  FacilityTexts& f = claim_.Facility;
  const ClaimLoadFields::Header& c = f_->H;
  assignFields<8>({&f.Id, &f.Name, &f.Address1, &f.Address2, &f.City, &f.State, &f.Zip, &f.TypeCode}, c.Facility);
  assign(f.Country, noUs(c.FacCountry.TextView()));
  // The last argument promises the full address, so the setAddress below must stay with it.
  TRecNameInfoRecord& e = newClaimEntry("FACC", f.TypeCode, "2", {f.Name, {}, {}, {}}, true);
  setAddress(e, f);
  if (t_.Supplemental.HasIds()) {
    t_.Supplemental.LoadRecIds(e.Ids, "FACC", -1);
    const prepcore::PickedRecIds picked = prepcore::PickRecIds(e.Ids);
    // The single facility number is the legacy one if there is one, then the primary, then the tax
    // number. The referring provider differs in keeping its tax number apart.
    f.Id = !picked.Legacy.empty() ? picked.Legacy : !picked.Primary.empty() ? picked.Primary : picked.TaxId;
    std::string lu;
    // An LU identifier supplies the entity code FA when the header gave no facility type. Only the
    // entry changes; claim_.Facility.TypeCode stays empty.
    if (prepcore::FindRecIdByQualifier(e.Ids, lu, "LU") && e.EntityCode.empty()) e.EntityCode = "FA";
  } else {
    prepcore::AddRecIdInfo(e.Ids, "FACC", f.Id, c.FacIdType.TextView(), "");
    prepcore::AddRecIdInfo(e.Ids, "FACC", c.FacTaxId.TextView(), c.FacTaxIdType.TextView(), "");
  }
  finishEntry(e);
}

void ClaimLoader::readClaimSupplementalNames() {
  struct Kind {
    const char* type;
    const char* entity;
  };
  for (const Kind k : {Kind{"RF2C", "P3"}, Kind{"SUPC", "DQ"}, Kind{"ASTC", "DD"}}) {
    prepcore::TRecNameInfoLiteRecord name;
    if (!t_.Supplemental.ReadRecName(k.type, 0, name)) continue;
    TRecNameInfoRecord& e = newClaimEntry(k.type, k.entity, "", NameTexts::Of(name));
    const std::string_view type = k.type;
    // SUPC is written as a person whatever its name, and ASTC is too from level 2 on. RF2C, and
    // ASTC below level 2, count as a person only when there is a first name.
    e.EntityType = type == "SUPC" || (type == "ASTC" && s_->Level >= 2) || !name.FirstName.empty() ? "1" : "2";
    if (t_.Supplemental.HasIds()) t_.Supplemental.LoadRecIds(e.Ids, k.type, -1);
    if (type == "RF2C" && s_->IntermediaryCode == "00820") {
      std::string imp;
      // The number is taken out before the deletion because it comes from the same list. It is
      // then put back under qualifier 1D, so for this receiver no IMP identifier stays on the
      // entry.
      if (prepcore::FindRecIdByQualifier(e.Ids, imp, "IMP")) {
        prepcore::DeleteRecIdsByQualifier(e.Ids, "IMP");
        prepcore::AddRecIdInfo(e.Ids, "RF2C", imp, "1D", "");
      }
    }
    finishEntry(e);
  }
}

// Empties the three slots first, so a payer sequence without a row cannot show the previous
// claim's payer. Row 0 marks a slot without a row, and the later steps test for that.
void ClaimLoader::readPayerSlots() {
  for (int i = 1; i <= 3; ++i) {
    PayerSlot& slot = claim_.Payers[static_cast<std::size_t>(i)];
    slot.Row = 0;
    slot.PayerId.clear();
    slot.Lob.clear();
    slot.Ids.clear();
    ClearPayerMspInfo(claim_.OtherPayers[static_cast<std::size_t>(i)]);
  }
  claim_.SubmissionPayerRow = 0;
  claim_.SubmissionPayerSlot = 0;
  if (s_->Request != nullptr) s_->Request->PayerName.Set("");
  const BoundTable& cp = t_.ClaimPayers;
  const ClaimLoadFields::ClaimPayer& f = f_->CP;
  prepcore::ForEachLiveRowOfClaim(cp, "CP_CLAIM", row_->Claim, claim_.ClaimKey, [&] {
    const std::string_view seq = f.Sequence.TextView();
    // Payer sequences other than 01, 02 and 03 are passed over without an error.
    const int i = seq == "01" ? 1 : seq == "02" ? 2 : seq == "03" ? 3 : 0;
    if (i == 0) return;
    PayerSlot& slot = claim_.Payers[static_cast<std::size_t>(i)];
    slot.Row = cp.Row();
    assign(slot.PayerId, f.PayerId);
    assign(slot.Lob, f.Lob);
    // Cleared again for each row because a sequence may occur twice. The last row wins whole, and
    // the identifiers of the earlier one must not mix with its own.
    slot.Ids.clear();
    if (t_.Supplemental.HasIds()) t_.Supplemental.LoadRecIds(slot.Ids, "MSCP", i);
    // Mostly none: an empty number adds nothing, told without the call.
    for (const auto& [id, qualifier] : f.Authorizations)
      if (const std::string_view number = id.TextView(); !number.empty())
        prepcore::AddRecIdInfo(slot.Ids, "MSCP", number, qualifier.TextView(), "");
  });
}

// The payer the header asks for is taken if its slot matches the process row's payer and LOB;
// otherwise the first matching slot is. If C_PAYER_S is 02 but slot 2 holds another payer while
// slots 1 and 3 match, slot 1 is taken.
bool ClaimLoader::chooseSubmissionPayer() {
  const ProcessRowValues& row = *row_;
  const BoundTable& cp = t_.ClaimPayers;
  const auto matches = [&](int i) {
    const PayerSlot& slot = claim_.Payers[static_cast<std::size_t>(i)];
    return slot.Row != 0 && slot.PayerId == row.Payer && slot.Lob == row.Lob;
  };
  const SubmissionPayerContext ctx{s_->AnsiOutput, row.Lob, row.Payer, s_->Request};
  const auto take = [&](int i) {
    // If the row cannot be reached the submission slot stays 0. The method then returns false and
    // the claim ends with kLoadInvalidSubmissionPayer.
    if (d4go(cp.data(), claim_.Payers[static_cast<std::size_t>(i)].Row) != 0) return;
    SetSubmissionPayerSequence(cp, i, ctx, claim_);
  };
  const std::string wanted = t_.Claims.Has("C_PAYER_S") ? t_.Claims.Text("C_PAYER_S") : std::string();
  const int asked = wanted == "01" ? 1 : wanted == "02" ? 2 : wanted == "03" ? 3 : 0;
  if (asked != 0 && matches(asked)) take(asked);
  if (claim_.SubmissionPayerSlot == 0)
    for (int i = 1; i <= 3; ++i)
      if (matches(i)) {
        take(i);
        break;
      }
  return claim_.SubmissionPayerSlot != 0;
}

void ClaimLoader::readOtherPayers() {
  if (!claim_.CobIndicator) return;
  // The slots hold the rows of payer sequences 01 and 02 the payer walk
  // found (the last of each): gone to again, not walked again.
  const auto load = [&](int slot, int index) {
    const long at = claim_.Payers[static_cast<std::size_t>(slot)].Row;
    if (at == 0 || d4go(t_.ClaimPayers.data(), at) != 0) return;
    LoadPayerMspInfo(t_.ClaimPayers, t_.OtherPayers, row_->Claim, claim_.CobIndicator, index,
                     claim_.OtherPayers[static_cast<std::size_t>(index)]);
  };
  // Only payers ahead of the submission payer are read. Slot 1 chosen reads none, slot 2 reads
  // payer 1, and slot 3 reads payers 1 and 2.
  if (claim_.SubmissionPayerSlot != 1) load(1, 1);
  if (claim_.SubmissionPayerSlot == 3) load(2, 2);
}

void ClaimLoader::clearLines() {
  claim_.PurchasedServiceTotal = 0;
  claim_.LineCount = 0;
  claim_.TotalCharge = 0;
  claim_.EarliestServiceDate = claim_.LatestServiceDate = 0;
  claim_.InvalidFromDate = claim_.InpatientPlaceOfService = claim_.HospitalAdmission = false;
  // Only the lines an earlier load filled hold anything; their entries are
  // filled again in place. As ClearKeepingNames leaves a line, but for the
  // texts the load sets on every line it finds a row for (the service
  // line's codes; the facility, from the extension row): those
  // keep the last claim's, mostly the same, to be compared rather than
  // copied, and clearUnfilled clears them where no row came.
  for (int n = 1; n <= claim_.LinesInUse; ++n) {
    TLineInfo& line = claim_.Line(n);
    line.NamesFilled = 0;
    line.LineRow = line.ExtensionRow = line.AttachmentRow = line.DmeAttachmentRow = 0;
    line.RenderingSequence = 0;
    // Mostly never set: no supplemental row or extension field for them.
    if (line.ProviderTextsSet) {
      // Guarded by ProviderTextsSet, so code that writes to these texts must also set that flag,
      // as addLineNames, readExtension and readPhysicians do. Without it, one claim's provider
      // would show up on a later claim's line.
      line.Supervising.Clear();
      line.Ordering.Clear();
      line.Referring.Clear();
      PurchasedServiceTexts& ps = line.PurchasedService;
      ClearTexts(ps.Name, ps.FirstName, ps.MiddleInitial, ps.Suffix, ps.Address1, ps.Address2, ps.City, ps.State,
                 ps.Zip, ps.Country, ps.Phone);
      line.ProviderTextsSet = false;
    }
    line.PurchasedServiceCharge = 0;
    if (line.AttachmentFlagsSet) {
      for (std::string& flag : line.AttachmentFlags) flag.clear();
      line.AttachmentFlagsSet = false;
    }
    ClearTexts(line.PodiatryPhysicianId, line.TherapyPhysicianId, line.NarrativeType, line.Narrative);
    line.Adjudications.clear();
    line.References.clear();
  }
  // The earlier line count is saved before it is reset, because cutLineNames and clearUnfilled
  // need to know how far the last claim reached.
  namedLines_ = refillLines_ = claim_.LinesInUse;
  claim_.LinesInUse = 0;
}

void ClaimLoader::clearUnfilled() {
  for (int n = 1; n <= std::max(refillLines_, claim_.LinesInUse); ++n) {
    TLineInfo& line = claim_.Line(n);
    // Handles what clearLines left for comparison. A line that had a service row in the last claim
    // but has none now would otherwise keep the old procedure and modifiers. The facility is
    // judged separately, by the extension row.
    if (line.LineRow == 0)
      ClearTexts(line.Procedure, line.TypeOfService, line.Modifiers, line.RenderingId, line.NarrativeFlag,
                 line.PurchasedService.Id);
    if (line.ExtensionRow == 0) line.Facility.Clear();
  }
  refillLines_ = 0;
}

// Inlined: asked for every row of the line tables. A line number the claim
// cannot hold refuses it, and so does a repeated service line, whose charge
// would count for a line never written. An extension or attachment row is
// kept whatever line it names: the scans over the lines stop at the first
// number without a service line.
[[gnu::always_inline]] inline int ClaimLoader::checkLineNumber(long number, long TLineInfo::*row) {
  if (number < 1 || number > kMaxClaimLines) return kLoadInvalidLine;
  // Raised as soon as the number is known to be in range, so the clean-up passes and the next
  // clearLines reach this line even if the load stops right after.
  claim_.LinesInUse = std::max(claim_.LinesInUse, static_cast<int>(number));
  // The member pointer tells which table is asking, and only service lines are held to one row.
  // This works because readLines stores LineRow after the check, not before.
  if (row == &TLineInfo::LineRow && claim_.Line(static_cast<int>(number)).LineRow != 0) return kLoadInvalidLine;
  return 0;
}

void ClaimLoader::pickLinePair(const TRecNameInfoRecord& entry, LineProviderTexts& texts) const {
  // Most entries have no identifier rows: nothing to pick.
  if (entry.Ids.empty()) {
    texts.SecondId.clear();
    texts.Id.clear();
    return;
  }
  // SecondId takes the legacy number; Id takes the primary, or the tax number when there is no
  // primary. An entry with just a tax number therefore gives an empty SecondId and the tax number
  // as Id.
  const prepcore::PickedRecIds picked = prepcore::PickRecIds(entry.Ids);
  texts.SecondId = picked.Legacy;
  texts.Id = !picked.Primary.empty() ? picked.Primary : picked.TaxId;
}

// Chooses one number by output and level. Without ANSI output the legacy number comes before the
// primary; with ANSI below level 2 the primary comes first. From level 2 on, the legacy number is
// used only if it survives the identifier rules. The tax number is the last resort in all three
// cases.
std::string ClaimLoader::purchasedServiceId(const TRecNameInfoRecord& entry) const {
  const prepcore::PickedRecIds picked = prepcore::PickRecIds(entry.Ids);
  std::string id;
  if (!s_->AnsiOutput) {
    id = !picked.Legacy.empty() ? picked.Legacy : picked.Primary;
  } else if (s_->Level >= 2) {
    if (!picked.Legacy.empty()) {
      // The qualifiers and rules are tried on a copy, so this test does not change the identifiers
      // of the entry itself. The legacy number counts only if it is still found among the copy's
      // identifiers afterwards.
      TRecNameInfoRecord copy = entry;
      const IdRuleContext ctx = RuleContext();
      FillDefaultIdQualifiers(copy, ctx);
      ApplyProviderIdRules(copy.Ids, ctx);
      std::string qualifier = picked.LegacyQualifier;
      if (prepcore::FindRecIdQualifier(copy.Ids, picked.Legacy, qualifier)) id = picked.Legacy;
    }
    if (id.empty()) id = picked.Primary;
  } else {
    id = !picked.Primary.empty() ? picked.Primary : picked.Legacy;
  }
  if (id.empty()) id = picked.TaxId;
  return id;
}

int ClaimLoader::readLines() {
  const BoundTable& l = t_.Lines;
  const ClaimLoadFields::ServiceLine& f = f_->L;
  const std::string& inpatient = s_->Options != nullptr ? s_->Options->Text("Inpatient_POS_Codes_List") : std::string();
  std::string& needle = f_->PlaceNeedle;
  // A claim's lines mostly share their place of service: the list is
  // searched again only for another one.
  constexpr std::size_t kNoPlace = ~std::size_t{0};
  char lastPlace[8];
  std::size_t lastPlaceSize = kNoPlace;
  bool lastPlaceInpatient = false;
  // A claim without name and identifier rows has no entries from them.
  const prepcore::SupplementalTables& sup = t_.Supplemental;
  const bool anyNameRows = sup.ClaimHasNameRows() || sup.ClaimHasIdRows();
  // The first refusal is remembered, and the callback then returns at once for the remaining rows,
  // so a later good row cannot overwrite the code.
  int refused = 0;
  flaggedLines_ = false;
  prepcore::ForEachLiveRowOfClaim(l, "CLAIM", row_->Claim, claim_.ClaimKey, [&] {
    if (refused != 0) return;
    const long number = lineNumber(f.Line);
    if ((refused = checkLineNumber(number, &TLineInfo::LineRow)) != 0) return;
    const int n = static_cast<int>(number);
    TLineInfo& line = claim_.Line(n);
    line.LineRow = l.Row();
    assign(line.Procedure, f.Procedure);
    // Each cut or padded to two, in kept storage.
    char modifiers[8];
    // Positions are fixed, so blank modifiers keep their two places: 26, blank, 5 and RT become
    // "26  5 RT". Four modifiers fill the eight bytes exactly, and a fifth would need a larger
    // buffer.
    for (std::size_t m = 0; m < f.Modifiers.size(); ++m) {
      const std::string_view text = f.Modifiers[m].TextView();
      modifiers[2 * m] = !text.empty() ? text[0] : ' ';
      modifiers[2 * m + 1] = text.size() > 1 ? text[1] : ' ';
    }
    assign(line.Modifiers, std::string_view(modifiers, 2 * f.Modifiers.size()));
    // Every line taken here has its purchased service type set before its
    // extension row reads it.
    std::string& purchasedType = f_->PurchasedServiceTypes[static_cast<std::size_t>(n)];
    double purchasedCharge = 0;
    if (f.Seldom.NothingAboveBlank()) {
      ClearTexts(line.TypeOfService, line.PurchasedService.Id, purchasedType, line.NarrativeFlag, line.RenderingId);
      line.RenderingSequence = 0;
    } else {
      assign(line.TypeOfService, f.TypeOfService);
      assign(line.PurchasedService.Id, f.PurchasedId);
      assign(purchasedType, f.PurchasedType);
      purchasedCharge = f.PurchasedCharge.Number();
      assign(line.NarrativeFlag, f.NarrativeFlag);
      assign(line.RenderingId, f.Rendering);
      line.RenderingSequence = static_cast<std::int32_t>(f.RenderingSequence.Whole());
    }
    line.PurchasedServiceCharge = purchasedCharge;
    // clearLines left the flags empty.
    if (!f.BlankFlags.NothingAboveBlank()) {
      // The claim-wide flag lets readPhysicians return at once when no line is flagged, and the
      // line's own flag tells the next clearLines that there is something to clear.
      flaggedLines_ = line.AttachmentFlagsSet = true;
      for (std::size_t i = 0; i < f.FlaggedCount; ++i) {
        const std::size_t k = f.FlaggedKinds[i];
        assign(line.AttachmentFlags[k], f.Flags[k].FlagView());
      }
    }

    const platform::delphi::TDateTime from = f_->ServiceDate.Of(f.From);
    // A From date of 0 marks the claim and takes no part in the minimum, as 0 would otherwise pass
    // for the earliest date. The mark is judged in load() once the format code matters.
    if (from == 0)
      claim_.InvalidFromDate = true;
    else if (claim_.EarliestServiceDate == 0 || from < claim_.EarliestServiceDate)
      claim_.EarliestServiceDate = from;
    const platform::delphi::TDateTime to = f_->ServiceDate.Of(f.To);
    // An empty To date is skipped and the From date does not replace it. If no line has a To date
    // the latest stays 0, and load() then clears the earliest as well.
    if (to != 0 && (claim_.LatestServiceDate == 0 || to > claim_.LatestServiceDate)) claim_.LatestServiceDate = to;
    if (const std::string_view pos = f.PlaceOfService.TextView(); !pos.empty()) {
      if (pos.size() != lastPlaceSize || std::memcmp(pos.data(), lastPlace, pos.size()) != 0) {
        // The bars make the search match whole codes: 21 is looked up as |21|, so 2 does not match
        // inside it. An entry of the list needs a bar on both sides to be found.
        needle.assign(1, '|').append(pos).push_back('|');
        lastPlaceInpatient = inpatient.find(needle) != std::string::npos;
        // A code longer than the eight-byte buffer is not remembered. kNoPlace equals no real
        // size, so such a code is searched again on each line.
        lastPlaceSize = pos.size() <= sizeof lastPlace ? pos.size() : kNoPlace;
        if (lastPlaceSize != kNoPlace) std::memcpy(lastPlace, pos.data(), pos.size());
      }
      if (lastPlaceInpatient) claim_.InpatientPlaceOfService = true;
    }

    addLineNames(n, line, anyNameRows);
    ++claim_.LineCount;
    // Charges are summed here, after a repeated line number has been refused, so each stored line
    // counts once.
    claim_.TotalCharge += f.Charges.Number();
    claim_.PurchasedServiceTotal += purchasedCharge;
  });
  return refused;
}

void ClaimLoader::addLineNames(int n, TLineInfo& line, bool anyRows) {
  const prepcore::SupplementalTables& sup = t_.Supplemental;
  struct Kind {
    const char* type;
    const char* entity;
    LineProviderTexts TLineInfo::*pair;
  };
  static constexpr Kind kKinds[] = {{"SUPL", "DQ", &TLineInfo::Supervising}, {"ORDL", "DK", &TLineInfo::Ordering},
                                    {"REFL", "DN", &TLineInfo::Referring},   {"PSSL", "QB", nullptr},
                                    {"RF2L", "P3", nullptr},                 {"ASTL", "DD", nullptr}};
  for (const Kind& k : kKinds) {
    if (!anyRows) break;
    const std::string_view type = k.type;
    prepcore::TRecNameInfoLiteRecord name;
    bool have = sup.ReadRecName(k.type, n, name);
    // A purchased service with a usable identifier but no name row still gets an entry, because
    // its number would otherwise have no name to hang on.
    if (!have && type == "PSSL" && sup.HasUsableRecId("PSSL", n)) {
      name = {kPurchasedServicePlaceholder, "", "", ""};
      have = true;
    }
    if (!have) continue;
    // Set before the texts are written below, so that the next claim's clearLines empties them.
    line.ProviderTextsSet = true;
    TRecNameInfoRecord& e = newEntry(line, k.type, n, k.entity, "1", NameTexts::Of(name));
    if (type == "PSSL") e.EntityType = name.FirstName.empty() ? "2" : "1";
    if (type == "ASTL") e.EntityType = s_->Level >= 2 || !name.FirstName.empty() ? "1" : "2";
    if (sup.HasIds()) {
      sup.LoadRecIds(e.Ids, k.type, n);
      // Three of the kinds have provider texts on the line to keep in step with their entry. The
      // others have a null member pointer, and of those PSSL keeps its number in PurchasedService.
      if (k.pair != nullptr) pickLinePair(e, line.*k.pair);
      if (type == "PSSL") line.PurchasedService.Id = purchasedServiceId(e);
    }
    if (type == "PSSL") line.PurchasedService.Name = name.LastName;
    finishEntry(e);
  }
  // Made for each service line, with or without name rows. Only the identifiers vary, and they
  // come from the supplemental rows.
  TRecNameInfoRecord& rendering =
      newEntry(line, "RNDL", n, "82", "1", {"RENDERING LAST PLACEHOLDER", "RENDERING FIRST PLACEHOLDER", "", ""});
  if (sup.HasIds()) sup.LoadRecIds(rendering.Ids, "RNDL", n);
  finishEntry(rendering);
  if (sup.HasIds()) sup.LoadRecIds(line.References, "MSCL", n);
}

int ClaimLoader::readExtensions() {
  const BoundTable& x = t_.Extensions;
  const ClaimLoadFields::Extension& f = f_->X;
  hospiceLine_ = 0;
  int refused = 0;
  prepcore::ForEachLiveRowOfClaim(x, "CLAIM", row_->Claim, claim_.ClaimKey, [&] {
    if (refused != 0) return;
    const long number = lineNumber(f.Line);
    if ((refused = checkLineNumber(number, &TLineInfo::ExtensionRow)) != 0) return;
    const int n = static_cast<int>(number);
    TLineInfo& line = claim_.Line(n);
    line.ExtensionRow = x.Row();
    if (line.LineRow == 0) {
      // No service line: no purchased service of its own.
      line.PurchasedService.Id.clear();
      f_->PurchasedServiceTypes[static_cast<std::size_t>(n)].clear();
    }
    const bool blank = f.Texts.NothingAboveBlank();
    readExtension(n, line, blank);
    // The hospice texts of the claim are its first service line's that has
    // any: taken while the walk stands on the row, not gone back to.
    if (blank || line.LineRow == 0 || (hospiceLine_ != 0 && hospiceLine_ < n)) return;
    const std::string_view hospice = f.Hospice.TextView(), director = f.HospiceDirector.TextView(),
                           attending = f.HospiceAttending.TextView();
    if (hospice.empty() && director.empty() && attending.empty()) return;
    hospiceLine_ = n;
    hospice_.Present = true;
    hospice_.Hospice.assign(hospice);
    hospice_.MedicalDirector.assign(director);
    hospice_.Attending.assign(attending);
  });
  return refused;
}

void ClaimLoader::readExtension(int n, TLineInfo& line, bool blank) {
  const ClaimLoadFields::Extension& f = f_->X;
  const prepcore::SupplementalTables& sup = t_.Supplemental;
  const auto text = [blank](const BoundField& field) __attribute__((always_inline)) {
    return blank ? std::string_view() : field.TextView();
  };
  // Returns true when supplemental identifiers were loaded; the caller then copies the picked
  // numbers back into the line's texts. False means the row's own fields became the identifiers,
  // so the texts already hold the same numbers.
  const auto pickOrAdd = [&](TRecNameInfoRecord& e, std::initializer_list<std::pair<const BoundField*, const BoundField*>> pairs) {
    if (sup.HasIds()) {
      sup.LoadRecIds(e.Ids, e.Type, n);
      return true;
    }
    for (const auto& [id, qualifier] : pairs)
      prepcore::AddRecIdInfo(e.Ids, e.Type, text(*id), text(*qualifier), "");
    return false;
  };

  struct Provider {
    const char* type;
    const char* entity;
    LineProviderTexts TLineInfo::*texts;
  };
  static constexpr Provider kProviders[] = {{"SUPL", "DQ", &TLineInfo::Supervising},
                                            {"ORDL", "DK", &TLineInfo::Ordering},
                                            {"REFL", "DN", &TLineInfo::Referring}};
  for (std::size_t i = 0; i < std::size(kProviders); ++i) {
    const Provider& p = kProviders[i];
    const ClaimLoadFields::LineProvider& pf = f.Providers[i];
    // Skips a provider only when the table lacks the column. A blank name still makes an entry,
    // which lets readPhysicians put an attachment's number on the SUPL entry of such a line.
    if (!pf.Last.Has()) continue;
    line.ProviderTextsSet = true;
    LineProviderTexts& texts = line.*p.texts;
    assignFields<7>({&texts.Id, &texts.SecondId, &texts.LastName, &texts.FirstName, &texts.MiddleInitial,
                     &texts.Suffix, &texts.State},
                    {&pf.Id, &pf.Upin, &pf.Last, &pf.First, &pf.Middle, &pf.Suffix, &pf.State}, blank);
    TRecNameInfoRecord& e = newEntry(line, p.type, n, p.entity, "1",
                                     {texts.LastName, texts.FirstName, texts.MiddleInitial, texts.Suffix});
    if (pickOrAdd(e, {{&pf.Upin, &pf.UpinType}, {&pf.Id, &pf.IdType}})) pickLinePair(e, texts);
    finishEntry(e);
  }
  // The address is set only when the first address line or the city is filled. The entry is looked
  // up with filledEntry because the list may still have an earlier claim's entries behind the
  // filled ones.
  if (f.OrderingAddress1.Has() && (!text(f.OrderingAddress1).empty() || !text(f.OrderingCity).empty()))
    if (TRecNameInfoRecord* ordering = filledEntry(line, "ORDL"))
      setAddress(*ordering, text(f.OrderingAddress1), text(f.OrderingAddress2), text(f.OrderingCity),
                 text(f.OrderingState), text(f.OrderingZip), text(f.OrderingCountry));
  if (f.PurchasedName.Has()) {
    PurchasedServiceTexts& ps = line.PurchasedService;
    line.ProviderTextsSet = true;
    assign(ps.Name, text(f.PurchasedName));
    if (ps.Name.empty()) ps.Name = kPurchasedServicePlaceholder;
    // The extension row has no columns for these, so anything they held is dropped to keep them
    // from standing beside the new name.
    ps.FirstName.clear();
    ps.MiddleInitial.clear();
    ps.Suffix.clear();
    ps.Country.clear();
    assignFields<6>({&ps.Address1, &ps.Address2, &ps.City, &ps.State, &ps.Zip, &ps.Phone},
                    {&f.PurchasedAddress1, &f.PurchasedAddress2, &f.PurchasedCity, &f.PurchasedState,
                     &f.PurchasedZip, &f.PurchasedPhone},
                    blank);
    // Asked for without addressFollows, so the address starts empty and the country, which is not
    // set below, stays so.
    TRecNameInfoRecord& e = newEntry(line, "PSSL", n, "QB", "2", {ps.Name, {}, {}, {}});
    e.Address1 = ps.Address1;
    e.Address2 = ps.Address2;
    e.City = ps.City;
    e.State = ps.State;
    e.Zip = ps.Zip;
    if (sup.HasIds()) {
      sup.LoadRecIds(e.Ids, "PSSL", n);
      ps.Id = purchasedServiceId(e);
    } else {
      // Both the number and its qualifier come from the service line, not from this row. readLines
      // stored them, which is why it has to run first.
      prepcore::AddRecIdInfo(e.Ids, "PSSL", ps.Id, f_->PurchasedServiceTypes[static_cast<std::size_t>(n)], "");
    }
    finishEntry(e);
  }
  FacilityTexts& facilityTexts = line.Facility;
  assignFields<8>({&facilityTexts.Id, &facilityTexts.Name, &facilityTexts.Address1, &facilityTexts.Address2,
                   &facilityTexts.City, &facilityTexts.State, &facilityTexts.Zip, &facilityTexts.TypeCode},
                  {&f.FacilityId, &f.FacilityName, &f.FacilityAddress1, &f.FacilityAddress2, &f.FacilityCity,
                   &f.FacilityState, &f.FacilityZip, &f.FacilityType},
                  blank);
  assign(facilityTexts.Country, noUs(text(f.FacilityCountry)));
  // Made for each extension row, even a blank one, in contrast to the ordering address above.
  TRecNameInfoRecord& facility =
      newEntry(line, "FACL", n, facilityTexts.TypeCode, "2", {facilityTexts.Name, {}, {}, {}}, true);
  setAddress(facility, facilityTexts);
  if (pickOrAdd(facility, {{&f.FacilityId, &f.FacilityIdType}, {&f.FacilityTaxId, &f.FacilityTaxIdType}})) {
    if (facility.Ids.empty()) {
      facilityTexts.Id.clear();
    } else {
      const prepcore::PickedRecIds picked = prepcore::PickRecIds(facility.Ids);
      facilityTexts.Id = !picked.Legacy.empty() ? picked.Legacy : !picked.Primary.empty() ? picked.Primary : picked.TaxId;
    }
  }
  finishEntry(facility);
  if (!blank)
    for (const auto& [number, type] : f.References)
      if (const std::string_view id = number.TextView(); !id.empty())
        prepcore::AddRecIdInfo(line.References, "MSCL", id, type.TextView(), "");
  assign(line.NarrativeType, text(f.NarrativeType));
  if (f.Narrative.Has()) {
    const std::string memo = f.Narrative.Text();
    // The narrative type set just above takes part in the choice, so that assignment must stay
    // ahead of it. ANSI dental claims and type K3 get eight pieces of 80, up to 640 characters;
    // the rest get one piece of 281.
    line.Narrative = s_->AnsiOutput && (row_->ClaimFormatCode == "200" || line.NarrativeType == "K3")
                         ? common::flatfile::SplitMemoIntoFields(memo, 80, 80, 80, 80, 80, 80, 80, 80)
                         : common::flatfile::SplitMemoIntoFields(memo, 281, 0, 0, 0, 0, 0, 0, 0);
  }
}

int ClaimLoader::readAttachments() {
  int refused = 0;
  const BoundTable& a = t_.Attachments;
  prepcore::ForEachLiveRowOfClaim(a, "CLAIM", row_->Claim, claim_.ClaimKey, [&] {
    if (refused != 0) return;
    const long number = lineNumber(f_->AttachmentLine);
    if ((refused = checkLineNumber(number, &TLineInfo::AttachmentRow)) != 0) return;
    claim_.Line(static_cast<int>(number)).AttachmentRow = a.Row();
    // One row with Y is enough for the whole claim, and later rows do not take it back.
    if (f_->HospitalAdmission.TextView() == "Y") claim_.HospitalAdmission = true;
  });
  if (refused != 0) return refused;
  const BoundTable& d = t_.DmeAttachments;
  prepcore::ForEachLiveRowOfClaim(d, "CLAIM", row_->Claim, claim_.ClaimKey, [&] {
    if (refused != 0) return;
    const long number = lineNumber(f_->DmeLine);
    if ((refused = checkLineNumber(number, &TLineInfo::DmeAttachmentRow)) != 0) return;
    claim_.Line(static_cast<int>(number)).DmeAttachmentRow = d.Row();
  });
  return refused;
}

void ClaimLoader::readAdjudications() {
  if (!t_.OtherPayers.HasCob() || !t_.OtherPayers.HasLineAdjudications() || !claim_.CobIndicator) return;
  for (int n = 1; claim_.HasLine(n); ++n) {
    TLineInfo& line = claim_.Line(n);
    t_.OtherPayers.LoadLineAdjudications(row_->Claim, line.StoredLine, line.Adjudications);
    // From level 2 on, a paid date on a line removes the claim-level adjudication date of the same
    // payer: payer type S clears payer 2, and other types clear payer 1.
    for (const auto& [key, record] : line.Adjudications)
      if (record.PaidDate != 0 && s_->Level >= 2)
        claim_.OtherPayers[record.PayerType == "S" ? 2 : 1].AdjudicationDate = 0;
  }
}

void ClaimLoader::readPhysicians() {
  // A line's part is read only where a kind's flag names a line (its own,
  // or line 1's for the claim): with no flag on any line there is none.
  if (!flaggedLines_) return;
  const ClaimAttachments attachments = Attachments();
  // Made on the first line that has a part to read: a part read is filled
  // whole, so the lines share it.
  std::optional<TAttachmentData> data;
  // The pointer leads into the shared data, which the next read fills again. The text wanted must
  // be copied out before read is called once more, as the two statements below do.
  const auto read = [&](int at, int kind) -> const AttachmentPart* {
    if (at <= 0) return nullptr;
    if (!data) data.emplace();
    return attachments.LoadAttachmentData(at, kind, *data) ? &(*data)[kind] : nullptr;
  };
  for (int n = 1; claim_.HasLine(n); ++n) {
    TLineInfo& line = claim_.Line(n);
    if (const AttachmentPart* part = read(attachments.GetAttachmentLine(kAttPodiatry, n), kAttPodiatry))
      line.PodiatryPhysicianId = part->Text("A_PSUPRID");
    if (const AttachmentPart* part = read(attachments.GetAttachmentLine(kAttTherapy, n), kAttTherapy))
      line.TherapyPhysicianId = part->Text("A_ATTPHYS");
    // The podiatry number goes before the therapy number when a line has both.
    const std::string& id = !line.PodiatryPhysicianId.empty() ? line.PodiatryPhysicianId : line.TherapyPhysicianId;
    if (id.empty()) continue;
    const std::string qualifier = common::flatfile::IsUpinPattern(id) ? "1G" : common::IsValidNPI(id) ? "XX" : "";
    // The number has nowhere to go without a supervising entry, so such a line is left as it is.
    // This search covers the whole list, which is sound only because cutLineNames has already run.
    if (prepcore::FindRecNameInfo(&line.Names, "SUPL") == nullptr) continue;
    prepcore::SetRecIdForNameType(&line.Names, "SUPL", "SUPL", id, qualifier, "", true, true);
    // Brings the line's supervising texts into step with the changed entry. Without supplemental
    // identifiers they keep what the extension row gave.
    if (t_.Supplemental.HasIds()) {
      line.ProviderTextsSet = true;
      pickLinePair(*prepcore::FindRecNameInfo(&line.Names, "SUPL"), line.Supervising);
    }
  }
}

void ClaimLoader::fillProviderIdSlots() {
  ProviderIdSlots& s = claim_.Slots;
  const std::string blank(15, ' ');
  // The slots before any identifier row fills them.
  const auto reset = [&] {
    // The five fixed slots start as fifteen blanks, the width the rows' numbers are padded to,
    // while the claim LOB's slot starts empty and is later filled with a trimmed number.
    s = {};
    s.Medicare = s.Medicaid = s.Champus = s.Commercial = s.BlueShield = blank;
  };
  bool filled = false;
  const std::string& code = s_->IntermediaryCode;
  const std::string& claimLob = row_->Lob;
  const BoundTable& p = t_.Providers;
  const auto orDefault = [&](const std::string& q, std::string_view lob) {
    return !q.empty() ? q : GetDefaultIdQualifier(lob, code);
  };
  if (p.IsOpen()) {
    const DATA4 data = p.data();
    const TAG4 previous = d4tagSelected(data);
    ClaimLoadFields::IdSlotRows& kept = f_->IdSlots;
    if (const TAG4 tag = kept.Tag.Of(data); tag != 0) {
      d4tagSelect(data, tag);
      const std::string& key = kept.Key.Of(claim_.BillingProvider.ProviderSequence);
      // Files the current row under its LOB. Several LOBs share a slot, so of an MCB row and an
      // MEB row the one read last remains. A LOB outside the fixed groups is kept only if it is
      // the claim's own.
      const auto take = [&] {
        const std::string lob = p.Text("P_ID_LOB");
        const std::string id = PadOrCutText(p.Text("P_ID"), 15);
        const std::string q = p.Text("P_IDTP");
        if (lob == "MCB" || lob == "MEB") {
          s.Medicare = id;
          s.MedicareQualifier = orDefault(q, "MCB");
        } else if (lob == "MCD") {
          s.Medicaid = id;
          s.MedicaidQualifier = orDefault(q, "MCD");
        } else if (lob == "CHA" || lob == "TRI") {
          s.Champus = id;
          s.ChampusQualifier = orDefault(q, lob);
        } else if (lob == "COM") {
          s.Commercial = id;
          s.CommercialQualifier = orDefault(q, "COM");
        } else if (lob == "BS" || lob == "HMO" || lob == "HME") {
          s.BlueShield = id;
          s.BlueShieldQualifier = orDefault(q, "BS");
        } else if (lob == claimLob) {
          s.ClaimLob = common::Trim(id);
          s.ClaimLobQualifier = orDefault(q, "COM");
        }
      };
      // The rows rarely change from claim to claim: walked for their
      // numbers and bytes, and read again only when those or the receiver
      // and LOB differ from the last walk's.
      if (kept.Row.Of(p).empty()) {
        reset();
        prepcore::ForEachLiveRow(data, key, take);
      } else {
        kept.Walked.clear();
        kept.Rows.clear();
        prepcore::ForEachLiveRow(data, key, [&] {
          const long at = d4recNo(data);
          kept.Rows.push_back(at);
          // Record number and bytes together describe the row, so an edited row, a different row
          // or another order makes the text differ. This also covers a change of billing provider,
          // whose sequence is not compared by itself.
          kept.Walked.append(reinterpret_cast<const char*>(&at), sizeof at).append(kept.Row.Of(p));
        });
        if (kept.Valid && kept.Data == data && kept.Code == code && kept.Lob == claimLob &&
            kept.Bytes == kept.Walked) {
          // Over the last claim's slots, mostly the same texts.
          s = kept.Slots;
        } else {
          reset();
          for (const long at : kept.Rows)
            if (d4go(data, at) == 0) take();
          kept.Valid = true;
          kept.Data = data;
          kept.Code = code;
          kept.Lob = claimLob;
          kept.Bytes.swap(kept.Walked);
          // Saved before the claim's own number and the receiver rules are applied below. Saving
          // later would carry one claim's number into the next claim that finds the same rows.
          kept.Slots = s;
        }
      }
      filled = true;
    }
    // The walk leaves the table on another row: whoever reads a provider
    // row seeks it (ReadProviderInfo), so it is not gone back to.
    d4tagSelect(data, previous);
  }
  if (!filled) reset();
  // The claim's own billing number replaces what the rows gave for its LOB. On an MCB claim, 12345
  // becomes the Medicare number followed by ten blanks, with the billing provider's qualifier.
  // LOBs outside these groups keep what the rows gave.
  const std::string own = PadOrCutText(row_->BillingProvider, 15);
  const std::string& q = claim_.BillingProvider.IdQualifier;
  if (claimLob == "MCB" || claimLob == "MEB") {
    s.Medicare = own;
    s.MedicareQualifier = q;
  } else if (claimLob == "MCD") {
    s.Medicaid = own;
    s.MedicaidQualifier = q;
  } else if (claimLob == "CHA" || claimLob == "TRI") {
    s.Champus = own;
    s.ChampusQualifier = q;
  } else if (claimLob == "COM") {
    s.Commercial = own;
    s.CommercialQualifier = q;
  } else if (claimLob == "BS" || claimLob == "HMO" || claimLob == "HME") {
    s.BlueShield = own;
    s.BlueShieldQualifier = q;
  }
  ClaimLoadFields::ChampusRule& champus = f_->Champus;
  if (!champus.Valid || champus.Intermediary != code)
    champus = {true, IsValueInList(code, {"00951|00640|88848|88849|88851|88853|88856|00820"}), code};
  // Comes after the claim's own number was set, so for these receivers even the number of a CHA or
  // TRI claim is blanked in ANSI output.
  if (s_->AnsiOutput && champus.Blanked) {
    s.Champus = blank;
    s.ChampusQualifier.clear();
  }
  // The number is trimmed for the test because the slot is padded to fifteen characters. On these
  // commercial claims it is the claim's own billing number, and G5 replaces its qualifier when it
  // is not a valid NPI.
  if (s_->AnsiOutput && (code == "00150" || code == "00650") && claimLob == "COM" &&
      !common::IsValidNPI(common::Trim(s.Commercial)))
    s.CommercialQualifier = "G5";
}

int ClaimLoader::applyIntermediaryRules() {
  const std::string& code = s_->IntermediaryCode;
  if (code == "00803" && row_->Lob == "COM" && common::Trim(claim_.Slots.BlueShield).empty()) {
    claim_.RunTimeMessage = kNeedsBlueShieldId;
    return kLoadRunTimeMessage;
  }
  if (code == "ABCBS") {
    const std::string& clinic = claim_.BillingProvider.Local[0];
    // The first claim to get here sets the clinic of the file, and later claims must have the same
    // one. The value has to survive from claim to claim, so load() does not reset it.
    if (claim_.ClinicOfFile == kClinicNotSet) {
      claim_.ClinicOfFile = clinic;
    } else if (clinic != claim_.ClinicOfFile) {
      claim_.RunTimeMessage = kOneClinicOnly;
      return kLoadRunTimeMessage;
    }
  }
  return 0;
}

void ClaimLoader::readHospice() {
  HospiceTexts& h = claim_.Hospice;
  if (hospiceLine_ != 0) {
    h = hospice_;
    return;
  }
  h.Present = false;
  h.Hospice.clear();
  h.MedicalDirector.clear();
  h.Attending.clear();
}

// Tries the sources in order: the billing provider if its type is S, the first line with both a
// rendering number and a sequence, the header's provider if it too has both, and finally the
// billing provider. A number without a sequence is passed over.
void ClaimLoader::chooseRenderingProvider() {
  const auto set = [&](std::string id, std::int32_t sequence) {
    claim_.RenderingProviderId = std::move(id);
    claim_.RenderingProviderSequence = sequence;
  };
  const std::int32_t billing = claim_.BillingProvider.RecordSequence;
  if (claim_.BillingProvider.ProviderType == "S") return set(row_->BillingProvider, billing);
  for (int n = 1; claim_.HasLine(n); ++n) {
    const TLineInfo& line = claim_.Line(n);
    if (!line.RenderingId.empty() && line.RenderingSequence != 0) return set(line.RenderingId, line.RenderingSequence);
  }
  const BoundTable& h = t_.Claims;
  if (!h.Text("C_PIN_PROV").empty() && h.Whole("C_PINPRSEQ") != 0)
    return set(h.Text("C_PIN_PROV"), static_cast<std::int32_t>(h.Whole("C_PINPRSEQ")));
  set(row_->BillingProvider, billing);
}

}  // namespace profprepare
