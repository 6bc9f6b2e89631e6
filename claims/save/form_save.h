// What the saves of both claim forms share over the form: the controls'
// values, the screen position key, the entries through the form's
// error-target mapping, the payer presence findings, the once-only runs,
// the master panel's gather of the bound controls, cancel and edit status.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "claims/framework/claim_form_context.h"
#include "claims/framework/control_refs.h"
#include "claims/framework/control_table.h"
#include "claims/framework/cycle/claim_host_form.h"
#include "claims/framework/cycle/claim_write_gate.h"
#include "claims/framework/linked_field.h"
#include "claims/framework/screen_position.h"
#include "claims/save/claim_checks.h"
#include "claims/save/control_check.h"
#include "claims/save/edit_status.h"
#include "claims/save/save_flow.h"
#include "claims/save/save_run.h"
#include "claims/save/submission_payer.h"
#include "dbaccess/cb_table.h"
#include "edits/edit_runs.h"
#include "edits/validation_list.h"

namespace claims::save {

// Which controls the save reads as data: edits and memos.
bool ControlIsEditOrMemo(framework::ControlClass cls);
// Bound to the master panel (the header) rather than by a linked field.
bool ControlIsBound(const framework::ControlSpec& control);
int ControlGroup(const framework::ControlSpec& control);
// The control of an embedded frame by its name inside the frame (a payer
// frame qualifies its names: "FrameCobPayer1.ExtMspCasGroup1").
const framework::ControlSpec* FindFrameControl(const std::vector<framework::ControlSpec>* controls,
                                               std::string_view localName);

class FormSave {
 public:
  using ErrorTarget = std::function<std::string(std::string_view control)>;
  FormSave(framework::ClaimFormContext& form, const framework::ControlTable& table, edits::TEditValidationList& list,
           framework::ControlRefs& refs, const framework::ScreenPositionLayout& layout, ErrorTarget errorTarget);
  virtual ~FormSave() = default;
  FormSave(const FormSave&) = delete;
  FormSave& operator=(const FormSave&) = delete;

  // The screen position key of a control for a row and a sub-row (default:
  // the form's layout over its control table).
  std::function<std::int64_t(std::string_view control, int row, int subRow)> positionKey;
  // Records an entry; default: on the control the error-target mapping names.
  EntrySink addEntry;
  // The master panel: mark the header unchanged (a cancel), withdraw a
  // pending stop of the processing run (a cancel answered No), and leave
  // edit mode (a save that went through).
  std::function<void()> markHeaderUnchanged;
  std::function<void()> withdrawStopRequest;
  std::function<void()> endEdit;
  // The form's edit session under way (none between sessions): a save that
  // went through marks it saved, an abandoned edit cancelled, and its forced
  // close abandons without asking.
  std::function<framework::ClaimSession*()> session;

  bool cancelled = false;
  // The error list the save fills.
  const edits::TEditValidationList& validationList() const { return list_; }
  // The master panel's cancel: true when the edit is abandoned. The user is
  // asked unless the close is forced (here or by the session); Enter on the
  // question keeps the edit.
  bool CancelButtonClick(bool forceClose = false);
  // The screen of a save on the form's error display and the user's
  // interaction (the error list itself is the caller's to show).
  SaveScreen FormScreen();

