/*
 * Presents a table source as a dataset with one current record, held in a buffer, and a state for
 * browsing, editing or inserting. Opening builds a node per field; moves go through FetchAccepted,
 * which asks GetRecord for a row, loads it into the buffer and applies the filter handler. Setters
 * change only the buffer and mark the field, and Post has StoreRecord write the marked fields to
 * the file. The source may stand on another row than the buffer, so work on the file first calls
 * InternalSetToRecord. Moves call CheckBrowseMode first, which posts or cancels a pending edit.
 */
#include "dbaccess/datasets/cb_dataset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <strings.h>

#include "dbaccess/cb_env.h"
#include "dbaccess/engine_calls.h"
#include "dbaccess/cb_values.h"

namespace dbaccess {

namespace {

// The types whose contents are kept in a memo slot of the buffer and not in the record image.
bool isBlobType(char t) { return t == 'M' || t == 'B' || t == 'G'; }

// The size is set on each path: the width for character fields, 10 for memo and blob types,
// otherwise 0. F and N both count as floats, even when the field has no decimals.
TFieldType dataTypeOf(char t, int& size, int width) {
    size = 0;
    switch (t) {
        case 'C': size = width; return TFieldType::ftString;
        case 'D': return TFieldType::ftDate;
        case 'F':
        case 'N': return TFieldType::ftFloat;
        case 'I': return TFieldType::ftInteger;
        case 'L': return TFieldType::ftBoolean;
        case 'M': size = 10; return TFieldType::ftMemo;
        case 'B':
        case 'G': size = 10; return TFieldType::ftBlob;
        default: return TFieldType::ftUnknown;
    }
}

// Anything else, a blank included, counts as false; telling blank from false is left to the
// callers.
bool trueChar(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }


}  // namespace

TCBDataSet::TCBDataSet() = default;

TCBDataSet::~TCBDataSet() {
    // The subclass has freed its source already; only the hooks pointing here
    // would be left, and they went with it.
}

// ---- Properties ----

std::string TCBDataSet::DataBaseName() const { return source_ ? source_->DataBaseName : std::string(); }

void TCBDataSet::SetDataBaseName(const std::string& Value) {
    // Only a real change is refused while active; assigning the name already set goes through.
    // Unlike the getter, this needs a source to exist.
    if (Active() && Value != source_->DataBaseName)
        throw ECBDataSetError("This property cannot be changed while the DataSet is Active.");
    source_->DataBaseName = Value;
}

std::string TCBDataSet::FileAlias() const { return source_ ? source_->FileAlias() : std::string(); }

void TCBDataSet::SetFileAlias(const std::string& Value) {
    if (Active() && Value != source_->FileAlias())
        throw ECBDataSetError("This property cannot be changed while the DataSet is Active.");
    source_->SetFileAlias(Value);
}

void TCBDataSet::SetExclusive(TExclusive Value) { source_->Exclusive = Value; }
void TCBDataSet::SetOpenMode(TOpenMode Value) { source_->OpenMode = Value; }
void TCBDataSet::SetAutoOpenIndex(bool Value) { source_->AutoOpenIndex = Value; }
void TCBDataSet::SetUniqueTagHandling(TUniqueTagHandling Value) { source_->UniqueTagHandling = Value; }
void TCBDataSet::SetSetDeleted(TSetDeleted Value) { source_->SetDeleted = Value; }

void TCBDataSet::SetFiltered(bool Value) {
    // An edit in progress is settled before the filter changes. The new setting works from the
    // next fetch on: the current record stays, even if the filter would reject it.
    CheckBrowseMode();
    filtered_ = Value;
}

bool TCBDataSet::IsFileOpen() const { return source_ && source_->IsOpen(); }
DATA4 TCBDataSet::GetDataHandle() const { return IsFileOpen() ? source_->DataHandle() : 0; }
std::string TCBDataSet::GetDataFileName() { return source_->GetDataFileName(); }

bool TCBDataSet::ProvidesDefaults() const {
    // The dataset's own setting wins and the environment's default decides only when that is left
    // at pdDefault. With defaults on, a blank number reads as 0 instead of as no value.
    return ProvideDefaults == TProvideDefaults::pdTrue ||
           (ProvideDefaults == TProvideDefaults::pdDefault && TCBEnv::Instance().DefaultProvideDefaults);
}

bool TCBDataSet::CanModify() const {
    if (!Active()) return false;
    // The open mode is resolved like the defaults setting: the source's own mode first, the
    // environment's when the source leaves it open.
    const TOpenMode m = source_->OpenMode;
    return m == TOpenMode::omReadWrite ||
           (m == TOpenMode::omDefault && TCBEnv::Instance().DefaultOpenMode == TDefaultOpenMode::domReadWrite);
}

void TCBDataSet::CheckActive() const {
    if (!Active()) throw ECBDataSetError(Name + ": Cannot perform this operation on a closed dataset");
}

void TCBDataSet::HookDataSourceEvents() {
    // The hooks capture this dataset, so the source must not fire them after it is gone. Each
    // looks up the dataset's handler when it fires, so a handler assigned later is still called.
    source_->AfterClose = [this](TCBDataSource*) { SourceClosed(); };
    source_->BeforeRecordLock = [this](TCBDataSource*) { Fire(BeforeRecordLock); };
    source_->AfterRecordLock = [this](TCBDataSource*) { Fire(AfterRecordLock); };
    source_->BeforeFileLock = [this](TCBDataSource*) { Fire(BeforeFileLock); };
    source_->AfterFileLock = [this](TCBDataSource*) { Fire(AfterFileLock); };
    source_->BeforeUnlock = [this](TCBDataSource*) { Fire(BeforeUnlock); };
    source_->AfterUnlock = [this](TCBDataSource*) { Fire(AfterUnlock); };
}

void TCBDataSet::SourceClosed() {
    // Follows a close made directly on the source. While this class closes the source itself,
    // closing_ is set and stops the two from calling each other in a circle.
    if (Active() && !closing_) Close();
}

// ---- Lifecycle ----

void TCBDataSet::Open() {
    // Opening an open dataset does nothing and fires no events.
    if (Active()) return;
    Fire(BeforeOpen);
    InternalOpenSource();
    // A source its open left on its top valid row is fetched where it is:
    // stepping before the top to come back to it reads the top twice more.
    const bool atTop = SourceAtTopAfterOpen();
    try {
        // Steps back once so that the fetch below, which steps forward, lands on the same row:
        // from row 5 it goes to 4 and back to 5. From the first row it ends up before the top,
        // where the fetch goes to the top instead of stepping.
        if (!atTop && source_->IsPositioned() && !source_->Eof()) source_->Skip(-1);
        BuildFieldNodes();
        // The tag definitions are listed when asked for: a list never asks.
        source_->EndReopenedScope();
        indexDefs_.clear();
        indexDefsListed_ = false;
    } catch (...) {
        // The half-opened source is closed again before the error is passed on, with the
        // AfterClose hook held off because this open never finished.
        closing_ = true;
        source_->Close();
        closing_ = false;
        throw;
    }
    // Set before the fetch, because the fetch saves this state around the filter and calculation
    // handlers and puts it back after them.
    state_ = TDataSetState::dsBrowse;
    bof_ = true;
    // Mode 3 takes the row already read and mode 1 steps to it. A table without an acceptable row
    // opens with both bof_ and eof_ set and fires no AfterScroll.
    hasRecord_ = FetchAccepted(atTop ? 3 : 1);
    eof_ = !hasRecord_;
    Fire(AfterOpen);
    if (hasRecord_) Fire(AfterScroll);
}

void TCBDataSet::Close() {
    if (!Active()) return;
    Fire(BeforeClose);
    closing_ = true;
    try {
        // The source may be closed already when the call comes from SourceClosed, so it is asked
        // before both the unlock and the close.
        if (lockedByDataSet_ && source_->IsOpen()) source_->Unlock();
        if (source_->IsOpen()) source_->Close();
    } catch (...) {
        closing_ = false;
        // Even when the source fails to close, the dataset counts as closed, and the error goes to
        // the caller.
        state_ = TDataSetState::dsInactive;
        throw;
    }
    closing_ = false;
    lockedByDataSet_ = false;
    state_ = TDataSetState::dsInactive;
    hasRecord_ = false;
    bof_ = eof_ = true;
    modified_ = false;
    // References to nodes that callers got from FieldByName or Fields end here. The remembered
    // names hold indices into the nodes, so they are dropped with them.
    nodes_.clear();
    askedNames_.clear();
    nameSlots_.reset();
    indexDefs_.clear();
    blobCount_ = 0;
    Fire(AfterClose);
}

namespace {

// One table structure's field nodes, as an open builds them, without the
// handles of that open. A list opens the same wide tables over and over:
// the next open whose fields the engine reports the same takes these.
struct TFieldLayout {
    std::string EngineLayout;  // d4layout's bytes
    std::vector<TDSFieldNode> Nodes;  // Handle 0
    int RecordWidth = 0;
    int BlobCount = 0;
    // Index of the node whose engine pointer leads to the start of the record, or -1 when the
    // record has to be loaded field by field.
    int AnchorNode = -1;
    // Indices of the nodes that still need loading one by one after the record was copied as a
    // block.
    std::vector<int> UnlikeNodes;
    std::shared_ptr<const std::vector<int>> NameSlots;  // null when a name is not plain ASCII
};

// Plain arithmetic on ASCII letters, so the result does not change with the process locale.
char foldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::size_t nameHash(std::string_view name) {
    // An FNV-1a hash over upper-case letters, so Name and NAME hash alike. The last step mixes
    // high bits into the low ones, since the slot mask keeps only the low bits.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : name) h = (h ^ static_cast<unsigned char>(foldAscii(c))) * 0x100000001b3ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

bool plainAscii(std::string_view name) {
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\0') return false;
    return true;
}

bool sameFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    return true;
}

// Open addressing over the nodes' places (-1 free); of two nodes of one
// name the first is kept, as a walk in field order finds it.
std::shared_ptr<const std::vector<int>> nameSlotsOf(const std::vector<TDSFieldNode>& nodes) {
    // One such name is enough to give up the slots for the whole table, since a hit could then
    // differ from what the walk finds.
    for (const TDSFieldNode& n : nodes)
        if (!plainAscii(n.Name)) return nullptr;
    // A power of two, so that a mask can replace the division, and at least twice the number of
    // nodes: 20 fields need 40 places and get 64. At least half the slots stay free, which is what
    // ends each probe.
    std::size_t size = 16;
    while (size < nodes.size() * 2) size *= 2;
    auto slots = std::make_shared<std::vector<int>>(size, -1);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        bool taken = false;
        std::size_t at = nameHash(nodes[i].Name) & (size - 1);
        // The probe runs on to a free slot even past an equal name. A duplicate found on the way
        // sets taken, and the later node is then left out.
        for (; (*slots)[at] >= 0; at = (at + 1) & (size - 1))
            taken = taken || sameFolded(nodes[static_cast<std::size_t>((*slots)[at])].Name, nodes[i].Name);
        if (!taken) (*slots)[at] = static_cast<int>(i);
    }
    return slots;
}

// A name's first eight bytes (zeros past its end) as a word.
std::uint64_t headOf(const std::string& name) {
    // Copied byte by byte, since the name may be shorter than eight bytes and need not be aligned
    // for a word.
    std::uint64_t word = 0;
    std::memcpy(&word, name.data(), std::min<std::size_t>(name.size(), 8));
    return word;
}

// The node of the name through the slots; -1 when they cannot tell.
int slotOf(const std::vector<int>& slots, const std::vector<TDSFieldNode>& nodes, const std::string& name) {
    if (!plainAscii(name)) return -1;
    const std::size_t mask = slots.size() - 1;
    // Must probe exactly as nameSlotsOf fills: the same hash, the same mask and one step at a
    // time. The first free slot proves that the name is not there.
    for (std::size_t at = nameHash(name) & mask; slots[at] >= 0; at = (at + 1) & mask) {
        const int i = slots[at];
        if (static_cast<std::size_t>(i) < nodes.size() && sameFolded(nodes[static_cast<std::size_t>(i)].Name, name))
            return i;
    }
    return -1;
}

// A process-wide store shared by the datasets and guarded by a mutex. The layouts are constant and
// reference-counted, so one that a dataset has just found stays valid when another thread pushes
// it out.
class TFieldLayouts {
public:
    static TFieldLayouts& Instance() {
        static TFieldLayouts* layouts = new TFieldLayouts();  // never destroyed: datasets may close during exit
        return *layouts;
    }
    // The layout kept last for a table of Count fields whose first is First.
    std::shared_ptr<const TFieldLayout> Find(std::string_view EngineLayout) {
        // The engine's complete layout bytes are the key, so different files with the same fields
        // share one entry.
        std::lock_guard<std::mutex> guard(mutex_);
        for (const auto& l : layouts_)
            if (l->EngineLayout == EngineLayout) return l;
        return nullptr;
    }
    void Keep(std::shared_ptr<const TFieldLayout> Layout) {
        std::lock_guard<std::mutex> guard(mutex_);
        // An equal layout is replaced and moves to the end. When 32 are kept, the one at the front
        // goes, the longest since it was kept; finding a layout does not renew its place.
        std::erase_if(layouts_, [&](const auto& l) { return l->EngineLayout == Layout->EngineLayout; });
        if (layouts_.size() >= kKept) layouts_.erase(layouts_.begin());
        layouts_.push_back(std::move(Layout));
    }

private:
    static constexpr std::size_t kKept = 32;
    std::mutex mutex_;
    std::vector<std::shared_ptr<const TFieldLayout>> layouts_;
};

}  // namespace

