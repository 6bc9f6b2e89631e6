// Writing an ANSI X12 interchange: the ISA/GS/ST envelope with matching
// control numbers and counts, and segments from their elements. An element
// that holds one of the separators is refused, never written: it would
// split the segment for every reader.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace outside::x12 {

struct X12Delimiters {
  char element = '*';
  char component = ':';
  char segment = '~';
  char repetition = '^';
};

class X12ElementError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

struct X12InterchangeHeader {
  std::string senderId;     // ISA06, up to 15 characters
  std::string receiverId;   // ISA08
  std::string date;         // yymmdd
  std::string time;         // hhmm
  long controlNumber = 1;   // ISA13, 1 to 999999999
  bool test = false;        // ISA15 "T", else "P"
  std::string senderQualifier = "ZZ";
  std::string receiverQualifier = "ZZ";
};

struct X12GroupHeader {
  std::string functionalId;  // GS01, such as "HR"
  std::string sender, receiver;
  std::string date;          // ccyymmdd
  std::string time;          // hhmm
  long controlNumber = 1;    // GS06
  std::string version;       // GS08, such as "005010X212"
};

class X12Writer {
 public:
  explicit X12Writer(X12Delimiters delimiters = {}) : d_(delimiters) {}

  // A segment; trailing empty elements are left off.
  void Segment(std::string_view id, std::initializer_list<std::string_view> elements);
  void Segment(std::string_view id, const std::vector<std::string>& elements);
  // Parts joined by the component separator, trailing empty parts left off.
  std::string Composite(std::initializer_list<std::string_view> parts) const;

  void BeginInterchange(const X12InterchangeHeader& header);
  void BeginGroup(const X12GroupHeader& header);
  // ST with the control number "%04d" of the group's transactions; the
  // implementation reference (ST03) when not empty.
  void BeginTransaction(std::string_view id, std::string_view implementation);
  void EndTransaction();  // SE: the segments from ST to SE
  void EndGroup();        // GE: the transactions of the group
  void EndInterchange();  // IEA: the groups of the interchange

  // The interchange so far, one segment per line when asked for (the
  // line ends follow the terminators and are not part of the segments).
  const std::string& Text() const { return text_; }
  bool lineBreaks = false;

 private:
  void Check(std::string_view element) const;
  void Write(std::string_view id, const std::string_view* elements, std::size_t count);

  X12Delimiters d_;
  std::string text_;
  long interchangeControl_ = 0, groupControl_ = 0;
  int groups_ = 0, transactions_ = 0, segments_ = 0;
  std::string transactionControl_;
  bool inTransaction_ = false;
};

}  // namespace outside::x12
