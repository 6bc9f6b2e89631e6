// The provider update forms without their widgets, on the update form
// frame: the BCPROV and BSPROV edits and their pages, the loading of an
// existing or a new row with its record sequence, the association number
// and its list, the association check, the new-provider start (blank, copy,
// copy and associate), the Blues truncation of the LOB, and for professional
// rows the type, its defaults and lock, the group checks, the group
// reference and the display name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reference/parties/frame/update_form_core.h"

namespace reference::parties::providers {

// Where an edit sits; each weighs in the error list.
enum class ProviderPage { General, Extended, Secondary, PayTo, Local };

struct ProviderControl {
  const char* Name;
  const char* Field;  // nullptr: ProvProvider, the association number
  const char* Caption;
  ProviderPage Page;
  bool Phone = false;
  bool Memo = false;
  int Lookup = 0;  // lookup kind: 5 payer, 61 taxonomy, 62 group label, 63 specialty
};

const std::vector<ProviderControl>& ProviderControlsUB92();
const std::vector<ProviderControl>& ProviderControls1500();
// The controls a copy takes, in their order (ProvType first for BSPROV).
const std::vector<const char*>& CopiedProviderControlsUB92();
const std::vector<const char*>& CopiedProviderControls1500();

// One row of the association list.
struct ProviderAssociation {
  std::string LOB, ID, Name, Type, FirstName, MI;
  std::int32_t RecNo = 0;
};

enum class NewProviderChoice { Cancel, Blank, Copy, CopyAndAssociate };

class ProviderFormCore : public frame::UpdateFormMember {
 public:
  // table: the shared BCPROV or BSPROV handle, open.
  ProviderFormCore(dbaccess::TCBTable& table, core::Core& core, bool professional);
  ~ProviderFormCore() override;

  bool Professional() const { return professional_; }
  frame::UpdateFormCore& Frame() { return *frame_; }
  int Field(const std::string& fieldName) const { return frame_->IndexOfField(fieldName); }
  const std::vector<ProviderControl>& Controls() const;
  // The control's field index, or -1 (ProvProvider has none).
  int ControlField(const std::string& controlName) const;

  // Form state besides the frame's.
  std::int32_t ProvProvider = -1;  // the hidden association number
  std::int32_t RecSeq = -1;
  std::string ScatteredLOB, ScatteredPayer, ScatteredGroupNo;
  std::int32_t ScatteredProvSeq = -1;
  std::int32_t ScatteredGroupRef = 0;
  bool CopyPrompt = false;
  bool OpenedOnStoredRow = false;
  std::vector<ProviderAssociation> Associations;
  bool InhibitBluesTruncation = false;
  bool IndivInGroupOrg = false;  // Enable1500ProviderIndivInGroupOrg

  // Loading: existing (recNo) or new (recNo 0). False: the form is not
  // shown (a refused lock, a counter that failed: its message was shown).
  bool LoadProvider(std::int32_t recNo);
  // The answer of "New Provider Options"; false: the form closes.
  bool StartNewProvider(NewProviderChoice choice);
  void RefreshProviderAssociations();
  // "Select": the chosen row's association (UB92: its P_PROVSEQ; 1500: the
  // record sequence, whose P_PROVSEQ and group label are taken).
  void SelectAssociation(std::int32_t picked);
  // "None" after its question.
  void ClearAssociation();
  void LobExit();

  // The association check of the LOB edit: "" or its message.
  std::string CheckAssociationLobPayer();

  // Hooks of the frame.
  std::string LockLabel() const override { return "Provider"; }
  std::string FieldPrefix() const override { return professional_ ? "BSPROV->" : "BCPROV->"; }
  std::string RuleFile() const override { return professional_ ? "BSPROV" : "BCPROV"; }
  frame::AuditFields Audit() const override { return {"P_USERID", "P_ADD_DT", "P_CHG_DT"}; }
  int CheckField(const frame::FrameField& field, std::string& messages, std::string& fatal) override;
  int CheckRecord(const frame::FrameField& field, std::string& messages, std::string& fatal) override;
  void Gather(dbaccess::TCBTable& table) override;
  void Scattered() override;
  void AfterWrite() override;

  // Professional rows.
  std::string Type() const;
  // A user's click on a type radio button (ignored under the load counter).
  void ProviderTypeSelection(const std::string& type);
  // The checks of the record pass for one control: "" or the message.
  std::string CheckProvider1500Record(const frame::FrameField& field);
  // The group reference the gather stores; -1 when a new one could not be had.
  std::int32_t GetGroupReference(const std::string& label);

 private:
  bool LoadNew();
  std::int32_t NextNumber(int counter, const char* synchroniseError, const char* allocateError);
  std::vector<std::pair<std::string, std::string>> CopyProviderControls() const;
  void PasteProviderControls(const std::vector<std::pair<std::string, std::string>>& texts);
  void StoreAllBoundControls();
  std::string GroupRowsCheck(const std::string& label, const std::string& type);

  dbaccess::TCBTable& table_;
  core::Core& core_;
  bool professional_;
  std::unique_ptr<frame::UpdateFormCore> frame_;
};

// P_G_LNAME: a group's name, else "Last, First MI" (the parts there are),
// else the organization.
std::string ProviderSortName(const std::string& type, const std::string& organization, const std::string& last,
                             const std::string& first, const std::string& mi);

// The fields a type choice sets.
struct ProviderTypeFields {
  std::string Type, Organization, LastName, FirstName, MI, RoleBill, RoleRender, GroupNo, TaxonomyType;
};
void ApplyProviderTypeDefaults(const std::string& type, bool indivInGroupOrg, ProviderTypeFields& fields);

// Which type buttons may be chosen.
struct ProviderTypeChoice {
  bool Group = true, Individual = true, Solo = true;
};
ProviderTypeChoice LockProviderTypeChoice(bool storedRow, bool hasAssociations, const std::string& type);

// What UpdateProviderTypeControls shows for a type.
struct ProviderTypeControlState {
  std::string OrganizationCaption, ProviderIDCaption, ProviderIDTypeCaption, PayToProviderIDCaption, TaxonomyCaption;
  bool OrganizationEnabled = true, NamesEnabled = true, TaxonomyTypeVisible = true, RenderingEnabled = true,
       GroupNoEnabled = true;
};
ProviderTypeControlState ProviderTypeControls(const std::string& type, bool indivInGroupOrg);

// A LOB of three characters beginning with the claim kind's two letters
// becomes those two.
std::string TruncateBluesLob(const std::string& lob, const char* prefix, bool inhibit);

}  // namespace reference::parties::providers
