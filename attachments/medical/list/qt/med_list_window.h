// TfrmMedicalAttachList: "Institutional Medical Attachment List", the
// shared document list window with the location, status and type choices,
// the five sort buttons, and the commands of MedListCommands behind its
// buttons and menus.
#pragma once

#include <functional>
#include <string>

#include "attachments/document_list/qt/document_list_window.h"
#include "attachments/medical/list/med_list_commands.h"

class QAction;
class QComboBox;
class QRadioButton;

namespace attachments::medical::list::qt {

inline constexpr const char* kMedListCaption = "Institutional Medical Attachment List";

class TfrmMedicalAttachList : public document_list::qt::DocumentListWindow {
 public:
  explicit TfrmMedicalAttachList(QWidget* parent = nullptr);

  // Process-wide stand-in for what the commands call (tests script the
  // entry form through it); empty: the program's.
  static void SetRoutines(std::function<MedListRoutines()> make);

  MedListChoices Choices() const;
  MedListRow CurrentRow();
  void UpdateActions() override;

  // Commands.
  void NewClick() override;
  void ViewUpdateClick(bool shiftDown) override;
  void CopyClick() override;
  void DeleteClick() override;
  void DeleteCheckedClick() override;
  void HoldClick();
  void HoldCheckedClick();
  void ReactivateClick();
  void ReactivateCheckedClick();
  void ClearFiltersClick() override;

  dbaccess::grids::TwwDBMessageGrid* MedAttListGrid = nullptr;
  QComboBox *cbLocation = nullptr, *cbStatus = nullptr, *cbAttType = nullptr;
  QRadioButton *rbPatNameSeq = nullptr, *rbEntryDateSeq = nullptr, *rbServiceDateSeq = nullptr, *rbPCNSeq = nullptr,
               *rbTransmitDateSeq = nullptr;
  QAction *Hold1 = nullptr, *Reactivate1 = nullptr, *HoldAllChecked1 = nullptr, *ReactivateAllChecked1 = nullptr;

 protected:
  std::string BuildFilter() const override;
  std::string BuildSort() const override;
  document_list::TSelectionListInfo CheckEntry() override;
  document_list::qt::ListPlacementSettings Placement() override;

 private:
  MedListSort SelectedSort() const;
  MedListCommands Commands(dbaccess::TCBTable& table) const;
  void LocationChanged();
  void ChoiceChanged();
  void FillStatuses();
  void Run(const std::function<CommandOutcome(MedListCommands&)>& command);

  bool filling_ = false;
};

// The institutional medical attachment list, modal.
void ShowMedicalAttachmentList();

}  // namespace attachments::medical::list::qt