// The nodes of a layout kept from an earlier open, when this open's fields
// are the same ones: the engine's layout bytes (names, types, widths and
// decimals in order) of this handle equal those kept (a file rebuilt
// meanwhile with other fields, by this process or another, has others). The
// engine places every field at the sum of the widths before it, so the same
// fields have the same offsets and the same record image.
bool TCBDataSet::TakeKeptFieldNodes() {
    const DATA4 d = source_->DataHandle();
    unsigned len = 0;
    const char* bytes = d4layout(d, &len);
    // Without layout bytes there is nothing to compare, so the caller builds the nodes from the
    // engine.
    if (!bytes || len == 0) return false;
    const auto layout = TFieldLayouts::Instance().Find(std::string_view(bytes, len));
    if (!layout) return false;
    // The handles come as they are first needed (HandleOf).
    nodes_ = layout->Nodes;
    // The copied nodes carry handle 0, since handles belong to one open; HandleOf and Fields fill
    // them in later.
    handlesResolved_ = false;
    recordWidth_ = layout->RecordWidth;
    blobCount_ = layout->BlobCount;
    anchorNode_ = layout->AnchorNode;
    unlikeNodes_ = layout->UnlikeNodes;
    nameSlots_ = layout->NameSlots;
    return true;
}

void TCBDataSet::BuildFieldNodes() {
    // Remembered names and slots point at places among the old nodes, so they go before the new
    // nodes come.
    askedNames_.clear();
    nameSlots_.reset();
    if (!TakeKeptFieldNodes()) BuildFieldNodesFromEngine();
    // The buffer gets its sizes here, once per open: the image with the flag byte, a slot per memo
    // type, a mark per field and a value per calculated field. Other methods index into these
    // without checking.
    buf_ = TCBRecordBuffer{};
    buf_.Image.assign(recordWidth_, ' ');
    buf_.MemoSlots.assign(blobCount_, std::string());
    buf_.Changed.assign(nodes_.size(), 0);
    buf_.Calc.assign(calcNames_.size(), std::nullopt);
}

