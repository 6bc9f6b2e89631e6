// The one environment of the database access layer (TCBEnv), the globals
// component that edits it (TCBGlobals) and the built-in message texts.
//
// Ownership: TCBEnv lives for the whole process (TCBEnv::Instance()). Its
// lists point at engines and databases it does not own; an engine adds
// itself when started and leaves when stopped, a database when created and
// destroyed. The lists are guarded by one mutex, because the usage
// statistics thread creates and starts its own engines and databases while
// the main thread resolves names; the defaults are set by the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/delphi/date_time.h"

namespace dbaccess {

class TCBEngine;
class TCBDataBase;

enum class TCBVersion { v62, v63, v64, v65 };
enum class TDefaultOpenMode { domReadWrite, domReadOnly };
enum class TDefaultUniqueTagHandling { duthContinue, duthException };

// procedure(MsgID: Integer; OtherInfo: String; var Text: String) of object
using TGetTextEvent = std::function<void(int MsgID, const std::string& OtherInfo, std::string& Text)>;

class TCBEnv {
public:
    static TCBEnv& Instance();

    std::uint32_t SwitchWord = 0;
    TCBVersion CBVersion = TCBVersion::v64;
    bool DefaultDeleted = true;
    bool DefaultExclusive = false;
    TDefaultOpenMode DefaultOpenMode = TDefaultOpenMode::domReadWrite;
    TDefaultUniqueTagHandling DefaultUniqueTagHandling = TDefaultUniqueTagHandling::duthContinue;
    int EpochStart = 1915;
    std::string DateFormat = "MM/DD/CCYY";
    bool OEMConvert = false;
    bool DefaultProvideDefaults = false;
    std::string SaveCaption = "&Save";
    std::string CancelCaption = "Cancel";
    std::string AddCaption = "&Add";
    std::string ChangeCaption = "Change";
    std::string DeleteCaption = "Delete";
    TGetTextEvent OnGetMessageText;

    // The folder of the running program (ends in '/'); data sources without a
    // data path and the structure file are found there. Set once at start;
    // tests set it to their own folder.
    std::string ProgramFolder;

    bool IsClientServer() const { return (SwitchWord & 0x80u) == 0; }
    void GetDateEditMask(std::string& Mask) const;

    // The lists. Each call takes the lock for its own duration.
    void AddDatabase(TCBDataBase* db);
    void RemoveDatabase(TCBDataBase* db);
    // The first database whose component name equals name ignoring case.
    TCBDataBase* FindDatabase(const std::string& name) const;
    std::vector<TCBDataBase*> Databases() const;
    void AddStartedEngine(TCBEngine* engine);
    void RemoveStartedEngine(TCBEngine* engine);
    std::vector<TCBEngine*> StartedEngines() const;
    // Runs fn for every started engine while holding the lock, so that no
    // engine stops (on another thread) in the middle.
    void ForEachStartedEngine(const std::function<void(TCBEngine&)>& fn) const;

    // Puts every default back to its initial value (tests).
    void ResetDefaults();

private:
    TCBEnv();
    mutable std::mutex mutex_;
    std::vector<TCBDataBase*> databases_;
    std::vector<TCBEngine*> startedEngines_;
};

// Published properties of the environment. All instances share the one TCBEnv.
class TCBGlobals {
public:
    TCBVersion CBVersion() const;
    void SetCBVersion(TCBVersion v);
    bool DefaultDeleted() const;
    void SetDefaultDeleted(bool v);
    bool DefaultExclusive() const;
    void SetDefaultExclusive(bool v);  // applied to every started engine
    TDefaultOpenMode DefaultOpenMode() const;
    void SetDefaultOpenMode(TDefaultOpenMode v);  // applied to every started engine
    TDefaultUniqueTagHandling DefaultUniqueTagHandling() const;
    void SetDefaultUniqueTagHandling(TDefaultUniqueTagHandling v);  // applied to every started engine
    std::string DateFormat() const;
    void SetDateFormat(const std::string& v);  // applied to every started engine
    int EpochStart() const;
    void SetEpochStart(int v);  // 1900..1999
    bool OEMConvert() const;
    void SetOEMConvert(bool v);
    bool DefaultProvideDefaults() const;
    void SetDefaultProvideDefaults(bool v);
    std::string SaveCaption() const;
    void SetSaveCaption(const std::string& v);
    std::string CancelCaption() const;
    void SetCancelCaption(const std::string& v);
    std::string AddCaption() const;
    void SetAddCaption(const std::string& v);
    std::string ChangeCaption() const;
    void SetChangeCaption(const std::string& v);
    std::string DeleteCaption() const;
    void SetDeleteCaption(const std::string& v);
    platform::delphi::TDateTime EpochStartDate() const;  // 1 January of EpochStart
    platform::delphi::TDateTime EpochEndDate() const;    // 31 December of EpochStart + 99
    void SetOnGetMessageText(TGetTextEvent handler);
};

// The built-in texts 1..8, then the replacement hook. Unknown ids give "".
void GetCBMessageText(int MsgID, const std::string& OtherInfo, std::string& Text);
std::string GetCBMessageText(int MsgID, const std::string& OtherInfo = {});

}  // namespace dbaccess
