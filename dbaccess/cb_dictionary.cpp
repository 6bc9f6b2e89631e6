/*
 * Turns a database's structure file into a list of table definitions and reshapes the selected
 * tables on disk to match them. LoadDictionary has to run first, since it finds database_ and
 * engine_ and fills fileList_, items_ and selected_, on which the rest works. UpdateStructures,
 * Reindex, Pack and Rebuild each pass a lambda to ForEachSelected, which points fileTable_ at one
 * entry, completes a swap left unfinished and then runs the lambda. UpdateStructures and Rebuild
 * prepare their result in tempTable_ and hand it to ReplaceWithTemp, while Reindex and Pack work
 * on the live table directly.
 */
#include "dbaccess/cb_dictionary.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "dbaccess/cb_database.h"
#include "dbaccess/cb_engine.h"
#include "dbaccess/cb_env.h"
#include "dbaccess/cb_errors.h"
#include "dbaccess/cb_parse.h"
#include "dbaccess/cb_values.h"
#include "platform/fileswap/file_set_swap.h"
#include "platform/interaction/interaction.h"
#include "platform/paths/paths.h"
#include "platform/safefile/followed_read.h"

namespace dbaccess {

namespace {

// Drops spaces only, not tabs, and upper-cases the rest, so "Define File" and "DEFINEFILE" compare
// equal. The cast to unsigned char is needed because toupper is undefined for negative char
// values.
std::string upperNoBlanks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool lessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// A file name part: no folder, no extension, at most 8 characters.
std::string entryName(const std::string& given) { return FileBaseName(given).substr(0, 8); }

// Lines that describe a table belong to the latest DEFINEFILE. With none read yet this throws
// std::out_of_range, which the ECBParseError handler in LoadDictionary does not catch, so it
// reaches the caller without a line number.
TFileNode& currentEntry(std::vector<TFileNode>& files) {
    if (files.empty()) throw std::out_of_range("List index out of bounds (-1)");
    return files.back();
}

// Closes the table when the scope ends, whatever happened.
struct CloseAfter {
    TCBTable& t;
    ~CloseAfter() {
        // An exception leaving a destructor would end the program, so a failing Close is swallowed
        // here. Code that must notice such a failure calls Close itself before the scope ends.
        try {
            t.Close();
        } catch (...) {
        }
    }
};

}  // namespace

TCBDataDictionary::TCBDataDictionary(std::string name) : name_(std::move(name)) {
    for (TCBTable* t : {&fileTable_, &tempTable_}) {
        t->Exclusive = TExclusive::exTrue;
        t->AutoOpenIndex = false;
    }
}

TCBDataDictionary::~TCBDataDictionary() = default;

// Only names change here. The database is looked up by the next LoadDictionary, and until then
// database_ and engine_ keep their earlier values.
void TCBDataDictionary::SetDataBaseName(const std::string& name) {
    dataBaseName_ = name;
    fileTable_.DataBaseName = name;
    tempTable_.DataBaseName = name;
}

void TCBDataDictionary::Message(const std::string& text) {
    if (MessagePanel) MessagePanel(text);
    // Runs even without a MessagePanel, so the user interface gets a turn during long work.
    // Handlers may therefore run in the middle of an operation.
    platform::currentInteraction().processPendingMessages();
}

void TCBDataDictionary::Report(const std::exception& e) {
    if (OnFileException)
        OnFileException(e);
    else
        platform::currentInteraction().message(e.what(), platform::MessageKind::error);
}

// Resolves the name to a database and then to its engine, with a separate error for each missing
// link. The engine is started on demand, because the table work that follows needs a running one.
void TCBDataDictionary::BindDatabase() {
    if (dataBaseName_.empty()) throw ECBError("No DataBase was specified for Data Dictionary: " + name_ + ".");
    database_ = TCBEnv::Instance().FindDatabase(dataBaseName_);
    if (!database_) throw ECBError("DataBase: " + dataBaseName_ + " could not be found.");
    engine_ = database_->CBEngine();
    if (!engine_) throw ECBOpenError("No CBEngine was specified for database: " + dataBaseName_ + ".");
    if (!engine_->Started()) engine_->Start();
}

void TCBDataDictionary::LoadDictionary() {
    // Emptied before anything can fail, so a load that throws leaves an empty dictionary and not
    // the previous one.
    items_.clear();
    selected_.clear();
    fileList_.clear();
    BindDatabase();
    const std::string path = database_->GetStruFileName();
    if (path.empty()) throw ECBDictionaryError("Could not open " + database_->StruFile + ".");
    // A FIFO or a file without end at the name is refused, never waited on.
    const platform::ReadResult read = platform::ReadRegularFileFollowingLinks(path, platform::kTextFileReadCap);
    if (!read.ok()) throw ECBDictionaryError("Could not open " + database_->StruFile + ".");
    std::istringstream in(read.bytes);

    // Entries gather in this local list and reach fileList_ only after the last line has parsed,
    // so a bad line never leaves half a dictionary behind.
    std::vector<TFileNode> files;
    TCBParse parser;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline removes only the line feed. With CR LF line ends the carriage return would
        // otherwise stay attached to the last argument.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        try {
            parser.SetLine(line);
            parser.Parse();
            const std::string keyword = upperNoBlanks(parser.GetKeyword());
            // Blank lines and lines starting with '*' are skipped, but they have been counted
            // already, so the number in an error matches the line in the file.
            if (keyword.empty() || keyword[0] == '*') continue;
            if (keyword == "DEFINEFILE") {
                TFileNode node;
                // The cut to 8 characters turns "CUSTOMERS" into "CUSTOMER", so names that share
                // their first 8 characters refer to the same table.
                node.Name = entryName(parser.GetArgument(1)->AsString());
                files.push_back(std::move(node));
            } else if (keyword == "DESCRIPTION") {
                const std::string text = parser.GetArgument(1)->AsString();
                currentEntry(files).Description = text;
            } else if (keyword == "DEFINEFIELD") {
                TFieldNode field;
                field.Name = parser.GetArgument(1)->AsString();
                field.FieldType = parser.GetArgument(2)->AsChar();
                field.Len = parser.GetArgument(3)->AsInteger();
                field.Dec = parser.GetArgument(4)->AsInteger();
                currentEntry(files).Fields.push_back(std::move(field));
            } else if (keyword == "DEFINETAG") {
                TTagNode tag;
                tag.Name = parser.GetArgument(1)->AsString();
                tag.Expression = parser.GetArgument(2)->AsString();
                tag.Filter = parser.GetArgument(3)->AsString();
                tag.Unique = parser.GetArgument(4)->AsBoolean();
                tag.Descending = parser.GetArgument(5)->AsBoolean();
                currentEntry(files).Tags.push_back(std::move(tag));
            } else if (keyword == "NOPACK") {
                currentEntry(files).Packable = false;
            } else {
                // Takes an unknown keyword down the same path as a parser failure. The handler
                // below replaces this text with the line number and path.
                throw ECBParseError("NoParse");
            }
        } catch (const ECBParseError&) {
            throw ECBDictionaryError("Could not parse line " + std::to_string(number) + " of " + path + ".");
        }
    }
    fileList_ = std::move(files);
    // items_ gets its own order from the sort, so a position in it is not an index into fileList_.
    // FindFileByDescription leads from one to the other.
    for (const TFileNode& f : fileList_) items_.push_back(f.Description);
    std::stable_sort(items_.begin(), items_.end(), lessIgnoringCase);
    // selected_ runs parallel to items_ and must keep the same size, since ForEachSelected reads
    // both with one index.
    selected_.assign(items_.size(), false);
}

