// TCBDataSource: the abstract base of everything that reads or writes one
// dBASE table (TCBTable, TCBQuery). It finds its database and engine by name,
// opens the file, keeps the selected tag and its parsed key expression, saves
// and restores its position, reads and writes fields by name, appends,
// deletes, locks and flushes. Navigation is virtual; subclasses fill it.
//
// Ownership: the creator owns the data source. Its database and engine are
// found by name and not owned. Attached navigators and masters (TCBSourceLink)
// are not owned; closing resets them, destroying the source unlinks them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/delphi/date_time.h"
#include "platform/engine/include/engine4.h"

namespace dbaccess {

class TCBDataBase;
class TCBEngine;
class TCBDataSource;

enum class TExclusive { exDefault, exTrue, exFalse };
enum class TOpenMode { omDefault, omReadWrite, omReadOnly };
enum class TSetDeleted { sdDefault, sdTrue, sdFalse };
enum class TUniqueTagHandling { uthDefault, uthContinue, uthException };

using TNotifyEvent = std::function<void(TCBDataSource* Sender)>;

struct TStateRecord {
    bool BOF = true;
    std::int32_t BookMark = 0;
    std::string TagName;
    bool ScopeSet = false;
    std::string ScopeLow;
    std::string ScopeHigh;
};

// What a navigator object or a master panel needs from the source it is
// attached to. The visual layer implements it.
class TCBSourceLink {
public:
    virtual ~TCBSourceLink() = default;
    // Navigator: record position back to 0. Master: TCBMaster.Deactivate.
    virtual void SourceClosed() = 0;
    // The source is being destroyed: forget it.
    virtual void SourceDestroyed() = 0;

    // The source this object is attached to (kept by the source's link calls).
    TCBDataSource* LinkedSource = nullptr;
};

class TCBDataSource {
public:
    TCBDataSource();
    virtual ~TCBDataSource();
    TCBDataSource(const TCBDataSource&) = delete;
    TCBDataSource& operator=(const TCBDataSource&) = delete;

    // Published properties.
    bool AutoOpenIndex = true;
    std::string DataBaseName;
    TExclusive Exclusive = TExclusive::exDefault;
    TOpenMode OpenMode = TOpenMode::omDefault;
    TSetDeleted SetDeleted = TSetDeleted::sdDefault;
    TUniqueTagHandling UniqueTagHandling = TUniqueTagHandling::uthDefault;
    TNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeAppend, AfterAppend, BeforeDelete,
        AfterDelete, BeforeRecordLock, AfterRecordLock, BeforeFileLock, AfterFileLock, BeforeUnlock, AfterUnlock,
        OnReposition;

    const std::string& FileAlias() const { return fileAlias_; }
    void SetFileAlias(const std::string& alias);  // at most 8 characters are kept

    // Virtual operations, in slot order.
    virtual bool IsPositioned();
    virtual void UniqueKeyViolation();
    virtual void GetState(TStateRecord& State);
    virtual bool SetState(const TStateRecord& State);
    virtual void Open();
    virtual void Close();
    virtual void CheckOpen(std::string_view RequestName);
    virtual void SaveState();
    virtual bool RestoreState();
    virtual void GoTop();
    virtual void GoBottom();
    virtual void Skip(int Count);
    virtual void GoBookMark(std::int32_t BookMark);
    virtual bool BOF() = 0;
    virtual bool Eof() = 0;  // EOF: the C library takes that name for a macro
    virtual bool FirstInFile() = 0;
    virtual bool LastInFile() = 0;
    virtual bool ValidRecord() = 0;
    // True where a skip always ends on a record ValidRecord accepts, or at
    // an end: a reader walking by skips need not test each record again.
    virtual bool SkipEndsOnValidRecord() const { return false; }
    virtual std::int32_t BookMark() = 0;

    // Names and files.
    void ResolveFileNames();
    // Completes a replacement of this table's files that a crash interrupted
    // (platform/fileswap/file_set_swap.h); run before every open.
    void FinishFileSetSwap();
    void GetDataFileName(std::string& Name);
    void GetIndexFileName(std::string& Name);
    void GetMemoFileName(std::string& Name);
    std::string GetDataFileName();
    std::string GetIndexFileName();
    std::string GetMemoFileName();
    bool IsOpen() const { return data_ != 0; }
    bool HideDeleted() const;
    bool IsExclusive() const;
    void OpenIndex(const std::string& FileName);
    void CloseIndex(const std::string& FileName);

    // Position.
    std::int32_t RecNo();

