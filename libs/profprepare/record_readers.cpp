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
  r.ProviderType = cut(p.Text("P_TYPE"), 1);
  r.OrganizationName = cut(p.Text("P_GRPNAME"), 60);
  r.LastName = cut(p.Text("P_LNAME"), 60);
  r.FirstName = cut(p.Text("P_FNAME"), 35);
  r.MiddleName = cut(p.Text("P_MI"), 25);
  r.Suffix = cut(p.Text("P_SUFFIX"), 10);
  r.Address1 = cut(p.Text("P_ADDR"), 55);
  r.Address2 = cut(p.Text("P_ADDR2"), 55);
  r.City = cut(p.Text("P_CITY"), 30);
  r.State = cut(p.Text("P_STATE"), 2);
  r.Zip = cut(FormatNineDigitZip(p.Text("P_ZIP"), zeroFillZip), 9);
  r.Country = cut(p.Text("P_COUNTRY"), 3);
  r.Phone = cut(ZeroFillPhoneNumber(p.Text("P_PHONE")), 10);
  r.Fax = cut(ZeroFillPhoneNumber(p.Text("P_FAX")), 10);
  r.Contact = cut(p.Text("P_CONTACT"), 60);
  r.Email = cut(p.Text("P_EMAIL"), 80);
  const std::string npi = p.Text("P_NPI");
  r.Npi = common::IsValidNPI(npi) ? cut(npi, 10) : std::string();
  r.TaxId = cut(p.Text("P_FEDTAXID"), 15);
  r.TaxIdType = cut(p.Text("P_FEDTAXTP"), 1);
  r.Assigned = cut(p.Text("P_ASSIGNED"), 1);
  r.Specialty = cut(p.Text("P_SPECIALT"), 3);
  r.Taxonomy = cut(p.Text("P_TAXONMY"), 10);
  r.TaxonomyQualifier = cut(p.Text("P_TAXONTP"), 2);
  r.OrganizationType = cut(p.Text("P_TYPEORG"), 3);
  r.Participating = cut(p.Text("P_PARTICIP"), 1);
  r.GroupNumber = cut(p.Text("P_GRPNUM"), 15);
  r.GroupReference = static_cast<std::int32_t>(p.Whole("P_GROUPREF"));
  r.ProviderId = cut(p.Text("P_ID"), 15);
  r.IdQualifier = cut(p.Text("P_IDTP"), 2);
  if (r.IdQualifier.empty()) r.IdQualifier = GetDefaultIdQualifier(lob, intermediaryCode);
  if (r.IdQualifier == "XX") r.Npi = cut(r.ProviderId, 10);
  r.Lob = cut(std::string(lob), 3);
  r.IdPayer = cut(p.Text("P_ID_PAYER"), 9);
  r.Upin = cut(p.Text("P_UPIN"), 15);
  r.SignatureIndicator = cut(p.Text("P_SIGIND"), 1);
  r.SignatureDate = prepcore::DateFromYmdText(p.Text("P_SIGDATE"));
  r.PayToOrganizationName = cut(p.Text("P_PYORGNM"), 60);
  r.PayToLastName = cut(p.Text("P_PYLNAME"), 60);
  r.PayToFirstName = cut(p.Text("P_PYFNAME"), 35);
  r.PayToMiddleName = cut(p.Text("P_PYMI"), 25);
  r.PayToSuffix = cut(p.Text("P_PYSUFX"), 10);
  r.PayToAddress1 = cut(p.Text("P_PYADDR"), 55);
  r.PayToAddress2 = cut(p.Text("P_PYADDR2"), 55);
  r.PayToCity = cut(p.Text("P_PYCITY"), 30);
  r.PayToState = cut(p.Text("P_PYSTATE"), 2);
  r.PayToZip = cut(FormatNineDigitZip(p.Text("P_PYZIP"), zeroFillZip && p.Has("P_PYZIP")), 9);
  r.PayToTaxId = cut(p.Text("P_PYTAXID"), 15);
  r.PayToTaxIdType = cut(p.Text("P_PYTAXTP"), 1);
  r.PayToCountry = cut(p.Text("P_PYCNTRY"), 3);
  const std::string payToNpi = p.Text("P_PYNPI");
  r.PayToNpi = common::IsValidNPI(payToNpi) ? cut(payToNpi, 10) : std::string();
  r.PayToId = cut(p.Text("P_PYID"), 15);
  if (!r.PayToId.empty()) {
    r.PayToIdQualifier = cut(p.Text("P_PYIDTP"), 2);
    if (r.PayToIdQualifier.empty()) r.PayToIdQualifier = GetDefaultIdQualifier(lob, intermediaryCode);
  }
  r.PayToAnsiId1 = cut(p.Text("P_PYANID1"), 30);
  r.PayToAnsiIdQualifier1 = cut(p.Text("P_PYANTP1"), 2);
  r.PayToAnsiId2 = cut(p.Text("P_PYANID2"), 30);
  r.PayToAnsiIdQualifier2 = cut(p.Text("P_PYANTP2"), 2);
  r.AnsiId1 = cut(p.Text("P_ANSIID1"), 30);
  r.AnsiIdQualifier1 = cut(p.Text("P_ANSITP1"), 2);
  r.AnsiId2 = cut(p.Text("P_ANSIID2"), 30);
  r.AnsiIdQualifier2 = cut(p.Text("P_ANSITP2"), 2);
  r.ForceLegacy = cut(p.Text("P_FORCLEG"), 1);
  std::size_t local = 0;
  for (const char* f : {"P_LOCAL1", "P_LOCAL2", "P_LOCAL3", "P_LOCAL4", "P_LOCAL5", "P_LOCAL6"})
    r.Local[local++] = cut(p.Text(f), 40);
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
  if (ctx.AnsiOutput && ctx.ClaimLob == "MCB" && claim.Payer.SourceCode == "Z") claim.Payer.SourceCode = "C";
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
  for (int i = 0; i < 3; ++i) r.Adjudication[static_cast<std::size_t>(i)] = cp.Text("CP_ADJUD" + std::to_string(i + 1));
  for (int i = 0; i < 5; ++i) r.Remark[static_cast<std::size_t>(i)] = cp.Text("CP_REMRK" + std::to_string(i + 1));
  r.AdjudicationDate = prepcore::DateFromYmdText(cp.Text("CP_ADJDT"));
  r.Adjustments.clear();
  r.AmountCodes.clear();
  if (!cob.HasCob() || !cobIndicator) return;
  cob.LoadClaimAdjustments(claim, index == 1 ? "CP" : "CS", r.Adjustments);
  cob.LoadClaimAmounts(claim, index == 1 ? "MP" : "MS", r.AmountCodes);
}

}  // namespace profprepare