void TCBDataDictionary::ClearSelection() { std::fill(selected_.begin(), selected_.end(), false); }

// An index outside the list, such as -1, is ignored here and reads as false in Selected.
void TCBDataDictionary::SetSelected(int ItemIndex, bool Selected) {
    if (ItemIndex >= 0 && ItemIndex < static_cast<int>(selected_.size()))
        selected_[static_cast<std::size_t>(ItemIndex)] = Selected;
}

bool TCBDataDictionary::Selected(int ItemIndex) const {
    return ItemIndex >= 0 && ItemIndex < static_cast<int>(selected_.size()) &&
           selected_[static_cast<std::size_t>(ItemIndex)];
}

// Adds to the selection and leaves other entries as they are. The comparison is exact, including
// case, although the list is sorted without regard to it.
bool TCBDataDictionary::SelectDescription(const std::string& Description) {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == Description) {
            selected_[i] = true;
            return true;
        }
    return false;
}

// Returns an index into fileList_, or -1 when nothing matches exactly. Among equal descriptions
// the first one in file order wins.
int TCBDataDictionary::FindFileByDescription(const std::string& Description) const {
    for (std::size_t i = 0; i < fileList_.size(); ++i)
        if (fileList_[i].Description == Description) return static_cast<int>(i);
    return -1;
}

