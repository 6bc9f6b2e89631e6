/*
 * Walks a dBASE file in tag or record order and settles on rows that pass the deleted, filter and
 * scope tests. A public move flushes the record, moves the engine through the Engine wrappers, and
 * lets SkipForwardToValid or SkipBackToValid walk on to an acceptable row. Running out forward
 * parks the engine at end of file; running out backward goes to the first row and raises bofFlag_.
 * During a move the scope tests share a per-thread key memo, which the wrappers clear. File
 * building is separate: collected field and tag definitions are turned into engine lists by
 * CreateFile or CreateIndex, then dropped.
 */
#include "dbaccess/cb_table.h"

#include <cctype>
#include <cstring>
#include <sys/stat.h>

#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/engine_calls.h"
#include "dbaccess/field_copy.h"
#include "platform/paths/paths.h"

namespace dbaccess {

namespace ec = engine_calls;

namespace {

// Puts a table's open and close events aside for the life of the scope.
class EventsAside {
public:
    explicit EventsAside(TCBDataSource& s)
        : s_(s), beforeOpen_(std::move(s.BeforeOpen)), afterOpen_(std::move(s.AfterOpen)),
          beforeClose_(std::move(s.BeforeClose)), afterClose_(std::move(s.AfterClose)) {
        // Moving from a handler does not by itself promise that it is left empty, so the members
        // are set to null explicitly.
        s.BeforeOpen = nullptr;
        s.AfterOpen = nullptr;
        s.BeforeClose = nullptr;
        s.AfterClose = nullptr;
    }
    // Runs on an exception as well, so the handlers return even when the work in between throws. A
    // handler assigned meanwhile is overwritten.
    ~EventsAside() {
        s_.BeforeOpen = std::move(beforeOpen_);
        s_.AfterOpen = std::move(afterOpen_);
        s_.BeforeClose = std::move(beforeClose_);
        s_.AfterClose = std::move(afterClose_);
    }

private:
    TCBDataSource& s_;
    TNotifyEvent beforeOpen_, afterOpen_, beforeClose_, afterClose_;
};

// Orders by unsigned byte value. Where one text is the start of the other, the shorter sorts
// first: "AB" against "ABC" gives -1.
int compareBytes(std::string_view a, std::string_view b) {
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool isNumberKey(char t) { return t == 'N' || t == 'd' || t == 'n'; }

// While a move of a table is under way nothing assigns a field, so its
// scope tests read the current key once per position. KeyReuse marks such
// a stretch (one table at a time); every engine move forgets the key, and
// it is never kept past the stretch (an event handler sees its own value).
// Plain data, so that the thread's copy needs no set-up on each use.
struct KeyMemo {
    static constexpr std::size_t kMost = 256;  // C keys take at most 100 bytes
    const void* table = nullptr;
    // Counts the nested KeyReuse objects of the one table. The memo is taken at 0 to 1 and
    // released at 1 to 0.
    int depth = 0;
    // One flag serves both text and value, because a key type is read in one of the two forms and
    // the tag stays the same during a move.
    bool known = false;
    // The scope tests and the end of file at this position: -1 not known
    // yet, else the answer. A move asks each several times at one position.
    signed char before = -1, after = -1, eof = -1;
    std::size_t length = 0;
    char text[kMost];
    double value = 0;

    void forget() {
        known = false;
        before = after = eof = -1;
    }
};
// One memo per thread, so tables moved on different threads do not see each other's keys.
constinit thread_local KeyMemo keyMemo{};

class KeyReuse {
public:
    // Stays inactive while another table holds the memo; that table's key is then left alone and
    // this one reads its keys directly. Nesting on the same table is allowed: Skip holds depth 1,
    // ValidRecord raises it to 2 and drops it back to 1, and the key survives until Skip's own
    // object ends.
    explicit KeyReuse(const void* table) : active_(keyMemo.depth == 0 || keyMemo.table == table) {
        if (!active_) return;
        if (keyMemo.depth++ == 0) {
            keyMemo.table = table;
            keyMemo.forget();
        }
    }
    ~KeyReuse() {
        if (active_ && --keyMemo.depth == 0) {
            keyMemo.table = nullptr;
            keyMemo.forget();
        }
    }
    // A copy would lower the depth a second time and release the memo while the outer stretch
    // still runs.
    KeyReuse(const KeyReuse&) = delete;
    KeyReuse& operator=(const KeyReuse&) = delete;

private:
    bool active_;
};

// Does nothing when the memo belongs to another table, so a move here does not drop that table's
// key.
void forgetKey(const void* table) {
    if (keyMemo.table == table) keyMemo.forget();
}

// A scope test's answer kept for this position (slot: the memo's before or
// after), or computed by test and kept while the key is.
template <class Test>
bool scopeTest(const void* table, signed char KeyMemo::*slot, Test test) {
    // The answer is stored only if the test left a key in the memo. Outside a stretch, or with a
    // key too long to keep, the test runs again on the next call.
    const bool memo = keyMemo.table == table;
    if (memo && keyMemo.known && keyMemo.*slot >= 0) return keyMemo.*slot != 0;
    const bool answer = test();
    if (memo && keyMemo.known) keyMemo.*slot = answer ? 1 : 0;
    return answer;
}

// The key as read(), or its copy from earlier at this position.
template <class Read>
std::string_view keyText(const void* table, Read read) {
    // Inside a stretch the returned view points into the memo, whose text is overwritten when the
    // key of a later position is read. Do not hold it across a move.
    if (keyMemo.table != table) return read();
    if (!keyMemo.known) {
        const std::string_view key = read();
        // A key that does not fit is handed back uncached rather than cut, since a cut key could
        // compare wrongly.
        if (key.size() > KeyMemo::kMost) return key;
        std::memcpy(keyMemo.text, key.data(), key.size());
        keyMemo.length = key.size();
        keyMemo.known = true;
    }
    return std::string_view(keyMemo.text, keyMemo.length);
}

template <class Read>
double keyValue(const void* table, Read read) {
    if (keyMemo.table != table) return read();
    if (!keyMemo.known) {
        keyMemo.value = read();
        keyMemo.known = true;
    }
    return keyMemo.value;
}

}  // namespace

TCBTable::TCBTable() = default;

TCBTable::~TCBTable() {
    // An exception leaving a destructor ends the program, so a failing close is swallowed here.
    // Callers that need to know about it must call Close themselves.
    try {
        TCBTable::Close();
    } catch (...) {
    }
}

// ---- Engine moves ----

int TCBTable::EngineTop() {
    // The hook in Moved runs before the key is forgotten, so a key it reads into the memo at the
    // old position is dropped too. The other counted wrappers keep the same order.
    Moved();
    forgetKey(this);
    return d4top(data_);
}
int TCBTable::EngineBottom() {
    Moved();
    forgetKey(this);
    return d4bottom(data_);
}
int TCBTable::EngineSkip(long n) {
    Moved();
    forgetKey(this);
    return d4skip(data_, n);
}
// Callers read 0 as the key being found and r4after as the engine standing on the first key past
// it.
int TCBTable::EngineSeek(const std::string& key) {
    Moved();
    forgetKey(this);
    return ec::Seek(data_, key.c_str());
}
// Does not call Moved, so neither the move counter nor the hook sees this step.
void TCBTable::EngineEof() {
    forgetKey(this);
    d4goEof(data_);
}

// ---- Key comparisons ----

int TCBTable::CompareKeyWith(const std::string& Bound) {
    // Number keys compare by value, with the bound converted from its text. Other types compare as
    // bytes.
    if (isNumberKey(KeyType())) {
        const double key = keyValue(this, [this] { return TagKeyValueAsDouble(); });
        const double bound = NumberFromText(Bound);
        return key < bound ? -1 : key > bound ? 1 : 0;
    }
    // The key is cut to the bound's length, so a partial bound covers each key that starts with
    // it. With the bound "AB", key "ABC" gives 0 and is inside the range, while "AC" gives a
    // positive result.
    return compareBytes(keyText(this, [this] { return KeyTextView(); }).substr(0, Bound.size()), Bound);
}

bool TCBTable::BeforeScope() {
    // End of file is not before the scope. In a descending tag the low bound is the one met first
    // and so the larger: with low "20" and high "10", key "25" lies before the scope and "05"
    // after it.
    if (Eof() || !scopeSet_) return false;
    return scopeTest(this, &KeyMemo::before, [this] {
        const int c = CompareKeyWith(scopeLow_);
        return IsTagDescending() ? c > 0 : c < 0;
    });
}

bool TCBTable::AfterScope() {
    // End of file counts as past the scope even when none is set. The forward walk relies on this
    // to stop.
    if (Eof()) return true;
    if (!scopeSet_) return false;
    return scopeTest(this, &KeyMemo::after, [this] {
        const int c = CompareKeyWith(scopeHigh_);
        return IsTagDescending() ? c < 0 : c > 0;
    });
}

bool TCBTable::OutOfScope() {
    CheckOpen("OutOfScope");
    // With no scope set this is still true at end of file, through AfterScope.
    return BeforeScope() || AfterScope();
}

// Text keys match on their beginning, so "SM" matches "SMITH" and an empty Key matches any text
// key. Numeric keys must be equal in value.
bool TCBTable::KeyMatches(const std::string& Key) {
    if (Eof()) return false;
    const char t = KeyType();
    if (t == 'C' || t == 'D' || t == 'L') {
        const std::string_view key = keyText(this, [this] { return KeyTextView(); });
        return key.size() >= Key.size() && key.compare(0, Key.size(), Key) == 0;
    }
    if (t == 'N' || t == 'd') return keyValue(this, [this] { return TagKeyValueAsDouble(); }) == NumberFromText(Key);
    return false;
}

bool TCBTable::Deleted() { return d4deleted(data_) > 0; }

bool TCBTable::ValidRecord() {
    CheckOpen("ValidRecord");
    if (Eof()) return false;
    // Lets the two scope tests below share one key read even when the caller is not inside a move.
    KeyReuse reuse(this);
    if (HideDeleted() && Deleted()) return false;
    // A negative result, meaning the expression could not be evaluated as true or false, rejects
    // the row just as false does.
    if (filterActive_ && ec::ExprTrue(filter_) <= 0) return false;
    if (scopeSet_ && OutOfScope()) return false;
    return true;
}

void TCBTable::SkipForwardToValid() {
    // Jumps to the low bound with one seek instead of stepping over the entries in front of it.
    // The seek may land on a hidden row, which the loop below then passes.
    if (BeforeScope()) EngineSeek(scopeLow_);
    while (!ValidRecord() && !AfterScope()) EngineSkip(1);
    // A row beyond the high bound must not stay current, so leaving the scope looks the same to
    // callers as reaching the end of the file.
    if (AfterScope()) EngineEof();
}

void TCBTable::SkipBackToValid() {
    // Also true at end of file without a scope, which is why the first case below simply takes the
    // engine's last entry.
    if (AfterScope()) {
        const char t = KeyType();
        const bool descending = scopeSet_ && IsTagDescending();
        // The last byte can be stepped only if it does not wrap round: 0xFF cannot go up in an
        // ascending tag, nor 0x00 down in a descending one.
        const bool canStepKey = !scopeHigh_.empty() &&
                                static_cast<unsigned char>(scopeHigh_.back()) != (descending ? 0x00 : 0xFF);
        if (!scopeSet_) {
            EngineBottom();
        } else if ((t == 'C' || t == 'D') && canStepKey) {
            // Seeks just past the range and steps back once. With the high bound "AB" ascending,
            // the seek goes to "AC" and the step back lands on the last key not above the "AB"
            // group, however many rows share it.
            std::string past = scopeHigh_;
            past.back() = static_cast<char>(static_cast<unsigned char>(past.back()) + (descending ? -1 : 1));
            EngineSeek(past);
            EngineSkip(-1);
        } else {
            // The bound itself is sought when it cannot be stepped. With keys 10, 20, 20, 30 and
            // high bound 20, the seek finds the first 20, the walk stops on 30, and one step back
            // gives the second 20.
            const int rc = EngineSeek(scopeHigh_);
            if (rc == 0) {
                while (KeyMatches(scopeHigh_)) EngineSkip(1);
                EngineSkip(-1);
            } else if (rc == r4after) {
                EngineSkip(-1);
            } else {
                // No key lies at or past the bound. The loop below then steps back from end of
                // file to the last entry.
                EngineEof();
            }
        }
    }
    // Ends on a valid row, at the beginning of the file, or in front of the low bound, whichever
    // comes first.
    while (!ValidRecord() && d4bof(data_) != 1 && !BeforeScope()) {
        if (EngineSkip(-1) == r4bof) break;
    }
    if (BeforeScope() || d4bof(data_) == 1 || !ValidRecord()) {
        // GoTop clears bofFlag_, so the flag has to be raised after it. GoTop walks forward only
        // and does not call back into this method.
        TCBTable::GoTop();
        bofFlag_ = true;
    }
}

// ---- Moving ----

void TCBTable::GoTop() {
    CheckOpen("GoTop");
    // Comes first, while the record pointer still stands on the old row. The other public moves do
    // the same.
    FlushRecord();
    {
        KeyReuse reuse(this);
        // An ascending character range starts at its low key: one seek, not
        // the top of the whole tag and then the seek. (Other keys seek by
        // value, which a partial bound does not give.)
        if (scopeSet_ && KeyType() == 'C' && scopeLow_.size() <= static_cast<std::size_t>(keyLength_) &&
            !IsTagDescending())
            EngineSeek(scopeLow_);
        else
            EngineTop();
        SkipForwardToValid();
    }
    bofFlag_ = false;
    TCBDataSource::GoTop();
}

void TCBTable::GoBottom() {
    CheckOpen("GoBottom");
    FlushRecord();
    EngineBottom();
    bofFlag_ = false;
    SkipBackToValid();
    // The flag here means that no row in the whole range is valid. The table is then left at end
    // of file, not at a beginning, and the flag is dropped.
    if (bofFlag_) EngineEof();
    bofFlag_ = false;
    TCBDataSource::GoBottom();
}

namespace {

// A tag filter that keeps deleted rows out of the tag: .NOT.DELETED() alone
// or as one of the terms joined by .AND. (no .OR. anywhere, to stay sure).
bool FilterDropsDeleted(std::string_view filter) {
    // Blanks go and letters are raised before the terms are compared. "STATE = 'NY' .and. .not.
    // deleted()" becomes "STATE='NY'.AND..NOT.DELETED()", whose second term matches. A term in
    // another form, such as one in brackets, gives false, and the caller falls back to stepping.
    std::string f;
    for (char ch : filter)
        if (ch != ' ') f += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (f.find(".OR.") != std::string::npos) return false;
    std::size_t from = 0;
    for (;;) {
        const std::size_t to = f.find(".AND.", from);
        if (f.compare(from, (to == std::string::npos ? f.size() : to) - from, ".NOT.DELETED()") == 0) return true;
        if (to == std::string::npos) return false;
        from = to + 5;
    }
}


// Skips further than this go by key number where every key is a row.
constexpr int kFarRows = 16;

}  // namespace

void TCBTable::Skip(int Count) {
    CheckOpen("Skip");
    FlushRecord();
    bofFlag_ = false;
    // A Count of 16 or less either way leaves tag at 0 and takes the loops below; 17 is the first
    // that may go in one move.
    const std::uint32_t tag = Count > kFarRows || Count < -kFarRows ? SelectedTag() : 0;
    // Index entries and visible rows agree in number only if no filter is active, the tag holds no
    // deleted rows that should be hidden, and the start is itself a visible row.
    if (tag && !filterActive_ && (!HideDeleted() || FilterDropsDeleted(t4filterCB(tag))) && ValidRecord()) {
        // Every entry of the range is a row: one engine move of Count entries.
        {
            KeyReuse reuse(this);
            const int rc = EngineSkip(Count);
            // Overshooting ends as the stepping loop would: from row 90 of a 100-row scope,
            // Skip(20) lands beyond the high bound and is parked at end of file.
            if (Count > 0 && (rc == r4eof || Eof() || AfterScope())) EngineEof();
            if (Count < 0 && (rc == r4bof || BeforeScope())) {
                // The flag must follow GoTop, which clears it.
                TCBTable::GoTop();
                bofFlag_ = true;
            }
        }
        TCBDataSource::Skip(Count);
        return;
    }
    if (Count == 0) {
        if (!Eof()) EngineSkip(0);
    } else if (Count > 0) {
        KeyReuse reuse(this);  // no event fires before the loop ends
        // Counts visible rows, not engine steps. With record 2 hidden, Skip(2) from record 1
        // passes 2, counts 3, and ends on 4.
        for (int i = 0; i < Count; ++i) {
            EngineSkip(1);
            SkipForwardToValid();
            if (AfterScope() || Eof()) {
                EngineEof();
                break;
            }
        }
    } else {
        for (int i = 0; i < -Count; ++i) {
            EngineSkip(-1);
            SkipBackToValid();
            // Either sign means the walk ran out of rows. Skip(-5) from the third row therefore
            // stops on the first row with BOF true.
            if (BeforeScope() || bofFlag_) {
                TCBTable::GoTop();
                bofFlag_ = true;
                break;
            }
        }
    }
    TCBDataSource::Skip(Count);
}

// Goes by record number alone. Scope, filter and deleted mark are not tested, so the current row
// may be one that ValidRecord refuses. A number of 0 or less, or past the last record, gives end
// of file.
void TCBTable::Go(std::int32_t RecNo) {
    CheckOpen("Go");
    // Going to the record that is already current does not flush it.
    if (RecNo != this->RecNo()) FlushRecord();
    Moved();
    forgetKey(this);
    // The count known since the last look covers most rows: rows are only
    // ever added without a pack, and the engine proves the record it reads.
    if (RecNo <= 0 || (RecNo > d4recCount(data_) && RecNo > RecCount()))
        EngineEof();
    else
        d4go(data_, RecNo);
    bofFlag_ = false;
    Fire(OnReposition);
}

void TCBTable::GoBookMark(std::int32_t BookMark) {
    Go(BookMark);
    TCBDataSource::GoBookMark(BookMark);
}

bool TCBTable::Seek(const std::string& Key) {
    CheckOpen("Seek");
    FlushRecord();
    bool found = false;
    {
        KeyReuse reuse(this);
        // The first match may be hidden, and the walk to a valid row can leave the matching keys,
        // so the key is tested again. If the only "SMITH" is deleted and "SNOW" follows, the
        // result is false and the table stands at end of file.
        if (EngineSeek(Key) == 0) {
            SkipForwardToValid();
            found = !(OutOfScope() || !KeyMatches(Key));
        }
        if (!found) EngineEof();
    }
    bofFlag_ = false;
    Fire(OnReposition);
    return found;
}

bool TCBTable::SoftSeek(const std::string& Key) {
    CheckOpen("SoftSeek");
    FlushRecord();
    bool found = false;
    {
        KeyReuse reuse(this);
        const int rc = EngineSeek(Key);
        // A key past the one asked for is accepted too. With keys 10 and 20, asking for 15 stops
        // on 20 and returns true, as long as that row is inside the scope.
        if (rc == 0 || rc == r4after) {
            SkipForwardToValid();
            found = !OutOfScope();
        }
        if (!found) EngineEof();
    }
    bofFlag_ = false;
    Fire(OnReposition);
    return found;
}

bool TCBTable::FirstInFile() {
    CheckOpen("FirstInFile");
    TStateRecord state;
    GetState(state);
    // Finds out by really stepping back and then restoring the saved state, so the step counts as
    // an engine move and runs what Skip runs.
    Skip(-1);
    const bool result = BOF();
    SetState(state);
    return result;
}

bool TCBTable::LastInFile() {
    CheckOpen("LastInFile");
    // At end of file there is no current row to be the last, so the answer is false without a
    // move.
    if (Eof()) return false;
    TStateRecord state;
    GetState(state);
    Skip(1);
    const bool result = Eof();
    SetState(state);
    return result;
}

bool TCBTable::BOF() {
    CheckOpen("BOF");
    // The engine knows only the beginning of the whole tag or file. The flag covers running out of
    // rows at a scope's low bound or in front of hidden rows.
    return bofFlag_ || d4bof(data_) == 1;
}

bool TCBTable::Eof() {
    CheckOpen("EOF");
    // Within a move only the engine moves, which forget it, change it.
    if (keyMemo.table != this) return d4eof(data_) == 1;
    if (keyMemo.eof < 0) keyMemo.eof = d4eof(data_) == 1 ? 1 : 0;
    return keyMemo.eof != 0;
}

std::int32_t TCBTable::BookMark() {
    CheckOpen("BookMark");
    return RecNo();
}

std::int32_t TCBTable::RecCount() {
    CheckOpen("RecCount");
    return static_cast<std::int32_t>(d4recCountDo(data_));
}

std::int32_t TCBTable::KnownRecCount() {
    CheckOpen("RecCount");
    return static_cast<std::int32_t>(d4recCount(data_));
}

std::int32_t TCBTable::CountRowsByKey(bool BeforeCurrent) {
    CheckOpen("CountRowsByKey");
    const std::uint32_t tag = SelectedTag();
    if (!tag || filterActive_) return -1;
    if (HideDeleted() && !FilterDropsDeleted(t4filterCB(tag))) return -1;
    FlushRecord();
    // Null bounds make the count cover the whole tag.
    const long n = d4tagCount(data_, scopeSet_ ? scopeLow_.c_str() : nullptr,
                              scopeSet_ ? scopeHigh_.c_str() : nullptr, BeforeCurrent ? 1 : 0);
    if (n < 0) {
        // The error code is reset so that the failed count does not carry over into later engine
        // calls; the caller just sees -1.
        code4errorCode(c4_, 0);
        return -1;
    }
    return static_cast<std::int32_t>(n);
}

// ---- State ----

void TCBTable::GetState(TStateRecord& State) {
    TCBDataSource::GetState(State);
    if (IsOpen() && scopeSet_) {
        State.ScopeSet = true;
        State.ScopeLow = scopeLow_;
        State.ScopeHigh = scopeHigh_;
    }
}

bool TCBTable::SetState(const TStateRecord& State) {
    if (!IsOpen()) return false;
    bool changed = false;
    // The tag goes first because SetScope checks the bounds against the selected tag's key type.
    // The base class's part runs last, under the restored tag and scope.
    if (GetTagName() != State.TagName) {
        SetTag(State.TagName);
        changed = true;
    }
    if (State.ScopeSet) {
        if (!scopeSet_ || scopeLow_ != State.ScopeLow || scopeHigh_ != State.ScopeHigh) {
            SetScope(State.ScopeLow, State.ScopeHigh);
            changed = true;
        }
    } else if (scopeSet_) {
        ClearScope();
    }
    const bool baseChanged = TCBDataSource::SetState(State);
    return changed || baseChanged;
}

void TCBTable::Open() {
    TCBDataSource::Open();
    // Scope and filter do not survive a reopen. Code that closes and opens the table, as
    // CreateIndex does for the production index, leaves them unset.
    scopeSet_ = false;
    filterActive_ = false;
    bofFlag_ = false;
    SetTag("");
    GoTop();
}

void TCBTable::Close() {
    // The expression was parsed against the open table, so it is freed before the table closes.
    // Setting filter_ to 0 keeps a second Close, such as the destructor's, from passing on a freed
    // handle.
    ec::ExprFree(filter_);
    filter_ = 0;
    filterActive_ = false;
    TCBDataSource::Close();
}

// ---- Scope and filter ----

void TCBTable::SetScope(const std::string& Low, const std::string& High) {
    CheckOpen("SetScope");
    // One empty bound is enough to switch the scope off, without an error.
    if (Low.empty() || High.empty()) {
        scopeSet_ = false;
        return;
    }
    if (!SelectedTag()) throw ECBScopeError("No tag set for scope.");
    const char t = KeyType();
    if (!(t == 'C' || t == 'D' || t == 'L' || t == 'N' || t == 'd' || t == 'n'))
        throw ECBScopeError("The tag key value is not of a compatible type to set a scope.");
    // These bounds are later turned into numbers for each comparison, so text that is not a number
    // is refused here.
    if (t == 'N' || t == 'd') {
        for (const std::string* bound : {&Low, &High})
            if (!IsNumericText(*bound))
                throw ECBScopeError(*bound + " is not a numeric string for the numeric tag key.");
    }
    // Stored only after the checks have passed, so a refused scope leaves the former one in force.
    // The record pointer does not move; a row outside the new scope stays current until the next
    // move.
    scopeLow_ = Low;
    scopeHigh_ = High;
    scopeSet_ = true;
}

void TCBTable::ClearScope() {
    scopeSet_ = false;
    scopeLow_.clear();
    scopeHigh_.clear();
}

// SetScope can switch the scope off and leave old bounds in the members, so the flag decides what
// is given out.
void TCBTable::GetScopeLow(std::string& Text) const { Text = scopeSet_ ? scopeLow_ : std::string(); }
void TCBTable::GetScopeHigh(std::string& Text) const { Text = scopeSet_ ? scopeHigh_ : std::string(); }

void TCBTable::SetFilter(const std::string& Expression) {
    CheckOpen("SetFilter");
    // Switched off before anything can fail, so a bad expression leaves the table without a filter
    // rather than with the old one.
    filterActive_ = false;
    if (Expression.empty()) return;
    ec::ExprFree(filter_);
    filter_ = ec::ExprParse(data_, Expression.c_str());
    if (!filter_) {
        ClearEngineError();
        throw ECBFilterError("Could not parse filter expression: " + Expression);
    }
    // Evaluates once on the current record only to learn whether the result is logical; true and
    // false are both accepted.
    if (ec::ExprTrue(filter_) < 0) {
        ClearEngineError();
        throw ECBFilterError("Expression: " + Expression + " does not evaluate to a Boolean type.");
    }
    filterActive_ = true;
}

// The parsed expression is kept and is freed by the next SetFilter with an expression, by Close or
// by RemoveFile.
void TCBTable::ClearFilter() { filterActive_ = false; }

// ---- Definitions ----

void TCBTable::ClearDefinitions() {
    fieldDefs_.clear();
    tagDefs_.clear();
}

void TCBTable::ClearTagDefs() { tagDefs_.clear(); }

void TCBTable::AddFieldDef(const std::string& Name, char FieldType, int Len, int Dec) {
    const char type = static_cast<char>(std::toupper(static_cast<unsigned char>(FieldType)));
    // strchr also finds the terminating zero of its text, so a zero type needs its own test.
    // Unknown types are dropped without an error.
    if (std::strchr("BCDFGLMN", type) == nullptr || type == '\0') return;
    fieldDefs_.push_back(FieldNode{Name.substr(0, 10), type, Len, Dec});
}

void TCBTable::AddTagDef(const std::string& Name, const std::string& Expression, const std::string& Filter,
                         bool Unique, bool Descending) {
    tagDefs_.push_back(TagNode{Name.substr(0, 255), Filter.substr(0, 255), Expression.substr(0, 255), Unique,
                               Descending});
}

namespace {

struct EngineLists {
    std::vector<FIELD4INFO> fields;
    std::vector<TAG4INFO> tags;
};

// The engine entries point into the strings of the definitions, so those must stay alive and
// unchanged while the lists are in use.
EngineLists buildLists(const std::vector<FieldNode>& fieldDefs, const std::vector<TagNode>& tagDefs) {
    EngineLists lists;
    for (const FieldNode& f : fieldDefs)
        lists.fields.push_back(FIELD4INFO{f.Name.c_str(), f.FieldType, static_cast<unsigned>(f.Len < 0 ? 0 : f.Len),
                                          static_cast<unsigned>(f.Dec < 0 ? 0 : f.Dec)});
    // The engine reads the array up to an entry with a null name, so this must be the last one.
    // The tag list ends in the same way.
    lists.fields.push_back(FIELD4INFO{nullptr, 0, 0, 0});
    for (const TagNode& t : tagDefs)
        lists.tags.push_back(TAG4INFO{t.Name.c_str(), t.Expression.c_str(), t.Filter.c_str(),
                                      t.Unique ? r4uniqueContinue : 0, t.Descending ? 10 : 0});
    lists.tags.push_back(TAG4INFO{nullptr, nullptr, nullptr, 0, 0});
    return lists;
}

}  // namespace

void TCBTable::CreateFile() {
    struct Cleanup {
        TCBTable& t;
        // Runs on each way out, exceptions included. Definitions serve one creation attempt, and
        // after a failure they must be added again.
        ~Cleanup() {
            if (t.engine_) t.engine_->ApplyDefaults();
            t.ClearDefinitions();
        }
    } cleanup{*this};
    if (IsOpen()) Close();
    ResolveFileNames();
    code4safety(c4_, database_->Safety ? 1 : 0);
    code4errDefaultUnique(c4_, r4uniqueContinue);
    const EngineLists lists = buildLists(fieldDefs_, tagDefs_);
    const bool haveTags = !tagDefs_.empty();
    // Tags handed to d4create are made together with the file. An index in another folder needs a
    // call of its own with its full path, except in client/server use.
    const bool withFile = haveTags && (platform::folderOf(indexFile_) == platform::folderOf(dataFile_) || IsClientServer());
    data_ = d4create(c4_, dataFile_.c_str(), lists.fields.data(), withFile ? lists.tags.data() : nullptr);
    if (!data_) {
        ClearEngineError();
        throw ECBCreateError(dataFile_ + " could not be created.");
    }
    if (haveTags && !withFile) {
        if (!ec::IndexCreate(data_, indexFile_.c_str(), lists.tags.data())) {
            ClearEngineError();
            // The data file already exists at this point. Its handle is closed and cleared before
            // the throw, so that no dead handle stays in data_.
            d4close(data_);
            data_ = 0;
            throw ECBIndexError("Could not create index: " + indexFile_);
        }
        d4top(data_);
    }
    // The handle from creation is given up, and the table is opened again through Open, which sets
    // up tag, scope and position.
    d4close(data_);
    data_ = 0;
    Open();
}

void TCBTable::CreateIndex(const std::string& FileName) {
    CheckOpen("CreateIndex");
    FlushRecord();
    const std::string name = CompleteIndexName(FileName);
    const bool production = platform::samePath(name, indexFile_);
    const int kind = engine_->GetIndexKind();
    // In this case the engine gets a null name when the index is created, and no path is passed.
    const bool unnamed =
        production && platform::folderOf(indexFile_) == platform::folderOf(dataFile_) && (kind == 1 || kind == 2);
    struct Cleanup {
        TCBTable& t;
        // Only the tag definitions are dropped; collected field definitions stay.
        ~Cleanup() {
            t.ClearTagDefs();
            if (t.engine_) t.engine_->ApplyDefaults();
        }
    } cleanup{*this};
    // The Close and Open below are inner steps of making the index, so the caller's open and close
    // handlers do not run for them.
    EventsAside aside(*this);
    if (production) {
        if (!IsExclusive()) throw ECBEngineError(dataFile_ + " must be opened exclusively to create the primary index.");
        if (IsClientServer())
            throw ECBEngineError("Cannot create the primary index in a Client/Server configuration without re-creating the file.");
    }
    code4accessMode(c4_, 1);
    DATA4 target = data_;
    if (production) {
        Close();
        // The production index is built on a bare handle while the table itself is closed. If this
        // open fails, the table stays closed.
        target = d4open(c4_, dataFile_.c_str());
        if (!target) {
            ClearEngineError();
            throw ECBOpenError("Error opening: " + dataFile_);
        }
    } else {
        CloseIndex(FileName);
    }
    const EngineLists lists = buildLists({}, tagDefs_);
    // A failure is only noted here and thrown at the very end, after the bare handle is closed and
    // the table is open again.
    bool failed = false;
    if (!tagDefs_.empty()) {
        const auto index = ec::IndexCreate(target, unnamed ? nullptr : name.c_str(), lists.tags.data());
        if (!index) {
            failed = true;
            ClearEngineError();
        } else if (!production) {
            // Closed so that OpenIndex below can open it in the table's usual way.
            ec::IndexClose(index);
        }
        if (!production) d4top(target);
    }
    if (production) {
        d4close(target);
        engine_->ApplyDefaults();
        Open();
        if (!AutoOpenIndex && !failed && platform::fileExists(name)) OpenIndex(FileName);
    } else if (!failed && !tagDefs_.empty()) {
        OpenIndex(FileName);
    }
    if (failed) throw ECBIndexError("Could not create index: " + FileName);
}

void TCBTable::ReIndex() {
    CheckOpen("ReIndex");
    FlushRecord();
    if (!IsExclusive()) throw ECBEngineError(dataFile_ + " must be opened exclusively to re-index it.");
    code4errDefaultUnique(c4_, r4uniqueContinue);
    const int rc = ec::Reindex(data_);
    // Comes before the result is looked at, so the defaults are applied again after a failure too.
    engine_->ApplyDefaults();
    if (rc < 0) {
        ClearEngineError();
        throw ECBIndexError("Could not reindex file: " + dataFile_);
    }
    GoTop();
}

void TCBTable::AppendFrom(const std::string& FileName) {
    CheckOpen("AppendFrom");
    AppendFromImpl(FileName, false);
}

void TCBTable::AppendFromAll(const std::string& FileName) {
    CheckOpen("AppendFrom");
    AppendFromImpl(FileName, true);
}

void TCBTable::AppendFromImpl(const std::string& FileName, bool all) {
    FlushRecord();
    std::string path = platform::toSlashes(FileName);
    // A bare file name is looked for in the database's data path, then in the program folder
    // unless the connection is client/server. A name with a folder is kept as given.
    if (platform::folderOf(path).empty()) {
        std::string folder = database_->DataPath();
        if (folder.empty() && !IsClientServer()) folder = TCBEnv::Instance().ProgramFolder;
        path = folder + path;
    }
    // Only a name without a dot gets the extension: "parts" becomes "parts.DBF", while "parts.old"
    // stays.
    if (platform::fileNameOf(path).find('.') == std::string::npos) path += ".DBF";

    DATA4 source = 0;
    code4accessMode(c4_, 0);
    code4readOnly(c4_, 1);
    // A clone only of that very file: an alias open from another folder is another table.
    const DATA4 open = code4data(c4_, FileBaseName(path).c_str());
    if (open && d4fileName(open) && platform::samePath(d4fileName(open), platform::resolvePath(path)))
        source = d4openClone(open);
    else
        source = d4open(c4_, path.c_str());
    // The read-only settings were meant for the source alone, so the defaults are applied before
    // success is checked.
    engine_->ApplyDefaults();
    if (!source) {
        ClearEngineError();
        throw ECBEngineError("Could not open " + FileName);
    }
    // Closes the source on each way out, including the throws in the loop.
    struct CloseSource {
        DATA4 d;
        ~CloseSource() { d4close(d); }
    } closeSource{source};

    const std::vector<FieldCopyPair> plan =
        PlanCommonFields(c4_, source, data_, FieldMatch::sameTypeInTargetOrder, all);

    for (int rc = d4top(source); rc == 0 && d4eof(source) != 1; rc = d4skip(source, 1)) {
        const bool deleted = d4deleted(source) > 0;
        // Deleted rows are left out only when the table hides them and not all rows were asked
        // for. Otherwise they are copied and marked deleted again below.
        if (!all && HideDeleted() && deleted) continue;
        if (!AppendBlank()) throw ECBEngineError("AppendBlank failed in AppendFrom: " + FileName);
        try {
            if (const auto failure = CopyRowFields(plan)) {
                if (failure->tooWide) throw ECBFieldError("Value too wide for field " + failure->field + ".");
                ClearEngineError();
                throw ECBFieldError("Could not write field " + failure->field + ".");
            }
            if (deleted) d4delete(data_);
        } catch (...) {
            // An error from Unlock must not replace the copy error, so it is swallowed and the
            // first one is thrown on. Rows appended earlier stay in the table.
            try {
                Unlock();
            } catch (...) {
            }
            throw;
        }
        // Unlocking after each row keeps a lock no longer than that row takes.
        Unlock();
    }
}

void TCBTable::Pack() {
    CheckOpen("Pack");
    FlushRecord();
    if (!IsExclusive()) throw ECBEngineError(dataFile_ + " must be opened exclusively to pack it.");
    // Packing renumbers the records behind a removed one, so record numbers and bookmarks taken
    // earlier may name other rows.
    if (d4pack(data_) != 0) {
        ClearEngineError();
        throw ECBError("Pack failed.");
    }
    if (d4memoCompress(data_) != 0) {
        ClearEngineError();
        throw ECBError("Memo compress failed.");
    }
    // GoTop flushes before it moves, so the engine is first taken off the position it held before
    // the pack.
    d4top(data_);
    GoTop();
}

void TCBTable::Zap(std::int32_t StartRec, std::int32_t EndRec) {
    CheckOpen("Zap");
    FlushRecord();
    if (!IsExclusive()) throw ECBEngineError(dataFile_ + " must be opened exclusively to zap it.");
    // The range is removed for good and later records move up: zapping 3 to 5 of 10 leaves 7, and
    // the old record 6 becomes 3.
    if (d4zap(data_, StartRec, EndRec) != 0) {
        ClearEngineError();
        throw ECBEngineError("Zap failed.");
    }
    if (d4memoCompress(data_) != 0) {
        ClearEngineError();
        throw ECBError("Memo compress failed.");
    }
    d4top(data_);
    GoTop();
}

void TCBTable::RemoveFile() {
    if (!IsOpen()) return;
    // The handle is gone after this call, so Close is not used. The lines below do the clearing by
    // hand: leaving the database, freeing expressions and resetting the lock and append flags.
    d4remove(data_);
    data_ = 0;
    if (database_) database_->Left(this);
    ec::ExprFree(filter_);
    filter_ = 0;
    filterActive_ = false;
    FreeParsedKeys();
    fileLocked_ = false;
    appendPending_ = false;
}

void TCBTable::GetTempFileName(const std::string& Prefix, std::string& Alias) {
    Alias.clear();
    ResolveFileNames();
    std::string folder = database_->DataPath();
    if (folder.empty()) folder = TCBEnv::Instance().ProgramFolder;
    const std::string memoExt = engine_->GetIndexKind() == 2 ? ".FPT" : ".DBT";
    for (unsigned long n = 0;; ++n) {
        const std::string digits = std::to_string(n);
        // Names are held to 8 characters. Prefix "TMP" with n = 12 gives "TMP00012", and once
        // 99999 is passed the search ends with Alias empty. A prefix of 8 characters leaves no
        // room for a digit and ends at once.
        if (Prefix.size() + digits.size() > 8) return;
        const std::string name = Prefix + std::string(8 - Prefix.size() - digits.size(), '0') + digits;
        if (platform::fileExists(folder + name + ".DBF") || platform::fileExists(folder + name + memoExt)) continue;
        // A name can be in use as the alias of an open table even when this folder has no such
        // file.
        if (code4data(c4_, name.c_str())) continue;
        Alias = name;
        return;
    }
}

}  // namespace dbaccess
