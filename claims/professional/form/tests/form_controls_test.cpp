// The professional claim form's control table passes the check every form
// passes: unique names, rows consecutive in tab order, every binding a field
// of its table; and every field of the claim document the form edits, and
// every control a fill writes, is on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "claims/framework/control_table_check.h"
#include "claims/framework/tests/sample_forms.h"
#include "claims/professional/form/form_controls.h"
#include "claims/professional/recurring/role_tables.h"
#include "core/forms/control_tag.h"

namespace claims::professional::form {
namespace {

TEST(ClaimForm1500Controls, EveryControlBindsAFieldOfItsTable) {
  const auto problems = framework::CheckControlTable(ClaimForm1500Controls(), framework::ProfessionalPrefixes(),
                                                     "BSCLAIM", framework::testing::InstalledStructures());
  for (const auto& p : problems) ADD_FAILURE() << p.control << ": " << p.text;
}

TEST(ClaimForm1500Controls, TypedControlsTakeTheirFieldsDecimalsAndWidths) {
  framework::testing::ExpectTypedWidthsAgreeWithFields(ClaimForm1500Controls(), framework::ProfessionalPrefixes(), "BSCLAIM");
}

// The fields the claim document binds to the form: the header fields marked
// form, every payer field but the keys, every line field and every extended
// line field.
std::vector<std::string> FormBindings() {
  using framework::testing::AddNumbered;
  std::vector<std::string> f = {
      "C_LOB", "C_TAG", "C_COBIND", "C_DENTAL", "C_NPIEXPT", "C_FREQTYPE", "C_TOTCHGS", "C_AMTPAID", "C_BALDUE",
      "C_TOTUNITS", "C_PCN", "C_PATLNAME", "C_PATFNAME", "C_PATINIT", "C_PATGEN", "C_PATDOB", "C_PATDOD",
      "C_PATSEX", "C_PATMSTAT", "C_PATESTAT", "C_PATSSTAT", "C_PATDEATH", "C_PATSIG", "C_LEGREP", "C_PREGIND",
      "C_PATADDR1", "C_PATADDR2", "C_PATCITY", "C_PATSTATE", "C_PATZIP", "C_PATCNTRY", "C_PATPHONE", "C_PATWGHT",
      "C_MEDRECNO", "C_EMPLREL", "C_ACCIREL", "C_RESPIND", "C_RELINFO", "C_PATOINS", "C_SYMPTOM", "C_DISTYPE",
      "C_HOMEBND", "C_ACCSTATE", "C_ACCCNTRY", "C_ACCHOUR", "C_ACCDATE", "C_ROIDATE", "C_SYMDATE", "C_SAMEDATE",
      "C_DISFDATE", "C_DISTDATE", "C_ADMIT1", "C_DISCHG1", "C_LSTWRKDT", "C_RETOWORK", "C_CAREASU", "C_CAREREL",
      "C_LASTSEEN", "C_HRVSDATE", "C_PCFRSTDT", "C_SPECPRGI", "C_SUBRSNCD", "C_DELRSNCD", "C_EPREFIND",
      "C_EPREFCD1", "C_EPREFCD2", "C_EPREFCD3", "C_IDENO", "C_LOC19", "C_LOC10D", "C_LOC31", "C_LABIND",
      "C_LABCHGS", "C_RSUBCD", "C_RSUBNO", "C_FEDTAXID", "C_FEDTAXTP", "C_PRVASSN", "C_PRVSIGI", "C_PRVSIGD",
      "C_FACIND", "C_BILLPROV", "C_BILLSEQ", "C_BILLTYPE", "C_BILLPAY", "C_BILLGPNO", "C_BILLNPI", "C_PIN_PROV",
      "C_PINPRSEQ", "C_PINTYPE", "C_GRP_PROV", "C_DIAGVS", "C_CDMETHOD", "C_ANSPROC1", "C_ANSPROC2", "C_RPLNAME",
      "C_RPFNAME", "C_RPMI", "C_RPADD1", "C_RPADD2", "C_RPCITY", "C_RPST", "C_RPZIP", "C_RPCNTRY", "C_RPPHONE",
      "C_FACNAME", "C_FACADD1", "C_FACADD2", "C_FACCITY", "C_FACST", "C_FACZIP", "C_FACCNTR", "C_FACTP",
      "C_FACPHNM", "C_FACPHXT", "C_FACCONT",
      // The payer rows.
      "CP_PAYID", "CP_PAYNAME", "CP_PAYLOB", "CP_PADDR1", "CP_PADDR2", "CP_PCITY", "CP_PSTATE", "CP_PZIP",
      "CP_PAYSRC", "CP_INSTYP", "CP_INSID", "CP_PATID", "CP_RELINS", "CP_LNAME", "CP_FNAME", "CP_MI", "CP_GEN",
      "CP_DOB", "CP_SEX", "CP_SIGSRC", "CP_ASNBEN", "CP_IADDR1", "CP_IADDR2", "CP_ICITY", "CP_ISTATE", "CP_IZIP",
      "CP_ICNTRY", "CP_IPHONE", "CP_IPHNEXT", "CP_ICNTACT", "CP_ESTAT", "CP_ENAME", "CP_GRPNM", "CP_GRPNO",
      // The prior payers' COB values, on the COB frames.
      "CP_ZROPAY", "CP_OTAF", "CP_ADJDT", "LA_APPROV", "LA_OBLIGAC",
      // The lines.
      "L_FROM", "L_TO", "L_POS", "L_HCPCS", "L_DIAG", "L_CHARGES", "L_UNITS", "L_EPSDT", "L_FAMILY", "L_EMER",
      "L_ATT_NAR", "L_RENDER", "L_RENDSEQ", "L_MINUTES", "L_PROCTYP", "L_UNITSTYP", "L_COPAYSTA", "L_PURSVC",
      "L_PURSVCCH",
      // The extended line values.
      "LA_PROCDSC", "LA_INITRDT", "LA_SHIPDDT", "LA_SALETAX", "LA_POSTTAX", "LA_OBASUNT", "LA_HOSPICE",
      "LA_NDCODE", "LA_NDCTP", "LA_NDCCOST", "LA_NDUNITS", "LA_NDUNTYP", "LA_SCRPTNO", "LA_SCRPTYP", "LA_SCRPTDT",
      "LA_DMELEN", "LA_DMEPURC", "LA_DMERENT", "LA_DMEFREQ", "LA_FACNAME", "LA_FACADD1", "LA_FACADD2",
      "LA_FACCITY", "LA_FACST", "LA_FACZIP", "LA_FACCTRY", "LA_FACTP", "LA_ORDRAD1", "LA_ORDRAD2", "LA_ORDRCTY",
      "LA_ORDRST", "LA_ORDRZIP", "LA_ORDRCNT"};
  AddNumbered(f, "C_DIAG", 1, 12);
  AddNumbered(f, "C_CONDCD", 1, 12, 2);
  AddNumbered(f, "C_LOCAL", 1, 8);
  AddNumbered(f, "CP_LOCAL", 1, 4);
  AddNumbered(f, "CP_REMRK", 1, 5);
  AddNumbered(f, "L_MOD", 1, 4);
  AddNumbered(f, "L_LOCAL", 1, 3);
  AddNumbered(f, "LA_LOCAL", 1, 7);
  return f;
}

TEST(ClaimForm1500Controls, EveryFieldTheDocumentBindsHasAControl) {
  framework::testing::ExpectEveryBindingHasAControl(ClaimForm1500Controls(), framework::ProfessionalPrefixes(),
                                                    FormBindings());
}

// The controls the provider, facility and physician fills write into.
TEST(ClaimForm1500Controls, EveryControlAFillWritesIsInTheTable) {
  const std::vector<std::string> written = {
      // The billing provider.
      "BillProviderRecSeq", "BillProviderType", "BillProviderPayerID", "BillProviderGroupNum", "BillProviderNPI",
      "PhysPinNo", "PinProvRecSeq", "PinProvType", "PhysGrpNo", "FedTaxID", "FedTaxIDType", "AcceptAssign",
      "DentalInd", "ProviderSOF", "ProviderSigDate",
      // The claim's and the line's service facility.
      "FacilityName", "FacilityAddress1", "FacilityAddress2", "FacilityCity", "FacilityState", "FacilityZip",
      "FacilityType", "FacilityCountry", "FacilityPhone", "FacilityPhoneExt", "FacilityContact", "FacilityInfoInd",
      "LineFacilityName", "LineFacilityAddress1", "LineFacilityAddress2", "LineFacilityCity", "LineFacilityState",
      "LineFacilityZip", "LineFacilityType", "LineFacilityCountry",
      // The line's ordering provider's address.
      "LineOrdProvAddress1", "LineOrdProvAddress2", "LineOrdProvCity", "LineOrdProvState", "LineOrdProvZip",
      "LineOrdProvCountry"};
  framework::testing::ExpectEveryFilledControlIsOnTheForm(ClaimForm1500Controls(), written);
}

// The error display and the keys find a reference-ID row's group by the row
// code of its edits: each role's ID edit carries its own group's code.
TEST(ClaimForm1500Controls, EachRolesIdEditCarriesItsGroupsRowCode) {
  const framework::ControlTable& table = ClaimForm1500Controls();
  for (const recurring::RefIdGroupInfo& g : recurring::RefIdGroups()) {
    const framework::ControlSpec* id = table.find(g.idEdit);
    ASSERT_NE(id, nullptr) << g.idEdit;
    EXPECT_EQ(core::forms::GetControlTagValue(id->tag, core::forms::tsGroup), g.tagGroup) << g.idEdit;
  }
}

}  // namespace
}  // namespace claims::professional::form
