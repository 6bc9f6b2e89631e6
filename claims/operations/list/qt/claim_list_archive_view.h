// The claim list window's open claim archive: the File menu's archive items,
// the archive's query dataset that the grid shows in archive view, and the
// window's side of the archive commands (caption, filter boxes, columns,
// transmit window, the progress window of a pack).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "claims/operations/archives/claim_archive_session.h"

class QAction;
class QMenu;

namespace core::gui {
class TfrmSimpleProgress;
}
namespace dbaccess {
class TwwCBQSet;
namespace gridmodel {
class TCBGridModel;
}
}  // namespace dbaccess

namespace claims::operations::list::qt {

class TfrmClaimList;

class ClaimListArchiveView : public archives::ClaimArchiveWindow {
public:
    explicit ClaimListArchiveView(TfrmClaimList& list);
    ~ClaimListArchiveView() override;

    // The archive items and their separator, at the top of the File menu.
    void AddFileMenuItems(QMenu* file);

    // The handlers.
    void File1Click();
    void ClaimArchiveOperationClick(bool openMode);
    void ViewArchivedClaims1Click();
    void CloseClaimArchive1Click();
    // The list's "&Close": false when the pack question was cancelled.
    bool CloseBeforeListCloses();
    // The list closing any other way: no pack, no questions.
    void CloseWithoutQuestions();

    bool Open() const { return session_ && session_->ArchiveOpen(); }
    bool View() const { return session_ && session_->ArchiveView(); }
    std::string Folder() const { return session_ ? session_->ArchiveFolder() : std::string(); }
    ClaimHeaderTable HeaderTable() const;
    ClaimTableSwitchCalls TableSwitch();
    void MarkChanged();
    archives::ClaimArchiveSession& Session();

    dbaccess::TwwCBQSet& ArchiveQuery() { return *query_; }
    dbaccess::gridmodel::TCBGridModel& ArchiveGridModel() { return *gridModel_; }

    // TfrmClaimArchive, modal; tests answer in its place.
    std::function<bool(bool openMode, bool allowNew, std::string& chosenName)> archiveDialog;

    QAction *OpenClaimArchive1 = nullptr, *ViewArchivedClaims1 = nullptr, *CloseClaimArchive1 = nullptr,
            *MaintainClaimArchives1 = nullptr, *ClaimArchiveSeparator = nullptr;

    // ClaimArchiveWindow.
    bool ShowArchiveDialog(bool openMode, bool allowNew, std::string& chosenName) override;
    void SetCaption(const std::string& caption) override;
    void ShowClaimsOf(const ClaimHeaderTable& header) override;
    void RebuildFilterBoxesAndColumns(bool archiveView) override;
    archives::TransmitDateWindow TransmitWindow() const override;
    void SetTransmitWindow(const archives::TransmitDateWindow& window) override;
    platform::delphi::TDateTime DefaultTransmitWindowStart() const override;
    void ReapplyFilterAndClearChecks() override;
    void RefreshMenuState() override;
    void CloseArchiveDatasets() override;
    void ShowProgress(const std::string& caption, const std::string& text) override;
    void HideProgress() override;

private:
    TfrmClaimList& list_;
    std::unique_ptr<dbaccess::TwwCBQSet> query_;
    std::unique_ptr<dbaccess::gridmodel::TCBGridModel> gridModel_;
    std::unique_ptr<archives::ClaimArchiveSession> session_;
    std::unique_ptr<core::gui::TfrmSimpleProgress> progress_;
};

}  // namespace claims::operations::list::qt
