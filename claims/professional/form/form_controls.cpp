/*
 * Builds the fixed description of the professional claim form: one table that gives each control
 * its class, parent, grid place, tag, data binding, mask and event handlers. A small builder wraps
 * the table's add calls, and the page functions feed it in a set order, because later steps name
 * parents that earlier ones made and the order of adding decides the tab order. Header values
 * mostly bind by fieldName, payer and line values by linkedField, with an occurrence in brackets
 * where a field repeats. Controls of the COB, attachment and DME frames and of the recurring
 * groups end up in the same table. It is made on the first request and then shared read-only,
 * beside a constant list of what differs for postal codes that are not ZIPs.
 */
#include "claims/professional/form/form_controls.h"

#include <cstdio>
#include <string>

#include "claims/professional/attachments/attachment_kinds.h"
#include "claims/professional/attachments/attachment_page_controls.h"
#include "claims/professional/cobframes/cob_frames.h"
#include "claims/professional/dmeframe/dme_frame_controls.h"
#include "claims/professional/recurring/recurring_controls.h"
#include "core/forms/control_tag.h"

namespace claims::professional::form {

using core::forms::MakeControlTag;
using framework::ControlClass;
using framework::ControlSpec;
using framework::ControlTable;
using framework::RowColumn;
using framework::TextCase;

namespace {

// Asks the table for the next tab position instead of giving a fixed number, so the sequence of
// the add calls decides where Tab goes. Moving a call moves the control in the tab order even when
// its grid place stays the same.
constexpr int kNext = ControlTable::kNextTabOrder;
// The events a bound data control reports. A control with a lookup adds hrLookup to these, and a
// button has hrClick instead.
constexpr unsigned kField = framework::hrEnter | framework::hrExit | framework::hrChange;

// Wraps the one table being filled. Apart from frame(), a helper adds a single control or a label
// followed by its control, and takes its strings by value so that they can be moved into the spec.
// Parents are given by name only, so a misspelt one still compiles: a literal used as parent must
// equal the name under which the container was added.
struct Builder {
  ControlTable t{"frmClaimEntry1500"};

