// TCBDataSet: one dBASE file, opened through a data source, shown as a
// dataset: states, one active record buffer holding the raw record image,
// the dataset events, lock-on-edit or lock-on-post, typed field values, memo
// streams, bookmarks (physical record numbers) and navigation. All file work
// goes through the inner data source, which the subclasses create and own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dbaccess/cb_datasource.h"
#include "dbaccess/cb_errors.h"
#include "platform/delphi/date_time.h"

namespace dbaccess {

class TCBDataSet;

enum class TDataSetState {
    dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsInternalCalc
};
enum class TDSLockingMethod { lmLockOnEdit, lmLockOnPost };
enum class TProvideDefaults { pdDefault, pdTrue, pdFalse };
enum class TFieldType { ftUnknown, ftString, ftDate, ftFloat, ftInteger, ftBoolean, ftMemo, ftBlob };

using TDataSetNotifyEvent = std::function<void(TCBDataSet& DataSet)>;
using TFilterRecordEvent = std::function<void(TCBDataSet& DataSet, bool& Accept)>;

class ECBDSUniqueTagViolation : public EDatabaseError {
public:
    ECBDSUniqueTagViolation() : EDatabaseError("Unique tag violation.") {}
};

// Thrown by an event handler to stop the operation without a message.
class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

struct TCBDSetState {
    bool BOF = false;
    std::string BookMark;
    std::string TagName;
    bool ScopeSet = false;
    std::string ScopeLow;
    std::string ScopeHigh;
};

struct TDSFieldNode {
    int FieldNo = 0;  // 1-based
    std::string Name;
    char DbfType = 'C';
    int Width = 0;
    int Decimals = 0;
    int Offset = 0;  // in the record image; byte 0 is the deletion flag
    // 0 until first needed (TCBDataSet::HandleOf): a screen shows a few of
    // a wide table's fields, and each handle costs the engine a registration.
    mutable FIELD4 Handle = 0;
    int BlobSlot = -1;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;
    bool Required = false;
    bool ReadOnly = false;
};

struct TCheckConstraint {
    std::string CustomConstraint;  // a dBASE logical expression on the file
    std::string ErrorMessage;
};

struct TIndexDef {
    std::string Name, Fields;
    bool Unique = false;
    bool Descending = false;
};

// The active record: image, memo slots, changed flags, bookmark.
struct TCBRecordBuffer {
    std::string Image;
    std::vector<std::string> MemoSlots;
    std::vector<char> Changed;  // per field (index = field number - 1)
    std::int32_t BookMark = -1;
    std::vector<std::optional<std::string>> Calc;  // calculated field values
};

class TCBDataSet {
public:
    TCBDataSet();
    virtual ~TCBDataSet();
    TCBDataSet(const TCBDataSet&) = delete;
    TCBDataSet& operator=(const TCBDataSet&) = delete;

    std::string Name = "CBDataSet";
    TDSLockingMethod LockingMethod = TDSLockingMethod::lmLockOnPost;
    TProvideDefaults ProvideDefaults = TProvideDefaults::pdDefault;
    bool FieldDefsCached = false;
    bool ContraintsEnabled = true;  // stored only: the store step always checks
    std::vector<TCheckConstraint> Constraints;
    bool Filtered() const { return filtered_; }
    virtual void SetFiltered(bool Value);

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeScroll, AfterScroll, BeforeEdit,
        AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeInsert, AfterInsert, BeforeDelete,
        AfterDelete, BeforeRefresh, AfterRefresh, OnNewRecord, OnCalcFields, OnValidateRecord, BeforeRecordLock,
        AfterRecordLock, BeforeFileLock, AfterFileLock, BeforeUnlock, AfterUnlock;
    TFilterRecordEvent OnFilterRecord;

    // Pass-through data source properties.
    std::string DataBaseName() const;
    void SetDataBaseName(const std::string& Value);
    std::string FileAlias() const;
    void SetFileAlias(const std::string& Value);
    void SetExclusive(TExclusive Value);
    void SetOpenMode(TOpenMode Value);
    void SetAutoOpenIndex(bool Value);
    void SetUniqueTagHandling(TUniqueTagHandling Value);
    virtual void SetSetDeleted(TSetDeleted Value);

    // Lifecycle.
    void Open();
    void Close();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    TDataSetState State() const { return state_; }
    bool IsFileOpen() const;
    DATA4 GetDataHandle() const;
    std::string GetDataFileName();
    TCBDataSource* DataSource() const { return source_; }

    // Navigation.
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    int MoveBy(int Distance);
    virtual void GoTop();
    virtual void GoBottom();
    virtual void Skip(int Distance) { MoveBy(Distance); }
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const { return !hasRecord_; }
    void GoToRecNo(std::int32_t RecNo);
    void Refresh();
    // Refresh, then First, with the one positioning of First.
    void RefreshAtFirst();
    virtual bool Locate(const std::string& KeyFields, const std::string& KeyValues);
    bool FindFirst();
    bool FindNext();
    bool FindLast();
    bool FindPrior();

