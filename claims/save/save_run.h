// What one save attempt keeps while its passes run: the messages of every
// finding that blocks a plain Save, and whether everything so far was clean
// enough for a run that stops at its first error to go on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace claims::save {

class SaveRun {
 public:
  explicit SaveRun(bool stopAtFirstError = false) : stopAtFirstError_(stopAtFirstError) {}

  // One control's edit result. Informational, error and fatal findings add
  // their messages; only errors and fatal findings end the clean run. A
  // clean control or one whose rules could not be evaluated changes nothing,
  // so a run that stops at its first error still sees an error further on.
  void Note(std::uint8_t result, std::string_view messages);

  // The next pass may start.
  bool MayRunPass() const { return !stopAtFirstError_ || clean_; }
  // The running pass ends after a control with this result.
  bool EndsPass(std::uint8_t result) const { return stopAtFirstError_ && result >= 2 && result <= 4; }

  bool StopAtFirstError() const { return stopAtFirstError_; }
  bool Clean() const { return clean_; }
  // Non-empty when a finding blocks a plain Save.
  const std::string& Messages() const { return messages_; }

 private:
  bool stopAtFirstError_;
  bool clean_ = true;
  std::string messages_;
};

}  // namespace claims::save