void TCBDataSet::BuildFieldNodesFromEngine() {
    nodes_.clear();
    blobCount_ = 0;
    const DATA4 d = source_->DataHandle();
    const int n = d4numFields(d);
    // Byte 0 of the image is the deletion flag. A 20-wide field followed by a 7-wide one thus gets
    // the offsets 1 and 21, and the record is 28 bytes wide.
    int offset = 1;
    nodes_.reserve(n);
    std::vector<FIELD4> handles(static_cast<std::size_t>(std::max(n, 0)), 0);
    // One call fetches all handles, so nothing is left for HandleOf to look up after this path.
    d4fieldHandles(d, handles.data(), n);
    handlesResolved_ = true;
    for (int j = 1; j <= n; ++j) {
        TDSFieldNode node;
        node.FieldNo = j;
        node.Handle = handles[static_cast<std::size_t>(j - 1)];
        node.Name = f4name(node.Handle);
        node.DbfType = static_cast<char>(f4type(node.Handle));
        node.Width = static_cast<int>(f4len(node.Handle));
        node.Decimals = f4decimals(node.Handle);
        node.Offset = offset;
        offset += node.Width;
        // Memo types are numbered from 0 in field order, and the number is the index into
        // MemoSlots. Other fields keep a negative slot, which is how the rest of the code tells
        // the two apart.
        if (isBlobType(node.DbfType)) node.BlobSlot = blobCount_++;
        node.DataType = dataTypeOf(node.DbfType, node.Size, node.Width);
        nodes_.push_back(std::move(node));
    }
    recordWidth_ = offset;
    // The image is the engine's record, byte for byte, for every field
    // stored as it is shown: one copy of the record instead of one per field.
    anchorNode_ = -1;
    unlikeNodes_.clear();
    const char* base = nullptr;
    bool contiguous = true;
    for (const TDSFieldNode& node : nodes_) {
        const char* p = node.BlobSlot >= 0 || node.DbfType == 'I' ? nullptr : f4ptr(node.Handle);
        if (!p) {
            unlikeNodes_.push_back(node.FieldNo - 1);
            continue;
        }
        // The first usable field fixes where the record would have to begin, its pointer minus its
        // offset. Each later one must lead to the same place, or the offsets computed above do not
        // match the engine's record.
        if (!base) {
            base = p - node.Offset;
            anchorNode_ = node.FieldNo - 1;
        } else if (p - node.Offset != base) {
            contiguous = false;
        }
    }
    // A single mismatch rules out the block copy, and LoadBuffer then loads each field on its own.
    if (!contiguous) anchorNode_ = -1;
    if (nodes_.empty()) return;
    auto layout = std::make_shared<TFieldLayout>();
    unsigned len = 0;
    const char* bytes = d4layout(d, &len);
    // Without layout bytes nothing is kept and nameSlots_ stays null, so names are found by the
    // walk.
    if (!bytes || len == 0) return;
    layout->EngineLayout.assign(bytes, len);
    layout->Nodes = nodes_;
    // The handles of this open mean nothing to the next one, so the kept copy has none.
    for (TDSFieldNode& node : layout->Nodes) node.Handle = 0;
    layout->RecordWidth = recordWidth_;
    layout->BlobCount = blobCount_;
    layout->AnchorNode = anchorNode_;
    layout->UnlikeNodes = unlikeNodes_;
    layout->NameSlots = nameSlotsOf(nodes_);
    // Taken before the layout is moved into the store on the next line.
    nameSlots_ = layout->NameSlots;
    TFieldLayouts::Instance().Keep(std::move(layout));
}

void TCBDataSet::UpdateIndexDefs() {
    // Always lists anew, while IndexDefs lists on the first request after an open and then returns
    // what it has.
    indexDefs_.clear();
    indexDefsListed_ = true;
    if (!IsFileOpen()) return;
    for (const TCBDataSource::TTagInfo& tag : source_->TagList())
        indexDefs_.push_back(TIndexDef{tag.Name, tag.Expression, tag.Unique, tag.Descending});
}

const std::vector<TIndexDef>& TCBDataSet::IndexDefs() const {
    // Fills the list behind a const method at first use; Open clears the flag so that another
    // table's tags are not returned.
    if (!indexDefsListed_ && IsFileOpen()) {
        for (const TCBDataSource::TTagInfo& tag : source_->TagInfos())
            indexDefs_.push_back(TIndexDef{tag.Name, tag.Expression, tag.Unique, tag.Descending});
        indexDefsListed_ = true;
    }
    return indexDefs_;
}

// ---- Fetching ----

TCBDataSet::TGetResult TCBDataSet::GetRecord(int Mode) {
    // The top positions a source that is not positioned yet (a query).
    if (Mode == 2) source_->GoTop();
    // An empty table or a source without a position answers with end of file in each mode, moving
    // backward included.
    if (d4recCount(source_->DataHandle()) <= 0 || !source_->IsPositioned()) return TGetResult::grEOF;
    // A record the engine cannot read is an error, never the end of the file.
    const CODE4 c4 = source_->EngineHandle();
    // An error that already stood before this call is not blamed on the read. One that arises
    // during it is reported once and reset to 0, so that it does not stick to later calls.
    const bool erredBefore = code4errorCode(c4, -5) < 0;
    const auto readFailed = [&] {
        if (erredBefore || code4errorCode(c4, -5) >= 0) return false;
        code4errorCode(c4, 0);
        return true;
    };
    // The row the source stands on, already read (the open's top).
    if (Mode == 3) return source_->Eof() ? TGetResult::grEOF : TGetResult::grOK;
    if (Mode == 0) {
        source_->Skip(0);
        if (readFailed()) return TGetResult::grError;
        return source_->ValidRecord() ? TGetResult::grOK : TGetResult::grError;
    }
    if (Mode > 0) {
        // Before the first row the next one is the top, so GoTop takes the place of a step.
        if (Mode == 1 && source_->BOF())
            source_->GoTop();
        else if (Mode == 1)
            source_->Skip(1);
        if (readFailed()) return TGetResult::grError;
        return source_->Eof() ? TGetResult::grEOF : TGetResult::grOK;
    }
    source_->Skip(-1);
    if (readFailed()) return TGetResult::grError;
    return source_->BOF() ? TGetResult::grBOF : TGetResult::grOK;
}

bool TCBDataSet::FetchAccepted(int Mode) {
    // After a rejected row the search goes on in the same direction: -1 stays -1, while the
    // starting modes 2 and 3 continue as 1, since repeating them would fetch the same row for
    // ever.
    for (;; Mode = Mode >= 2 ? 1 : Mode) {
        const TGetResult result = GetRecord(Mode);
        // Moving fetches check their result; the current record's does not.
        if (result == TGetResult::grError && Mode != 0) throw ECBDataSetError("No Records");
        if (result != TGetResult::grOK) return false;
        if (!filtered_ || !OnFilterRecord) {
            LoadBuffer();
            return true;
        }
        // The filter handler reads the candidate through the buffer.
        TCBRecordBuffer keep = buf_;
        LoadBuffer();
        bool accept = true;
        const TDataSetState was = state_;
        // In this state the field setters are allowed and WriteField does not fire OnFieldChange.
        state_ = TDataSetState::dsFilter;
        try {
            OnFilterRecord(*this, accept);
        } catch (...) {
            state_ = was;
            buf_ = std::move(keep);
            throw;
        }
        state_ = was;
        if (accept) return true;
        buf_ = std::move(keep);
        // The current row has no neighbour to try in mode 0, so a rejection ends the search.
        if (Mode == 0) return false;
    }
}

void TCBDataSet::LoadBuffer() {
    const DATA4 d = source_->DataHandle();
    buf_.Image.resize(recordWidth_);
    const char* record = anchorNode_ >= 0 ? f4ptr(HandleOf(nodes_[anchorNode_])) : nullptr;
    if (record) {
        // The engine's record from its deletion flag on.
        record -= nodes_[anchorNode_].Offset;
        // The flag is normalized: an asterisk stays and anything else becomes a blank.
        buf_.Image[0] = record[0] == '*' ? '*' : ' ';
        std::memcpy(&buf_.Image[1], record + 1, recordWidth_ - 1);
        for (int i : unlikeNodes_) LoadField(nodes_[i]);
    } else {
        buf_.Image[0] = d4deleted(d) ? '*' : ' ';
        for (const TDSFieldNode& n : nodes_) LoadField(n);
    }
    const std::int32_t bm = source_->BookMark();
    // Set before the calculated fields are worked out, since a handler that reads a memo moves the
    // source by this number. A number that is not positive becomes -1, meaning no stored row.
    buf_.BookMark = bm > 0 ? bm : -1;
    // Clears the marks before CalcFields runs; otherwise MemoText would hand the handler a slot of
    // the previous record.
    ClearChanged();
    modified_ = false;
    CalcFields();
}

