/*
 * Copies the current row of the patient, payer, provider and physician tables into the lookups'
 * result records, column by column. The caller positions the row first; nothing here moves it. The
 * public fill functions test that a row can be read, then wrap it in a RowFields, read it by
 * column name and set Found. Patients and physicians come from a TCBDataSet, providers from a
 * DATA4 handle and payers from either, with helpers for the columns that two variants share.
 */
#include "reference/parties/lookups/party_fill.h"

#include <string>

#include "dbaccess/datasets/cb_dataset.h"
#include "reference/lookups/lookup_support.h"

namespace reference::parties {

using lookups::RowFields;

namespace {

// Reads one insured set. The column name is joined from PT_, the prefix and a suffix, so PRI with
// _PYI reads PT_PRI_PYI, and the same code serves the base and the alternate prefixes.
void FillPayerInfo(const RowFields& row, const std::string& prefix, TPatientPayerInfo& p) {
  // The joined name is a temporary that lives until the read returns, so its c_str() must not be
  // kept beyond the call.
  auto s = [&](const char* suffix) { return row.TrimmedRight(("PT_" + prefix + suffix).c_str()); };
  auto d = [&](const char* suffix) { return row.Date(("PT_" + prefix + suffix).c_str()); };
  p.PayerID = s("_PYI");
  p.PayerName = s("_PY");
  p.LOB = s("_LOB");
  p.GroupName = s("_GR");
  p.GroupNumber = s("_GRN");
  p.ClaimOffice = s("_CLM");
  p.InsuredLastName = s("_LN");
  p.InsuredFirstName = s("_FN");
  p.InsuredMiddleName = s("_MI");
  p.InsuredGeneration = s("_GEN");
  p.InsuredID = s("_SUB");
  p.InsuredAddress1 = s("_ADD");
  p.InsuredAddress2 = s("_AD2");
  p.InsuredCity = s("_CTY");
  p.InsuredState = s("_ST");
  p.InsuredZip = s("_ZIP");
  p.InsuredCountry = s("_COU");
  p.InsuredPhone = s("_PHO");
  p.InsuredSex = s("_SEX");
  p.InsuredBirthDate = d("_DOB");
  p.RelationshipToInsured = s("_REL");
  p.EmploymentStatus = s("_ESC");
  p.AssignmentOfBenefits = s("_AOB");
  p.ReleaseOfInfo = s("_RI");
  p.ReleaseOfInfoDate = d("_RID");
  p.RetirementDate = d("_RET");
  p.EmployerName = s("_ENM");
}

}  // namespace

void FillPatientSelection(bool Institutional, dbaccess::TCBDataSet& DataSet, TPatientSelection& Patient) {
  // Active() comes first, so a closed dataset is not asked about its record. A reused Patient
  // still holds the earlier patient's values after this exit, so callers must test Found before
  // using the rest.
  if (!DataSet.Active() || !DataSet.IsValidRecord()) {
    Patient.Found = false;
    return;
  }
  const RowFields row(DataSet);
  auto s = [&](const char* name) { return row.TrimmedRight(name); };
  Patient.Found = true;
  Patient.PCN = s("PT_PCN");
  Patient.LastName = s("PT_L_NAME");
  Patient.FirstName = s("PT_F_NAME");
  Patient.MiddleInitial = s("PT_MID_INT");
  Patient.Generation = s("PT_GEN");
  Patient.Address1 = s("PT_ADDR1");
  Patient.Address2 = s("PT_ADDR2");
  Patient.City = s("PT_CITY");
  Patient.State = s("PT_STATE");
  Patient.Zip = s("PT_ZIP");
  Patient.Country = s("PT_COUNTRY");
  Patient.Phone = s("PT_PHONE");
  Patient.Sex = s("PT_SEX");
  Patient.MaritalStatus = s("PT_MARITAL");
  Patient.BirthDate = row.Date("PT_DOB");
  Patient.DischargeStatus = s("PT_DIS_ST");
  Patient.EmploymentStatus = s("PT_ESTAT");
  Patient.StudentStatus = s("PT_STUDENT");
  Patient.DeathIndicator = s("PT_DEATH");
  Patient.DeathDate = row.Date("PT_DOD");
  Patient.SignatureOnFile = s(Institutional ? "PT_SIGN_ON" : "PT_SIGN_15");
  Patient.ReleaseOfInfo = s("PT_ROI_IND");
  Patient.ReleaseOfInfoDate = row.Date("PT_ROI_DT");
  Patient.CbsaCode = s("PT_CBSA");
  Patient.LegalRepLastName = s("PT_RPLNAME");
  Patient.LegalRepFirstName = s("PT_RPFNAME");
  Patient.LegalRepMiddle = s("PT_RPMI");
  Patient.LegalRepAddress1 = s("PT_RPADD1");
  Patient.LegalRepAddress2 = s("PT_RPADD2");
  Patient.LegalRepCity = s("PT_RPCITY");
  Patient.LegalRepState = s("PT_RPST");
  Patient.LegalRepZip = s("PT_RPZIP");
  Patient.LegalRepCountry = s("PT_RPCNTRY");
  Patient.LegalRepPhone = s("PT_RPPHONE");
  Patient.ProviderUB92ID = s("PT_PRVUB92");
  Patient.ProviderUB92Seq = row.Integer("PT_PSQUB92");
  Patient.BillingProviderID = s("PT_BLPRV15");
  Patient.BillingProviderType = s("PT_BLPRVTY");
  Patient.BillingProviderSeq = row.Integer("PT_BLPSQ15");
  Patient.RenderingProviderID = s("PT_RNPRV15");
  Patient.RenderingProviderSeq = row.Integer("PT_RNPSQ15");
  // Both arrays follow the order of Payers: index 0 is PRI or PRA, 1 is SEC or SEA, 2 is TER or
  // TEA. A change to one needs the same change to the other.
  static const char* const kBase[3] = {"PRI", "SEC", "TER"};
  static const char* const kAlternate[3] = {"PRA", "SEA", "TEA"};
  for (int i = 0; i < 3; ++i) {
    // The choice is made per slot: a professional caller whose row has Y in PT_SEC_ALT alone gets
    // PRI, SEA and TER. For an institutional caller the && stops before the flag column is read.
    const bool alternate = !Institutional && s(("PT_" + std::string(kBase[i]) + "_ALT").c_str()) == "Y";
    FillPayerInfo(row, alternate ? kAlternate[i] : kBase[i], Patient.Payers[static_cast<std::size_t>(i)]);
  }
}

namespace {

// Both payer overloads check the row before calling, so Found is set without another test. The
// flag changes the trimming alone: a PAYID of two blanks and 12 gives 12 by default, and keeps its
// two blanks when leadingBlanksKept is true.
void FillPayerFields(const RowFields& row, TPayerSelection& Payer, bool leadingBlanksKept = false) {
  auto s = [&](const char* name) { return leadingBlanksKept ? row.TrimmedRight(name) : row.Trimmed(name); };
  Payer.Found = true;
  Payer.PayerID = s("PAYID");
  Payer.Description = s("PAYFULDESC");
  Payer.Source = s("PAYSOURCE");
  Payer.Media = s("PAYMEDIA");
  Payer.Address1 = s("PAYADDR1");
  Payer.Address2 = s("PAYADDR2");
  Payer.City = s("PAYCITY");
  Payer.State = s("PAYSTATE");
  Payer.Zip = s("PAYZIP");
  Payer.LOB = s("PAYLOB");
  Payer.Usage = s("PAYUSAGE");
  Payer.ContactName = s("PAYCONNAM");
  Payer.ContactPhone = s("PAYCONPHO");
  Payer.ContactExtension = s("PAYCONEXT");
  Payer.ContactFax = s("PAYCONFAX");
}

}  // namespace

void FillPayerSelection(DATA4 Data, TPayerSelection& Payer) {
  if (!lookups::OnLiveRow(Data)) {
    Payer.Found = false;
    return;
  }
  FillPayerFields(RowFields(Data), Payer);
}

void FillPayerSelection(dbaccess::TCBDataSet& DataSet, TPayerSelection& Payer, bool leadingBlanksKept) {
  if (!DataSet.Active() || !DataSet.IsValidRecord()) {
    Payer.Found = false;
    return;
  }
  FillPayerFields(RowFields(DataSet), Payer, leadingBlanksKept);
}

// The fields both provider tables share, trimmed at both ends.
template <class Selection>
void FillProviderFields(DATA4 data, const RowFields& row, Selection& p) {
  // Both provider records go through this template, which needs nothing of Selection but members
  // of these names; renaming one in a single record stops the build.
  auto s = [&](const char* name) { return row.Trimmed(name); };
  p.Found = true;
  // The record number belongs to the table handle and is no column, which is why data is passed
  // beside row. Both must refer to the same row.
  p.RecNo = static_cast<std::int32_t>(d4recNo(data));
  p.RecSeq = row.Integer("P_RECSEQ");
  p.ProvSeq = row.Integer("P_PROVSEQ");
  p.ProviderID = s("P_ID");
  p.IDType = s("P_IDTP");
  p.LOB = s("P_ID_LOB");
  p.PayerID = s("P_ID_PAYER");
  p.Address1 = s("P_ADDR");
  p.Address2 = s("P_ADDR2");
  p.City = s("P_CITY");
  p.State = s("P_STATE");
  p.Zip = s("P_ZIP");
  p.Country = s("P_COUNTRY");
  p.Contact = s("P_CONTACT");
  p.Phone = s("P_PHONE");
  p.Fax = s("P_FAX");
  p.NPI = s("P_NPI");
  p.FedTaxID = s("P_FEDTAXID");
  p.FedTaxIDType = s("P_FEDTAXTP");
  p.Taxonomy = s("P_TAXONMY");
}

// The row test has to come before RowFields and d4recNo use the handle. After the shared columns
// come the three that the 1500 record does not take.
void FillProviderUB92Selection(DATA4 Data, TProviderSelection& Provider) {
  if (!lookups::OnLiveRow(Data)) {
    Provider.Found = false;
    return;
  }
  const RowFields row(Data);
  FillProviderFields(Data, row, Provider);
  Provider.Name = row.Trimmed("P_NAME");
  Provider.AcceptsAssignment = row.Trimmed("P_ACPTASN");
  Provider.SignatureOnFile = row.Trimmed("P_PROVSOF");
}

// Works like the UB92 variant, but the name arrives in parts (P_LNAME, P_FNAME, P_MI, P_SUFFIX)
// instead of one P_NAME.
void FillProvider1500Selection(DATA4 Data, TProvider1500Selection& Provider) {
  if (!lookups::OnLiveRow(Data)) {
    Provider.Found = false;
    return;
  }
  const RowFields row(Data);
  auto s = [&](const char* name) { return row.Trimmed(name); };
  FillProviderFields(Data, row, Provider);
  Provider.ProviderType = s("P_TYPE");
  Provider.GroupNumber = s("P_GRPNUM");
  Provider.GroupName = s("P_GRPNAME");
  Provider.LastName = s("P_LNAME");
  Provider.FirstName = s("P_FNAME");
  Provider.MiddleName = s("P_MI");
  Provider.Suffix = s("P_SUFFIX");
  Provider.Assigned = s("P_ASSIGNED");
  Provider.SignatureIndicator = s("P_SIGIND");
  Provider.SignatureDate = row.Date("P_SIGDATE");
  Provider.Dental = s("P_DENTAL");
  Provider.CliaNumber = s("P_CLIANO");
  Provider.MammographyNumber = s("P_MAMMNO");
}

// MI alone is trimmed here; the other two names go in as given, so the caller trims them. Smith,
// Ann and "B " give "Smith, Ann B.", a blank MI gives "Smith, Ann", and an empty first name leaves
// the comma and its blank in place.
std::string FormatPhysicianName(const std::string& LastName, const std::string& FirstName, const std::string& MI) {
  std::string name = LastName + ", " + FirstName;
  const std::string mi = lookups::TrimRight(MI);
  if (!mi.empty()) name += " " + mi + ".";
  return name;
}

void FillPhysicianSelection(dbaccess::TCBDataSet& DataSet, TUPINSelection& Physician) {
  if (!DataSet.Active() || !DataSet.IsValidRecord()) {
    Physician.Found = false;
    return;
  }
  const RowFields row(DataSet);
  auto s = [&](const char* name) { return row.TrimmedRight(name); };
  Physician.Found = true;
  Physician.UPIN = s("UPIN");
  Physician.IDType = s("IDTP");
  Physician.LastName = s("LASTNAME");
  Physician.FirstName = s("FIRSTNAME");
  Physician.MI = s("MI");
  Physician.Suffix = s("SUFFIX");
  // Built from the fields just filled, which have lost their trailing blanks, so it must follow
  // LastName, FirstName and MI. The suffix is not part of it.
  Physician.FullName = FormatPhysicianName(Physician.LastName, Physician.FirstName, Physician.MI);
  Physician.Address1 = s("ADDRESS1");
  Physician.Address2 = s("ADDRESS2");
  Physician.City = s("CITY");
  Physician.State = s("STATE");
  Physician.Zip = s("ZIP");
  Physician.Phone = s("PHONE");
  Physician.TaxID = s("TAXID");
  Physician.TaxType = s("TAXTYPE");
  Physician.NPI = s("NPI");
  Physician.Taxonomy = s("TAXONOMY");
}

}  // namespace reference::parties
