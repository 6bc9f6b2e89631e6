// The list grids of the assignment windows and pickers: a table view over
// the lazy grid model of one dataset, with column titles, display texts
// that the list logic computes (calculated columns, "Yes"/"No", "<ALL>"),
// the selection kept on the dataset's row, and Tab moving through rows.
#pragma once

#include <QTableView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QDialog;
class QHBoxLayout;
class QLineEdit;
class QIdentityProxyModel;
class QPushButton;

namespace dbaccess {
class TCBDataSet;
namespace gridmodel {
class TCBGridModel;
}
}  // namespace dbaccess

namespace reference::codes::assignments {

struct GridColumnSpec {
  std::string Field;  // the field the column reads
  std::string Label;
  int DisplayWidth = 10;  // characters
  std::function<std::string(const std::string& raw)> Display;  // none: the field's text
};

class DataGrid : public QTableView {
 public:
  DataGrid(QWidget* parent, const std::string& name);
  ~DataGrid() override;

  // Shows the dataset (nullptr: nothing) in these columns.
  void Bind(dbaccess::TCBDataSet* set, std::vector<GridColumnSpec> columns);
  // Reads the dataset again and selects its current row.
  void Sync();
  // One row down (or up); false at the last (first) row shown.
  bool MoveRow(int by);
  int RowCount() const;
  // The rows the grid shows on screen, whole or cut by its lower edge, and
  // the current row's place among them (-1 when it is off screen).
  int VisibleRowCount() const;
  int VisibleIndexOfCurrent() const;
  // Called on a double click (the windows' Enter goes through the key preview).
  std::function<void()> OnActivate;

 private:
  class Proxy;
  dbaccess::TCBDataSet* set_ = nullptr;
  std::unique_ptr<dbaccess::gridmodel::TCBGridModel> model_;
  Proxy* proxy_ = nullptr;
  bool syncing_ = false;
};

// A push button with an accelerator, not auto-default.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption);
// A drop-down list, and an upper-case edit of at most maxLength characters,
// with their component names.
QComboBox* NamedCombo(QWidget* parent, const char* name);
QLineEdit* UpperCaseEdit(QWidget* parent, const char* name, int maxLength);
// The button row of an edit dialog: BtnAudit (when asked for) on the left,
// BtnOK (default, accepts) and BtnCancel (rejects) on the right.
QHBoxLayout* DialogButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, QPushButton** audit = nullptr);

}  // namespace reference::codes::assignments