// One field's image as f4str gives it: a memo's slot is blank; an I field's
// text, shorter than its width, is not read past its end.
FIELD4 TCBDataSet::HandleOf(const TDSFieldNode& n) const {
    // Looked up by field number at first use and remembered in the node. Nodes from a kept layout
    // start without a handle, so an open pays only for the fields that are used.
    if (!n.Handle) n.Handle = d4fieldJ(source_->DataHandle(), n.FieldNo);
    return n.Handle;
}

const std::vector<TDSFieldNode>& TCBDataSet::Fields() const {
    if (!handlesResolved_ && source_ && source_->IsOpen()) {
        const DATA4 d = source_->DataHandle();
        // A caller that wants all fields gets the missing handles through one engine call instead
        // of one per node. Numbers beyond what the engine returned are left at 0.
        std::vector<FIELD4> handles(static_cast<std::size_t>(std::max(d4numFields(d), 0)), 0);
        const int got = d4fieldHandles(d, handles.data(), static_cast<int>(handles.size()));
        for (const TDSFieldNode& n : nodes_)
            if (!n.Handle && n.FieldNo >= 1 && n.FieldNo <= got) n.Handle = handles[static_cast<std::size_t>(n.FieldNo - 1)];
        handlesResolved_ = true;
    }
    return nodes_;
}

void TCBDataSet::LoadField(const TDSFieldNode& n) {
    char* to = &buf_.Image[n.Offset];
    const char* s = n.BlobSlot >= 0 ? nullptr : f4str(HandleOf(n));
    if (!s) {
        std::memset(to, ' ', n.Width);
        return;
    }
    const std::size_t len = n.DbfType == 'I' ? strnlen(s, n.Width) : static_cast<std::size_t>(n.Width);
    std::memcpy(to, s, len);
    std::memset(to + len, '\0', n.Width - len);
}

void TCBDataSet::ClearChanged() {
    // Only marks and memo slots are emptied; the image stays, since after a save it still shows
    // the record.
    std::fill(buf_.Changed.begin(), buf_.Changed.end(), 0);
    for (std::string& s : buf_.MemoSlots) s.clear();
}

void TCBDataSet::CalcFields() {
    if (calcNames_.empty()) return;
    // Values of the previous record go first, so a field the handler does not set reads as empty
    // and not as stale.
    std::fill(buf_.Calc.begin(), buf_.Calc.end(), std::nullopt);
    if (!OnCalcFields) return;
    const TDataSetState was = state_;
    // The state allows SetCalcValue inside the handler; it is put back on both ways out.
    state_ = TDataSetState::dsCalcFields;
    try {
        OnCalcFields(*this);
    } catch (...) {
        state_ = was;
        throw;
    }
    state_ = was;
}

void TCBDataSet::InternalSetToRecord() {
    // Without a current record the source stays where it is.
    if (!hasRecord_ || !source_->IsOpen()) return;
    const std::int32_t bm = buf_.BookMark;
    // A buffer without a row number is placed before the top, so that a step forward reaches the
    // first row.
    if (bm == -1) {
        source_->GoTop();
        source_->Skip(-1);
        return;
    }
    // A source at the end has no record number, so never the buffer's.
    if (source_->BookMark() != bm || source_->BOF()) source_->GoBookMark(bm);
}

void TCBDataSet::ResyncFromSource() {
    // Settles the dataset on a row after the source was moved or changed. An empty or unpositioned
    // source leaves no record and sets both end flags.
    if (d4recCount(source_->DataHandle()) <= 0 || !source_->IsPositioned()) {
        hasRecord_ = false;
        bof_ = eof_ = true;
        return;
    }
    // With no filter in force a valid row is taken where the source stands, without a move.
    if (!source_->Eof() && source_->ValidRecord() && (!filtered_ || !OnFilterRecord)) {
        LoadBuffer();
        hasRecord_ = true;
        bof_ = eof_ = false;
        return;
    }
    // Otherwise the next acceptable row is taken, and if none follows, the nearest one before. In
    // that second case eof_ is set, since nothing comes after the row.
    if (!source_->Eof() && FetchAccepted(1)) {
        hasRecord_ = true;
        bof_ = eof_ = false;
        return;
    }
    if (FetchAccepted(-1)) {
        hasRecord_ = true;
        bof_ = false;
        eof_ = true;
        return;
    }
    hasRecord_ = false;
    bof_ = eof_ = true;
}

// ---- Navigation ----

void TCBDataSet::InternalLast() {
    // Goes one past the last row so that the backward fetch in Last steps onto it. With five rows
    // the source goes to 5, past the end and back to 5, where the filter gets its say.
    source_->GoBottom();
    source_->Skip(1);
}

void TCBDataSet::First() {
    CheckBrowseMode();
    Fire(BeforeScroll);
    hasRecord_ = FetchAccepted(2);
    // Set although a record is on hand: the flag says that nothing comes before it. With no
    // acceptable row both flags are set.
    bof_ = true;
    eof_ = !hasRecord_;
    Fire(AfterScroll);
}

void TCBDataSet::Last() {
    CheckBrowseMode();
    Fire(BeforeScroll);
    InternalLast();
    hasRecord_ = FetchAccepted(-1);
    eof_ = true;
    bof_ = !hasRecord_;
    Fire(AfterScroll);
}

int TCBDataSet::MoveBy(int Distance) {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    // Counts the rows really passed, with the sign of the direction. MoveBy(5) with two rows left
    // returns 2, sets eof_ and leaves the last row in the buffer; backward, the count runs below
    // zero.
    int moved = 0;
    if (Distance > 0 && !eof_) {
        bof_ = false;
        while (moved < Distance) {
            // Each step starts from the buffer's row, because a handler or a failed fetch may have
            // left the source elsewhere.
            InternalSetToRecord();
            if (!FetchAccepted(1)) {
                eof_ = true;
                break;
            }
            hasRecord_ = true;
            ++moved;
        }
    } else if (Distance < 0 && !bof_) {
        eof_ = false;
        while (moved > Distance) {
            InternalSetToRecord();
            if (!hasRecord_) break;
            if (!FetchAccepted(-1)) {
                bof_ = true;
                break;
            }
            --moved;
        }
        if (!hasRecord_) bof_ = eof_ = true;
    }
    Fire(AfterScroll);
    return moved;
}

void TCBDataSet::GoTop() {
    CheckActive();
    CheckBrowseMode();
    ScrollWith([&] { source_->GoTop(); });
    bof_ = true;
}

void TCBDataSet::GoBottom() {
    CheckActive();
    CheckBrowseMode();
    ScrollWith([&] { source_->GoBottom(); });
    eof_ = true;
}

void TCBDataSet::GoToRecNo(std::int32_t RecNo) {
    CheckActive();
    CheckBrowseMode();
    // Going to the row already shown does nothing and fires no scroll events.
    if (hasRecord_ && RecNo == buf_.BookMark) return;
    ScrollWith([&] { source_->GoBookMark(RecNo); });
}

void TCBDataSet::GotoBookmark(std::int32_t BookMark) {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeScroll);
    // A bookmark of -1 names no row and is taken as the first acceptable one, the reason why
    // BookmarkValid lets it pass.
    if (BookMark == -1) {
        hasRecord_ = FetchAccepted(2);
        bof_ = true;
        eof_ = !hasRecord_;
    } else {
        source_->GoBookMark(BookMark);
        ResyncFromSource();
    }
    Fire(AfterScroll);
}

void TCBDataSet::Refresh() {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeRefresh);
    d4refresh(source_->DataHandle());
    // Keeps the place: the source goes back to the buffer's row and the dataset settles there.
    // RefreshAtFirst skips this and goes to the top.
    InternalSetToRecord();
    ResyncFromSource();
    Fire(AfterRefresh);
}

void TCBDataSet::RefreshAtFirst() {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeRefresh);
    d4refresh(source_->DataHandle());
    Fire(AfterRefresh);
    First();
}

bool TCBDataSet::Locate(const std::string&, const std::string&) {
    CheckBrowseMode();
    return false;
}

bool TCBDataSet::FindFirst() {
    First();
    return !Eof();
}

bool TCBDataSet::FindNext() {
    Next();
    return !Eof();
}

bool TCBDataSet::FindLast() {
    Last();
    return !Bof();
}

