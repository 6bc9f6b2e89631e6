#include "libs/profprepare/record_readers.h"

#include <cstdio>

#include "common/flatfile/code_conversions.h"
#include "common/flatfile/text_fields.h"
#include "common/npi_check.h"
#include "common/text_util.h"
#include "libs/prepcore/keyed_rows.h"
#include "libs/profprepare/provider_ids.h"

namespace profprepare {

using common::flatfile::FormatNineDigitZip;
using common::flatfile::ZeroFillPhoneNumber;
using prepcore::BoundTable;

namespace {

std::string cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// The same of a field's text read in place: one copy, of what is kept.
std::string cutView(std::string_view text, std::size_t width) { return std::string(text.substr(0, width)); }

// The tag of that name selected for the walk, the previous one again after it.
class TagScope {
 public:
  TagScope(DATA4 data, const char* tag) : data_(data), previous_(d4tagSelected(data)) {
    if (const TAG4 t = d4tag(data, tag); t != 0) d4tagSelect(data, t);
  }
  ~TagScope() { d4tagSelect(data_, previous_); }
  TagScope(const TagScope&) = delete;
  TagScope& operator=(const TagScope&) = delete;

 private:
  DATA4 data_;
  TAG4 previous_;
};

std::string fieldWidthCut(const BoundTable& t, const char* field, std::string_view text) {
  const FIELD4 f = t.Field(field);
  const std::size_t width = f != 0 ? f4len(f) : text.size();
  std::string padded(text);
  padded.resize(width, ' ');
  return padded;
}

}  // namespace

bool ReadProviderInfo(const BoundTable& p, std::int32_t recordSequence, std::string_view lob,
                      std::string_view intermediaryCode, bool zeroFillZip, TProviderInfoRecord& info) {
  if (!p.IsOpen()) return false;
  char key[32];
  std::snprintf(key, sizeof key, "%-8.8d", static_cast<int>(recordSequence));
  bool found = false;
  {
    TagScope scope(p.data(), "P_RECSEQ");
    found = prepcore::SeekFirstLiveRow(p.data(), key, [] { return true; });
  }
  if (!found) return false;
  // The walk above leaves the table on the live row; the tag change does not move it.
  TProviderInfoRecord r;
  r.RecordSequence = static_cast<std::int32_t>(p.Whole("P_RECSEQ"));
  r.ProviderSequence = static_cast<std::int32_t>(p.Whole("P_PROVSEQ"));
  r.ProviderType = cutView(p.TextView("P_TYPE"), 1);
  r.OrganizationName = cutView(p.TextView("P_GRPNAME"), 60);
  r.LastName = cutView(p.TextView("P_LNAME"), 60);
  r.FirstName = cutView(p.TextView("P_FNAME"), 35);
  r.MiddleName = cutView(p.TextView("P_MI"), 25);
  r.Suffix = cutView(p.TextView("P_SUFFIX"), 10);
  r.Address1 = cutView(p.TextView("P_ADDR"), 55);
  r.Address2 = cutView(p.TextView("P_ADDR2"), 55);
  r.City = cutView(p.TextView("P_CITY"), 30);
  r.State = cutView(p.TextView("P_STATE"), 2);
  r.Zip = cut(FormatNineDigitZip(p.TextView("P_ZIP"), zeroFillZip), 9);
  r.Country = cutView(p.TextView("P_COUNTRY"), 3);
  r.Phone = cut(ZeroFillPhoneNumber(p.TextView("P_PHONE")), 10);
  r.Fax = cut(ZeroFillPhoneNumber(p.TextView("P_FAX")), 10);
  r.Contact = cutView(p.TextView("P_CONTACT"), 60);
  r.Email = cutView(p.TextView("P_EMAIL"), 80);
  const std::string_view npi = p.TextView("P_NPI");
  r.Npi = common::IsValidNPI(npi) ? cutView(npi, 10) : std::string();
  r.TaxId = cutView(p.TextView("P_FEDTAXID"), 15);
  r.TaxIdType = cutView(p.TextView("P_FEDTAXTP"), 1);
  r.Assigned = cutView(p.TextView("P_ASSIGNED"), 1);
  r.Specialty = cutView(p.TextView("P_SPECIALT"), 3);
  r.Taxonomy = cutView(p.TextView("P_TAXONMY"), 10);
  r.TaxonomyQualifier = cutView(p.TextView("P_TAXONTP"), 2);
  r.OrganizationType = cutView(p.TextView("P_TYPEORG"), 3);
  r.Participating = cutView(p.TextView("P_PARTICIP"), 1);
  r.GroupNumber = cutView(p.TextView("P_GRPNUM"), 15);
  r.GroupReference = static_cast<std::int32_t>(p.Whole("P_GROUPREF"));
  r.ProviderId = cutView(p.TextView("P_ID"), 15);
  r.IdQualifier = cutView(p.TextView("P_IDTP"), 2);
  if (r.IdQualifier.empty()) r.IdQualifier = GetDefaultIdQualifier(lob, intermediaryCode);
  if (r.IdQualifier == "XX") r.Npi = cut(r.ProviderId, 10);
  r.Lob = cut(std::string(lob), 3);
  r.IdPayer = cutView(p.TextView("P_ID_PAYER"), 9);
  r.Upin = cutView(p.TextView("P_UPIN"), 15);
  r.SignatureIndicator = cutView(p.TextView("P_SIGIND"), 1);
  r.SignatureDate = prepcore::DateFromYmdText(p.TextView("P_SIGDATE"));
  r.PayToOrganizationName = cutView(p.TextView("P_PYORGNM"), 60);
  r.PayToLastName = cutView(p.TextView("P_PYLNAME"), 60);
  r.PayToFirstName = cutView(p.TextView("P_PYFNAME"), 35);
  r.PayToMiddleName = cutView(p.TextView("P_PYMI"), 25);
  r.PayToSuffix = cutView(p.TextView("P_PYSUFX"), 10);
  r.PayToAddress1 = cutView(p.TextView("P_PYADDR"), 55);
  r.PayToAddress2 = cutView(p.TextView("P_PYADDR2"), 55);
  r.PayToCity = cutView(p.TextView("P_PYCITY"), 30);
  r.PayToState = cutView(p.TextView("P_PYSTATE"), 2);
  r.PayToZip = cut(FormatNineDigitZip(p.TextView("P_PYZIP"), zeroFillZip && p.Has("P_PYZIP")), 9);
  r.PayToTaxId = cutView(p.TextView("P_PYTAXID"), 15);
  r.PayToTaxIdType = cutView(p.TextView("P_PYTAXTP"), 1);
  r.PayToCountry = cutView(p.TextView("P_PYCNTRY"), 3);
  const std::string_view payToNpi = p.TextView("P_PYNPI");
  r.PayToNpi = common::IsValidNPI(payToNpi) ? cutView(payToNpi, 10) : std::string();
  r.PayToId = cutView(p.TextView("P_PYID"), 15);
  if (!r.PayToId.empty()) {
    r.PayToIdQualifier = cutView(p.TextView("P_PYIDTP"), 2);
    if (r.PayToIdQualifier.empty()) r.PayToIdQualifier = GetDefaultIdQualifier(lob, intermediaryCode);
  }
  r.PayToAnsiId1 = cutView(p.TextView("P_PYANID1"), 30);
  r.PayToAnsiIdQualifier1 = cutView(p.TextView("P_PYANTP1"), 2);
  r.PayToAnsiId2 = cutView(p.TextView("P_PYANID2"), 30);
  r.PayToAnsiIdQualifier2 = cutView(p.TextView("P_PYANTP2"), 2);
  r.AnsiId1 = cutView(p.TextView("P_ANSIID1"), 30);
  r.AnsiIdQualifier1 = cutView(p.TextView("P_ANSITP1"), 2);
  r.AnsiId2 = cutView(p.TextView("P_ANSIID2"), 30);
  r.AnsiIdQualifier2 = cutView(p.TextView("P_ANSITP2"), 2);
  r.ForceLegacy = cutView(p.TextView("P_FORCLEG"), 1);
  std::size_t local = 0;
  for (const char* f : {"P_LOCAL1", "P_LOCAL2", "P_LOCAL3", "P_LOCAL4", "P_LOCAL5", "P_LOCAL6"})
    r.Local[local++] = cutView(p.TextView(f), 40);
  info = std::move(r);
  return true;
}

bool ReadPayerInfo(const BoundTable& payers, std::string_view payerId, std::string_view lob, TPayerInfoRecord& info) {
  if (!payers.IsOpen()) return false;
  char key[64];
  std::snprintf(key, sizeof key, "%-9s%-3s", std::string(payerId).c_str(), std::string(lob).c_str());
  bool found = false;
  {
    TagScope scope(payers.data(), "BY_IDLOB");
    found = prepcore::SeekFirstLiveRow(payers.data(), key, [&] { return payers.Text("PAYUSAGE") != "U"; });
  }
  if (!found) return false;
  TPayerInfoRecord r;
  r.Found = -1;
  r.PayerName = cut(payers.Text("PAYFULDESC"), 60);
  r.ReceiverId = cut(payers.Text("PAYRECVID"), 16);
  r.InterchangeReceiverId = cut(payers.Text("PAYISA08"), 15);
  const auto nsfLetter = [&](const char* field) {
    const FIELD4 f = payers.Field(field);
    const std::string value = payers.Text(field);
    return cut(f != 0 && f4len(f) >= 2 ? common::flatfile::FilingIndicatorToNsfSource(value, true) : value, 1);
  };
  r.SourceCode = nsfLetter("PAYSOURCE");
  r.ClaimEditCode = payers.Has("PAYCLMEDIT") ? nsfLetter("PAYCLMEDIT") : r.SourceCode;
  r.Local1 = cut(payers.Text("PAYLOCAL1"), 40);
  r.Local2 = cut(payers.Text("PAYLOCAL2"), 40);
  info = std::move(r);
  return true;
}

bool ReadUpinInfo(const BoundTable& upin, std::string_view id, TUPINSelection& info) {
  if (!upin.IsOpen()) return false;
  const std::string key = fieldWidthCut(upin, "UPIN", common::Trim(id));
  bool found = false;
  {
    TagScope scope(upin.data(), "BYUPIN");
    found = prepcore::SeekFirstLiveRow(upin.data(), key, [] { return true; });
  }
  if (!found) return false;
  info = {true,
          upin.Text("LASTNAME"),
          upin.Text("FIRSTNAME"),
          upin.Text("MI"),
          upin.Text("ADDRESS1"),
          upin.Text("ADDRESS2"),
          upin.Text("CITY"),
          upin.Text("STATE"),
          upin.Text("ZIP"),
          upin.Text("PHONE")};
  return true;
}

void SetSubmissionPayerSequence(const BoundTable& cp, int slot, const SubmissionPayerContext& ctx,
                                PreparedClaim& claim) {
  claim.SubmissionPayerSlot = slot;
  claim.SubmissionPayerRow = cp.Row();
  const FIELD4 source = cp.Field("CP_PAYSRC");
  const int width = source != 0 ? static_cast<int>(f4len(source)) : 1;
  if (const std::string code = cp.Text("CP_PAYSRC"); !code.empty())
    claim.Payer.SourceCode = cut(common::flatfile::ConvertSourceOfPaymentCode(code, false, width), 1);
  if (ctx.AnsiOutput && ctx.ClaimLob == "MCB" && claim.Payer.SourceCode == "Z") claim.Payer.SourceCode.assign(1, 'C');
  if (const std::string edit = cp.Text("CP_EDITIND"); !edit.empty())
    claim.Payer.ClaimEditCode = cut(common::flatfile::ConvertSourceOfPaymentCode(edit, false, width), 1);
  if (ctx.Request != nullptr && ctx.ClaimPayer == common::Trim(ctx.Request->PayerID.Get()))
    ctx.Request->PayerName.Set(cp.Text("CP_PAYNAME"));
}

void ClearPayerMspInfo(TPayerMSPInfoRecord& record) { record = TPayerMSPInfoRecord{}; }

void LoadPayerMspInfo(const BoundTable& cp, const prepcore::OtherPayerTables& cob, double claim, bool cobIndicator,
                      int index, TPayerMSPInfoRecord& r) {
  r.MspType = cp.Text("CP_MSPTYP");
  r.Discount = cp.Number("CP_DISCC");
  r.Disallowed = cp.Number("CP_DISO");
  r.Allowed = cp.Number("CP_ALLOW");
  r.Deductible = cp.Number("CP_DEDUCT");
  r.Coinsurance = cp.Number("CP_COINS");
  r.Paid = cp.Number("CP_PAID");
  r.OtherAmount = cp.Number("CP_OTAF");
  r.ZeroPay = cp.Text("CP_ZROPAY");
  // By literal name: a name built per call is a new lookup each time.
  static constexpr const char* kAdjudications[] = {"CP_ADJUD1", "CP_ADJUD2", "CP_ADJUD3"};
  static constexpr const char* kRemarks[] = {"CP_REMRK1", "CP_REMRK2", "CP_REMRK3", "CP_REMRK4", "CP_REMRK5"};
  for (std::size_t i = 0; i < r.Adjudication.size(); ++i) r.Adjudication[i] = cp.Text(kAdjudications[i]);
  for (std::size_t i = 0; i < r.Remark.size(); ++i) r.Remark[i] = cp.Text(kRemarks[i]);
  r.AdjudicationDate = prepcore::DateFromYmdText(cp.Text("CP_ADJDT"));
  r.Adjustments.clear();
  r.AmountCodes.clear();
  if (!cob.HasCob() || !cobIndicator) return;
  cob.LoadClaimAdjustments(claim, index == 1 ? "CP" : "CS", r.Adjustments);
  cob.LoadClaimAmounts(claim, index == 1 ? "MP" : "MS", r.AmountCodes);
}

}  // namespace profprepare
