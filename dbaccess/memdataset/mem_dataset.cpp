/*
 * Holds a table of records in memory and gives sorted, filtered and navigable access to it, with
 * edits buffered until they are posted. master_ owns the records, while the indexes and the filter
 * list hold pointers to the same records in their own order. View() picks the list in force, and
 * pos_ is a 1-based place in that list, 0 meaning no record. Append, Insert or Edit must come
 * before SetValue, which writes to buffer_; Post then moves the buffer into the record and refiles
 * it in the lists its keys affect. Whatever changes the view has to set pos_ anew.
 */
#include "dbaccess/memdataset/mem_dataset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace dbaccess::memdataset {

namespace {

// Blanks around a name go, those inside it stay. An empty string gives one empty name, not an
// empty list, so callers can count on a first element.
std::vector<std::string> SplitNames(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ';') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    for (auto& n : out) {
        const auto b = n.find_first_not_of(' ');
        const auto e = n.find_last_not_of(' ');
        n = b == std::string::npos ? std::string() : n.substr(b, e - b + 1);
    }
    return out;
}

// Windows-1252 upper case.
unsigned char Upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    // The accented letters also lie 32 apart, so 0xE9 becomes 0xC9. 0xF7 is the division sign in
    // the middle of that block and has no capital; 0xFF is left to the switch because its capital
    // lies elsewhere.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    switch (c) {
        case 0x9A: return 0x8A;
        case 0x9C: return 0x8C;
        case 0x9E: return 0x8E;
        case 0xFF: return 0x9F;
        default: return c;
    }
}

bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(static_cast<unsigned char>(a[i])) != Upper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

int CompareBytes(const std::string& a, const std::string& b, bool caseless, bool partial) {
    // A partial comparison stops at the shorter text, so "Sm" equals "Smith" and an empty text
    // equals everything. A full one runs to the longer, so "AB" sorts before "ABC" because its
    // missing third byte counts as 0.
    const std::size_t n = partial ? std::min(a.size(), b.size()) : std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Past the end reads as the slot's zero fill.
        unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        if (caseless) {
            x = Upper(x);
            y = Upper(y);
        }
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

template <class T>
int Sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// True for the types whose value is held as a std::string. The blob types are among them, so code
// that treats blobs differently has to ask IsBlob as well.
bool IsText(TMemFieldType t) {
    using F = TMemFieldType;
    return t == F::ftString || t == F::ftBytes || t == F::ftMemo || t == F::ftBlob || t == F::ftGraphic ||
           t == F::ftFmtMemo || t == F::ftParadoxOle || t == F::ftDBaseOle;
}

bool IsBlob(TMemFieldType t) {
    using F = TMemFieldType;
    return t == F::ftMemo || t == F::ftBlob || t == F::ftGraphic || t == F::ftFmtMemo || t == F::ftParadoxOle ||
           t == F::ftDBaseOle;
}

bool IsInteger(TMemFieldType t) {
    using F = TMemFieldType;
    return t == F::ftSmallint || t == F::ftWord || t == F::ftInteger || t == F::ftDate || t == F::ftTime ||
           t == F::ftAutoInc;
}

bool IsDouble(TMemFieldType t) {
    using F = TMemFieldType;
    return t == F::ftFloat || t == F::ftCurrency || t == F::ftDateTime || t == F::ftBCD;
}

bool Supported(TMemFieldType t) {
    return IsText(t) || IsInteger(t) || IsDouble(t) || t == TMemFieldType::ftBoolean ||
           t == TMemFieldType::ftCursor;
}

std::string UnsupportedType(const std::string& name) {
    return "Field '" + name + "' is of an unsupported type";
}

// A null gives empty text, so the result alone cannot tell a null from an empty string. Fifteen
// significant digits let 0.1 print as "0.1" and not with the trailing noise of its binary form.
std::string ValueText(const TMemValue& v) {
    if (auto s = std::get_if<std::string>(&v)) return *s;
    if (auto i = std::get_if<std::int32_t>(&v)) return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15g", *d);
        return buf;
    }
    if (auto b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    return {};
}

}  // namespace

EMemDatasetError::EMemDatasetError(int code) : EDatabaseError(MessageOf(code)), code_(code) {}

// A code without a text of its own, such as 2, gets the default message; code_ still keeps the
// number.
std::string EMemDatasetError::MessageOf(int code) {
    switch (code) {
        case 1: return "Unsupported function";
        case 3: return "Field to index not found";
        case 4: return "Index undefined";
        case 5: return "Field structure mismatch";
        case 6: return "Active range";
        case 7: return "Active filter";
        case 8: return "Dataset is indexed or filtered";
        case 9: return "System index: Internal use only";
        case 10: return "Index does not exist";
        default: return "Undefined error";
    }
}

TMemDataSet::TMemDataSet() = default;

// The index and filter lists point at these same records, so they are freed through master_ alone.
TMemDataSet::~TMemDataSet() {
    for (Record* r : master_) delete r;
}

// ---------------------------------------------------------------- definitions

std::vector<std::string> TMemDataSet::FieldsDefinitionItems() const {
    std::vector<std::string> out;
    for (const auto& f : FieldsDefinition)
        out.push_back(f.Name + ";" + std::to_string(static_cast<int>(f.DataType)) + ";" + std::to_string(f.Size) +
                      ";" + (f.Required ? "1" : "0"));
    return out;
}

