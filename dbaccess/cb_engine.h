// An engine context (TCBEngine) as the components see it: its lock settings,
// start and stop, errors and the index kind.
//
// Ownership: the creator owns the engine (the main window owns its engines
// for the whole run). Databases bound to it are not owned: destroying the
// engine stops it and unbinds each of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/include/engine4.h"

namespace dbaccess {

class TCBDataBase;

enum class TAutoUnlock { auOff, auData, auAll };

class TCBEngine {
public:
    explicit TCBEngine(std::string name = "CBEngine");
    ~TCBEngine();
    TCBEngine(const TCBEngine&) = delete;
    TCBEngine& operator=(const TCBEngine&) = delete;

    const std::string& Name() const { return name_; }

    // Published properties.
    bool LockEnforce() const { return lockEnforce_; }
    void SetLockEnforce(bool v);
    int LockAttempts() const { return lockAttempts_; }
    void SetLockAttempts(int v);
    TAutoUnlock AutoUnlock() const { return autoUnlock_; }
    void SetAutoUnlock(TAutoUnlock v);
    bool SingleOpen() const { return singleOpen_; }
    void SetSingleOpen(bool v);
    std::string Password, ProcessID = "23165", ServerId = "S4SERVER", UserId;

    void Start();
    void Stop();
    bool Started() const { return started_; }
    CODE4 Handle() const { return handle_; }

    int ClearError();
    int GetErrorCode() const;
    void GetErrorText(std::string& Text) const;
    std::string GetErrorText() const;
    void GetIndexExtension(std::string& Ext) const;
    int GetIndexKind() const;
    bool IsAliasOpen(const std::string& Alias) const;
    void ApplyDefaults();
    void CloseAllDatabases();

    // The databases bound to this engine, in binding order (not owned).
    const std::vector<TCBDataBase*>& Databases() const { return databases_; }

private:
    friend class TCBDataBase;
    void Bind(TCBDataBase* db);
    void Unbind(TCBDataBase* db);

    std::string name_;
    bool lockEnforce_ = true;
    int lockAttempts_ = 5;
    TAutoUnlock autoUnlock_ = TAutoUnlock::auOff;
    bool singleOpen_ = true;
    CODE4 handle_ = 0;
    bool started_ = false;
    std::vector<TCBDataBase*> databases_;
};

}  // namespace dbaccess
