// The question pages of the certificate of medical necessity frame as data:
// per page its caption, the questions in order with the control and the
// generic answer field of each, its input and its label text, the
// instruction labels, and the last field that goes on to the next page.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace claims::professional::dmeframe {

enum class AnswerInput {
  YesNo,     // one character
  Text,      // up to length characters, upper case
  Number,    // length digits, decimals
  Date,
  Zip,       // five digits, a dash and four digits; the dash is not stored
  Shown,     // a read-only label (the line's HCPCS code)
};

struct CmnQuestion {
  std::string number;   // "1.", "6a."; "" for a further control of the same question
  std::string control;
  std::string field;    // "D_RAL01N01"
  AnswerInput input = AnswerInput::YesNo;
  int length = 1, decimals = 0;
  int lookup = 0;            // lookup kind of the control's Tag
  std::string label;    // the question's text ("\r\n" breaks the line, "&&" shows "&")
  // A question of several answers shows them together under its text, each
  // with its caption: the first answer's caption here, the others' in label.
  std::string caption{};
  bool newRow = false;  // starts a new row of the question's answers
};

struct CmnNote {
  std::string name, text;
  // The first control of the question the note goes with ("" heads the
  // page); beside: in that question's answer row rather than above it.
  std::string at{};
  bool beside = false;
};


struct CmnQuestionPage {
  std::string page, caption;
  std::vector<CmnQuestion> questions;
  std::vector<CmnNote> notes;
  // The next page and its first control, when tabbing past the last field
  // goes on to it ("" for none).
  std::string nextPage, nextFirst;
};

// The end of the question that starts at page.questions[first]: the index
// after its further controls.
std::size_t QuestionEnd(const CmnQuestionPage& page, std::size_t first);

// The 29 pages in the order PageControlCMN holds them after the general page.
std::span<const CmnQuestionPage> CmnQuestionPages();
const CmnQuestionPage* FindCmnQuestionPage(std::string_view page);
// The scroll box of a page: "tabCmnHospBeds1" -> "ScrollBoxCmnHospBeds1".
std::string ScrollBoxOfPage(std::string_view page);

}  // namespace claims::professional::dmeframe
