// TCBTable: the data source over one dBASE table. It moves through the
// records of the selected tag (or record order) and shows only valid
// records: not deleted when deleted records are hidden, passing the filter,
// inside the scope. It seeks keys, creates files and indexes from collected
// definitions, re-indexes, copies records in from another file, packs and zaps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dbaccess/cb_datasource.h"

namespace dbaccess {

struct FieldNode {
    std::string Name;  // up to 10 characters
    char FieldType = 'C';
    int Len = 0;
    int Dec = 0;
};

struct TagNode {
    std::string Name, Filter, Expression;  // each up to 255 characters
    bool Unique = false;
    bool Descending = false;
};

class TCBTable : public TCBDataSource {
public:
    TCBTable();
    ~TCBTable() override;

    void GetState(TStateRecord& State) override;
    bool SetState(const TStateRecord& State) override;
    void Open() override;
    void Close() override;
    void GoTop() override;
    void GoBottom() override;
    void Skip(int Count) override;
    void GoBookMark(std::int32_t BookMark) override;
    bool BOF() override;
    bool Eof() override;
    bool FirstInFile() override;
    bool LastInFile() override;
    bool ValidRecord() override;
    bool SkipEndsOnValidRecord() const override { return true; }
    std::int32_t BookMark() override;

    void Go(std::int32_t RecNo);
    bool Seek(const std::string& Key);
    bool SoftSeek(const std::string& Key);
    bool OutOfScope();
    std::int32_t RecCount();
    // The count as the table last read it (at the open, or the last move
    // that had to look), without asking the file again: for choices that
    // only need its size.
    std::int32_t KnownRecCount();
    // The rows a walk in the selected tag's order shows (inside the scope),
    // counted from the index alone; with BeforeCurrent, those before the
    // current record. -1 when the index cannot tell: record order, a record
    // filter, or deleted rows hidden while the tag keeps them (a tag drops
    // them with a .NOT.DELETED() filter).
    std::int32_t CountRowsByKey(bool BeforeCurrent = false);

    void SetScope(const std::string& Low, const std::string& High);
    void ClearScope();
    void GetScopeLow(std::string& Text) const;
    void GetScopeHigh(std::string& Text) const;
    bool ScopeSet() const { return scopeSet_; }

    void SetFilter(const std::string& Expression);
    void ClearFilter();
    bool FilterActive() const { return filterActive_; }

    void ClearDefinitions();
    void ClearTagDefs();
    void AddFieldDef(const std::string& Name, char FieldType, int Len, int Dec);
    void AddTagDef(const std::string& Name, const std::string& Expression, const std::string& Filter, bool Unique,
                   bool Descending);
    const std::vector<FieldNode>& FieldDefs() const { return fieldDefs_; }
    const std::vector<TagNode>& TagDefs() const { return tagDefs_; }

    void CreateFile();
    void CreateIndex(const std::string& FileName);
    void ReIndex();
    void AppendFrom(const std::string& FileName);
    void AppendFromAll(const std::string& FileName);
    void Pack();
    void Zap(std::int32_t StartRec, std::int32_t EndRec);
    void RemoveFile();
    void GetTempFileName(const std::string& Prefix, std::string& Alias);

    // Instrumentation: every engine call that moves the record pointer
    // (top, bottom, skip, seek, go) counts one visit and calls the hook.
    std::uint64_t EngineMoves() const { return engineMoves_; }
    void ResetEngineMoves() { engineMoves_ = 0; }
    std::function<void()> OnEngineMove;

protected:
    bool PositionsAfterOpen() const override { return true; }

private:
    bool BeforeScope();
    bool AfterScope();
    bool KeyMatches(const std::string& Key);
    // <0, 0, >0: the current key against a bound, as the scope tests compare.
    int CompareKeyWith(const std::string& Bound);
    void SkipForwardToValid();
    void SkipBackToValid();
    bool Deleted();
    void AppendFromImpl(const std::string& FileName, bool all);
    void Moved() {
        ++engineMoves_;
        if (OnEngineMove) OnEngineMove();
    }
    int EngineTop();
    int EngineBottom();
    int EngineSkip(long n);
    int EngineSeek(const std::string& key);
    void EngineEof();

    std::string scopeLow_, scopeHigh_;
    std::uint32_t filter_ = 0;
    bool filterActive_ = false;
    std::vector<FieldNode> fieldDefs_;
    std::vector<TagNode> tagDefs_;
    std::uint64_t engineMoves_ = 0;
};

}  // namespace dbaccess
