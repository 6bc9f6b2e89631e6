// The matching strings window without its widgets: the payer and
// all-strings modes, the list entries, the button states, and New, Edit,
// Delete, Copy, Paste, Test Match and the cleanup with their questions and
// messages. Prompts and the clipboard are reached through the functions the
// window sets.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "reference/parties/payers/matching_strings.h"

namespace reference::parties::payers {

struct PrintmorphButtons {
  bool New = false, Edit = false, Delete = false, TestMatch = false, Copy = false, Paste = false;
};

class PrintmorphController {
 public:
  PrintmorphController(PayerKey payer, std::string description, bool canUpdate);

  const PayerKey& Payer() const { return payer_; }
  const std::string& Description() const { return description_; }
  bool CanUpdate() const { return canUpdate_; }
  // "(Institutional use only)", "(Professional use only)" or "".
  std::string UsageCaption() const;

  bool AllStrings = false;
  bool Institutional = true;  // the Test Match claim kind
  int Selected = -1;
  std::string LastTestDescription;
  const std::vector<MatchEntry>& Entries() const { return entries_; }

  // The window's parts: the one-line prompt (caption, prompt, text in/out;
  // false on Cancel) and the clipboard.
  std::function<bool(const std::string& caption, const std::string& prompt, std::string& text)> Prompt;
  std::function<std::string()> ReadClipboard;
  std::function<void(const std::string&)> WriteClipboard;

  void Fill();
  void SetMode(bool allStrings);
  PrintmorphButtons Buttons() const;
  bool OwnEntrySelected() const;

  void New();
  void Edit();
  void Delete();
  void Copy();
  void Paste();
  void TestMatch();
  // Close with Shift held: the question and, on OK, the cleanup. Only with
  // the window's update right.
  void ShiftClose();

 private:
  void NewOrEdit(bool editing);
  int IndexOf(const MatchEntry& entry) const;

  PayerKey payer_;
  std::string description_;
  bool canUpdate_;
  std::vector<MatchEntry> entries_;
};

}  // namespace reference::parties::payers
