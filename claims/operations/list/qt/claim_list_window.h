// TfrmClaimList: the institutional or professional claim list window: the
// filter boxes, sort buttons and advanced criteria that make its query, the
// lazy grid with its check column, and the list-level commands (check all,
// uncheck all, check by transmission, refresh, clear filters).
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "claims/operations/list/actions/claim_list_action_host.h"
#include "claims/operations/list/advanced_filter_host.h"
#include "claims/operations/list/checked_claims.h"
#include "claims/operations/list/list_filter.h"
#include "core/forms/claim_field_list.h"

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

namespace dbaccess {
class TCBDataSet;
class TCBTable;
class TwwCBQSet;
namespace gridmodel {
class TCBGridModel;
}
namespace grids {
class TwwDBMessageGrid;
}
}  // namespace dbaccess

namespace claims::operations::list {
class TransmissionCheck;
}
namespace claims::operations::reports {
struct ClaimDetailReportRun;
}
namespace platform {
class WaitCursor;
}

namespace claims::operations::list::qt {

class ClaimListActions;
class ClaimListArchiveView;
class ClaimListModel;

// Set by the claims menu just before it creates the window.
extern bool ClaimListIsProfessional;

class TfrmClaimList : public QDialog, public AdvancedFilterHost, public ClaimListActionHost {
public:
    using Layouts = std::array<core::forms::TClaimFieldList, core::forms::kClaimListKindCount>;
    // layouts: the claim type's three column layouts.
    TfrmClaimList(const Layouts& layouts, QWidget* parent = nullptr);
    ~TfrmClaimList() override;

    // AdvancedFilterHost.
    bool IsProfessional() const override { return professional_; }
    bool Busy() const override { return busy_; }
    void SetBusy(bool busy) override { busy_ = busy; }
    ClaimListAdvancedCriteria& AdvancedCriteria() override { return advanced_; }
    void SetAdvancedActive(bool active) override { advancedActive_ = active; }
    std::string LocationText() const override;
    TDateTime TransmitDateLimit() const override { return transmitDateLimit_; }
    bool InArchiveView() const override;
    void ApplyClaimListFilter(bool force) override;
    void ClearCheckedClaims() override;
    void UpdateClaimListActions() override;
    void FocusGrid() override;

    // ClaimListActionHost (the archive parts answer from the open archive).
    bool ArchiveOpen() const override;
    std::string ArchiveFolder() const override;
    ClaimHeaderTable HeaderTable() const override;
    ClaimTableSwitchCalls TableSwitch() override;
    void MarkArchiveChanged() override;
    bool CurrentRow(long& claim, ClaimRowState& state) override;
    std::vector<CheckedClaim> CheckedClaimsInOrder() const override;
    bool ClaimStillPassesFilter(long claim) override;
    bool ClaimPassesFilter(long claim) override;
    void RereadRows() override;
    void RequeryKeepingPosition(long claimToFind, bool clearChecks) override;
    void SetProgressLabels(const std::string& first, const std::string& second, const std::string& third) override;
    void ShowCheckedCount(bool shown) override;
    void SuspendDisplay(bool suspended) override;
    ClaimListActions& Actions() { return *actions_; }
    ClaimListArchiveView& Archive() { return *archive_; }

    bool ClaimPassesListFilter(dbaccess::TCBDataSet& dataSet, std::int32_t claimNumber);
    bool TableClaimPassesListFilter(dbaccess::TCBTable& table, std::int32_t claimNumber);
    void CheckCurrentClaim();
    void UncheckCurrentClaim();
    void ToggleCurrentClaimCheck();
    void ShowCheckedClaimCount();
    void SetClaimListColumns();
    void FillClaimListFilters();
    void FillStatusFilterItems();

    // The commands.
    void CheckAllClaims1Click();
    void UnCheckAllClaims1Click();
    void CheckAllClaimsFromSelectedTransmission1Click();
    void CheckAllClaimsQueuedForStatusRequest1Click();
    void RefreshClaimList1Click();
    void SortClaimClick();
    void cbLocationChange();
    void BtnClearFiltersClick();
    void Reports1Click();
    void PrintClaimDetailReport1Click();
    // Tests give the detail report its printer check and preview here.
    std::function<void(reports::ClaimDetailReportRun&)> prepareDetailReport;
    void SetClaimsListFilterOnly();
    // Claim printing: the selected claim, the checked claims, or paper submission.
    void PrintSelectedClaim1Click(bool checked, bool paper);
    void PrinterSetup1Click();
    // "&Close" (BtnClose, Close1): an open archive asks to be packed first;
    // Cancel keeps the archive and the window open.
    void BtnCloseClick();
    void BtnPerformanceClick() {}
    void BtnClearParseClick() {}

    const std::string& FilterExpression() const { return filterExpression_; }
    const CheckedClaims& Checked() const { return checked_; }
    dbaccess::TCBDataSet& CurrentDataSet();
    dbaccess::gridmodel::TCBGridModel& GridModel() { return *gridModel_; }
    dbaccess::grids::TwwDBMessageGrid* Grid() const { return ClaimListGrid; }
    // The dataset moved to the grid's row (false: no row there).
    bool SyncToGridRow(int row);