bool TCBDataSet::FindPrior() {
    Prior();
    return !Bof();
}

int TCBDataSet::Translate(const std::string& Src, std::string& Dest, bool ToOem) {
    Dest = ToOem ? AnsiToOemText(Src) : OemToAnsiText(Src);
    return static_cast<int>(Dest.size());
}

void TCBDataSet::SetRecNo(std::int32_t Value) { GoToRecNo(Value); }

bool TCBDataSet::BookmarkValid(std::int32_t BookMark) { return Active() && BookMark >= -1; }

int TCBDataSet::CompareBookmarks(const std::int32_t* A, const std::int32_t* B) {
    // A missing bookmark sorts before a present one, and two missing ones are equal.
    if (!A && !B) return 0;
    if (!A) return -1;
    if (!B) return 1;
    return *A < *B ? -1 : (*A > *B ? 1 : 0);
}

std::int32_t TCBDataSet::RecordCount() {
    CheckActive();
    // The engine's count for the table; the filter handler plays no part in it.
    return static_cast<std::int32_t>(d4recCountDo(source_->DataHandle()));
}

std::int32_t TCBDataSet::RecNo() const {
    // A row being inserted has no number yet and gives -1, while an empty dataset gives 0.
    if (!Active() || state_ == TDataSetState::dsInsert) return -1;
    if (!hasRecord_) return 0;
    return buf_.BookMark;
}

bool TCBDataSet::IsFirstInFile() {
    if (!source_->IsPositioned()) return true;
    // The question goes to the source, so it is first moved to the row the buffer shows. A source
    // without a position counts as being at both ends.
    InternalSetToRecord();
    return source_->FirstInFile();
}

bool TCBDataSet::IsLastInFile() {
    if (!source_->IsPositioned()) return true;
    InternalSetToRecord();
    return source_->LastInFile();
}

bool TCBDataSet::IsValidRecord() {
    if (!IsFileOpen()) return false;
    InternalSetToRecord();
    return source_->ValidRecord();
}

void TCBDataSet::GetState(TCBDSetState& State) {
    State = TCBDSetState{};
    if (!Active()) return;
    State.BOF = bof_;
    // The row number is stored as decimal text, the form in which SetState compares it and reads
    // it back.
    State.BookMark = std::to_string(buf_.BookMark);
}

bool TCBDataSet::SetState(const TCBDSetState& State) {
    if (!Active()) return false;
    if (State.BOF) {
        // The result tells whether the place changed: a dataset already at its start goes through
        // First again but answers false.
        const bool was = bof_;
        First();
        return !was;
    }
    if (State.BookMark == std::to_string(buf_.BookMark)) return false;
    GotoBookmark(static_cast<std::int32_t>(std::strtol(State.BookMark.c_str(), nullptr, 10)));
    return true;
}

// ---- Records ----

void TCBDataSet::CheckBrowseMode() {
    // Changed data is posted and untouched data is cancelled, so an insert that nobody filled in
    // leaves no empty row. When the post throws, the caller's move does not take place.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TCBDataSet::Edit() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    // With no record to change, an edit becomes an insert.
    if (!hasRecord_) {
        Insert();
        return;
    }
    if (!CanModify()) throw ECBDataSetError("Cannot modify a read-only dataset");
    Fire(BeforeEdit);
    // Must come before the lock, which applies to the row the source stands on.
    InternalSetToRecord();
    // A lock already held, on this record or on the whole file, is enough. The flag notes that
    // this dataset has to release the one taken here.
    if (LockingMethod == TDSLockingMethod::lmLockOnEdit && !lockedByDataSet_ && !source_->FileLocked()) {
        if (!source_->RecordLock()) throw ECBDataSetError(GetCBMessageText(2));
        lockedByDataSet_ = true;
    }
    // The edit starts from the file's current contents.
    if (GetRecord(0) == TGetResult::grOK) LoadBuffer();
    state_ = TDataSetState::dsEdit;
    modified_ = false;
    Fire(AfterEdit);
}

void TCBDataSet::EnterEdit() {
    // For callers that hold the record lock already: with the flag set, Edit takes no second lock,
    // and Post or Cancel releases the one held.
    lockedByDataSet_ = true;
    Edit();
}

bool TCBDataSet::LockAndEdit() {
    CheckActive();
    InternalSetToRecord();
    // A lock that cannot be had is reported as false, where Edit throws.
    if (!source_->RecordLock()) return false;
    EnterEdit();
    return true;
}

void TCBDataSet::PostAndUnlock() {
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        Post();
        // The post has released a record lock by itself but leaves a file lock in place, so that
        // one is released here.
        if (source_->FileLocked()) source_->Unlock();
    } else if (IsFileOpen()) {
        source_->Unlock();
        lockedByDataSet_ = false;
    }
}

void TCBDataSet::DoBeforeInsert() { Fire(BeforeInsert); }
void TCBDataSet::DoBeforePost() { Fire(BeforePost); }

void TCBDataSet::Insert() {
    CheckActive();
    CheckBrowseMode();
    if (!CanModify()) throw ECBDataSetError("Cannot modify a read-only dataset");
    // An EAbort from the handler calls the insert off quietly, before anything has changed; other
    // exceptions go to the caller.
    try {
        DoBeforeInsert();
    } catch (const EAbort&) {
        return;
    }
    // The place, the buffer and the record flag are kept for Cancel, before InitRecord blanks the
    // buffer.
    GetState(insertState_);
    Fire(BeforeScroll);
    saved_ = buf_;
    savedHasRecord_ = hasRecord_;
    InitRecord();
    state_ = TDataSetState::dsInsert;
    try {
        Fire(OnNewRecord);
    } catch (...) {
        buf_ = saved_;
        state_ = TDataSetState::dsBrowse;
        throw;
    }
    // Reset after OnNewRecord, so that values the handler fills in do not count as input: leaving
    // such a record untouched cancels it.
    modified_ = false;
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TCBDataSet::InitRecord() {
    buf_.Image.assign(recordWidth_, ' ');
    buf_.MemoSlots.assign(blobCount_, std::string());
    // Each field is marked, so the post writes all of them, blanks included, and memos are read
    // from their empty slots and not from the row the source stands on.
    std::fill(buf_.Changed.begin(), buf_.Changed.end(), 1);
    buf_.BookMark = -1;
    CalcFields();
}

void TCBDataSet::Post() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    // Noted now, because the state is back to browsing by the time the closing events need to
    // know.
    const bool inserting = state_ == TDataSetState::dsInsert;
    if (inserting) {
        DoBeforePostAppend();
        Fire(BeforeScroll);
    }
    DoBeforePost();
    // When this throws, the state is still edit or insert, and the buffer keeps what was entered
    // for another try.
    StoreRecord(inserting);
    state_ = TDataSetState::dsBrowse;
    InternalSetToRecord();
    if (hasRecord_ || inserting) {
        hasRecord_ = true;
        // The stored row is read back, so the buffer shows what the file holds after the write.
        if (GetRecord(0) == TGetResult::grOK) LoadBuffer();
        bof_ = eof_ = false;
    }
    Fire(AfterPost);
    if (inserting) Fire(AfterScroll);
}

