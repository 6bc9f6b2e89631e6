/*
 * Turns one request's header row and line rows into X12 270 segments held in memory.
 * ReadRequestLines collects the line rows; BuildRequestSegments then tests the required fields and
 * fills the receiver, subscriber and dependent lists through small helpers that append to a list.
 * The helpers read through one shared Values object, which notes the first field with a separator,
 * and the result is handed over only after everything has been read and that note is still empty.
 * SourceSegments stands apart because the source loop is written once per transaction.
 */
#include "outside/rwtbxelg/request_segments.h"

#include <algorithm>

#include "common/text_util.h"
#include "outside/rwtbxelg/eligibility_library.h"
#include "outside/rwtbxelg/x12_writer.h"
#include "common/stored_zip.h"
#include "platform/charset/one_line_text.h"

namespace rwtbxelg {
namespace {

// ReadRequestLines copies just these fields. RequestLine::Text gives an empty text for a name that
// is not listed, without an error, so a line field that addLines is to use must be added here too.
const char* const kLineFields[] = {
    "EL_SVTYPE",  "EL_PRSVIDQ", "EL_PRSVID",  "EL_PRMOD1",  "EL_PRMOD2",  "EL_PRMOD3",  "EL_PRMOD4",
    "EL_DGPTR",   "EL_COVLVL",  "EL_INSTYP",  "EL_ELDTQ",   "EL_ELDTFR",  "EL_ELDTTH",  "EL_AICD01",
    "EL_AICD02",  "EL_AICD03",  "EL_AICD04",  "EL_AICD05",  "EL_AICD06",  "EL_AICD07",  "EL_AICD08",
    "EL_AICD09",  "EL_AICD10",  "EL_AICDQ01", "EL_AICDQ02", "EL_AICDQ03", "EL_AICDQ04", "EL_AICDQ05",
    "EL_AICDQ06", "EL_AICDQ07", "EL_AICDQ08", "EL_AICDQ09", "EL_AICDQ10", "EL_PRAUTH",  "EL_PRAUTHQ",
    "EL_SPNDDN",  "EL_SPNDTB",
};

// RequestLine::Text returns a reference to this when a field is not found, so it has to live as
// long as the program and not as a local.
const std::string kEmpty;

// Reads values into segments and remembers the first field whose value
// holds a separator character.
class Values {
 public:
  // Keeps a reference, so the table must outlive this object.
  explicit Values(const prepcore::BoundTable& header) : header_(header) {}

  std::string operator()(const char* field) { return check(field, header_.Text(field)); }
  std::string line(const RequestLine& l, const char* field) { return check(field, l.Text(field)); }
  // The fallback comes from the code and skips the separator check; only the stored value is
  // checked.
  std::string orDefault(const char* field, const char* fallback) {
    std::string v = (*this)(field);
    return v.empty() ? fallback : v;
  }

  const std::string& badField() const { return bad_; }
  bool badFieldHoldsControl() const { return badControl_; }

