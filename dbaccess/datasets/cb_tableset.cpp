/*
 * Presents an owned table as a dataset and keeps the table's position and the active record buffer
 * in step. Moves first make sure the dataset is in browse state, then position the table, then
 * reload the buffer with ResyncFromSource between the scroll events. Changes of tag or filter go
 * through Reposition instead, which holds on to the current record. File and tag definitions pass
 * straight to the table.
 */
#include "dbaccess/datasets/cb_tableset.h"

#include <strings.h>

namespace dbaccess {

TCBTableSet::TCBTableSet() : table_(std::make_unique<TCBTable>()) {
    Name = "CBTableSet";
    SetSource(table_.get());
    HookDataSourceEvents();
}

TCBTableSet::~TCBTableSet() {
    // The table goes first; its close must not reach back into a dataset
    // that is being destroyed.
    table_->AfterClose = nullptr;
    table_.reset();
}

void TCBTableSet::InternalOpenSource() {
    table_->Open();
    // A filter text set while closed reaches the table here, and only if filtering is switched on.
    filterAfterOpen_ = Filtered() && !filterText_.empty();
    if (filterAfterOpen_) table_->SetFilter(filterText_);
}

void TCBTableSet::DoBeforePostAppend() { Fire(BeforePostAppend); }

// Puts the table back on the buffer's record before reloading. Without the first step the reload
// would take whatever row the table was left on. No scroll events fire.
void TCBTableSet::Reposition() {
    InternalSetToRecord();
    ResyncFromSource();
}

void TCBTableSet::SetFilter(const std::string& Text) {
    filterText_ = Text;
    // Goes through SetFiltered even when the flag is already on, because that is what sends a
    // non-empty text to an open table.
    if (Filtered()) SetFiltered(true);
}

void TCBTableSet::SetFiltered(bool Value) {
    CheckBrowseMode();
    if (Active()) {
        if (!Value)
            table_->ClearFilter();
        else if (!filterText_.empty())
            table_->SetFilter(filterText_);
        Reposition();
    }
    TCBDataSet::SetFiltered(Value);
}

void TCBTableSet::SetRecNo(std::int32_t Value) {
    CheckActive();
    CheckBrowseMode();
    // Asking for the current record is a no-op, without scroll events.
    if (Value == RecNo()) return;
    Fire(BeforeScroll);
    table_->Go(Value);
    ResyncFromSource();
    Fire(AfterScroll);
}

// Once a tag is selected, rows follow the index, so a record number no longer tells a row's place.
bool TCBTableSet::IsSequenced() { return !Active() || table_->GetTagName().empty(); }

std::int32_t TCBTableSet::RecordCount() {
    CheckActive();
    return table_->RecCount();
}

bool TCBTableSet::BookmarkValid(std::int32_t BookMark) {
    // A range check only, which never moves the table. With 10 records, -1 to 10 pass and 11
    // fails; whether the record is deleted or filtered out is not looked at.
    return Active() && BookMark >= -1 && BookMark <= table_->RecCount();
}

bool TCBTableSet::Locate(const std::string& KeyFields, const std::string& KeyValues) {
    CheckBrowseMode();
    if (!OnLocate) return false;
    // The handler may switch tags to search. SetTag then repositions on the active buffer's
    // record, so a handler must move through the dataset, not just the table, for its find to
    // survive.
    const std::string tag = table_->GetTagName();
    bool found = false;
    OnLocate(*this, KeyFields, KeyValues, found);
    SetTag(tag);
    return found;
}

std::string TCBTableSet::Lookup(const std::string& KeyFields, const std::string& KeyValues,
                                const std::string& ResultFields) {
    CheckBrowseMode();
    std::string result;
    // Without a handler or key values the result is empty and nothing moves.
    if (!OnLookup || KeyValues.empty()) return result;
    TCBDSetState saved;
    GetState(saved);
    OnLookup(*this, KeyFields, KeyValues, ResultFields, result);
    // Brings back the tag and scope if the handler changed them.
    SetState(saved);
    return result;
}

void TCBTableSet::GetState(TCBDSetState& State) {
    TCBDataSet::GetState(State);
    if (!Active()) return;
    State.TagName = table_->GetTagName();
    State.ScopeSet = table_->ScopeSet();
    if (State.ScopeSet) {
        table_->GetScopeLow(State.ScopeLow);
        table_->GetScopeHigh(State.ScopeHigh);
    }
}

bool TCBTableSet::SetState(const TCBDSetState& State) {
    if (!Active()) return false;
    bool changed = false;
    // Case is ignored, so "NAME" and "name" count as the same tag and cause no switch.
    if (strcasecmp(State.TagName.c_str(), table_->GetTagName().c_str()) != 0) {
        SetTag(State.TagName);
        changed = true;
    }
    if (State.ScopeSet) {
        std::string low, high;
        table_->GetScopeLow(low);
        table_->GetScopeHigh(high);
        if (!table_->ScopeSet() || low != State.ScopeLow || high != State.ScopeHigh) {
            table_->SetScope(State.ScopeLow, State.ScopeHigh);
            changed = true;
        }
    } else if (table_->ScopeSet()) {
        table_->ClearScope();
    }
    if (changed) {
        Reposition();
        return true;
    }
    return TCBDataSet::SetState(State);
}

void TCBTableSet::RemoveFile() {
    // The files go while the table is still open: closing the dataset first
    // closes its table, which leaves the table nothing to remove.
    table_->RemoveFile();
    Close();
}

void TCBTableSet::Go(std::int32_t RecNo) {
    CheckActive();
    CheckBrowseMode();
    // The table moves before BeforeScroll fires, so a throw here leaves no scroll event behind,
    // and the handler still sees the old record in the buffer.
    table_->Go(RecNo);
    Fire(BeforeScroll);
    ResyncFromSource();
    Fire(AfterScroll);
}

bool TCBTableSet::Seek(const std::string& Key) {
    CheckActive();
    CheckBrowseMode();
    // A miss can leave the table elsewhere. Restoring it keeps it matched to the buffer, which is
    // not reloaded, and no scroll events fire.
    table_->SaveState();
    if (!table_->Seek(Key)) {
        table_->RestoreState();
        return false;
    }
    Fire(BeforeScroll);
    ResyncFromSource();
    Fire(AfterScroll);
    return true;
}

bool TCBTableSet::SoftSeek(const std::string& Key) {
    CheckActive();
    CheckBrowseMode();
    // Unlike Seek, a miss is not undone: the buffer takes the row where the table stopped, and
    // only the return value tells the caller.
    const bool found = table_->SoftSeek(Key);
    Fire(BeforeScroll);
    ResyncFromSource();
    Fire(AfterScroll);
    return found;
}

void TCBTableSet::GetTagName(std::string& Name) {
    Name.clear();
    if (table_->IsOpen()) table_->GetTagName(Name);
}

void TCBTableSet::SetTag(const std::string& TagName, std::string& OldTagName) {
    CheckBrowseMode();
    table_->SetTag(TagName, OldTagName);
    if (Active()) Reposition();
}

void TCBTableSet::SetTag(const std::string& TagName) {
    std::string old;
    SetTag(TagName, old);
}

void TCBTableSet::SetScope(const std::string& LowKey, const std::string& HighKey) {
    CheckBrowseMode();
    // The buffer is not reloaded, so it keeps its record, even one outside the new scope, until
    // the next move or refresh.
    table_->SetScope(LowKey, HighKey);
}

void TCBTableSet::GetScopeLow(std::string& Key) { table_->GetScopeLow(Key); }
void TCBTableSet::GetScopeHigh(std::string& Key) { table_->GetScopeHigh(Key); }

void TCBTableSet::ClearScope() {
    CheckBrowseMode();
    table_->ClearScope();
}

void TCBTableSet::ClearDefinitions() { table_->ClearDefinitions(); }
void TCBTableSet::AddFieldDef(const std::string& Name, char FieldType, int Len, int Dec) {
    table_->AddFieldDef(Name, FieldType, Len, Dec);
}
void TCBTableSet::ClearTagDefs() { table_->ClearTagDefs(); }
void TCBTableSet::AddTagDef(const std::string& Name, const std::string& Expression, const std::string& Filter,
                            bool Unique, bool Descending) {
    table_->AddTagDef(Name, Expression, Filter, Unique, Descending);
}
void TCBTableSet::CreateFile() { table_->CreateFile(); }

bool TCBTableSet::AppendBlankAndEdit() {
    CheckActive();
    CheckBrowseMode();
    // The blank record is added to the table first, then loaded and opened for editing. If the
    // table refuses, the buffer stays as it was.
    if (!table_->AppendBlank()) return false;
    Fire(BeforeScroll);
    ResyncFromSource();
    Fire(AfterScroll);
    EnterEdit();
    return true;
}

void TCBTableSet::Zap(std::int32_t StartRec, std::int32_t EndRec) {
    CheckActive();
    CheckBrowseMode();
    table_->Zap(StartRec, EndRec);
    // The buffer's record may be among those removed, so it is reloaded from where the table now
    // stands, not by its old bookmark.
    ResyncFromSource();
}

}  // namespace dbaccess
