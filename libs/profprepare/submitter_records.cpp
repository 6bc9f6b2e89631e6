/*
 * Builds the records that open a submitter section: AA0, and for ANSI output also AA101 and AA102
 * with the contacts. It first settles the receiver ID, type, serial and versions from the payer,
 * the submitter and per-receiver rules, then appends them to AA0 in fixed widths, so the order of
 * the calls is the layout. The input is not only read: delimiter options and the submitter's
 * Vendor can be changed for later users.
 */
#include "libs/profprepare/submitter_records.h"

#include <cstdio>

#include "common/flatfile/numeric_fields.h"
#include "common/flatfile/text_fields.h"
#include "libs/prepcore/edi_contact_list.h"
#include "libs/profprepare/intermediary_lists.h"
#include "libs/profprepare/receiver_rules.h"
#include "platform/delphi/date_time.h"

namespace profprepare {

namespace {

using common::flatfile::KeepPrintableText;
using common::flatfile::PadOrCutText;
using common::flatfile::ZeroFillNumericText;

std::string trimmed(const std::string& text) { return KeepPrintableText(text); }
// Blank is judged on what KeepPrintableText leaves, whereas the payer's own IDs below are tested
// with empty() as they stand.
bool blank(const std::string& text) { return trimmed(text).empty(); }

// 42 becomes 000042. The six digits are a minimum, so 1234567 keeps all seven.
std::string serial6(int serial) {
  char text[24];
  std::snprintf(text, sizeof text, "%06d", serial);
  return text;
}

std::string twoDigits(int value) { return ZeroFillNumericText(std::to_string(value), 2).text; }

// A time that cannot be decoded gives 14 blanks, the same width as year to second written
// together.
std::string runStartText(double runDateTime) {
  const auto parts = platform::delphi::TryDecodeDateTime(runDateTime);
  if (!parts) return std::string(14, ' ');
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", parts->date.year, parts->date.month, parts->date.day,
                parts->time.hour, parts->time.minute, parts->time.second);
  return text;
}

// Holds references into the input, so it must not outlive the call that made it, and it sees
// option changes made after its construction.
struct Receiver {
  const SubmitterSectionInput& in;
  const prepcore::TSubmitterInfoRecord& s;
  // False also when there is no Comm at all or its lookup found nothing.
  bool commY;
  std::string source;

  explicit Receiver(const SubmitterSectionInput& input)
      : in(input), s(*input.Submitter), commY(input.Comm && input.Comm->Found && input.Comm->LocalValue1 == "Y"),
        source(input.Payer.SourceCode) {}

  bool code(std::string_view list) const { return InList(in.Code, list); }
  bool on(std::string_view key) const { return in.Options->On(key); }

  // The claim payer ID through the map, cut when unmapped and asked to.
  std::string mappedPayerId() const {
    bool found = false;
    std::string id;
    if (in.PayerIds) in.PayerIds->MapPayerIdFromControlFile(in.ClaimPayerId, found, id);
    else id = trimmed(in.ClaimPayerId);
    // found is still false when there is no map, so the option cuts then too: 1234567 becomes
    // 12345. A mapped ID is kept at full length.
    if (!found && on("Trim_Payer_Id_Extensions")) id = id.substr(0, 5);
    return id;
  }
};

}  // namespace