// Reads the format FieldsDefinitionItems writes: name, type number, size and required flag.
// "CODE;1;10;1" is a required field CODE of type number 1 and size 10. The old definitions are
// dropped first, so the items replace them and do not add to them.
void TMemDataSet::SetFieldsDefinitionItems(const std::vector<std::string>& items) {
    FieldsDefinition.clear();
    for (const auto& item : items) {
        const auto parts = SplitNames(item);
        TMemFieldDef d;
        d.Name = parts[0];
        // A part that is absent, empty or not wholly a number takes the default: "10x" counts as
        // malformed, not as 10. A bare name therefore becomes type number 1 with size 1, not
        // required.
        auto number = [&](std::size_t i, int def) {
            if (i >= parts.size() || parts[i].empty()) return def;
            char* end = nullptr;
            const long v = std::strtol(parts[i].c_str(), &end, 10);
            return *end ? def : static_cast<int>(v);
        };
        d.DataType = static_cast<TMemFieldType>(number(1, 1));
        d.Size = number(2, 1);
        d.Required = number(3, 0) == 1;
        FieldsDefinition.push_back(d);
    }
}

// The name is matched without regard to case and the first match wins; -1 means no such field.
int TMemDataSet::FieldIndex(const std::string& name) const {
    for (std::size_t i = 0; i < FieldsDefinition.size(); ++i)
        if (SameText(FieldsDefinition[i].Name, name)) return static_cast<int>(i);
    return -1;
}

// Turns a list such as "A;B" into field positions in the order given, which becomes the order of
// the keys. It throws at the first unknown name, when out may already hold the positions before
// it.
void TMemDataSet::CheckFieldsIndex(const std::string& fields, std::vector<int>& out) const {
    out.clear();
    for (const auto& n : SplitNames(fields)) {
        const int i = FieldIndex(n);
        if (i < 0) throw EMemDatasetError(3);
        out.push_back(i);
    }
}

// ---------------------------------------------------------------- comparison

int TMemDataSet::CompareValues(TMemFieldType type, const TMemValue& a, const TMemValue& b, bool caseless,
                               bool partial) const {
    // Blob and cursor fields tie with everything, so as index keys they leave the order to the
    // other keys.
    if (IsBlob(type) || type == TMemFieldType::ftCursor) return 0;
    // A null compares as the type's empty value: blank text, zero, False.
    const bool an = std::holds_alternative<std::monostate>(a), bn = std::holds_alternative<std::monostate>(b);
    if (an && bn) return 0;
    if (an || bn) {
        const TMemValue empty = IsText(type)      ? TMemValue(std::string())
                                : IsInteger(type) || type == TMemFieldType::ftSmallint || type == TMemFieldType::ftWord
                                    ? TMemValue(std::int32_t{0})
                                : IsDouble(type) ? TMemValue(0.0)
                                                 : TMemValue(false);
        return an ? CompareValues(type, empty, b, caseless, partial) : CompareValues(type, a, empty, caseless, partial);
    }
    // std::get throws when the value holds another alternative than the field type calls for.
    // Normalize converts both the values set by callers and the search keys, which is what lets
    // them be compared here.
    if (IsText(type)) return CompareBytes(std::get<std::string>(a), std::get<std::string>(b), caseless, partial);
    if (type == TMemFieldType::ftSmallint || type == TMemFieldType::ftWord)
        return Sign(static_cast<std::int16_t>(std::get<std::int32_t>(a)),
                    static_cast<std::int16_t>(std::get<std::int32_t>(b)));
    if (IsInteger(type)) return Sign(std::get<std::int32_t>(a), std::get<std::int32_t>(b));
    if (IsDouble(type)) return Sign(std::get<double>(a), std::get<double>(b));
    if (type == TMemFieldType::ftBoolean) return Sign(std::get<bool>(a), std::get<bool>(b));
    throw EDatabaseError(UnsupportedType("?"));
}

// The first key that differs decides, and ixDescending turns the result round for all keys alike.
// The keys are positions in FieldsDefinition, so moving fields about while an index exists would
// make it compare other columns. With no keys all records tie.
int TMemDataSet::CompareRecords(const Index& ix, const Record& a, const Record& b) const {
    for (int k : ix.keys) {
        int c = CompareValues(FieldsDefinition[k].DataType, a.values[k], b.values[k],
                              (ix.flags & ixCaseInsensitive) != 0, false);
        if (c != 0) return (ix.flags & ixDescending) ? -c : c;
    }
    return 0;
}

// ---------------------------------------------------------------- indexes

TMemDataSet::Index* TMemDataSet::FindIndex(const std::string& name) {
    for (auto& ix : indexes_)
        if (SameText(ix->name, name)) return ix.get();
    return nullptr;
}

const TMemDataSet::Index* TMemDataSet::FindIndex(const std::string& name) const {
    return const_cast<TMemDataSet*>(this)->FindIndex(name);
}

bool TMemDataSet::HasIndex(const std::string& name) const { return FindIndex(name) != nullptr; }

std::vector<std::string> TMemDataSet::IndexNames() const {
    std::vector<std::string> out;
    for (const auto& ix : indexes_) out.push_back(ix->name);
    return out;
}

void TMemDataSet::BuildIndex(Index& ix) {
    ix.list = master_;
    // Stable, so that equal keys keep insertion order as later inserts do.
    std::stable_sort(ix.list.begin(), ix.list.end(),
                     [&](const Record* a, const Record* b) { return CompareRecords(ix, *a, *b) < 0; });
}

// The two reserved names belong to internal views and are refused even when no such view exists.
void TMemDataSet::AddIndex(const std::string& name, const std::string& fields, unsigned flags) {
    if (FindIndex(name) || SameText(name, "@FILTER_INDEX") || SameText(name, "@RANGE_INDEX"))
        throw EDatabaseError("Duplicate index name '" + name + "'");
    auto ix = std::make_unique<Index>();
    ix->name = name;
    ix->fields = fields;
    ix->flags = flags;
    // An unknown field throws here, before the index joins indexes_, so a failed call leaves the
    // set of indexes as it was.
    CheckFieldsIndex(fields, ix->keys);
    BuildIndex(*ix);
    // The indexes are held by pointer so that their addresses stay put when the vector grows or
    // shrinks; current_ points straight at one of them.
    indexes_.push_back(std::move(ix));
}

