/*
 * Builds the table that describes the controls of the eligibility request entry form: class,
 * parent, place, tab order, tag, length and the field each input is bound to. Build calls one
 * function for each tab sheet and one for the button panel, and all of them add to the same
 * Builder, so the order of the calls is the order of the entries. Header inputs are bound by field
 * name, inputs of the lines table by a linked field. One table serves both kinds of request, and
 * the prefix tables at the end say which real tables E and EL stand for.
 */
#include "eligibility/entry/entry_controls.h"

#include <array>
#include <string>

#include "core/forms/control_tag.h"

namespace eligibility::entry {

using claims::framework::ControlClass;
using claims::framework::ControlSpec;
using claims::framework::ControlTable;
using claims::framework::TextCase;
using core::forms::MakeControlTag;

namespace {

constexpr int kNext = ControlTable::kNextTabOrder;
// The handlers that every input made by spec gets; hrLookup is added only to those with a lookup.
constexpr unsigned kField = claims::framework::hrEnter | claims::framework::hrExit | claims::framework::hrChange;

// Lookup kinds of the form's lookups.
enum Lookup : int {
  // Has to stay 0, because spec tests the lookup number as a flag.
  lkNone = 0,
  lkPatientPcn = 1,
  lkPatientName = 2,
  lkPayerId = 5,
  lkPayerName = 6,
  lkReceiverId = 9,
  lkReceiverName = 10,
  lkProcedure = 13,
  lkDiagnosis = 15,
  lkModifier = 19,
  lkServiceType = 60,
  lkTaxonomy = 61,
};

// What can differ between inputs. The defaults give an upper-cased edit without lookup or group
// that takes the next tab order, so a caller sets only what departs from that.
struct Options {
  ControlClass cls = ControlClass::Edit;
  int length = 0;
  int lookup = lkNone;
  int group = 0;
  bool birthDate = false;
  bool futureDate = false;
  bool firstRow = false;
  // Matters for Edit and PhoneEdit only, since spec does not upper-case the other classes.
  bool keepCase = false;
  std::string mask{};
  int tabOrder = kNext;
  int decimals = 0;
};

// Collects the entries in the order they are added. Parents are given by name, so the string a
// child passes must be exactly the name its container was added under.
struct Builder {
  ControlTable t{std::string(kFormName)};