// An alias open in a database of this engine brings up a warning with only an OK button, and false
// tells the caller to leave the entry alone. This is not an exception, so OnFileException does not
// hear of it.
bool TCBDataDictionary::CheckNotInUse(const std::string& Alias) {
    if (engine_ && engine_->IsAliasOpen(Alias)) {
        platform::currentInteraction().confirm(GetCBMessageText(7, Alias), platform::MessageKind::warning,
                                               platform::Button::ok, platform::Button::ok);
        return false;
    }
    return true;
}

// Compares the declared fields with the table on disk and stops at the first difference. Fields
// that exist only on disk are not looked at, so an extra one does not cause an update by itself.
bool TCBDataDictionary::StructureDiffers(int FileIndex) {
    const TFileNode& entry = fileList_[static_cast<std::size_t>(FileIndex)];
    fileTable_.SetFileAlias(entry.Name);
    // A missing table counts as different, which is how UpdateStructures comes to create it.
    if (!platform::fileExists(fileTable_.GetDataFileName())) return true;
    fileTable_.Open();
    CloseAfter closeAfter{fileTable_};
    for (const TFieldNode& field : entry.Fields) {
        if (fileTable_.FieldNo(field.Name) == 0) return true;
        const char fileType = fileTable_.FieldType(field.Name);
        // A numeric field on disk ('N') satisfies a declared 'F', but not the other way round.
        // Other mismatches, such as 'C' on disk and 'N' declared, throw before a staged file
        // exists.
        if (fileType != field.FieldType && !(fileType == 'N' && field.FieldType == 'F'))
            throw ECBDictionaryError("The DataDictionary cannot change the type of field " + field.Name +
                                     ".  The original file has been left unmodified.");
        // Lengths of B, D, G, L and M fields are not compared. For the others both directions
        // count: a declared length of 20 differs from 30 on disk just as 30 differs from 20.
        if (!std::strchr("BDGLM", field.FieldType) && fileTable_.FieldLength(field.Name) != field.Len) return true;
        // Decimals matter only for F and N: a declared N 10,2 against N 10,0 on disk is a
        // difference, while Dec of a character field is ignored.
        if ((field.FieldType == 'F' || field.FieldType == 'N') && fileTable_.FieldDecimals(field.Name) != field.Dec)
            return true;
    }
    return false;
}

void TCBDataDictionary::CreateTempFromDictionary(int FileIndex) {
    // Puts the old Safety value back on every way out, including a throw. It must be set up before
    // the assignment below, or it would save the new value.
    struct SafetyBack {
        TCBDataBase* db;
        bool old;
        ~SafetyBack() { db->Safety = old; }
    } safetyBack{database_, database_->Safety};
    database_->Safety = true;
    tempTable_.Close();
    std::string alias;
    tempTable_.GetTempFileName("_$", alias);
    // The alias comes back through the second argument, and an empty one means no name was found.
    if (alias.empty()) throw ECBOpenError("Could not create temp file.");
    tempTable_.SetFileAlias(alias);
    for (const TFieldNode& field : fileList_[static_cast<std::size_t>(FileIndex)].Fields)
        tempTable_.AddFieldDef(field.Name, field.FieldType, field.Len, field.Dec);
    tempTable_.CreateFile();
    // Leaves an empty table on disk with tempTable_ closed but still set to its alias. Callers
    // either open it to append records or swap it in as it is.
    tempTable_.Close();
}

// Builds the index on the live table, which must be closed on entry because it is opened here.
void TCBDataDictionary::RebuildIndex(int FileIndex) {
    const TFileNode& entry = fileList_[static_cast<std::size_t>(FileIndex)];
    Message("Re-Indexing: " + fileTable_.GetIndexFileName() + " ...");
    // fileTable_ is reused for one entry after another, so tags of the previous entry would
    // otherwise end up in this index.
    fileTable_.ClearTagDefs();
    for (const TTagNode& tag : entry.Tags)
        fileTable_.AddTagDef(tag.Name, tag.Expression, tag.Filter, tag.Unique, tag.Descending);
    if (entry.Tags.empty()) return;
    fileTable_.Open();
    CloseAfter closeAfter{fileTable_};
    fileTable_.CreateIndex(fileTable_.GetIndexFileName());
    // Closed explicitly so that a failure here reaches ForEachSelected, which closeAfter would
    // hide.
    fileTable_.Close();
}