void TMemDataSet::DeleteIndex(const std::string& name) {
    for (auto it = indexes_.begin(); it != indexes_.end(); ++it) {
        if (!SameText((*it)->name, name)) continue;
        if (current_ == it->get()) {
            // The record is noted while the old view still stands, since pos_ means nothing in the
            // next one. current_ is cleared before the erase so that View() and BuildFilter fall
            // back to master_ and do not touch the index being destroyed.
            const Record* rec = Active() ? Current() : nullptr;
            current_ = nullptr;
            indexName_.clear();
            indexes_.erase(it);
            if (filterIndex_) BuildFilter();
            if (Active()) pos_ = rec ? PlaceInView(rec) : (View().empty() ? 0 : 1);
        } else {
            indexes_.erase(it);
        }
        return;
    }
    throw EMemDatasetError(10);
}

// Files the record behind those with an equal key: a new 2 in 1, 2, 2, 3 goes just before the 3.
// The list must already be in the index's order for the binary search to hold.
void TMemDataSet::InsertInto(Index& ix, Record* r) {
    auto at = std::upper_bound(ix.list.begin(), ix.list.end(), r,
                               [&](const Record* a, const Record* b) { return CompareRecords(ix, *a, *b) < 0; });
    ix.list.insert(at, r);
}

// Finds the run of equal keys by binary search, then the very record by its address. The record
// must still carry the key values it was filed under, or the search looks in the wrong place. A
// record that is not in the list changes nothing.
void TMemDataSet::RemoveFrom(Index& ix, const Record* r) {
    auto range = std::equal_range(ix.list.begin(), ix.list.end(), r, [&](const Record* a, const Record* b) {
        return CompareRecords(ix, *a, *b) < 0;
    });
    auto it = std::find(range.first, range.second, r);
    if (it != range.second) ix.list.erase(it);
}

void TMemDataSet::SetIndexName(const std::string& name) { SelectIndex(name, false); }

void TMemDataSet::ApplyIndex() { SelectIndex(indexName_, false); }

void TMemDataSet::SelectIndex(const std::string& name, bool fromOrderBy) {
    if (SameText(name, "@RANGE_INDEX") || SameText(name, "@FILTER_INDEX")) throw EMemDatasetError(9);
    Index* ix = nullptr;
    if (!name.empty()) {
        // Both checks come before any member is changed, so a refused name leaves the present
        // order in force. An index with hidden keys is reported as if it did not exist.
        ix = FindIndex(name);
        if (!ix || (ix->flags & ixHiddenKeys)) throw EMemDatasetError(10);
    }
    // A caller coming from the order-by side looks after orderBy_ itself; otherwise the text
    // follows the fields of the chosen index, and is empty for the unsorted order.
    if (!fromOrderBy) orderBy_ = ix ? ix->fields : std::string();
    indexName_ = ix ? ix->name : std::string();
    // Taken before current_ changes, because pos_ is about to refer to another list. The pointer
    // stays good, as switching views does not move or free records.
    const Record* rec = Active() ? Current() : nullptr;
    current_ = ix;
    if (Active()) {
        // The filter list copies the order of the index beneath it, so a new index calls for a new
        // filter list before the record is looked up in it. If the record is no longer there, the
        // first one becomes current.
        if (filterIndex_) BuildFilter();
        pos_ = rec ? PlaceInView(rec) : 0;
        if (pos_ == 0 && !View().empty()) pos_ = 1;
        bof_ = eof_ = View().empty();
    }
}

void TMemDataSet::ApplyOrderBy(const std::string& value) {
    if (value.empty()) {
        SelectIndex("", true);
        return;
    }
    std::vector<int> keys;
    CheckFieldsIndex(value, keys);
    // The index is named after its fields, "A;B" giving "@ORDERBY_A_B", so asking for the same
    // order again finds the index already built.
    std::string name = "@ORDERBY_" + value;
    std::replace(name.begin(), name.end(), ';', '_');
    if (!FindIndex(name)) {
        unsigned flags = 0;
        if (Options.Has(TMemDatasetOption::SetOrderByCaseInsensitive))
            flags = ixCaseInsensitive;
        else if (Options.Has(TMemDatasetOption::SetOrderByDescending))
            flags = ixDescending;
        AddIndex(name, value, flags);
    }
    SelectIndex(name, true);
    // Runs after SelectIndex so that current_ already points at the index to keep; it would dangle
    // if its own index were erased.
    if (Options.Has(TMemDatasetOption::ReleaseAutoIndexes)) {
        std::erase_if(indexes_, [&](const std::unique_ptr<Index>& ix) { return ix.get() != current_; });
    }
}

void TMemDataSet::SetOrderBy(const std::string& value) {
    if (value == orderBy_) return;
    const std::string old = orderBy_;
    // orderBy_ is set first because SelectIndex leaves it alone on this path. An unknown field
    // throws before another index is selected, so putting the old text back makes it agree with
    // the order still in force.
    try {
        orderBy_ = value;
        ApplyOrderBy(value);
    } catch (...) {
        orderBy_ = old;
        throw;
    }
}

// ---------------------------------------------------------------- views

std::vector<TMemDataSet::Record*>& TMemDataSet::View() {
    // The filter list goes first because BuildFilter has already drawn it from the current index,
    // or from master_, in that order.
    if (filterIndex_) return filterIndex_->list;
    return current_ ? current_->list : master_;
}