    // Fields.
    void FieldAsString(const std::string& FieldName, std::string& Value);
    std::string FieldAsString(const std::string& FieldName);
    void FieldAsStringRaw(const std::string& FieldName, std::string& Value);
    std::string FieldAsStringRaw(const std::string& FieldName);
    void FieldAsStringAnsi(const std::string& FieldName, std::string& Value);
    char FieldAsChar(const std::string& FieldName);
    std::int32_t FieldAsInteger(const std::string& FieldName);
    double FieldAsFloat(const std::string& FieldName);
    platform::delphi::TDateTime FieldAsDate(const std::string& FieldName);
    bool FieldAsBoolean(const std::string& FieldName);
    // Dest must hold the memo text and its terminating zero.
    void CopyMemoField(const std::string& FieldName, char* Dest);
    int FieldNo(const std::string& FieldName);
    int FieldLength(const std::string& FieldName);
    int FieldDecimals(const std::string& FieldName);
    char FieldType(const std::string& FieldName);
    int FieldCount();
    FIELD4 GetFieldHandle(const std::string& FieldName);
    void ReplaceString(const std::string& FieldName, const std::string& Value);
    void ReplaceStringAnsi(const std::string& FieldName, const std::string& Value);
    void ReplaceChar(const std::string& FieldName, char Ch);
    void ReplaceInteger(const std::string& FieldName, std::int32_t Value);
    void ReplaceFloat(const std::string& FieldName, double Value);
    void ReplaceDate(const std::string& FieldName, platform::delphi::TDateTime Value);
    void ReplaceBoolean(const std::string& FieldName, bool Value);
    void ReplaceMemo(const std::string& FieldName, const std::string& Text);
    // Blanks of any type but memo: a number or date that was never given.
    void ReplaceBlank(const std::string& FieldName);

    // Records.
    void Delete();
    bool AppendBlank();
    void AppendStart();
    bool AppendEnd();
    // AppendEnd that keeps the new record locked, as the engine leaves it in
    // a shared table, so that no other workstation can take it before the
    // caller has filled or removed it.
    bool AppendEndLocked();
    void AbandonEdits();
    void Flush();
    void FlushRecord();
    bool RecordLock();
    bool FileLock();
    void Unlock();
    bool AppendPending() const { return appendPending_; }
    bool FileLocked() const { return fileLocked_; }

    // Tags.
    void SetTag(const std::string& TagName, std::string& OldTagName);
    void SetTag(const std::string& TagName);
    void GetTagName(std::string& Name);
    std::string GetTagName();
    std::uint32_t SelectedTag();
    std::uint32_t LocateTag(const std::string& TagName);
    bool TagExists(const std::string& TagName);
    void NextTag(std::string& Name);
    void GetTagExpression(std::string& Text);
    // Every tag of the open indexes, without selecting one.
    struct TTagInfo {
        std::string Name, Expression;
        bool Unique = false, Descending = false;
    };
    std::vector<TTagInfo> TagList();
    // The same tags, with nothing else done to the table.
    std::vector<TTagInfo> TagInfos();
    // What listing the tags does besides: a scope a reopened table still
    // held ends, if the table has tags.
    void EndReopenedScope();
    bool IsTagDescending();
    bool IsTagUnique();
    void TagKeyValueAsString(std::string& Value);
    std::string TagKeyValueAsString();
    double TagKeyValueAsDouble();

    // Links.
    static void SetLinkedDataSource(TCBSourceLink* Navigator, TCBDataSource* Source);
    void ResetNavigator(TCBSourceLink* Navigator);
    void AttachMaster(TCBSourceLink* Master);
    void DetachMaster(TCBSourceLink* Master);

    // The engine handles, for the direct engine calls of the callers.
    DATA4 DataHandle() const { return data_; }
    CODE4 EngineHandle() const { return c4_; }
    TCBEngine* Engine() const { return engine_; }
    TCBDataBase* DataBase() const { return database_; }

protected:
    void Fire(const TNotifyEvent& event) {
        if (event) event(this);
    }
    // True where the subclass's open goes to its own top once the source
    // is open: the source's own top would be read for nothing.
    virtual bool PositionsAfterOpen() const { return false; }
    // Clears the engine error code (before raising for a failed call).
    void ClearEngineError();
    FIELD4 FieldOrRaise(const std::string& FieldName);
    void AfterReplace();
    // The key type letter of the selected tag's expression (0 when none).
    char KeyType() const { return keyType_; }
    // The current record's key as TagKeyValueAsString gives it, without a
    // copy: valid until the key is evaluated again.
    std::string_view KeyTextView();
    bool IsClientServer() const;
    // Completes an index name as OpenIndex does.
    std::string CompleteIndexName(const std::string& FileName);
    int UniqueSetting() const;
    // The selected tag's key forgotten; its parse stays with the others'.
    void FreeKeyExpression();
    // Every key parsed while the table was open, freed (at its close).
    void FreeParsedKeys();

    CODE4 c4_ = 0;
    DATA4 data_ = 0;
    TCBEngine* engine_ = nullptr;
    TCBDataBase* database_ = nullptr;
    std::string dataFile_, indexFile_, memoFile_;
    std::string fileAlias_;
    std::uint32_t keyExpr_ = 0;
    std::uint32_t keyTag_ = 0;  // the tag keyExpr_ is the key of
    // The key of each tag selected while open, parsed once: forms go from
    // tag to tag row after row. Taken again only while the tag's text is
    // the one parsed (another program may rebuild a tag on another key).
    struct ParsedKey {
        std::uint32_t tag;
        std::string text;
        std::uint32_t expr;
        char type;
        int length;
    };
    std::vector<ParsedKey> parsedKeys_;
    char keyType_ = 0;
    int keyLength_ = 0;
    int tagDescending_ = 2;
    bool fileLocked_ = false;
    bool appendPending_ = false;
    bool scopeSet_ = false;
    bool bofFlag_ = false;
    TStateRecord savedState_, appendState_;
    std::vector<TCBSourceLink*> navigators_;
    std::vector<TCBSourceLink*> masters_;
};

}  // namespace dbaccess