    QComboBox *cbLocation = nullptr, *cbStatus = nullptr, *cbLOB = nullptr;
    QPushButton *BtnAdvanced = nullptr, *BtnClearFilters = nullptr, *BtnClose = nullptr,
                *BtnPerformance = nullptr, *BtnClearParse = nullptr;
    QRadioButton *rbPatNameSeq = nullptr, *rbEntryDateSeq = nullptr, *rbServiceDateSeq = nullptr,
                 *rbPCNSeq = nullptr, *rbTransmitDateSeq = nullptr;
    QLabel *lblProgress1 = nullptr, *lblProgress2 = nullptr, *lblProgress3 = nullptr, *lblCheckedCount = nullptr;
    dbaccess::grids::TwwDBMessageGrid* ClaimListGrid = nullptr;
    QAction *RefreshClaimList1 = nullptr, *RefreshClaimList2 = nullptr, *CheckAllClaims1 = nullptr,
            *CheckAllClaims2 = nullptr, *UnCheckAllClaims1 = nullptr, *UnCheckAllClaims2 = nullptr,
            *CheckAllClaimsFromSelectedTransmission1 = nullptr, *CheckAllClaimsQueuedForStatusRequest1 = nullptr, *PrintClaimDetailReport1 = nullptr,
            *ClearFilters1 = nullptr, *AdvancedFilterOptions1 = nullptr, *Close1 = nullptr,
            *PrintClaimsForPaperSubmission1 = nullptr, *PrinterSetup1 = nullptr;
    QMenu *File1 = nullptr, *Reports1 = nullptr, *PopupMenu = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ClaimListArchiveView;

    void BuildWidgets();
    void BuildMenus();
    void PlaceWindow();
    void StoreGeometry();
    void ResetAdvancedCriteria();
    ClaimListSort SelectedSort() const;
    ClaimListFilterInput FilterInput() const;
    bool ValidRow();
    TSelectionListInfo CurrentRowValues();
    void ResetGrid();
    void ShowColumnWidths();
    // Walks the list from its first row with display updates suspended;
    // visit returns true for the rows to check. Returns to the record
    // keepAt (or where the grid stood) with the grid's row and scroll.
    // finished, when given, ends the walk early.
    void WalkAndCheck(const std::function<bool()>& visit, bool returnToFirstChecked,
                      const std::function<bool()>& finished = {});
    void RepaintGrid();
    void ClaimListGridBeforeVScroll(int scrollCode);
    void ClaimListGridAfterVScroll(int scrollCode);
    // Home, Page Up, End and Page Down: the hourglass over the move they start.
    bool ClaimListGridKeyDown(QKeyEvent* key);
    // The grid shows the archive's claims or the current ones.
    void ShowDataSet(bool archive);
    // The dataset and the grid on this record; false when it left the list.
    // rowsAbove: the rows to keep above it on screen (-1: just in view).
    bool ShowRecord(std::int32_t recNo, int rowsAbove = -1);
    // Opens, reads and removes a transmission's copied detail table.
    bool ReadTransmissionDetail(const std::string& tempName, TransmissionCheck& check);

    bool professional_;
    Layouts layouts_;
    bool firstActivation_ = true, closing_ = false, advancedActive_ = false, queryBuilding_ = false;
    bool busy_ = false, detailReportShowing_ = false, movingLocation_ = false;
    ClaimListAdvancedCriteria advanced_;
    TDateTime transmitDateLimit_ = 0;
    CheckedClaims checked_;
    int columnSet_ = 0;
    std::vector<int> widths_;  // of the columns shown, in characters
    std::vector<std::string> headings_;
    std::string filterExpression_;
    std::string inpatientTobList_;
    // The current claims' dataset and grid model; query_ and gridModel_ are
    // those the grid shows (the archive's in archive view).
    std::unique_ptr<dbaccess::TwwCBQSet> liveQuery_;
    std::unique_ptr<dbaccess::gridmodel::TCBGridModel> liveGridModel_;
    dbaccess::TwwCBQSet* query_ = nullptr;
    dbaccess::gridmodel::TCBGridModel* gridModel_ = nullptr;
    // The payment table of the detail report (on the archive in archive view).
    std::unique_ptr<dbaccess::TCBTable> WorkTable;
    std::unique_ptr<platform::WaitCursor> scrollWait_;  // the hourglass of a grid scroll
    ClaimListModel* model_ = nullptr;
    bool syncing_ = false;
    bool walking_ = false;  // check all or check by transmission is walking the list
    bool printerChanged_ = false, inPrinterSetup_ = false;
    ClaimListActions* actions_ = nullptr;  // owned by the window
    std::unique_ptr<ClaimListArchiveView> archive_;
};

// Creates the window of the claim type, shows it modally and frees it.
void ShowClaimListWindow(bool professional);

}  // namespace claims::operations::list::qt
