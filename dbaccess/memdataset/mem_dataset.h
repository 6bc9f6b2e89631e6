// TMemDataSet: a dataset whose records live only in memory. Fields are
// defined up front, records are appended and edited through the usual
// dataset states, and the view is either insertion order or one of the
// indexes (each its own sorted list of the same records), optionally
// narrowed by a filter index built from OnFilterRecord.
//
// Positions are 1-based places in the current view; bookmarks are positions.
// Field values are typed variants; strings are Windows-1252 bytes cut to the
// field's size.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dbaccess/cb_errors.h"

namespace dbaccess::memdataset {

// Ordinals as the stored field definition items write them.
enum class TMemFieldType : int {
    ftUnknown = 0, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
    ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle,
    ftDBaseOle, ftTypedBinary, ftCursor
};

// Null, text (string, bytes, memo, blobs), 32-bit integers (smallint, word,
// integer, date, time, auto-increment), doubles (float, currency, BCD,
// date-time), Booleans.
using TMemValue = std::variant<std::monostate, std::string, std::int32_t, double, bool>;

struct TMemFieldDef {
    std::string Name;
    TMemFieldType DataType = TMemFieldType::ftString;
    int Size = 1;
    bool Required = false;
};

enum class TMemDatasetOption {
    ReleaseAutoIndexes, ValidateFieldsOnLoadDataset, EmptyTableOnClose, AddIndexOnLocate,
    UseFieldMappingOnLoadDataset, SetOrderByDescending, SetOrderByCaseInsensitive
};

struct TMemDatasetOptions {
    unsigned bits = 1u << static_cast<int>(TMemDatasetOption::UseFieldMappingOnLoadDataset);
    bool Has(TMemDatasetOption o) const { return (bits >> static_cast<int>(o)) & 1u; }
    void Set(TMemDatasetOption o, bool on = true) {
        const unsigned b = 1u << static_cast<int>(o);
        bits = on ? (bits | b) : (bits & ~b);
    }
};

enum TMemIndexFlag : unsigned { ixDescending = 1, ixCaseInsensitive = 2, ixHiddenKeys = 4 };

enum class TMemState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue };

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };

class EMemDatasetError : public EDatabaseError {
public:
    explicit EMemDatasetError(int code);
    int Code() const { return code_; }
    static std::string MessageOf(int code);

private:
    int code_;
};

class TMemDataSet;
using TMemNotifyEvent = std::function<void(TMemDataSet& DataSet)>;
using TMemFilterEvent = std::function<void(TMemDataSet& DataSet, bool& Accept)>;

class TMemDataSet {
public:
    TMemDataSet();
    ~TMemDataSet();
    TMemDataSet(const TMemDataSet&) = delete;
    TMemDataSet& operator=(const TMemDataSet&) = delete;

    std::string Name = "MemDataSet";
    std::vector<TMemFieldDef> FieldsDefinition;
    TMemDatasetOptions Options;
    std::string About;
    bool AutoCalcFields = true;

    TMemNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeScroll, AfterScroll, BeforeInsert,
        AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete,
        AfterDelete, OnNewRecord;
    // Exceptions of the filter handler go here (the application's handler);
    // the record then counts as accepted.
    std::function<void(const std::exception&)> OnFilterException;

    // The stored form of FieldsDefinition: "name;type;size;required".
    std::vector<std::string> FieldsDefinitionItems() const;
    void SetFieldsDefinitionItems(const std::vector<std::string>& items);

    const std::string& OrderBy() const { return orderBy_; }
    void SetOrderBy(const std::string& value);

    // Indexes
    void AddIndex(const std::string& name, const std::string& fields, unsigned flags = 0);
    void DeleteIndex(const std::string& name);
    bool HasIndex(const std::string& name) const;
    std::vector<std::string> IndexNames() const;
    const std::string& IndexName() const { return indexName_; }
    void SetIndexName(const std::string& name);
    void ApplyIndex();

    // State
    bool Active() const { return state_ != TMemState::dsInactive; }
    void SetActive(bool on) { on ? Open() : Close(); }
    TMemState State() const { return state_; }
    void Open();
    void Close();
    void EmptyTable();