  void container(std::string name, ControlClass cls, std::string parent, int row, std::string caption = {},
                 int column = 0, int span = 12) {
    t.add({.name = std::move(name), .cls = cls, .parent = std::move(parent), .place = {row, column, 1, span},
           .caption = std::move(caption)});
  }
  // A tab sheet of PageControl1 and the scroll box that fills it; the box's name.
  std::string tab(std::string_view name, std::string caption, std::string box) {
    t.add({.name = std::string(name), .cls = ControlClass::Page, .parent = std::string(kPageControl),
           .caption = std::move(caption)});
    // box is copied into the call, not moved, because it is still needed as the return value.
    container(box, ControlClass::Panel, std::string(name), 0);
    return box;
  }
  void label(std::string name, std::string parent, int row, int column, std::string caption, int span = 1) {
    t.add({.name = std::move(name), .cls = ControlClass::Label, .parent = std::move(parent),
           .place = {row, column, 1, span}, .caption = std::move(caption)});
  }
  void button(std::string name, std::string parent, int row, int column, std::string caption) {
    t.add({.name = std::move(name), .cls = ControlClass::Button, .parent = std::move(parent), .place = {row, column},
           .caption = std::move(caption), .handlers = claims::framework::hrClick});
  }
  // The part that header and linked share: it packs group, lookup and date flags into the tag and
  // chooses text case and handlers. The binding is left open, and the caller must set fieldName or
  // linkedField before adding the result.
  ControlSpec spec(std::string name, std::string parent, int row, int column, const Options& o) {
    const bool text = o.cls == ControlClass::Edit || o.cls == ControlClass::PhoneEdit;
    return {.name = std::move(name), .cls = o.cls, .parent = std::move(parent), .tabOrder = o.tabOrder,
            .place = {row, column},
            .tag = MakeControlTag(o.group, o.lookup, false, false, o.birthDate, o.futureDate, o.firstRow),
            .length = o.length, .decimals = o.decimals,
            .textCase = text && !o.keepCase ? TextCase::Upper : TextCase::Normal, .mask = o.mask,
            .handlers = kField | (o.lookup ? claims::framework::hrLookup : 0u)};
  }
  // A labelled header control, bound through the master panel.
  void header(std::string name, std::string caption, std::string parent, int row, int column, std::string field,
              Options o = {}) {
    // The label has to be made before name and parent are moved into spec. It takes the given
    // column and the input the one after it, also when the caption is empty and no label is made:
    // column 4 without a caption puts the input in column 5.
    if (!caption.empty()) label("lbl" + name, parent, row, column, std::move(caption));
    ControlSpec c = spec(std::move(name), std::move(parent), row, column + 1, o);
    c.fieldName = std::move(field);
    t.add(std::move(c));
  }
  // A control of the lines table, bound by LinkedField.
  void linked(std::string name, std::string parent, int row, int column, std::string linkedField, Options o,
              std::string rowGroup = {}, int rowNumber = 0) {
    // Unlike header, this puts the input in the given column itself and makes no label. Without a
    // rowGroup the control belongs to no repeated row, as in the detail group.
    ControlSpec c = spec(std::move(name), std::move(parent), row, column, o);
    c.linkedField = std::move(linkedField);
    c.rowGroup = std::move(rowGroup);
    c.rowNumber = rowNumber;
    t.add(std::move(c));
  }
};

// Changes a copy of the options, so an object passed in by the caller keeps its length.
Options Len(int length, Options o = {}) {
  o.length = length;
  return o;
}
// The flags end up in the control's tag: Date(true) marks a birth date, Date(false, true) a date
// that may lie in the future. The length stays 0.
Options Date(bool birth = false, bool future = false) {
  Options o;
  o.cls = ControlClass::DateEdit;
  o.birthDate = birth;
  o.futureDate = future;
  return o;
}

// Address lines, city, state, the masked ZIP and the country of a group.
void Address(Builder& b, const std::string& g, int row, const std::string& stem, const std::string& prefix,
             const std::string& zipLabel) {
  // stem makes the control names and prefix the field names, so Pat with E_PT gives PatAddress1
  // bound to E_PTADD1.
  b.header(stem + "Address1", "Address", g, row, 0, prefix + "ADD1", Len(55));
  b.header(stem + "Address2", "", g, row, 2, prefix + "ADD2", Len(55));
  // One label covers city, state and ZIP, whose own captions are empty; their inputs stand in
  // columns 1, 3 and 5. Its name comes from the caller because it does not always follow from the
  // stem: Pat goes with lblPatientZip.
  b.label(zipLabel, g, row + 1, 0, "City/St/Zip");
  b.header(stem + "City", "", g, row + 1, 0, prefix + "CITY", Len(30));
  b.header(stem + "State", "", g, row + 1, 2, prefix + "ST", Len(2));
  Options zip = Len(10);
  zip.mask = std::string(kZipMask);
  b.header(stem + "Zip", "", g, row + 1, 4, prefix + "ZIP", zip);
  // This is the third row used, so a caller goes on at row + 3. The subscriber's address starts in
  // row 3 and its organization follows in row 6.
  b.header(stem + "Country", "Country", g, row + 2, 0, prefix + "CNTRY", Len(3));
}

void PatientSubscriberGeneral(Builder& b) {
  const std::string box = b.tab(kPatientSubGeneralPage, "Patient/Subscriber Info", "ScrollBoxPatientSubGeneral");
  std::string g = "grpPatientGeneral";
  b.container(g, ControlClass::Panel, box, 0, " Patient General Information ");
  Options pcn = Len(20);
  pcn.lookup = lkPatientPcn;
  b.header("PatPCN", "Patient Control No.", g, 0, 0, "E_PCN", pcn);
  // One object serves the three name inputs, all with the same lookup, while the length goes from
  // 60 to 35 to 25. header takes the options by value, so a later change does not reach a control
  // already added.
  Options name = Len(60);
  name.lookup = lkPatientName;
  b.header("PatLastName", "Last Name", g, 1, 0, "E_PTLNAME", name);
  name.length = 35;
  b.header("PatFirstName", "First Name", g, 1, 2, "E_PTFNAME", name);
  name.length = 25;
  b.header("PatMI", "Middle", g, 1, 4, "E_PTMI", name);
  b.header("PatNameSuffix", "Suffix", g, 1, 6, "E_PTSUFX", Len(10));
  b.header("PatDOB", "Birth Date", g, 2, 0, "E_PTDOB", Date(true));
  b.header("PatSex", "Sex", g, 2, 2, "E_PTGEN", Len(1));
  b.header("PatBirthSequence", "Birth Seq.", g, 2, 4, "E_PTBRSEQ", Len(4));
  Address(b, g, 3, "Pat", "E_PT", "lblPatientZip");

  // g can be given a new name here because the controls above took copies of the old one.
  g = "grpSubscriberGeneral";
  b.container(g, ControlClass::Panel, box, 1, " Subscriber General Information ");
  b.header("SubPrimaryID", "Primary ID", g, 0, 0, "E_SBID01", Len(50));
  b.header("SubPrimaryIDType", "ID Type", g, 0, 2, "E_SBIDQ01", Len(2));
  b.header("SubLastName", "Last Name", g, 1, 0, "E_SBLNAME", Len(60));
  b.header("SubFirstName", "First Name", g, 1, 2, "E_SBFNAME", Len(35));
  b.header("SubMI", "Middle", g, 1, 4, "E_SBMI", Len(25));
  b.header("SubNameSuffix", "Suffix", g, 1, 6, "E_SBSUFX", Len(10));
  b.header("SubPatientRel", "Patient Rel.", g, 2, 0, "E_SBPTREL", Len(2));
  b.header("SubDOB", "Birth Date", g, 2, 2, "E_SBDOB", Date(true));
  b.header("SubSex", "Sex", g, 2, 4, "E_SBGEN", Len(1));
  Address(b, g, 3, "Sub", "E_SB", "lblSubZip");
  b.header("SubOrgName", "Organization", g, 6, 0, "E_SBORGNM", Len(60));
  b.header("SubEntityType", "Entity Type", g, 6, 2, "E_SBENTY", Len(1));
}

// Lays out the sheet from top to bottom: headings in row 0, the line rows, the diagnosis codes,
// then the detail group. The line rows and the detail group are linked to the lines table, but the
// diagnosis codes are fields of the header row.
void InquiryLines(Builder& b) {
  const std::string box = b.tab(kInquiryPage, "Eligibility/Benefit Inquiry", "ScrollBoxEBILines");
  // These go with the entries of columns below, one to one and in the same order. A column added
  // or moved in one list must be added or moved in the other, or the headings stand over the wrong
  // inputs.
  static const std::array<const char*, 13> captions = {"Svc Type", "Qual", "Procedure", "M1",   "M2",
                                                       "M3",       "M4",   "Diag Ptr",  "Cov",  "Ins Type",
                                                       "Date Qual", "From", "Thru"};
  b.label("lblLineNo", box, 0, 0, "Line");
  for (std::size_t k = 0; k < captions.size(); ++k)
    b.label("lblLineCol" + std::to_string(k + 1), box, 0, static_cast<int>(k) + 1, captions[k]);
  // One input of a line row. With date set the length is not used, since Date builds the options
  // then.
  struct Column {
    const char* stem;  // "#" the row
    const char* field;
    int length;
    int lookup;
    bool date;
  };
  static const Column columns[] = {
      {"ServiceType#", "EL_SVTYPE", 2, lkServiceType, false}, {"ProcType#", "EL_PRSVIDQ", 2, lkNone, false},
      {"ProcCode#", "EL_PRSVID", 30, lkProcedure, false},      {"Mod1#", "EL_PRMOD1", 2, lkModifier, false},
      {"Mod2#", "EL_PRMOD2", 2, lkModifier, false},            {"Mod3#", "EL_PRMOD3", 2, lkModifier, false},
      {"Mod4#", "EL_PRMOD4", 2, lkModifier, false},            {"DiagPtr#", "EL_DGPTR", 4, lkNone, false},
      {"CovLevel#", "EL_COVLVL", 3, lkNone, false},            {"InsType#", "EL_INSTYP", 3, lkNone, false},
      {"EligDateType#", "EL_ELDTQ", 3, lkNone, false},         {"EligDateFrom#", "EL_ELDTFR", 0, lkNone, true},
      {"EligDateThru#", "EL_ELDTTH", 0, lkNone, true}};
  for (int r = 1; r <= kVisibleLineRows; ++r) {
    const std::string n = std::to_string(r);
    b.label("lblLN" + n, box, r, 0, n);
    int column = 1;
    for (const Column& c : columns) {
      // The lookup, group and row flag are set after the choice, so that date and text inputs both
      // get them.
      Options o = c.date ? Date(false, true) : Len(c.length);
      o.lookup = c.lookup;
      // Each row has a group number of its own: row 1 gets kFirstLineRowGroup itself and row 3
      // that number plus 2.
      o.group = kFirstLineRowGroup + r - 1;
      o.firstRow = r == 1;
      // The row number goes into the control name in place of # and into the linked field in
      // brackets, so the service type of row 2 is ServiceType2, linked to EL_SVTYPE(2).
      b.linked(claims::framework::ExpandRowText(c.stem, r), box, r, column++, std::string(c.field) + "(" + n + ")", o,
               std::string(kLineRows), r);
    }
  }
  // Column 14 is the first one free, as the line number takes column 0 and the thirteen inputs
  // take 1 to 13.
  b.button("BtnLinesUp", box, 1, 14, "Up");
  b.button("BtnLinesPageUp", box, 2, 14, "Page Up");
  b.button("BtnLinesDown", box, 3, 14, "Down");
  b.button("BtnLinesPageDown", box, 4, 14, "Page Down");
  // Row 5 is fixed and leaves room for four line rows above it. A larger kVisibleLineRows would
  // put line rows into the same grid rows, so the rows from here on would have to move down.
  b.label("lblDiagCodes", box, 5, 0, "Diagnosis Codes (1 - 8):", 3);
  for (int k = 1; k <= 8; ++k) {
    Options o = Len(7);
    o.lookup = lkDiagnosis;
    // header adds one to the column even without a caption, so code 1 stands in column 4 and code
    // 8 in column 11, to the right of the label that spans columns 0 to 2.
    b.header("DiagCode" + std::to_string(k), "", box, 5, 2 + k, "E_SBDIAG" + std::to_string(k), o);
  }
  Options hidden = Len(8);
  // Given in place of kNext, so this input does not ask for the next tab order as the others do.
  hidden.tabOrder = -1;
  b.header("DiagVS", "", box, 6, 0, "E_SBDIAGVS", hidden);

  const std::string g(kLineDetailGroup);
  b.container(g, ControlClass::Panel, box, 7, " Additional Eligibility/Benefit Information (for Line NN above) ");
  for (int k = 1; k <= 10; ++k) {
    const std::string n = std::to_string(k);
    const std::string nn = (k < 10 ? "0" : "") + n;
    // Ten sets in two rows of five, each three columns wide for number, type and code. For k = 7
    // this gives row 1 and column 3.
    const int row = (k - 1) / 5, column = ((k - 1) % 5) * 3;
    b.label("lblDiagFacID" + n, g, row, column, n);
    // The field names take a two-digit number and the control names a plain one: DiagFacIDType7 is
    // linked to EL_AICDQ07. No row number in brackets follows, unlike in the line rows, because
    // the group shows a single line at a time.
    b.linked("DiagFacIDType" + n, g, row, column + 1, "EL_AICDQ" + nn, Len(3));
    Options code = Len(20);
    code.lookup = lkDiagnosis;
    b.linked("DiagFacIDCode" + n, g, row, column + 2, "EL_AICD" + nn, code);
  }
  b.label("lblReferralAuthNo", g, 2, 0, "Referral/Auth No.");
  b.linked("ReferralAuthNo", g, 2, 1, "EL_PRAUTH", Len(50));
  b.linked("ReferralAuthNoType", g, 2, 2, "EL_PRAUTHQ", Len(3));
  // Both amounts share these options: a number input of length 11 with two decimals.
  Options amount;
  amount.cls = ControlClass::NumEdit;
  amount.length = 11;
  amount.decimals = 2;
  b.label("lblSpendDownAmount", g, 2, 3, "Spend Down Amount");
  b.linked("SpendDownAmount", g, 2, 4, "EL_SPNDDN", amount);
  b.label("lblSpendDownTotalBilled", g, 2, 5, "Total Billed");
  b.linked("SpendDownTotalBilled", g, 2, 6, "EL_SPNDTB", amount);
}

void SourceReceiver(Builder& b) {
  const std::string box = b.tab(kSourceReceiverPage, "Source/Receiver Info", "ScrollBoxSourceReceiver");
  std::string g = "grpInfoRcvrPrimary";
  b.container(g, ControlClass::Panel, box, 0, " Information Receiver Primary Identification ");
  // Puts kInfoReceiverGroup into the tag of the inputs in this first group. The address and
  // contact inputs further down are made without it, though their fields also start with E_IR.
  auto rcvr = [](int length, int lookup = lkNone) {
    Options o = Len(length);
    o.group = kInfoReceiverGroup;
    o.lookup = lookup;
    return o;
  };
  b.header("InfoRcvrType", "Receiver Type", g, 0, 0, "E_IRIDCD", rcvr(3));
  b.header("InfoRcvrPrimaryID", "Primary ID", g, 0, 2, "E_IRID01", rcvr(50, lkReceiverId));
  b.header("InfoRcvrPrimaryIDType", "ID Type", g, 0, 4, "E_IRIDQ01", rcvr(2));
  // The organization and the last, first and middle names share the name lookup; the primary ID
  // has the ID lookup.
  b.header("InfoRcvrOrgName", "Organization", g, 1, 0, "E_IRORGNM", rcvr(60, lkReceiverName));
  b.header("InfoRcvrLastName", "Last Name", g, 2, 0, "E_IRLNAME", rcvr(60, lkReceiverName));
  b.header("InfoRcvrFirstName", "First Name", g, 2, 2, "E_IRFNAME", rcvr(35, lkReceiverName));
  b.header("InfoRcvrMI", "Middle", g, 2, 4, "E_IRMI", rcvr(25, lkReceiverName));
  b.header("InfoRcvrNameSuffix", "Suffix", g, 2, 6, "E_IRSUFX", rcvr(10));
  b.header("InfoRcvrEntityType", "Entity Type", g, 3, 0, "E_IRENTY", rcvr(1));
  // Built by hand because rcvr only makes text edits, so the group has to be set here again. The
  // empty caption means that no label is made.
  Options seq;
  seq.cls = ControlClass::NumEdit;
  seq.length = 8;
  seq.tabOrder = -1;
  seq.group = kInfoReceiverGroup;
  b.header("InfoRcvrProvRec", "", g, 3, 2, "E_IRIDSEQ", seq);

  g = "grpInfoRcvrAddress";
  // In a Delphi caption a single & marks the shortcut letter, as in &Save, so one that is to be
  // shown is written twice.
  b.container(g, ControlClass::Panel, box, 1, " Information Receiver Address && Contact Information ");
  Address(b, g, 0, "InfoRcvr", "E_IR", "lblInfoRcvrZip");
  // Shared by phone and fax; the length stays 0 for this class.
  Options phone;
  phone.cls = ControlClass::PhoneEdit;
  b.header("InfoRcvrPhone", "Phone", g, 3, 0, "E_IRPHONE", phone);
  b.header("InfoRcvrPhoneExt", "Ext.", g, 3, 2, "E_IRPHEXT", Len(6));
  b.header("InfoRcvrFax", "Fax", g, 3, 4, "E_IRFAX", phone);
  // Indexed by k - 1, so the first number may have 80 characters and the other two 40.
  static const int commLengths[] = {80, 40, 40};
  for (int k = 1; k <= 3; ++k) {
    const std::string n = std::to_string(k);
    Options comm = Len(commLengths[k - 1]);
    // The numbers keep the case they are typed in, while the type codes beside them are still
    // upper-cased.
    comm.keepCase = true;
    b.header("InfoRcvrAnsiComm" + n, "Comm. No. " + n, g, 3 + k, 0, "E_IRCT0" + n, comm);
    b.header("InfoRcvrAnsiCommType" + n, "Type", g, 3 + k, 2, "E_IRCTQ0" + n, Len(2));
  }
  // Row 7 is the first one free after the three communication numbers in rows 4 to 6.
  b.header("InfoRcvrContactName", "Contact Name", g, 7, 0, "E_IRCTNM", Len(33));

  g = "grpInfoSrcPrimary";
  b.container(g, ControlClass::Panel, box, 2, " Information Source Primary Identification ");
  b.header("InfoSrcType", "Source Type", g, 0, 0, "E_ISIDCD", Len(3));
  Options payer = Len(50);
  payer.lookup = lkPayerId;
  b.header("InfoSrcPrimaryID", "Primary ID", g, 0, 2, "E_ISID01", payer);
  b.header("InfoSrcPrimaryIDType", "ID Type", g, 0, 4, "E_ISIDQ01", Len(2));
  b.header("InfoSrcLOB", "LOB", g, 0, 6, "E_LOB", Len(3));
  // Reused as on the patient sheet, here with the payer name lookup: 60 for organization and last
  // name, then 35 and 25.
  Options name = Len(60);
  name.lookup = lkPayerName;
  b.header("InfoSrcOrgName", "Organization", g, 1, 0, "E_ISORGNM", name);
  b.header("InfoSrcLastName", "Last Name", g, 2, 0, "E_ISLNAME", name);
  name.length = 35;
  b.header("InfoSrcFirstName", "First Name", g, 2, 2, "E_ISFNAME", name);
  name.length = 25;
  b.header("InfoSrcMI", "Middle", g, 2, 4, "E_ISMI", name);
  b.header("InfoSrcNameSuffix", "Suffix", g, 2, 6, "E_ISSUFX", Len(10));
  b.header("InfoSrcEntityType", "Entity Type", g, 3, 0, "E_ISENTY", Len(1));
}

void PatientSubscriberExtended(Builder& b) {
  const std::string box = b.tab(kPatientSubExtPage, "Patient/Subscriber Extended", "ScrollBoxPatientSubExt");
  std::string g = "grpSubAddID";
  b.container(g, ControlClass::Panel, box, 0, " Subscriber Additional Identification ");
  for (int k = 1; k <= 4; ++k) {
    const std::string n = std::to_string(k);
    // The field number is one ahead of the control number, because E_SBID01 is the primary ID on
    // the first sheet: SubAddID1 is bound to E_SBID02 and SubAddID4 to E_SBID05.
    b.header("SubAddID" + n, "ID " + n, g, k - 1, 0, "E_SBID0" + std::to_string(k + 1), Len(50));
    b.header("SubAddIDType" + n, "Type", g, k - 1, 2, "E_SBIDQ0" + std::to_string(k + 1), Len(3));
  }
  g = "grpPatSubMisc";
  b.container(g, ControlClass::Panel, box, 1, " Patient / Subscriber Miscellaneous Information ");
  for (int k = 1; k <= 2; ++k) {
    const std::string n = std::to_string(k);
    b.header("PatSubEligDateType" + n, "Elig. Date " + n, g, k - 1, 0, "E_SBDTQ0" + n, Len(3));
    // Both ends of an eligibility period may lie in the future, so the second flag is set, as for
    // the dates of the line rows.
    b.header("PatSubEligDateFrom" + n, "From", g, k - 1, 2, "E_SBDTFR0" + n, Date(false, true));
    b.header("PatSubEligDateThru" + n, "Thru", g, k - 1, 4, "E_SBDTTH0" + n, Date(false, true));
  }
  b.header("PatSubOrigCompType", "Orig. Company", g, 2, 0, "E_TRAEIQ", Len(1));
  b.header("PatSubOrigCompID", "ID", g, 2, 2, "E_TRAEINO", Len(10));
  b.header("PatSubOrigCompAddID", "Add. ID", g, 2, 4, "E_TRAEAID", Len(50));
  b.header("PatSubProvRole", "Provider Role", g, 3, 0, "E_SBPVCD", Len(3));
  Options spec = Len(50);
  spec.lookup = lkTaxonomy;
  b.header("PatSubProvSpec", "Specialty", g, 3, 2, "E_SBPVID", spec);
  b.header("PatSubProvSpecType", "Qual", g, 3, 4, "E_SBPVIDQ", Len(3));
  g = "grpPatAddID";
  b.container(g, ControlClass::Panel, box, 2, " Patient Additional Identification ");
  for (int k = 1; k <= 4; ++k) {
    const std::string n = std::to_string(k);
    // Here control and field numbers agree, as the first sheet binds no patient ID: PatAddID1 is
    // E_PTID01.
    b.header("PatAddID" + n, "ID " + n, g, k - 1, 0, "E_PTID0" + n, Len(50));
    b.header("PatAddIDType" + n, "Type", g, k - 1, 2, "E_PTIDQ0" + n, Len(3));
  }
}

void ReceiverExtended(Builder& b) {
  const std::string box = b.tab(kReceiverExtPage, "Receiver Extended", "ScrollBoxReceiverExt");
  const std::string g = "grpInfoRcvrAddID";
  b.container(g, ControlClass::Panel, box, 0, " Information Receiver Additional Identification ");
  for (int k = 1; k <= 4; ++k) {
    // f is the field number, one ahead as with the subscriber's IDs, since E_IRID01 is the primary
    // ID on the Source/Receiver sheet.
    const std::string n = std::to_string(k), f = std::to_string(k + 1);
    b.header("InfoRcvrAddID" + n, "ID " + n, g, k - 1, 0, "E_IRID0" + f, Len(50));
    b.header("InfoRcvrAddIDType" + n, "Type", g, k - 1, 2, "E_IRIDQ0" + f, Len(3));
    b.header("InfoRcvrAddIDState" + n, "State", g, k - 1, 4, "E_IRIDST0" + f, Len(2));
  }
  b.header("InfoRcvrProvRole", "Provider Role", g, 4, 0, "E_IRPVCD", Len(3));
  // The length is 30 here but 50 for the specialty on the Patient/Subscriber Extended sheet, so
  // the two options cannot be shared.
  Options spec = Len(30);
  spec.lookup = lkTaxonomy;
  b.header("InfoRcvrProvSpec", "Specialty", g, 4, 2, "E_IRPVSPC", spec);
  b.header("InfoRcvrProvSpecType", "Qual", g, 4, 4, "E_IRPVSPQ", Len(3));
}

void ButtonPanel(Builder& b) {
  const std::string p(kButtonPanel);
  // The empty parent puts the panel on the form itself, in row 1 under the page control in row 0.
  b.container(p, ControlClass::Panel, "", 1);
  // Starts without text and spans columns 0 to 3, to the left of the buttons that begin in column
  // 5.
  b.label("lblErrorMessage", p, 0, 0, "", 4);
  b.button("BtnAudit", p, 0, 5, "Audit Information");
  b.button("BtnErrorList", p, 0, 6, "Error List");
  b.button("BtnSaveWithErrors", p, 0, 7, "Save With &Errors");
  b.button("BtnSave", p, 0, 8, "&Save");
  b.button("BtnClose", p, 0, 9, "&Close");
}

ControlTable Build() {
  Builder b;
  // The sheets name this control as their parent, so it is added before them.
  b.container(std::string(kPageControl), ControlClass::PageControl, "", 0);
  PatientSubscriberGeneral(b);
  InquiryLines(b);
  SourceReceiver(b);
  PatientSubscriberExtended(b);
  ReceiverExtended(b);
  ButtonPanel(b);
  // A member of a local object is not moved by a plain return, so without std::move the whole
  // table would be copied.
  return std::move(b.t);
}

// The two arrays differ only in the table names. The prefixes and table codes are the same, which
// lets one control table work for both kinds.
constexpr claims::framework::LinkedPrefix kInstitutional[] = {{"E", kHeaderTableCode, "BCELGRQ"},
                                                              {"EL", kLinesTableCode, "BCELGRQL"}};
constexpr claims::framework::LinkedPrefix kProfessional[] = {{"E", kHeaderTableCode, "BSELGRQ"},
                                                             {"EL", kLinesTableCode, "BSELGRQL"}};

}  // namespace

// The table is built at the first call and kept until the program ends, so the reference stays
// valid and later calls cost nothing.
const ControlTable& EligReqEntryControls() {
  static const ControlTable table = Build();
  return table;
}

// The arrays last as long as the program, so the result does not depend on how long kind lives.
claims::framework::LinkedPrefixTable EligibilityPrefixes(const document::RequestKind& kind) {
  return kind.Institutional ? claims::framework::LinkedPrefixTable(kInstitutional)
                            : claims::framework::LinkedPrefixTable(kProfessional);
}

}  // namespace eligibility::entry