    // Records.
    void Edit();
    void Insert();
    void Append() { Insert(); }
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    bool LockAndEdit();
    void PostAndUnlock();
    bool Modified() const { return modified_; }
    bool CanModify() const;

    // Counts and numbers.
    virtual std::int32_t RecordCount();
    std::int32_t RecNo() const;
    virtual void SetRecNo(std::int32_t Value);
    std::int32_t GetActiveRecNo() const { return buf_.BookMark; }
    virtual bool IsSequenced() { return false; }
    std::int32_t GetBookmark() const { return buf_.BookMark; }
    void GotoBookmark(std::int32_t BookMark);
    virtual bool BookmarkValid(std::int32_t BookMark);
    static int CompareBookmarks(const std::int32_t* A, const std::int32_t* B);
    bool IsFirstInFile();
    bool IsLastInFile();
    bool IsValidRecord();

    // State records.
    virtual void GetState(TCBDSetState& State);
    virtual bool SetState(const TCBDSetState& State);

    // Fields.
    // Every node with its handle.
    const std::vector<TDSFieldNode>& Fields() const;
    const TDSFieldNode& FieldByName(const std::string& Name) const;
    void SetRequired(const std::string& Name, bool Required);
    int BlobCount() const { return blobCount_; }
    void FieldAsStringRaw(const std::string& Name, std::string& Value);
    std::string FieldAsStringRaw(const std::string& Name);
    std::string FieldAsString(const std::string& Name);
    char FieldAsChar(const std::string& Name);
    double FieldAsFloat(const std::string& Name);
    std::int32_t FieldAsInteger(const std::string& Name);
    platform::delphi::TDateTime FieldAsDate(const std::string& Name);
    bool FieldAsBoolean(const std::string& Name);
    int FieldLength(const std::string& Name);
    bool TagExists(const std::string& Name);
    FIELD4 GetFieldHandle(const std::string& Name);
    // Typed values as the field's dataset type gives them; nullopt = null.
    std::optional<std::string> GetAsString(const std::string& Name);
    std::optional<double> GetAsFloat(const std::string& Name);
    std::optional<std::int32_t> GetAsInteger(const std::string& Name);
    std::optional<bool> GetAsBoolean(const std::string& Name);
    std::optional<platform::delphi::TDateTime> GetAsDate(const std::string& Name);
    // Assignments through the type path named; a field of another dBASE
    // type is refused. SetAsText converts by the field's own type.
    void SetAsString(const std::string& Name, const std::optional<std::string>& Value);
    void SetAsFloat(const std::string& Name, std::optional<double> Value);
    void SetAsInteger(const std::string& Name, std::optional<std::int32_t> Value);
    void SetAsBoolean(const std::string& Name, std::optional<bool> Value);
    void SetAsDate(const std::string& Name, std::optional<platform::delphi::TDateTime> Value);
    void SetAsText(const std::string& Name, const std::string& Value);
    void ReplaceString(const std::string& Name, const std::string& Value) { SetAsText(Name, Value); }
    void ReplaceChar(const std::string& Name, char Value) { SetAsText(Name, std::string(1, Value)); }
    void ReplaceInteger(const std::string& Name, std::int32_t Value) { SetAsInteger(Name, Value); }
    void ReplaceFloat(const std::string& Name, double Value) { SetAsFloat(Name, Value); }
    void ReplaceDate(const std::string& Name, platform::delphi::TDateTime Value) { SetAsDate(Name, Value); }
    void ReplaceBoolean(const std::string& Name, bool Value) { SetAsBoolean(Name, Value); }
    void ReplacePChar(const std::string& Name, const char* Value) { SetAsText(Name, Value ? Value : ""); }

    // Calculated fields: named slots that OnCalcFields fills per record.
    void AddCalcField(const std::string& Name);
    std::optional<std::string> CalcValue(const std::string& Name) const;
    void SetCalcValue(const std::string& Name, const std::optional<std::string>& Value);

    // Memo and blob streams over the active buffer.
    class TBlobStream {
    public:
        enum class TMode { bmRead, bmWrite, bmReadWrite };
        enum class TOrigin { soBeginning, soCurrent, soEnd };
        TBlobStream(TCBDataSet& DataSet, const std::string& FieldName, TMode Mode, bool Transliterate = false);
        ~TBlobStream();
        std::size_t Read(char* Dest, std::size_t Count);
        std::size_t Write(const char* Src, std::size_t Count);
        std::int64_t Seek(std::int64_t Offset, TOrigin Origin);
        bool IsModified() const { return modified_; }

