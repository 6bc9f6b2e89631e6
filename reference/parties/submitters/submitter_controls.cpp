/*
 * Builds the list of edits on the submitter form from three static tables plus six local fields,
 * and answers questions about their pages and order. Build expands each table row into one control
 * per claim kind that shows it, then gives a field shown for both kinds a linked name ending in
 * (1) for institutional or (2) for professional. SubmitterControls keeps that list for the life of
 * the program, and ControlsOfKind copies out the part one kind needs. The page helpers convert
 * between Advanced page numbers and enum values, so they depend on the order of the SubmitterPage
 * enumerators.
 */
#include "reference/parties/submitters/submitter_controls.h"

#include <set>

namespace reference::parties::submitters {

namespace {

using P = SubmitterPage;
using K = ControlKind;

// A prepare, ANSI Info or override edit: on the pages of both kinds unless
// one kind is named; professional caption where it differs.
struct PairedEdit {
  // Field is the plain field name without a suffix; Build derives the linked name, so a suffix
  // must not be written here.
  const char* Field;
  P Page;
  bool InGroup;
  const char* Caption;
  const char* ProfessionalCaption = nullptr;
  // Compared directly with the kind character in Build, so 0 means no restriction.
  char Only = 0;  // 'U' or '1': one kind only
  // Copied to the control's Width for the matching kind; 0 where the row names none.
  int InstitutionalWidth = 0, ProfessionalWidth = 0;
};

// Row order is the order of the controls within each kind. An empty caption marks an edit that
// shares the caption of the row before it: S_270ISA05 follows S_270ISA06, whose caption ends in
// ISA06/05. Keep such pairs together when adding or moving rows.
const PairedEdit kPaired[] = {
    {"S_SUBERRS", P::Prepare, false, "Include Error Claims"},
    {"S_TESTPROD", P::Prepare, false, "Submission Status"},
    {"S_OUTPUT", P::Prepare, false, "EMC Output Format"},
    {"S_INTER", P::Prepare, false, "Intermediary"},
    {"S_VENDOR", P::Prepare, false, "Vendor"},
    {"S_FILENM", P::Prepare, false, "EMC File"},
    {"S_SERIAL", P::Prepare, false, "Next Serial No."},
    {"S_FILESEQ", P::Prepare, false, "Next File Seq.", nullptr, 'U'},
    {"S_ANSIVER", P::Prepare, false, "ANSI Version (837)", "ANSI Ver (837 Prof)"},
    {"S_ANSIVDN", P::Prepare, false, "ANSI Ver (837 Dent)", nullptr, '1'},
    {"S_ANSIV276", P::Prepare, false, "ANSI Version (276)"},
    {"S_ANSIV270", P::Prepare, false, "ANSI Version (270)"},
    {"S_SEPPREP", P::Prepare, false, "Force Separate Prepare"},
    {"S_SPLT837", P::Prepare, false, "Split ANSI-837 Output By Payer"},
    {"S_INTIDQS", P::AnsiInfo, false, "Submitter Intchg ID Qual."},
    {"S_INTIDQR", P::AnsiInfo, false, "Receiver Intchg ID Qual."},
    // The field holds the protected form; the edit takes what the file carries.
    {"S_AUTHINF", P::AnsiInfo, false, "Authorization Info", nullptr, 0, 10, 10},
    {"S_SECINFO", P::AnsiInfo, false, "Security Info", nullptr, 0, 10, 10},
    {"S_ANSIACK", P::AnsiInfo, false, "Acknowledgment Requested"},
    {"S_EDICT1", P::AnsiInfo, true, "#1", nullptr, 0, 80, 254},
    {"S_EDITP1", P::AnsiInfo, true, ""},
    {"S_EDICT2", P::AnsiInfo, true, "#2", nullptr, 0, 40, 128},
    {"S_EDITP2", P::AnsiInfo, true, ""},
    {"S_EDICT3", P::AnsiInfo, true, "#3", nullptr, 0, 40, 128},
    {"S_EDITP3", P::AnsiInfo, true, ""},
    {"S_ISA06", P::AnsiInfo2, true, "Interchange Sender ID (ISA06)"},
    {"S_ISA08", P::AnsiInfo2, true, "Interchange Receiver ID (ISA08)"},
    {"S_GS02", P::AnsiInfo2, true, "Application Sender's Code (GS02)"},
    {"S_GS03", P::AnsiInfo2, true, "Application Receiver's Code (GS03)"},
    {"S_NM109A", P::AnsiInfo2, true, "Submitter Primary Identifier (NM109/1000A)"},
    {"S_NM103B", P::AnsiInfo2, true, "Receiver Name (NM103/1000B)"},
    {"S_NM109B", P::AnsiInfo2, true, "Receiver Primary Identifier (NM109/1000B)"},
    {"S_270ISA06", P::AnsiInfo3, true, "Intchg Sender ID/Qual (ISA06/05)"},
    {"S_270ISA05", P::AnsiInfo3, true, ""},
    {"S_270ISA08", P::AnsiInfo3, true, "Intchg Receiver ID/Qual (ISA08/07)"},
    {"S_270ISA07", P::AnsiInfo3, true, ""},
    {"S_270GS02", P::AnsiInfo3, true, "Application Sender's Code (GS02)"},
    {"S_270GS03", P::AnsiInfo3, true, "Application Receiver's Code (GS03)"},
    {"S_276ISA06", P::AnsiInfo4, true, "Intchg Sender ID/Qual (ISA06/05)"},
    {"S_276ISA05", P::AnsiInfo4, true, ""},
    {"S_276ISA08", P::AnsiInfo4, true, "Intchg Receiver ID/Qual (ISA08/07)"},
    {"S_276ISA07", P::AnsiInfo4, true, ""},
    {"S_276GS02", P::AnsiInfo4, true, "Application Sender's Code (GS02)"},
    {"S_276GS03", P::AnsiInfo4, true, "Application Receiver's Code (GS03)"},
    {"S_276NM09A", P::AnsiInfo4, true, "Payer ID/Qual (NM109/08/2100A)"},
    {"S_276NM08A", P::AnsiInfo4, true, ""},
    {"S_276NM09B", P::AnsiInfo4, true, "Info Rcvr ID/Qual (NM109/08/2100B)"},
    {"S_276NM08B", P::AnsiInfo4, true, ""},
};

// A switch or delimiter: its Advanced page per kind (0: none).
struct AdvancedEdit {
  const char* Field;
  // Page numbers count from 1 within each kind, so the same switch may sit on different pages:
  // S_PAYSCTOZ is on page 2 for institutional and page 1 for professional.
  int Institutional, Professional;
  const char* Caption;
  const char* ProfessionalCaption = nullptr;
};

// Institutional pages run from 1 to 7 and professional pages from 1 to 6. ContainerWeight has room
// for exactly seven institutional pages, so an eighth would take the weight of the first
// professional one.
const AdvancedEdit kAdvanced[] = {
    {"S_SBRKLOB", 1, 1, "Create new Submitter (01) record when LOB changes",
     "Create new Submitter (AA0) record when LOB changes"},
    {"S_SBRKPAY", 1, 1, "Create new Submitter (01) record when Payer changes",
     "Create new Submitter (AA0) record when Payer changes"},
    {"S_PBRKPAY", 1, 0, "Create new Provider (10) record when Payer changes"},
    {"S_PBRKPRV", 1, 0, "Create new Provider (10) record when Provider changes"},
    {"S_PBRKTOB", 1, 0, "Create new Provider (10) record when TOB changes"},
    {"S_GRP3031", 1, 0, "Alternate Payer series (3X) records"},
    {"S_INTASREC", 1, 1, "Use Intermediary from Submitter file as Receiver ID"},
    {"S_USENEIC", 1, 0, "Enforce NEIC rules for commercial claims"},
    {"S_SGNNUMER", 1, 0, "Sign numeric fields"},
    {"S_PAYSCTOZ", 2, 1, "Convert Payer Source Code from 'Z' to 'C' for Payer (30) record",
     "Convert Payer Source Code from 'Z' to 'C' for Payer (DA0) record"},
    {"S_PPAYSZTC", 2, 0, "Convert Primary Payer Source Code from 'Z' to 'C' for Payer (30) record"},
    {"S_PPAYSCTZ", 2, 0, "Convert Primary Payer Source Code from 'C' to 'Z' for Payer (30) record"},
    {"S_ZEROZIP", 2, 1, "Zero-fill zip codes (and ZIP-4 extensions) when not specified"},
    {"S_RSTBATCH", 2, 0, "Reset batch number when Submitter (01) record break occurs"},
    {"S_IGNPAYEX", 2, 2, "Ignore Payer ID extension in batch break decisions"},
    {"S_TRMPAYEX", 2, 2, "Trim Payer ID extension prior to Payer (30) record placement",
     "Trim Payer ID extension prior to Payer (DA0) record placement"},
    {"S_INCREEL", 2, 0, "Use incrementing File/Reel Sequence in Submitter (01) record"},
    {"S_BRKPRVSQ", 2, 1, "Consider provider record sequence in batch break decisions"},
    {"S_ISASBRK", 3, 2, "Create new ISA segment when Submitter break occurs"},
    {"S_GSSBRK", 3, 2, "Create new GS segment when Submitter break occurs"},
    {"S_GSPRVBRK", 3, 2, "Create new GS segment when Provider break occurs"},
    {"S_SKP0001", 3, 0, "Skip totals service line (Revenue Code = '0001') for ANSI-837 output"},
    {"S_MSKALTID", 3, 2, "Omit non-submission Secondary Billing Provider IDs (Loop 2010AA)"},
    {"S_AUTHPAYS", 3, 0, "Treat Prior Authorization numbers as payer-specific"},
    {"S_AUTHUSG1", 3, 0, "Use Prior Authorization qualifier (G1)"},
    {"S_PRVONFIL", 3, 0, "Require that submission provider always be on file"},
    {"S_SIGNANEG", 3, 3, "Sign negative numbes (ANSI only)"},
    {"S_DELELMNT", 4, 3, "Data Element Separator [leave empty for default = asterisk (*)]"},
    {"S_DELSUBLM", 4, 3, "Subelement Separator [leave empty for default = greater than (>)]"},
    {"S_DELSEGMT", 4, 3, "Segment Terminator [leave empty for default = tilde (~)]"},
    {"S_SEPREIN", 4, 2, "Force standard separators in Federal Tax EIN (ANSI only)"},
    {"S_SEPRSSN", 4, 2, "Force standard separators in Federal Tax SSN (ANSI only)"},
    {"S_ANSIPREL", 4, 3, "Use ANSI/X12 patient relationship codes on NSF output"},
    {"S_PREPSRCE", 4, 3, "Prepend Payer Source Code to Payer ID (ANSI-837)"},
    {"S_CLMPERST", 4, 4, "Report one claim per ANSI-837 transaction (ST/SE)"},
    {"S_DELREPIT", 4, 3, "Repetition Separator [leave empty for default = carat (^)]"},
    {"S_ACCHCPCS", 5, 0, "Report HCPCS code if present on Accommodation lines (ANSI-837)"},
    {"S_ACCHCMOD", 5, 0, "Report HCPCS Modifiers if present on Accommodation lines"},
    {"S_ACCSDATE", 5, 0, "Report Service Date if present on Accommodation lines"},
    {"S_NSUVPRID", 5, 0, "Report non-submission Provider IDs from claim"},
    {"S_REQPERST", 5, 4, "Report one request per ANSI-270 transaction (ST/SE)"},
    {"S_S270IS13", 5, 4, "Populate GS06 with Submitter serial number (ANSI-270)"},
    {"S_P270FILE", 5, 4, "Require on-file Source Info Payer ID (ANSI-270)"},
    {"S_WRAP270", 5, 5, "Apply CMS-defined TCP/IP transaction wrapper (ANSI-270)"},
    {"S_SERISA13", 5, 4, "Populate ISA13 with 6-position serial number"},
    {"S_GEN2330H", 6, 0, "Report non-sub Prov IDs to Other Payer Service Facility (2330H) loop"},
    {"S_TR1ATO1B", 6, 0, "Force REF01/2330H from '1A' (BC) to '1B' (BS) for IG compliance"},
    {"S_S276NPI", 6, 5, "Report Provider NPI in 2100C loop when available (ANSI-276)"},
    {"S_S276LEG", 6, 5, "Report legacy Provider ID with NPI in 2100C loop (ANSI-276)"},
    {"S_NOLEGBP", 6, 5, "Suppress legacy Billing Provider ID when NPI is reported (ANSI-837)"},
    {"S_NOLEGPP", 6, 5, "Suppress legacy Pay-To Provider ID when NPI is reported (ANSI-837)"},
    {"S_T3MCA", 6, 0, "Force payer charges segment (AMT*T3) on Medicare COB claims"},
    {"S_NOSSNU1", 6, 0, "Ignore physician SSN on Medicare claims when NPI/EIN is present"},
    {"S_S276IS13", 6, 5, "Populate GS06 with Submitter serial number (ANSI-276)"},
    {"S_T3NOMCA", 7, 0, "Force payer charges segment (AMT*T3) on non-Medicare COB claims"},
    {"S_SBRKPRV", 0, 1, "Create new Submitter (AA0) record when Provider changes"},
    {"S_DA2REQD", 0, 1, "Include Payer Data 3 (DA2) record for all valid claim payers"},
    {"S_DENTLAA0", 0, 1, "Prepare dental claims as a separate AA0/ZA0 record set"},
    {"S_DENTLISA", 0, 2, "Force Dental claims into a separate ISA/ISE envelope"},
    {"S_PROVBRK", 0, 3, "Insure provider break on LOB or Payer transition"},
    {"S_NSFNUMBR", 0, 3, "Insure strict adherence to numeric fields (NSF only)"},
    {"S_DUPLNNAR", 0, 4, "Duplicate first Line Narrative to Claim Note (NTE)"},
    {"S_REFUPIN", 0, 4, "Force Refer Prov ID Type to UPIN if not specified"},
    {"S_AMINTOS7", 0, 4, "Force Anesthesia Minutes for TOS=07 when not specified"},
    {"S_ANSITOS", 0, 4, "Report Type of Service (TOS) codes on ANSI-837 prepares"},
    {"S_NOLEGRP", 0, 5, "Suppress legacy Rendering Provider ID when NPI is reported (ANSI-837)"},
    {"S_NOSSNH1", 0, 5, "Ignore SSN on MCB claims for specific entities when NPI/EIN is present"},
    {"S_NOSSNH2", 0, 5, "Always ignore SSN for other specific entities on MCB claims"},
    {"S_ALTTXNPI", 0, 6, "Force alternate Tax ID Type with NPI for compliance (ANSI-837)"},
    {"S_BILLTAX", 0, 6, "Force Billing Provider Taxonomy Code (PRV/2000A) segment (ANSI-837)"},
    {"S_SUPCRND", 0, 6, "Suppress claim-level Rendering Provider (2301B) loop (ANSI-837)"},
    {"S_FRCLRND", 0, 6, "Force line-level Rendering Provider (2420A) loop (ANSI-837)"},
    {"S_ORDPRIM", 0, 6, "Treat CMN Ordering Provider as Primary Provider (ANSI-837)"},
};

// An edit that both kinds share, so it has one caption and no page or kind of its own.
struct GeneralEdit {
  const char* Field;
  const char* Caption;
};

// S_TYPE and S_ADDR2 have no caption text; the latter continues the address row before it.
const GeneralEdit kGeneral[] = {
    {"S_TYPE", ""},        {"S_LOB", "LOB"},      {"S_PAYID", "Payer ID"},   {"S_ID", "ID"},
    {"S_SUBEIN", "EIN"},   {"S_NAME", "Name"},    {"S_ADDR", "Address"},     {"S_ADDR2", ""},
    {"S_CITY", "City"},    {"S_STATE", "State"},  {"S_ZIP", "Zip"},          {"S_COUNTRY", "Country"},
    {"S_PHONE", "Phone"},  {"S_FAX", "Fax"},      {"S_CONTACT", "Contact"},  {"S_EMAIL", "E-Mail"},
};

// Marks the ANSI version edits, which Build flags through Version. A new version field in kPaired
// has to be added here too, or its control stays unflagged.
bool IsVersionField(const std::string& f) {
  return f == "S_ANSIVER" || f == "S_ANSIV276" || f == "S_ANSIV270" || f == "S_ANSIVDN";
}

// Appends the general edits, then all institutional controls, all professional ones and the local
// fields, and sets the linked names last. Callers see the controls in this order.
std::vector<SubmitterControl> Build() {
  std::vector<SubmitterControl> out;
  for (const GeneralEdit& g : kGeneral) {
    // Kind and Page keep the defaults of SubmitterControl, as this table names neither.
    SubmitterControl c;
    c.Field = g.Field;
    c.Caption = g.Caption;
    out.push_back(c);
  }
  // The characters are also the values of the ControlKind enumerators, which is what makes the
  // casts below work. Changing an enumerator's value would break the kind comparisons further
  // down.
  for (char kind : {'U', '1'}) {
    const bool inst = kind == 'U';
    for (const PairedEdit& p : kPaired) {
      // S_FILESEQ is restricted to 'U' and S_ANSIVDN to '1', so each yields one control where an
      // unrestricted row yields two.
      if (p.Only && p.Only != kind) continue;
      SubmitterControl c;
      c.Field = p.Field;
      c.Kind = static_cast<K>(kind);
      c.Page = p.Page;
      c.InGroup = p.InGroup;
      // The professional caption is used only when the row has one; a null pointer falls back to
      // the common caption. S_ANSIVER reads "ANSI Version (837)" for institutional and "ANSI Ver
      // (837 Prof)" for professional.
      c.Caption = !inst && p.ProfessionalCaption ? p.ProfessionalCaption : p.Caption;
      c.Width = inst ? p.InstitutionalWidth : p.ProfessionalWidth;
      // Flags the two fields whose stored value is the protected form, so that users of the list
      // can tell them from plain text edits.
      c.Secret = c.Field == "S_AUTHINF" || c.Field == "S_SECINFO";
      c.Version = IsVersionField(c.Field);
      out.push_back(c);
    }
    for (const AdvancedEdit& a : kAdvanced) {
      const int page = inst ? a.Institutional : a.Professional;
      // Page 0 means this kind has no such switch. It must be skipped before AdvancedPage, which
      // would turn 0 into the enum value just before Advanced1.
      if (page == 0) continue;
      SubmitterControl c;
      c.Field = a.Field;
      c.Kind = static_cast<K>(kind);
      c.Page = AdvancedPage(page);
      c.Caption = !inst && a.ProfessionalCaption ? a.ProfessionalCaption : a.Caption;
      out.push_back(c);
    }
  }
  // Adds S_LOCAL1 to S_LOCAL6 once, not per kind. Their linked names stay plain here and get a
  // suffix only in ControlsOfKind.
  for (int n = 1; n <= 6; ++n) {
    SubmitterControl c;
    c.Field = "S_LOCAL" + std::to_string(n);
    c.Page = P::Local;
    out.push_back(c);
  }
  // The suffix where both kinds have an edit.
  std::set<std::string> inst, prof;
  // Whether a field has a twin is known only when every control has been added, since professional
  // controls come after the institutional ones. Hence one pass to collect the names and a second
  // to set the suffixes.
  for (const SubmitterControl& c : out) {
    if (c.Kind == K::Institutional) inst.insert(c.Field);
    if (c.Kind == K::Professional) prof.insert(c.Field);
  }
  // S_VENDOR becomes S_VENDOR(1) and S_VENDOR(2), while S_PBRKPAY, which is institutional only,
  // keeps its plain name. Shared controls are left plain as well.
  for (SubmitterControl& c : out) {
    c.LinkedField = c.Field;
    if (c.Kind != K::Shared && inst.count(c.Field) && prof.count(c.Field))
      c.LinkedField += c.Kind == K::Institutional ? "(1)" : "(2)";
  }
  return out;
}

}  // namespace

// Pages with a fixed caption return from the switch; the Advanced pages fall through to a numbered
// caption, where the first has no number: page 1 gives "Advanced", page 3 gives "Advanced (3)".
std::string PageCaption(SubmitterPage page) {
  switch (page) {
    case P::General: return "General";
    case P::Prepare: return "Prepare";
    case P::AnsiInfo: return "ANSI Info";
    case P::AnsiInfo2: return "ANSI Info (2)";
    case P::AnsiInfo3: return "ANSI Info (3)";
    case P::AnsiInfo4: return "ANSI Info (4)";
    case P::Local: return "Local";
    default: break;
  }
  const int n = AdvancedNumber(page);
  return n == 1 ? "Advanced" : "Advanced (" + std::to_string(n) + ")";
}

// Holds only while the Advanced pages are the last enumerators; a page added after them would
// count as Advanced.
bool IsAdvanced(SubmitterPage page) { return page >= P::Advanced1; }

// Takes a page number from 1 up and does not check the range. The Advanced enumerators must be
// consecutive for the arithmetic to hold.
SubmitterPage AdvancedPage(int n) {
  return static_cast<SubmitterPage>(static_cast<int>(P::Advanced1) + n - 1);
}

// The inverse of AdvancedPage: Advanced1 gives 1, and a page that is not Advanced gives 0,
// matching the "none" value in kAdvanced.
int AdvancedNumber(SubmitterPage page) {
  return IsAdvanced(page) ? static_cast<int>(page) - static_cast<int>(P::Advanced1) + 1 : 0;
}

// The list is built on the first call and not changed afterwards, so references to its elements
// stay valid between calls.
const std::vector<SubmitterControl>& SubmitterControls() {
  static const std::vector<SubmitterControl> controls = Build();
  return controls;
}

// Returns the shared controls together with those of the chosen kind, in list order, as copies the
// caller may change.
std::vector<SubmitterControl> ControlsOfKind(bool institutional) {
  const K own = institutional ? K::Institutional : K::Professional;
  std::vector<SubmitterControl> out;
  for (const SubmitterControl& c : SubmitterControls()) {
    if (c.Kind != K::Shared && c.Kind != own) continue;
    out.push_back(c);
    // Local fields exist once in the shared list but are linked per kind, so S_LOCAL3 becomes
    // S_LOCAL3(1) or S_LOCAL3(2) here. The suffix goes on the copy in the result; changing the
    // shared list would add another one on every call.
    if (c.Page == P::Local) out.back().LinkedField += institutional ? "(1)" : "(2)";
  }
  return out;
}

// Gives each switch once in table order, whichever kinds show it, and as the plain field name
// without a suffix.
std::vector<std::string> AdvancedFields() {
  std::vector<std::string> out;
  for (const AdvancedEdit& a : kAdvanced) out.push_back(a.Field);
  return out;
}

// Gives each page, and each group within an ANSI Info page, its own sort weight in steps of
// 100000. The order is General, institutional pages, professional pages, Local, institutional
// Advanced, then professional Advanced.
std::int64_t ContainerWeight(ControlKind kind, SubmitterPage page, bool inGroup) {
  if (page == P::General) return 1000000;
  if (page == P::Local) return 2900000;
  // A kind other than Institutional takes the professional range. Shared controls do not reach
  // this point, as they sit on the General and Local pages handled above.
  const bool inst = kind == K::Institutional;
  // Institutional page 7 gives 3600000, just below the professional start of 3700000.
  if (IsAdvanced(page)) return (inst ? 3000000 : 3700000) + (AdvancedNumber(page) - 1) * 100000;
  const std::int64_t base = inst ? 1100000 : 2000000;
  if (page == P::Prepare) return base;
  // Relies on the four ANSI Info pages being consecutive enumerators.
  const int n = static_cast<int>(page) - static_cast<int>(P::AnsiInfo);  // 0-3
  // Each ANSI Info page takes two steps, the ungrouped edits first and the group after them.
  // Institutional AnsiInfo2 gives 1400000, or 1500000 in the group; the last professional group
  // gives 2800000, still below Local.
  return base + 100000 + n * 200000 + (inGroup ? 100000 : 0);
}

// Turns S_VENDOR(2) back into S_VENDOR. A name without a parenthesis comes back whole, because
// find then returns npos and substr takes everything.
std::string FieldOfLinked(const std::string& linkedField) { return linkedField.substr(0, linkedField.find('(')); }

}  // namespace reference::parties::submitters