    bool Filtered() const { return filtered_; }
    void SetFiltered(bool on);
    const TMemFilterEvent& OnFilterRecord() const { return onFilter_; }
    void SetOnFilterRecord(TMemFilterEvent handler);

    // Navigation
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    int RecordCount() const;
    int RecNo() const;
    void SetRecNo(int value);
    bool IsEmpty() const { return RecordCount() == 0; }

    using TBookmark = std::int32_t;  // 0 = none
    TBookmark GetBookmark() const { return RecNo() > 0 ? RecNo() : 0; }
    bool BookmarkValid(TBookmark b) const { return b > 0 && b <= RecordCount(); }
    void GotoBookmark(TBookmark b);
    static int CompareBookmarks(TBookmark a, TBookmark b) { return a < b ? -1 : (a > b ? 1 : 0); }

    // Editing
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // Fields
    int FieldCount() const { return static_cast<int>(FieldsDefinition.size()); }
    int FieldIndex(const std::string& name) const;  // -1 when none (case-insensitive)
    TMemValue GetValue(const std::string& field) const;
    TMemValue GetValue(int fieldIndex) const;
    void SetValue(const std::string& field, const TMemValue& value);
    void SetValue(int fieldIndex, const TMemValue& value);
    // Text of a field: strings as stored, numbers in plain form, "" for null.
    std::string AsString(const std::string& field) const;
    std::string AsString(int fieldIndex) const;

    // The value of a record of the current view (place from 1) without
    // moving; null outside the view.
    TMemValue ValueAt(int place, int fieldIndex) const;
    std::string TextAt(int place, int fieldIndex) const;

    bool Locate(const std::string& keyFields, const std::vector<TMemValue>& keyValues, unsigned options = 0);
    std::vector<TMemValue> Lookup(const std::string& keyFields, const std::vector<TMemValue>& keyValues,
                                  const std::string& resultFields);

private:
    struct Record {
        std::vector<TMemValue> values;
        std::int32_t recNo = 0;  // in insertion order, from 1
    };
    struct Index {
        std::string name;
        std::string fields;
        std::vector<int> keys;  // field indexes
        unsigned flags = 0;
        std::vector<Record*> list;
    };

    void CheckActive() const;
    void CheckBrowse() const;
    void CheckFieldsIndex(const std::string& fields, std::vector<int>& out) const;
    Index* FindIndex(const std::string& name);
    const Index* FindIndex(const std::string& name) const;
    void BuildIndex(Index& ix);
    void InsertInto(Index& ix, Record* r);
    void RemoveFrom(Index& ix, const Record* r);
    int CompareRecords(const Index& ix, const Record& a, const Record& b) const;
    int CompareValues(TMemFieldType type, const TMemValue& a, const TMemValue& b, bool caseless, bool partial) const;
    bool Accepts(Record* r);
    void ApplyOrderBy(const std::string& value);
    void SelectIndex(const std::string& name, bool fromOrderBy);
    void BuildFilter();
    void DropFilter();
    std::vector<Record*>& View();
    const std::vector<Record*>& View() const;
    int PlaceInView(const Record* r) const;
    const Record* Current() const;
    TMemValue Normalize(int fieldIndex, const TMemValue& value) const;
    int FindRecord(const std::string& keyFields, const std::vector<TMemValue>& keyValues, unsigned options);
    void Scrolled(int newPos);
    bool Matches(const Record& r, const std::vector<int>& keys, const std::vector<TMemValue>& key, unsigned options) const;

    std::vector<Record*> master_;  // owns the records, insertion order
    const Record* filterRecord_ = nullptr;  // offered to the filter handler
    std::vector<std::unique_ptr<Index>> indexes_;
    std::unique_ptr<Index> filterIndex_;
    std::string filterBase_;  // the index the filter was built on
    Index* current_ = nullptr;
    std::string indexName_, orderBy_;
    TMemState state_ = TMemState::dsInactive;
    bool filtered_ = false;
    TMemFilterEvent onFilter_;
    int pos_ = 0;
    bool bof_ = true, eof_ = true;
    std::vector<TMemValue> buffer_;
    bool autoIncTaken_ = false;
    std::int32_t autoInc_ = 0;
    std::int32_t nextRecNo_ = 0;
    int insertPos_ = 0;  // place in the view before which an insert goes; 0 = at the end
};

}  // namespace dbaccess::memdataset