  void page(std::string name, std::string pages, std::string caption) {
    t.add({.name = std::move(name), .cls = ControlClass::Page, .parent = std::move(pages), .caption = std::move(caption)});
  }
  // The place reads row, column, rows spanned, columns spanned. A page control therefore takes one
  // row and the full eight columns, the same width a panel gets by default.
  void pages(std::string name, std::string parent, int row) {
    t.add({.name = std::move(name), .cls = ControlClass::PageControl, .parent = std::move(parent), .place = {row, 0, 1, 8}});
  }
  void panel(std::string name, std::string parent, int row, int column = 0, int span = 8) {
    t.add({.name = std::move(name), .cls = ControlClass::Panel, .parent = std::move(parent), .place = {row, column, 1, span}});
  }
  void label(std::string name, std::string parent, int row, int column, std::string caption, int span = 1) {
    t.add({.name = std::move(name), .cls = ControlClass::Label, .parent = std::move(parent),
           .place = {row, column, 1, span}, .caption = std::move(caption)});
  }
  // Buttons bind no field and ask for no tab position here, so the tab sequence built with kNext
  // consists of the data controls.
  void button(std::string name, std::string parent, int row, int column, std::string caption) {
    t.add({.name = std::move(name), .cls = ControlClass::Button, .parent = std::move(parent), .place = {row, column},
           .caption = std::move(caption), .handlers = framework::hrClick});
  }
  // A labelled header control bound through the master panel.
  ControlSpec& header(std::string name, std::string caption, ControlClass cls, std::string parent, int row,
                      int column, std::string field, int lookup = 0, int length = 0) {
    // The label's name is "lbl" plus the control's, so PatDOB gets lblPatDOB. This must come
    // before the next statement, which moves name and parent away; label() works on copies. An
    // empty caption still adds a label here, unlike in linked(), so lblPatAddr2 exists without
    // text.
    label("lbl" + name, parent, row, column, std::move(caption));
    // The control sits one column to the right of its label, which is why calls step their columns
    // by two. The tag group is 0 for header controls; a non-zero lookup goes into the tag and also
    // switches on hrLookup. Only a plain Edit is upper-cased, while dates, numbers and phones keep
    // Normal. The reference is returned so that a caller can set decimals, for which there is no
    // parameter; callers use it at once, before the next add.
    return t.add({.name = std::move(name), .cls = cls, .parent = std::move(parent), .tabOrder = kNext,
           .place = {row, column + 1}, .tag = MakeControlTag(0, lookup), .fieldName = std::move(field),
           .length = length, .textCase = cls == ControlClass::Edit ? TextCase::Upper : TextCase::Normal,
           .handlers = kField | (lookup ? framework::hrLookup : 0u)});
  }
  // A labelled control bound by LinkedField.
  ControlSpec& linked(std::string name, std::string caption, ControlClass cls, std::string parent, int row,
                      int column, std::string linkedField, int group = 0, int lookup = 0, int length = 0,
                      int decimals = 0) {
    // An empty caption adds no label and leaves the column before the edit free, so ExtPayerAddr21
    // has no label of its own.
    if (!caption.empty()) label("lbl" + name, parent, row, column, std::move(caption));
    // Placed like a header() control, but bound through linkedField and with a tag group chosen by
    // the caller. The trailing numbers run group, lookup, length, decimals, whereas header() has
    // lookup, length. So 0, 19 on Mod3 is group 0 with lookup 19, and 0, 0, 3 on LineScriptType is
    // a length of 3.
    return t.add({.name = std::move(name), .cls = cls, .parent = std::move(parent), .tabOrder = kNext,
           .place = {row, column + 1}, .tag = MakeControlTag(group, lookup), .linkedField = std::move(linkedField),
           .length = length, .decimals = decimals,
           .textCase = cls == ControlClass::Edit ? TextCase::Upper : TextCase::Normal,
           .handlers = kField | (lookup ? framework::hrLookup : 0u)});
  }
  void frame(const std::vector<ControlSpec>& controls) {
    // Each spec is copied, so the frame's own list stays as it was. Tab numbers counted within one
    // frame would not fit the sequence of the whole form, so every non-negative one is replaced by
    // kNext, which keeps the list's relative order. A negative one passes through unchanged.
    for (ControlSpec c : controls) {
      if (c.tabOrder >= 0) c.tabOrder = kNext;
      t.add(std::move(c));
    }
  }
};

// The patient's further details and the responsible party (legal
// representative), filled from the patient on file and bound to the header.
// Two address lines, city, state, the masked ZIP with its caption and the
// country of a header block, from row on: controls and their fields in
// that order.
struct NamedField {
  const char* control;
  const char* field;
};
// Each of the six positions has a fixed role, so swapping two entries binds the wrong fields
// without a compile error. All six must be given: a shorter list would leave null pointers that
// are then turned into strings. The block takes three rows, and the last holds only the country,
// which lets both callers put the phone beside it from column 2.
void AddressRows(Builder& b, const std::string& g, int row, const NamedField (&f)[6],
                 const char* zipCaption) {
  b.header(f[0].control, "Address", ControlClass::Edit, g, row, 0, f[0].field);
  b.header(f[1].control, "", ControlClass::Edit, g, row, 2, f[1].field);
  b.header(f[2].control, "City", ControlClass::Edit, g, row + 1, 0, f[2].field);
  b.header(f[3].control, "State", ControlClass::Edit, g, row + 1, 2, f[3].field);
  b.label(zipCaption, g, row + 1, 4, "Zip");
  // The ZIP is added directly because header() takes no mask and would name the label after the
  // control. For the legal representative that would be lblLegalZip, while NonZipPostalCodes()
  // refers to lblLegalRepCityStateZip. Column 5 pairs the edit with the label in column 4.
  b.t.add({.name = f[4].control, .cls = ControlClass::Edit, .parent = g, .tabOrder = kNext, .place = {row + 1, 5},
           .fieldName = f[4].field, .mask = std::string(kZipMask), .handlers = kField});
  b.header(f[5].control, "Country", ControlClass::Edit, g, row + 2, 0, f[5].field);
}

// Takes rows 18 to 21 of the patient page with up to three pairs to a row, and puts the
// representative's panel in row 22. No lengths are passed, so they stay at 0, which leaves the
// width to the field.
void PatientDetails(Builder& b, const std::string& p) {
  // Rows 16 and 17 hold the referring physician's ID and name.
  b.header("PatGen", "Generation", ControlClass::Edit, p, 18, 0, "C_PATGEN");
  b.header("PatMaritalStatus", "Marital Status", ControlClass::Edit, p, 18, 2, "C_PATMSTAT");
  b.header("PatEmplStatus", "Employment Status", ControlClass::Edit, p, 18, 4, "C_PATESTAT");
  b.header("PatStudentStatus", "Student Status", ControlClass::Edit, p, 19, 0, "C_PATSSTAT");
  b.header("PatDeathInd", "Death Indicator", ControlClass::Edit, p, 19, 2, "C_PATDEATH");
  b.header("PatDOD", "Date of Death", ControlClass::DateEdit, p, 19, 4, "C_PATDOD");
  b.header("PatSig", "Signature on File", ControlClass::Edit, p, 20, 0, "C_PATSIG");
  b.header("PatROI", "Release of Info.", ControlClass::Edit, p, 20, 2, "C_RELINFO");
  b.header("PatRoiDate", "Release Date", ControlClass::DateEdit, p, 20, 4, "C_ROIDATE");
  b.header("PatCountry", "Country", ControlClass::Edit, p, 21, 0, "C_PATCNTRY");
  b.header("OtherIns", "Other Insurance", ControlClass::Edit, p, 21, 2, "C_PATOINS");
  b.header("PatLegalInd", "Legal Representative", ControlClass::Edit, p, 21, 4, "C_LEGREP");
  b.panel("grpLegalRep", p, 22);
  // Places now count inside the panel and start again at row 0. The address block begins in row 1
  // and ends in row 3 with the country, so the phone goes into row 3 at column 2.
  const std::string g = "grpLegalRep";
  b.header("LegalLastName", "Last Name", ControlClass::Edit, g, 0, 0, "C_RPLNAME");
  b.header("LegalFirstName", "First Name", ControlClass::Edit, g, 0, 2, "C_RPFNAME");
  b.header("LegalMI", "Middle", ControlClass::Edit, g, 0, 4, "C_RPMI");
  AddressRows(b, g, 1,
              {{"LegalAddress1", "C_RPADD1"}, {"LegalAddress2", "C_RPADD2"}, {"LegalCity", "C_RPCITY"},
               {"LegalState", "C_RPST"}, {"LegalZip", "C_RPZIP"}, {"LegalCountry", "C_RPCNTRY"}},
              "lblLegalRepCityStateZip");
  b.header("LegalPhone", "Phone", ControlClass::PhoneEdit, g, 3, 2, "C_RPPHONE");
}

// What the billing provider's record gives the claim: its group, tax ID,
// assignment, dental flag and signature, beside the provider rows.
void ProviderDetails(Builder& b, const std::string& p) {
  // This block stands in columns 6 and 7, beside the patient and provider rows that end at column
  // 5. The calls are not in row order, and Tab follows the calls: after the PIN provider's type it
  // goes to row 7, then to rows 5, 6, 1, 4, 2 and 3. The closing numbers are lookup and length, so
  // 0, 15 means no lookup and 15 characters.
  b.header("PhysGrpNo", "Group Provider", ControlClass::Edit, p, 7, 6, "C_GRP_PROV", 0, 15);
  b.header("FedTaxID", "Fed. Tax ID", ControlClass::Edit, p, 5, 6, "C_FEDTAXID", 0, 15);
  b.header("FedTaxIDType", "Tax ID Type", ControlClass::Edit, p, 6, 6, "C_FEDTAXTP", 0, 1);
  b.header("AcceptAssign", "Accept Assign.", ControlClass::Edit, p, 1, 6, "C_PRVASSN", 0, 1);
  b.header("DentalInd", "Dental", ControlClass::Edit, p, 4, 6, "C_DENTAL", 0, 1);
  b.header("ProviderSOF", "Provider Signature", ControlClass::Edit, p, 2, 6, "C_PRVSIGI", 0, 1);
  b.header("ProviderSigDate", "Signature Date", ControlClass::DateEdit, p, 3, 6, "C_PRVSIGD");
}

// Sets label and edit pairs in columns 0, 2 and 4 and leaves columns 6 and 7 to ProviderDetails().
// Nothing is placed in rows 8 to 12 here, so look at the other steps of Build() before using them.
// A single closing number is the lookup: 1 for the PCN, 2 for the three parts of the name, and 9
// for both provider IDs, the same 9 that RendPhys# has on the lines.
void PatientPage(Builder& b) {
  const std::string p(kPatientPage);
  b.header("PCN", "Patient Control No.", ControlClass::Edit, p, 0, 0, "C_PCN", 1);
  b.header("LOB", "LOB", ControlClass::Edit, p, 0, 2, "C_LOB", 0, 3);
  b.header("CobInd", "COB", ControlClass::Edit, p, 0, 4, "C_COBIND", 0, 1);
  b.header("PatLName", "Last Name", ControlClass::Edit, p, 1, 0, "C_PATLNAME", 2);
  b.header("PatFName", "First Name", ControlClass::Edit, p, 1, 2, "C_PATFNAME", 2);
  b.header("PatMI", "Middle", ControlClass::Edit, p, 1, 4, "C_PATINIT", 2);
  b.header("PatDOB", "Birth Date", ControlClass::DateEdit, p, 2, 0, "C_PATDOB");
  b.header("PatSex", "Sex", ControlClass::Edit, p, 2, 2, "C_PATSEX");
  b.header("PatPhone", "Phone", ControlClass::PhoneEdit, p, 2, 4, "C_PATPHONE");
  b.header("PatAddr1", "Address", ControlClass::Edit, p, 3, 0, "C_PATADDR1");
  b.header("PatAddr2", "", ControlClass::Edit, p, 3, 2, "C_PATADDR2");
  b.header("PatCity", "City", ControlClass::Edit, p, 4, 0, "C_PATCITY");
  b.header("PatState", "State", ControlClass::Edit, p, 4, 2, "C_PATSTATE");
  b.label("lblPatientZip", p, 4, 4, "Zip");
  // Added directly for its mask. Its label is lblPatientZip, not the lblPatZip that header() would
  // derive, and NonZipPostalCodes() finds it under that name.
  b.t.add({.name = "PatZip", .cls = ControlClass::Edit, .parent = p, .tabOrder = kNext, .place = {4, 5},
           .fieldName = "C_PATZIP", .mask = std::string(kZipMask), .handlers = kField});
  b.header("BillProviderID", "Billing Provider", ControlClass::Edit, p, 5, 0, "C_BILLPROV", 9);
  b.header("BillProviderRecSeq", "Seq", ControlClass::NumEdit, p, 5, 2, "C_BILLSEQ");
  b.header("BillProviderType", "Type", ControlClass::Edit, p, 5, 4, "C_BILLTYPE");
  b.header("BillProviderNPI", "NPI", ControlClass::Edit, p, 6, 0, "C_BILLNPI");
  b.header("BillProviderPayerID", "Payer ID", ControlClass::Edit, p, 6, 2, "C_BILLPAY");
  b.header("BillProviderGroupNum", "Group No.", ControlClass::Edit, p, 6, 4, "C_BILLGPNO");
  b.header("PhysPinNo", "PIN Provider", ControlClass::Edit, p, 7, 0, "C_PIN_PROV", 9);
  b.header("PinProvRecSeq", "Seq", ControlClass::NumEdit, p, 7, 2, "C_PINPRSEQ");
  b.header("PinProvType", "Type", ControlClass::Edit, p, 7, 4, "C_PINTYPE");
  ProviderDetails(b, p);
  b.header("DiagVS", "ICD Versions", ControlClass::Edit, p, 13, 0, "C_DIAGVS");
  // The totals get their two decimals through the returned reference; without it they would keep
  // the spec's default.
  b.header("TotalTotChgs", "Total Charges", ControlClass::NumEdit, p, 14, 0, "C_TOTCHGS").decimals = 2;
  b.header("TotalAmountPaid", "Amount Paid", ControlClass::NumEdit, p, 14, 2, "C_AMTPAID").decimals = 2;
  b.header("TotalBalanceDue", "Balance Due", ControlClass::NumEdit, p, 14, 4, "C_BALDUE").decimals = 2;
  b.label("lblRefIDList", p, 15, 2, "Reference ID Types");
  // The list binds no field and has no handlers, so it reports neither enter, exit nor change. It
  // still takes a tab position, ahead of Total Units, which stands to its left in the same row but
  // is added after it.
  b.t.add({.name = "RefIDListBox", .cls = ControlClass::ComboBox, .parent = p, .tabOrder = kNext, .place = {15, 3}});
  b.header("TotalUnitsDays", "Total Units", ControlClass::NumEdit, p, 15, 0, "C_TOTUNITS").decimals = 2;
  PatientDetails(b, p);
}

// Gives each of the payers 1 to 3 a column and keeps column 0 for the row captions. A caption is
// made once for a row, so lblInsZip stands for InsZip1, InsZip2 and InsZip3 together.
void PayerPage(Builder& b) {
  const std::string p(kPayerPage);
  b.label("lblPayerPrimary", p, 0, 1, "Primary");
  b.label("lblPayerSecondary", p, 0, 2, "Secondary");
  b.label("lblPayerTertiary", p, 0, 3, "Tertiary");
  struct Row {
    const char* stem;
    const char* caption;
    const char* field;
    int lookup;
  };
  // One entry makes a caption and three edits. Its position is its grid row, counted from 1, so an
  // entry inserted in the middle pushes all later rows down. A lookup of 0 means none; only the
  // payer's ID and name have one.
  const Row rows[] = {{"PayerID", "Payer ID", "CP_PAYID", 5},
                      {"PayerName", "Payer Name", "CP_PAYNAME", 6},
                      {"PayerLOB", "Payer LOB", "CP_PAYLOB", 0},
                      {"InsuranceType", "Insurance Type", "CP_INSTYP", 0},
                      {"InsID", "Insured ID", "CP_INSID", 0},
                      {"InsPatRel", "Relationship", "CP_RELINS", 0},
                      {"InsLName", "Insured Last", "CP_LNAME", 0},
                      {"InsFName", "Insured First", "CP_FNAME", 0},
                      {"InsInit", "Middle", "CP_MI", 0},
                      {"InsGen", "Generation", "CP_GEN", 0},
                      {"InsAddr1", "Insured Address", "CP_IADDR1", 0},
                      {"InsAddr2", "", "CP_IADDR2", 0},
                      {"InsCity", "City", "CP_ICITY", 0},
                      {"InsState", "State", "CP_ISTATE", 0},
                      {"InsZip", "Zip", "CP_IZIP", 0},
                      {"InsCountry", "Country", "CP_ICNTRY", 0},
                      {"InsPhone", "Phone", "CP_IPHONE", 0},
                      {"InsPhoneExt", "Phone Ext.", "CP_IPHNEXT", 0},
                      {"InsContact", "Contact", "CP_ICNTACT", 0},
                      {"InsSig", "Signature Source", "CP_SIGSRC", 0},
                      {"InsAOB", "Assignment of Benefits", "CP_ASNBEN", 0},
                      {"InsStat", "Employment Status", "CP_ESTAT", 0},
                      {"GroupNumber", "Group No.", "CP_GRPNO", 0},
                      {"PatientID", "Patient ID", "CP_PATID", 0}};
  // Lives outside the loops because its final value places what follows: after the 24 entries it
  // stands at 25.
  int r = 1;
  for (const Row& row : rows) {
    b.label(std::string("lbl") + row.stem, p, r, 0, row.caption);
    ++r;
  }
  // Looping by payer first makes Tab run down the whole column of one payer before it enters the
  // next. With the loops exchanged it would jump across the payers on each row.
  for (int payer = 1; payer <= 3; ++payer) {
    r = 1;
    for (const Row& row : rows) {
      const std::string n = std::to_string(payer);
      // The stem must match as a whole, so InsPhoneExt remains a plain edit.
      const ControlClass cls = std::string_view(row.stem) == "InsPhone" ? ControlClass::PhoneEdit : ControlClass::Edit;
      // For payer 2 the InsZip entry gives InsZip2 in row 15, column 2, with tag group 22 and the
      // link CP_IZIP(2). Groups 21 to 23 tell the payers apart on this page; the extended fields
      // use 24 to 26, so the two sets do not overlap. All edits of this page are upper case, the
      // phone included, and only the ZIP gets a mask.
      b.t.add({.name = row.stem + n, .cls = cls, .parent = p, .tabOrder = kNext, .place = {r, payer},
               .tag = MakeControlTag(20 + payer, row.lookup),
               .linkedField = std::string(row.field) + "(" + n + ")", .textCase = TextCase::Upper,
               .mask = std::string_view(row.stem) == "InsZip" ? std::string(kZipMask) : std::string(),
               .handlers = kField | (row.lookup ? framework::hrLookup : 0u)});
      ++r;
    }
    const std::string n = std::to_string(payer);
    // With r at 25, the two image labels go to rows 25 and 26 under the payer's column. Their
    // names carry the payer's number in the middle, as in Payer2OnImage.
    b.label("Payer" + n + "OnImage", p, r, payer, "[submission payer]");
    b.label("Payer" + n + "OffImage", p, r + 1, payer, "");
  }
  // r still holds 25 from the last payer, which puts the buttons in row 27, right below the image
  // labels.
  b.button("BtnClearPrimaryPayer", p, r + 2, 1, "Clear Primary");
  b.button("BtnClearSecondaryPayer", p, r + 2, 2, "Clear Secondary");
  b.button("BtnClearTertiaryPayer", p, r + 2, 3, "Clear Tertiary");
}

// Fills a nested page control: a page for each payer, one for the local fields, and COB pages for
// the primary and secondary payer but not for the tertiary. The COB pages stay empty here; Build()
// puts the payer frames' controls on them afterwards, so this function has to run first.
void ExtPayerPage(Builder& b) {
  const std::string p(kExtPayerPage);
  b.pages("PageControlExtPayer", p, 0);
  for (int payer = 1; payer <= 3; ++payer) {
    const std::string n = std::to_string(payer);
    const std::string page = payer == 1 ? "tabExtPayerPrimary" : payer == 2 ? "tabExtPayerSecondary" : "tabExtPayerTertiary";
    b.page(page, "PageControlExtPayer", payer == 1 ? "Primary" : payer == 2 ? "Secondary" : "Tertiary");
    b.panel("grpExtendedPayer" + n, page, 0);
    const std::string g = "grpExtendedPayer" + n;
    b.linked("ExtPayerAddr1" + n, "Payer Address", ControlClass::Edit, g, 0, 0, "CP_PADDR1(" + n + ")", 23 + payer);
    b.linked("ExtPayerAddr2" + n, "", ControlClass::Edit, g, 0, 2, "CP_PADDR2(" + n + ")", 23 + payer);
    b.linked("ExtPayerSource" + n, "Source", ControlClass::Edit, g, 0, 4, "CP_PAYSRC(" + n + ")", 23 + payer);
    b.linked("ExtPayerCity" + n, "City", ControlClass::Edit, g, 1, 0, "CP_PCITY(" + n + ")", 23 + payer);
    b.linked("ExtPayerState" + n, "State", ControlClass::Edit, g, 1, 2, "CP_PSTATE(" + n + ")", 23 + payer);
    b.linked("ExtPayerZip" + n, "Zip", ControlClass::Edit, g, 1, 4, "CP_PZIP(" + n + ")", 23 + payer);
    b.linked("InsDOB" + n, "Insured Birth Date", ControlClass::DateEdit, g, 2, 0, "CP_DOB(" + n + ")", 23 + payer);
    b.linked("InsSex" + n, "Sex", ControlClass::Edit, g, 2, 2, "CP_SEX(" + n + ")", 23 + payer);
    b.linked("EmpName" + n, "Employer", ControlClass::Edit, g, 3, 0, "CP_ENAME(" + n + ")", 23 + payer);
    b.linked("GroupName" + n, "Group Name", ControlClass::Edit, g, 3, 2, "CP_GRPNM(" + n + ")", 23 + payer);
  }
  // The payers' local fields; which show, with which captions, comes from
  // the local field set-up.
  b.page("tabPayerLocalFields", "PageControlExtPayer", "Local Fields");
  const char* groups[] = {"grpPriPayerLocalFields", "grpSecPayerLocalFields", "grpTerPayerLocalFields"};
  for (int k = 1; k <= 4; ++k)
    b.label("lblPayerLocal" + std::to_string(k), "tabPayerLocalFields", k, 0, "Local " + std::to_string(k));
  for (int payer = 1; payer <= 3; ++payer) {
    const std::string n = std::to_string(payer);
    // The panel spans four rows from row 1, so its inner rows 0 to 3 stand level with the captions
    // Local 1 to Local 4 in column 0. The payer's number serves as the column.
    b.t.add({.name = groups[payer - 1], .cls = ControlClass::Panel, .parent = "tabPayerLocalFields",
             .place = {1, payer, 4, 1}});
    // In the name the field's number comes before the payer's: PayerLocal23 is local field 2 of
    // payer 3, bound to CP_LOCAL2(3). The tag group is 20 + payer, as on the main payer page, and
    // not the 23 + payer of the neighbouring pages.
    for (int k = 1; k <= 4; ++k)
      b.t.add({.name = "PayerLocal" + std::to_string(k) + n, .cls = ControlClass::Edit, .parent = groups[payer - 1],
               .tabOrder = kNext, .place = {k - 1, 0}, .tag = MakeControlTag(20 + payer, 0),
               .linkedField = "CP_LOCAL" + std::to_string(k) + "(" + n + ")", .textCase = TextCase::Upper,
               .handlers = kField});
  }
  b.page(std::string(cobframes::kPrimaryCobPage), "PageControlExtPayer", "COB Info (Primary)");
  b.page(std::string(cobframes::kSecondaryCobPage), "PageControlExtPayer", "COB Info (Secondary)");
}

// Diagnosis codes first..last in a row after their label, bound to the header.
void DiagnosisCodes(Builder& b, const std::string& parent, int first, int last, std::string caption) {
  // The first number is part of the label's name, so the two calls make lblDiagCodes1 and
  // lblDiagCodes9 instead of the same name twice. The caption covers columns 0 and 1, which is why
  // the codes start at column 2.
  b.label("lblDiagCodes" + std::to_string(first), parent, 0, 0, std::move(caption), 2);
  // A code takes two columns counted from the first of its row: in the row 1 to 8, code 8 has its
  // label in column 16 and its edit in 17, while code 9 starts its own row at column 2 again. The
  // closing 15 is the lookup and 7 the length.
  for (int i = first; i <= last; ++i)
    b.header("DiagCode" + std::to_string(i), std::to_string(i) + ".", ControlClass::Edit, parent, 0,
             2 + (i - first) * 2, "C_DIAG" + std::to_string(i), 15, 7);
}

// Makes the grid of claim lines and then the pages with the details of a single line. Links in the
// grid carry a row, as in L_FROM(#), while the detail pages mostly name the bare field, such as
// L_MOD3. The MSP/COB page and most attachment pages are only opened here, for later steps of
// Build() to fill.
void LinesPage(Builder& b) {
  const std::string p(kLinesPage);
  b.pages("PageControlLines", p, 0);
  const std::string items(kLineItemsPage);
  b.page(items, "PageControlLines", "Line Item Details");
  // Diagnoses 1-8 above the lines they point at; 9-12 sit on "Ext. Pat/Gen
  // (2)", where Tab out of a filled diagnosis 8 jumps.
  b.panel("PanelDiagCodes", items, 0);
  DiagnosisCodes(b, "PanelDiagCodes", 1, 8, "Diagnosis Codes (1 - 8):");
  b.panel("ScrollBoxLines", items, 1);
  const std::string box = "ScrollBoxLines";
  // Entry c heads grid column c + 1, so the order has to match columns[] below: Charges has index
  // 8 in both lists and lands in column 9 both times. Column 0 belongs to the line number.
  const char* heads[] = {"From", "Thru", "POS", "EMG", "HCPCS", "M1", "M2", "Diag", "Charges", "Units",
                         "EP", "FP", "AT", "Rendering", "Seq"};
  // The 15 has to follow the length of heads; a larger count would read past its end.
  for (int c = 0; c < 15; ++c) b.label("lblLineHead" + std::to_string(c + 1), box, 0, c + 1, heads[c]);
  // Lengths are the line fields' widths, so that a typed-full edit moves on.
  struct Column {
    const char* stem;
    const char* field;
    ControlClass cls;
    int lookup;
    int length;
    int decimals = 0;
  };
  // The closing numbers are lookup, length and decimals. Dates and numbers have a length of 0.
  // Mod1# and Mod2# use lookup 19, as do Mod3 and Mod4 on the extended page, so a change of that
  // number concerns all four.
  const Column columns[] = {{"ServDateFrom#", "L_FROM", ControlClass::DateEdit, 0, 0},
                            {"ServDateThru#", "L_TO", ControlClass::DateEdit, 0, 0},
                            {"PosCode#", "L_POS", ControlClass::Edit, 31, 2},
                            {"LineEM#", "L_EMER", ControlClass::Edit, 0, 1},
                            {"ProcCode#", "L_HCPCS", ControlClass::Edit, 13, 5},
                            {"Mod1#", "L_MOD1", ControlClass::Edit, 19, 2},
                            {"Mod2#", "L_MOD2", ControlClass::Edit, 19, 2},
                            {"Diagnosis#", "L_DIAG", ControlClass::Edit, 0, 12},
                            {"Charges#", "L_CHARGES", ControlClass::NumEdit, 0, 0, 2},
                            {"Units#", "L_UNITS", ControlClass::NumEdit, 0, 0, 2},
                            {"LineEP#", "L_EPSDT", ControlClass::Edit, 0, 1},
                            {"LineFP#", "L_FAMILY", ControlClass::Edit, 0, 1},
                            {"LineAT#", "L_ATT_NAR", ControlClass::Edit, 0, 1},
                            {"RendPhys#", "L_RENDER", ControlClass::Edit, 9, 15},
                            {"RendRecSeq#", "L_RENDSEQ", ControlClass::NumEdit, 0, 0}};
  // One pattern stands for six screen rows, and the # in names, links and the caption stands for
  // the row's number. Starting at grid row 1 leaves row 0 to the heads. Code that looks up a line
  // control by name depends on these stems.
  framework::RowStem stem{.group = "Lines", .count = 6, .firstGridRow = 1};
  stem.columns.push_back({.cell = {.name = "lblLN#", .cls = ControlClass::Label, .parent = box, .place = {0, 0},
                                   .caption = "#"}});
  int column = 1;
  for (const Column& c : columns) {
    // Service dates may lie ahead (a claim keyed before the visit).
    const bool serviceDate = c.cls == ControlClass::DateEdit;
    // Counting column up from 1 keeps the edits under their heads. The last argument of the tag is
    // the service date flag, set for the two date columns alone. The tag group moves on by one
    // with each row from its base of 200, so a control's tag tells which row it belongs to.
    stem.columns.push_back(
        {.cell = {.name = c.stem, .cls = c.cls, .parent = box, .tabOrder = kNext, .place = {0, column++},
                  .tag = MakeControlTag(200, c.lookup, false, false, false, serviceDate), .linkedField = std::string(c.field) + "(#)",
                  .length = c.length, .decimals = c.decimals,
                  .textCase = c.cls == ControlClass::Edit ? TextCase::Upper : TextCase::Normal,
                  .handlers = kField | (c.lookup ? framework::hrLookup : 0u)},
         .tagGroupStep = 1});
  }
  b.t.addRows(stem);
  b.panel("PanelLineButtons", items, 2);
  b.button("BtnLinesUp", "PanelLineButtons", 0, 0, "Up");
  b.button("BtnLinesPageUp", "PanelLineButtons", 0, 1, "Page Up");
  b.button("BtnLinesDown", "PanelLineButtons", 0, 2, "Down");
  b.button("BtnLinesPageDown", "PanelLineButtons", 0, 3, "Page Down");

  b.page("tabLineDetailExt", "PageControlLines", "Extended Details (Line 99)");
  const std::string e1 = "tabLineDetailExt";
  b.linked("Mod3", "Modifier 3", ControlClass::Edit, e1, 0, 0, "L_MOD3", 0, 19);
  b.linked("Mod4", "Modifier 4", ControlClass::Edit, e1, 0, 2, "L_MOD4", 0, 19);
  b.linked("AnesthesiaMinutes", "Anesthesia Minutes", ControlClass::NumEdit, e1, 1, 0, "L_MINUTES");
  b.linked("ProcType", "Procedure Type", ControlClass::Edit, e1, 1, 2, "L_PROCTYP");
  b.linked("LineProcDesc", "Description", ControlClass::Edit, e1, 2, 0, "LA_PROCDSC");
  b.linked("UnitsType", "Units Type", ControlClass::Edit, e1, 3, 0, "L_UNITSTYP");
  b.linked("CopayStatus", "Copay Status", ControlClass::Edit, e1, 3, 2, "L_COPAYSTA");
  b.linked("PurSvc", "Purchased Service", ControlClass::Edit, e1, 4, 0, "L_PURSVC");
  b.linked("PurSvcCharges", "Charges", ControlClass::NumEdit, e1, 4, 2, "L_PURSVCCH").decimals = 2;
  b.linked("HospiceEmployed", "Hospice Employed", ControlClass::Edit, e1, 5, 0, "LA_HOSPICE");
  b.linked("InitialTreatmentDate", "Initial Treatment", ControlClass::DateEdit, e1, 6, 0, "LA_INITRDT");
  b.linked("ShippedDate", "Shipped Date", ControlClass::DateEdit, e1, 6, 2, "LA_SHIPDDT");
  b.linked("SalesTax", "Sales Tax", ControlClass::NumEdit, e1, 7, 0, "LA_SALETAX").decimals = 2;
  b.linked("Postage", "Postage", ControlClass::NumEdit, e1, 7, 2, "LA_POSTTAX").decimals = 2;
  b.linked("AnesthesiaUnits", "Add'l Anesthesia Units", ControlClass::NumEdit, e1, 8, 0, "LA_OBASUNT").decimals = 3;

  b.page("tabLineDetailExt2", "PageControlLines", "Ext Details 2 (Line 99)");
  const std::string e2 = "tabLineDetailExt2";
  // The link names occurrence 1 of ID_ID and adds PSSL after a comma; the whole text is stored as
  // it stands. Among the detail controls added in this function it is the only one with a tag
  // group, 482, followed by its lookup, 35.
  b.linked("LinePurSvcsID", "Purchased Service Provider", ControlClass::Edit, e2, 0, 0, "ID_ID(1),PSSL", 482, 35);
  b.linked("LineNdcCode", "National Drug Code", ControlClass::Edit, e2, 1, 0, "LA_NDCODE");
  b.linked("LineNdcType", "Qualifier", ControlClass::Edit, e2, 1, 2, "LA_NDCTP");
  // The drug's unit price and units keep three decimals, like the additional anesthesia units,
  // while charges, tax, postage and the DME amounts have two.
  b.linked("LineNdcUnitPrice", "Unit Price", ControlClass::NumEdit, e2, 1, 4, "LA_NDCCOST").decimals = 3;
  b.linked("LineNdcUnits", "Units", ControlClass::NumEdit, e2, 2, 0, "LA_NDUNITS").decimals = 3;
  b.linked("LineNdcUnitsType", "Unit Type", ControlClass::Edit, e2, 2, 2, "LA_NDUNTYP");
  b.linked("LineScriptNo", "Prescription No.", ControlClass::Edit, e2, 3, 0, "LA_SCRPTNO");
  b.linked("LineScriptDate", "Prescription Date", ControlClass::DateEdit, e2, 3, 2, "LA_SCRPTDT");
  b.linked("LineScriptType", "Type", ControlClass::Edit, e2, 3, 4, "LA_SCRPTYP", 0, 0, 3);
  b.linked("LineDmeLength", "DME Length", ControlClass::NumEdit, e2, 4, 0, "LA_DMELEN");
  b.linked("LineDmeRental", "DME Rental", ControlClass::NumEdit, e2, 4, 2, "LA_DMERENT").decimals = 2;
  b.linked("LineDmePurchase", "DME Purchase", ControlClass::NumEdit, e2, 4, 4, "LA_DMEPURC").decimals = 2;
  b.linked("LineDmeFrequency", "Rental Period", ControlClass::Edit, e2, 5, 0, "LA_DMEFREQ", 0, 0, 1);

  b.page("tabLineDetailExt3", "PageControlLines", "Ext Details 3 (Line 99)");
  const std::string e3 = "tabLineDetailExt3";
  b.linked("LineFacilityName", "Facility", ControlClass::Edit, e3, 0, 0, "LA_FACNAME", 0, 36);
  b.linked("LineFacilityType", "Type", ControlClass::Edit, e3, 0, 2, "LA_FACTP", 0, 0, 3);
  b.linked("LineFacilityAddress1", "Address", ControlClass::Edit, e3, 1, 0, "LA_FACADD1");
  b.linked("LineFacilityAddress2", "", ControlClass::Edit, e3, 1, 2, "LA_FACADD2");
  b.linked("LineFacilityCity", "City", ControlClass::Edit, e3, 2, 0, "LA_FACCITY");
  b.linked("LineFacilityState", "State", ControlClass::Edit, e3, 2, 2, "LA_FACST");
  // The label and edit are added apart because linked() takes no mask. The label has the name
  // linked() would have given it, and NonZipPostalCodes() relies on that name. LineOrdProvZip
  // further down goes through linked() and has no mask.
  b.label("lblLineFacilityZip", e3, 2, 4, "Zip");
  b.t.add({.name = "LineFacilityZip", .cls = ControlClass::Edit, .parent = e3, .tabOrder = kNext, .place = {2, 5},
           .linkedField = "LA_FACZIP", .textCase = TextCase::Upper, .mask = std::string(kZipMask), .handlers = kField});
  b.linked("LineFacilityCountry", "Country", ControlClass::Edit, e3, 2, 6, "LA_FACCTRY", 0, 0, 3);
  b.linked("LineOrdProvAddress1", "Ordering Provider Address", ControlClass::Edit, e3, 3, 0, "LA_ORDRAD1");
  b.linked("LineOrdProvAddress2", "", ControlClass::Edit, e3, 3, 2, "LA_ORDRAD2");
  b.linked("LineOrdProvCity", "City", ControlClass::Edit, e3, 4, 0, "LA_ORDRCTY");
  b.linked("LineOrdProvState", "State", ControlClass::Edit, e3, 4, 2, "LA_ORDRST");
  b.linked("LineOrdProvZip", "Zip", ControlClass::Edit, e3, 4, 4, "LA_ORDRZIP");
  b.linked("LineOrdProvCountry", "Country", ControlClass::Edit, e3, 4, 6, "LA_ORDRCNT", 0, 0, 3);

  b.page("tabLineLocalFields", "PageControlLines", "Local Fields (Line 99)");
  // The captions, and which of the ten show, come from the local field set-up.
  b.panel("grpLineLocalFields", "tabLineLocalFields", 0);
  for (int i = 1; i <= 3; ++i)
    b.linked("LineLocalField" + std::to_string(i), "Local " + std::to_string(i), ControlClass::Edit,
             "grpLineLocalFields", i - 1, 0, "L_LOCAL" + std::to_string(i));
  // Continues the rows and captions of the first three fields but starts its own field numbers
  // again: LineLocalExtField1 stands in row 3, reads Local 4 and is bound to LA_LOCAL1. The last
  // one is in row 9 and reads Local 10.
  for (int i = 1; i <= 7; ++i)
    b.linked("LineLocalExtField" + std::to_string(i), "Local " + std::to_string(i + 3), ControlClass::Edit,
             "grpLineLocalFields", i + 2, 0, "LA_LOCAL" + std::to_string(i));
  b.page(std::string(cobframes::kLineCobPage), "PageControlLines", "MSP/COB (Line 99)");
  // Page names and captions come from the list of attachment kinds, so a new kind gets its page
  // without a change here. The pages have to be in place before Build() adds the attachment
  // values.
  for (const attachments::AttachmentKind& k : attachments::AttachmentKinds())
    b.page(std::string(k.page), "PageControlLines", std::string(k.caption));
  // The two notices name their pages as literals, which must agree with the names in the
  // attachment kinds; a page renamed there has to be renamed here too.
  b.label("lblHspInfo", "tabAttachHSP", 0, 0, "Hospice attachment details will be presented on this tab.");
  b.label("lblCpoInfo", "tabAttachCPO", 0, 0, "Care Plan Oversight attachment details will be presented on this tab.");
}

// Hidden one-character controls the rule base reports group errors on
// (the error display maps each to the row control it stands for).
void Surrogates(Builder& b) {
  // The endings follow a pattern: a FirstLine control links to a field in SZ, a FirstEmptyLine
  // control to one in SN, and a name surrogate to one in NS. The parent is the page the group
  // belongs to, so the line entries are spread over the three detail pages. The group is 0
  // throughout this list; the payers' anchors below set their own.
  struct Surrogate {
    const char* name;
    const char* field;
    const char* parent;
    int group;
  };
  const Surrogate list[] = {
      {"ClmPwkSurrogateFirstLine", "C_PWKCSZ", "tabPatient", 0},
      {"ClmPwkSurrogateFirstEmptyLine", "C_PWKCSN", "tabPatient", 0},
      {"ClmNoteSurrogateFirstLine", "C_NTECSZ", "tabPatient", 0},
      {"ClmNoteSurrogateFirstEmptyLine", "C_NTECSN", "tabPatient", 0},
      {"ClmToothStatusSurrogateFirstLine", "C_TSTCSZ", "tabPatient", 0},
      {"ClmToothStatusSurrogateFirstEmptyLine", "C_TSTCSN", "tabPatient", 0},
      {"RefPhysNameSurrogate", "C_REFCNS", "tabPatient", 0},
      {"Refer2ndPhysNameSurrogate", "C_RF2CNS", "tabPatient", 0},
      {"SuperPhysNameSurrogate", "C_SUPCNS", "tabPatient", 0},
      {"AstSurgPhysNameSurrogate", "C_ASTCNS", "tabPatient", 0},
      {"RefPhysIDSurrogateFirstLine", "C_REFCSZ", "tabPatient", 0},
      {"FacilityIDSurrogateFirstLine", "C_FACCSZ", "tabPatient", 0},
      {"Refer2ndPhysIDSurrogateFirstLine", "C_RF2CSZ", "tabPatient", 0},
      {"SuperPhysIDSurrogateFirstLine", "C_SUPCSZ", "tabPatient", 0},
      {"AstSurgPhysIDSurrogateFirstLine", "C_ASTCSZ", "tabPatient", 0},
      {"RefPhysIDSurrogateFirstEmptyLine", "C_REFCSN", "tabPatient", 0},
      {"FacilityIDSurrogateFirstEmptyLine", "C_FACCSN", "tabPatient", 0},
      {"Refer2ndPhysIDSurrogateFirstEmptyLine", "C_RF2CSN", "tabPatient", 0},
      {"SuperPhysIDSurrogateFirstEmptyLine", "C_SUPCSN", "tabPatient", 0},
      {"AstSurgPhysIDSurrogateFirstEmptyLine", "C_ASTCSN", "tabPatient", 0},
      {"LinePwkSurrogateFirstLine", "L_PWKLSZ", "tabLineDetailExt", 0},
      {"LinePwkSurrogateFirstEmptyLine", "L_PWKLSN", "tabLineDetailExt", 0},
      {"LineNoteSurrogateFirstLine", "L_NTELSZ", "tabLineDetailExt", 0},
      {"LineNoteSurrogateFirstEmptyLine", "L_NTELSN", "tabLineDetailExt", 0},
      {"LinePurSvcsNameSurrogate", "L_PSSLNS", "tabLineDetailExt2", 0},
      {"LineSupProvNameSurrogate", "L_SUPLNS", "tabLineDetailExt2", 0},
      {"LineOrdProvNameSurrogate", "L_ORDLNS", "tabLineDetailExt2", 0},
      {"LineRefProvNameSurrogate", "L_REFLNS", "tabLineDetailExt2", 0},
      {"LineRef2ndProvNameSurrogate", "L_RF2LNS", "tabLineDetailExt2", 0},
      {"LineAsstSurgNameSurrogate", "L_ASTLNS", "tabLineDetailExt2", 0},
      {"LineFacilityIDSurrogateFirstLine", "LA_FACLSZ", "tabLineDetailExt3", 0},
      {"LineRndProvIDSurrogateFirstLine", "L_RNDLSZ", "tabLineDetailExt2", 0},
      {"LinePurSvcsIDSurrogateFirstLine", "L_PSSLSZ", "tabLineDetailExt2", 0},
      {"LineSupProvIDSurrogateFirstLine", "L_SUPLSZ", "tabLineDetailExt2", 0},
      {"LineOrdProvIDSurrogateFirstLine", "L_ORDLSZ", "tabLineDetailExt2", 0},
      {"LineRefProvIDSurrogateFirstLine", "L_REFLSZ", "tabLineDetailExt2", 0},
      {"LineRef2ndProvIDSurrogateFirstLine", "L_RF2LSZ", "tabLineDetailExt2", 0},
      {"LineAsstSurgIDSurrogateFirstLine", "L_ASTLSZ", "tabLineDetailExt2", 0},
      {"LineFacilityIDSurrogateFirstEmptyLine", "LA_FACLSN", "tabLineDetailExt3", 0},
      {"LineRndProvIDSurrogateFirstEmptyLine", "L_RNDLSN", "tabLineDetailExt2", 0},
      {"LinePurSvcsIDSurrogateFirstEmptyLine", "L_PSSLSN", "tabLineDetailExt2", 0},
      {"LineSupProvIDSurrogateFirstEmptyLine", "L_SUPLSN", "tabLineDetailExt2", 0},
      {"LineOrdProvIDSurrogateFirstEmptyLine", "L_ORDLSN", "tabLineDetailExt2", 0},
      {"LineRefProvIDSurrogateFirstEmptyLine", "L_REFLSN", "tabLineDetailExt2", 0},
      {"LineRef2ndProvIDSurrogateFirstEmptyLine", "L_RF2LSN", "tabLineDetailExt2", 0},
      {"LineAsstSurgIDSurrogateFirstEmptyLine", "L_ASTLSN", "tabLineDetailExt2", 0},
      {"LineRefNoSurrogateFirstLine", "L_MSCLSZ", "tabLineDetailExt2", 0},
      {"LineRefNoSurrogateFirstEmptyLine", "L_MSCLSN", "tabLineDetailExt2", 0},
  };
  // No place, tab order or handlers are given, so none of these controls joins the tab sequence or
  // reports field events. What identifies them is the name and the linked field.
  for (const Surrogate& s : list)
    // The purchased-service name surrogate is a stored line field: a hidden edit, not an anchor.
    b.t.add({.name = s.name, .cls = std::string_view(s.field) == "L_PSSLNS" ? ControlClass::Edit : ControlClass::Anchor, .parent = s.parent, .tag = MakeControlTag(s.group, 0),
             .linkedField = s.field, .length = 1});
  // The payer's number goes into name, parent and link alike: for payer 2 it gives
  // PayerInsRefIDSurrogateFirstLine2 on grpExtendedPayer2, linked to CP_MSCPSZ(2) in group 25.
  // ExtPayerPage() makes these panels and must have run before.
  for (int p = 1; p <= 3; ++p) {
    const std::string n = std::to_string(p);
    const std::string parent = "grpExtendedPayer" + n;
    b.t.add({.name = "PayerInsRefIDSurrogateFirstLine" + n, .cls = ControlClass::Anchor, .parent = parent,
             .tag = MakeControlTag(23 + p, 0), .linkedField = "CP_MSCPSZ(" + n + ")", .length = 1});
    b.t.add({.name = "PayerInsRefIDSurrogateFirstEmptyLine" + n, .cls = ControlClass::Anchor, .parent = parent,
             .tag = MakeControlTag(23 + p, 0), .linkedField = "CP_MSCPSN(" + n + ")", .length = 1});
  }
}

// The payer area's and header events' own controls.
void PayerAreaButtons(Builder& b) { b.button("BtnAudit", "PanelButton", 1, 7, "A&udit"); }

void ButtonPanel(Builder& b) {
  b.panel("PanelButton", "", 1);
  const std::string p = "PanelButton";
  // The message spans columns 0 to 2, so the PAPER mark can start in column 3 without covering it.
  b.label("lblErrorMessage", p, 0, 0, "", 3);
  b.label("lblPaperClaim", p, 0, 3, "PAPER");
  b.button("BtnErrorList", p, 1, 0, "&Error List");
  b.button("BtnSaveWithErrors", p, 1, 1, "Save &With Errors");
  b.button("BtnShowPaymentHistory", p, 1, 2, "Show &Payment History");
  b.button("BtnRecalculate", p, 1, 3, "Rec&alculate");
  b.button("BtnCancelRun", p, 1, 4, "Cancel &Run");
  b.button("BtnSave", p, 1, 5, "&Save");
  b.button("BtnClose", p, 1, 6, "&Close");  // "&Cancel" while the claim is edited
  // Adds the button for column 7, the next after Close. Its parent is this panel, so the call
  // cannot come before the panel is added.
  PayerAreaButtons(b);
  b.label("lblCopyrightCPT", p, 2, 0, "", 7);
}

// The service facility's address and contact, below its name and ID row
// (the group comes with the recurring roles).
void FacilityAddress(Builder& b) {
  // Rows 0 and 1 of the group are left alone. The address block runs from row 2 to row 4, where
  // the country stands in column 0, so the phone and its extension fill columns 2 and 4 of that
  // row. Build() has to call this after AddRecurringControls(), or the parent would not exist yet.
  const std::string g = "grpFacility";
  AddressRows(b, g, 2,
              {{"FacilityAddress1", "C_FACADD1"}, {"FacilityAddress2", "C_FACADD2"}, {"FacilityCity", "C_FACCITY"},
               {"FacilityState", "C_FACST"}, {"FacilityZip", "C_FACZIP"}, {"FacilityCountry", "C_FACCNTR"}},
              "lblFacilityZip");
  b.header("FacilityPhone", "Phone", ControlClass::PhoneEdit, g, 4, 2, "C_FACPHNM");
  b.header("FacilityPhoneExt", "Ext", ControlClass::Edit, g, 4, 4, "C_FACPHXT");
  b.header("FacilityContact", "Contact", ControlClass::Edit, g, 5, 0, "C_FACCONT");
  b.header("FacilityInfoInd", "Info", ControlClass::Edit, g, 5, 2, "C_FACIND");
}

// The claim's further details: the condition's causes and dates, the
// programmes, codes and printed boxes of the claim, below the facility.
void MiscPatient(Builder& b) {
  // Goes into row 1 of tabExtPatient, which none of the page functions above adds; Build()
  // therefore calls this after AddRecurringControls() too.
  b.panel("grpMiscPatient", "tabExtPatient", 1);
  const std::string g = "grpMiscPatient";
  constexpr ControlClass kText = ControlClass::Edit, kDate = ControlClass::DateEdit, kNum = ControlClass::NumEdit;
  // Length comes before lookup here, the reverse of header(), and the call in the loop swaps them
  // back. So 5, 13 on the anesthesia procedures means five characters with lookup 13, the one
  // ProcCode# has, and 0, 0, 2 on the lab charges means two decimals.
  struct Field {
    const char* name;
    const char* caption;
    ControlClass cls;
    const char* field;
    int length;  // 0: the field's
    int lookup = 0;
    int decimals = 0;
  };
  // Four to a row, in tab order.
  const Field fields[] = {
      {"EmploymentRelated", "Employment Related", kText, "C_EMPLREL", 1},
      {"AccidentRelated", "Auto Accident", kText, "C_ACCIREL", 1},
      {"OtherCauseInd", "Other Cause", kText, "C_RESPIND", 1},
      {"PregnancyInd", "Pregnancy", kText, "C_PREGIND", 1},
      {"AccidentDate", "Accident Date", kDate, "C_ACCDATE", 0},
      {"AccidentState", "Accident State", kText, "C_ACCSTATE", 2},
      {"AccidentCountry", "Country", kText, "C_ACCCNTRY", 3},
      {"AccidentHour", "Hour", kText, "C_ACCHOUR", 2},
      {"SymptomInd", "Similar Symptoms", kText, "C_SYMPTOM", 1},
      {"SymptomDate", "Onset Date", kDate, "C_SYMDATE", 0},
      {"SameIllnessDate", "Same Illness", kDate, "C_SAMEDATE", 0},
      {"HomeboundInd", "Homebound", kText, "C_HOMEBND", 1},
      {"DisabilityType", "Disability Type", kText, "C_DISTYPE", 1},
      {"DisabilityFromDate", "Disability From", kDate, "C_DISFDATE", 0},
      {"DisabilityThruDate", "Thru", kDate, "C_DISTDATE", 0},
      {"PatWeight", "Weight (lbs)", kNum, "C_PATWGHT", 0},
      {"HospitalFromDate", "Hospitalized From", kDate, "C_ADMIT1", 0},
      {"HospitalThruDate", "Thru", kDate, "C_DISCHG1", 0},
      {"LastWorkedDate", "Last Worked", kDate, "C_LSTWRKDT", 0},
      {"ReturnToWorkDate", "Return to Work", kDate, "C_RETOWORK", 0},
      {"CareAssumedDate", "Care Assumed", kDate, "C_CAREASU", 0},
      {"CareRelinquishedDate", "Care Relinquished", kDate, "C_CAREREL", 0},
      {"LastSeenDate", "Last Seen", kDate, "C_LASTSEEN", 0},
      {"VisionRxDate", "Hearing/Vision Rx", kDate, "C_HRVSDATE", 0},
      {"FirstConsultDate", "First Consultation", kDate, "C_PCFRSTDT", 0},
      {"SpecialProgram", "Special Program", kText, "C_SPECPRGI", 2},
      {"SubmissionReason", "Submission Reason", kText, "C_SUBRSNCD", 2},
      {"DelayReason", "Delay Reason", kText, "C_DELRSNCD", 2},
      {"EpsdtReferral", "EPSDT Referral", kText, "C_EPREFIND", 1},
      {"EpsdtCondition1", "EPSDT Cond. 1", kText, "C_EPREFCD1", 2},
      {"EpsdtCondition2", "EPSDT Cond. 2", kText, "C_EPREFCD2", 2},
      {"EpsdtCondition3", "EPSDT Cond. 3", kText, "C_EPREFCD3", 2},
      {"ResubmissionCode", "Resubmission Code", kText, "C_RSUBCD", 12},
      {"ResubmissionRefNo", "Original Ref. No.", kText, "C_RSUBNO", 30},
      {"OutsideLab", "Outside Lab", kText, "C_LABIND", 1},
      {"OutsideLabCharges", "Lab Charges", kNum, "C_LABCHGS", 0, 0, 2},
      {"AnesthesiaProc1", "Anesthesia Proc. 1", kText, "C_ANSPROC1", 5, 13},
      {"AnesthesiaProc2", "Anesthesia Proc. 2", kText, "C_ANSPROC2", 5, 13},
      {"DiagCodeMethod", "Diag. Code Method", kText, "C_CDMETHOD", 1},
      {"NPIExempt", "NPI Exempt", kText, "C_NPIEXPT", 1},
      {"FrequencyType", "Claim Frequency", kText, "C_FREQTYPE", 1},
      {"ClaimTag", "Tag", kText, "C_TAG", 1},
      {"MedicalRecordNo", "Medical Rec. No.", kText, "C_MEDRECNO", 30},
      {"IdeNumber", "IDE No.", kText, "C_IDENO", 30},
      {"Loc19", "Box 19", kText, "C_LOC19", 50},
      {"Loc10d", "Box 10d", kText, "C_LOC10D", 12},
      {"Loc31", "Box 31", kText, "C_LOC31", 21},
  };
  // The running index alone gives the place: AccidentHour has index 7 and so goes to row 7 / 4 =
  // 1, with its label in column (7 % 4) * 2 = 6 and its edit in 7. An entry added in the middle
  // shifts all later ones, on the screen and in the tab order.
  int i = 0;
  for (const Field& f : fields) {
    b.header(f.name, f.caption, f.cls, g, i / 4, (i % 4) * 2, f.field, f.lookup, f.length).decimals = f.decimals;
    ++i;
  }
}

// The twelve condition codes, three rows of four below the claim's roles.
void ConditionCodes(Builder& b) {
  // The caption takes row 9 of the box, so the codes fill rows 10 to 12. The rows above it must
  // stay within 0 to 8.
  const std::string box = "ScrollBoxExtPatient2";
  b.label("lblCondCodes", box, 9, 0, "Condition Codes");
  for (int i = 1; i <= 12; ++i) {
    char field[16];
    // The field's number is padded to two digits while the control's name is not: CondCode7 is
    // bound to C_CONDCD07. The text is ten characters long for any i from 1 to 12, so it fits the
    // buffer with its terminator.
    std::snprintf(field, sizeof field, "C_CONDCD%02d", i);
    // Taking 1 off before dividing makes the count start at zero: code 7 gives 6, so row 10 + 1 =
    // 11 and column 2 * 2 = 4. Code 4 still belongs to row 10. The closing numbers are no lookup
    // and two characters.
    b.header("CondCode" + std::to_string(i), std::to_string(i) + ".", ControlClass::Edit, box, 10 + (i - 1) / 4,
             ((i - 1) % 4) * 2, field, 0, 2);
  }
}

// The claim's local fields; which show, and their captions, come from the
// local field set-up.
void ClaimLocalFields(Builder& b) {
  // Build() calls this last, so the page comes after those already added to PageControl1.
  b.page("tabLocalFields", "PageControl1", "Local Fields");
  b.panel("grpLocalFields", "tabLocalFields", 0);
  for (int i = 1; i <= 8; ++i) {
    const std::string n = std::to_string(i);
    // The label is lblLocal1, not the lblLocalField1 that header() would derive, so label and edit
    // are added one by one.
    b.label("lblLocal" + n, "grpLocalFields", i - 1, 0, "Local " + n);
    b.t.add({.name = "LocalField" + n, .cls = ControlClass::Edit, .parent = "grpLocalFields", .tabOrder = kNext,
             .place = {i - 1, 1}, .fieldName = "C_LOCAL" + n, .textCase = TextCase::Upper, .handlers = kField});
  }
}

// The order of the calls matters. Containers come before what they hold: the main pages first,
// then their contents, then the frames on the COB and attachment pages that ExtPayerPage() and
// LinesPage() opened. AddRecurringControls() leaves out what is already there, so it has to follow
// the steps above it, and the steps after it use containers it brings. Reordering also changes the
// tab sequence.
ControlTable Build() {
  Builder b;
  b.pages("PageControl1", "", 0);
  b.page(std::string(kPatientPage), "PageControl1", "Patient / Insured");
  b.page(std::string(kPayerPage), "PageControl1", "Payer Information");
  b.page(std::string(kExtPayerPage), "PageControl1", "Ext. Payer/Insured");
  b.page(std::string(kLinesPage), "PageControl1", "Billing Line Items");
  PatientPage(b);
  PayerPage(b);
  ExtPayerPage(b);
  LinesPage(b);
  // These frames are made only to read their control lists. frame() copies the specs, so the
  // objects may go when Build() returns. The numbers 1 and 2 pair with the primary and secondary
  // COB pages.
  cobframes::TFrameCobPayer primary(1, std::string(cobframes::kPrimaryCobPage));
  cobframes::TFrameCobPayer secondary(2, std::string(cobframes::kSecondaryCobPage));
  cobframes::TFrameCobLine line{std::string(cobframes::kLineCobPage)};
  b.frame(primary.controls());
  b.frame(secondary.controls());
  b.frame(line.controls());
  // The line attachment pages' values and the DME certificate frame.
  b.frame(attachments::AttachmentPageControls());
  b.frame(dmeframe::DmeFrameControls());
  Surrogates(b);
  ButtonPanel(b);
  // The recurring groups' pages and controls (those not already here).
  recurring::AddRecurringControls(b.t);
  // Holds the rest of the diagnosis run: codes 1 to 8 are on the line item page, 9 to 12 here, all
  // bound to the C_DIAG fields of the header.
  b.panel("PanelDiagCodesExt", "tabExtPatient2", 4);
  DiagnosisCodes(b, "PanelDiagCodesExt", 9, 12, "Diagnosis Codes (9 - 12):");
  FacilityAddress(b);
  MiscPatient(b);
  ConditionCodes(b);
  ClaimLocalFields(b);
  // Returning a member of a local copies it instead of moving it. This happens a single time,
  // since only the static table below calls Build().
  return b.t;
}

}  // namespace

// Tells what changes on the form for postal codes that are not ZIPs: new captions for some labels,
// the edits that go without the ZIP mask, and those listed for nine characters. The function only
// supplies the names; the caller has to apply them. They are plain text, so a control or label
// renamed in the builders above must be renamed here as well.
const NonZipPostalCodeLayout& NonZipPostalCodes() {
  // One caption entry, lblInsZip, serves all three payers, whereas the edits are listed one by
  // one. Every name in nineCharacters is also in unmasked. The three that are in unmasked alone,
  // PatZip, FacilityZip and LegalZip, are header controls bound by fieldName.
  static const NonZipPostalCodeLayout layout{
      .captions = {{"lblPatientZip", "Zip/Post Cd."},
                   {"lblInsZip", "Zip/Post Cd."},
                   {"lblFacilityZip", "City/St/Cd."},
                   {"lblLegalRepCityStateZip", "City/St/Cd."},
                   {"lblLineFacilityZip", "City/St/Cd./Cntry"},
                   {"lblAttAmbPickUpCountry", "City/St/Cd./Cntry"},
                   {"lblAttAmbDropOffCountry", "City/St/Cd./Cntry"}},
      .unmasked = {"PatZip", "FacilityZip", "InsZip1", "InsZip2", "InsZip3", "LegalZip", "LineFacilityZip",
                   "AttAmbPickUpZip", "AttAmbDropOffZip"},
      .nineCharacters = {"InsZip1", "InsZip2", "InsZip3", "LineFacilityZip", "AttAmbPickUpZip", "AttAmbDropOffZip"}};
  return layout;
}

// Build() runs on the first call, and the language makes other threads wait until it has finished.
// The table is const and not rebuilt, so references to it and pointers to its specs, of the kind
// the form class keeps in table_ and unboundEdits_, stay valid until static objects are destroyed
// at exit. Whatever differs between sessions, such as read-only state or local captions, must be
// kept outside it.
const ControlTable& ClaimForm1500Controls() {
  static const ControlTable table = Build();
  return table;
}

}  // namespace claims::professional::form
