/*
 * Builds the text of an X12 file by appending segments to a body string and putting the ISA line
 * in front of it when the interchange closes. BeginTransaction closes what the new version cannot
 * share, opens a group if none is open and writes ST and BHT; the caller adds further lines
 * through Segment, and EndTransaction writes SE. The closing methods first close the level inside
 * them, so Finish alone ends whatever is still open. The counts in SE, GE and IEA come from
 * members, so the order of setting flags and writing segments matters.
 */
#include "outside/rwtbxelg/x12_writer.h"

#include <cstdio>

#include "platform/charset/one_line_text.h"

namespace rwtbxelg {
namespace {

// ISA elements have fixed widths, so a short value is filled with blanks and a long one cut: a
// 9-character ID at width 15 gets 6 blanks.
std::string fixed(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// Pads with zeros to at least the width but does not cut: 7 at width 4 gives 0007, while 12345
// stays 12345.
std::string digits(long value, int width) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%0*ld", width, value);
  return buffer;
}

}  // namespace

bool HoldsSeparator(std::string_view text) {
  for (char c : text)
    if (c == kElementSeparator || c == kComponentSeparator || c == kSegmentTerminator || c == kRepetitionSeparator ||
        platform::isControlByte(c))
      return true;
  return false;
}

const char* Guide270(bool ansi5010) { return ansi5010 ? "005010X279A1" : "004010X092A1"; }

std::string Composite(const std::vector<std::string>& components) {
  std::size_t n = components.size();
  while (n > 0 && components[n - 1].empty()) --n;
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += kComponentSeparator;
    out += components[i];
  }
  return out;
}

X12Interchange::X12Interchange(InterchangeParties parties, std::int32_t controlNumber, std::string date,
                               std::string time, ControlSource nextControl)
    : parties_(std::move(parties)),
      control_(controlNumber),
      date_(std::move(date)),
      time_(std::move(time)),
      nextControl_(std::move(nextControl)) {}

void X12Interchange::Segment(std::string_view id, const std::vector<std::string>& elements) {
  // Inner empty elements keep their place, since readers go by position: A, empty, C, empty gives
  // *A**C.
  std::size_t n = elements.size();
  while (n > 0 && elements[n - 1].empty()) --n;
  body_ += id;
  for (std::size_t i = 0; i < n; ++i) {
    body_ += kElementSeparator;
    body_ += elements[i];
  }
  body_ += kSegmentTerminator;
  body_ += '\n';
  // GS, GE and SE are written with the flag down and stay uncounted here; ST is counted.
  if (inTransaction_) ++segments_;
}

bool X12Interchange::BeginTransaction(bool ansi5010, std::string_view bhtReference) {
  if (inTransaction_) EndTransaction();
  if (inGroup_ && group5010_ != ansi5010) closeGroup();
  if (!inGroup_) {
    if (groupCount_ > 0 && interchange5010_ != ansi5010) {
      // Another version: this interchange ends and the next one begins.
      const std::int32_t next = nextControl_ ? nextControl_() : 0;
      // Asked for before closeInterchange, so that on 0 the current interchange stays open under
      // its own number. A missing source counts as 0.
      if (next == 0) return false;
      closeInterchange();
      control_ = next;
    }
    if (groupCount_ == 0) interchange5010_ = ansi5010;
    // Raised before GS is written, because groupControl reads it and GE must repeat the same
    // number.
    ++groupCount_;
    group5010_ = ansi5010;
    groupTransactions_ = 0;
    inGroup_ = true;
    Segment("GS", {"HS", parties_.groupSender, parties_.groupReceiver, date_, time_,
                   groupControl(), "X", Guide270(ansi5010)});
  }
  ++groupTransactions_;
  ++transactionsTotal_;
  inTransaction_ = true;
  segments_ = 0;
  const std::string st = digits(groupTransactions_, 4);
  if (ansi5010)
    Segment("ST", {"270", st, Guide270(true)});
  else
    Segment("ST", {"270", st});
  Segment("BHT", {"0022", "13", std::string(bhtReference), date_, time_});
  return true;
}

void X12Interchange::EndTransaction() {
  if (!inTransaction_) return;
  // With ST, BHT and ten more segments, segments_ is 12 and SE reports 13.
  const int count = segments_ + 1;  // SE itself counts
  inTransaction_ = false;
  Segment("SE", {std::to_string(count), digits(groupTransactions_, 4)});
}

// At most nine digits: the interchange's last seven and the group's two.
std::string X12Interchange::groupControl() const {
  // Control number 123456789 and group 2 give 3456789 * 100 + 2 = 345678902.
  return std::to_string((static_cast<long>(control_) % 10000000) * 100 + groupCount_);
}

void X12Interchange::closeGroup() {
  if (inTransaction_) EndTransaction();
  if (!inGroup_) return;
  Segment("GE", {std::to_string(groupTransactions_), groupControl()});
  inGroup_ = false;
}

void X12Interchange::closeInterchange() {
  closeGroup();
  const bool in5010 = groupCount_ > 0 && interchange5010_;
  std::string isa = "ISA";
  const auto add = [&](const std::string& e) {
    isa += kElementSeparator;
    isa += e;
  };
  add("00");
  add(fixed("", 10));
  add("00");
  add(fixed("", 10));
  add(fixed(parties_.senderQualifier, 2));
  add(fixed(parties_.senderId, 15));
  add(fixed(parties_.receiverQualifier, 2));
  add(fixed(parties_.receiverId, 15));
  // The ISA date has six digits: 20240315 becomes 240315.
  add(date_.substr(2, 6));
  add(time_);
  add(in5010 ? std::string(1, kRepetitionSeparator) : "U");
  add(in5010 ? "00501" : "00401");
  add(digits(control_, 9));
  add("0");
  add(parties_.test ? "T" : "P");
  add(std::string(1, kComponentSeparator));
  isa += kSegmentTerminator;
  isa += '\n';
  finished_ += isa;
  finished_ += body_;
  finished_ += "IEA";
  finished_ += kElementSeparator;
  finished_ += std::to_string(groupCount_);
  finished_ += kElementSeparator;
  finished_ += digits(control_, 9);
  finished_ += kSegmentTerminator;
  finished_ += '\n';
  body_.clear();
  // Back at zero, so the next BeginTransaction sets the version of the new interchange.
  groupCount_ = 0;
}

std::string X12Interchange::Finish() {
  closeInterchange();
  return std::move(finished_);
}

}  // namespace rwtbxelg
