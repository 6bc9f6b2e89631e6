/*
 * Holds one handle of the CodeBase library together with the settings that belong to it. Settings
 * are kept in members, so they can be made before Start, which creates the handle, connects to a
 * server in a Client/Server configuration and registers the engine with TCBEnv. Databases attach
 * through Bind and are not owned; the list of them serves closing and the search for open aliases.
 * Stop closes them before it releases the handle, and the engine can then be started again.
 */
#include "dbaccess/cb_engine.h"

#include <algorithm>
#include <cctype>

#include "dbaccess/cb_database.h"
#include "dbaccess/cb_datasource.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_errors.h"

namespace dbaccess {

namespace {

// The library's numbers do not follow a simple off-to-all scale (auAll is 1, auData is 2), so the
// enum is mapped by name. Anything else ends as 0, the same as auOff.
int autoUnlockValue(TAutoUnlock v) {
    switch (v) {
        case TAutoUnlock::auData: return 2;
        case TAutoUnlock::auAll: return 1;
        case TAutoUnlock::auOff: break;
    }
    return 0;
}

// The connect call takes texts of at most 255 characters.
std::string limited(const std::string& s) { return s.substr(0, 255); }

}  // namespace

TCBEngine::TCBEngine(std::string name) : name_(std::move(name)) {}

TCBEngine::~TCBEngine() {
    Stop();
    // Walks a copy, because a database told that its engine is gone may call Unbind and change
    // databases_ during the loop.
    auto bound = databases_;
    for (TCBDataBase* db : bound) db->EngineGone();
    databases_.clear();
}

void TCBEngine::SetLockEnforce(bool v) {
    lockEnforce_ = v;
    if (started_) code4lockEnforce(handle_, v ? 1 : 0);
}

void TCBEngine::SetLockAttempts(int v) {
    lockAttempts_ = v;
    if (started_) code4lockAttempts(handle_, v);
}

void TCBEngine::SetAutoUnlock(TAutoUnlock v) {
    autoUnlock_ = v;
    if (started_) code4unlockAutoSetCB(handle_, autoUnlockValue(v));
}

void TCBEngine::SetSingleOpen(bool v) {
    singleOpen_ = v;
    if (started_) code4singleOpen(handle_, v ? 1 : 0);
}

void TCBEngine::Start() {
    if (started_) return;
    TCBEnv& env = TCBEnv::Instance();
    handle_ = code4initP();
    if (handle_ == 0) throw ECBEngineError("Could not start engine.");
    if (env.IsClientServer()) {
        const std::string server = limited(ServerId), process = limited(ProcessID), user = limited(UserId),
                          password = limited(Password);
        const int rc = code4connect(handle_, server.c_str(), process.c_str(), user.c_str(), password.c_str(),
                                    "C4SOCK.DLL");
        // Both 0 and 150 count as connected. For other codes the handle is released and set back
        // to 0 with started_ still false, so a later Start begins from scratch.
        if (rc != 0 && rc != 150) {
            ClearError();
            code4initUndo(handle_);
            handle_ = 0;
            throw ECBEngineError("Could not connect to server: " + ServerId);
        }
    }
    started_ = true;
    code4autoOpen(handle_, 0);
    code4lockAttemptsSingle(handle_, 2);
    code4safety(handle_, 0);
    // Keeps the library from displaying errors itself; callers get them through GetErrorCode and
    // GetErrorText.
    code4errOff(handle_, 1);
    code4errFieldName(handle_, 0);
    code4errTagName(handle_, 0);
    code4optimize(handle_, -1);
    code4optimizeWrite(handle_, -1);
    code4dateFormatSet(handle_, env.DateFormat.c_str());
    // started_ is already true at this point. Without that the setters would only store their
    // values again and the handle would never receive them.
    SetLockEnforce(lockEnforce_);
    SetLockAttempts(lockAttempts_);
    SetAutoUnlock(autoUnlock_);
    SetSingleOpen(singleOpen_);
    ApplyDefaults();
    // Registered last, so TCBEnv does not list an engine whose start failed.
    env.AddStartedEngine(this);
}

void TCBEngine::Stop() {
    if (!started_) return;
    // Must come first, since closing still needs the handle that is released below.
    CloseAllDatabases();
    TCBEnv::Instance().RemoveStartedEngine(this);
    code4initUndo(handle_);
    handle_ = 0;
    started_ = false;
}

// Sets the library's code to 0 and returns the one it replaces. Without a handle the result is 0,
// which looks the same as no error.
int TCBEngine::ClearError() { return handle_ ? code4errorCode(handle_, 0) : 0; }

int TCBEngine::GetErrorCode() const { return handle_ ? code4errorCode(handle_, -5) : 0; }

void TCBEngine::GetErrorText(std::string& Text) const {
    Text.clear();
    if (!handle_) return;
    const int code = GetErrorCode();
    if (code == 0) return;
    if (const char* t = error4text(handle_, code)) Text = t;
}

std::string TCBEngine::GetErrorText() const {
    std::string text;
    GetErrorText(text);
    return text;
}

// Reports "NTX" in any letter case as "CGP" and passes other extensions on unchanged. Ext is empty
// when the engine has no handle.
void TCBEngine::GetIndexExtension(std::string& Ext) const {
    Ext.clear();
    if (!handle_) return;
    if (const char* e = code4indexExtension(handle_)) Ext = e;
    std::string upper = Ext;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "NTX") Ext = "CGP";
}

int TCBEngine::GetIndexKind() const {
    if (!handle_) return 3;
    // Asks the library directly, because GetIndexExtension would answer "CGP" for NTX and kind 0
    // could not be recognised.
    const char* e = code4indexExtension(handle_);
    std::string upper = e ? e : "";
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "NTX") return 0;
    if (upper == "MDX") return 1;
    if (upper == "CDX") return 2;
    return 3;
}

// Looks through the open sources of the databases bound to this engine. The comparison is
// case-sensitive, so "CUSTOMER" does not match "customer".
bool TCBEngine::IsAliasOpen(const std::string& Alias) const {
    for (const TCBDataBase* db : databases_)
        for (const TCBDataSource* source : db->OpenSources())
            if (source->FileAlias() == Alias) return true;
    return false;
}

// Copies the defaults from TCBEnv to the handle. Before Start it does nothing, which loses nothing
// because Start calls it.
void TCBEngine::ApplyDefaults() {
    if (!handle_) return;
    const TCBEnv& env = TCBEnv::Instance();
    code4accessMode(handle_, env.DefaultExclusive ? 1 : 0);
    code4readOnly(handle_, env.DefaultOpenMode == TDefaultOpenMode::domReadOnly ? 1 : 0);
    code4errDefaultUnique(handle_, env.DefaultUniqueTagHandling == TDefaultUniqueTagHandling::duthException
                                       ? r4unique
                                       : r4uniqueContinue);
    code4autoOpen(handle_, 0);
    code4safety(handle_, 0);
}

void TCBEngine::CloseAllDatabases() {
    auto bound = databases_;
    for (TCBDataBase* db : bound) db->CloseAll();
    // Closes whatever is still open on the handle after the databases have closed their own
    // sources.
    if (handle_) code4close(handle_);
}

void TCBEngine::Bind(TCBDataBase* db) {
    // A database is entered only once, which lets Unbind stop after removing a single match.
    if (std::find(databases_.begin(), databases_.end(), db) == databases_.end()) databases_.push_back(db);
}

void TCBEngine::Unbind(TCBDataBase* db) {
    auto it = std::find(databases_.begin(), databases_.end(), db);
    if (it != databases_.end()) databases_.erase(it);
}

}  // namespace dbaccess