 protected:
  EditStatusButtons ApplyEditStatus(const EditStatusInput& in);
  // The end of a save that wrote the claim: the session is saved, its edit
  // stands from here on (the cycle's journal says so), and the master panel
  // leaves edit mode, so that the close that follows asks nothing. A processing run's save keeps its findings for the run (the
  // edit ends with the session).
  void SaveAccepted(bool silent);
  // Just before the save writes the header: a processing run puts the status
  // its findings give into the same write.
  void BeforeHeaderWrite();
  std::string Value(std::string_view control) const;
  std::string Value(const framework::ControlSpec& control) const { return form_.view.valueOf(control); }
  bool Empty(std::string_view control) const;
  const framework::ControlSpec* Find(std::string_view name) const { return table_.find(name); }
  // The control's index in the form's control table; none for another's (a
  // COB frame's).
  std::optional<std::size_t> PlaceInTable(const framework::ControlSpec& control) const;
  std::int64_t PositionKey(std::string_view control, int row, int subRow) const;
  // The same for a control of an embedded frame (or any control not in the table).
  std::int64_t PositionKeyOf(const framework::ControlSpec& control, int frame, int row, int subRow) const;
  void Record(const SaveEntry& entry);
  // Records a check's entry at the control's screen position for the row,
  // worked out only for an entry that shows.
  void RecordAt(const SaveEntry& entry, const framework::ControlSpec& control, int frame, int row, int subRow);
  // The fatal payer findings on the payer ID controls.
  void RecordPayerFindings(const std::array<PayerPresence, 3>& payers, SaveRun& run);
  // The payer panels as the submission payer choice reads them.
  void FillPayerSlots(SubmissionPayerRequest& request, const std::array<bool, 3>& hasRow,
                      const std::function<bool(int slot)>& present) const;
  // The submission payer request as both kinds fill it: the keyed LOB, the
  // choice of the save before (previous: payerId, payerSeq), the header's
  // payer fields as loaded, and the payer panels over the claim's stored
  // payer rows. The kind adds its settings, lookups and dialog.
  template <class Previous, class Loaded, class PayerRows>
  SubmissionPayerRequest ClaimPayerRequest(const Previous& previous, const Loaded& loaded, const PayerRows& payers,
                                           bool chosenBefore, bool interactive,
                                           const std::function<bool(int slot)>& present) const {
    SubmissionPayerRequest r;
    r.claimLob = Value("LOB");
    r.previousId = previous.payerId;
    r.previousSeq = previous.payerSeq;
    r.loadedId = Trim(loaded.payerId);
    r.loadedSeq = Trim(loaded.payerSeq);
    r.loadedLob = loaded.lob;
    r.loadedMedia = Trim(loaded.media);
    r.chosenBefore = chosenBefore;
    r.interactive = interactive;
    std::array<bool, 3> hasRow{};
    for (std::size_t slot = 0; slot < hasRow.size(); ++slot) hasRow[slot] = payers[slot].recNo > 0;
    FillPayerSlots(r, hasRow, present);
    return r;
  }
  // The header's submission payer fields both kinds write (previous:
  // payerId, payerName, payerSeq, payerCount), after showing the paper
  // claim mark for paper media. False when the claim takes no writes.
  template <class Payer>
  bool WriteSubmissionPayerHeader(const Payer& payer, dbaccess::TCBTable* header,
                                  const framework::ClaimWriteGate& gate) const {
    if (form_.view.hasControl("lblPaperClaim")) form_.view.setVisible("lblPaperClaim", payer.media == "P");
    if (!header || !gate.Allows(framework::ClaimWrite::ClaimData)) return false;
    header->ReplaceString("C_PAYER_I", payer.payerId);
    header->ReplaceString("C_PAYER_D", payer.payerName);
    header->ReplaceString("C_PAYER_S", payer.payerSeq);
    header->ReplaceString("C_PAYER_C", payer.payerCount);
    return true;
  }
  // Whether the form loaded a claim since the save before (key: the claim,
  // its header record and the load, so that the same claim opened again
  // counts as another), the first claim not counting; lastKey follows.
  template <class Document>
  static bool AnotherClaimLoaded(std::string& lastKey, const Document& doc) {
    const std::string key = std::to_string(doc.claim) + "|" + std::to_string(doc.headerRecNo) + "|" +
                            std::to_string(doc.remembered.load);
    if (key == lastKey) return false;
    const bool another = !lastKey.empty();
    lastKey = key;
    return another;
  }
  // Binds the document to control's field in the given row: the header's
  // for a control of the master panel, else its linked field's row, which
  // position() reaches. False when the row or its table is not there.
  template <class Document, class Position>
  bool BindControlRow(Document& doc, const framework::ControlSpec& control, std::optional<int> row, int headerKind,
                      std::string_view headerTable, Position position) {
    if (ControlIsBound(control)) {
      const framework::BindingName& field = HeaderFieldOf(control);
      doc.binding = {};
      doc.binding.tableCode = headerKind;
      doc.binding.table = HeaderTable(headerTable);
      doc.binding.fieldName = field;
      return doc.header != nullptr;
    }
    ParseBinding(doc, control);
    if (row) {
      doc.binding.hasRow = true;
      doc.binding.rowIndex = *row;
    }
    if (!position()) return false;
    dbaccess::TCBTable* t = doc.TableOfKind(doc.binding.tableCode);
    return t && t->IsOpen();
  }
  // The document's binding of a control's linked field (its page top added).
  template <class Document>
  void ParseBinding(Document& doc, const framework::ControlSpec& control) {
    if (const framework::ParsedLinkedField* parsed = ParsedBindingOf(doc.Prefixes(), control))
      doc.ParseLinkedField(control.name, *parsed);
    else
      doc.ParseLinkedField(control.name, framework::BindingText(control));
  }
  // A control's linked field as parsed, kept for the form's later binds
  // while the control's text reads the same; nullptr: bind it by its text.
  const framework::ParsedLinkedField* ParsedBindingOf(framework::LinkedPrefixTable prefixes,
                                                       const framework::ControlSpec& control);
  // The name of the header table.
  const framework::BindingName& HeaderTable(std::string_view headerTable) {
    if (headerTable_ != headerTable) headerTable_ = headerTable;
    return headerTable_;
  }
  // The header field a control of the master panel binds, kept the same way.
  const framework::BindingName& HeaderFieldOf(const framework::ControlSpec& control);
  // The linked name a control's entries take: field followed by suffix
  // ("(1)", "(1),CP"), made once per form while they stay the same.
  std::string_view LinkedNameOf(const framework::ControlSpec& control, const framework::BindingName& field,
                                std::string_view suffix);
  // Where a once-only entry goes: the frame, the key row, the entry's rows
  // and its linked name (default: the control's linked field).
  struct OnceOnlyPlace {
    int frame = framework::kFormFrame;
    int keyRow = 0;
    int rowA = 0, rowB = 0;
    std::string linkedName;
  };
  // A once-only record run of a control over its first row; false when the
  // pass ends.
  bool RunOnceOnly(const framework::ControlSpec& control, DATA4 record, DATA4 header,
                   const framework::BindingName& fileAlias, const framework::BindingName& fieldName, SaveRun& run,
                   const OnceOnlyPlace& place);
  // Where one control of a pass is checked: its row's record, the table its
  // rules are filed under, its key, linked name and entry rows.
  // The texts are the caller's, read before the control's local checks run.
  struct CheckPlace {
    DATA4 record = 0, header = 0;
    framework::BindingName fileAlias, fieldName;
    std::string_view linkedName;
    int frame = framework::kFormFrame;
    int keyRow = 0, keySub = 0;
    int rowA = 0, rowB = 0, rowC = 0;
  };
  // The common step of a pass; false when the pass ends. A field-level
  // check of an empty control that is only checked when filled is skipped.
  bool CheckAt(SaveRun& run, const framework::ControlSpec& control, bool fieldLevel, bool skipEmpty,
               const CheckPlace& place, LocalChecks localChecks);
  // The save's request from the form's and its settings; the claim kind
  // adds its own.
  SaveRequest BaseRequest(bool silent, bool interactive, bool saveWithErrors, edits::TEditValidationList* runList,
                          bool preSaveOptimization, bool beepOnError) const;
  // The steps around the passes both kinds take alike: the edit context's end.
  static void EndEditContext(bool closeReferenceTables);
  // The edits of the table whose linked field has this prefix and a type
  // part ("NM_LNAME,REFC"), by type, in table order; worked out once.
  const std::vector<const framework::ControlSpec*>& TypedControls(std::string_view prefix, std::string_view type);
  // The master panel's gather: every bound edit into the header record.
  void StoreBoundControls(DATA4 header) const;

