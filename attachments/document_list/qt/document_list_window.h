// The window both document lists build on: the lazy grid over the list's
// query with its check column, the busy flag, re-query and reposition,
// Check All / Un-Check All, the grid's keys and mouse, the hourglass while
// paging, and the window's place kept in the user's settings. Each list
// adds its own controls, query and commands.
#pragma once

#include <QDialog>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "attachments/advanced/advanced_selection.h"
#include "attachments/document_list/document_list.h"
#include "attachments/document_list/document_list_commands.h"

class QBoxLayout;
class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;

namespace dbaccess {
class TCBTable;
class TwwCBQSet;
namespace gridmodel {
class TCBGridModel;
}
namespace grids {
class TwwDBMessageGrid;
}
}  // namespace dbaccess

namespace platform {
class WaitCursor;
}

namespace attachments::document_list::qt {

class DocumentListModel;

// How a column shows its field.
enum class ColumnShow { Text, Date, YesNo, BlankZero };

struct ListColumn {
  const char* heading;
  const char* field;
  int width;  // characters
  ColumnShow show = ColumnShow::Text;
  bool centred = false;
};

// The five saved settings of the window's place.
struct ListPlacementSettings {
  int *left, *top, *width, *height, *state;
};

// The list's names of the commands both lists have.
struct ListCommandTexts {
  const char *checkAll, *unCheckAll, *createNew, *viewUpdate, *copy, *del, *deleteChecked, *refresh;
};

struct DocumentListSpec {
  const char* objectName;
  const char* caption;
  int helpTopic;
  const char* fileAlias;  // of the query and the command table
  const char* listAlias;  // the query handle's engine alias
  const char* tableName;  // the file's own alias
  const char* keyField;   // the number, also its tag
  const char* gridName;
  const char* queryName;
  std::vector<ListColumn> columns;  // the first is the check column over keyField
  int minimumWidth, minimumHeight;  // before scaling
  ListCommandTexts commands;
  advanced::SelectionDialog filterDialog;  // the advanced selection's
};

class DocumentListWindow : public QDialog {
 public:
  DocumentListWindow(DocumentListSpec spec, QWidget* parent);
  ~DocumentListWindow() override;

  const std::string& FilterExpression() const { return handover_.Last(); }
  // The advanced selection as its dialog hands it back: the query rebuilt,
  // the checks cleared.
  void ApplyAdvancedValues(const advanced::SelectionValues& values);
  const advanced::SelectionValues& Filter() const { return filter_; }
  const DocumentCheckedSet& Checked() const { return checked_; }
  // The document of the current row; 0 without one.
  long CurrentNumber();
  int RowCount() const;
  bool GoToRow(int row);
  bool GoToLastRow();
  // Closing keeps the window's place for the next opening.
  void done(int result) override;

  // Commands.
  virtual void NewClick() = 0;
  virtual void ViewUpdateClick(bool shiftDown) = 0;
  virtual void CopyClick() = 0;
  virtual void DeleteClick() = 0;
  virtual void DeleteCheckedClick() = 0;
  virtual void ClearFiltersClick() = 0;
  void AdvancedClick();
  void RefreshClick();
  void CheckAllClick();
  void UnCheckAllClick();
  void ToggleCurrent();
  virtual void UpdateActions() = 0;
  // The rights of the session's user over the lists' documents.
  static ListRights SessionRights();

  dbaccess::grids::TwwDBMessageGrid* Grid() const { return grid_; }

  QPushButton *BtnNew = nullptr, *BtnUpdate = nullptr, *BtnCopy = nullptr, *BtnDelete = nullptr, *BtnClose = nullptr;
  QAction *CreateNew1 = nullptr, *ViewUpdate1 = nullptr, *Copy1 = nullptr, *Delete1 = nullptr,
          *DeleteAllChecked1 = nullptr, *Refresh1 = nullptr, *CheckAll1 = nullptr, *UnCheckAll1 = nullptr,
          *ClearFilters1 = nullptr, *AdvancedFilterOptions1 = nullptr, *Close1 = nullptr;

 protected:
  // The list's expression and sort; the check entry of the current row.
  virtual std::string BuildFilter() const = 0;
  virtual std::string BuildSort() const = 0;
  virtual TSelectionListInfo CheckEntry();
  virtual ListPlacementSettings Placement() = 0;
  // The first time the window shows, before the action states.
  virtual void FirstActivation() {}

  // Rows above the grid.
  QBoxLayout* TopArea() const { return top_; }
  // A row of sort buttons; once the list has started, checking one re-sorts
  // it (the checked set stays).
  struct SortButton {
    QRadioButton** button;
    const char* name;
    const char* caption;
  };
  void AddSortButtons(std::initializer_list<SortButton> buttons);
  // The list's own commands on the selected document and on the checked
  // ones, in the Actions menu and the grid's popup.
  QAction* AddSelectedAction(const char* name, const char* text);
  QAction* AddCheckedAction(const char* name, const char* text);

  // Before Start: the values the list opens with.
  void SetOpeningFilter(const advanced::SelectionValues& values) { filter_ = values; }
  // The end of the subclass's construction: the first query and the place.
  void Start();
  void ApplyFilter(bool force);
  void Requery(long target, bool clearChecks);
  void AfterDocument(const CommandOutcome& outcome);
  // Under the busy flag, with the list's table open on its number's tag.
  void RunCommand(const std::function<CommandOutcome(dbaccess::TCBTable&)>& command);
  bool Busy() const { return busy_; }
  void ClearChecks();
  // The buttons and menu entries of the commands both lists have.
  void ShowCommonActions(const ListActionStates& s);
  // Delete Selected and Delete All Checked with the list's command: the
  // current number, the checked numbers with the current one.
  void DeleteSelectedBy(const std::function<CommandOutcome(dbaccess::TCBTable&, long number)>& command);
  void DeleteCheckedBy(
      const std::function<CommandOutcome(dbaccess::TCBTable&, const std::vector<long>& numbers, long current)>& command);
  void Repaint();
  dbaccess::TwwCBQSet& Query() { return *query_; }
  bool Building() const { return building_; }

  bool firstShow_ = true;

  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildCommands();
  void PlaceWindow();
  void SizeColumns();
  void ResetGrid();

  DocumentListSpec spec_;
  advanced::SelectionValues filter_;
  ListQueryHandover handover_;
  DocumentCheckedSet checked_;
  bool busy_ = false, building_ = false, started_ = false;
  QMenuBar* bar_ = nullptr;
  QBoxLayout *top_ = nullptr, *buttons_ = nullptr;
  QMenu *actions_ = nullptr, *popup_ = nullptr;
  QAction *actionsChecked_ = nullptr, *actionsRefresh_ = nullptr, *popupChecked_ = nullptr,
          *popupCheckMarks_ = nullptr;
  dbaccess::grids::TwwDBMessageGrid* grid_ = nullptr;
  std::unique_ptr<dbaccess::TwwCBQSet> query_;
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> gridModel_;
  DocumentListModel* model_ = nullptr;
  std::unique_ptr<platform::WaitCursor> scrollWait_;
};

}  // namespace attachments::document_list::qt
