/*
 * Holds the fixed tables that describe the switches, texts and submitter fields of an
 * institutional run, and the functions that turn them into the settings of one run. The switches
 * are built in layers: LoadPrepareSwitches reads the control file, ApplyIntermediaryBreakRule may
 * turn the file-group breaks off, and ApplySubmitterOverrides comes last so that the submitter row
 * can turn them on again. A different order would let a weaker source overwrite a stronger one.
 * The type-of-bill lists and the record version are worked out apart from these layers, from the
 * TOB table and the submitter record.
 */
#include "libs/instprepare/institutional_options.h"

#include <cstdio>

#include "common/rwt_ini_file.h"
#include "common/text_util.h"
#include "libs/prepcore/prepare_table.h"

namespace instprepare {

using prepcore::PrepareImplication;
using prepcore::PrepareSwitchDef;
using prepcore::PrepareTextDef;
using prepcore::TextOptionKind;

namespace {

// Options are addressed by name, so the spelling here must match kImplications, kLobSwitches and
// the Set calls below. The last column is true for just the three 10 break switches, the same
// three that kLobSwitches ties to a member of the LOB entry.
const PrepareSwitchDef kSwitches[] = {
    {"Create_01_on_LOB_Break", true, "S_SBRKLOB", false},
    {"Create_01_on_Payer_Break", true, "S_SBRKPAY", false},
    {"Create_10_on_Payer_Break", true, "S_PBRKPAY", true},
    {"Create_10_on_Provider_Break", true, "S_PBRKPRV", true},
    {"Create_10_on_Type_of_Bill_Break", true, "S_PBRKTOB", true},
    {"Reset_Batch_Number_On_01_Break", true, "S_RSTBATCH", false},
    {"Group_As_30_31_30_31_30_31", false, "S_GRP3031", false},
    {"Use_Intermediary_As_Receiver_ID", false, "S_INTASREC", false},
    {"Enforce_NEIC_Rules_For_COM_Claims", false, "S_USENEIC", false},
    {"Sign_Numeric_Fields", false, "S_SGNNUMER", false},
    {"Convert_Payer_Source_Code_Z_To_C", true, "S_PAYSCTOZ", false},
    {"Convert_Primary_Payer_Source_Code_Z_To_C", false, "S_PPAYSZTC", false},
    {"Convert_Primary_Payer_Source_Code_C_To_Z", false, "S_PPAYSCTZ", false},
    {"Zero_Fill_Zip_Codes", false, "S_ZEROZIP", false},
    {"Break_On_Provider_Record_Sequence", true, "S_BRKPRVSQ", false},
    {"Is_Medicare_Only_Installation", false, "", false},
    {"Ignore_Payer_Extension_On_Breaks", false, "S_IGNPAYEX", false},
    {"Trim_Payer_Id_Extensions", false, "S_TRMPAYEX", false},
    {"Enforce_Submission_Payer_On_File_Rule", true, "", false},
    {"Enforce_Submission_Provider_On_File_Rule", true, "S_PRVONFIL", false},
    {"Increment_Reel_Sequence_Number", false, "S_INCREEL", false},
    {"New_Ansi_ISA_Segment_On_Submitter_Break", false, "S_ISASBRK", false},
    {"New_Ansi_GS_Segment_On_Submitter_Break", false, "S_GSSBRK", false},
    {"New_Ansi_GS_Segment_On_Provider_Break", false, "S_GSPRVBRK", false},
    {"Skip_0001_Service_Line_For_Ansi_Output", false, "S_SKP0001", false},
    {"Ansi_Force_Separator_Fed_Tax_EIN", false, "S_SEPREIN", false},
    {"Ansi_Force_Separator_Fed_Tax_SSN", false, "S_SEPRSSN", false},
    {"Sign_Ansi_Negative_Numbers", true, "S_SIGNANEG", false},
    {"Ansi_Mask_Alternate_Provider_IDs", false, "S_MSKALTID", false},
    {"Ansi_Treat_Prior_Auth_As_Payer_Specific", true, "S_AUTHPAYS", false},
    {"Ansi_Use_Prior_Auth_Qualifier_G1", true, "S_AUTHUSG1", false},
    {"Enable_Ansi_Patient_Relationship", true, "S_ANSIPREL", false},
    {"Prepend_Source_Code_To_Ansi_Payer_ID", false, "S_PREPSRCE", false},
    {"New_Ansi_ST_Segment_On_Claim_Break", false, "S_CLMPERST", false},
    {"Ansi_Use_Serial_Number_For_ISA13", false, "S_SERISA13", false},
    {"Ansi_Report_Accommodation_Hcpcs", true, "S_ACCHCPCS", false},
    {"Ansi_Report_Accommodation_Hcpcs_Modifiers", true, "S_ACCHCMOD", false},
    {"Ansi_Report_Accommodation_Service_Date", true, "S_ACCSDATE", false},
    {"Ansi_Report_Ancilliary_Rate", true, "", false},
    {"Report_Non_Submission_Provider_IDs_From_Claim", false, "S_NSUVPRID", false},
    {"Report_Other_Payer_Service_Facility_Provider_ID", false, "S_GEN2330H", false},
    {"Force_Other_Payer_Service_Facility_Provider_ID_Type_BC_To_BS", true, "S_TR1ATO1B", false},
    {"Ignore_Medicare_Physician_SSN_with_NPI_or_EIN", true, "S_NOSSNU1", false},
    {"Ansi_Mask_Main_Billing_Provider_ID_with_NPI", false, "S_NOLEGBP", false},
    {"Ansi_Mask_Main_PayTo_Provider_ID_with_NPI", false, "S_NOLEGPP", false},
    {"Auto_Populate_Medicare_Cob_Total_Submitted_Charges", true, "S_T3MCA", false},
    {"Auto_Populate_Non_Medicare_Cob_Total_Submitted_Charges", true, "S_T3NOMCA", false},
    {"Filter_Present_On_Admission_Indicator", true, "", false},
    {"Report_Present_On_Admission_In_File_Info_Segment_K3", true, "", false},
    {"Report_Present_On_Admission_For_First_E_Code", false, "", false},
    {"Suppress_Taxonomy_With_Service_Facility", true, "", false},
    {"Ansi_Suppress_Legacy_For_All_Claim_Payers", true, "", false},
    {"Auto_Generate_Line_Control_Numbers", false, "", false},
    {"Use_Advanced_Line_Item_Control_Number_Algorithm", true, "", false},
    {"Suppress_Assessment_Date_For_All_Payers_Post_2011", true, "", false},
    {"Presort_Claims_By_Ansi_Version", true, "", false},
    {"Suppress_Discrete_EMail_Address", false, "", false},
};

// The submitter fields of the four delimiters are listed again in the switch groups below:
// S_DELREPIT in the second, the other three in the first. A renamed field has to be changed in
// both places.
const PrepareTextDef kTexts[] = {
    {"Ansi_Delimiter_Data_Element", "", TextOptionKind::Delimiter, "S_DELELMNT"},
    {"Ansi_Delimiter_Repetition", "", TextOptionKind::Delimiter, "S_DELREPIT"},
    {"Ansi_Delimiter_Subelement", "", TextOptionKind::Delimiter, "S_DELSUBLM"},
    {"Ansi_Delimiter_Segment", "", TextOptionKind::Delimiter, "S_DELSEGMT"},
    {"Force_Default_Intermediary", "", TextOptionKind::Always, ""},
    {"Ansi_Force_Pay_To_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Claim_Rendering_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Claim_Service_Facility_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Claim_Referring_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Operating_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Other_Operating_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Rendering_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Referring_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Billing_Provider_Contact_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Insured_Address_Contact_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Insured_Demographics_Contact_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Claim_Attachment_Control_Number_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Attachment_Control_Number_List", "", TextOptionKind::Text, ""},
    {"Ansi_Tax_Id_Is_Legacy_List", "", TextOptionKind::Text, ""},
    {"Ansi_Tax_Id_Is_Not_Legacy_List", "", TextOptionKind::Text, ""},
    {"Force_Value_Code_Days_On_4010_List", "", TextOptionKind::Text, ""},
    {"Ansi_Report_Accommodations_In_50_Record_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Amb_Mileage_Zero_Tenths_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Amb_Mileage_Leading_Zero_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Accom_Days_Units_Qualifier_List", "", TextOptionKind::Text, ""},
};

// Both names must also be rows of kSwitches, so renaming either switch there means renaming it
// here.
const PrepareImplication kImplications[] = {
    {"Create_01_on_Payer_Break", "Create_01_on_LOB_Break", false},
};

// The control file reader and the submitter overrides are both given this array, so the two layers
// write the same three members of a LOB entry and the later one wins.
const prepcore::LobSwitchBinding kLobSwitches[] = {
    {"Create_10_on_Payer_Break", &prepcore::TLOBEntry::PayerBreak},
    {"Create_10_on_Provider_Break", &prepcore::TLOBEntry::ProviderBreak},
    {"Create_10_on_Type_of_Bill_Break", &prepcore::TLOBEntry::TobBreak},
};

using R = prepcore::TSubmitterInfoRecord;
// A row ties a field and its width to the record member that holds it. The last column is not
// always the row's own field: S_GS02 to S_NM109B name S_ISA08, S_EDITP1 to S_EDITP3 name S_EDICT1,
// and S_LOCAL2 names S_LOCAL1. Copying a row without looking at that column would attach the new
// field to the wrong one.
const prepcore::SubmitterFieldDef kSubmitterFields[] = {
    {"S_ID", 16, &R::SubmitterId, "S_ID"},
    {"S_SUBEIN", 16, &R::SubmitterEin, "S_SUBEIN"},
    {"S_NAME", 60, &R::Name, "S_NAME"},
    {"S_ADDR", 18, &R::Address1, "S_ADDR"},
    {"S_CITY", 15, &R::City, "S_CITY"},
    {"S_STATE", 2, &R::State, "S_STATE"},
    {"S_ZIP", 9, &R::Zip, "S_ZIP"},
    {"S_PHONE", 10, &R::Phone, "S_PHONE"},
    {"S_FAX", 10, &R::Fax, "S_FAX"},
    {"S_COUNTRY", 4, &R::Country, "S_COUNTRY"},
    {"S_CONTACT", 33, &R::Contact, "S_CONTACT"},
    {"S_EMAIL", 80, &R::Email, "S_EMAIL"},
    {"S_EMCVER", 2, &R::RecordVersion, "S_EMCVER"},
    {"S_MULTIPRV", 1, &R::MultiProvider, "S_MULTIPRV"},
    {"S_VENDOR", 6, &R::Vendor, "S_VENDOR"},
    {"S_CODENO", 6, &R::CodeNumber, "S_CODENO"},
    {"S_INTER", 5, &R::IntermediaryCode, "S_INTER"},
    {"S_INTIDQS", 2, &R::SenderIdQualifier, "S_INTIDQS"},
    {"S_INTIDQR", 2, &R::ReceiverIdQualifier, "S_INTIDQR"},
    {"S_AUTHINF", 10, &R::AuthorizationInfo, "S_AUTHINF"},
    {"S_SECINFO", 10, &R::SecurityInfo, "S_SECINFO"},
    {"S_ISA06", 15, &R::InterchangeSenderId, "S_ISA06"},
    {"S_ISA08", 15, &R::InterchangeReceiverId, "S_ISA08"},
    {"S_GS02", 15, &R::GroupSenderCode, "S_ISA08"},
    {"S_GS03", 15, &R::GroupReceiverCode, "S_ISA08"},
    {"S_NM109A", 30, &R::SubmitterNm109, "S_ISA08"},
    {"S_NM103B", 60, &R::ReceiverName, "S_ISA08"},
    {"S_NM109B", 30, &R::ReceiverId, "S_ISA08"},
    {"S_ANSIACK", 1, &R::AnsiAckRequested, "S_ANSIACK"},
    {"S_EDICT1", 254, &R::EdiContact1, "S_EDICT1"},
    {"S_EDITP1", 2, &R::EdiContactType1, "S_EDICT1"},
    {"S_EDICT2", 254, &R::EdiContact2, "S_EDICT1"},
    {"S_EDITP2", 2, &R::EdiContactType2, "S_EDICT1"},
    {"S_EDICT3", 254, &R::EdiContact3, "S_EDICT1"},
    {"S_EDITP3", 2, &R::EdiContactType3, "S_EDICT1"},
    {"S_LOCAL1", 40, &R::Local1, "S_LOCAL1"},
    {"S_LOCAL2", 40, &R::Local2, "S_LOCAL1"},
};

// The submitter row's switch fields, by the groups a site's table may lack.
const char* const kSwitchGroup1[] = {
    "S_SBRKLOB", "S_SBRKPAY", "S_PBRKPAY", "S_PBRKPRV", "S_PBRKTOB", "S_RSTBATCH", "S_GRP3031", "S_INTASREC",
    "S_USENEIC", "S_SGNNUMER", "S_PAYSCTOZ", "S_PPAYSZTC", "S_PPAYSCTZ", "S_ZEROZIP", "S_BRKPRVSQ", "S_IGNPAYEX",
    "S_TRMPAYEX", "S_PRVONFIL", "S_INCREEL", "S_ISASBRK", "S_GSSBRK", "S_GSPRVBRK", "S_SKP0001", "S_SEPREIN",
    "S_SEPRSSN", "S_SIGNANEG", "S_MSKALTID", "S_AUTHPAYS", "S_AUTHUSG1", "S_DELELMNT", "S_DELSUBLM", "S_DELSEGMT"};
// Kept apart from the other three delimiters, so a table can lack this field and still have those
// of the first group.
const char* const kSwitchGroup2[] = {"S_DELREPIT"};
const char* const kSwitchGroup3[] = {"S_ANSIPREL", "S_PREPSRCE", "S_CLMPERST", "S_SERISA13", "S_ACCHCPCS",
                                     "S_ACCHCMOD", "S_ACCSDATE", "S_NSUVPRID", "S_GEN2330H", "S_TR1ATO1B"};
const char* const kSwitchGroup4[] = {"S_NOSSNU1", "S_NOLEGBP", "S_NOLEGPP", "S_T3MCA", "S_T3NOMCA"};
// The submitter fields named in kSwitches and kTexts all stand in one of these groups, so a new
// switch with a field of its own needs an entry in a group as well.
const prepcore::SwitchFieldGroup kSwitchGroups[] = {kSwitchGroup1, kSwitchGroup2, kSwitchGroup3, kSwitchGroup4};

// InstitutionalSubmitterLayout hands out a reference to this object, so it has to live as long as
// the program and not inside a function call.
const prepcore::SubmitterLayout kLayout{kSubmitterFields, kSwitchGroups, prepcore::NormaliseAnsiVersionWith4010Prefix};

}  // namespace

prepcore::PrepareOptionTables InstitutionalOptionTables() { return {kSwitches, kTexts, kImplications}; }
// The span only views the static array; nothing is copied, and it stays valid for the whole run of
// the program.
std::span<const prepcore::LobSwitchBinding> InstitutionalLobSwitches() { return kLobSwitches; }
const prepcore::SubmitterLayout& InstitutionalSubmitterLayout() { return kLayout; }

// Reads two copies of the same INI name, one from each folder. The folder texts are joined to the
// file name as they are, so both must end in a path separator: "C:\APP" would give
// "C:\APPKESTR32.INI".
InstitutionalIniSettings ReadPrepareSettings(const std::string& installDir, const std::string& serverDir) {
  const common::TRwtIniFile ini(installDir + "KESTR32.INI");
  InstitutionalIniSettings s;
  s.EnableHomeHealth = ini.ReadBool("Claim", "EnableAnsiUB92HomeHealth", true);
  // The fallbacks passed here repeat the member initialisers of InstitutionalIniSettings, so a
  // changed default has to be changed in both places or a default-made struct will differ from one
  // that was read.
  s.HomeHealthTrigger = ini.ReadString("Claim", "AnsiUB92HomeHealthTrigger", "|MCA-32|MCA-33|MCA-34|");
  s.MandateNpiControl = ini.ReadLongString("Claim", "MasterUB92MandateNPIControlSettings", "");
  s.Prepare5010Control = ini.ReadLongString("Claim", "MasterUB92Prepare5010ControlSettings", "");
  s.EnableIcd10 = ini.ReadBool("General", "EnableIcd10CodeSupport", false);
  const common::TRwtIniFile server(serverDir + "KESTR32.INI");
  s.LastPrepareDate = server.ReadInteger("Claim", "LastUB92PrepareDate", 0);
  return s;
}

// The LOB list must be filled before this call, because the break values that belong to a single
// LOB are stored in its entries. As with the INI folders, dataDir must end in a path separator.
void LoadPrepareSwitches(prepcore::PrepareOptions& options, prepcore::PrepareLobList& lobs, const std::string& dataDir,
                         bool ansiOutput) {
  prepcore::ReadPrepareOptionFile(options, lobs, dataDir + "BCPREP.CTL", ansiOutput, kLobSwitches);
}

// Compares the whole text without trimming, so "00180 " with a trailing blank does not match. A
// caller that holds a padded field value has to trim it first.
bool HasSingleFileGroup(std::string_view code) { return code == "20180" || code == "00180" || code == "00680"; }

// Has to run after LoadPrepareSwitches, which could otherwise switch the breaks back on, and
// before the submitter overrides, which may ask for them again.
void ApplyIntermediaryBreakRule(prepcore::PrepareOptions& options, std::string_view code, bool ansiOutput) {
  // For the code "00180 " the trim gives "00180", and plain output goes on to clear both switches.
  // ANSI output or another receiver leaves the options as they were loaded.
  if (ansiOutput || !HasSingleFileGroup(common::TrimView(code))) return;
  options.Set("Create_01_on_LOB_Break", false);
  options.Set("Create_01_on_Payer_Break", false);
}

// Finds the LOB entry by its second code, unlike BuildTobLists, which seeks by the first. Only the
// first match is changed; later entries with the same second code keep the breaks they had.
bool ApplySubmitterOverrides(prepcore::PrepareOptions& options, prepcore::PrepareLobList& lobs,
                             const prepcore::TSubmitterInfoRecord& info, std::string_view lob, bool ansiOutput) {
  prepcore::TLOBEntry* entry = nullptr;
  const std::string wanted = common::Trim(lob);
  // Both sides are trimmed, so "MCA " finds an entry stored as "MCA". The entry test in the loop
  // condition ends the search at the first hit.
  for (std::size_t i = 0; i < lobs.size() && entry == nullptr; ++i)
    if (common::Trim(lobs[i].SecondCode) == wanted) entry = &lobs[i];
  // Without a matching entry the per-LOB fields have nowhere to go.
  prepcore::TLOBEntry nowhere;
  // The scratch entry dies on return, and whatever was written to it is lost. The other switches
  // and the delimiters still reach options, so an unknown LOB does not cancel the submitter's
  // overrides.
  return prepcore::ApplySubmitterSwitches(options, info, ansiOutput, entry != nullptr ? entry : &nowhere, kLobSwitches);
}

// The pointer returned leads into ByLobEntry, so it is good only while this TobLists exists and
// its vectors are unchanged. An index past the end gives null, not an error.
const TTOBEntry* TobLists::Find(std::size_t lobEntry, std::string_view tob) const {
  if (lobEntry >= ByLobEntry.size()) return nullptr;
  std::string key(tob.substr(0, 2));
  // The stored codes are untrimmed, so a short key needs the same padding to compare equal. "131"
  // is cut to "13", and "3" becomes "3 ".
  key.resize(2, ' ');
  for (const TTOBEntry& entry : ByLobEntry[lobEntry])
    if (entry.Tob == key) return &entry;
  return nullptr;
}

// Goes through the table twice: by key for the list of each LOB entry, then row by row for the two
// use texts. The first pass relies on the tag selected by the caller, and the table's position is
// changed on return.
TobLists BuildTobLists(CODE4 session, DATA4 tob, const prepcore::PrepareLobList& lobs) {
  TobLists lists;
  const FIELD4 lobField = prepcore::BindField(session, tob, "TOB_LOB");
  const FIELD4 tobField = prepcore::BindField(session, tob, "TOB_TOB");
  const FIELD4 useField = prepcore::BindField(session, tob, "TOB_USE");
  // Stored texts, untrimmed: they build the "|LOB|TOB|" keys.
  const auto raw = [](FIELD4 f) { return f != 0 ? std::string(f4str(f)) : std::string(); };
  for (std::size_t i = 0; i < lobs.size(); ++i) {
    std::vector<TTOBEntry> entries;
    char key[8];
    // The format both pads and cuts to three characters, to fit the LOB key: "AB" becomes "AB "
    // and "ABCD" becomes "ABC". The buffer of eight always has room for this and the closing null.
    std::snprintf(key, sizeof key, "%-3.3s", lobs[i].FirstCode.c_str());
    // The seek must hit the key exactly; d4seekNext then walks the rows that share it and ends the
    // loop after the last one.
    for (int rc = d4seek(tob, key); rc == 0; rc = d4seekNext(tob, key))
      if (d4deleted(tob) == 0) entries.push_back({raw(tobField), prepcore::GetFieldText(useField)});
    // Pushed even when no row was found, because Find uses the position in the LOB list as its
    // index. Skipping an empty list would shift all later entries.
    lists.ByLobEntry.push_back(std::move(entries));
  }
  // The selected tag is kept so that the caller gets its order back after the second pass.
  const TAG4 order = d4tagSelected(tob);
  d4tagSelect(tob, 0);
  // With no tag selected the rows come in record order, including those whose LOB is not in the
  // LOB list.
  for (int rc = d4top(tob); rc == 0 && d4eof(tob) == 0; rc = d4skip(tob, 1)) {
    if (d4deleted(tob) != 0) continue;
    const std::string use = prepcore::GetFieldText(useField);
    const std::string item = raw(lobField) + "|" + raw(tobField) + "|";
    // A row with another use goes into neither text, though the first pass may have put it in
    // ByLobEntry.
    if (use == "IP") lists.Inpatient += item;
    else if (use == "OP") lists.Outpatient += item;
  }
  d4tagSelect(tob, order);
  // Completes the first key with its opening bar. Two rows MCA/13 and MCA/14 give "MCA|13|MCA|14|"
  // and then "|MCA|13|MCA|14|", where neighbours share a bar. An empty text stays empty.
  if (!lists.Inpatient.empty()) lists.Inpatient.insert(0, "|");
  if (!lists.Outpatient.empty()) lists.Outpatient.insert(0, "|");
  return lists;
}

// Only plain output with version "50" keeps "50". ANSI output, a blank version or any other code
// gives "60".
std::string RecordVersionCodeFor(std::string_view recordVersion, bool ansiOutput) {
  return common::TrimView(recordVersion) == "50" && !ansiOutput ? "50" : "60";
}

// Changes the record in place and replaces the version the submitter row held. It must come before
// RecordVersionCodeFor reads that version, or the rule has no effect on the result.
void ApplyRecordVersionRule(prepcore::TSubmitterInfoRecord& info, std::string_view runIntermediary,
                            std::string_view lob) {
  if (common::TrimView(runIntermediary) != "00220") return;
  const std::string l = common::Trim(lob);
  // The comparisons bind tighter than the conditional, so either LOB selects "60": "MEA" gives
  // "60", while "COM" gives "50".
  info.RecordVersion = l == "MCA" || l == "MEA" ? "60" : "50";
}

}  // namespace instprepare
