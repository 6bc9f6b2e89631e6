/*
 * Opens, reads, changes and closes one engine table, turning engine result codes into exceptions
 * and firing events around the steps. Open resolves the database, engine and file names, opens the
 * data and index files and joins the database's list, which Close leaves again. Replace calls
 * change the engine's record buffer; a flush or the end of an append writes it, and appendPending_
 * tells a started append from a change to the current record. SetTag keeps the parsed key
 * expression in step with the selected tag, and the key readers depend on it.
 */
#include "dbaccess/cb_datasource.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>

#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_values.h"
#include "dbaccess/engine_calls.h"
#include "dbaccess/row_write_hook.h"
#include "platform/fileswap/file_set_swap.h"
#include "platform/paths/paths.h"
#include "platform/safefile/followed_read.h"

namespace dbaccess {

namespace ec = engine_calls;

namespace {

// The text of these types is kept in the memo file, so it is read with the f4memo calls, and its
// length is that of the text, not of the field.
bool isMemoType(char t) { return t == 'B' || t == 'G' || t == 'M'; }

void eraseLink(std::vector<TCBSourceLink*>& list, TCBSourceLink* link) {
    auto it = std::find(list.begin(), list.end(), link);
    if (it != list.end()) list.erase(it);
}

// Byte 28 of a dBASE IV header marks a table that has a production index.
bool HasProductionIndexFlag(const char* dataFile) {
    // Read as the engine opened it (a site link followed), but a FIFO or a
    // device put there since is never waited on.
    if (!dataFile) return false;
    // Byte 28 counts from zero, so 29 bytes are needed; a shorter or unreadable file counts as
    // having no flag.
    const platform::ReadResult header = platform::ReadHeadFollowingLinks(dataFile, 29);
    return header.ok() && header.bytes.size() == 29 && header.bytes[28] != 0;
}

}  // namespace

TCBDataSource::TCBDataSource() = default;

// Closes the table and then tells the linked objects that this source is gone. A failed last write
// is swallowed, because an exception leaving a destructor would end the program; a caller who must
// know of it calls Close first.
TCBDataSource::~TCBDataSource() {
    // Close() is virtual; by now the subclass is gone, so only the base part runs.
    try {
        TCBDataSource::Close();
    } catch (...) {
    }
    for (TCBSourceLink* n : navigators_) {
        // Cleared before the call, so a handler that links the navigator elsewhere does not erase
        // it from the list being walked here.
        n->LinkedSource = nullptr;
        n->SourceDestroyed();
    }
    for (TCBSourceLink* m : masters_) {
        m->LinkedSource = nullptr;
        m->SourceDestroyed();
    }
}

// Keeps eight characters: "STATDATA" fits exactly, and "STATDATA2" would name the same file.
void TCBDataSource::SetFileAlias(const std::string& alias) { fileAlias_ = alias.substr(0, 8); }

bool TCBDataSource::IsClientServer() const { return TCBEnv::Instance().IsClientServer(); }

void TCBDataSource::ClearEngineError() {
    if (engine_) engine_->ClearError();
}

// ---- Virtual operations ----

bool TCBDataSource::IsPositioned() { return IsOpen(); }

// The flush and append calls come here when the engine refuses a duplicate key. Should an override
// return instead of throwing, FlushRecord and Flush go on to raise their own error and the appends
// return False.
void TCBDataSource::UniqueKeyViolation() { throw ECBUniqueTagViolation("Unique key violation."); }

void TCBDataSource::GetState(TStateRecord& State) {
    State = TStateRecord();
    if (!IsOpen()) return;
    State.BOF = BOF();
    State.BookMark = BookMark();
    State.TagName = GetTagName();
}

// Puts back what GetState saved, touching only what differs, and tells whether something changed.
// The tag comes before the position, and the BOF flag last, so that the saved flag stands whatever
// the move did to it.
bool TCBDataSource::SetState(const TStateRecord& State) {
    if (!IsOpen()) return false;
    bool changed = false;
    if (!platform::equalsIgnoringAsciiCase(GetTagName(), State.TagName)) {
        SetTag(State.TagName);
        changed = true;
    }
    if (BookMark() != State.BookMark) {
        GoBookMark(State.BookMark);
        changed = true;
    }
    if (State.BOF != bofFlag_) {
        bofFlag_ = State.BOF;
        changed = true;
    }
    return changed;
}

// The source's own handling decides, and uthDefault follows the environment. r4unique makes a
// duplicate key an error; r4uniqueContinue lets the write go on, and Flush takes that code as
// success.
int TCBDataSource::UniqueSetting() const {
    const TCBEnv& env = TCBEnv::Instance();
    const bool exception = UniqueTagHandling == TUniqueTagHandling::uthException ||
                           (UniqueTagHandling == TUniqueTagHandling::uthDefault &&
                            env.DefaultUniqueTagHandling == TDefaultUniqueTagHandling::duthException);
    return exception ? r4unique : r4uniqueContinue;
}

// Closes what was open, resolves the names and opens the data file and its index. The access,
// read-only and unique settings belong to the engine, which other tables share, so they are set
// just for this open and put back on success and on failure alike. BeforeOpen fires before the
// names are resolved, so a handler may still change the alias or the database.
void TCBDataSource::Open() {
    Close();
    Fire(BeforeOpen);
    ResolveFileNames();
    const TCBEnv& env = TCBEnv::Instance();
    try {
        code4accessMode(c4_, IsExclusive() ? 1 : 0);
        const bool readOnly = OpenMode == TOpenMode::omReadOnly ||
                              (OpenMode == TOpenMode::omDefault && env.DefaultOpenMode == TDefaultOpenMode::domReadOnly);
        code4readOnly(c4_, readOnly ? 1 : 0);
        code4errDefaultUnique(c4_, UniqueSetting());
        if (IsClientServer()) code4autoOpen(c4_, AutoOpenIndex ? 1 : 0);

        bool cloned = false;
        // When the engine already has this alias open, a second handle is cloned from it. The swap
        // check and the index step are then left out.
        if (DATA4 existing = code4data(c4_, fileAlias_.c_str())) {
            data_ = d4openClone(existing);
            cloned = true;
        } else {
            // A replacement of the files that was left half done is finished first, so that the
            // data file is not opened beside an index or memo file of another set.
            FinishFileSetSwap();
            data_ = d4open(c4_, dataFile_.c_str());
        }
        if (!data_) {
            ClearEngineError();
            throw ECBOpenError("Error opening: " + dataFile_);
        }
        // A table that was created without tags has no production index to
        // open; one whose index file has gone is refused, so no row is
        // appended without its keys.
        const bool ownIndex = !IsClientServer() && AutoOpenIndex && !cloned;
        const bool indexThere = ownIndex && platform::fileExists(indexFile_);
        // Three cases for a table with its own index: the file is there and is opened below; it is
        // missing and the header has no flag, and the table opens without tags; it is missing
        // although the flag is set, and the open fails.
        if (ownIndex && !indexThere && HasProductionIndexFlag(d4fileName(data_))) {
            ClearEngineError();
            d4close(data_);
            data_ = 0;
            throw ECBOpenError("Error opening index: " + indexFile_);
        }
        if (indexThere) {
            code4errDefaultUnique(c4_, UniqueSetting());
            if (!ec::IndexOpen(data_, indexFile_.c_str())) {
                ClearEngineError();
                d4close(data_);
                // Zeroed with the close, so no later call uses the dead handle.
                data_ = 0;
                throw ECBOpenError("Error opening index: " + indexFile_);
            }
        }
    } catch (...) {
        engine_->ApplyDefaults();
        code4autoOpen(c4_, 0);
        throw;
    }
    engine_->ApplyDefaults();
    code4autoOpen(c4_, 0);
    // Joined only once the open has succeeded, so a failed open leaves no entry in the database's
    // list.
    database_->Joined(this);
    fileLocked_ = false;
    appendPending_ = false;
    // A handler of AfterOpen may read the row it is on.
    if (AfterOpen || !PositionsAfterOpen()) d4top(data_);
    Fire(AfterOpen);
}

// Writes a changed record, closes the file and tells the linked objects. A failed write does not
// stop the close: the exception is kept and thrown again as the last step, when the source is
// already closed and off the database's list.
void TCBDataSource::Close() {
    if (IsOpen()) {
        Fire(BeforeClose);
        std::exception_ptr failure;
        try {
            FlushRecord();
        } catch (...) {
            // The file is closed whatever happened; the caller learns of the
            // record that could not be written.
            failure = std::current_exception();
            // Marks the record as unchanged, so that d4close does not try the failed write again.
            d4changed(data_, 0);
        }
        d4close(data_);
        data_ = 0;
        if (database_) database_->Left(this);
        fileLocked_ = false;
        appendPending_ = false;
        for (TCBSourceLink* n : navigators_) ResetNavigator(n);
        // Walks a copy, because a master may detach itself in SourceClosed and so change masters_
        // during the loop.
        auto masters = masters_;
        for (TCBSourceLink* m : masters) m->SourceClosed();
        FreeParsedKeys();
        Fire(AfterClose);
        if (failure) std::rethrow_exception(failure);
    }
    FreeParsedKeys();
}

void TCBDataSource::CheckOpen(std::string_view RequestName) {
    if (!IsOpen())
        throw ECBError("The " + fileAlias_ + " file is not opened for this " + std::string(RequestName) + " request.");
}

// There is one saved state, so a second SaveState replaces the first. AppendStart keeps its own in
// appendState_ and does not disturb this one.
void TCBDataSource::SaveState() { GetState(savedState_); }
bool TCBDataSource::RestoreState() { return SetState(savedState_); }
// The base versions of the four moves change no position; they only fire OnReposition.
void TCBDataSource::GoTop() { Fire(OnReposition); }
void TCBDataSource::GoBottom() { Fire(OnReposition); }
void TCBDataSource::Skip(int) { Fire(OnReposition); }
void TCBDataSource::GoBookMark(std::int32_t) { Fire(OnReposition); }

// ---- Names and files ----

void TCBDataSource::FinishFileSetSwap() {
    // Only for files this program opens itself; in client/server mode the files are the server's.
    if (IsClientServer()) return;
    const std::string journal = platform::FileSetSwapJournalPath(dataFile_);
    if (!platform::FileSetSwapPending(journal)) return;
    try {
        // Finishes the swap recorded in the journal. If it is still in progress the open is
        // refused, as it is when the swap cannot be finished.
        if (platform::FinishFileSetSwap(journal) == platform::SwapRecovery::InProgress)
            throw ECBOpenError("Error opening: " + dataFile_ + " (its files are being replaced)");
    } catch (const platform::FileSetSwapError& e) {
        throw ECBOpenError("Error opening: " + dataFile_ + " (" + e.what() + ")");
    }
}

// Looks the database up by name and works out the three file names anew on each call, so changed
// folders take effect at the next use. It starts the engine if need be and throws when the
// database, the engine or its handle is missing.
void TCBDataSource::ResolveFileNames() {
    if (DataBaseName.empty()) throw ECBOpenError("The DataBaseName property has not been specified.");
    TCBDataBase* db = TCBEnv::Instance().FindDatabase(DataBaseName);
    if (!db) throw ECBOpenError("DataBase: " + DataBaseName + " could not be found.");
    TCBEngine* engine = db->CBEngine();
    if (!engine) throw ECBOpenError("The CBEngine for " + DataBaseName + " has not been specified.");
    if (!engine->Started()) engine->Start();
    if (!engine->Handle()) throw ECBOpenError("CBEngine: " + engine->Name() + " could not be initialized.");
    // An open source stays with the database it opened on.
    if (IsOpen() && database_ && database_ != db) database_->Left(this);
    database_ = db;
    engine_ = engine;
    c4_ = engine->Handle();
    const int kind = engine->GetIndexKind();
    if (kind == 3) throw ECBOpenError("Index extension unknown.");
    const bool clientServer = IsClientServer();
    // Without a data path the table is looked for beside the program, but in client/server mode
    // the path stays empty and the bare name goes to the server.
    const std::string folder =
        (!db->DataPath().empty() || clientServer) ? db->DataPath() : TCBEnv::Instance().ProgramFolder;
    dataFile_ = folder + fileAlias_ + ".DBF";
    // The index may have a folder of its own in local mode; otherwise it lies beside the data
    // file, where the memo file is in both modes.
    const std::string indexFolder =
        (!clientServer && !db->IndexPath().empty()) ? db->IndexPath() : platform::folderOf(dataFile_);
    const std::string dataFolder = platform::folderOf(dataFile_);
    // With the data path "/d/", alias "STATDATA" and kind 2 the names are /d/STATDATA.DBF,
    // /d/STATDATA.CDX and /d/STATDATA.FPT.
    switch (kind) {
        case 0: indexFile_ = indexFolder + fileAlias_ + ".CGP"; memoFile_ = dataFolder + fileAlias_ + ".DBT"; break;
        case 2: indexFile_ = indexFolder + fileAlias_ + ".CDX"; memoFile_ = dataFolder + fileAlias_ + ".FPT"; break;
        default: indexFile_ = indexFolder + fileAlias_ + ".MDX"; memoFile_ = dataFolder + fileAlias_ + ".DBT"; break;
    }
}

// These getters resolve first, so they work on a closed source, but they may start the engine and
// throw like Open.
void TCBDataSource::GetDataFileName(std::string& Name) { ResolveFileNames(); Name = dataFile_; }
void TCBDataSource::GetIndexFileName(std::string& Name) { ResolveFileNames(); Name = indexFile_; }
void TCBDataSource::GetMemoFileName(std::string& Name) { ResolveFileNames(); Name = memoFile_; }
std::string TCBDataSource::GetDataFileName() { ResolveFileNames(); return dataFile_; }
std::string TCBDataSource::GetIndexFileName() { ResolveFileNames(); return indexFile_; }
std::string TCBDataSource::GetMemoFileName() { ResolveFileNames(); return memoFile_; }

// The source's own setting wins; only sdDefault asks the environment.
bool TCBDataSource::HideDeleted() const {
    return SetDeleted == TSetDeleted::sdTrue ||
           (SetDeleted == TSetDeleted::sdDefault && TCBEnv::Instance().DefaultDeleted);
}

bool TCBDataSource::IsExclusive() const {
    return Exclusive == TExclusive::exTrue ||
           (Exclusive == TExclusive::exDefault && TCBEnv::Instance().DefaultExclusive);
}

// Fills in what an index name lacks. A name without a folder gets the index path, else the data
// path, else the program folder; a name without a dot gets the engine's extension. With the index
// path "/i/" and the extension "CDX", "CLAIMS" becomes "/i/CLAIMS.CDX", while "x/CLAIMS.NDX" stays
// as given.
std::string TCBDataSource::CompleteIndexName(const std::string& FileName) {
    std::string name = platform::toSlashes(FileName);
    if (platform::folderOf(name).empty()) {
        std::string folder;
        if (database_) folder = !database_->IndexPath().empty() ? database_->IndexPath() : database_->DataPath();
        if (folder.empty()) folder = TCBEnv::Instance().ProgramFolder;
        name = folder + name;
    }
    if (platform::fileNameOf(name).find('.') == std::string::npos) {
        std::string ext;
        if (engine_) engine_->GetIndexExtension(ext);
        name += "." + ext;
    }
    return name;
}

// Opens a further index file on the open table. On a closed source it does nothing, where
// CloseIndex throws.
void TCBDataSource::OpenIndex(const std::string& FileName) {
    if (!IsOpen()) return;
    const std::string name = CompleteIndexName(FileName);
    code4errDefaultUnique(c4_, UniqueSetting());
    const auto index = ec::IndexOpen(data_, name.c_str());
    // Comes before the result is checked, so the engine's defaults are back even when the open
    // failed.
    engine_->ApplyDefaults();
    if (!index) {
        ClearEngineError();
        throw ECBOpenError("Error opening index: " + FileName);
    }
}

void TCBDataSource::CloseIndex(const std::string& FileName) {
    CheckOpen("CloseIndex");
    if (platform::samePath(platform::toSlashes(FileName), indexFile_))
        throw ECBEngineError("You cannot close a production index with \"CloseIndex\".");
    const std::string name = CompleteIndexName(FileName);
    // An index that is not open is passed over without an error.
    if (const auto index = ec::IndexOf(data_, name.c_str())) ec::IndexClose(index);
}

// ---- Position ----

std::int32_t TCBDataSource::RecNo() {
    CheckOpen("RecNo");
    // At the end of the file there is no current record, and 0 says so instead of the engine's
    // number past the last row.
    if (d4eof(data_) == 1) return 0;
    return static_cast<std::int32_t>(d4recNo(data_));
}

// ---- Fields ----

FIELD4 TCBDataSource::FieldOrRaise(const std::string& FieldName) {
    const FIELD4 f = d4field(data_, FieldName.c_str());
    if (!f) throw ECBFieldError("Invalid field name: " + FieldName);
    return f;
}

FIELD4 TCBDataSource::GetFieldHandle(const std::string& FieldName) {
    CheckOpen("GetFieldHandle");
    return FieldOrRaise(FieldName);
}

// Gives the text without trailing blanks. Memo text is taken by its length, so it may hold zero
// bytes. Types B and G are not trimmed, because a blank at the end of binary data is part of it.
void TCBDataSource::FieldAsString(const std::string& FieldName, std::string& Value) {
    CheckOpen("FieldAsString");
    const FIELD4 f = FieldOrRaise(FieldName);
    const char type = static_cast<char>(f4type(f));
    if (isMemoType(type)) {
        const unsigned len = f4memoLen(f);
        const char* text = f4memoStr(f);
        Value = text ? std::string(text, len) : std::string();
        if (type == 'M') Value = TrimTrailingBlanks(Value);
    } else {
        const char* text = f4str(f);
        Value = TrimTrailingBlanks(text ? std::string_view(text, f4len(f)) : std::string_view());
    }
}

std::string TCBDataSource::FieldAsString(const std::string& FieldName) {
    std::string v;
    FieldAsString(FieldName, v);
    return v;
}

// Like FieldAsString but with trailing blanks kept: a character field ten wide that holds "AB"
// gives ten characters here and two there.
void TCBDataSource::FieldAsStringRaw(const std::string& FieldName, std::string& Value) {
    CheckOpen("FieldAsStringRaw");
    const FIELD4 f = FieldOrRaise(FieldName);
    if (isMemoType(static_cast<char>(f4type(f)))) {
        const unsigned len = f4memoLen(f);
        const char* text = f4memoStr(f);
        Value = text ? std::string(text, len) : std::string();
    } else {
        const char* text = f4str(f);
        Value = text ? std::string(text, f4len(f)) : std::string();
    }
}

std::string TCBDataSource::FieldAsStringRaw(const std::string& FieldName) {
    std::string v;
    FieldAsStringRaw(FieldName, v);
    return v;
}

void TCBDataSource::FieldAsStringAnsi(const std::string& FieldName, std::string& Value) {
    FieldAsString(FieldName, Value);
    Value = OemToAnsiText(Value);
}

// A blank field is trimmed to nothing and gives ' ', so the caller gets a character in either
// case.
char TCBDataSource::FieldAsChar(const std::string& FieldName) {
    const std::string v = FieldAsString(FieldName);
    return v.empty() ? ' ' : v[0];
}

std::int32_t TCBDataSource::FieldAsInteger(const std::string& FieldName) {
    CheckOpen("FieldAsInteger");
    return f4int(FieldOrRaise(FieldName));
}

// Reads through the trimmed text, where FieldAsInteger lets the engine convert.
double TCBDataSource::FieldAsFloat(const std::string& FieldName) {
    return NumberFromDbfText(FieldAsString(FieldName));
}

platform::delphi::TDateTime TCBDataSource::FieldAsDate(const std::string& FieldName) {
    return DateFromYYYYMMDD(FieldAsString(FieldName));
}

bool TCBDataSource::FieldAsBoolean(const std::string& FieldName) {
    CheckOpen("FieldAsBoolean");
    // Only a positive answer is True; 0 and a negative engine code both give False.
    return f4true(FieldOrRaise(FieldName)) > 0;
}

// Copies the memo and adds a zero byte. Dest must have room for FieldLength plus one: a memo of
// 200 bytes needs 201. The length is not checked against the buffer, and an empty memo still
// writes the zero byte.
void TCBDataSource::CopyMemoField(const std::string& FieldName, char* Dest) {
    CheckOpen("CopyMemoField");
    const FIELD4 f = FieldOrRaise(FieldName);
    const unsigned len = f4memoLen(f);
    const char* text = f4memoStr(f);
    if (text && len) std::memcpy(Dest, text, len);
    Dest[len] = '\0';
}

int TCBDataSource::FieldNo(const std::string& FieldName) {
    CheckOpen("FieldNo");
    // An unknown name does not raise here, unlike in the other field calls; the engine's answer is
    // passed on.
    return d4fieldNumber(data_, FieldName.c_str());
}

// For a memo this is the length of the current row's text, which changes from row to row; for
// other types it is the fixed field width.
int TCBDataSource::FieldLength(const std::string& FieldName) {
    CheckOpen("FieldLength");
    const FIELD4 f = FieldOrRaise(FieldName);
    if (isMemoType(static_cast<char>(f4type(f)))) return static_cast<int>(f4memoLen(f));
    return static_cast<int>(f4len(f));
}

int TCBDataSource::FieldDecimals(const std::string& FieldName) {
    CheckOpen("FieldDecimals");
    return f4decimals(FieldOrRaise(FieldName));
}

char TCBDataSource::FieldType(const std::string& FieldName) {
    CheckOpen("FieldType");
    return static_cast<char>(f4type(FieldOrRaise(FieldName)));
}

int TCBDataSource::FieldCount() {
    CheckOpen("FieldCount");
    return d4numFields(data_);
}

// Catches a missing lock that the engine noted in its error code. The Replace methods call it
// before checkAssignResult, which looks at what the assignment itself returned.
void TCBDataSource::AfterReplace() {
    if (engine_ && engine_->GetErrorCode() == e4lock) {
        engine_->ClearError();
        throw ECBFieldError("Lock Required.");
    }
}

namespace {

// The assignment's own result: a value that does not fit or a file that
// cannot be written must not pass as written.
void checkAssignResult(TCBEngine* engine, int rc, const std::string& FieldName) {
    // The engine's error is cleared before each throw, since the exception now carries the failure
    // and a code left standing would disturb later calls.
    if (rc == e4lock) {
        if (engine) engine->ClearError();
        throw ECBFieldError("Lock Required.");
    }
    if (rc == e4numeric) {
        if (engine) engine->ClearError();
        throw ECBFieldError("Value too wide for field " + FieldName + ".");
    }
    if (rc == e4write) {
        if (engine) engine->ClearError();
        throw ECBFieldError("Could not write field " + FieldName + ".");
    }
}

}  // namespace

// The Replace methods share one course: check that the table is open, find the field, assign to
// the record buffer, then run both result checks. Most also check the type first. The row itself
// is written later, by a flush, a move, an unlock or the end of an append.
void TCBDataSource::ReplaceString(const std::string& FieldName, const std::string& Value) {
    CheckOpen("ReplaceString");
    const FIELD4 f = FieldOrRaise(FieldName);
    if (f4type(f) != 'C') throw ECBFieldError("Type Mismatch: " + FieldName + " is not a string field.");
    const int rc = f4assignN(f, Value.data(), static_cast<unsigned>(Value.size()));
    AfterReplace();
    checkAssignResult(engine_, rc, FieldName);
}

void TCBDataSource::ReplaceStringAnsi(const std::string& FieldName, const std::string& Value) {
    ReplaceString(FieldName, AnsiToOemText(Value));
}

void TCBDataSource::ReplaceChar(const std::string& FieldName, char Ch) {
    CheckOpen("ReplaceChar");
    const FIELD4 f = FieldOrRaise(FieldName);
    if (f4type(f) != 'C') throw ECBFieldError("Type Mismatch: " + FieldName + " is not a string field.");
    const int rc = f4assignN(f, &Ch, 1);
    AfterReplace();
    checkAssignResult(engine_, rc, FieldName);
}

void TCBDataSource::ReplaceInteger(const std::string& FieldName, std::int32_t Value) {
    CheckOpen("ReplaceInteger");
    const FIELD4 f = FieldOrRaise(FieldName);
    const int type = f4type(f);
    if (type != 'I' && type != 'N') throw ECBFieldError("Type Mismatch: " + FieldName + " is not a numeric field.");
    const int rc = f4assignLong(f, Value);
    AfterReplace();
    checkAssignResult(engine_, rc, FieldName);
}

void TCBDataSource::ReplaceFloat(const std::string& FieldName, double Value) {
    CheckOpen("ReplaceFloat");
    const FIELD4 f = FieldOrRaise(FieldName);
    const int type = f4type(f);
    if (type != 'F' && type != 'N') throw ECBFieldError("Type Mismatch: " + FieldName + " is not a numeric field.");
    const int width = static_cast<int>(f4len(f));
    const std::string image = FloatToField(width, f4decimals(f), Value);
    // Refused before the assignment, so the old value stays. In a field six wide with two
    // decimals, 12345.67 needs eight characters and is turned down instead of being cut; infinity
    // and NaN are turned down too.
    if (!std::isfinite(Value) || static_cast<int>(image.size()) > width)
        throw ECBFieldError("Value too wide for field " + FieldName + ".");
    const int rc = f4assignN(f, image.data(), static_cast<unsigned>(image.size()));
    AfterReplace();
    checkAssignResult(engine_, rc, FieldName);
}

void TCBDataSource::ReplaceDate(const std::string& FieldName, platform::delphi::TDateTime Value) {
    CheckOpen("ReplaceDate");
    const FIELD4 f = FieldOrRaise(FieldName);
    if (f4type(f) != 'D') throw ECBFieldError("Type Mismatch: " + FieldName + " is not a date field.");
    const std::string image = DateToDbf(Value);
    const int rc = f4assignN(f, image.data(), static_cast<unsigned>(image.size()));
    AfterReplace();
    checkAssignResult(engine_, rc, FieldName);
}

// Assigns no characters, which leaves the field blank. Memo fields are refused, because their text
// is not in the record.
void TCBDataSource::ReplaceBlank(const std::string& FieldName) {
    CheckOpen("ReplaceBlank");
    const FIELD4 f = FieldOrRaise(FieldName);
    if (isMemoType(static_cast<char>(f4type(f))))
        throw ECBFieldError("Type Mismatch: " + FieldName + " is a memo field.");
    const int rc = f4assignN(f, "", 0);
    AfterReplace();
    checkAssignResult(engine_, rc, FieldName);
}

// Does not check the field type: the letter T or F goes into whatever field is named.
void TCBDataSource::ReplaceBoolean(const std::string& FieldName, bool Value) {
    CheckOpen("ReplaceBoolean");
    const FIELD4 f = FieldOrRaise(FieldName);
    const int rc = f4assignN(f, Value ? "T" : "F", 1);
    AfterReplace();
    checkAssignResult(engine_, rc, FieldName);
}

void TCBDataSource::ReplaceMemo(const std::string& FieldName, const std::string& Text) {
    CheckOpen("ReplaceMemo");
    const FIELD4 f = FieldOrRaise(FieldName);
    if (f4type(f) != 'M') throw ECBFieldError("Type Mismatch: " + FieldName + " is not a memo field.");
    const int rc = f4memoAssignN(f, Text.data(), static_cast<unsigned>(Text.size()));
    AfterReplace();
    checkAssignResult(engine_, rc, FieldName);
}

// ---- Records ----

namespace {
// Called just before a row is written. It is atomic so that it can be set while another thread
// writes, and relaxed order is enough because nothing but the pointer itself is passed on.
std::atomic<testing::RowWriteHook> g_rowWriteHook{nullptr};
void beforeRowWrite() {
    if (const testing::RowWriteHook hook = g_rowWriteHook.load(std::memory_order_relaxed)) hook();
}
}  // namespace

void testing::SetRowWriteHook(RowWriteHook hook) { g_rowWriteHook.store(hook, std::memory_order_relaxed); }

// Marks the current record as deleted; the row stays in the file, and HideDeleted tells whether
// such rows are to be hidden.
void TCBDataSource::Delete() {
    CheckOpen("Delete");
    Fire(BeforeDelete);
    d4delete(data_);
    Fire(AfterDelete);
}

// Writes the current record if it was changed. Close, AppendBlank and AppendStart call it before
// they leave the record, and Unlock does so in exclusive and client/server use.
void TCBDataSource::FlushRecord() {
    if (!IsOpen()) return;
    // A pending append is written by AppendEnd and never over the current
    // record; a move or close that comes first drops it, as the engine does.
    if (appendPending_) {
        appendPending_ = false;
        return;
    }
    // A value of -1 only asks for the changed flag; Close and AbandonEdits pass 0 to clear it.
    if (d4changed(data_, -1) <= 0) return;
    // Past the last row there is no record the buffer could be written to.
    if (d4eof(data_) == 1) return;
    beforeRowWrite();
    const int rc = d4writeLow(data_, d4recNo(data_), 0, 1);
    if (rc == 0) return;
    if (rc == r4unique) UniqueKeyViolation();
    ClearEngineError();
    throw ECBDataSourceError("Could not flush record.");
}

void TCBDataSource::Flush() {
    CheckOpen("Flush");
    if (d4changed(data_, -1) > 0) beforeRowWrite();
    const int rc = d4flush(data_);
    // r4uniqueContinue is no failure: the row was written and only its duplicate key was left out.
    if (rc == 0 || rc == r4uniqueContinue) return;
    if (rc == r4unique) UniqueKeyViolation();
    ClearEngineError();
    throw ECBError("Could not perform flush.");
}

// Writes a blank row at once, where AppendStart and AppendEnd let the fields be filled first. A
// duplicate key goes to UniqueKeyViolation; other failures give False.
bool TCBDataSource::AppendBlank() {
    CheckOpen("AppendBlank");
    FlushRecord();
    Fire(BeforeAppend);
    d4appendStart(data_, 0);
    // The engine's append starts with the contents of the current record in the buffer, so they
    // are blanked.
    d4blank(data_);
    beforeRowWrite();
    const int rc = d4append(data_);
    if (rc == 0) {
        Fire(AfterAppend);
        return true;
    }
    if (rc == r4unique) UniqueKeyViolation();
    return false;
}

// Begins an append whose fields the caller then fills; AppendEnd or AppendEndLocked writes it, and
// AbandonEdits drops it. A change to the current record is flushed first, because the new row
// takes over its buffer. The state is saved before the append begins, so AbandonEdits can return
// to that record.
void TCBDataSource::AppendStart() {
    CheckOpen("AppendStart");
    FlushRecord();
    GetState(appendState_);
    if (d4appendStart(data_, 0) != 0) throw ECBDataSourceError("AppendStart failed.");
    d4blank(data_);
    Fire(BeforeAppend);
    appendPending_ = true;
}

// Writes the row begun by AppendStart. On failure appendPending_ stays set, so the caller can
// correct the fields and try again or call AbandonEdits.
bool TCBDataSource::AppendEnd() {
    CheckOpen("AppendEnd");
    beforeRowWrite();
    const int rc = d4append(data_);
    if (rc == 0) {
        Fire(AfterAppend);
        // A lock the caller took with FileLock stays; otherwise the lock taken for the append is
        // given up here.
        if (!fileLocked_) Unlock();
        appendPending_ = false;
        return true;
    }
    if (rc == r4unique) UniqueKeyViolation();
    ClearEngineError();
    return false;
}

// Like AppendEnd, but it leaves the locks in place. The pending flag is cleared before
// AfterAppend, so a change the handler makes to the new row can be flushed.
bool TCBDataSource::AppendEndLocked() {
    CheckOpen("AppendEnd");
    beforeRowWrite();
    const int rc = d4append(data_);
    if (rc == 0) {
        appendPending_ = false;
        Fire(AfterAppend);
        return true;
    }
    if (rc == r4unique) UniqueKeyViolation();
    ClearEngineError();
    return false;
}

// Drops unsaved work in one of two ways: a started append goes back to the record, tag and BOF
// flag from before it, and a changed record is read again from the file.
void TCBDataSource::AbandonEdits() {
    CheckOpen("AbandonEdits");
    if (appendPending_) {
        appendPending_ = false;
        // Ends the engine's append and puts the record the append started from back.
        d4refreshRecord(data_);
        SetState(appendState_);
        return;
    }
    // Cleared before the record is read again, so the dropped change is not written on the way.
    d4changed(data_, 0);
    if (d4eof(data_) != 1) d4refreshRecord(data_);
}

// Locks the current record and reads it again, so that edits start from what other workstations
// last wrote. Lock first and change afterwards, because reading again drops unsaved changes. In
// exclusive use no lock is needed, and the call only fires its events.
bool TCBDataSource::RecordLock() {
    CheckOpen("RecordLock");
    Fire(BeforeRecordLock);
    if (!IsExclusive()) {
        if (d4lockInternal(data_, d4recNo(data_), 1, 1) != 0) {
            ClearEngineError();
            return false;
        }
        d4refreshRecord(data_);
    }
    Fire(AfterRecordLock);
    return true;
}

bool TCBDataSource::FileLock() {
    CheckOpen("FileLock");
    Fire(BeforeFileLock);
    if (!IsExclusive()) {
        if (d4lockAllInternal(data_, 1) != 0) {
            ClearEngineError();
            return false;
        }
        // Buffered rows may be older than the lock, so the engine must read them again; a search
        // made under the lock then sees what others added.
        d4refresh(data_);
        fileLocked_ = true;
    }
    Fire(AfterFileLock);
    return true;
}

// Writes changes while the lock is still held, so the next holder reads the new values. If the
// write throws, the lock stays and fileLocked_ keeps its value; the caller then calls AbandonEdits
// and Unlock again, as AddMonthlyUsageStatistic does.
void TCBDataSource::Unlock() {
    if (!IsOpen()) return;
    Fire(BeforeUnlock);
    if (IsExclusive() || IsClientServer())
        FlushRecord();
    else
        Flush();
    d4unlock(data_);
    fileLocked_ = false;
    Fire(AfterUnlock);
}

// ---- Tags ----

void TCBDataSource::FreeKeyExpression() {
    // Only forgets the selected key. The expression belongs to parsedKeys_, which may hand it out
    // again when the tag is next selected.
    keyExpr_ = 0;
    keyTag_ = 0;
    keyType_ = 0;
    keyLength_ = 0;
}

void TCBDataSource::FreeParsedKeys() {
    // First, because keyExpr_ may be one of the expressions freed below.
    FreeKeyExpression();
    for (const ParsedKey& key : parsedKeys_) ec::ExprFree(key.expr);
    parsedKeys_.clear();
}

// Gives 0 for a closed table and for an empty name; callers treat 0 as not found.
std::uint32_t TCBDataSource::LocateTag(const std::string& TagName) {
    if (!IsOpen() || TagName.empty()) return 0;
    return ec::Tag(data_, TagName.c_str());
}

std::uint32_t TCBDataSource::SelectedTag() {
    if (!IsOpen()) return 0;
    return ec::TagSelected(data_);
}

void TCBDataSource::GetTagName(std::string& Name) {
    Name.clear();
    if (!IsOpen()) return;
    if (const auto tag = ec::TagSelected(data_))
        if (const char* alias = ec::TagAlias(tag)) Name = alias;
}

std::string TCBDataSource::GetTagName() {
    std::string name;
    GetTagName(name);
    return name;
}

// Selects a tag by name, and an empty name goes back to record order. OldTagName is filled in even
// when nothing changes. Choosing the tag already selected returns early and so keeps its scope;
// otherwise the scope ends, even if the new tag is then not found.
void TCBDataSource::SetTag(const std::string& TagName, std::string& OldTagName) {
    CheckOpen("SetTag");
    OldTagName = GetTagName();
    if (platform::equalsIgnoringAsciiCase(OldTagName, TagName)) return;
    scopeSet_ = false;
    std::uint32_t tag = 0;
    if (!TagName.empty()) {
        tag = LocateTag(TagName);
        if (!tag) {
            ClearEngineError();
            throw ECBTagError("Could not locate tag: " + TagName);
        }
    }
    FreeKeyExpression();
    // 2 means not asked yet; IsTagDescending finds the answer at its first call and keeps it.
    tagDescending_ = 2;
    ec::TagSelect(data_, tag);
    if (!tag) return;
    const char* expression = ec::TagExpression(tag);
    const std::string_view text = expression ? expression : "";
    // Parsed expressions are kept while the table is open, so switching back and forth between
    // tags parses each one once. The text is compared as well as the handle, so a handle that now
    // stands for another expression does not match an old entry.
    auto parsed = std::find_if(parsedKeys_.begin(), parsedKeys_.end(),
                               [&](const ParsedKey& key) { return key.tag == tag && key.text == text; });
    if (parsed == parsedKeys_.end()) {
        const std::uint32_t expr = expression ? ec::ExprParse(data_, expression) : 0;
        const int type = expr ? ec::ExprType(expr) : -1;
        if (!expr || type <= 0) {
            // By now the tag is selected but has no key expression, so until another tag is chosen
            // the key readers give an empty text or 0.
            ec::ExprFree(expr);
            ClearEngineError();
            throw ECBTagError("Could not parse tag expression");
        }
        parsedKeys_.push_back({tag, std::string(text), expr, static_cast<char>(type), ec::ExprLen(expr)});
        parsed = std::prev(parsedKeys_.end());
    }
    // The values are copied out of the entry, so later growth of parsedKeys_ does not matter.
    keyExpr_ = parsed->expr;
    keyType_ = parsed->type;
    keyLength_ = parsed->length;
    keyTag_ = tag;
}

void TCBDataSource::SetTag(const std::string& TagName) {
    std::string old;
    SetTag(TagName, old);
}

bool TCBDataSource::TagExists(const std::string& TagName) {
    CheckOpen("TagExists");
    return LocateTag(TagName) != 0;
}

// Selects the tag after the current one and gives its name. After the last tag the name is empty
// and the selection stays, so a caller can loop until the name is empty.
void TCBDataSource::NextTag(std::string& Name) {
    Name.clear();
    if (!IsOpen()) return;
    const auto next = ec::TagNext(data_, ec::TagSelected(data_));
    if (!next) return;
    const char* alias = ec::TagAlias(next);
    if (!alias) return;
    Name = alias;
    SetTag(Name);
}

std::vector<TCBDataSource::TTagInfo> TCBDataSource::TagList() {
    std::vector<TTagInfo> tags = TagInfos();
    // Listing the tags once went through selecting each, which ended any
    // scope a reopened table still held: a scope is set after the open.
    if (!tags.empty()) scopeSet_ = false;
    return tags;
}

// Walks the tags without selecting them, so the current tag and scope stay as they are; TagList is
// the variant that ends the scope.
std::vector<TCBDataSource::TTagInfo> TCBDataSource::TagInfos() {
    std::vector<TTagInfo> tags;
    if (!IsOpen()) return tags;
    for (auto tag = ec::TagNext(data_, 0); tag; tag = ec::TagNext(data_, tag)) {
        const char* alias = ec::TagAlias(tag);
        if (!alias) break;
        const char* expression = ec::TagExpression(tag);
        tags.push_back(TTagInfo{alias, expression ? expression : "", ec::TagUnique(tag), ec::TagDescending(tag)});
    }
    return tags;
}

void TCBDataSource::EndReopenedScope() {
    if (!IsOpen()) return;
    // Looks only at the first tag: one with a name is enough for TagList to have ended the scope,
    // so the effect is the same without building the list.
    const auto first = ec::TagNext(data_, 0);
    if (first && ec::TagAlias(first)) scopeSet_ = false;
}

void TCBDataSource::GetTagExpression(std::string& Text) {
    Text.clear();
    if (!IsOpen()) return;
    if (const auto tag = ec::TagSelected(data_))
        if (const char* e = ec::TagExpression(tag)) Text = e;
}

bool TCBDataSource::IsTagDescending() {
    CheckOpen("IsTagDescending");
    if (tagDescending_ == 2) {
        const auto tag = ec::TagSelected(data_);
        tagDescending_ = tag && ec::TagDescending(tag) ? 1 : 0;
    }
    return tagDescending_ == 1;
}

bool TCBDataSource::IsTagUnique() {
    if (!IsOpen()) return false;
    const auto tag = ec::TagSelected(data_);
    return tag && ec::TagUnique(tag);
}

// Gives the current record's key as text for character, date and logical keys; numeric keys give
// an empty view and are read with TagKeyValueAsDouble. The view may point into memory the engine
// owns, so it is to be copied before the next engine call, as TagKeyValueAsString does.
std::string_view TCBDataSource::KeyTextView() {
    if (!keyExpr_) return {};
    if (keyType_ == 'C' || keyType_ == 'D') {
        // After a move in the tag its entry holds the text: nothing to evaluate.
        unsigned held = 0;
        const char* text = keyType_ == 'C' ? ec::TagKeyCurrent(data_, keyTag_, &held) : nullptr;
        // The tag's entry is used only when its length matches the parsed expression; otherwise
        // the expression is evaluated. The text ends at the first zero byte or at the full key
        // length.
        if (text && static_cast<int>(held) == keyLength_) return std::string_view(text, strnlen(text, held));
        text = ec::ExprStr(keyExpr_);
        if (!text) return {};
        return std::string_view(text, strnlen(text, keyLength_ > 0 ? static_cast<std::size_t>(keyLength_) : 0));
    }
    if (keyType_ == 'L') return ec::ExprTrue(keyExpr_) > 0 ? "T" : "F";
    return {};
}

void TCBDataSource::TagKeyValueAsString(std::string& Value) {
    CheckOpen("TagKeyValueAsString");
    Value.assign(KeyTextView());
}

std::string TCBDataSource::TagKeyValueAsString() {
    std::string v;
    TagKeyValueAsString(v);
    return v;
}

// Numeric keys give their value and logical keys 1 or 0. Other key types, and a table without a
// selected tag, give 0, which cannot be told from a key of zero.
double TCBDataSource::TagKeyValueAsDouble() {
    CheckOpen("TagKeyValueAsDouble");
    if (!keyExpr_) return 0;
    if (keyType_ == 'N' || keyType_ == 'd' || keyType_ == 'n') return ec::ExprDouble(keyExpr_);
    if (keyType_ == 'L') return ec::ExprTrue(keyExpr_) > 0 ? 1 : 0;
    return 0;
}

// ---- Links ----

void TCBDataSource::SetLinkedDataSource(TCBSourceLink* Navigator, TCBDataSource* Source) {
    if (!Navigator) return;
    // Taken off the old list first, so a navigator stands in one list at a time, and linking it
    // again to the same source does not list it twice.
    if (Navigator->LinkedSource) eraseLink(Navigator->LinkedSource->navigators_, Navigator);
    Navigator->LinkedSource = Source;
    if (Source) Source->navigators_.push_back(Navigator);
}

void TCBDataSource::ResetNavigator(TCBSourceLink* Navigator) {
    if (Navigator) Navigator->SourceClosed();
}

void TCBDataSource::AttachMaster(TCBSourceLink* Master) {
    if (!Master || Master->LinkedSource == this) return;
    // The old source lets go before this one takes over, since DetachMaster sets LinkedSource to
    // null and would undo the new link if it came later.
    if (Master->LinkedSource) Master->LinkedSource->DetachMaster(Master);
    Master->LinkedSource = this;
    masters_.push_back(Master);
}

void TCBDataSource::DetachMaster(TCBSourceLink* Master) {
    if (!Master) return;
    eraseLink(masters_, Master);
    // The link is cleared only if it still points here, so a late detach does not break a link to
    // another source.
    if (Master->LinkedSource == this) Master->LinkedSource = nullptr;
}

}  // namespace dbaccess