void TCBDataSet::StoreRecord(bool Append) {
    bool tookLock = false;
    if (Append) {
        source_->AppendStart();
    } else {
        InternalSetToRecord();
        // Takes the lock if the edit began without one. tookLock notes this, so a failure releases
        // only the lock taken here, and an edit that held its own keeps it.
        if (!lockedByDataSet_ && !source_->FileLocked()) {
            if (!source_->RecordLock()) throw ECBDataSetError(GetCBMessageText(8));
            lockedByDataSet_ = true;
            tookLock = true;
        }
    }
    try {
        bool any = false;
        for (const TDSFieldNode& n : nodes_) {
            // Unmarked fields are skipped and keep what the engine's record holds.
            if (!buf_.Changed[n.FieldNo - 1]) continue;
            if (n.BlobSlot >= 0) {
                const std::string& text = buf_.MemoSlots[n.BlobSlot];
                if (f4memoAssignN(HandleOf(n), text.data(), static_cast<unsigned>(text.size())) != 0)
                    throw ECBDataSetError("Could not replace BLOB data.");
            } else {
                f4assignN(HandleOf(n), buf_.Image.data() + n.Offset, static_cast<unsigned>(n.Width));
            }
            any = true;
        }
        if (any) d4changed(source_->DataHandle(), 1);
        // The checks run after the fields are assigned, since the constraint expressions are
        // evaluated by the engine on its own record. A failed check is undone below by
        // AbandonEdits.
        CheckRequiredFields();
        Fire(OnValidateRecord);
        CheckConstraints();
        if (Append) {
            if (!source_->AppendEnd()) throw ECBDataSetError(GetCBMessageText(8));
            // The new row has its number only now; Post uses it to find the row again.
            buf_.BookMark = source_->BookMark();
            hasRecord_ = true;
        } else if (source_->FileLocked()) {
            // Under a file lock the record is written out but the lock stays; otherwise releasing
            // the record lock ends the edit.
            source_->FlushRecord();
        } else {
            source_->Unlock();
            lockedByDataSet_ = false;
        }
    } catch (...) {
        // Held on to, because the cleanup calls may throw errors of their own.
        std::exception_ptr failure = std::current_exception();
        try {
            // The changes are dropped before the unlock, so that none of them are pending when the
            // lock goes.
            source_->AbandonEdits();
        } catch (...) {
            // The first failure is the one to report.
        }
        if (tookLock) {
            try {
                source_->Unlock();
            } catch (...) {
            }
            lockedByDataSet_ = false;
        }
        // Sorts the failure: a duplicate key becomes the dataset's own type, database errors and
        // aborts pass unchanged, and other standard exceptions are wrapped with their text.
        try {
            std::rethrow_exception(failure);
        } catch (const ECBUniqueTagViolation&) {
            throw ECBDSUniqueTagViolation();
        } catch (const EDatabaseError&) {
            throw;
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            throw ECBDataSetError(e.what());
        }
    }
    ClearChanged();
    modified_ = false;
}

void TCBDataSet::CheckRequiredFields() {
    for (const TDSFieldNode& n : nodes_) {
        // Read-only fields and the types B and G are exempt from the check; an M memo is not.
        if (!n.Required || n.ReadOnly || n.DbfType == 'B' || n.DbfType == 'G') continue;
        if (IsFieldEmpty(n)) throw EDatabaseError("Field '" + n.Name + "' must have a value");
    }
}

void TCBDataSet::CheckConstraints() {
    namespace ec = engine_calls;
    for (const TCheckConstraint& c : Constraints) {
        if (c.CustomConstraint.empty()) continue;
        const auto e = ec::ExprParse(source_->DataHandle(), c.CustomConstraint.c_str());
        if (!e) {
            // The engine keeps the parse error, so it is reset before the exception leaves.
            code4errorCode(source_->EngineHandle(), 0);
            throw ECBDataSetError("Could not parse constraint expression.");
        }
        const int type = ec::ExprType(e);
        const int result = type == 'L' ? ec::ExprTrue(e) : -1;
        // Freed before either of the throws below, so no path leaks the expression. A result of 0
        // is a false condition and a negative one a failure, and both refuse the record.
        ec::ExprFree(e);
        if (type != 'L') throw ECBDataSetError("Constraint expression is not a boolean type.");
        if (result <= 0) throw ECBDataSetError(c.ErrorMessage);
    }
}

bool TCBDataSet::IsFieldEmpty(const TDSFieldNode& n) {
    switch (n.DbfType) {
        case 'B':
        case 'G': return MemoText(n).empty();
        case 'C': return TrimBlanks(RawText(n)).empty();
        case 'D': return DateFromYYYYMMDD(RawText(n)) == 0;
        case 'F':
        case 'N': return NumberFromDbfText(RawText(n)) == 0;
        case 'L': return !trueChar(buf_.Image[n.Offset]);
        case 'M': {
            // Line breaks, form feeds, zero bytes and blanks alone do not make a memo filled.
            const std::string t = MemoText(n);
            return std::all_of(t.begin(), t.end(), [](char c) {
                return c == '\0' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
            });
        }
        default: return false;
    }
}

void TCBDataSet::Cancel() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit) {
        Fire(BeforeCancel);
        InternalSetToRecord();
        source_->AbandonEdits();
        if (lockedByDataSet_) {
            source_->Unlock();
            lockedByDataSet_ = false;
        }
        state_ = TDataSetState::dsBrowse;
        // Loads the row from the source again, which overwrites the edited image and drops the
        // marks and memo slots.
        ResyncFromSource();
        Fire(AfterCancel);
    } else if (state_ == TDataSetState::dsInsert) {
        Fire(BeforeCancel);
        Fire(BeforeScroll);
        if (lockedByDataSet_) {
            source_->Unlock();
            lockedByDataSet_ = false;
        }
        // Nothing has been appended yet, so putting the buffer back undoes the insert.
        buf_ = saved_;
        hasRecord_ = savedHasRecord_;
        state_ = TDataSetState::dsBrowse;
        modified_ = false;
        Fire(AfterCancel);
        Fire(AfterScroll);
        // The restored buffer normally has the remembered row number already, so this moves only
        // when the insert began at the start, which goes through First.
        SetState(insertState_);
    }
}

void TCBDataSet::Delete() {
    CheckActive();
    // A record being inserted is not in the file yet, so deleting it is the same as cancelling.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (!hasRecord_) throw ECBDataSetError("Cannot perform this operation on an empty dataset");
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    InternalSetToRecord();
    if (!source_->RecordLock()) throw ECBDataSetError("Could not delete record.");
    source_->Delete();
    source_->Unlock();
    lockedByDataSet_ = false;
    state_ = TDataSetState::dsBrowse;
    // With the row deleted, the dataset settles on a neighbour, or ends up empty if none is left.
    ResyncFromSource();
    Fire(AfterDelete);
    Fire(AfterScroll);
}

// ---- Fields ----

const TDSFieldNode& TCBDataSet::NodeOrRaise(const std::string& Name) const {
    // Three ways in turn: spellings asked for before, the hash slots, then a walk over the nodes.
    // The first compares eight bytes as one word and then the rest; the length is compared too,
    // because short names are padded with zeros.
    const std::uint64_t head = headOf(Name);
    for (const TAskedName& asked : askedNames_)
        if (asked.Head == head && asked.Name.size() == Name.size() &&
            (Name.size() <= 8 || std::memcmp(asked.Name.data() + 8, Name.data() + 8, Name.size() - 8) == 0))
            return nodes_[static_cast<std::size_t>(asked.Node)];
    // A name the slots find is the first node strcasecmp matches, confirmed
    // by it; anything else goes the walk.
    if (nameSlots_)
        if (const int i = slotOf(*nameSlots_, nodes_, Name);
            i >= 0 && strcasecmp(nodes_[static_cast<std::size_t>(i)].Name.c_str(), Name.c_str()) == 0) {
            // At most 64 spellings are remembered; further ones still resolve through the slots or
            // the walk.
            if (askedNames_.size() < 64) askedNames_.push_back({head, Name, i});
            return nodes_[static_cast<std::size_t>(i)];
        }
    for (const TDSFieldNode& n : nodes_)
        if (strcasecmp(n.Name.c_str(), Name.c_str()) == 0) {
            if (askedNames_.size() < 64) askedNames_.push_back({head, Name, n.FieldNo - 1});
            return n;
        }
    throw ECBDataSetError("Field: " + Name + " not found.");
}

const TDSFieldNode& TCBDataSet::FieldByName(const std::string& Name) const {
    CheckActive();
    return NodeOrRaise(Name);
}

void TCBDataSet::SetRequired(const std::string& Name, bool Required) {
    // The flag sits in this dataset's copy of the node, not in the kept layout, so it holds only
    // until the dataset is closed.
    const_cast<TDSFieldNode&>(FieldByName(Name)).Required = Required;
}

std::string TCBDataSet::MemoText(const TDSFieldNode& n) {
    // A changed memo comes from its slot; an unchanged one is read from the file only when asked
    // for, which first takes the source to the buffer's row.
    if (buf_.Changed[n.FieldNo - 1]) return buf_.MemoSlots[n.BlobSlot];
    if (!hasRecord_) return std::string();
    InternalSetToRecord();
    const FIELD4 f = HandleOf(n);
    const char* text = f4memoStr(f);
    // Built with the stored length, so zero bytes inside the memo survive.
    return text ? std::string(text, f4memoLen(f)) : std::string();
}