 private:
  // Hands the value back unchanged even when it is bad, so building runs on and the caller must
  // look at badField before using the segments. The first bad field sticks, which makes the
  // reading order decide which one is reported.
  std::string check(const char* field, std::string value) {
    if (bad_.empty() && HoldsSeparator(value)) {
      bad_ = field;
      badControl_ = platform::HoldsControlCharacter(value);
    }
    return value;
  }
  const prepcore::BoundTable& header_;
  std::string bad_;
  bool badControl_ = false;
};

// DTP for a qualifier and a period of "CCYYMMDD" texts (thru empty or equal: one date).
void addPeriod(SegmentList& out, const std::string& qualifier, const std::string& from, const std::string& thru) {
  // Without either date there is no DTP, even if a qualifier is stored. With only a thru date that
  // date goes out as D8; 20231001 and 20231031 go out as RD8 with 20231001-20231031.
  if (from.empty() && thru.empty()) return;
  const std::string q = qualifier.empty() ? "291" : qualifier;
  if (from.empty() || thru.empty() || from == thru)
    out.push_back({"DTP", {q, "D8", from.empty() ? thru : from}});
  else
    out.push_back({"DTP", {q, "RD8", from + "-" + thru}});
}

void addAddress(SegmentList& out, Values& v, const char* add1, const char* add2, const char* city, const char* st,
                const char* zip, const char* country) {
  // All six values are read before any is judged, so a separator is noted even in one that is not
  // written. StoredZipValue takes off what the input mask leaves: "62701-" becomes 62701, and a
  // bare hyphen among blanks becomes empty.
  const std::string a1 = v(add1), a2 = v(add2), c = v(city), s = v(st), z = common::StoredZipValue(v(zip)), n = v(country);
  if (!a1.empty()) out.push_back({"N3", {a1, a2}});
  // A country alone does not bring about an N4; city, state or zip must be there.
  if (!c.empty() || !s.empty() || !z.empty()) out.push_back({"N4", {c, s, z, n}});
}

// The two arrays run in parallel and must both hold n names. A pair goes out only when it is
// complete, since an ID without its qualifier, or the reverse, says nothing to the receiver.
void addReferences(SegmentList& out, Values& v, const char* const* ids, const char* const* qualifiers, int n) {
  for (int i = 0; i < n; ++i) {
    const std::string id = v(ids[i]), q = v(qualifiers[i]);
    if (!id.empty() && !q.empty()) out.push_back({"REF", {q, id}});
  }
}

// The name of a person or an organisation: NM102 to NM107.
std::vector<std::string> nameElements(Values& v, const char* entity, const char* org, const char* last,
                                      const char* first, const char* mi, const char* suffix, const char* defaultEntity) {
  // A null org and an empty entity name stand for fields the row does not have, as with the
  // dependent patient. They are tested here so that no such field is looked up.
  const std::string orgName = org != nullptr ? v(org) : std::string();
  std::string e = *entity != '\0' ? v(entity) : std::string();
  const std::string l = v(last);
  // A stored entity type wins. Without one, an organisation name with no last name gives "2";
  // otherwise the caller's default applies, which is "1" for subscriber and patient and "2" for
  // source and receiver.
  if (e.empty()) e = !orgName.empty() && l.empty() ? "2" : defaultEntity;
  // Both returns give six elements, blanks included, because nm1 appends the ID pair right behind
  // them and it must land on NM108 and NM109. Each falls back to the other name field when its own
  // is empty.
  if (e == "2") return {e, orgName.empty() ? l : orgName, "", "", "", ""};
  return {e, l.empty() ? orgName : l, v(first), v(mi).substr(0, 25), "", v(suffix)};
}

std::vector<std::string> nm1(const std::string& code, std::vector<std::string> name, const std::string& qualifier,
                             const std::string& id) {
  std::vector<std::string> e{code};
  e.insert(e.end(), name.begin(), name.end());
  // Without an ID the qualifier is dropped as well, so the segment ends with the name.
  if (!id.empty()) {
    e.push_back(qualifier);
    e.push_back(id);
  }
  return e;
}

void addLines(SegmentList& out, Values& v, const RequestLines& lines, bool ansi5010) {
  int active = 0;
  for (const RequestLine& l : lines) {
    const std::string service = v.line(l, "EL_SVTYPE"), procedure = v.line(l, "EL_PRSVID");
    // A line with neither service type nor procedure asks for nothing. It is passed over without
    // being counted, so a request with only such lines still gets the general EQ at the end.
    if (service.empty() && procedure.empty()) continue;
    ++active;
    std::string composite;
    if (!procedure.empty()) {
      std::string q = v.line(l, "EL_PRSVIDQ");
      // HC stands in when no procedure qualifier is stored: 99213 with modifiers 25 and GT gives
      // HC:99213:25:GT.
      composite = Composite({q.empty() ? "HC" : q, procedure, v.line(l, "EL_PRMOD1"), v.line(l, "EL_PRMOD2"),
                             v.line(l, "EL_PRMOD3"), v.line(l, "EL_PRMOD4")});
    }
    std::vector<std::string> eq{service, composite, v.line(l, "EL_COVLVL"), v.line(l, "EL_INSTYP")};
    const std::string pointers = v.line(l, "EL_DGPTR");
    // Each digit from 1 to 9 is one pointer and other characters are dropped, so "12" becomes 1:2.
    // They form the fifth element of the EQ, which 4010 requests do without.
    if (ansi5010 && !pointers.empty()) {
      std::vector<std::string> p;
      for (char c : pointers)
        if (c >= '1' && c <= '9') p.emplace_back(1, c);
      eq.push_back(Composite(p));
    }
    // The segments pushed below belong to this EQ by position alone, so it has to go out before
    // them and before the next line's EQ.
    out.push_back({"EQ", eq});
    // X12Amount gives an empty text for zero, so a zero spend-down writes no AMT.
    if (const std::string spend = X12Amount(v.line(l, "EL_SPNDDN")); !spend.empty())
      out.push_back({"AMT", {"R", spend}});
    if (const std::string billed = X12Amount(v.line(l, "EL_SPNDTB")); ansi5010 && !billed.empty())
      out.push_back({"AMT", {"PB", billed}});
    static const char* const codes[] = {"EL_AICD01", "EL_AICD02", "EL_AICD03", "EL_AICD04", "EL_AICD05",
                                        "EL_AICD06", "EL_AICD07", "EL_AICD08", "EL_AICD09", "EL_AICD10"};
    static const char* const qualifiers[] = {"EL_AICDQ01", "EL_AICDQ02", "EL_AICDQ03", "EL_AICDQ04", "EL_AICDQ05",
                                             "EL_AICDQ06", "EL_AICDQ07", "EL_AICDQ08", "EL_AICDQ09", "EL_AICDQ10"};
    // The code and qualifier arrays pair up by index. A gap in the codes is skipped and the later
    // ones still go out; a missing qualifier becomes ZZ.
    for (int i = 0; i < 10; ++i) {
      const std::string code = v.line(l, codes[i]);
      if (code.empty()) continue;
      const std::string q = v.line(l, qualifiers[i]);
      out.push_back({"III", {q.empty() ? "ZZ" : q, code}});
    }
    if (const std::string auth = v.line(l, "EL_PRAUTH"); !auth.empty()) {
      const std::string q = v.line(l, "EL_PRAUTHQ");
      out.push_back({"REF", {q.empty() ? "9F" : q, auth}});
    }
    addPeriod(out, v.line(l, "EL_ELDTQ"), v.line(l, "EL_ELDTFR"), v.line(l, "EL_ELDTTH"));
  }
  // A request asks for something: without a line, the plan's general coverage.
  if (active == 0) out.push_back({"EQ", {"30"}});
}

void addDiagnoses(SegmentList& out, Values& v, bool ansi5010) {
  if (!ansi5010) return;
  static const char* const fields[] = {"E_SBDIAG1", "E_SBDIAG2", "E_SBDIAG3", "E_SBDIAG4",
                                       "E_SBDIAG5", "E_SBDIAG6", "E_SBDIAG7", "E_SBDIAG8"};
  // A 9 anywhere in the stored version picks the ICD-9 qualifiers. Any other text, an empty one
  // included, picks the ICD-10 ones.
  const bool icd9 = v("E_SBDIAGVS").find('9') != std::string::npos;
  std::vector<std::string> hi;
  for (const char* f : fields) {
    std::string code = v(f);
    // Codes travel without their point: E11.9 becomes E119.
    code.erase(std::remove(code.begin(), code.end(), '.'), code.end());
    if (code.empty()) continue;
    // The first code written takes the principal qualifier, whichever field it came from, since
    // the test is on the list and not on the field's place. E11.9 and I10 give ABK:E119 and
    // ABF:I10.
    hi.push_back(Composite({hi.empty() ? (icd9 ? "BK" : "ABK") : (icd9 ? "BF" : "ABF"), code}));
  }
  if (!hi.empty()) out.push_back({"HI", hi});
}

}  // namespace

const std::string& RequestLine::Text(const char* name) const {
  for (const auto& [field, value] : fields)
    if (field == name) return value;
  return kEmpty;
}

// The table must be bound to the same data file with EL_REQNUM selected. The seek finds the first
// row of the number and the loop runs until the number changes or the file ends; with no match the
// result is empty.
RequestLines ReadRequestLines(const prepcore::BoundTable& table, DATA4 data, long requestNumber) {
  RequestLines lines;
  for (int rc = d4seekDouble(data, static_cast<double>(requestNumber));
       rc == 0 && table.Whole("EL_REQNUM") == requestNumber; rc = d4skip(data, 1)) {
    if (d4deleted(data) != 0) continue;
    RequestLine l;
    l.number = table.Whole("EL_LINE");
    // The texts are copied because the next skip moves the table to another row.
    for (const char* f : kLineFields) l.fields.emplace_back(f, table.Text(f));
    lines.push_back(std::move(l));
  }
  // The tag orders by request number only, so line order is made here. Lines with equal numbers
  // keep the order in which they were read.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const RequestLine& a, const RequestLine& b) { return a.number < b.number; });
  return lines;
}

SegmentList SourceSegments(const prepcore::BoundTable& header, std::string* badField) {
  // A fresh Values keeps the bad field to the source's own fields.
  Values v(header);
  SegmentList out{{"NM1", nm1(v.orDefault("E_ISIDCD", "PR"),
                      nameElements(v, "E_ISENTY", "E_ISORGNM", "E_ISLNAME", "E_ISFNAME", "E_ISMI", "E_ISSUFX", "2"),
                      v.orDefault("E_ISIDQ01", "PI"), v("E_ISID01"))}};
  if (badField != nullptr) *badField = v.badField();
  return out;
}

std::int32_t BuildRequestSegments(const prepcore::BoundTable& header, const RequestLines& lines, bool ansi5010,
                                  const std::string& trace, RequestSegments& out, std::string& problem) {
  Values v(header);
  // These four checks run in a fixed order and the first miss decides the code, so a row lacking
  // several values reports just one.
  if (v("E_ISID01").empty()) {
    problem = "Missing information source ID";
    return kRowNoSourceId;
  }
  if (v("E_IRID01").empty()) {
    problem = "Missing information receiver ID";
    return kRowNoReceiverId;
  }
  if (v("E_SBID01").empty()) {
    problem = "Missing subscriber ID";
    return kRowNoSubscriberId;
  }
  if (v("E_SBLNAME").empty() && v("E_SBORGNM").empty()) {
    problem = "Missing subscriber last name";
    return kRowNoSubscriberName;
  }
  // The source's loop is written once per transaction; a bad value there is this request's own.
  if (std::string bad; (void)SourceSegments(header, &bad), !bad.empty()) {
    problem = "Field " + bad + " holds a separator character";
    return kRowSeparator;
  }

  RequestSegments s;
  // Receiver.
  s.receiver.push_back(
      {"NM1", nm1(v.orDefault("E_IRIDCD", "1P"),
                  nameElements(v, "E_IRENTY", "E_IRORGNM", "E_IRLNAME", "E_IRFNAME", "E_IRMI", "E_IRSUFX", "2"),
                  v.orDefault("E_IRIDQ01", "XX"), v("E_IRID01"))});
  static const char* const irIds[] = {"E_IRID02", "E_IRID03", "E_IRID04", "E_IRID05"};
  // The first ID sits in the NM1 above; these four follow as REF segments.
  static const char* const irQs[] = {"E_IRIDQ02", "E_IRIDQ03", "E_IRIDQ04", "E_IRIDQ05"};
  addReferences(s.receiver, v, irIds, irQs, 4);
  addAddress(s.receiver, v, "E_IRADD1", "E_IRADD2", "E_IRCITY", "E_IRST", "E_IRZIP", "E_IRCNTRY");
  if (const std::string role = v("E_IRPVCD"); !role.empty())
    s.receiver.push_back({"PRV", {role, v.orDefault("E_IRPVSPQ", ansi5010 ? "PXC" : "ZZ"), v("E_IRPVSPC")}});

  const std::string relation = v("E_SBPTREL");
  // An empty relation counts as 18: the patient is the subscriber and no dependent list is filled.
  const bool dependent = !relation.empty() && relation != "18";
  // TRN03 is cut to ten characters with the qualifier in front: "1" and 361234567 make 1361234567.
  // Without a company number ten nines go out.
  const std::string trn03 = [&] {
    const std::string company = v("E_TRAEINO");
    if (company.empty()) return std::string("9999999999");
    return (v("E_TRAEIQ") + company).substr(0, 10);
  }();
  const X12Segment trn{"TRN", {"1", trace, trn03, v("E_TRAEAID")}};

  // Subscriber.
  SegmentList& sub = s.subscriber;
  // The trace is written once per request, in the patient's own loop: here for a subscriber, below
  // for a dependent.
  if (!dependent) sub.push_back(trn);
  sub.push_back({"NM1", nm1("IL", nameElements(v, "E_SBENTY", "E_SBORGNM", "E_SBLNAME", "E_SBFNAME", "E_SBMI",
                                               "E_SBSUFX", "1"),
                            v.orDefault("E_SBIDQ01", "MI"), v("E_SBID01"))});
  static const char* const sbIds[] = {"E_SBID02", "E_SBID03", "E_SBID04", "E_SBID05"};
  static const char* const sbQs[] = {"E_SBIDQ02", "E_SBIDQ03", "E_SBIDQ04", "E_SBIDQ05"};
  addReferences(sub, v, sbIds, sbQs, 4);
  addAddress(sub, v, "E_SBADD1", "E_SBADD2", "E_SBCITY", "E_SBST", "E_SBZIP", "E_SBCNTRY");
  if (const std::string role = v("E_SBPVCD"); !role.empty())
    sub.push_back({"PRV", {role, v.orDefault("E_SBPVIDQ", ansi5010 ? "PXC" : "ZZ"), v("E_SBPVID")}});
  {
    std::string dob = v("E_SBDOB"), gender = v("E_SBGEN");
    // Patient fields fill gaps in the subscriber's only when both are the same person; for a
    // dependent they would put the wrong birth date or gender on the subscriber.
    if (!dependent && dob.empty()) dob = v("E_PTDOB");
    if (!dependent && gender.empty()) gender = v("E_PTGEN");
    if (!dob.empty() || !gender.empty()) sub.push_back({"DMG", {dob.empty() ? "" : "D8", dob, gender}});
  }
  // Diagnoses, periods and lines go to whoever is the patient, so everything after this block is
  // written once for both cases.
  SegmentList& patient = dependent ? s.dependent : sub;
  if (dependent) {
    patient.push_back(trn);
    // The patient has no organisation, entity or ID field here, so the name is a person's and the
    // segment ends with it.
    patient.push_back({"NM1", nm1("03", nameElements(v, "", nullptr, "E_PTLNAME", "E_PTFNAME", "E_PTMI", "E_PTSUFX", "1"),
                                  "", "")});
    static const char* const ptIds[] = {"E_PTID01", "E_PTID02", "E_PTID03", "E_PTID04"};
    static const char* const ptQs[] = {"E_PTIDQ01", "E_PTIDQ02", "E_PTIDQ03", "E_PTIDQ04"};
    addReferences(patient, v, ptIds, ptQs, 4);
    addAddress(patient, v, "E_PTADD1", "E_PTADD2", "E_PTCITY", "E_PTST", "E_PTZIP", "E_PTCNTRY");
    const std::string dob = v("E_PTDOB"), gender = v("E_PTGEN");
    if (!dob.empty() || !gender.empty()) patient.push_back({"DMG", {dob.empty() ? "" : "D8", dob, gender}});
    patient.push_back({"INS", {"N", relation}});
  }
  addDiagnoses(patient, v, ansi5010);
  addPeriod(patient, v("E_SBDTQ01"), v("E_SBDTFR01"), v("E_SBDTTH01"));
  addPeriod(patient, v("E_SBDTQ02"), v("E_SBDTFR02"), v("E_SBDTTH02"));
  addLines(patient, v, lines, ansi5010);

  // This test must come after the last read through v, or a bad value read later would go out
  // unreported.
  if (!v.badField().empty()) {
    problem = "Field " + v.badField() + (v.badFieldHoldsControl() ? " holds a line break or other control character"
                                                                    : " holds a separator character");
    return kRowSeparator;
  }
  // The caller's segments are replaced only on success; each error return leaves them as they
  // were.
  out = std::move(s);
  return 0;
}

std::string X12Amount(std::string text) {
  text = common::Trim(text);
  // Zeros are stripped only behind a decimal point, or 150 would turn into 15. "0.00" shrinks to
  // "0." and then "0", which the last test turns into an empty text.
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text.empty() || text == "0" || text == "-0") return "";
  return text;
}

}  // namespace rwtbxelg