// Indexes the staged table under its own temporary name, and ReplaceWithTemp moves the result to
// the final one. The progress text already names the final file, since that is the one the user
// knows.
void TCBDataDictionary::BuildTempIndex(int FileIndex) {
    const TFileNode& entry = fileList_[static_cast<std::size_t>(FileIndex)];
    if (entry.Tags.empty()) return;
    Message("Re-Indexing: " + fileTable_.GetIndexFileName() + " ...");
    tempTable_.ClearTagDefs();
    for (const TTagNode& tag : entry.Tags)
        tempTable_.AddTagDef(tag.Name, tag.Expression, tag.Filter, tag.Unique, tag.Descending);
    tempTable_.Open();
    CloseAfter closeAfter{tempTable_};
    tempTable_.CreateIndex(tempTable_.GetIndexFileName());
    tempTable_.Close();
}

void TCBDataDictionary::ReplaceWithTemp() {
    // The data, memo and index files change as one set: a crash between two
    // renames is finished by the next open or dictionary run.
    const auto resolved = [](const std::string& path) { return platform::resolvePath(path); };
    // Each pair holds the staged path first and the path it replaces second. The data file is
    // always part of the set.
    std::vector<platform::FileSwapEntry> set{{resolved(tempTable_.GetDataFileName()),
                                              resolved(fileTable_.GetDataFileName())}};
    const std::string tempMemo = resolved(tempTable_.GetMemoFileName());
    if (platform::fileExists(tempMemo)) set.push_back({tempMemo, resolved(fileTable_.GetMemoFileName())});
    const std::string tempIndex = resolved(tempTable_.GetIndexFileName());
    // Memo and index files join only when a staged one exists. A table without tags has none, as
    // BuildTempIndex returns early, and a newly created table gets its index after the swap.
    if (platform::fileExists(tempIndex)) set.push_back({tempIndex, resolved(fileTable_.GetIndexFileName())});
    try {
        platform::SwapFileSet(SwapJournal(), set);
    } catch (const platform::FileSetSwapError& e) {
        throw ECBDictionaryError(e.what());
    }
}

// The name depends on the alias set in fileTable_, so that alias must be in place first and stay
// unchanged from the swap to any later check of the same journal.
std::string TCBDataDictionary::SwapJournal() {
    return platform::FileSetSwapJournalPath(platform::resolvePath(fileTable_.GetDataFileName()));
}

// Has to run before the table is examined or opened, because an interrupted swap can leave new and
// old files side by side. A swap still running elsewhere throws, and the entry is then skipped
// with a report.
void TCBDataDictionary::FinishPendingSwap() {
    try {
        if (platform::FinishFileSetSwap(SwapJournal()) == platform::SwapRecovery::InProgress)
            throw ECBDictionaryError("The files of " + fileTable_.GetDataFileName() +
                                     " are being replaced by another run.");
    } catch (const platform::FileSetSwapError& e) {
        throw ECBDictionaryError(e.what());
    }
}

// Runs while another error is being handled, so its own failures are swallowed to let the first
// one be reported.
void TCBDataDictionary::RemoveTempFiles() {
    try {
        tempTable_.Close();
        // ForEachSelected empties this alias before each entry, so an empty one means no staged
        // table was begun and nothing needs deleting.
        if (tempTable_.FileAlias().empty()) return;
        // Staged files named by an unfinished swap are the new table: keep them.
        if (!fileTable_.FileAlias().empty() && platform::FileSetSwapPending(SwapJournal())) return;
        for (const std::string& path : {tempTable_.GetDataFileName(), tempTable_.GetMemoFileName(),
                                        tempTable_.GetIndexFileName()})
            if (platform::fileExists(path)) std::remove(platform::resolvePath(path).c_str());
    } catch (...) {
    }
}

// Called ahead of the loop, so the refusal goes straight to the caller and not through Report for
// each entry.
void TCBDataDictionary::RefuseClientServer(const std::string& operation) {
    if (TCBEnv::Instance().IsClientServer())
        throw ECBError("Cannot use \"CBDataDictionary." + operation + "\" in a Client/Server configuration.");
}

