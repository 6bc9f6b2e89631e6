/*
 * Holds the process-wide settings and the lists of live databases and started engines, and answers
 * for the built-in messages. TCBGlobals keeps no data of its own: its getters and setters work on
 * the single TCBEnv. The setters for exclusive use, open mode, unique tags and date format also
 * push a changed value to the engines already started. The mutex covers only the two lists; the
 * settings are read and written without it.
 */
#include "dbaccess/cb_env.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "platform/engine/include/engine4.h"
#include "platform/paths/paths.h"

namespace dbaccess {

namespace {

// readlink adds no terminating zero, so the string is built from the returned length. On failure
// the result is empty, and ProgramFolder then starts out empty.
std::string runningProgramFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return platform::folderOf(std::string(buffer, static_cast<std::size_t>(n)));
}

// Takes out the first match only and leaves the list alone when there is none, so an item added
// twice needs two removals.
template <class T>
void eraseOne(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

}  // namespace

// The other members start from the initializers in the header. ResetDefaults repeats those values,
// so change both places together.
TCBEnv::TCBEnv() : SwitchWord(u4switch()), ProgramFolder(runningProgramFolder()) {}

TCBEnv& TCBEnv::Instance() {
    // Created at the first call; the language makes this initialization safe when several threads
    // arrive at once.
    static TCBEnv env;
    return env;
}

void TCBEnv::GetDateEditMask(std::string& Mask) const {
    Mask.clear();
    // Date letters become digit places and the rest is copied: "MM/DD/CCYY" gives
    // "99/99/9999;1;_". Only capital letters count, so a lower-case format would pass through as
    // literal text.
    for (char c : DateFormat) Mask += (c == 'C' || c == 'D' || c == 'M' || c == 'Y') ? '9' : c;
    Mask += ";1;_";
}

void TCBEnv::AddDatabase(TCBDataBase* db) {
    std::lock_guard lock(mutex_);
    databases_.push_back(db);
}

void TCBEnv::RemoveDatabase(TCBDataBase* db) {
    std::lock_guard lock(mutex_);
    eraseOne(databases_, db);
}

TCBDataBase* TCBEnv::FindDatabase(const std::string& name) const {
    std::lock_guard lock(mutex_);
    // The list is in the order of adding, so the oldest database wins when two share a name. The
    // lock ends with the call: the caller must make sure the database is not destroyed while it
    // uses the pointer.
    for (TCBDataBase* db : databases_)
        if (platform::equalsIgnoringAsciiCase(db->Name(), name)) return db;
    return nullptr;
}

std::vector<TCBDataBase*> TCBEnv::Databases() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can walk it without the lock, but a pointer in it goes stale
    // if its database is destroyed meanwhile.
    return databases_;
}

void TCBEnv::AddStartedEngine(TCBEngine* engine) {
    std::lock_guard lock(mutex_);
    startedEngines_.push_back(engine);
}

void TCBEnv::RemoveStartedEngine(TCBEngine* engine) {
    std::lock_guard lock(mutex_);
    eraseOne(startedEngines_, engine);
}

std::vector<TCBEngine*> TCBEnv::StartedEngines() const {
    std::lock_guard lock(mutex_);
    return startedEngines_;
}

void TCBEnv::ForEachStartedEngine(const std::function<void(TCBEngine&)>& fn) const {
    // The mutex is not recursive: fn must not add, remove, find or list engines or databases here,
    // or the thread blocks on itself.
    std::lock_guard lock(mutex_);
    for (TCBEngine* e : startedEngines_) fn(*e);
}

// Writes the fields directly, so started engines are not told. SwitchWord, ProgramFolder and the
// two lists stay as they are.
void TCBEnv::ResetDefaults() {
    CBVersion = TCBVersion::v64;
    DefaultDeleted = true;
    DefaultExclusive = false;
    DefaultOpenMode = TDefaultOpenMode::domReadWrite;
    DefaultUniqueTagHandling = TDefaultUniqueTagHandling::duthContinue;
    EpochStart = 1915;
    DateFormat = "MM/DD/CCYY";
    OEMConvert = false;
    DefaultProvideDefaults = false;
    SaveCaption = "&Save";
    CancelCaption = "Cancel";
    AddCaption = "&Add";
    ChangeCaption = "Change";
    DeleteCaption = "Delete";
    OnGetMessageText = nullptr;
}

// ---- TCBGlobals ----

namespace {
TCBEnv& env() { return TCBEnv::Instance(); }
}  // namespace

