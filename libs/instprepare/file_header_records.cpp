#include "libs/instprepare/file_header_records.h"

#include <cctype>
#include <string>

#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/text_fields.h"
#include "common/flatfile/ub92_fields.h"
#include "common/text_util.h"
#include "libs/instprepare/intermediary_lists.h"
#include "libs/instprepare/receiver_rules.h"
#include "platform/delphi/date_time.h"

namespace instprepare {

namespace {

using common::Trim;
using common::flatfile::ZeroFillNumericText;

std::string digits(int value, int width) { return ZeroFillNumericText(std::to_string(value), width).text; }

std::string yyyymmdd(double when) {
  const auto d = platform::delphi::DecodeDate(when);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year % 10000, d.month % 100, d.day % 100);
  return text;
}

bool tenDigits(const std::string& text) {
  if (text.size() != 10) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// What the file header's rules look at, gathered once.
struct HeaderFacts {
  InstitutionalRunState& run;
  prepcore::TSubmitterInfoRecord& s;
  const TPreparePayerInfo& payer;
  std::string ic, ri, lob, payerId;
  bool ansi, v5010, l3Comm;
  std::int32_t serial;

  explicit HeaderFacts(InstitutionalRunState& state)
      : run(state), s(state.m.CurrentSubmitter), payer(state.claim.PayerInfo), ic(Trim(state.m.ClaimIntermediary)),
        ri(Trim(state.RunIntermediary)), lob(Trim(state.claim.Lob)), payerId(Trim(state.claim.Payer)),
        ansi(state.AnsiOutput), v5010(state.m.CurrentSubmitter.AnsiVersionOrdinal >= 2),
        l3Comm(InList(ic, kListL3) && state.RunComm.Found && Trim(state.RunComm.LocalValue1) == "Y"),
        serial(state.ctx.request.SerialNumber) {}

  bool on(const char* key) const { return run.options.On(key); }
  std::optional<std::string_view> pick(std::span<const ReceiverValueRule> rules) const {
    return PickReceiverValue(rules, ic, lob, ansi, v5010);
  }
  std::string mappedPayer() const {
    return MappedPayerId(run.PayerIds, payerId, on("Trim_Payer_Id_Extensions"));
  }
  // The payer ID with the source code the ANSI receivers want in front.
  std::string withSource(std::string id) const {
    if (InList(ic, kListL5)) return payer.PAYSOURCE + id.substr(0, 5);
    if (on("Prepend_Source_Code_To_Ansi_Payer_ID")) return payer.PAYSOURCE + id;
    return id;
  }
};

struct SubmitterIds {
  std::string primary, secondary;
  char secondaryType = 'I';
};

SubmitterIds submitterIds(const HeaderFacts& f) {
  SubmitterIds ids;
  if (f.pick(PrimarySubmitterIdRules())) ids = {f.s.SubmitterId, f.s.SubmitterEin, 'E'};
  else ids = {f.s.SubmitterEin, f.s.SubmitterId, 'I'};
  if (f.ansi && Trim(ids.primary).empty()) {
    std::swap(ids.primary, ids.secondary);
    ids.secondaryType = ids.secondaryType == 'E' ? 'I' : 'E';
  }
  return ids;
}

std::string receiverValue(const HeaderFacts& f) {
  if (!f.ansi && !(f.on("Create_01_on_Payer_Break") && !f.on("Use_Intermediary_As_Receiver_ID"))) return f.ic;
  if (!f.payer.PAYRECVID.empty()) return f.payer.PAYRECVID;
  std::string value = f.mappedPayer();
  if (!f.ansi) {
    if (auto fixed = f.pick(NsfReceiverIdRules())) value = *fixed;
    return value;
  }
  return f.withSource(value);
}

std::string intermediaryBlock(const HeaderFacts& f) {
  const auto& v = f.run.ProgramVersion;
  const std::string kind(f.pick(FileHeaderBlockRules()).value_or(""));
  const auto pad = [](std::string_view text, int width) { return common::flatfile::PadOrCutText(text, width); };
  std::string block;
  if (kind == "L3") block = pad(f.s.SubmitterId, 5);
  else if (kind == "00380")
    block = f.run.RecordVersionCode == "50" ? pad(f.s.SubmitterId, 9) : std::string(3, ' ') + pad(f.s.SubmitterId, 9);
  else if (kind == "L5") {
    std::string vendor = !Trim(f.s.Vendor).empty()           ? pad(f.s.Vendor, 6)
                         : f.on("Is_Medicare_Only_Installation") ? std::string("V00010")
                                                                 : std::string(6, ' ');
    block = std::string(15, ' ') + (f.run.ctx.request.TestRun != 0 ? "T" : "P") +
            pad(f.run.ctx.request.ProductVersion.Get(), 5) + vendor;
  } else if (kind == "00430")
    block = std::string(3, ' ') + pad(f.s.Contact, 24);
  else if (kind == "00320") {
    std::string product = f.run.ctx.request.ProductVersion.Get();
    std::erase(product, '.');
    block = digits(v.Major, 2) + digits(v.Minor, 2) + digits(v.Release, 2) + digits(v.Build, 3) + pad(product, 8);
  } else if (kind == "L4")
    block = std::string(17, ' ') + "ZEN" + digits(v.Major, 2) + digits(v.Minor, 2) + digits(v.Build, 3);
  else if (kind == "L1")
    block = std::string(15, ' ') + "Z32_" + digits(v.Major, 2) + digits(v.Minor, 2) + digits(v.Release, 1) +
            digits(v.Build, 3);
  return pad(block, 27);
}

std::string ansiPayerIdentification(const HeaderFacts& f) {
  std::string value = f.mappedPayer();
  if (InList(f.ic, kListL5)) value = f.payer.PAYSOURCE + value.substr(0, 5);
  else if (f.ic == "00260") {
    if (value.rfind("AIDNE", 0) == 0) value = "NEMEDICAID";
  } else if (f.on("Prepend_Source_Code_To_Ansi_Payer_ID"))
    value = f.payer.PAYSOURCE + value;
  if (f.payerId == "526002033") value = "526002033MCP";
  return value;
}

std::string breakFlags(const HeaderFacts& f) {
  std::string flags = {f.on("New_Ansi_ISA_Segment_On_Submitter_Break") ? 'Y' : 'N',
                       f.on("New_Ansi_GS_Segment_On_Submitter_Break") ? 'Y' : 'N',
                       f.on("New_Ansi_GS_Segment_On_Provider_Break") ? 'Y' : 'N'};
  const auto rules = InList(f.ri, kListL1) ? BreakFlagRulesUnderL1() : BreakFlagRules();
  if (auto fixed = f.pick(rules)) flags = *fixed;
  return flags;
}

std::string receiverId(const HeaderFacts& f) {
  std::string value = f.run.m.AnsiReceiverId;
  if (f.l3Comm) value = "592015694";
  else if (f.ic == "00363") value = value.substr(0, 5);
  else if (f.ic == "00320") value = !Trim(f.s.ReceiverId).empty() ? f.s.ReceiverId : f.mappedPayer();
  else if (auto fixed = f.pick(FixedReceiverIdRules())) value = *fixed;
  return value;
}

std::string interchangeReceiverId(const HeaderFacts& f) {
  if (InList(f.ic, kListL3)) return f.l3Comm ? "030240928" : "592015694";
  if (f.ic == "00320")
    return !f.payer.PAYISA08.empty()                ? f.payer.PAYISA08
           : !Trim(f.s.InterchangeReceiverId).empty() ? f.s.InterchangeReceiverId
                                                       : std::string("33477");
  if (auto fixed = f.pick(FixedInterchangeReceiverRules())) return std::string(*fixed);
  if (!f.payer.PAYISA08.empty()) return f.payer.PAYISA08;
  if (!Trim(f.s.InterchangeReceiverId).empty()) return f.s.InterchangeReceiverId;
  return f.withSource(f.mappedPayer());
}

// The delimiters these receivers need stay set for the rest of the run.
void applyReceiverDelimiters(const HeaderFacts& f) {
  if (!InList(f.ic, kListAV) && f.ic != "ABAPC") return;
  prepcore::PrepareOptions& o = f.run.options;
  o.SetText("Ansi_Delimiter_Data_Element", "*");
  o.SetText("Ansi_Delimiter_Repetition", "^");
  o.SetText("Ansi_Delimiter_Subelement", ":");
  o.SetText("Ansi_Delimiter_Segment", "~");
}

void appendAnsiExtension(prepcore::FlatRecord& r, const HeaderFacts& f, const SubmitterIds& ids) {
  const auto& s = f.s;
  const auto& v = f.run.ProgramVersion;
  MutableRunState& m = f.run.m;
  r.Blank(40);
  r.Text(f.v5010 && Trim(s.Contact) == Trim(s.Name) ? std::string() : s.Contact, 33);
  std::string qs = Trim(s.SenderIdQualifier), qr = Trim(s.ReceiverIdQualifier);
  if (qs.empty()) qs = "ZZ";
  if (qr.empty()) qr = "ZZ";
  if (f.l3Comm) qr = "01";
  qs = f.pick(SenderQualifierRules()).value_or(qs);
  qr = f.pick(ReceiverQualifierRules()).value_or(qr);
  r.Text(qs, 2).Text(qr, 2).Text(f.ic, 5);
  r.Number(ZeroFillNumericText(std::to_string(f.serial), 6), 6);
  r.Text(ansiPayerIdentification(f), 30);
  r.Text(ids.secondary, 16).Text(std::string(1, ids.secondaryType), 1);
  r.Text(breakFlags(f), 3);
  r.Text(receiverId(f), 30);
  r.Text(m.SubmitterPrimaryId, 15);
  applyReceiverDelimiters(f);
  for (const char* key : {"Ansi_Delimiter_Data_Element", "Ansi_Delimiter_Repetition", "Ansi_Delimiter_Subelement",
                          "Ansi_Delimiter_Segment"})
    r.Text(f.run.options.Text(key), 2);
  r.Text(interchangeReceiverId(f), 15);
  r.Text(s.AnsiVersion, 10);
  if (auto prefix = f.pick(AuthorizationPrefixRules()))
    r.Text(std::string(*prefix) + digits(v.Major, 2) + digits(v.Minor, 2), 10);
  else
    r.Text(s.AuthorizationInfo, 10);
  r.Text(s.SecurityInfo, 10);
  std::string sender = !Trim(s.InterchangeSenderId).empty() ? s.InterchangeSenderId : m.SubmitterPrimaryId;
  if (f.l3Comm) sender = "AV09311993";
  r.Text(f.pick(FixedInterchangeSenderRules()).value_or(sender), 15);
  r.Text(f.pick(AcknowledgmentRules()).value_or(s.AnsiAckRequested), 1);
  if (f.on("Ansi_Use_Serial_Number_For_ISA13") || f.pick(SerialControlNumberRules()))
    r.Number(ZeroFillNumericText(std::to_string(f.serial), 9), 9);
  else
    r.Blank(9);
  r.Text(s.Name, 60);
  std::string name = !Trim(s.ReceiverName).empty() ? s.ReceiverName : f.payer.PAYFULDESC;
  if (f.l3Comm) name = "BCBSF";
  r.Text(f.pick(FixedReceiverNameRules()).value_or(name), 60);
}

void writeContactRecords(const ClaimRecordContext& ctx) {
  const prepcore::EdiContactList list = BuildSubmitterContactList(ctx.run);
  for (int part = 0; part < 2; ++part) {
    prepcore::FlatRecord r(part == 0 ? "0201" : "0202");
    for (std::size_t i = 0; i < 3; ++i) {
      const auto& entry = list[static_cast<std::size_t>(part) * 3 + i];
      r.Text(entry.Number, 254).Text(entry.Qualifier, 2);
    }
    ctx.Write(r);
  }
}

}  // namespace

prepcore::EdiContactList BuildSubmitterContactList(InstitutionalRunState& run) {
  prepcore::TSubmitterInfoRecord& s = run.m.CurrentSubmitter;
  const std::string ic = Trim(run.m.ClaimIntermediary);
  const bool l5 = InList(ic, kListL5), av = InList(ic, kListAV);
  prepcore::EdiContactInput in;
  in.Contacts = {{{s.EdiContact1, s.EdiContactType1}, {s.EdiContact2, s.EdiContactType2},
                  {s.EdiContact3, s.EdiContactType3}}};
  in.Email = s.Email;
  in.Phone = s.Phone;
  in.Fax = s.Fax;
  in.Vendor = s.Vendor;
  in.AnsiVersionOrdinal = s.AnsiVersionOrdinal;
  in.SuppressDiscreteEmail = run.options.On("Suppress_Discrete_EMail_Address");
  in.PrepareContacts = InList(ic, kListL3) || l5 || av;
  in.ClearSpecialContacts = (l5 && Trim(run.claim.Lob) == "COM") || av;
  in.ReceiverOrder = l5 || av;
  in.SpecialIsEmailBefore5010 = l5;
  const prepcore::EdiContactList list = prepcore::BuildEdiContactList(in);
  if (in.PrepareContacts) {
    s.EdiContact1 = in.Contacts[0].Number;
    s.EdiContactType1 = in.Contacts[0].Qualifier;
    s.EdiContact2 = in.Contacts[1].Number;
    s.EdiContactType2 = in.Contacts[1].Qualifier;
    s.EdiContact3 = in.Contacts[2].Number;
    s.EdiContactType3 = in.Contacts[2].Qualifier;
    s.Vendor = in.Vendor;
  }
  return list;
}

void WriteFileHeaderRecord(const ClaimRecordContext& ctx) {
  InstitutionalRunState& run = ctx.run;
  const HeaderFacts f(run);
  const auto& s = f.s;
  const auto& request = run.ctx.request;
  MutableRunState& m = run.m;
  const bool zeroZip = f.on("Zero_Fill_Zip_Codes");
  const bool l1 = InList(f.ic, kListL1), l3 = InList(f.ic, kListL3), l5 = InList(f.ic, kListL5);

  const SubmitterIds ids = submitterIds(f);
  m.FileSubmitterId = common::flatfile::PadOrCutText(ids.primary, 10);
  m.SubmitterPrimaryId = Trim(ids.primary.substr(0, 15));

  prepcore::FlatRecord r("01");
  r.Text(m.FileSubmitterId, 10);
  std::string multiple = Trim(s.MultiProvider);
  if (multiple.empty() || (l1 && f.lob == "MCA") || (l5 && f.lob == "COM")) multiple = "1";
  r.Text(multiple, 1).Blank(17);
  std::string source = f.payer.PAYSOURCE;
  if (source.empty() || source == "9") source = "F";
  if (source == "Z" && f.on("Convert_Payer_Source_Code_Z_To_C")) source = "C";
  if (l3 && f.lob == "BC" && f.payerId == "95112") source = "P";
  r.Text(source, 1);
  const std::string receiver = receiverValue(f);
  m.FileReceiverId = common::flatfile::PadOrCutText(receiver, 9);
  if (f.ansi) m.AnsiReceiverId = !Trim(s.ReceiverId).empty() && f.payer.PAYRECVID.empty() ? s.ReceiverId : receiver;
  r.Text(m.FileReceiverId, 9).Blank(6);
  r.Text(s.Name, 21).Text(s.Address1, 18).Text(s.City, 15).Text(s.State, 2);
  r.Text(common::flatfile::FormatNineDigitZip(s.Zip, zeroZip), 9);
  r.Text(l3 ? std::string() : common::flatfile::ZeroFillToTen(s.Fax), 10);
  r.Text(f.ansi && Trim(s.Country) == "US" ? std::string() : s.Country, 4);
  const std::string phone = common::flatfile::ZeroFillToTen(common::flatfile::PadOrCutText(s.Phone, 10));
  r.Text(l3 && !tenDigits(phone) ? std::string() : phone, 10);
  r.Text(f.on("Increment_Reel_Sequence_Number") ? digits(request.FileSequence, 1) : std::string("1"), 1);
  r.Number(ZeroFillNumericText(std::to_string(f.serial), 6), 6);
  r.Text(request.TestRun != 0 ? "TEST" : "PROD", 4);
  r.Text("00000000", 8).Text(yyyymmdd(request.RunDateTime), 8);
  r.Text(intermediaryBlock(f), 27);
  std::string version = run.RecordVersionCode == "60" ? "060" : "050";
  if (!f.ansi && f.lob == "MEA") version[0] = 'A';
  r.Text(version, 3);
  if (f.ansi) appendAnsiExtension(r, f, ids);

  ctx.Write(r);
  m.FileHeaderLob = f.lob;
  m.FileSubmitterCode = s.SubmitterId;
  if (f.ansi) writeContactRecords(ctx);
}

}  // namespace instprepare