void TCBDataSet::FieldAsStringRaw(const std::string& Name, std::string& Value) {
    const TDSFieldNode& n = FieldByName(Name);
    if (n.BlobSlot >= 0)
        Value = MemoText(n);
    else
        Value.assign(RawView(n));
}

std::string TCBDataSet::FieldAsStringRaw(const std::string& Name) {
    std::string v;
    FieldAsStringRaw(Name, v);
    return v;
}

std::string TCBDataSet::FieldAsString(const std::string& Name) {
    const TDSFieldNode& n = FieldByName(Name);
    // Only trailing blanks go, so a right-aligned number keeps the blanks in front of it.
    return n.BlobSlot >= 0 ? TrimTrailingBlanks(MemoText(n)) : TrimTrailingBlanks(RawView(n));
}

char TCBDataSet::FieldAsChar(const std::string& Name) {
    const std::string v = FieldAsStringRaw(Name);
    return v.empty() ? ' ' : v[0];
}

double TCBDataSet::FieldAsFloat(const std::string& Name) {
    const std::string v = FieldAsStringRaw(Name);
    // Text that is not a number reads as 0 here, whereas GetAsFloat throws on it.
    return IsNumericText(TrimBlanks(v)) ? NumberFromDbfText(v) : 0.0;
}

std::int32_t TCBDataSet::FieldAsInteger(const std::string& Name) {
    // Cuts toward zero: 3.7 gives 3 and -3.7 gives -3.
    return static_cast<std::int32_t>(std::trunc(FieldAsFloat(Name)));
}

platform::delphi::TDateTime TCBDataSet::FieldAsDate(const std::string& Name) {
    return DateFromYYYYMMDD(FieldAsStringRaw(Name));
}

bool TCBDataSet::FieldAsBoolean(const std::string& Name) {
    const std::string v = FieldAsStringRaw(Name);
    return !v.empty() && trueChar(v[0]);
}

int TCBDataSet::FieldLength(const std::string& Name) {
    const TDSFieldNode& n = FieldByName(Name);
    return n.BlobSlot >= 0 ? static_cast<int>(MemoText(n).size()) : n.Width;
}

bool TCBDataSet::TagExists(const std::string& Name) {
    CheckActive();
    return source_->TagExists(Name);
}

FIELD4 TCBDataSet::GetFieldHandle(const std::string& Name) { return HandleOf(FieldByName(Name)); }

std::optional<std::string> TCBDataSet::GetAsString(const std::string& Name) {
    const TDSFieldNode& n = FieldByName(Name);
    // No value without a current record, except during an insert, when the buffer holds the new
    // one. The other optional getters follow the same rule.
    if (!hasRecord_ && state_ != TDataSetState::dsInsert) return std::nullopt;
    switch (n.DataType) {
        case TFieldType::ftString: return TrimTrailingBlanks(RawText(n));
        case TFieldType::ftMemo:
        case TFieldType::ftBlob: return MemoText(n);
        case TFieldType::ftBoolean: {
            auto b = GetAsBoolean(Name);
            if (!b) return std::nullopt;
            return std::string(*b ? "True" : "False");
        }
        case TFieldType::ftDate: {
            auto d = GetAsDate(Name);
            if (!d) return std::nullopt;
            return DateToDisplay(*d);
        }
        default: {
            const std::string t = TrimBlanks(RawText(n));
            // A blank number is no value, or "0" when defaults are provided; otherwise the stored
            // digits are returned as they are, without reformatting.
            if (t.empty() && !ProvidesDefaults()) return std::nullopt;
            return t.empty() ? std::string("0") : t;
        }
    }
}

std::optional<double> TCBDataSet::GetAsFloat(const std::string& Name) {
    const TDSFieldNode& n = FieldByName(Name);
    if (!hasRecord_ && state_ != TDataSetState::dsInsert) return std::nullopt;
    const std::string raw = RawText(n);
    const std::string t = TrimTrailingBlanks(raw);
    const std::string all = TrimBlanks(raw);
    if (all.empty()) {
        if (!ProvidesDefaults()) return std::nullopt;
        return 0.0;
    }
    if (!IsNumericText(all)) throw ECBDataSetError("Database corruption detected.");
    return NumberFromDbfText(t);
}

std::optional<std::int32_t> TCBDataSet::GetAsInteger(const std::string& Name) {
    auto f = GetAsFloat(Name);
    if (!f) return std::nullopt;
    return static_cast<std::int32_t>(std::trunc(*f));
}

std::optional<bool> TCBDataSet::GetAsBoolean(const std::string& Name) {
    const TDSFieldNode& n = FieldByName(Name);
    if (!hasRecord_ && state_ != TDataSetState::dsInsert) return std::nullopt;
    const std::string raw = RawText(n);
    // A blank logical field differs from false only when defaults are off; with them on it reads
    // as false.
    if (raw == " " && !ProvidesDefaults()) return std::nullopt;
    return !raw.empty() && trueChar(raw[0]);
}

std::optional<platform::delphi::TDateTime> TCBDataSet::GetAsDate(const std::string& Name) {
    const TDSFieldNode& n = FieldByName(Name);
    if (!hasRecord_ && state_ != TDataSetState::dsInsert) return std::nullopt;
    const platform::delphi::TDateTime d = DateFromYYYYMMDD(RawText(n));
    // A date of 0 means there is none, and this holds whether or not defaults are provided.
    if (d == 0) return std::nullopt;
    return d;
}

void TCBDataSet::CheckEditState() const {
    // Besides editing and inserting, the states in which handlers run may write as well, so a
    // filter or calculation handler can set fields.
    switch (state_) {
        case TDataSetState::dsEdit:
        case TDataSetState::dsInsert:
        case TDataSetState::dsSetKey:
        case TDataSetState::dsCalcFields:
        case TDataSetState::dsFilter:
        case TDataSetState::dsNewValue:
        case TDataSetState::dsInternalCalc: return;
        default: throw ECBDataSetError(Name + " is not in an edit/appending state.");
    }
}

void TCBDataSet::WriteField(const TDSFieldNode& n, const std::string& stored) {
    // The handler runs before the image changes, so by throwing it can refuse the value and leave
    // the old one in place.
    if (OnFieldValidate) OnFieldValidate(*this, n);
    // Copies exactly the field's width, so callers must pass at least that many bytes; they pad
    // for this reason.
    std::memcpy(&buf_.Image[n.Offset], stored.data(), n.Width);
    buf_.Changed[n.FieldNo - 1] = 1;
    modified_ = true;
    if (state_ != TDataSetState::dsCalcFields && state_ != TDataSetState::dsFilter &&
        state_ != TDataSetState::dsNewValue && OnFieldChange)
        OnFieldChange(*this, n);
}

void TCBDataSet::SetAsString(const std::string& Name, const std::optional<std::string>& Value) {
    const TDSFieldNode& n = FieldByName(Name);
    CheckEditState();
    if (n.DbfType != 'C') throw ECBDataSetError(n.Name + " is not a character field.");
    WriteField(n, Value ? PadRight(*Value, n.Width) : Spaces(n.Width));
}

namespace {
std::string numberImage(const TDSFieldNode& n, std::optional<double> v) {
    // No value is stored as blanks, which keeps it apart from a stored 0.
    if (!v) return Spaces(n.Width);
    std::string s = FloatToField(n.Width, n.Decimals, *v);
    // A value wider than the field would run into its neighbour.
    if (static_cast<int>(s.size()) > n.Width)
        throw ECBDataSetError("Value out of range for field " + n.Name + ".");
    return s;
}
}  // namespace

void TCBDataSet::SetAsFloat(const std::string& Name, std::optional<double> Value) {
    const TDSFieldNode& n = FieldByName(Name);
    CheckEditState();
    if (n.DbfType != 'F' && n.DbfType != 'I' && n.DbfType != 'N')
        throw ECBDataSetError(n.Name + " is not a numeric field.");
    WriteField(n, numberImage(n, Value));
}

