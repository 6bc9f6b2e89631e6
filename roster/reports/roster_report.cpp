/*
 * Reads one roster's header row into a plain struct and turns it into the texts the reports print.
 * The band and ID functions work from that struct alone, without the database. Header strings
 * arrive trimmed, so an empty string is the test for having nothing to print. An NPI appears
 * either in place of a missing ID or in a band of its own, so idAndType and the band conditions
 * have to change together. The filter, title and format functions keep no state and need no order
 * of calls.
 */
#include "roster/reports/roster_report.h"

#include <cstdio>

#include "core/forms/form_helpers.h"
#include "dbaccess/cb_table.h"
#include "platform/delphi/number_text.h"
#include "roster/document/roster_document.h"
#include "roster/lines/roster_line_fields.h"

namespace rosterbilling {

// The header is filled only after the seek succeeds, so on false it keeps whatever the caller had
// in it.
bool ReadRosterReportHeader(const std::string& database, long roster, RosterReportHeader& h) {
  dbaccess::TCBTable t;
  t.DataBaseName = database;
  t.SetFileAlias("BSROSTER");
  t.Open();
  // The seek searches the selected tag, so the roster tag has to be set before it.
  t.SetTag(kTagRoster);
  // Closes the table on every way out after Open: the early return, the normal end, or an
  // exception while fields are read.
  struct Closing {
    dbaccess::TCBTable& t;
    ~Closing() { t.Close(); }
  } closing{t};
  if (!t.Seek(std::to_string(roster))) return false;
  // Trimming turns a blank-filled field into an empty string, which the band conditions rely on.
  auto f = [&](const char* name) { return TrimText(t.FieldAsString(name)); };
  h.status = f("R_STATUS");
  h.process = f("R_PROCESS");
  h.clinic = f("R_CLINIC");
  h.payerId = f("R_PAYERID");
  h.lob = f("R_PAYERLOB");
  h.providerId = f("R_PROVID");
  h.pos = f("R_POS");
  h.serviceDate = f("R_SERVDATE");
  h.type = f("R_TYPE");
  h.hcpcs = f("R_HCPCS");
  h.upin = f("R_UPIN");
  h.idType = f("R_IDTP");
  // The comma is added even when all three parts are blank, so an absent name trims to "," and not
  // to an empty string; RosterReportChildBands tests for exactly that.
  h.refName = f("R_REFLNAME") + ", " + f("R_REFFNAME") + " " + f("R_REFMI");
  h.refAdd1 = f("R_REFADD1");
  h.refAdd2 = f("R_REFADD2");
  h.refCity = f("R_REFCITY");
  h.refState = f("R_REFSTATE");
  h.refZip = f("R_REFZIP");
  h.refPhone = f("R_REFPHONE");
  h.refTaxId = f("R_REFTAXID");
  h.refTaxType = f("R_REFTAXTP");
  h.refNpi = f("R_REFNPI");
  h.vaccine = t.FieldAsFloat("R_VACCINE");
  h.admin = t.FieldAsFloat("R_ADMIN");
  h.facName = f("R_FACNAME");
  h.facAdd1 = f("R_FACADD1");
  h.facAdd2 = f("R_FACADD2");
  h.facCity = f("R_FACCITY");
  h.facState = f("R_FACST");
  h.facZip = f("R_FACZIP");
  h.facId = f("R_FACID");
  h.facIdType = f("R_FACIDTP");
  h.facType = f("R_FACTP");
  h.facTaxId = f("R_FACTAXID");
  h.facTaxType = f("R_FACTAXTP");
  h.facNpi = f("R_FACNPI");
  h.procDesc = f("R_PROCDSC");
  h.totalCount = t.FieldAsInteger("R_TOTCNT");
  h.totalCharge = t.FieldAsFloat("R_TOTCHG");
  return true;
}

std::string RosterReportFilter(long roster, bool rejects) {
  char number[16];
  // Pads with zeros to ten digits: roster 5 without rejects gives
  // (RL_ROSTER=0000000005).AND.(RL_ERRMSG=''). The buffer holds 15 characters and the terminator,
  // enough for any 32-bit number with its sign.
  std::snprintf(number, sizeof number, "%10.10ld", roster);
  return std::string("(RL_ROSTER=") + number + ").AND." + (rejects ? "(RL_ERRMSG<>'')" : "(RL_ERRMSG='')");
}

std::string RosterReportTitle(std::string_view productName, bool rejects) {
  return std::string(productName) + (rejects ? " ROSTER CLAIM REJECT DETAIL REPORT" : " ROSTER CLAIM DETAIL REPORT");
}

std::string RosterTypeName(std::string_view type) {
  if (type == "H") return "Hepatitis";
  if (type == "I") return "Influenza";
  if (type == "P") return "Pneumonia";
  return std::string(type);
}

std::string RosterReportDate(std::string_view s) {
  // Also keeps substr from throwing on short text. 20240315 becomes 03/15/2024; the characters are
  // only rearranged, not checked as a date.
  if (s.size() < 8) return {};
  return std::string(s.substr(4, 2)) + "/" + std::string(s.substr(6, 2)) + "/" + std::string(s.substr(0, 4));
}

std::string RosterReportMoney(double amount) {
  // The part after the semicolon is for negative amounts: -1234.5 prints as ($1,234.50), and zero
  // as $0.00.
  return platform::delphi::FormatFloat("$#,##0.00;($#,##0.00)", amount);
}

std::string RosterReportZip(std::string_view zip) {
  const std::string z = TrimText(zip);
  // 123456789 becomes 12345-6789, while 12345 stays as it is, without a dash at its end.
  return z.size() >= 6 ? z.substr(0, 5) + "-" + z.substr(5) : z;
}

std::string RosterReportPhone(std::string_view phone) {
  const std::string p = core::forms::FormatPhoneNumber(TrimText(phone));
  // A phone without digits formats to the bare mask, which would otherwise print as if it were a
  // value.
  return TrimText(p) == "(   )    -" ? std::string() : p;
}

namespace {

// Takes pointers so that the strings are not copied into the list.
bool any(std::initializer_list<const std::string*> values) {
  for (const std::string* v : values)
    if (!v->empty()) return true;
  return false;
}

// An ID with its type; the NPI as the ID ("XX") when there is no ID.
std::string idAndType(const std::string& id, const std::string& type, const std::string& npi,
                      const std::string& separator, bool emptyType) {
  // Tested first, so a type stored without an ID is dropped in favour of the NPI's "XX".
  if (id.empty() && !npi.empty()) return npi + separator + "XX";
  // emptyType decides how a missing type looks: ID A1 gives "A1/--" in the title, but plain "A1"
  // in the facility band.
  if (type.empty()) return emptyType ? id + separator + "--" : id;
  return id + separator + type;
}

}  // namespace

std::string RosterReferringIdAndType(const RosterReportHeader& h) { return idAndType(h.upin, h.idType, h.refNpi, "/", true); }

// Bands print in the order they are added here.
std::vector<RosterReportBand> RosterReportChildBands(const RosterReportHeader& h) {
  std::vector<RosterReportBand> bands;
  const bool refAddress = any({&h.refAdd1, &h.refAdd2, &h.refCity, &h.refState, &h.refZip});
  const bool refPhone = any({&h.refPhone, &h.refTaxId, &h.refTaxType});
  const std::string name = TrimText(h.refName) == "," ? std::string() : TrimText(h.refName);
  // The name band heads the physician group, so it is added even with a blank name when an address
  // or phone band follows.
  if (!name.empty() || refAddress || refPhone) bands.push_back({"physician name", {{"Name:", name}}});
  if (refAddress)
    bands.push_back({"physician address",
                     {{"Address:", h.refAdd1}, {"", h.refAdd2}, {"City:", h.refCity}, {"State:", h.refState},
                      {"Zip:", RosterReportZip(h.refZip)}}});
  if (refPhone)
    bands.push_back({"physician phone",
                     {{"Phone:", RosterReportPhone(h.refPhone)}, {"Tax ID/Type:", h.refTaxId + " " + h.refTaxType}}});
  // Without a UPIN the title already shows the NPI through RosterReferringIdAndType, so its own
  // band is left out.
  const bool npiMoved = h.upin.empty() && !h.refNpi.empty();
  if (!h.refNpi.empty() && !npiMoved) bands.push_back({"physician NPI", {{"NPI:", h.refNpi}}});
  // The facility type counts as part of the address because it prints in that band.
  const bool facAddress = any({&h.facAdd1, &h.facAdd2, &h.facCity, &h.facState, &h.facZip, &h.facType});
  // The two type codes do not open the ID band by themselves; they only accompany an ID or tax ID.
  const bool facId = any({&h.facId, &h.facTaxId});
  if (!h.facName.empty() || facAddress || facId) bands.push_back({"facility name", {{"Name:", h.facName}}});
  if (facAddress)
    bands.push_back({"facility address",
                     {{"Address:", h.facAdd1}, {"", h.facAdd2}, {"City:", h.facCity}, {"State:", h.facState},
                      {"Zip:", RosterReportZip(h.facZip)}, {"Type:", h.facType}}});
  if (facId)
    bands.push_back({"facility ID",
                     {{"ID/Type:", idAndType(h.facId, h.facIdType, h.facNpi, " / ", false)},
                      {"Tax ID/Type:", h.facTaxId + " " + h.facTaxType}}});
  // The NPI can stand in for the ID only if the ID band prints. With a tax ID and no facility ID
  // it shows there as "NPI / XX"; with neither, there is no such band and the NPI gets its own.
  const bool facNpiMoved = facId && h.facId.empty() && !h.facNpi.empty();
  if (!h.facNpi.empty() && !facNpiMoved) bands.push_back({"facility NPI", {{"NPI:", h.facNpi}}});
  if (!h.procDesc.empty()) bands.push_back({"procedure description", {{"Procedure Description:", h.procDesc}}});
  return bands;
}

}  // namespace rosterbilling