void TCBDataDictionary::ForEachSelected(const std::function<void(int FileIndex)>& work) {
    // The copies keep the run on the selection it started with, even if a message handler or
    // callback changes the list meanwhile.
    const auto items = items_;
    const auto selected = selected_;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!selected[i]) continue;
        const int index = FindFileByDescription(items[i]);
        if (index < 0) continue;
        tempTable_.SetFileAlias("");
        try {
            fileTable_.SetFileAlias(fileList_[static_cast<std::size_t>(index)].Name);
            // Comes after the alias is set, since the journal is found through it, and before the
            // work touches the table.
            FinishPendingSwap();
            work(index);
        } catch (const std::exception& e) {
            fileTable_.Close();
            // Cleaning up comes before the report, so both tables are closed and staged files
            // dealt with by the time a handler or error box appears.
            RemoveTempFiles();
            Report(e);
        }
    }
    Message("");
}

// Brings a table in line only when StructureDiffers says so. An existing table is copied into a
// fresh one with the declared fields, indexed and swapped in, and a missing one is created empty.
void TCBDataDictionary::UpdateStructures() {
    RefuseClientServer("UpdateStructures");
    ForEachSelected([this](int index) {
        const TFileNode& entry = fileList_[static_cast<std::size_t>(index)];
        Message("Checking: " + entry.Description + " ...");
        fileTable_.SetFileAlias(entry.Name);
        if (!CheckNotInUse(entry.Name)) return;
        if (!StructureDiffers(index)) return;
        Message("Updating: " + entry.Description + " ...");
        CreateTempFromDictionary(index);
        // Asked before the swap, because afterwards the data file exists in both cases.
        const bool isNew = !platform::fileExists(fileTable_.GetDataFileName());
        if (isNew) {
            // Nothing to protect yet: the file is announced, then indexed.
            ReplaceWithTemp();
            // The handler gets the table before its index is built, so records it adds are covered
            // by RebuildIndex.
            if (AfterFileCreate) AfterFileCreate(this, &fileTable_);
            RebuildIndex(index);
            return;
        }
        {
            tempTable_.SetDeleted = TSetDeleted::sdFalse;
            tempTable_.Open();
            CloseAfter closeAfter{tempTable_};
            tempTable_.AppendFrom(fileTable_.GetDataFileName());
            tempTable_.Close();  // a record that cannot be written stops here
        }
        // Indexing before the swap means that a failing tag expression throws while the old files
        // are still in place.
        BuildTempIndex(index);
        ReplaceWithTemp();
    });
}

void TCBDataDictionary::Reindex() {
    RefuseClientServer("Reindex");
    ForEachSelected([this](int index) {
        const TFileNode& entry = fileList_[static_cast<std::size_t>(index)];
        fileTable_.SetFileAlias(entry.Name);
        if (!CheckNotInUse(entry.Name)) return;
        // Works directly on the live table with no staged copy. For an entry without tags only the
        // progress text appears.
        RebuildIndex(index);
    });
}

void TCBDataDictionary::Pack() {
    RefuseClientServer("Pack");
    ForEachSelected([this](int index) {
        const TFileNode& entry = fileList_[static_cast<std::size_t>(index)];
        // Entries marked NOPACK are passed over without a message, even when selected.
        if (!entry.Packable) return;
        fileTable_.SetFileAlias(entry.Name);
        if (!CheckNotInUse(entry.Name)) return;
        Message("Packing file: " + fileTable_.GetDataFileName() + " ...");
        {
            fileTable_.Open();
            CloseAfter closeAfter{fileTable_};
            fileTable_.Pack();
            fileTable_.Close();
        }
        // Packing shifts records to new positions, so index entries pointing at the old ones are
        // replaced. The block above has closed the table, which RebuildIndex opens again.
        RebuildIndex(index);
    });
}

// Makes the staged copy without asking StructureDiffers, so a table that already matches is
// written anew as well.
void TCBDataDictionary::Rebuild() {
    RefuseClientServer("Rebuild");
    ForEachSelected([this](int index) {
        const TFileNode& entry = fileList_[static_cast<std::size_t>(index)];
        fileTable_.SetFileAlias(entry.Name);
        if (!CheckNotInUse(entry.Name)) return;
        Message("Rebuilding: " + entry.Description + " ...");
        CreateTempFromDictionary(index);
        {
            tempTable_.SetDeleted = TSetDeleted::sdFalse;
            tempTable_.Open();
            CloseAfter closeAfter{tempTable_};
            // Until ReplaceWithTemp the live files are only the source, so a failure here costs
            // just the staged copy, which ForEachSelected removes.
            tempTable_.AppendFromAll(fileTable_.GetDataFileName());
            tempTable_.Close();
        }
        BuildTempIndex(index);
        ReplaceWithTemp();
    });
}

}  // namespace dbaccess