void TCBDataSet::SetAsInteger(const std::string& Name, std::optional<std::int32_t> Value) {
    const TDSFieldNode& n = FieldByName(Name);
    CheckEditState();
    if (n.DbfType != 'I' && n.DbfType != 'N') throw ECBDataSetError(n.Name + " is not a numeric field.");
    WriteField(n, numberImage(n, Value ? std::optional<double>(*Value) : std::nullopt));
}

void TCBDataSet::SetAsBoolean(const std::string& Name, std::optional<bool> Value) {
    const TDSFieldNode& n = FieldByName(Name);
    CheckEditState();
    if (n.DbfType != 'L') throw ECBDataSetError(n.Name + " is not a logical field.");
    // A missing value is stored as a blank, so it can be told apart from an F later.
    WriteField(n, PadRight(Value ? (*Value ? "T" : "F") : " ", n.Width));
}

void TCBDataSet::SetAsDate(const std::string& Name, std::optional<platform::delphi::TDateTime> Value) {
    const TDSFieldNode& n = FieldByName(Name);
    CheckEditState();
    if (n.DbfType != 'D') throw ECBDataSetError(n.Name + " is not a date field.");
    // A date of 0 is written as blanks, just like a missing value.
    WriteField(n, PadRight(Value && *Value != 0 ? DateToDbf(*Value) : Spaces(8), n.Width));
}

void TCBDataSet::SetAsText(const std::string& Name, const std::string& Value) {
    const TDSFieldNode& n = FieldByName(Name);
    // The trimmed text serves numbers, logicals and dates, where blank input clears the field.
    // Character and memo fields take the text as given.
    const std::string t = TrimBlanks(Value);
    switch (n.DataType) {
        case TFieldType::ftString: SetAsString(Name, Value); return;
        case TFieldType::ftFloat:
        case TFieldType::ftInteger:
            SetAsFloat(Name, t.empty() ? std::nullopt : std::optional<double>(NumberFromText(t)));
            return;
        case TFieldType::ftBoolean:
            SetAsBoolean(Name, t.empty() ? std::nullopt : std::optional<bool>(trueChar(t[0])));
            return;
        case TFieldType::ftDate:
            SetAsDate(Name, t.empty() ? std::nullopt : std::optional<platform::delphi::TDateTime>(DateFromDisplay(t)));
            return;
        case TFieldType::ftMemo:
        case TFieldType::ftBlob:
            // Checked here because SetMemoText does not look at the state itself.
            CheckEditState();
            SetMemoText(n, Value);
            return;
        default: throw ECBDataSetError(n.Name + " is not a character field.");
    }
}

void TCBDataSet::SetMemoText(const TDSFieldNode& n, const std::string& text) {
    // Read before the mark is set, since MemoText looks at the slot instead of the file from then
    // on.
    std::string previous = MemoText(n);
    const bool wasChanged = buf_.Changed[n.FieldNo - 1];
    buf_.MemoSlots[n.BlobSlot] = text;
    buf_.Changed[n.FieldNo - 1] = 1;
    try {
        // Here the handler sees the new text already in place, so a refusal has to put back both
        // the text and the mark.
        if (OnFieldValidate) OnFieldValidate(*this, n);
    } catch (...) {
        buf_.MemoSlots[n.BlobSlot] = std::move(previous);
        buf_.Changed[n.FieldNo - 1] = wasChanged;
        throw;
    }
    // OnFieldChange is not fired here; a blob stream does that once, when it is destroyed.
    modified_ = true;
}

// ---- Calculated fields ----

void TCBDataSet::AddCalcField(const std::string& Name) {
    // The buffer's calculated values get their number at open, so no field may be added after
    // that.
    if (Active()) throw ECBDataSetError("This property cannot be changed while the DataSet is Active.");
    calcNames_.push_back(Name);
}

std::optional<std::string> TCBDataSet::CalcValue(const std::string& Name) const {
    for (std::size_t i = 0; i < calcNames_.size(); ++i)
        if (strcasecmp(calcNames_[i].c_str(), Name.c_str()) == 0) return i < buf_.Calc.size() ? buf_.Calc[i] : std::nullopt;
    throw ECBDataSetError("Field: " + Name + " not found.");
}

void TCBDataSet::SetCalcValue(const std::string& Name, const std::optional<std::string>& Value) {
    CheckEditState();
    for (std::size_t i = 0; i < calcNames_.size(); ++i)
        if (strcasecmp(calcNames_[i].c_str(), Name.c_str()) == 0) {
            buf_.Calc[i] = Value;
            return;
        }
    throw ECBDataSetError("Field: " + Name + " not found.");
}

// ---- Blob streams ----

std::unique_ptr<TCBDataSet::TBlobStream> TCBDataSet::CreateBlobStream(const std::string& FieldName,
                                                                      TBlobStream::TMode Mode, bool Transliterate) {
    return std::make_unique<TBlobStream>(*this, FieldName, Mode, Transliterate);
}

// The stream refers to the dataset and its node, so it must be gone before the dataset closes.
// Write mode empties the memo at once, before the first Write; read-write mode keeps the text and
// only checks the state.
TCBDataSet::TBlobStream::TBlobStream(TCBDataSet& DataSet, const std::string& FieldName, TMode Mode, bool Transliterate)
    : ds_(DataSet), node_(DataSet.FieldByName(FieldName)), transliterate_(Transliterate) {
    if (node_.BlobSlot < 0) throw ECBDataSetError(node_.Name + " is not a BLOB. (internal error)");
    if (Mode == TMode::bmWrite) {
        ds_.CheckEditState();
        ds_.SetMemoText(node_, std::string());
        modified_ = true;
    } else if (Mode == TMode::bmReadWrite) {
        ds_.CheckEditState();
    }
}

TCBDataSet::TBlobStream::~TBlobStream() {
    // However many writes there were, the change is announced once, at the end.
    if (modified_ && ds_.OnFieldChange) {
        try {
            ds_.OnFieldChange(ds_, node_);
        } catch (...) {
            // A destructor cannot pass it on.
        }
    }
}

std::string TCBDataSet::TBlobStream::Text() { return ds_.MemoText(node_); }

std::size_t TCBDataSet::TBlobStream::Read(char* Dest, std::size_t Count) {
    // The text is fetched anew on each call, so a read sees what was written in between. The
    // position counts in the translated text when translation is on.
    std::string text = Text();
    if (transliterate_) text = OemToAnsiText(text);
    if (position_ >= static_cast<std::int64_t>(text.size())) return 0;
    const std::size_t n = std::min(Count, text.size() - static_cast<std::size_t>(position_));
    std::memcpy(Dest, text.data() + position_, n);
    position_ += static_cast<std::int64_t>(n);
    return n;
}

std::size_t TCBDataSet::TBlobStream::Write(const char* Src, std::size_t Count) {
    ds_.CheckEditState();
    const std::string full = Text();
    std::string written(Src, Count);
    if (transliterate_) written = AnsiToOemText(written);
    // Replaces part of the text and keeps the rest: writing XY at position 2 of abcdef gives
    // abXYef.
    const std::size_t pos = std::min(static_cast<std::size_t>(position_), full.size());
    std::string rebuilt = full.substr(0, pos);
    // A position past the end leaves a gap, which is filled with zero bytes: writing at 8 behind
    // six characters adds two.
    if (static_cast<std::size_t>(position_) > full.size()) rebuilt.append(position_ - full.size(), '\0');
    rebuilt += written;
    const std::size_t after = static_cast<std::size_t>(position_) + written.size();
    if (after < full.size()) rebuilt += full.substr(after);
    ds_.SetMemoText(node_, rebuilt);
    modified_ = true;
    position_ += static_cast<std::int64_t>(Count);
    return Count;
}

std::int64_t TCBDataSet::TBlobStream::Seek(std::int64_t Offset, TOrigin Origin) {
    switch (Origin) {
        case TOrigin::soBeginning: position_ = Offset; break;
        case TOrigin::soCurrent: position_ += Offset; break;
        case TOrigin::soEnd: position_ = static_cast<std::int64_t>(Text().size()) + Offset; break;
    }
    // A position before the start becomes 0. One past the end is kept: Read then returns 0 and
    // Write fills the gap.
    if (position_ < 0) position_ = 0;
    return position_;
}

}  // namespace dbaccess
