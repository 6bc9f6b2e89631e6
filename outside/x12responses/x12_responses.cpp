/*
 * Turns a received X12 response file into a listing line, a readable report or import lines for
 * one report program. RunReportProgram checks the command line, has LoadInterchange split the file
 * into segments and elements, lets KindOf decide whether the program takes the file, builds the
 * whole text in memory and writes it once at the end. TransactionSets finds the ST to SE
 * stretches; StatusLoops, eligibilityLoops and ImportLines walk those stretches and refer to
 * segments by index, so the Interchange must stay unchanged while their results are used. The
 * functions that read the envelope take the first segment unchecked and so rely on a successful
 * LoadInterchange.
 */
#include "outside/x12responses/x12_responses.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "common/response_serial.h"
#include "platform/safefile/safe_file.h"

namespace x12responses {

namespace {

// Narrows the half-open range b..e from both ends; for text of blanks alone the two meet and the
// result is empty. The casts matter because std::isspace is undefined for a negative char.
std::string trimmed(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

// Works on its own copy, so the caller's text keeps its case.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A listing field never holds the listing's own separator.
std::string field(std::string text) {
  // The replacement comes before the trimming, so a separator at either end disappears too: "|AB|"
  // becomes " AB " and then "AB".
  std::replace(text.begin(), text.end(), '|', ' ');
  return trimmed(text);
}

// Empty pieces are kept, because an element is known by its position alone: "REF**X" split at '*'
// gives "REF", "", "X". An empty body gives one empty string, so the result always has a first
// entry, which LoadInterchange depends on.
std::vector<std::string> splitElements(std::string_view body, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = body.find(separator, start);
    out.emplace_back(body.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return out;
}

// HL03 codes of the levels that stand for a person: subscriber, dependent and, in the claim
// acknowledgment, patient. Payer, submitter and provider levels give false.
bool isClaimLevel(const std::string& hl03) { return hl03 == "22" || hl03 == "23" || hl03 == "PT"; }

// Both the status response and the claim acknowledgment are sent as set 277, so the guide named in
// the group header has to tell them apart: "005010X214" gives Ack277CA, "005010X212" gives
// Status277.
Kind kindOfSet(const std::string& st01, const std::string& guide) {
  if (st01 == "997") return Kind::Ack997;
  if (st01 == "999") return Kind::Ack999;
  if (st01 == "824") return Kind::Advice824;
  if (st01 == "271") return Kind::Eligibility271;
  if (st01 == "277") return guide.find("X214") != std::string::npos ? Kind::Ack277CA : Kind::Status277;
  return Kind::Other;
}

// The 997 program also takes a 999, and the 277 program also takes a 277CA. For the other programs
// the kinds must be equal, and a file of kind Other is refused even then.
bool accepts(Kind program, Kind file) {
  switch (program) {
    case Kind::Ack997: return file == Kind::Ack997 || file == Kind::Ack999;
    case Kind::Status277: return file == Kind::Status277 || file == Kind::Ack277CA;
    default: return program == file && file != Kind::Other;
  }
}

// Searches the half-open range from..to, with to cut down to the number of segments. The pointer
// leads into x.segments and lasts only as long as that vector is left alone; it is null when the
// id does not occur.
const Segment* firstSegment(const Interchange& x, std::string_view id, std::size_t from = 0,
                            std::size_t to = static_cast<std::size_t>(-1)) {
  to = std::min(to, x.segments.size());
  for (std::size_t i = from; i < to; ++i)
    if (x.segments[i].id() == id) return &x.segments[i];
  return nullptr;
}

// Lets a listing be built from a segment that may be absent: a null pointer gives an empty column
// instead of a crash.
std::string elementOf(const Segment* s, std::size_t n) { return s ? s->element(n) : std::string(); }

// The envelope fields every listing starts with.
struct Envelope {
  std::string date, time, sender, receiver, interchangeControl, groupControl, setControl;
};

// Reads the first group and the first set only; an interchange with several of them is listed
// under the values of the first. ISA elements are padded to fixed widths, which field() takes off.
Envelope envelopeOf(const Interchange& x) {
  Envelope e;
  const Segment& isa = x.segments.front();
  const Segment* gs = firstSegment(x, "GS");
  const Segment* st = firstSegment(x, "ST");
  e.date = trimmed(elementOf(gs, 4));
  // Older group headers carry a six-digit date without the century: "240115" becomes "20240115". A
  // date of another length is left as it came.
  if (e.date.size() == 6) e.date = "20" + e.date;
  // Keeps hours and minutes when seconds are given as well, so "101530" becomes "1015". A shorter
  // or empty time passes unchanged.
  e.time = trimmed(elementOf(gs, 5)).substr(0, 4);
  e.sender = field(isa.element(6));
  e.receiver = field(isa.element(8));
  e.interchangeControl = field(isa.element(13));
  e.groupControl = field(elementOf(gs, 6));
  e.setControl = field(elementOf(st, 2));
  return e;
}

// Empty values keep their place, so "a", "", "c" gives "a||c" and later columns do not move. The
// values go in as given and no line end is added.
std::string join(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += '|';
    line += fields[i];
  }
  return line;
}

// ReportText passes the kind of the file, not of the program, so a 999 read by the 997 program is
// headed as a 999.
std::string kindTitle(Kind k) {
  switch (k) {
    case Kind::Ack997: return "ANSI-997 FUNCTIONAL ACKNOWLEDGMENT";
    case Kind::Ack999: return "ANSI-999 IMPLEMENTATION ACKNOWLEDGMENT";
    case Kind::Advice824: return "ANSI-824 APPLICATION ADVICE";
    case Kind::Status277: return "ANSI-277 CLAIM STATUS RESPONSE";
    case Kind::Ack277CA: return "ANSI-277CA CLAIM ACKNOWLEDGMENT";
    case Kind::Eligibility271: return "ANSI-271 ELIGIBILITY BENEFIT RESPONSE";
    default: return "ANSI X12";
  }
}

// A code outside the known ones is shown bare, so an unexpected value stays visible in the report.
std::string ackCodeText(const std::string& code) {
  if (code.empty()) return "(none)";
  if (code == "A") return "Accepted (A)";
  if (code == "E") return "Accepted with errors (E)";
  if (code == "P") return "Partially accepted (P)";
  // M, W and X are rejections for security reasons in the X12 code list; the letter is kept in
  // brackets so that they can be told from a plain R.
  if (code == "R" || code == "M" || code == "W" || code == "X") return "Rejected (" + code + ")";
  return code;
}

// Categories that say the claim was taken in.
bool isAcceptance(const std::string& category) {
  // Anything else gives false, including an empty category. A claim loop without a status of its
  // own therefore stays in an /ERR_ONLY report.
  return category == "A0" || category == "A1" || category == "A2" || category == "A5";
}

// Builds "DOE, JOHN Q" from NM103 to NM105. An organisation has only NM103, so its name comes out
// without comma or blank.
std::string nameOf(const Segment& nm1) {
  std::string name = trimmed(nm1.element(3));
  const std::string first = trimmed(nm1.element(4));
  if (!first.empty()) name += ", " + first;
  const std::string middle = trimmed(nm1.element(5));
  if (!middle.empty()) name += " " + middle;
  return name;
}

// What an entity identifier code (NM101) names; the code itself for the
// rarer ones.
std::string entityName(const std::string& code) {
  static const std::pair<const char*, const char*> names[] = {
      {"IL", "Subscriber"}, {"QC", "Patient"}, {"03", "Dependent"}, {"PR", "Payer"}, {"1P", "Provider"},
      {"2B", "Third-party administrator"}, {"36", "Employer"}, {"40", "Receiver"}, {"41", "Submitter"},
      {"85", "Billing provider"}, {"FA", "Facility"}, {"GP", "Gateway provider"}, {"P3", "Primary care provider"},
      {"P4", "Prior insurance carrier"}, {"P5", "Plan sponsor"}, {"PRP", "Primary payer"},
      {"SEP", "Secondary payer"}, {"TTP", "Tertiary payer"}, {"VN", "Vendor"}, {"X3", "Utilization management"},
      {"Y2", "Managed care organization"}, {"13", "Contracted service provider"},
      {"1I", "Preferred provider organization"}, {"CA", "Carrier"}, {"ACV", "Actual case manager"},
  };
  for (const auto& [c, name] : names)
    if (code == c) return name;
  // A code missing from the table still shows up, for example "ZZ" as "Entity ZZ".
  return "Entity " + code;
}

// An element's components as the report shows them, ":" between them
// whatever the file's component separator.
std::string composite(const Segment& s, std::size_t n, char separator) {
  // With '>' as the file's separator, "HC>99213>>" becomes "HC:99213::" and then "HC:99213": empty
  // components at the end are dropped, while those in the middle keep their colons.
  std::string text = s.element(n);
  std::replace(text.begin(), text.end(), separator, ':');
  while (!text.empty() && text.back() == ':') text.pop_back();
  return text;
}

// " label value" for each element that is present.
std::string labelled(const Segment& s, std::initializer_list<std::pair<std::size_t, const char*>> parts,
                     char separator) {
  // The leading blank of each part lets callers append the result directly to other text. An empty
  // result means that none of the asked elements was present, which reportAdvice uses as a test.
  std::string text;
  for (const auto& [n, label] : parts) {
    const std::string value = trimmed(composite(s, n, separator));
    if (!value.empty()) text += std::string(" ") + label + " " + value;
  }
  return text;
}

// One pass in file order handles both acknowledgments: the 999 uses IK3, IK4 and IK5 where the 997
// has AK3, AK4 and AK5, with the same elements in the places read here. The indentation shows the
// nesting of group, set, segment and element; other segments are passed over.
void reportAcknowledgment(const Interchange& x, std::string& out) {
  const char cs = x.separators.component;
  for (const Segment& s : x.segments) {
    const std::string& id = s.id();
    if (id == "AK1") {
      out += "Acknowledged group: " + s.element(1) + " control " + s.element(2);
      if (!s.element(3).empty()) out += " guide " + s.element(3);
      out += "\r\n";
    } else if (id == "AK2") {
      out += "  Transaction set " + s.element(1) + " control " + s.element(2);
      if (!s.element(3).empty()) out += " guide " + s.element(3);
      out += "\r\n";
    } else if (id == "AK3" || id == "IK3") {
      out += "    Segment error: " + s.element(1) + " at position " + s.element(2) +
             labelled(s, {{3, "loop"}}, cs) + " code " + s.element(4) + "\r\n";
    } else if (id == "CTX") {
      // Which claim or line the error belongs to ("CLM01:123456789"), or
      // where in the set the trigger of a situational rule stands.
      out += "      Context " + composite(s, 1, cs) +
             labelled(s, {{2, "segment"}, {3, "at position"}, {4, "loop"}, {5, "element"}, {6, "reference"}}, cs) +
             "\r\n";
    } else if (id == "AK4" || id == "IK4") {
      // The position may be a composite of element and component, so it goes through composite():
      // "2>1" is shown as "2:1".
      out += "    Element error: position " + composite(s, 1, cs) + labelled(s, {{2, "reference"}}, cs) + " code " +
             s.element(3);
      if (!s.element(4).empty()) out += " value \"" + s.element(4) + "\"";
      out += "\r\n";
    } else if (id == "AK5" || id == "IK5") {
      out += "    Status: " + ackCodeText(s.element(1));
      std::string codes;
      // Up to five error codes follow the status. Blank ones are skipped without leaving a gap, so
      // "5", "", "7" gives "errors 5 7".
      for (std::size_t n = 2; n <= 6; ++n)
        if (!trimmed(s.element(n)).empty()) codes += (codes.empty() ? "" : " ") + trimmed(s.element(n));
      if (!codes.empty()) out += " errors " + codes;
      out += "\r\n";
    } else if (id == "AK9") {
      out += "Group status: " + ackCodeText(s.element(1)) + "; included " + s.element(2) + ", received " +
             s.element(3) + ", accepted " + s.element(4);
      std::string codes;
      // In AK9 the error codes start at element 5, after the status and the three counts.
      for (std::size_t n = 5; n <= 9; ++n)
        if (!trimmed(s.element(n)).empty()) codes += (codes.empty() ? "" : " ") + trimmed(s.element(n));
      if (!codes.empty()) out += "; errors " + codes;
      out += "\r\n";
    }
  }
}

// Names the REF qualifiers for the 824 report; reportStatus prints the qualifier itself instead.
// An unlisted qualifier is kept in the text.
std::string referenceName(const std::string& qualifier) {
  if (qualifier == "EJ") return "Patient control number";
  if (qualifier == "1K") return "Payer claim number";
  if (qualifier == "D9") return "Clearinghouse trace number";
  if (qualifier == "BLT") return "Bill type";
  if (qualifier == "EA") return "Medical record number";
  if (qualifier == "FJ") return "Line item control number";
  return "Reference " + qualifier;
}

// Each segment is turned into text by itself and no state is carried along. What belongs to which
// OTI shows only by the order of the lines, so they must stay in file order.
void reportAdvice(const Interchange& x, std::string& out) {
  const char cs = x.separators.component;
  for (const Segment& s : x.segments) {
    const std::string& id = s.id();
    if (id == "BGN") {
      out += "Advice: purpose " + s.element(1) + " reference " + s.element(2) + " date " + s.element(3) + "\r\n";
    } else if (id == "OTI") {
      out += "  Application acknowledgment " + s.element(1) + " (" + s.element(2) + " " + s.element(3) +
             ") group " + s.element(8) + " set " + s.element(9) + "\r\n";
    } else if (id == "REF") {
      out += "    " + referenceName(trimmed(s.element(1))) + ": " + trimmed(s.element(2)) + "\r\n";
    } else if (id == "AMT") {
      out += "    Amount " + trimmed(s.element(1)) + ": " + trimmed(s.element(2)) + "\r\n";
    } else if (id == "DTM") {
      out += "    Date " + trimmed(s.element(1)) + ": " + trimmed(s.element(2)) + "\r\n";
    } else if (id == "NM1") {
      out += "    " + entityName(trimmed(s.element(1))) + " " + nameOf(s) + labelled(s, {{9, "ID"}}, cs) + "\r\n";
    } else if (id == "TED") {
      out += "    Error " + s.element(1) + ": " + s.element(2) + "\r\n";
      // The result already starts with a blank, which is why the line below is opened with one
      // blank fewer than its visible indentation.
      const std::string where = labelled(
          s, {{3, "segment"}, {4, "at position"}, {5, "element"}, {6, "reference"}}, cs);
      // The second line is written only when the error has a location or a bad value; otherwise it
      // would stand there empty.
      if (!where.empty() || !s.element(7).empty()) {
        out += "     " + where;
        if (!s.element(7).empty()) out += " bad value \"" + s.element(7) + "\"";
        if (!s.element(8).empty()) out += " new value \"" + s.element(8) + "\"";
        out += "\r\n";
      }
    } else if (id == "NTE") {
      out += "      Note: " + trimmed(s.element(2)) + "\r\n";
    } else if (id == "RED") {
      out += "      Related: " + trimmed(s.element(1)) + labelled(s, {{5, "code list"}, {6, "code"}}, cs) + "\r\n";
    }
  }
}

// One STC as the 277 report shows it: category and status with the entity
// they name, the amounts charged and paid, and the payer's own text.
std::string statusLine(const Segment& stc, char cs, const std::string& indent) {
  // STC01 is a composite of category, status and entity: "A1:19:PR" with ':' as separator gives
  // "Status A1:19 entity PR". The entity is left out when the component is missing.
  std::string line = indent + "Status " + stc.component(1, 1, cs) + ":" + stc.component(1, 2, cs);
  if (!stc.component(1, 3, cs).empty()) line += " entity " + stc.component(1, 3, cs);
  // Elements 10 and 11 are further status composites of the same build as the first; they are
  // shown whole after "also".
  line += " date " + stc.element(2) +
          labelled(stc, {{3, "action"}, {4, "amount"}, {5, "paid"}, {6, "adjudicated"}, {7, "payment method"},
                         {8, "check date"}, {9, "check"}, {10, "also"}, {11, "also"}},
                   cs) +
          "\r\n";
  if (!trimmed(stc.element(12)).empty()) line += indent + "  Message: " + trimmed(stc.element(12)) + "\r\n";
  return line;
}

// Takes the loops from StatusLoops and gathers each one's lines first, because whether the loop is
// shown depends on a category found only while reading it.
void reportStatus(const Interchange& x, bool errorsOnly, std::string& out) {
  const char cs = x.separators.component;
  const std::vector<StatusLoop> loops = StatusLoops(x);
  std::size_t shown = 0;
  for (std::size_t k = 0; k < loops.size(); ++k) {
    // A loop reaches at most to the TRN of the next one, or to the end of the file for the last.
    // The stop at HL or SE further down usually ends it earlier, so segments of the next level are
    // not taken in.
    const std::size_t end = k + 1 < loops.size() ? loops[k + 1].trn : x.segments.size();
    std::string name, category, lines;
    // The name of the level the loop belongs to stands just before it.
    for (std::size_t i = loops[k].trn; i-- > 0;) {
      // The loop condition tests i before lowering it, so the search starts right before the TRN,
      // reaches index 0 and ends without wrapping the unsigned index.
      const Segment& s = x.segments[i];
      if (s.id() == "NM1") {
        name = nameOf(s);
        break;
      }
      // Stopping at the level's own HL keeps a level without a name from borrowing the name of the
      // level above.
      if (s.id() == "HL" || s.id() == "ST") break;
    }
    // The service lines (SVC and what follows it) carry their own status.
    std::string indent = "    ";
    for (std::size_t i = loops[k].trn + 1; i < end; ++i) {
      const Segment& s = x.segments[i];
      if (s.id() == "HL" || s.id() == "SE") break;
      if (s.id() == "SVC") {
        // The indent is also the state of the loop: four blanks mean the claim, six mean a service
        // line. The test on indent.size() below depends on these widths.
        indent = "      ";
        lines += "    Service line " + composite(s, 1, cs) +
                 labelled(s, {{2, "charge"}, {3, "paid"}, {4, "revenue code"}, {5, "units"}}, cs) + "\r\n";
      } else if (s.id() == "STC") {
        // Only the first status at claim level decides whether the claim counts as accepted; a
        // later one or that of a service line does not change it.
        if (category.empty() && indent.size() == 4) category = s.component(1, 1, cs);
        lines += statusLine(s, cs, indent);
      } else if (s.id() == "REF") {
        lines += indent + "Reference " + s.element(1) + " " + s.element(2) + "\r\n";
      } else if (s.id() == "DTP") {
        // Element 2 only tells the format of the date, so it is skipped and the value in element 3
        // is shown as sent.
        lines += indent + "Date " + trimmed(s.element(1)) + " " + trimmed(s.element(3)) + "\r\n";
      }
    }
    // With /ERR_ONLY the levels above the claim are dropped along with the accepted claims. The
    // count at the end covers the loops shown, not those read.
    if (errorsOnly && (!loops[k].claimLevel || isAcceptance(category))) continue;
    ++shown;
    out += std::string(loops[k].claimLevel ? "  Claim " : "  Level " + loops[k].level + " ") +
           x.segments[loops[k].trn].element(2) + (name.empty() ? "" : " " + name) + "\r\n" + lines;
  }
  out += "Status loops reported: " + std::to_string(shown) + "\r\n";
}

// The 271 segments of one stretch as the report shows them: every entity by
// the code that names it (the related entities between LS and LE set in),
// and each benefit with its amounts, percentages, periods and dates.
class EligibilityLines {
 public:
  // Use one object for one stretch and add its segments in file order, because the indentation
  // depends on the segments added before.
  explicit EligibilityLines(char component) : cs_(component) {}

  void add(const Segment& s, std::string& out) {
    const std::string& id = s.id();
    // Computed before this segment changes the flags, so a DTP, MSG or AAA is set in under the
    // benefit when an EB came before it in the same entity.
    const std::string level = benefit_ ? "      " : "    ";
    if (id == "HL") {
      benefit_ = related_ = false;
    } else if (id == "NM1") {
      // An NM1 outside LS and LE starts a new entity and so ends the benefit. Between them it
      // belongs to the benefit, which stays open for the dates and messages that follow.
      if (!related_) benefit_ = false;
      const std::string indent = related_ ? "        Related " : "  ";
      out += indent + entityName(trimmed(s.element(1))) + " " + nameOf(s) + labelled(s, {{9, "ID"}}, cs_) + "\r\n";
    } else if (id == "TRN") {
      out += "    Trace " + s.element(2) + "\r\n";
    } else if (id == "EB") {
      benefit_ = true;
      // A new benefit also ends the related entities, so an LS left without its LE does not set in
      // the names after this point.
      related_ = false;
      out += "    Benefit " + s.element(1) +
             labelled(s, {{2, "coverage"}, {3, "service"}, {4, "insurance"}, {5, "plan"}, {6, "period"},
                          {7, "amount"}, {8, "percent"}, {9, "quantity type"}, {10, "quantity"},
                          {11, "authorization"}, {12, "in network"}},
                      cs_) +
             "\r\n";
    } else if (id == "DTP") {
      out += level + "Date " + trimmed(s.element(1)) + ": " + trimmed(s.element(3)) + "\r\n";
    } else if (id == "MSG") {
      out += level + "Message: " + trimmed(s.element(1)) + "\r\n";
    } else if (id == "LS") {
      related_ = true;
    } else if (id == "LE") {
      related_ = false;
    } else if (id == "AAA") {
      out += level + "Request rejected: " + s.element(3) + "\r\n";
    }
  }

 private:
  char cs_;
  // benefit_ is true from an EB to the next HL or unrelated NM1; related_ is true between LS and
  // LE.
  bool benefit_ = false, related_ = false;
};

// The envelope segments are passed as well; add() has no branch for them and writes nothing.
void reportEligibility(const Interchange& x, std::string& out) {
  EligibilityLines lines(x.separators.component);
  for (const Segment& s : x.segments) lines.add(s, out);
}

// The subscriber and dependent loops of 271 sets with the trace number that
// answers the request (TRN01 "2"), in file order; each loop runs from its HL
// to the next HL or SE.
struct EligibilityLoop {
  // Indexes into the segments of the interchange: hl is the loop's own HL, end is one past its
  // last segment.
  std::size_t hl = 0, end = 0;
  std::string trace;
};

// A person level without such a trace is left out, so neither /TRACE_LIST nor /REPORT_ONE reaches
// it.
std::vector<EligibilityLoop> eligibilityLoops(const Interchange& x) {
  std::vector<EligibilityLoop> loops;
  for (const TransactionSet& t : TransactionSets(x)) {
    if (t.kind != Kind::Eligibility271) continue;
    // se is the index of the SE itself, so the range is inclusive, and it is held within the
    // segments.
    const std::size_t last = std::min(t.se, x.segments.size() - 1);
    for (std::size_t i = t.st; i <= last; ++i) {
      const Segment& s = x.segments[i];
      if (s.id() != "HL") continue;
      const std::string level = trimmed(s.element(3));
      if (level != "22" && level != "23") continue;
      EligibilityLoop loop;
      loop.hl = i;
      std::size_t j = i + 1;
      // Runs to the end of the level to find where it stops; of several matching traces the first
      // one is kept. The outer loop then goes on from the segment after this HL and meets the next
      // HL itself.
      for (; j <= last && x.segments[j].id() != "HL" && x.segments[j].id() != "SE"; ++j)
        if (x.segments[j].id() == "TRN" && trimmed(x.segments[j].element(1)) == "2" && loop.trace.empty())
          loop.trace = trimmed(x.segments[j].element(2));
      loop.end = j;
      if (!loop.trace.empty()) loops.push_back(loop);
    }
  }
  return loops;
}

// The trace typed on the command line may differ in case. Blanks are not removed here: those of
// the file were trimmed when the loops were gathered.
bool sameTrace(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

// A fresh EligibilityLines starts without an open benefit, so the loop reads the same as it would
// within the full report.
void reportEligibilityLoop(const Interchange& x, const EligibilityLoop& loop, std::string& out) {
  EligibilityLines lines(x.separators.component);
  for (std::size_t i = loop.hl; i < loop.end; ++i) lines.add(x.segments[i], out);
}

// The loop a segment of a 271 belongs to, from the level of the last HL and
// what came before it in that level. The subscriber's and the dependent's
// loops below their HL share one name: 2100CD, 2110CD, 2120CD.
class HetsLoops {
 public:
  // Has to be called for each segment in file order, with hlLevel already holding the new level
  // when the segment is an HL. A segment without a rule of its own, such as REF or DTP, gets the
  // loop of the segment before it.
  std::string of(const std::string& id, const std::string& hlLevel) {
    if (id == "ISA" || id == "GS" || id == "ST" || id == "BHT") return "HEADER";
    if (id == "SE" || id == "GE" || id == "IEA") return "TRAILER";
    if (id == "HL") {
      // Level "20" gives 2000A, "21" 2000B, "22" 2000C and the others 2000D.
      const std::string letter = hlLevel == "20" ? "A" : hlLevel == "21" ? "B" : hlLevel == "22" ? "C" : "D";
      person_ = hlLevel == "22" || hlLevel == "23";
      betweenLsAndLe_ = false;
      loop_ = "2000" + letter;
    } else if (id == "NM1") {
      // substr(4) takes the letter from the loop in force, so an NM1 after 2000A is placed in
      // 2100A, and a second one there keeps the same letter.
      loop_ = !person_ ? "2100" + loop_.substr(4) : betweenLsAndLe_ ? "2120CD" : "2100CD";
    } else if (person_ && (id == "EB" || id == "LS" || id == "LE")) {
      loop_ = "2110CD";  // LS and LE bracket the benefit's related entities
      // Traced for a person: EB, LS give 2110CD, the NM1 after them 2120CD, LE 2110CD again, and
      // an NM1 after that 2100CD. An EB clears the flag as well.
      betweenLsAndLe_ = id == "LS";
    }
    return loop_;
  }

 private:
  std::string loop_ = "HEADER";
  bool person_ = false, betweenLsAndLe_ = false;
};

// The reply as the Medicare HETS viewer and the response handling read it:
// one line a segment, "loop|segment|elements...", every field trimmed. The
// elements a 271 leaves unused (NM106, AAA02) are not written, so that the
// identifier is field 10 of a name line and the reject reason is the second
// field after "|AAA|".
void reportHets(const Interchange& x, std::string& out) {
  HetsLoops loops;
  std::string level;
  for (const Segment& s : x.segments) {
    const std::string& id = s.id();
    // The level must be updated before loops.of() is called, because the HL line itself is already
    // named by its new level.
    if (id == "HL") level = trimmed(s.element(3));
    std::string line = loops.of(id, level) + "|" + id;
    // Starts at 1 because the id was written above. Elements the sender left off at the end add no
    // fields.
    for (std::size_t n = 1; n < s.elements.size(); ++n) {
      // Counting from 1, the loop is field 1, NM1 field 2 and NM101 to NM105 are fields 3 to 7;
      // with NM106 left out, NM107 to NM109 become fields 8 to 10. Without this skip the
      // identifier would move to field 11.
      if ((id == "NM1" && n == 6) || (id == "AAA" && n == 2)) continue;
      std::string value = trimmed(s.elements[n]);
      std::replace(value.begin(), value.end(), '|', ' ');
      line += "|" + value;
    }
    out += line + "\r\n";
  }
}

// Through a fresh temporary renamed over the output: a link planted at its
// name is replaced, never written through.
bool writeOutput(const std::string& path, const std::string& text) { return platform::WriteFileDurably(path, text); }

// Reports and listings name the file without its folder.
std::string baseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

// Element 0 is the segment id, so n matches the number in X12 names such as NM109. Senders leave
// off empty elements at the end, so asking past the last one is normal and gives an empty string.
std::string Segment::element(std::size_t n) const { return n < elements.size() ? elements[n] : std::string(); }

// Components count from 1. An element without the separator is its own first component, and a
// number out of range gives an empty string.
std::string Segment::component(std::size_t n, std::size_t m, char separator) const {
  const std::vector<std::string> parts = splitElements(element(n), separator);
  return m >= 1 && m <= parts.size() ? parts[m - 1] : std::string();
}

// Clears what the caller's object held before. After false the object may be partly filled, so its
// content must not be used.
bool LoadInterchange(const std::string& fileName, Interchange& interchange) {
  interchange = {};
  std::vector<std::string> list;
  if (!core::ReadX12SegmentList(fileName, list, 0, &interchange.separators)) return false;
  for (std::string& raw : list) {
    // A terminator still standing on the segment would otherwise become part of its last element
    // and spoil comparisons of codes and numbers.
    if (!raw.empty() && raw.back() == interchange.separators.segment) raw.pop_back();
    Segment s;
    s.elements = splitElements(raw, interchange.separators.element);
    // Line breaks or blanks between segments would end up before the id, and the comparisons with
    // "GS", "ST" and the others would fail. The remaining elements keep their padding, which is
    // why readers trim them where it matters.
    s.elements.front() = trimmed(s.elements.front());
    interchange.segments.push_back(std::move(s));
  }
  // The size is tested first, because front() and back() need a segment. Requiring ISA at the
  // start and IEA at the end refuses a file that was cut off.
  return interchange.segments.size() >= 2 && interchange.segments.front().id() == "ISA" &&
         interchange.segments.back().id() == "IEA";
}

// Returns the sets in file order as indexes of their GS, ST and SE in x.segments, with the kind of
// each.
std::vector<TransactionSet> TransactionSets(const Interchange& x) {
  std::vector<TransactionSet> sets;
  std::size_t gs = 0;
  for (std::size_t i = 0; i < x.segments.size(); ++i) {
    const std::string& id = x.segments[i].id();
    if (id == "GS") {
      gs = i;
    } else if (id == "ST") {
      TransactionSet t;
      t.gs = gs;
      t.st = i;
      // Stands until the SE is met. A set without a trailer therefore covers just its ST for those
      // who walk from st to se.
      t.se = i;
      // The guide comes from GS08 of the group the set stands in, so sets in different groups of
      // one file can be of different kinds.
      t.kind = kindOfSet(trimmed(x.segments[i].element(1)), x.segments[gs].element(8));
      sets.push_back(t);
    } else if (id == "SE" && !sets.empty()) {
      sets.back().se = i;
    }
  }
  return sets;
}

// The first set decides for the whole interchange; without any set the kind is Other, which
// accepts() refuses.
Kind KindOf(const Interchange& x) {
  const std::vector<TransactionSet> sets = TransactionSets(x);
  return sets.empty() ? Kind::Other : sets.front().kind;
}

// In a 277 each TRN starts a loop, at whatever level it stands. In a 271 a loop is the first TRN
// of a subscriber or dependent level. Sets of other kinds add nothing.
std::vector<StatusLoop> StatusLoops(const Interchange& x) {
  std::vector<StatusLoop> loops;
  for (const TransactionSet& t : TransactionSets(x)) {
    const bool status = t.kind == Kind::Status277 || t.kind == Kind::Ack277CA;
    if (!status && t.kind != Kind::Eligibility271) continue;
    std::string level;
    bool levelCounted = false;
    for (std::size_t i = t.st; i <= t.se && i < x.segments.size(); ++i) {
      const Segment& s = x.segments[i];
      if (s.id() == "HL") {
        level = trimmed(s.element(3));
        // Each HL allows its level to be counted again, so two subscribers with two traces each
        // give two loops in a 271 but four in a 277.
        levelCounted = false;
      } else if (s.id() == "TRN") {
        // A 271 level counts once, however many traces it carries.
        if (!status && (levelCounted || !isClaimLevel(level))) continue;
        levelCounted = true;
        // The last value marks a loop from a 277CA set, which ListingLine counts apart from status
        // responses.
        loops.push_back({i, level, isClaimLevel(level), t.kind == Kind::Ack277CA});
      }
    }
  }
  return loops;
}

// Traces of the payer, submitter or provider levels are passed over. The result is empty when no
// claim level has a trace.
std::string FirstClaimTraceNumber(const Interchange& x) {
  for (const StatusLoop& l : StatusLoops(x))
    if (l.claimLevel) return trimmed(x.segments[l.trn].element(2));
  return {};
}

// Recognises the 837 guide that the response refers to: "005010X222A1" gives 'P' for professional,
// "005010X223A2" gives 'I' for institutional. The first match in file order wins and '\0' means
// that none was found.
char AcknowledgedClaimType(const Interchange& x) {
  for (const Segment& s : x.segments) {
    // Only the segments that can name the guide are searched, so the same letters in a name or a
    // message do not decide the type.
    if (s.id() != "AK1" && s.id() != "AK2" && s.id() != "OTI" && s.id() != "REF") continue;
    for (std::size_t n = 1; n < s.elements.size(); ++n) {
      const std::string e = upper(s.elements[n]);
      if (e.find("X096") != std::string::npos || e.find("X223") != std::string::npos) return 'I';
      if (e.find("X098") != std::string::npos || e.find("X222") != std::string::npos) return 'P';
    }
  }
  return '\0';
}

// The columns follow the program, not the file: a 999 is listed with the columns of the 997
// program. No line end is added; a kind without a listing gives an empty string.
std::string ListingLine(const Interchange& x, Kind programKind, const std::string& fileName) {
  const Envelope e = envelopeOf(x);
  switch (programKind) {
    case Kind::Ack997: {
      const Segment* ak1 = firstSegment(x, "AK1");
      const Segment* ak9 = firstSegment(x, "AK9");
      // The serial is taken from AK102, the control number of the group being acknowledged, and
      // not from the envelope of the response itself.
      return join({e.date, e.time, common::SerialFromGroupControl(elementOf(ak1, 2)), e.interchangeControl, e.sender,
                   e.receiver, e.setControl, field(elementOf(ak9, 1)), field(elementOf(ak9, 2)),
                   field(elementOf(ak9, 3)), field(elementOf(ak9, 4)), fileName});
    }
    case Kind::Advice824: {
      const Segment* bgn = firstSegment(x, "BGN");
      const Segment* oti = firstSegment(x, "OTI");
      // Counts all OTI segments, while the columns before the count describe the first one only.
      const auto count = std::count_if(x.segments.begin(), x.segments.end(),
                                       [](const Segment& s) { return s.id() == "OTI"; });
      return join({e.date, e.time, e.sender, e.receiver, e.interchangeControl, e.groupControl, e.setControl,
                   field(elementOf(bgn, 1)), field(elementOf(oti, 1)), field(elementOf(oti, 8)),
                   field(elementOf(oti, 9)), std::to_string(count), fileName});
    }
    case Kind::Status277: {
      // responses and acks count claim loops, the totals count all loops of the same sort. A 277
      // with one trace at level 21 and three at level 22 gives responses 3, total 4 and zero for
      // both acknowledgment counts.
      int responses = 0, total = 0, acks = 0, totalAcks = 0;
      for (const StatusLoop& l : StatusLoops(x)) {
        (l.acknowledgment ? totalAcks : total) += 1;
        if (l.claimLevel) (l.acknowledgment ? acks : responses) += 1;
      }
      return join({e.date, e.time, e.sender, e.receiver, e.interchangeControl, e.groupControl, e.setControl,
                   std::to_string(responses), std::to_string(total), std::to_string(acks),
                   std::to_string(totalAcks), fileName});
    }
    case Kind::Eligibility271:
      return join({e.date, e.time, e.sender, e.receiver, e.interchangeControl, e.groupControl, e.setControl,
                   std::to_string(StatusLoops(x).size()), fileName});
    default: return {};
  }
}

namespace {

// Counts and control numbers compare as numbers when both are digits.
bool sameNumber(const std::string& a, const std::string& b) {
  // "0005" and "5 " agree, and text that is not all digits must match exactly once trimmed. An
  // empty value therefore differs from "0".
  const std::string x = trimmed(a), y = trimmed(b);
  const auto digits = [](const std::string& t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(x) || !digits(y)) return x == y;
  const auto strip = [](const std::string& t) {
    // Compared as text without leading zeros, so the length of a number cannot overflow anything.
    // A value of zeros alone becomes "0".
    const std::size_t at = t.find_first_not_of('0');
    return at == std::string::npos ? std::string("0") : t.substr(at);
  };
  return strip(x) == strip(y);
}

}  // namespace

// Checks counts and control numbers of the trailers against what the file holds. It only reports:
// the result is empty when everything agrees, and a mismatch does not stop the report.
std::string EnvelopeWarnings(const Interchange& x) {
  std::string out;
  const auto warn = [&](const std::string& text) { out += "Warning: " + text + "\r\n"; };
  // A set's or group's trailer: its count (element 1) and control number (element 2).
  const auto trailer = [&](const Segment& s, const std::string& what, const char* counted, std::size_t count,
                           const std::string& control, const char* id) {
    if (!sameNumber(s.element(1), std::to_string(count)))
      warn(what + " gives " + trimmed(s.element(1)) + " " + counted + " (" + id + "01), it holds " +
           std::to_string(count));
    if (!sameNumber(s.element(2), control))
      warn(what + " closes with control number " + trimmed(s.element(2)) + " (" + id + "02)");
  };
  const Segment& isa = x.segments.front();
  // groups counts over the whole file, sets starts again at each GS and segments at each ST.
  std::size_t groups = 0, sets = 0, segments = 0;
  const Segment* gs = nullptr;
  const Segment* st = nullptr;
  for (const Segment& s : x.segments) {
    const std::string& id = s.id();
    // Counted before the id is looked at, so the SE counts itself, as SE01 requires. For ST, BHT,
    // SE the count runs 1, 2, 3, and an SE01 of "3" or "0003" agrees.
    if (st) ++segments;
    if (id == "GS") {
      ++groups;
      gs = &s;
      sets = 0;
    } else if (id == "ST") {
      ++sets;
      st = &s;
      segments = 1;
    } else if (id == "SE" && st) {
      trailer(s, "transaction set " + trimmed(st->element(2)), "segments", segments, st->element(2), "SE");
      // Closing the set stops the count, and an SE without an open ST is then passed over.
      st = nullptr;
    } else if (id == "GE" && gs) {
      trailer(s, "group " + trimmed(gs->element(6)), "transaction sets", sets, gs->element(6), "GE");
      gs = nullptr;
    }
  }
  // st is still set here only if the last set opened was never closed.
  if (st) warn("transaction set " + trimmed(st->element(2)) + " has no trailer (SE)");
  const Segment& iea = x.segments.back();
  if (iea.id() == "IEA") {
    if (!sameNumber(iea.element(1), std::to_string(groups)))
      warn("the interchange gives " + trimmed(iea.element(1)) + " groups (IEA01), it holds " +
           std::to_string(groups));
    if (!sameNumber(iea.element(2), isa.element(13)))
      warn("the interchange closes with control number " + trimmed(iea.element(2)) + " (IEA02), it opened with " +
           trimmed(isa.element(13)) + " (ISA13)");
  }
  return out;
}

// The body follows programKind, the title the kind of the file. With Kind::Other the text ends
// after the heading and the warnings, which /REPORT_ONE uses before adding its single loop.
// errorsOnly has an effect on the status report alone.
std::string ReportText(const Interchange& x, Kind programKind, const std::string& fileName, bool errorsOnly) {
  const Envelope e = envelopeOf(x);
  std::string out = kindTitle(KindOf(x)) + " REPORT\r\n";
  out += "File: " + fileName + "\r\n";
  out += "Sender: " + e.sender + "  Receiver: " + e.receiver + "\r\n";
  out += "Date: " + e.date + " " + e.time + "  Interchange " + e.interchangeControl + "  Group " + e.groupControl +
         "  Set " + e.setControl + "\r\n";
  out += EnvelopeWarnings(x);
  switch (programKind) {
    case Kind::Ack997: reportAcknowledgment(x, out); break;
    case Kind::Advice824: reportAdvice(x, out); break;
    case Kind::Status277: reportStatus(x, errorsOnly, out); break;
    case Kind::Eligibility271: reportEligibility(x, out); break;
    default: break;
  }
  return out;
}

// Gives one line for each claim-level trace. Values that hold for several claims collect in head
// as the walk goes down the levels; each claim trace copies head into f, and the segments after it
// fill the claim's own fields.
std::vector<std::string> ImportLines(const Interchange& x) {
  const char cs = x.separators.component;
  std::vector<std::string> lines;
  const std::string isa13 = trimmed(x.segments.front().element(13));
  for (const TransactionSet& t : TransactionSets(x)) {
    // Claim acknowledgments give no import lines, even though the program accepts such files.
    if (t.kind != Kind::Status277) continue;
    // The extra entry leaves index 0 unused, so the indexes below are the field numbers of the
    // import line.
    std::vector<std::string> head(kImportFieldCount + 1);  // 1-based
    head[3] = isa13;
    head[4] = trimmed(x.segments[t.gs].element(6));
    head[5] = trimmed(x.segments[t.st].element(2));
    std::string level;
    // Empty as long as no claim is open; several tests below use this as the flag.
    std::vector<std::string> f;  // the claim loop in hand
    int statusCount = 0;
    // Inside a service line loop (SVC with its STC, REF and DTP): the line's
    // own status, never the claim's.
    bool serviceLine = false;
    const auto flush = [&] {
      // Makes it harmless to flush when no claim is open, as at the first HL of a set.
      if (f.empty()) return;
      std::string line;
      // field() takes the separator out of each value, so the number of fields in a line stays
      // fixed.
      for (int n = 1; n <= kImportFieldCount; ++n) line += (n > 1 ? "|" : "") + field(f[static_cast<std::size_t>(n)]);
      lines.push_back(line);
      f.clear();
    };
    for (std::size_t i = t.st; i <= t.se && i < x.segments.size(); ++i) {
      const Segment& s = x.segments[i];
      const std::string& id = s.id();
      if (id == "BHT") {
        head[1] = s.element(4);
        head[2] = s.element(5);
      } else if (id == "HL") {
        // The claim in hand has to be written before the new level changes what is known about it.
        flush();
        serviceLine = false;
        level = trimmed(s.element(3));
        // A new subscriber must not inherit the dependent's name from the subscriber before.
        if (level == "22") head[28] = head[29] = head[30] = "";
      } else if (id == "NM1") {
        const std::string who = trimmed(s.element(1));
        if (who == "PR") {
          head[6] = s.element(9);
          head[7] = s.element(3);
        } else if (who == "1P") {
          // The names go into head and not into f, so an NM1 placed after a trace applies to the
          // claims that follow, not to the one already open.
          head[18] = s.element(3), head[19] = s.element(4), head[20] = s.element(5), head[21] = s.element(9);
        } else if (who == "IL") {
          head[22] = s.element(3), head[23] = s.element(4), head[24] = s.element(5), head[27] = s.element(9);
        } else if (who == "QC" && level == "23") {
          head[28] = s.element(3), head[29] = s.element(4), head[30] = s.element(5);
        }
      } else if (id == "TRN") {
        // A second trace in the same level ends the first claim and starts another line with the
        // same names.
        flush();
        serviceLine = false;
        // For a trace above the claim level f stays empty, and the segments after it are skipped
        // until a claim opens.
        if (!isClaimLevel(level)) continue;
        // A copy, because head also serves the next claims under the same payer, provider and
        // subscriber.
        f = head;
        f[34] = s.element(2);
        statusCount = 0;
      } else if (f.empty() || id == "SE") {
        continue;
      } else if (id == "SVC") {
        serviceLine = true;
      } else if (serviceLine) {
        // Everything after an SVC belongs to service lines until the next TRN or HL, so a line's
        // REF or STC cannot overwrite the claim's fields.
        continue;
      } else if (id == "REF") {
        // The place in this table decides the field: "1K" goes to 35, "BLT" to 36 and so on up to
        // "D9" in 41. Changing the order moves the fields of the import line. Of repeated
        // qualifiers the first non-empty value stays.
        static const char* const qualifiers[] = {"1K", "BLT", "EA", "EJ", "XZ", "VV", "D9"};
        for (std::size_t q = 0; q < 7; ++q)
          if (trimmed(s.element(1)) == qualifiers[q] && f[35 + q].empty()) f[35 + q] = s.element(2);
      } else if (id == "DTP" && trimmed(s.element(1)) == "472") {
        // 472 is the service date; a range is stored as it was sent.
        f[42] = s.element(3);
      } else if (id == "STC" && statusCount < 10) {
        // Each status takes 16 fields: the first 43 to 58, the second 59 to 74, the tenth 187 to
        // 202. kImportFieldCount must therefore reach at least 202, and an eleventh status is left
        // out.
        const std::size_t b = statusCount == 0 ? 43 : 59 + 16 * static_cast<std::size_t>(statusCount - 1);
        for (std::size_t m = 1; m <= 3; ++m) f[b + m - 1] = s.component(1, m, cs);
        f[b + 3] = s.element(2);
        // Elements 4 to 9 fall on offsets 4 to 9. Offset 3 holds the date from element 2, and
        // element 3 is not passed on. For the first status these are fields 47 to 52.
        for (std::size_t n = 4; n <= 9; ++n) f[b + n] = s.element(n);
        // The two further status composites fill the rest of the block, offsets 10 to 12 and 13 to
        // 15, with one field for each component.
        for (std::size_t m = 1; m <= 3; ++m) f[b + 9 + m] = s.component(10, m, cs);
        for (std::size_t m = 1; m <= 3; ++m) f[b + 12 + m] = s.component(11, m, cs);
        ++statusCount;
      }
    }
    // The last claim of a set has no HL or TRN after it to write it out.
    flush();
  }
  return lines;
}

int RunReportProgram(const ProgramSpec& spec, int argc, char** argv) {
  const bool eligibility = spec.kind == Kind::Eligibility271;
  // Options are compared in upper case, so "/err_only" works too; messages show the option as
  // typed.
  const std::string option = argc >= 4 ? upper(argv[3]) : std::string();
  const bool reportOne = eligibility && option == "/REPORT_ONE";
  // Five arguments, the program name included, are allowed for /REPORT_ONE and required by it,
  // since it needs the trace. For a program other than eligibility reportOne is false, so a fifth
  // argument there ends with the usage text.
  if (argc < 3 || argc > 5 || (argc == 5) != reportOne) {
    std::fprintf(stderr,
                 "usage: %s <file> <output> [/ERR_ONLY | /DIR_ONE | /TRACE_LIST | /REPORT_ONE <trace> | "
                 "/REPORT_HETS] | <folder> <output> /DIR_ALL\n",
                 spec.name);
    return kExitUsage;
  }
  const std::string input = argv[1], output = argv[2];
  const bool errorsOnly = option == "/ERR_ONLY";
  const bool import = option == "/IMPORT";
  const bool traceList = option == "/TRACE_LIST", hets = option == "/REPORT_HETS";
  // /DIR_ONE and /DIR_ALL work for each program, /ERR_ONLY and /IMPORT for the 277 program, the
  // trace and HETS options for eligibility. An option argument that is empty counts as none.
  if (!option.empty() && option != "/DIR_ONE" && option != "/DIR_ALL" &&
      !((errorsOnly || import) && spec.kind == Kind::Status277) &&
      !((traceList || reportOne || hets) && eligibility)) {
    std::fprintf(stderr, "%s: unknown option %s\n", spec.name, argv[3]);
    return kExitUsage;
  }
  if (option == "/DIR_ALL") {
    std::error_code ec;
    if (!std::filesystem::is_directory(input, ec)) return kExitWrongKind;
    // The set sorts the names, so the listing does not depend on the order in which the file
    // system returns them.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(input, ec))
      // Hidden files are work files of whoever writes the folder.
      if (entry.is_regular_file(ec) && entry.path().filename().string().front() != '.')
        names.insert(entry.path().filename().string());
    std::string text;
    std::size_t listed = 0;
    for (const std::string& name : names) {
      // A file that cannot be loaded or is of another kind is skipped without a message; one such
      // file does not stop the listing of the folder.
      Interchange x;
      if (!LoadInterchange((std::filesystem::path(input) / name).string(), x) || !accepts(spec.kind, KindOf(x)))
        continue;
      text += ListingLine(x, spec.kind, name) + "\r\n";
      ++listed;
    }
    // The output is written even when nothing was listed, so it is then an empty file and not the
    // listing of an earlier run.
    if (!writeOutput(output, text)) return kExitNotWritten;
    return listed == 0 && spec.nothingListedExit ? kExitNothingListed : kExitDone;
  }
  Interchange x;
  if (!LoadInterchange(input, x) || !accepts(spec.kind, KindOf(x))) return kExitWrongKind;
  const std::string name = baseName(input);
  std::string text;
  if (import) {
    for (const std::string& line : ImportLines(x)) text += line + "\r\n";
  } else if (traceList) {
    for (const EligibilityLoop& loop : eligibilityLoops(x)) text += loop.trace + "\r\n";
  } else if (reportOne) {
    const std::string trace = argv[4];
    const std::vector<EligibilityLoop> loops = eligibilityLoops(x);
    // When a trace occurs more than once, the first loop in file order is reported.
    const auto at = std::find_if(loops.begin(), loops.end(),
                                 [&](const EligibilityLoop& l) { return sameTrace(l.trace, trace); });
    // Returns before anything is written, so an output from an earlier run stays as it was.
    if (at == loops.end()) return kExitWrongKind;
    text = ReportText(x, Kind::Other, name, false);
    reportEligibilityLoop(x, *at, text);
  } else if (hets) {
    reportHets(x, text);
  } else {
    text = option == "/DIR_ONE" ? ListingLine(x, spec.kind, name) + "\r\n" : ReportText(x, spec.kind, name, errorsOnly);
  }
  // A single write at the end serves all the forms for one file, so a refused input never touches
  // the output.
  return writeOutput(output, text) ? kExitDone : kExitNotWritten;
}

}  // namespace x12responses