  framework::ClaimFormContext& form_;
  const framework::ControlTable& table_;
  edits::TEditValidationList& list_;
  framework::ControlRefs& refs_;

 private:
  // The rules of a control's table and field at both levels.
  struct ControlRules {
    edits::EditRuleGroup field, record;
    framework::BindingName fileAlias, fieldName;  // what they were found for
  };
  // The rules a control runs, found on its first check and kept for the
  // form's later claims while it binds the same table and field.
  edits::EditRuleGroup& RulesOf(const framework::ControlSpec& control, const framework::BindingName& fileAlias,
                                const framework::BindingName& fieldName, bool fieldLevel);

  const framework::ScreenPositionLayout& layout_;
  ErrorTarget errorTarget_;
  // TypedControls by prefix, then by type.
  using TypedByType = std::map<std::string, std::vector<const framework::ControlSpec*>, std::less<>>;
  std::map<std::string, TypedByType, std::less<>> typed_;
  // By the control's place in the table; the COB frames' controls by address.
  std::vector<std::optional<ControlRules>> tableRules_;
  std::unordered_map<const framework::ControlSpec*, ControlRules> frameRules_;
  // What each control binds, by the same places.
  struct ControlBinding {
    const framework::ParsedLinkedField* parsed = nullptr;
    framework::BindingName headerField;
    framework::BindingName linkedField;
    std::string linkedSuffix, linkedName;
  };
  ControlBinding& BindingOf(const framework::ControlSpec& control);
  std::vector<ControlBinding> tableBindings_;
  std::unordered_map<const framework::ControlSpec*, ControlBinding> frameBindings_;
  framework::BindingName headerTable_;
};

}  // namespace claims::save
