// TCBTableSet: a dataset over a TCBTable it owns: physical record numbers,
// dBASE filters, tag and scope selection, seeks, blank appends and the
// creation of work files.
#pragma once

#include <memory>
#include <string>

#include "dbaccess/cb_table.h"
#include "dbaccess/datasets/cb_dataset.h"

namespace dbaccess {

using TLookupEvent = std::function<void(TCBDataSet& Sender, const std::string& KeyFields,
                                        const std::string& KeyValues, const std::string& ResultFields,
                                        std::string& Result)>;
using TLocateEvent = std::function<void(TCBDataSet& Sender, const std::string& KeyFields,
                                        const std::string& KeyValues, bool& FoundIt)>;

class TCBTableSet : public TCBDataSet {
public:
    TCBTableSet();
    ~TCBTableSet() override;

    TCBTable& Table() { return *table_; }

    TDataSetNotifyEvent& BeforeAppend() { return BeforeInsert; }
    TDataSetNotifyEvent& AfterAppend() { return AfterInsert; }
    TDataSetNotifyEvent BeforePostAppend;
    TLookupEvent OnLookup;
    TLocateEvent OnLocate;

    // Filter text: a dBASE logical expression evaluated by the table.
    const std::string& Filter() const { return filterText_; }
    void SetFilter(const std::string& Text);
    void SetFiltered(bool Value) override;

    void SetRecNo(std::int32_t Value) override;
    bool IsSequenced() override;
    std::int32_t RecordCount() override;
    bool BookmarkValid(std::int32_t BookMark) override;
    bool Locate(const std::string& KeyFields, const std::string& KeyValues) override;
    // Empty result: no answer (null).
    std::string Lookup(const std::string& KeyFields, const std::string& KeyValues, const std::string& ResultFields);
    void GetState(TCBDSetState& State) override;
    bool SetState(const TCBDSetState& State) override;

    void RemoveFile();
    void Go(std::int32_t RecNo);
    bool Seek(const std::string& Key);
    bool SoftSeek(const std::string& Key);
    void GetTagName(std::string& Name);
    void SetTag(const std::string& TagName, std::string& OldTagName);
    void SetTag(const std::string& TagName);
    void SetScope(const std::string& LowKey, const std::string& HighKey);
    void GetScopeLow(std::string& Key);
    void GetScopeHigh(std::string& Key);
    void ClearScope();
    void ClearDefinitions();
    void AddFieldDef(const std::string& Name, char FieldType, int Len, int Dec);
    void ClearTagDefs();
    void AddTagDef(const std::string& Name, const std::string& Expression, const std::string& Filter, bool Unique,
                   bool Descending);
    void CreateFile();
    bool AppendBlankAndEdit();
    void Zap(std::int32_t StartRec, std::int32_t EndRec);

protected:
    void InternalOpenSource() override;
    bool SourceAtTopAfterOpen() const override { return !filterAfterOpen_; }
    void DoBeforePostAppend() override;

private:
    // Back on the active record after the order changed.
    void Reposition();
    std::unique_ptr<TCBTable> table_;
    std::string filterText_;
    bool filterAfterOpen_ = false;  // the open's top was found before the filter
};

}  // namespace dbaccess