TCBVersion TCBGlobals::CBVersion() const { return env().CBVersion; }
void TCBGlobals::SetCBVersion(TCBVersion v) { env().CBVersion = v; }
bool TCBGlobals::DefaultDeleted() const { return env().DefaultDeleted; }
void TCBGlobals::SetDefaultDeleted(bool v) { env().DefaultDeleted = v; }
bool TCBGlobals::DefaultExclusive() const { return env().DefaultExclusive; }
void TCBGlobals::SetDefaultExclusive(bool v) {
    // An unchanged value returns early and makes no engine calls.
    if (env().DefaultExclusive == v) return;
    env().DefaultExclusive = v;
    env().ForEachStartedEngine([&](TCBEngine& e) { code4accessMode(e.Handle(), v ? 1 : 0); });
}
TDefaultOpenMode TCBGlobals::DefaultOpenMode() const { return env().DefaultOpenMode; }
void TCBGlobals::SetDefaultOpenMode(TDefaultOpenMode v) {
    if (env().DefaultOpenMode == v) return;
    env().DefaultOpenMode = v;
    env().ForEachStartedEngine(
        [&](TCBEngine& e) { code4readOnly(e.Handle(), v == TDefaultOpenMode::domReadOnly ? 1 : 0); });
}
TDefaultUniqueTagHandling TCBGlobals::DefaultUniqueTagHandling() const { return env().DefaultUniqueTagHandling; }
void TCBGlobals::SetDefaultUniqueTagHandling(TDefaultUniqueTagHandling v) {
    if (env().DefaultUniqueTagHandling == v) return;
    env().DefaultUniqueTagHandling = v;
    // Worked out once before the loop, so every started engine gets the same code.
    const int unique = v == TDefaultUniqueTagHandling::duthException ? r4unique : r4uniqueContinue;
    env().ForEachStartedEngine([&](TCBEngine& e) { code4errDefaultUnique(e.Handle(), unique); });
}
std::string TCBGlobals::DateFormat() const { return env().DateFormat; }
void TCBGlobals::SetDateFormat(const std::string& v) {
    if (env().DateFormat == v) return;
    env().DateFormat = v;
    env().ForEachStartedEngine([&](TCBEngine& e) { code4dateFormatSet(e.Handle(), v.c_str()); });
}
int TCBGlobals::EpochStart() const { return env().EpochStart; }
// Out-of-range years are pulled to the nearest limit without an error: 1850 becomes 1900 and 2005
// becomes 1999.
void TCBGlobals::SetEpochStart(int v) { env().EpochStart = std::clamp(v, 1900, 1999); }
bool TCBGlobals::OEMConvert() const { return env().OEMConvert; }
void TCBGlobals::SetOEMConvert(bool v) { env().OEMConvert = v; }
bool TCBGlobals::DefaultProvideDefaults() const { return env().DefaultProvideDefaults; }
void TCBGlobals::SetDefaultProvideDefaults(bool v) { env().DefaultProvideDefaults = v; }
std::string TCBGlobals::SaveCaption() const { return env().SaveCaption; }
void TCBGlobals::SetSaveCaption(const std::string& v) { env().SaveCaption = v; }
std::string TCBGlobals::CancelCaption() const { return env().CancelCaption; }
void TCBGlobals::SetCancelCaption(const std::string& v) { env().CancelCaption = v; }
std::string TCBGlobals::AddCaption() const { return env().AddCaption; }
void TCBGlobals::SetAddCaption(const std::string& v) { env().AddCaption = v; }
std::string TCBGlobals::ChangeCaption() const { return env().ChangeCaption; }
void TCBGlobals::SetChangeCaption(const std::string& v) { env().ChangeCaption = v; }
std::string TCBGlobals::DeleteCaption() const { return env().DeleteCaption; }
void TCBGlobals::SetDeleteCaption(const std::string& v) { env().DeleteCaption = v; }
platform::delphi::TDateTime TCBGlobals::EpochStartDate() const {
    return platform::delphi::EncodeDate(env().EpochStart, 1, 1);
}
platform::delphi::TDateTime TCBGlobals::EpochEndDate() const {
    // The window spans exactly 100 years, so each two-digit year falls in it once: 1915 gives 1
    // January 1915 to 31 December 2014.
    return platform::delphi::EncodeDate(env().EpochStart + 99, 12, 31);
}
// An empty handler removes the hook.
void TCBGlobals::SetOnGetMessageText(TGetTextEvent handler) { env().OnGetMessageText = std::move(handler); }

// ---- Messages ----

void GetCBMessageText(int MsgID, const std::string& OtherInfo, std::string& Text) {
    // OtherInfo appears only in message 7; the other texts ignore it, though the hook still
    // receives it.
    switch (MsgID) {
        case 1: Text = "Are you sure you wish to abandon these changes?"; break;
        case 2: Text = "Record lock was unsuccessful, edit aborted."; break;
        case 3: Text = "Record lock was unsuccessful.  This record has not been saved."; break;
        case 4: Text = "Record lock was unsuccessful.  This record has not been deleted."; break;
        case 5: Text = "Record lock was unsuccessful.  This record has not been recalled."; break;
        case 6: Text = "Are you sure you wish to delete this record?"; break;
        case 7: Text = OtherInfo + " is active from within this program.  This file will be skipped."; break;
        case 8: Text = "Record lock was unsuccessful, save aborted."; break;
        default: Text.clear(); break;
    }
    // Runs last and for unknown ids too, so the hook sees the built-in text and can keep it,
    // replace it or supply texts for new ids.
    if (env().OnGetMessageText) env().OnGetMessageText(MsgID, OtherInfo, Text);
}

std::string GetCBMessageText(int MsgID, const std::string& OtherInfo) {
    std::string text;
    GetCBMessageText(MsgID, OtherInfo, text);
    return text;
}

}  // namespace dbaccess
