/*
 * Supplies the data tables that drive a professional prepare run and the code that loads its
 * settings from disk. Each option is a table row, and the shared prepcore readers work from those
 * rows, so adding an option means adding data. Settings come in layers, table defaults first, then
 * the control file, then the submitter row, and ProfessionalRun::Run makes the calls in that
 * order. The attachment triggers stand apart: a fixed-column file is parsed into a sorted map and
 * a table of the kinds in use, which are replaced and cleared together.
 */
#include "libs/profprepare/professional_options.h"

#include <algorithm>

#include "common/control_file.h"
#include "common/rwt_ini_file.h"
#include "common/text_util.h"
#include "libs/prepcore/run_options.h"

namespace profprepare {

using prepcore::PrepareImplication;
using prepcore::PrepareSwitchDef;
using prepcore::PrepareTextDef;
using prepcore::TextOptionKind;

namespace {

// The names are the keys that the run passes to options.On and options.Set, so renaming one here
// means renaming it at each use. The three rows whose last member is true are the same three that
// kLobSwitches binds to a LOB entry; keep the two tables in step.
const PrepareSwitchDef kSwitches[] = {
    {"Create_AA0_on_LOB_Break", true, "S_SBRKLOB", false},
    {"Create_AA0_on_Payer_Break", true, "S_SBRKPAY", true},
    {"Create_AA0_on_Provider_Break", false, "S_SBRKPRV", true},
    {"Include_DA2_Record", true, "", true},
    {"Dental_Claims_In_Separate_AA0", false, "S_DENTLAA0", false},
    {"Convert_Payer_Source_Code_Z_To_C", false, "S_PAYSCTOZ", false},
    {"Zero_Fill_Zip_Codes", false, "S_ZEROZIP", false},
    {"Break_On_Provider_Record_Sequence", true, "S_BRKPRVSQ", false},
    {"Ignore_Payer_Extension_On_Breaks", false, "S_IGNPAYEX", false},
    {"Trim_Payer_Id_Extensions", false, "S_TRMPAYEX", false},
    {"New_Ansi_ISA_Segment_On_Submitter_Break", false, "S_ISASBRK", false},
    {"New_Ansi_GS_Segment_On_Submitter_Break", false, "S_GSSBRK", false},
    {"New_Ansi_GS_Segment_On_Provider_Break", false, "S_GSPRVBRK", false},
    {"Force_Dental_To_Separate_ISA_Segment", true, "S_DENTLISA", false},
    {"Ansi_Force_Separator_Fed_Tax_EIN", false, "S_SEPREIN", false},
    {"Ansi_Force_Separator_Fed_Tax_SSN", false, "S_SEPRSSN", false},
    {"Sign_Ansi_Negative_Numbers", true, "S_SIGNANEG", false},
    {"Ansi_Mask_Alternate_Provider_IDs", false, "S_MSKALTID", false},
    {"Insure_Provider_Break_On_Lob_Or_Payer_Transition", true, "S_PROVBRK", false},
    {"Strict_Adherence_To_Nsf_Numeric_Fields", false, "S_NSFNUMBR", false},
    {"Enable_Ansi_Patient_Relationship", false, "S_ANSIPREL", false},
    {"Prepend_Source_Code_To_Ansi_Payer_ID", false, "S_PREPSRCE", false},
    {"Enable_Ansi_Type_Of_Service", false, "S_ANSITOS", false},
    {"Ansi_Dup_Line_Narrative_To_Claim_Note", false, "S_DUPLNNAR", false},
    {"New_Ansi_ST_Segment_On_Claim_Break", false, "S_CLMPERST", false},
    {"Ansi_Use_Serial_Number_For_ISA13", false, "S_SERISA13", false},
    {"Debug_Sort_Claims_By_Claim_Number", false, "", false},
    {"Force_Refer_Prov_ID_Type_To_Upin", false, "S_REFUPIN", false},
    {"Force_Anesthesia_Minutes_For_Tos_07", false, "S_AMINTOS7", false},
    {"Ignore_Medicare_SSN_with_NPI_or_EIN", true, "S_NOSSNH1", false},
    {"Ignore_Medicare_SSN_in_NM1_and_REF", true, "S_NOSSNH2", false},
    {"Format_Epo_Hgb_Result_As_Tenths", false, "", false},
    {"Format_Epo_Creatine_Result_As_Tenths", false, "", false},
    {"Ansi_Mask_Main_Billing_Provider_ID_with_NPI", false, "S_NOLEGBP", false},
    {"Ansi_Mask_Main_PayTo_Provider_ID_with_NPI", false, "S_NOLEGPP", false},
    {"Ansi_Mask_Main_Rendering_Provider_ID_with_NPI", false, "S_NOLEGRP", false},
    {"Treat_Cmn_Ordering_As_Primary_Provider", true, "S_ORDPRIM", false},
    {"Force_Alternate_Tax_ID_Type_With_NPI", true, "S_ALTTXNPI", false},
    {"Force_Billing_Provider_Taxonomy_Code", false, "S_BILLTAX", false},
    {"Suppress_Claim_Level_Rendering_Provider", false, "S_SUPCRND", false},
    {"Force_Line_Level_Rendering_Provider", false, "S_FRCLRND", false},
    {"Ansi_Suppress_Legacy_For_All_Claim_Payers", true, "", false},
    {"Ansi_Force_Cert_Included_Pwk_Type_For_Line_CMN", true, "", false},
    {"Ansi_Generate_Cert_Included_Pwk_For_Line_CMN", true, "", false},
    {"Use_Advanced_Line_Item_Control_Number_Algorithm", true, "", false},
    {"Presort_Claims_By_Ansi_Version", true, "", false},
    {"Suppress_Discrete_EMail_Address", false, "", false},
    {"Report_Claim_Admit_Date_On_All_Claims", true, "", false},
};

// The four delimiters name a submitter column, which lets the submitter row replace what the
// control file gave. The inpatient list begins and ends with a bar, so a place of service looked
// up as "|21|" matches a whole entry and a lone "2" between bars matches none. Keep both outer
// bars when changing it.
const PrepareTextDef kTexts[] = {
    {"Ansi_Delimiter_Data_Element", "", TextOptionKind::Delimiter, "S_DELELMNT"},
    {"Ansi_Delimiter_Repetition", "", TextOptionKind::Delimiter, "S_DELREPIT"},
    {"Ansi_Delimiter_Subelement", "", TextOptionKind::Delimiter, "S_DELSUBLM"},
    {"Ansi_Delimiter_Segment", "", TextOptionKind::Delimiter, "S_DELSEGMT"},
    {"Force_Default_Intermediary", "", TextOptionKind::Always, ""},
    {"Inpatient_POS_Codes_List", "|21|26|31|51|55|56|61|", TextOptionKind::Text, ""},
    {"Ansi_Tax_Id_Is_Legacy_List", "", TextOptionKind::Text, ""},
    {"Ansi_Tax_Id_Is_Not_Legacy_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Billing_Provider_Contact_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Pay_To_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Rendering_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Ambulance_CR1_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Spinal_CR2_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Ambulance_CRC_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Last_Seen_DTP_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Last_XRay_DTP_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Acute_Manifest_DTP_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Initial_Treat_DTP_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Applicance_Place_DTP_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Referral_Num_REF_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Prior_Auth_Num_REF_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Clia_Num_REF_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Supervising_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Assistant_Surgeon_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Referring_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Refer2nd_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Amb_Pick_Up_Location_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Amb_Drop_Off_Location_List", "", TextOptionKind::Text, ""},
    {"Ansi_Suppress_Claim_Mammography_Cert_Num_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Claim_Service_Facility_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Claim_Service_Facility_Ambulance_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Claim_Service_Facility_Contact_Info_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Insured_Address_Contact_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Insured_Demographics_Contact_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Claim_Admit_Date_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Claim_Current_Symptom_Date_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Claim_Attachment_Control_Number_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Rendering_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Service_Facility_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Service_Facility_Ambulance_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Ambulance_CR1_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Spinal_CR2_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Ambulance_CRC_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Last_Seen_DTP_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Last_XRay_DTP_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Acute_Manifest_DTP_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Initial_Treat_DTP_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Applicance_Place_DTP_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Referral_Num_REF_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Prior_Auth_Num_REF_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Clia_Num_REF_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Supervising_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Assistant_Surgeon_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Ordering_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Referring_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Refer2nd_Provider_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Amb_Pick_Up_Location_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Amb_Drop_Off_Location_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Mammography_Cert_Num_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Amb_Mileage_Zero_Tenths_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Amb_Mileage_Leading_Zero_List", "", TextOptionKind::Text, ""},
    {"Ansi_Force_Line_Attachment_Control_Number_List", "", TextOptionKind::Text, ""},
};

// The second switch of the first row is the first switch of the next, which makes a chain from
// provider break to payer break to LOB break. Keep the provider row ahead of the payer row, so
// that one pass from the top can follow the whole chain.
const PrepareImplication kImplications[] = {
    {"Create_AA0_on_Provider_Break", "Create_AA0_on_Payer_Break", false},
    {"Create_AA0_on_Payer_Break", "Create_AA0_on_LOB_Break", false},
    {"Force_Dental_To_Separate_ISA_Segment", "Dental_Claims_In_Separate_AA0", true},
};

// The submitter row's switch fields, by the groups a site's table may lack.
const char* const kSwitchGroup1[] = {"S_SBRKLOB", "S_SBRKPAY", "S_SBRKPRV", "S_DENTLAA0", "S_PAYSCTOZ",
                                     "S_ZEROZIP", "S_BRKPRVSQ", "S_IGNPAYEX", "S_TRMPAYEX", "S_ISASBRK",
                                     "S_GSSBRK", "S_GSPRVBRK", "S_SEPREIN", "S_SEPRSSN", "S_SIGNANEG",
                                     "S_MSKALTID", "S_DENTLISA", "S_DELELMNT", "S_DELSUBLM", "S_DELSEGMT"};
// The repetition delimiter has a group of its own, so a table without this column can still supply
// the other three delimiters, which stand in the first group.
const char* const kSwitchGroup2[] = {"S_DELREPIT"};
const char* const kSwitchGroup3[] = {"S_PROVBRK", "S_NSFNUMBR", "S_ANSIPREL", "S_PREPSRCE", "S_ANSITOS",
                                     "S_DUPLNNAR", "S_CLMPERST", "S_SERISA13", "S_REFUPIN", "S_AMINTOS7"};
const char* const kSwitchGroup4[] = {"S_NOSSNH1", "S_NOSSNH2", "S_NOLEGBP", "S_NOLEGPP", "S_NOLEGRP"};
const char* const kSwitchGroup5[] = {"S_ORDPRIM", "S_ALTTXNPI", "S_BILLTAX", "S_SUPCRND", "S_FRCLRND"};
// Each column named in kSwitches or kTexts appears in exactly one of these five lists. A new
// column needs its row there and its place here, in a group whose columns a site's table has or
// lacks together.
const prepcore::SwitchFieldGroup kSwitchGroups[] = {kSwitchGroup1, kSwitchGroup2, kSwitchGroup3, kSwitchGroup4,
                                                    kSwitchGroup5};

// These switches also live in each LOB entry, reached through the member pointer.
// ProfessionalRows::applyBreaks asks the entry of the claim's LOB for the payer and provider
// break, not the run-wide option, so a change meant for all LOBs has to be made in the entries as
// well.
const prepcore::LobSwitchBinding kLobSwitches[] = {
    {"Create_AA0_on_Payer_Break", &prepcore::TLOBEntry::PayerBreak},
    {"Create_AA0_on_Provider_Break", &prepcore::TLOBEntry::ProviderBreak},
    {"Include_DA2_Record", &prepcore::TLOBEntry::Da2Record},
};

// The position is the kind number that KindUsed and AttachmentKindName take, so the order must not
// change on its own. A name too many does not compile; a name too few leaves a null pointer, which
// Load would then compare with a string.
const char* const kAttachmentKinds[kAttachmentKindCount] = {"AMB", "CLI", "POD", "CHI", "MAM", "EPO", "LPT",
                                                            "FLU", "CAT", "HSP", "CPO", "DEN", "EYE", "CMN"};

// Columns count from 1, as in the file's layout, so first must be at least 1. A line that ends
// inside the range gives what it has: from "ABCDE", column 4 for 3 characters gives "DE". The
// length test comes first because substr throws when its start lies beyond the end.
std::string column(std::string_view line, std::size_t first, std::size_t count) {
  if (line.size() < first) return {};
  return std::string(line.substr(first - 1, count));
}

}  // namespace

// The arrays have static storage, so tables that refer to them stay valid for the whole program.
prepcore::PrepareOptionTables ProfessionalOptionTables() { return {kSwitches, kTexts, kImplications}; }
std::span<const prepcore::SwitchFieldGroup> ProfessionalSwitchGroups() { return kSwitchGroups; }

// The file name is appended as it is, so installDir must end with a path separator. The two
// control texts come back unparsed; ProfessionalRun::Run turns them into the NPI and version
// rules.
ProfessionalIniSettings ReadPrepareIniSettings(const std::string& installDir) {
  const common::TRwtIniFile ini(installDir + "KESTR32.INI");
  ProfessionalIniSettings settings;
  settings.MandateNpiControl = ini.ReadLongString("Claim", "Master1500MandateNPIControlSettings", "");
  settings.Prepare5010Control = ini.ReadLongString("Claim", "Master1500Prepare5010ControlSettings", "");
  settings.EnableIcd10 = ini.ReadBool("General", "EnableIcd10CodeSupport", false);
  return settings;
}

// The LOB list must be loaded before this call, because the per-LOB switches are written into its
// entries; loading it again afterwards would lose them. dataDir needs its closing separator here
// too.
void ReadPrepareOptions(prepcore::PrepareOptions& options, prepcore::PrepareLobList& lobs, const std::string& dataDir,
                        bool ansiOutput) {
  prepcore::ReadPrepareOptionFile(options, lobs, dataDir + "BSPREP.CTL", ansiOutput, kLobSwitches);
}

// Call it after ReadPrepareOptions, since the submitter's values go over those of the control
// file. A true result makes ProfessionalRun::Run turn on a further set of break switches.
bool ApplySubmitterRecordSwitches(prepcore::PrepareOptions& options, const prepcore::TSubmitterInfoRecord& info,
                                  bool ansiOutput) {
  return prepcore::ApplySubmitterSwitches(options, info, ansiOutput);
}

// Clearing first means a failed load leaves no triggers from an earlier file behind.
bool AttachmentTriggers::Load(const std::string& path) {
  Free();
  const auto text = common::ReadFileText(path);
  if (!text) return false;
  std::string_view rest = *text;
  while (!rest.empty()) {
    // The last line may lack its newline: find then gives npos, substr takes all that is left, and
    // the emptied rest ends the loop.
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // The carriage return goes before the blank test, so an empty line of a CRLF file is skipped
    // like any other.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // Padding gives every key 18 characters: a 12-character line gets six blanks. The substr calls
    // on the key below then stay in range, and keys that differ just in trailing blanks compare
    // equal.
    std::string key = column(line, 1, 18);
    key.resize(18, ' ');
    TAttachmentTriggerInfo info;
    // Columns 19, 21 and 23 are separators and are not read. A line that ends early gives empty
    // flags and code, and Negated stays false unless column 26 is a minus.
    info.FirstFlag = common::Trim(column(line, 20, 1));
    info.SecondFlag = common::Trim(column(line, 22, 1));
    info.Code = common::Trim(column(line, 24, 2));
    info.Negated = column(line, 26, 1) == "-";
    // Columns 11 to 13 hold the kind, for instance "AMB", which marks position 0. A kind not in
    // the table marks nothing, but its line is still stored.
    if (!common::TrimView(key.substr(16, 2)).empty()) {
      const std::string kind = key.substr(10, 3);
      for (int k = 0; k < kAttachmentKindCount; ++k)
        if (kind == kAttachmentKinds[k]) kindUsed_[k] = true;
    }
    // The key is moved out here, so its parts have to be read above. Lines with equal keys keep
    // their order in the file.
    triggers_.emplace(std::move(key), std::move(info));
  }
  // A readable file without any trigger line is still a success.
  return true;
}

// Both members go together; otherwise KindUsed would report kinds whose trigger lines are gone.
void AttachmentTriggers::Free() {
  triggers_.clear();
  kindUsed_.fill(false);
}

// The kind must lie from 0 to kAttachmentKindCount - 1, as the index is not checked.
const char* AttachmentKindName(int kind) { return kAttachmentKinds[kind]; }

}  // namespace profprepare