const std::vector<TMemDataSet::Record*>& TMemDataSet::View() const { return const_cast<TMemDataSet*>(this)->View(); }

// Returns the 1-based place of the record in the view, or 0 when it is not there, as with a record
// the filter refused.
int TMemDataSet::PlaceInView(const Record* r) const {
    const auto& v = View();
    const Index* ix = filterIndex_ ? filterIndex_.get() : current_;
    // The binary search works because the view is sorted by these very keys; a filter list carries
    // a copy of them. A filter over the unsorted order has no keys and takes the scan below.
    if (ix && !ix->keys.empty()) {
        auto range = std::equal_range(v.begin(), v.end(), r, [&](const Record* a, const Record* b) {
            return CompareRecords(*ix, *a, *b) < 0;
        });
        // A record just posted sits at the end of its run of equal keys.
        for (auto it = range.second; it != range.first;)
            if (*--it == r) return static_cast<int>(it - v.begin()) + 1;
        return 0;
    }
    // Appends are the common case: look from the end.
    for (std::size_t i = v.size(); i-- > 0;)
        if (v[i] == r) return static_cast<int>(i) + 1;
    return 0;
}

// Gives null for an empty view and for a pos_ outside the view, so callers test the pointer and
// not pos_.
const TMemDataSet::Record* TMemDataSet::Current() const {
    const auto& v = View();
    return pos_ >= 1 && pos_ <= static_cast<int>(v.size()) ? v[pos_ - 1] : nullptr;
}

int TMemDataSet::RecordCount() const { return Active() ? static_cast<int>(View().size()) : 0; }

int TMemDataSet::RecNo() const {
    // A record being inserted has no place until it is posted, hence -1; 0 means open but without
    // a current record.
    if (!Active() || state_ == TMemState::dsInsert) return -1;
    return Current() ? pos_ : 0;
}

// ---------------------------------------------------------------- filter

bool TMemDataSet::Accepts(Record* r) {
    if (!onFilter_) return true;
    // While state_ is dsFilter, GetValue reads filterRecord_, so the handler sees the candidate
    // and not the current record or the edit buffer. The former state has to come back because
    // Post calls this in the middle of an insert.
    const TMemState saved = state_;
    const Record* savedRec = filterRecord_;
    state_ = TMemState::dsFilter;
    filterRecord_ = r;
    bool accept = true;
    try {
        onFilter_(*this, accept);
    } catch (const std::exception& e) {
        // A handler that throws keeps the record in view, even if it had already set accept to
        // false.
        accept = true;
        if (OnFilterException) OnFilterException(e);
    } catch (...) {
        accept = true;
    }
    state_ = saved;
    filterRecord_ = savedRec;
    return accept;
}

void TMemDataSet::BuildFilter() {
    auto fx = std::make_unique<Index>();
    fx->name = "@FILTER_INDEX";
    if (current_) {
        fx->fields = current_->fields;
        fx->keys = current_->keys;
        fx->flags = current_->flags;
    }
    // Dropped first so that View() yields the unfiltered base. Drawn from the old filter list, the
    // new one could not bring back a record refused before.
    filterIndex_.reset();
    filterBase_ = indexName_;
    const auto& base = View();
    for (Record* r : base)
        if (Accepts(r)) fx->list.push_back(r);
    filterIndex_ = std::move(fx);
}

void TMemDataSet::DropFilter() {
    filterIndex_.reset();
    filterBase_.clear();
}

void TMemDataSet::SetFiltered(bool on) {
    if (on == filtered_) return;
    filtered_ = on;
    // On a closed dataset only the flag is kept; Open builds the filter from it.
    if (!Active()) return;
    if (on && onFilter_)
        BuildFilter();
    else
        DropFilter();
    First();
}

void TMemDataSet::SetOnFilterRecord(TMemFilterEvent handler) {
    onFilter_ = std::move(handler);
    // A new handler takes effect at once only while filtering is on. Setting an empty handler then
    // shows all records again, though filtered_ stays true.
    if (!Active() || !filtered_) return;
    if (onFilter_)
        BuildFilter();
    else
        DropFilter();
    First();
}

// ---------------------------------------------------------------- open / close

void TMemDataSet::CheckActive() const {
    if (!Active()) throw EDatabaseError(Name + ": Cannot perform this operation on a closed dataset");
}

// Moving away from a record under edit saves it. If Post throws, for example over a required
// field, the exception leaves the calling method before it has moved.
void TMemDataSet::CheckBrowse() const {
    CheckActive();
    if (state_ == TMemState::dsEdit || state_ == TMemState::dsInsert)
        const_cast<TMemDataSet*>(this)->Post();
}