    private:
        std::string Text();
        TCBDataSet& ds_;
        const TDSFieldNode& node_;
        bool transliterate_;
        std::int64_t position_ = 0;
        bool modified_ = false;
    };
    std::unique_ptr<TBlobStream> CreateBlobStream(const std::string& FieldName, TBlobStream::TMode Mode,
                                                  bool Transliterate = false);
    std::function<void(TCBDataSet&, const TDSFieldNode&)> OnFieldValidate;  // a throw refuses the value
    std::function<void(TCBDataSet&, const TDSFieldNode&)> OnFieldChange;

    // ANSI to OEM (ToOem) or back; returns the length.
    static int Translate(const std::string& Src, std::string& Dest, bool ToOem);

    const std::vector<TIndexDef>& IndexDefs() const;
    void UpdateIndexDefs();

    // The store step of post and add.
    virtual void StoreRecord(bool Append);

protected:
    // The subclass opens its data source; the dataset then builds on it.
    virtual void InternalOpenSource() = 0;
    // True where InternalOpenSource leaves the source on its top valid row.
    virtual bool SourceAtTopAfterOpen() const { return false; }
    // Points the source's close and lock events at the dataset.
    void HookDataSourceEvents();
    void SetSource(TCBDataSource* Source) { source_ = Source; }
    // Fires the insert's extra event before BeforeScroll/BeforePost.
    virtual void DoBeforePostAppend() {}
    virtual void DoBeforeInsert();
    virtual void DoBeforePost();
    void Fire(const TDataSetNotifyEvent& e) {
        if (e) e(*this);
    }
    void CheckActive() const;
    // The source positioned on the active buffer's record.
    void InternalSetToRecord();
    // Reloads the buffer from wherever the source stands (centred resync).
    void ResyncFromSource();
    // Scroll bracket: BeforeScroll, move, resync, AfterScroll.
    template <class Move>
    void ScrollWith(Move&& move) {
        Fire(BeforeScroll);
        move();
        ResyncFromSource();
        Fire(AfterScroll);
    }
    void MarkLockedByDataSet(bool v) { lockedByDataSet_ = v; }
    void EnterEdit();
    bool ProvidesDefaults() const;

private:
    enum class TGetResult { grOK, grBOF, grEOF, grError };
    // Mode 2 is the top; a record it finds that a filter handler refuses
    // continues as mode 1.
    TGetResult GetRecord(int Mode /*0 current, 1 next, -1 prior, 2 top, 3 as the open left it*/);
    bool FetchAccepted(int Mode);
    void LoadBuffer();
    void LoadField(const TDSFieldNode& n);
    FIELD4 HandleOf(const TDSFieldNode& n) const;
    mutable bool handlesResolved_ = false;  // every node has its handle
    void BuildFieldNodes();
    bool TakeKeptFieldNodes();
    void BuildFieldNodesFromEngine();
    void InitRecord();
    void CalcFields();
    void InternalLast();
    void WriteField(const TDSFieldNode& n, const std::string& stored);
    void CheckEditState() const;
    const TDSFieldNode& NodeOrRaise(const std::string& Name) const;
    void CheckRequiredFields();
    void CheckConstraints();
    bool IsFieldEmpty(const TDSFieldNode& n);
    std::string MemoText(const TDSFieldNode& n);
    void SetMemoText(const TDSFieldNode& n, const std::string& text);
    std::string RawText(const TDSFieldNode& n) const { return std::string(RawView(n)); }
    std::string_view RawView(const TDSFieldNode& n) const {
        return std::string_view(buf_.Image).substr(static_cast<std::size_t>(n.Offset), static_cast<std::size_t>(n.Width));
    }
    void ClearChanged();
    void SourceClosed();

    TCBDataSource* source_ = nullptr;
    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<TDSFieldNode> nodes_;
    // The names asked for so far, as asked, with their field: lists ask for
    // the same few columns by name on every row.
    // Each with its first eight bytes as a word: most names are no longer,
    // and a word compare tells the others apart.
    struct TAskedName {
        std::uint64_t Head = 0;
        std::string Name;
        int Node = 0;
    };
    mutable std::vector<TAskedName> askedNames_;
    // The nodes by name (case ignored), shared by every open of the same
    // fields: a name asked for the first time costs no walk of the nodes.
    std::shared_ptr<const std::vector<int>> nameSlots_;
    std::vector<std::string> calcNames_;
    // Listed at the first ask after an open, or by UpdateIndexDefs.
    mutable std::vector<TIndexDef> indexDefs_;
    mutable bool indexDefsListed_ = false;
    int blobCount_ = 0;
    int recordWidth_ = 0;
    // A field whose bytes locate the engine's record buffer (-1: none), and
    // the fields whose image is not their stored bytes (memos, binary I).
    int anchorNode_ = -1;
    std::vector<int> unlikeNodes_;
    TCBRecordBuffer buf_, saved_;
    bool hasRecord_ = false, savedHasRecord_ = false;
    bool bof_ = true, eof_ = true;
    bool modified_ = false;
    bool filtered_ = false;
    bool lockedByDataSet_ = false;
    TCBDSetState insertState_;
    bool closing_ = false;
};

}  // namespace dbaccess
