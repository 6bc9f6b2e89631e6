/*
 * Builds an interchange by appending finished segments to one text buffer, with counters that the
 * closing segments read back. Calls must nest: interchange, group, transaction, then the ends in
 * reverse, because each Begin resets the counts and control numbers its End writes. Nothing here
 * checks that order. Ordinary segments pass through Check and then Write, while the ISA is
 * assembled separately.
 */
#include "outside/x12responses/x12_writer.h"

#include <cstdio>

namespace outside::x12 {
namespace {

// Cuts longer text and fills shorter text with spaces, so "AB" at width 4 gives "AB" and two
// spaces.
std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

// The width is a minimum: 7 at width 4 gives "0007", but 12345 stays "12345".
std::string Digits(long value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*ld", width, value);
  return buffer;
}

}  // namespace

void X12Writer::Check(std::string_view element) const {
  for (char c : element)
    if (c == d_.element || c == d_.component || c == d_.segment || c == d_.repetition || c == '\r' || c == '\n')
      throw X12ElementError("An X12 element holds a separator: " + std::string(element));
}

// Empty elements in the middle keep their separators so later ones hold their position: "A", "",
// "B", "" under ID gives ID*A**B~ with the default delimiters.
void X12Writer::Write(std::string_view id, const std::string_view* elements, std::size_t count) {
  while (count > 0 && elements[count - 1].empty()) --count;
  std::string segment(id);
  for (std::size_t i = 0; i < count; ++i) {
    segment += d_.element;
    segment += elements[i];
  }
  segment += d_.segment;
  text_ += segment;
  if (lineBreaks) text_ += "\r\n";
  if (inTransaction_) ++segments_;
}

void X12Writer::Segment(std::string_view id, std::initializer_list<std::string_view> elements) {
  // All elements are checked before anything is appended, so a refused one leaves no partial
  // segment in the text.
  for (std::string_view e : elements) Check(e);
  Write(id, elements.begin(), elements.size());
}

void X12Writer::Segment(std::string_view id, const std::vector<std::string>& elements) {
  std::vector<std::string_view> views(elements.begin(), elements.end());
  for (std::string_view e : views) Check(e);
  Write(id, views.data(), views.size());
}

std::string X12Writer::Composite(std::initializer_list<std::string_view> parts) const {
  std::size_t count = parts.size();
  while (count > 0 && parts.begin()[count - 1].empty()) --count;
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    Check(parts.begin()[i]);
    if (i > 0) out += d_.component;
    out += parts.begin()[i];
  }
  return out;
}

void X12Writer::BeginInterchange(const X12InterchangeHeader& h) {
  if (h.controlNumber < 1 || h.controlNumber > 999999999) throw X12ElementError("ISA13 out of range");
  interchangeControl_ = h.controlNumber;
  groups_ = 0;
  for (const std::string* v : {&h.senderId, &h.receiverId, &h.date, &h.time}) Check(*v);
  // The ISA is fixed-width and names the separators, so it is written whole.
  const std::string e(1, d_.element);
  // Readers find the separators by position in the ISA, so each field must keep its exact width.
  text_ += "ISA" + e + "00" + e + std::string(10, ' ') + e + "00" + e + std::string(10, ' ') + e +
           Padded(h.senderQualifier, 2) + e + Padded(h.senderId, 15) + e + Padded(h.receiverQualifier, 2) + e +
           Padded(h.receiverId, 15) + e + Padded(h.date, 6) + e + Padded(h.time, 4) + e + d_.repetition + e +
           "00501" + e + Digits(h.controlNumber, 9) + e + "0" + e + (h.test ? "T" : "P") + e + d_.component +
           d_.segment;
  if (lineBreaks) text_ += "\r\n";
}

void X12Writer::BeginGroup(const X12GroupHeader& h) {
  groupControl_ = h.controlNumber;
  transactions_ = 0;
  ++groups_;
  const std::string control = std::to_string(h.controlNumber);
  Segment("GS", {h.functionalId, h.sender, h.receiver, h.date, h.time, control, "X", h.version});
}

void X12Writer::BeginTransaction(std::string_view id, std::string_view implementation) {
  ++transactions_;
  transactionControl_ = Digits(transactions_, 4);
  // Set before ST is written, so that ST itself is counted.
  inTransaction_ = true;
  segments_ = 0;
  Segment("ST", {id, transactionControl_, implementation});
}

void X12Writer::EndTransaction() {
  // The added one is the SE, not yet written: ST, two body segments and SE give 4.
  const std::string count = std::to_string(segments_ + 1);
  Segment("SE", {count, transactionControl_});
  inTransaction_ = false;
}

void X12Writer::EndGroup() {
  Segment("GE", {std::to_string(transactions_), std::to_string(groupControl_)});
}

void X12Writer::EndInterchange() {
  // Padded to nine digits to match ISA13, so 42 becomes "000000042" in both.
  Segment("IEA", {std::to_string(groups_), Digits(interchangeControl_, 9)});
}

}  // namespace outside::x12