// Submitter and Options must be set, as both are used without a check. Without ANSI output the
// result holds AA0 alone.
SubmitterSectionRecords BuildSubmitterRecords(SubmitterSectionInput& in) {
  prepcore::TSubmitterInfoRecord& s = *in.Submitter;
  const Receiver r(in);
  const bool ansi = in.AnsiOutput;
  const int ordinal = s.AnsiVersionOrdinal;
  SubmitterSectionRecords out;
  out.SubmitterId = PadOrCutText(s.SubmitterId, 16);

  // Delimiters of these receivers stay set for the rest of the run.
  if (r.code(kListE) || in.Code == "ABAPC") {
    // Has to happen before the ANSI part of AA0, which reads these four options back. It is done
    // for non-ANSI output as well.
    in.Options->SetText("Ansi_Delimiter_Data_Element", "*");
    in.Options->SetText("Ansi_Delimiter_Repetition", "^");
    in.Options->SetText("Ansi_Delimiter_Subelement", ":");
    in.Options->SetText("Ansi_Delimiter_Segment", "~");
  }

  // Receiver ID and type.
  const bool payerReceiverBlank = in.Payer.ReceiverId.empty();
  std::string receiver = in.Payer.ReceiverId;
  if (payerReceiverBlank) receiver = !blank(s.ReceiverId) ? s.ReceiverId : r.mappedPayerId();
  std::string receiverType = in.Payer.SourceCode.empty() ? "F" : in.Payer.SourceCode;
  // Copied before the receiver rules: a fixed ID set below changes only ReceiverId, unless the
  // branch also assigns batchReceiver.
  std::string batchReceiver = receiver;
  const bool prependSource = r.on("Prepend_Source_Code_To_Ansi_Payer_ID");
  // The first matching branch wins. The empty branches matter: they keep their codes away from the
  // fixed IDs or the source code prefix further down.
  if (r.code(kListA)) {
    if (in.Lob == "BS" && receiver == "88850") receiverType = "Z";
  } else if (r.code(kListC)) {
    if (ansi && r.commY) receiver = "592015694";
    if (in.Lob == "BS" && in.ClaimPayerId == "95112") receiverType = "P";
  } else if (in.Code == "00430") {
    if (ansi && !blank(in.Payer.Local1)) receiver = in.Payer.Local1;
  } else if (r.code(kListB)) {
  } else if (r.code(kListD)) {
    if (ansi) {
      if (in.Lob == "COM") receiver = "MIXED";
      // With source code G, 1234567 becomes G12345. MIXED has five letters and survives the cut
      // whole, giving GMIXED.
      receiver = r.source + receiver.substr(0, 5);
      batchReceiver = receiver;
    } else if (payerReceiverBlank) {
      if (in.Lob == "COM") receiver = "MIXED";
      else if (in.Lob == "MCD" && in.ClaimPayerId.rfind("MDHMO", 0) != 0) receiver = "86916";
    }
  } else if (in.Code == "00820") {
    // Passes over the payer's own receiver ID, which the default above would have preferred.
    receiver = !blank(s.ReceiverId) ? s.ReceiverId : r.mappedPayerId();
  } else if (auto fixed = PickReceiverValue(FixedReceiverIdRules(), in.Code, in.Lob, ansi)) {
    receiver = std::string(*fixed);
    if (in.Code == "00870") receiverType = "Z";
  } else if (r.code("00680|00870|00720|" + std::string(kListE) + "|ABAPC")) {
  } else if (prependSource && payerReceiverBlank && blank(s.ReceiverId)) {
    // Reached only when neither the payer nor the submitter gave an ID, so the prefix goes in
    // front of the mapped claim payer ID.
    receiver = r.source + receiver;
    batchReceiver = receiver;
  }
  out.ReceiverId = PadOrCutText(receiver, 16);
  out.BatchReceiverId = batchReceiver;

  // Serial number and versions.
  const std::string serial = serial6(in.SerialNumber);
  // Dereferenced directly, so the serial rules must yield a value for every code, LOB and output
  // kind.
  const std::string_view serialRule = *PickReceiverValue(SerialNumberRules(), in.Code, in.Lob, ansi);
  // For serial 123456, S gives 123456 and FS gives F23456, the first digit making room for the
  // letter. Any other rule text is itself the value written.
  const std::string submissionSerial =
      serialRule == "S" ? serial : serialRule == "FS" ? "F" + serial.substr(1, 5) : std::string(serialRule);
  const std::string national =
      std::string(PickReceiverValue(NationalVersionRules(), in.Code, in.Lob, ansi).value_or(s.VersionNational));
  const std::string local =
      std::string(PickReceiverValue(LocalVersionRules(), in.Code, in.Lob, ansi).value_or(s.VersionLocal));
  // Version 3.7 gives 0307, and P0307 fills the five characters of the software field. The
  // authorization text below uses the same digits.
  const std::string v1v2 = twoDigits(in.ProgramVersion.Major) + twoDigits(in.ProgramVersion.Minor);
  const bool listAorD = r.code(kListA) || r.code(kListD);
  const std::string software = listAorD ? "P" + v1v2 : in.ProductVersion;

  std::string contact = trimmed(s.Contact);
  // A contact that only repeats the submitter's name is dropped, for ANSI output from ordinal 2
  // on.
  if (ansi && ordinal >= 2 && contact == trimmed(s.Name)) contact.clear();

  prepcore::FlatRecord aa0("AA0");
  aa0.Text(out.SubmitterId, 16)
      .Blank(9)
      .Text(s.SubmissionType, 6)
      .Text(submissionSerial, 6)
      .Text(s.Name, 33)
      .Text(s.Address1, 30)
      .Text(s.Address2, 30)
      .Text(s.City, 20)
      .Text(s.State, 2)
      .Text(common::flatfile::FormatNineDigitZip(s.Zip, r.on("Zero_Fill_Zip_Codes")), 9)
      .Text(s.Region, 5)
      .Text(contact, 33)
      .Text(common::flatfile::ZeroFillPhoneNumber(s.Phone), 10)
      .Text(runStartText(in.RunDateTime), 14)
      .Text(out.ReceiverId, 16)
      .Text(receiverType, 1)
      .Text(national, 5)
      .Text(local, 5)
      .Text(in.TestRun ? "TEST" : "PROD", 4)
      .Text(s.Password, 8)
      .Blank(1);
  if (r.code(kListA) && in.Lob == "COM") {
    // AB12 becomes AB12 followed by twelve zeros; an empty value becomes sixteen zeros. The other
    // branch leaves sixteen blanks, so the later fields keep their places.
    std::string local2 = trimmed(in.ProviderLocal2.substr(0, 6));
    local2.resize(16, '0');
    aa0.Text(local2, 16);
  } else {
    aa0.Blank(16);
  }
  aa0.Blank(1).Text(software, 5).Blank(2).Blank(17).Text(blank(s.AckRequested) ? "N" : s.AckRequested, 1);
  if (r.code(kListA)) {
    // Release 12 with build 45 gives 2045: the last digit of the release, then the build in three
    // digits. Both branches take 12 characters.
    const std::string release = std::to_string(in.ProgramVersion.Release);
    char build[16];
    std::snprintf(build, sizeof build, "%03d", static_cast<int>(in.ProgramVersion.Build));
    aa0.Blank(8).Text(release.substr(release.size() - 1) + build, 4);
  } else {
    aa0.Text(s.Vendor, 6).Blank(6);
  }

  if (ansi) {
    std::string receiverName = blank(s.ReceiverName) ? in.Payer.PayerName : s.ReceiverName;
    // The later test wins, so a code in both lists would end with the second name.
    if (r.code(kListC) && r.commY) receiverName = "BCBSF";
    if (r.code(kListE)) receiverName = "AVAILITY";

    std::string senderQualifier = trimmed(s.SenderIdQualifier);
    if (senderQualifier.empty() || r.code(kListE)) senderQualifier = "ZZ";
    std::string receiverQualifier = trimmed(s.ReceiverIdQualifier);
    if (receiverQualifier.empty()) receiverQualifier = "ZZ";
    if (r.code(kListE) || (r.code(kListC) && r.commY)) receiverQualifier = "01";

    // Worked out afresh from the claim payer ID, so it can differ from receiver, which may come
    // from the payer or submitter setup.
    std::string payerId = r.mappedPayerId();
    if (r.code(kListD)) payerId = r.source + payerId.substr(0, 5);
    else if (in.Code == "00760" && payerId.rfind("AIDNE", 0) == 0) payerId = "NEMEDICAID";
    else if (in.Code != "00760" && prependSource) payerId = r.source + payerId;
    // Stands last and looks at the unmapped ID, so it overrides the map and any prefix put on
    // above.
    if (in.ClaimPayerId == "526002033") payerId = "526002033MCP";

    const auto yn = [](bool on) { return on ? "Y" : "N"; };
    // Three letters in fixed order: ISA on submitter break, GS on submitter break, GS on provider
    // break. The codes below replace all three at once.
    std::string flags = std::string(yn(r.on("New_Ansi_ISA_Segment_On_Submitter_Break"))) +
                        yn(r.on("New_Ansi_GS_Segment_On_Submitter_Break")) +
                        yn(r.on("New_Ansi_GS_Segment_On_Provider_Break"));
    // The outer test goes by DefaultCode, the inner ones by Code, so the same receiver can get
    // other flags under another default.
    if (InList(in.DefaultCode, kListA)) {
      if (in.Code == "00820" || r.code(kListE)) flags = "NYY";
      else if (in.Code == "ABAPC") flags = "NNN";
    } else {
      if (r.code(kListE)) flags = "NYY";
      else if (r.code("00150|00650") && ordinal >= 2) flags = "NYN";
      else if (in.Code == "ABAPC") flags = "NNN";
    }

    std::string interchangeReceiver;
    if (!in.Payer.InterchangeReceiverId.empty()) {
      interchangeReceiver = in.Payer.InterchangeReceiverId;
    } else if (!blank(s.InterchangeReceiverId)) {
      interchangeReceiver = s.InterchangeReceiverId;
    } else {
      // Only the mapped ID is prefixed or cut; IDs given by the payer or submitter are taken as
      // they are.
      interchangeReceiver = r.mappedPayerId();
      if (r.code(kListD)) {
        if (in.Lob == "COM") interchangeReceiver = "MIXED";
        interchangeReceiver = r.source + interchangeReceiver.substr(0, 5);
      } else if (prependSource) {
        interchangeReceiver = r.source + interchangeReceiver;
      }
    }
    // These rules come after the lookup and override it, even an ID given by the payer. For 00820
    // the given IDs still count, but a fixed value replaces the mapped one.
    if (r.code(kListC)) interchangeReceiver = r.commY ? "030240928" : "592015694";
    else if (in.Code == "00820")
      interchangeReceiver = !in.Payer.InterchangeReceiverId.empty() ? in.Payer.InterchangeReceiverId
                            : !blank(s.InterchangeReceiverId)       ? s.InterchangeReceiverId
                                                                    : "33477";
    else if (auto fixed = PickReceiverValue(FixedInterchangeReceiverRules(), in.Code, in.Lob, ansi))
      interchangeReceiver = std::string(*fixed);

    std::string authorization = s.AuthorizationInfo;
    if (auto prefix = PickReceiverValue(AuthorizationRules(), in.Code, in.Lob, ansi))
      authorization = std::string(*prefix) + v1v2;

    std::string sender = blank(s.InterchangeSenderId) ? out.SubmitterId : s.InterchangeSenderId;
    if (r.code(kListE) || (r.code(kListC) && r.commY)) sender = "AV09311993";

    std::string ack = s.AnsiAckRequested;
    if (r.code(kListE) || (in.Code == "00951" && ordinal >= 2)) ack = "1";
    if (in.Code == "ABAPC") ack = "0";

    // With the option or one of these codes, serial 42 is written as 000000042; otherwise the nine
    // places stay blank.
    const bool serialIsa13 = r.on("Ansi_Use_Serial_Number_For_ISA13") || r.code("00880|CGSMC|ABAPC");
    const prepcore::PrepareOptions& o = *in.Options;
    aa0.Text(receiverName, 60)
        .Text(senderQualifier, 2)
        .Text(receiverQualifier, 2)
        .Text(in.Code, 5)
        .Number(ZeroFillNumericText(serial, 6), 6)
        .Text(payerId, 30)
        .Text(s.SubmitterEin, 16)
        .Text(flags, 3)
        .Text(o.Text("Ansi_Delimiter_Data_Element"), 2)
        .Text(o.Text("Ansi_Delimiter_Repetition"), 2)
        .Text(o.Text("Ansi_Delimiter_Subelement"), 2)
        .Text(o.Text("Ansi_Delimiter_Segment"), 2)
        .Text(in.DentalIsaMark ? "Y" : "N", 1)
        .Text(interchangeReceiver, 15)
        .Text(s.AnsiVersion, 10)
        .Text(authorization, 10)
        .Text(s.SecurityInfo, 10)
        .Text(sender, 15)
        .Text(ack, 1);
    if (serialIsa13) aa0.Number(ZeroFillNumericText(serial, 9), 9);
    else aa0.Blank(9);
    // The receiver again, now in 30 characters, from the text before it was fitted to 16 for
    // ReceiverId.
    aa0.Text(receiver, 30).Text(s.Name, 60);
  }
  out.Records.push_back(aa0);
  if (!ansi) return out;

  // The contact records.
  prepcore::EdiContactInput contacts;
  contacts.Contacts = {{{s.EdiContact1, s.EdiContactType1},
                        {s.EdiContact2, s.EdiContactType2},
                        {s.EdiContact3, s.EdiContactType3}}};
  contacts.Email = s.Email;
  contacts.Phone = s.Phone;
  contacts.Fax = s.Fax;
  contacts.Vendor = s.Vendor;
  contacts.AnsiVersionOrdinal = ordinal;
  contacts.SuppressDiscreteEmail = r.on("Suppress_Discrete_EMail_Address");
  contacts.PrepareContacts = r.code(kListC) || r.code(kListD) || r.code(kListE);
  contacts.ClearSpecialContacts = (r.code(kListD) && in.Lob == "COM") || r.code(kListE);
  contacts.ReceiverOrder = r.code(kListD) || r.code(kListE);
  contacts.SpecialIsEmailBefore5010 = r.code(kListD);
  const prepcore::EdiContactList list = prepcore::BuildEdiContactList(contacts);
  // Runs after AA0 took the vendor, so that record keeps the earlier value and the next reader of
  // the submitter sees this one.
  if (contacts.ClearSpecialContacts) s.Vendor = contacts.Vendor;
  for (int part = 0; part < 2; ++part) {
    prepcore::FlatRecord record(part == 0 ? "AA101" : "AA102");
    for (int i = 0; i < 3; ++i) {
      // Six entries, three a record: AA101 takes 0 to 2, AA102 takes 3 to 5. Both records are
      // written even if entries are empty.
      const auto& entry = list[static_cast<std::size_t>(part * 3 + i)];
      record.Text(entry.Number, 254).Text(entry.Qualifier, 2);
    }
    out.Records.push_back(record);
  }
  return out;
}

}  // namespace profprepare