void TMemDataSet::Open() {
    if (Active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    // All types are checked before records or indexes are touched, so an unsupported field leaves
    // the dataset closed.
    for (const auto& f : FieldsDefinition)
        if (!Supported(f.DataType)) throw EDatabaseError(UnsupportedType(f.Name));
    // Records kept over a close must fit the fields.
    for (Record* r : master_) r->values.resize(FieldsDefinition.size());
    // Saved here because ApplyOrderBy overwrites indexName_ with the index it picks, or clears it
    // when orderBy_ is empty.
    const std::string named = indexName_;
    ApplyOrderBy(orderBy_);
    // An index chosen by name outlives a close.
    if (!named.empty() && FindIndex(named) && !SameText(named, indexName_)) SelectIndex(named, false);
    state_ = TMemState::dsBrowse;
    // The index has to be settled by now, since the filter list takes over its keys and order.
    if (filtered_ && onFilter_) BuildFilter();
    pos_ = View().empty() ? 0 : 1;
    bof_ = true;
    eof_ = View().empty();
    if (AfterOpen) AfterOpen(*this);
}

void TMemDataSet::Close() {
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    // A pending edit is dropped on close, not posted.
    if (state_ == TMemState::dsEdit || state_ == TMemState::dsInsert) Cancel();
    pos_ = 0;
    // indexName_ is left as it is, so that Open can choose the same index again.
    current_ = nullptr;
    DropFilter();
    state_ = TMemState::dsInactive;
    if (Options.Has(TMemDatasetOption::EmptyTableOnClose)) EmptyTable();
    if (AfterClose) AfterClose(*this);
}

void TMemDataSet::EmptyTable() {
    if (state_ == TMemState::dsEdit || state_ == TMemState::dsInsert) Cancel();
    // Each record is freed once, through master_; the other lists merely let go of their pointers.
    // The index definitions stay and fill again with later inserts. autoInc_ and nextRecNo_ are
    // not reset, so numbering goes on from where it was.
    for (Record* r : master_) delete r;
    master_.clear();
    for (auto& ix : indexes_) ix->list.clear();
    if (filterIndex_) filterIndex_->list.clear();
    pos_ = 0;
    bof_ = eof_ = true;
    buffer_.clear();
}

// ---------------------------------------------------------------- navigation

void TMemDataSet::Scrolled(int newPos) {
    if (BeforeScroll) BeforeScroll(*this);
    pos_ = newPos;
    if (AfterScroll) AfterScroll(*this);
}

void TMemDataSet::First() {
    CheckBrowse();
    const bool empty = View().empty();
    Scrolled(empty ? 0 : 1);
    bof_ = true;
    // On an empty view both flags end up true, so a loop that runs until eof_ stops before its
    // first pass.
    eof_ = empty;
}

void TMemDataSet::Last() {
    CheckBrowse();
    const int n = static_cast<int>(View().size());
    Scrolled(n);
    eof_ = true;
    bof_ = n == 0;
}

// Returns the distance really moved, which is shorter than asked when an end is in the way. From
// place 3 of 5, a distance of 4 lands on 5, sets eof_ and returns 2.
int TMemDataSet::MoveBy(int distance) {
    CheckBrowse();
    const int n = static_cast<int>(View().size());
    if (distance == 0 || n == 0) {
        if (n == 0) bof_ = eof_ = true;
        return 0;
    }
    int target = pos_ + distance;
    // Landing exactly on the last record leaves eof_ false; it takes one more step to set it. That
    // is why a loop of Next calls still visits the last record before it ends.
    bof_ = eof_ = false;
    if (target > n) {
        target = n;
        eof_ = true;
    } else if (target < 1) {
        target = 1;
        bof_ = true;
    }
    const int moved = target - pos_;
    // Already on the last record: only the flag changes, and the scroll events do not fire. The
    // same holds for the first record below.
    if (distance > 0 && pos_ == n) {
        eof_ = true;
        return 0;
    }
    if (distance < 0 && pos_ == 1) {
        bof_ = true;
        return 0;
    }
    Scrolled(target);
    return moved;
}

void TMemDataSet::Next() { MoveBy(1); }
void TMemDataSet::Prior() { MoveBy(-1); }

void TMemDataSet::SetRecNo(int value) {
    CheckBrowse();
    const int n = static_cast<int>(View().size());
    if (n == 0) return;
    // Out-of-range numbers go to the nearest end: in a view of 5, 0 becomes 1 and 9 becomes 5.
    value = std::clamp(value, 1, n);
    Scrolled(value);
    bof_ = eof_ = false;
}

void TMemDataSet::GotoBookmark(TBookmark b) {
    CheckBrowse();
    if (!BookmarkValid(b)) throw EDatabaseError("Record not found");
    // The bookmark is used directly as a place in the current view.
    Scrolled(b);
    bof_ = eof_ = false;
}

// ---------------------------------------------------------------- editing

void TMemDataSet::Append() {
    CheckBrowse();
    if (BeforeInsert) BeforeInsert(*this);
    // Zero stands for the end of master_; Insert overwrites it after this call.
    insertPos_ = 0;
    buffer_.assign(FieldsDefinition.size(), TMemValue{});
    autoIncTaken_ = false;
    for (std::size_t i = 0; i < FieldsDefinition.size(); ++i)
        if (FieldsDefinition[i].DataType == TMemFieldType::ftAutoInc) {
            // The number is drawn now and not in Post, so OnNewRecord can already read it.
            // autoIncTaken_ tells Cancel that one was drawn.
            buffer_[i] = ++autoInc_;
            autoIncTaken_ = true;
        }
    // SetValue refuses to work outside edit and insert mode, so the state must change before
    // OnNewRecord fills in its defaults.
    state_ = TMemState::dsInsert;
    if (OnNewRecord) OnNewRecord(*this);
    if (AfterInsert) AfterInsert(*this);
}

void TMemDataSet::Insert() {
    CheckBrowse();
    // Read after CheckBrowse, which may post and so move pos_, but stored only after Append, which
    // resets insertPos_. Without a current record the insert becomes an append.
    const int at = Current() ? pos_ : 0;
    Append();
    insertPos_ = at;
}

void TMemDataSet::Edit() {
    CheckActive();
    if (state_ == TMemState::dsEdit || state_ == TMemState::dsInsert) return;
    // With no record to edit, as in an empty view, the call turns into an insert.
    if (!Current()) {
        Insert();
        return;
    }
    if (BeforeEdit) BeforeEdit(*this);
    // The edit works on a copy. The stored record and the lists sorted by it stay unchanged until
    // Post, so Cancel needs only to throw the copy away.
    buffer_ = Current()->values;
    state_ = TMemState::dsEdit;
    if (AfterEdit) AfterEdit(*this);
}

void TMemDataSet::Cancel() {
    if (state_ != TMemState::dsEdit && state_ != TMemState::dsInsert) return;
    if (BeforeCancel) BeforeCancel(*this);
    if (state_ == TMemState::dsInsert && autoIncTaken_) --autoInc_;
    autoIncTaken_ = false;
    // Append and Insert did not move pos_, so the record that was current before is current again.
    state_ = TMemState::dsBrowse;
    buffer_.clear();
    if (AfterCancel) AfterCancel(*this);
}

void TMemDataSet::Post() {
    CheckActive();
    if (state_ != TMemState::dsEdit && state_ != TMemState::dsInsert) return;
    // Runs before the check for required fields, so the handler can still supply a missing value.
    if (BeforePost) BeforePost(*this);
    for (std::size_t i = 0; i < FieldsDefinition.size(); ++i)
        if (FieldsDefinition[i].Required && FieldsDefinition[i].DataType != TMemFieldType::ftAutoInc &&
            std::holds_alternative<std::monostate>(buffer_[i]))
            throw EDatabaseError("Field '" + FieldsDefinition[i].Name + "' must have a value");
    Record* r = nullptr;
    if (state_ == TMemState::dsInsert) {
        auto owned = std::make_unique<Record>();
        owned->values = buffer_;
        owned->recNo = ++nextRecNo_;
        r = owned.get();
        auto at = master_.end();
        // insertPos_ is a place in the view and has to become a position in master_. If the view
        // is master_ itself, place 3 is simply offset 2; otherwise the record at that place is
        // looked up by address. In a view sorted by an index the new record goes where its key
        // puts it, so the place then matters to master_ only.
        if (insertPos_ > 0 && insertPos_ <= static_cast<int>(View().size())) {
            const Record* before = View()[insertPos_ - 1];
            at = (View().data() == master_.data()) ? master_.begin() + (insertPos_ - 1)
                                                   : std::find(master_.begin(), master_.end(), before);
        }
        master_.insert(at, owned.release());
        for (auto& ix : indexes_) InsertInto(*ix, r);
        if (filterIndex_ && Accepts(r)) InsertInto(*filterIndex_, r);
    } else {
        r = const_cast<Record*>(Current());
        std::vector<int> changed;
        // Only lists with a changed field among their keys need refiling. The others hold the same
        // pointer and see the new values without being touched.
        for (std::size_t i = 0; i < buffer_.size(); ++i)
            if (r->values[i] != buffer_[i]) changed.push_back(static_cast<int>(i));
        auto touches = [&](const Index& ix) {
            return std::any_of(ix.keys.begin(), ix.keys.end(), [&](int k) {
                return std::find(changed.begin(), changed.end(), k) != changed.end();
            });
        };
        std::vector<Index*> moved;
        for (auto& ix : indexes_)
            if (touches(*ix)) moved.push_back(ix.get());
        if (filterIndex_ && touches(*filterIndex_)) moved.push_back(filterIndex_.get());
        // Out with the old key, in with the new one.
        std::vector<bool> was(moved.size());
        for (std::size_t i = 0; i < moved.size(); ++i) {
            const auto before = moved[i]->list.size();
            RemoveFrom(*moved[i], r);
            // A list that did not hold the record, such as a filter that had refused it, must not
            // gain it below.
            was[i] = moved[i]->list.size() != before;
        }
        // Has to stand between the two loops: removal searches by the old key and insertion by the
        // new one.
        r->values = buffer_;
        for (std::size_t i = 0; i < moved.size(); ++i)
            if (was[i]) InsertInto(*moved[i], r);
    }
    autoIncTaken_ = false;
    state_ = TMemState::dsBrowse;
    buffer_.clear();
    const int place = PlaceInView(r);
    const int n = static_cast<int>(View().size());
    // A record the filter refused has no place, so pos_ is kept but held within the view. With
    // pos_ 5 and 4 records it becomes 4, and with none it becomes 0.
    pos_ = place > 0 ? place : std::min(std::max(pos_, 1), n);
    bof_ = eof_ = n == 0;
    if (AfterPost) AfterPost(*this);
}

void TMemDataSet::Delete() {
    CheckActive();
    // A record not yet posted exists only in the buffer, so cancelling is all that is needed and
    // the delete events do not fire.
    if (state_ == TMemState::dsInsert) {
        Cancel();
        return;
    }
    if (state_ == TMemState::dsEdit) Cancel();
    Record* r = const_cast<Record*>(Current());
    if (!r) throw EDatabaseError("Cannot perform this operation on an empty dataset");
    if (BeforeDelete) BeforeDelete(*this);
    // The record leaves every list before it is freed, because the searches read its key values.
    for (auto& ix : indexes_) RemoveFrom(*ix, r);
    if (filterIndex_) RemoveFrom(*filterIndex_, r);
    master_.erase(std::find(master_.begin(), master_.end(), r));
    delete r;
    const int n = static_cast<int>(View().size());
    // pos_ keeps its number, so the record after the deleted one becomes current. Deleting place 5
    // of 5 moves it to 4, and deleting the last remaining record to 0.
    pos_ = std::min(pos_, n);
    bof_ = n == 0;
    eof_ = n == 0;
    if (AfterDelete) AfterDelete(*this);
}

// ---------------------------------------------------------------- fields

TMemValue TMemDataSet::GetValue(const std::string& field) const {
    const int i = FieldIndex(field);
    if (i < 0) throw EDatabaseError(Name + ": Field '" + field + "' not found");
    return GetValue(i);
}

TMemValue TMemDataSet::GetValue(int fieldIndex) const {
    if (fieldIndex < 0 || fieldIndex >= FieldCount()) throw EDatabaseError("Field index out of range");
    if (state_ == TMemState::dsNewValue) throw EMemDatasetError(1);
    // The state decides the source: the candidate record during a filter call, the buffer during
    // an edit, otherwise the current record. Blob fields cannot be read from a filter handler.
    if (state_ == TMemState::dsFilter && filterRecord_) {
        if (IsBlob(FieldsDefinition[fieldIndex].DataType))
            throw EDatabaseError("Cannot access field '" + FieldsDefinition[fieldIndex].Name + "' in a filter");
        return filterRecord_->values[fieldIndex];
    }
    if (state_ == TMemState::dsEdit || state_ == TMemState::dsInsert) return buffer_[fieldIndex];
    const Record* r = Active() ? Current() : nullptr;
    // A closed dataset or one without a current record reads as null and does not throw.
    return r ? r->values[fieldIndex] : TMemValue{};
}

// Reads the stored record without moving pos_, so an edit in progress does not show until it is
// posted. A place or field out of range gives null, unlike GetValue, which throws for a bad field
// index.
TMemValue TMemDataSet::ValueAt(int place, int fieldIndex) const {
    if (!Active() || fieldIndex < 0 || fieldIndex >= FieldCount() || place < 1 ||
        place > static_cast<int>(View().size()))
        return {};
    return View()[place - 1]->values[fieldIndex];
}

std::string TMemDataSet::TextAt(int place, int fieldIndex) const { return ValueText(ValueAt(place, fieldIndex)); }

std::string TMemDataSet::AsString(const std::string& field) const { return ValueText(GetValue(field)); }
std::string TMemDataSet::AsString(int fieldIndex) const { return ValueText(GetValue(fieldIndex)); }

// Converts a value to the one alternative the field type is stored as, or throws. SetValue and
// FindRecord both go through it, so a search for "12" in an integer field compares the number 12.
TMemValue TMemDataSet::Normalize(int fieldIndex, const TMemValue& value) const {
    const auto& def = FieldsDefinition[fieldIndex];
    const TMemFieldType t = def.DataType;
    // Null is allowed for every type here; Post is where a required field is enforced.
    if (std::holds_alternative<std::monostate>(value)) return value;
    auto bad = [&](const std::string& what) {
        return EDatabaseError("'" + ValueText(value) + "' is not a valid " + what + " value for field '" +
                              def.Name + "'");
    };
    if (IsText(t)) {
        std::string s = ValueText(value);
        s = s.substr(0, s.find('\0'));
        // Text that is too long is cut without an error, "ABCD" becoming "ABC" at size 3. Blob
        // types have no such limit.
        if (!IsBlob(t) && static_cast<int>(s.size()) > def.Size) s.resize(def.Size);
        return s;
    }
    if (IsInteger(t) || IsDouble(t)) {
        double d = 0;
        if (auto i = std::get_if<std::int32_t>(&value))
            d = *i;
        else if (auto f = std::get_if<double>(&value))
            d = *f;
        else if (auto b = std::get_if<bool>(&value))
            d = *b ? 1 : 0;
        else {
            const std::string& s = std::get<std::string>(value);
            char* end = nullptr;
            d = std::strtod(s.c_str(), &end);
            // The whole text has to be a number, so "12x" and the empty string are refused. To
            // clear a numeric field the caller passes a null.
            if (s.empty() || *end) throw bad(IsInteger(t) ? "integer" : "floating point");
        }
        if (IsDouble(t)) return d;
        // Fractions are cut towards zero, 2.9 giving 2 and -2.9 giving -2. This comes before the
        // range test, so 32767.9 still fits a small integer.
        d = std::trunc(d);
        double lo = -2147483648.0, hi = 2147483647.0;
        if (t == TMemFieldType::ftSmallint) lo = -32768, hi = 32767;
        if (t == TMemFieldType::ftWord) lo = 0, hi = 65535;
        // Written as a negation so that NaN, which fails both comparisons, is refused too.
        // Converting a double outside the target's range would be undefined behaviour, so the test
        // must precede the cast.
        if (!(d >= lo && d <= hi)) throw bad("integer");
        return static_cast<std::int32_t>(d);
    }
    if (t == TMemFieldType::ftBoolean) {
        if (auto b = std::get_if<bool>(&value)) return *b;
        if (auto i = std::get_if<std::int32_t>(&value)) return *i != 0;
        if (auto f = std::get_if<double>(&value)) return *f != 0;
        // Only these words count, in any case. Text such as "1" or an empty string is refused,
        // although the number 1 is accepted above.
        const std::string& s = std::get<std::string>(value);
        if (SameText(s, "T") || SameText(s, "TRUE") || SameText(s, "Y") || SameText(s, "YES")) return true;
        if (SameText(s, "F") || SameText(s, "FALSE") || SameText(s, "N") || SameText(s, "NO")) return false;
        throw bad("boolean");
    }
    // Cursor fields end up here: they may be defined, but take no value except null.
    throw EDatabaseError(UnsupportedType(def.Name));
}

void TMemDataSet::SetValue(const std::string& field, const TMemValue& value) {
    const int i = FieldIndex(field);
    if (i < 0) throw EDatabaseError(Name + ": Field '" + field + "' not found");
    SetValue(i, value);
}

void TMemDataSet::SetValue(int fieldIndex, const TMemValue& value) {
    if (fieldIndex < 0 || fieldIndex >= FieldCount()) throw EDatabaseError("Field index out of range");
    if (state_ != TMemState::dsEdit && state_ != TMemState::dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
    // Writes to an auto-increment field are ignored without an error, so the number drawn in
    // Append stands.
    if (FieldsDefinition[fieldIndex].DataType == TMemFieldType::ftAutoInc) return;
    buffer_[fieldIndex] = Normalize(fieldIndex, value);
}

// ---------------------------------------------------------------- locate

bool TMemDataSet::Matches(const Record& r, const std::vector<int>& keys, const std::vector<TMemValue>& key,
                          unsigned options) const {
    // All keys have to match. keys and key run in parallel, so they must have the same length, and
    // the key values must already be normalized.
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (CompareValues(FieldsDefinition[keys[i]].DataType, r.values[keys[i]], key[i],
                          (options & loCaseInsensitive) != 0, (options & loPartialKey) != 0) != 0)
            return false;
    return true;
}

// Returns a place in the view, or 0 for no match, and leaves pos_ alone; Locate does the moving.
int TMemDataSet::FindRecord(const std::string& keyFields, const std::vector<TMemValue>& keyValues,
                            unsigned options) {
    CheckActive();
    std::vector<int> keys;
    CheckFieldsIndex(keyFields, keys);
    if (keyValues.size() != keys.size()) throw EDatabaseError("Number of key values does not match key fields");
    std::vector<TMemValue> key;
    for (std::size_t i = 0; i < keys.size(); ++i) key.push_back(Normalize(keys[i], keyValues[i]));
    const bool caseless = (options & loCaseInsensitive) != 0, partial = (options & loPartialKey) != 0;

    auto usable = [&](const Index& ix, bool leadingOnly) {
        // The index must start with the search fields in the same order. An index on A;B serves a
        // search on A when leadingOnly is set, but one on B;A does not.
        if (ix.keys.size() < keys.size() || (!leadingOnly && ix.keys.size() != keys.size())) return false;
        if (!std::equal(keys.begin(), keys.end(), ix.keys.begin())) return false;
        // A caseless search needs a caseless index, as otherwise its matches could lie scattered.
        // The reverse is allowed, because search tests each candidate again with Matches.
        return !caseless || (ix.flags & ixCaseInsensitive);
    };
    // The first record of the index's order whose key matches: binary search
    // in the index's own order, then the exact test over the equal run.
    auto search = [&](const Index& ix) -> const Record* {
        const bool ixCaseless = (ix.flags & ixCaseInsensitive) != 0;
        auto cmp = [&](const Record* r) {
            for (std::size_t i = 0; i < keys.size(); ++i) {
                int c = CompareValues(FieldsDefinition[keys[i]].DataType, r->values[keys[i]], key[i],
                                      ixCaseless, partial);
                // In a descending index the larger key comes first. Turning the sign makes "less
                // than 0" mean "earlier in the list" again: searching 30, 20, 10 for 20 passes
                // over the 30.
                if (c != 0) return (ix.flags & ixDescending) ? -c : c;
            }
            return 0;
        };
        auto it = std::partition_point(ix.list.begin(), ix.list.end(), [&](const Record* r) { return cmp(r) < 0; });
        // In a caseless index "SMITH" and "Smith" share one run, so an exact search may have to
        // step over the first to reach the second.
        for (; it != ix.list.end() && cmp(*it) == 0; ++it)
            if (Matches(**it, keys, key, options)) return *it;
        return nullptr;
    };

    const Index* viewIndex = filterIndex_ ? filterIndex_.get() : current_;
    if (viewIndex && usable(*viewIndex, true)) {
        const Record* r = search(*viewIndex);
        // The list searched is the view itself, so a miss here is final and no other index is
        // tried.
        return r ? PlaceInView(r) : 0;
    }
    for (const auto& ix : indexes_)
        if (ix.get() != current_ && usable(*ix, false)) {
            const Record* r = search(*ix);
            // Its place in the view; it may be outside a filter.
            return r ? PlaceInView(r) : 0;
        }
    // Without a usable index the view is read from the top, so the first match in its order wins.
    const auto& v = View();
    for (std::size_t i = 0; i < v.size(); ++i)
        if (Matches(*v[i], keys, key, options)) return static_cast<int>(i) + 1;
    return 0;
}

bool TMemDataSet::Locate(const std::string& keyFields, const std::vector<TMemValue>& keyValues, unsigned options) {
    CheckBrowse();
    // Fires before the search and so also when nothing is found; in that case pos_ stays put and
    // AfterScroll does not fire.
    if (BeforeScroll) BeforeScroll(*this);
    if (Options.Has(TMemDatasetOption::AddIndexOnLocate)) {
        std::vector<int> keys;
        CheckFieldsIndex(keyFields, keys);
        // For a single field this is the name ApplyOrderBy uses as well, so each can reuse an
        // index the other has built.
        const std::string name = "@ORDERBY_" + keyFields;
        if (!FindIndex(name)) AddIndex(name, keyFields, 0);
    }
    const int place = FindRecord(keyFields, keyValues, options);
    if (place == 0) return false;
    pos_ = place;
    bof_ = eof_ = false;
    if (AfterScroll) AfterScroll(*this);
    return true;
}

std::vector<TMemValue> TMemDataSet::Lookup(const std::string& keyFields, const std::vector<TMemValue>& keyValues,
                                           const std::string& resultFields) {
    // Posts a pending edit first, so the values below come from stored records and include it.
    CheckBrowse();
    const int place = FindRecord(keyFields, keyValues, 0);
    // No match gives an empty list, whereas a match on empty fields gives a list of nulls, so the
    // two can be told apart. The current record does not change either way.
    if (place == 0) return {};
    const Record* r = View()[place - 1];
    std::vector<TMemValue> out;
    for (const auto& n : SplitNames(resultFields)) {
        const int i = FieldIndex(n);
        if (i < 0) throw EDatabaseError(Name + ": Field '" + n + "' not found");
        out.push_back(r->values[i]);
    }
    return out;
}

}  // namespace dbaccess::memdataset
