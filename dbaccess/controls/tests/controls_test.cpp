/*
 * Drives bound edits, a check box and a memo through a master control and compares what the screen
 * shows with what a second handle reads from the same table. Two fixtures build a table, a form
 * and a master; their tests activate the master, type or click, then save, cancel or close the
 * table. Locks are probed from the second handle too, so a handle that lives on must give its lock
 * back before the master needs it. Loops that reuse a record put back the values the next round
 * relies on. The last tests work on controls that have no master.
 */
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/cb_errors.h"
#include "dbaccess/controls/cb_checkbox.h"
#include "dbaccess/controls/cb_edit.h"
#include "dbaccess/controls/cb_edit_poa.h"
#include "dbaccess/controls/cb_master.h"
#include "dbaccess/controls/cb_memo.h"
#include "dbaccess/tests/fixture.h"
#include "platform/qtgui/paste_into.h"
#include "platform/qtgui/test_app.h"
#include "platform/qttext/qttext.h"
#include "platform/testing/test_paths.h"

namespace dbaccess {
namespace {

const std::string kEditAborted = "Record lock was unsuccessful, edit aborted.";

// Matches a part of a message, so a test can look for a control's name without fixing the whole
// wording.
bool contains(const std::vector<std::string>& texts, const std::string& part) {
    for (const auto& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

// A small entry form over CLAIMS: name edit, paid check box, notes memo.
class ControlsForm : public testing::DbFixture {
protected:
    // Qt needs its application object before the first widget is built, so testApp() runs ahead of
    // the rest.
    void SetUp() override {
        platform::testing::testApp();
        DbFixture::SetUp();
        CreateTables({"Claims"});
        t = MakeTable("CLAIMS");
        t->Open();
        AddClaim(*t, 1, "SMITH");
        AddClaim(*t, 2, "JONES");
        // Record 1 gets the paid flag and a memo while record 2 stays without them, so moving from
        // one to the other shows in all three controls.
        t->Go(1);
        ASSERT_TRUE(t->RecordLock());
        t->ReplaceBoolean("PAID", true);
        t->ReplaceMemo("NOTES", "first note");
        // The tests compare lock states from another handle, so the record must start out
        // unlocked.
        t->Unlock();

        form = std::make_unique<QWidget>();
        form->setObjectName(QStringLiteral("frmClaim"));
        auto* layout = new QVBoxLayout(form.get());
        master = new TRwtCBMasterHoriz(form.get());
        master->setObjectName(QStringLiteral("cbmClaim"));
        master->setVisible(false);
        // Cancelling goes through without a question; CancelRestoresTheRecord turns the dialog on
        // for itself.
        master->CancelDialog = false;
        master->SetCBDataSource(t.get());
        name = new TCBEdit(form.get());
        name->setObjectName(QStringLiteral("edtName"));
        name->FieldName = name->LinkedField = "NAME";
        name->Tag = 0x00010002;
        name->SetCBMaster(master);
        paid = new TCBCheckBox(form.get());
        paid->setObjectName(QStringLiteral("chkPaid"));
        paid->setText(QStringLiteral("Paid"));
        paid->FieldName = "PAID";
        paid->SetCBMaster(master);
        notes = new TCBMemo(form.get());
        notes->setObjectName(QStringLiteral("memNotes"));
        notes->FieldName = "NOTES";
        notes->SetCBMaster(master);
        layout->addWidget(name);
        layout->addWidget(paid);
        layout->addWidget(notes);
        layout->addWidget(master);
        form->resize(300, 200);
    }
    // The form goes first because its master was given a plain pointer to the table. The controls
    // are the form's children and are deleted with it.
    void TearDown() override {
        form.reset();
        t.reset();
        DbFixture::TearDown();
    }

    // Also serves to start a new round in the loops: it goes back to record 1 and loads the
    // controls again.
    void open() {
        t->Go(1);
        master->Activate();
    }
    // The keys go in at the cursor, so "Q" after loading gives "SMITHQ". Tests that want to
    // replace the text call selectAll() first.
    void typeInto(QWidget* w, const char* keys) { QTest::keyClicks(w, QString::fromLatin1(keys)); }
    // What another workstation reads from the file.
    std::unique_ptr<TCBTable> otherHandle() {
        // A fresh handle per call reads what is stored, not what t holds in memory. Where the
        // result is a temporary, as in otherHandle()->RecordLock(), the probe counts on the lock
        // going away with the handle at the end of the statement.
        auto o = MakeTable("CLAIMS");
        o->Open();
        o->Go(1);
        return o;
    }

    std::unique_ptr<TCBTable> t;
    std::unique_ptr<QWidget> form;
    // Plain pointers owned by the form; they dangle once TearDown has reset it.
    TRwtCBMasterHoriz* master = nullptr;
    TCBEdit* name = nullptr;
    TCBCheckBox* paid = nullptr;
    TCBMemo* notes = nullptr;
};

TEST_F(ControlsForm, ScatterShowsTheRecordWithoutEditRequest) {
    int requests = 0;
    // Loading changes the text, the box and the memo, but must not be taken for the user's edit,
    // so the counter has to stay at 0.
    master->OnEditRequest = [&](TCBMaster*, bool&) { ++requests; };
    open();
    EXPECT_EQ(name->Text(), "SMITH");
    // The test sets no maximum length itself; the 20 comes from binding the edit to NAME.
    EXPECT_EQ(name->maxLength(), 20);
    EXPECT_TRUE(paid->isChecked());
    EXPECT_EQ(notes->Text(), "first note");
    EXPECT_TRUE(master->Active());
    EXPECT_FALSE(master->Editing());
    EXPECT_EQ(requests, 0);
    EXPECT_FALSE(master->SaveButton()->isEnabled());

    // Record 2 has no memo and is not paid, so a value left over from record 1 would show here.
    t->Go(2);
    master->Scatter();
    EXPECT_EQ(name->Text(), "JONES");
    EXPECT_FALSE(paid->isChecked());
    EXPECT_EQ(notes->Text(), "");

    // This edit is there for the picture alone. The test checks that the image could be saved, not
    // what it looks like.
    auto* diagnosis = new TRwtCBEditPOA(form.get());
    diagnosis->SetText("4019   Y");
    form->layout()->addWidget(diagnosis);
    QDir().mkpath(QString(kestr::testing::kTestOutputDir));
    form->show();
    EXPECT_TRUE(form->grab().save((QString(kestr::testing::kTestOutputDir) + QStringLiteral("/controls_form.png"))));
}

TEST_F(ControlsForm, NoDataSourceRefusesActivation) {
    master->SetCBDataSource(nullptr);
    // A try block instead of EXPECT_THROW, because the message is compared as well; FAIL() covers
    // the case that nothing is thrown.
    try {
        master->Activate();
        FAIL();
    } catch (const ECBMasterError& e) {
        EXPECT_STREQ(e.what(), "No CBDataSource has been assigned to this CBMaster control.");
    }
}

// Each control's first change enters edit mode; the lock moment depends on
// the locking method.
TEST_F(ControlsForm, FirstChangeEntersEditModeAndLocks) {
    struct Case {
        TLockingMethod method;
        bool lockedWhileEditing;
    };
    // Interactive locking takes the lock at the first change, the other method not before the
    // save.
    const Case cases[] = {{TLockingMethod::lmInteractive, true}, {TLockingMethod::lmNonInteractive, false}};
    const std::vector<std::function<void()>> changes = {
        [&] { typeInto(name, "X"); }, [&] { paid->click(); }, [&] { typeInto(notes, "X"); }};
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < changes.size(); ++i) {
            SCOPED_TRACE(i);
            master->LockingMethod = c.method;
            open();
            std::vector<bool> statuses;
            // Set after open(), since activation reports a status of its own (browsing) that would
            // otherwise head the list.
            master->OnEditStatusChange = [&](TCBMaster*, bool e) { statuses.push_back(e); };
            changes[i]();
            EXPECT_TRUE(master->Editing());
            EXPECT_TRUE(master->SaveButton()->isEnabled());
            EXPECT_EQ(master->RecordLocked(), c.lockedWhileEditing);
            // The second handle gets the lock exactly when the master does not hold it, which
            // checks RecordLocked() against the table itself.
            EXPECT_EQ(otherHandle()->RecordLock(), !c.lockedWhileEditing);
            changes[i]();  // a later change asks again but changes no status
            EXPECT_EQ(statuses, std::vector<bool>{true});
            // The handler refers to this round's statuses, and cancelling would add one more
            // entry, so it is taken off first.
            master->OnEditStatusChange = nullptr;
            EXPECT_TRUE(master->CancelButtonClick());
            EXPECT_FALSE(master->RecordLocked());
        }
    }
}

// The two rounds type different names, so the second cannot pass on what the first one stored.
TEST_F(ControlsForm, SaveWritesEveryFieldAndUnlocks) {
    for (TLockingMethod method : {TLockingMethod::lmInteractive, TLockingMethod::lmNonInteractive}) {
        master->LockingMethod = method;
        open();
        name->selectAll();
        typeInto(name, method == TLockingMethod::lmInteractive ? "BROWN" : "GREEN");
        // The record starts as paid, so one click clears the box and the stored value must become
        // false.
        paid->click();
        notes->SetText("second note");
        master->SaveButtonClick();
        EXPECT_FALSE(master->Editing());
        EXPECT_FALSE(master->RecordLocked());
        auto o = otherHandle();
        EXPECT_EQ(o->FieldAsString("NAME"), method == TLockingMethod::lmInteractive ? "BROWN" : "GREEN");
        EXPECT_FALSE(o->FieldAsBoolean("PAID"));
        // "second note" has 11 characters; the old "first note" had 10.
        EXPECT_EQ(o->FieldLength("NOTES"), 11);
        EXPECT_TRUE(o->RecordLock());
        // o lives until the end of the round, and the save below needs the lock it has just taken.
        o->Unlock();
        paid->setChecked(true);  // back for the next round
        master->SaveButtonClick();
    }
    EXPECT_TRUE(ui.texts().empty());
}

// A memo's lines are stored with CR LF, whether the memo was left as loaded
// or typed with Enter; a name pasted with a line break is stored on one line.
TEST_F(ControlsForm, MemoLinesAreStoredWithCrLf) {
    // Reads the memo through a new handle. The buffer has one byte more than the field length and
    // is filled with zeros, so the string ends where the memo does.
    auto storedNotes = [this] {
        auto o = otherHandle();
        std::vector<char> buffer(static_cast<std::size_t>(o->FieldLength("NOTES")) + 1, '\0');
        o->CopyMemoField("NOTES", buffer.data());
        return std::string(buffer.data());
    };
    ASSERT_TRUE(t->RecordLock());
    t->ReplaceMemo("NOTES", "first line\r\nsecond line");
    t->Unlock();
    form->show();
    open();
    // Untouched, saved after a change elsewhere.
    platform::testing::PasteInto(name, "SMITH\r\nJONES\r\n");
    master->SaveButtonClick();
    EXPECT_EQ(storedNotes(), "first line\r\nsecond line");
    // The line break between the names became one space, and the one at the end left nothing
    // behind.
    EXPECT_EQ(otherHandle()->FieldAsString("NAME"), "SMITH JONES");
    // Typed with Enter.
    open();
    notes->setFocus();
    notes->selectAll();
    typeInto(notes, "first");
    QTest::keyClick(notes, Qt::Key_Return);
    typeInto(notes, "second");
    master->SaveButtonClick();
    EXPECT_EQ(storedNotes(), "first\r\nsecond");
    EXPECT_TRUE(ui.texts().empty());
}

// A save does not depend on edit mode: it gathers the controls as they stand, so a value stored
// elsewhere since they were loaded is overwritten.
TEST_F(ControlsForm, SaveWhileNotEditingStillWritesTheControls) {
    open();
    auto o = otherHandle();
    ASSERT_TRUE(o->RecordLock());
    o->ReplaceString("NAME", "OTHER");
    // Without this the save would be refused for the lock, and the test is about the values.
    o->Unlock();
    master->SaveButtonClick();  // the form still shows SMITH: the later save wins
    EXPECT_EQ(otherHandle()->FieldAsString("NAME"), "SMITH");
}

TEST_F(ControlsForm, CancelRestoresTheRecord) {
    master->LockingMethod = TLockingMethod::lmInteractive;
    open();
    EXPECT_TRUE(master->CancelButtonClick());  // nothing to abandon
    typeInto(name, "ZZ");
    paid->click();
    // Turned on after the first cancel, so the two questions counted below belong to the two
    // answered calls.
    master->CancelDialog = true;
    ui.answerNext(platform::ModalResult::no);
    // Answering no returns false and leaves the edit as it was; a caller can tell from this that
    // the form must stay open.
    EXPECT_FALSE(master->CancelButtonClick());
    EXPECT_TRUE(master->Editing());
    ui.answerNext(platform::ModalResult::yes);
    EXPECT_TRUE(master->CancelButtonClick());
    EXPECT_EQ(ui.texts(), (std::vector<std::string>(2, "Are you sure you wish to abandon these changes?")));
    EXPECT_FALSE(master->Editing());
    EXPECT_FALSE(master->RecordLocked());
    // Both changes are undone on the screen by loading the record again; neither had reached the
    // table.
    EXPECT_EQ(name->Text(), "SMITH");
    EXPECT_TRUE(paid->isChecked());
    EXPECT_EQ(otherHandle()->FieldAsString("NAME"), "SMITH");
    EXPECT_TRUE(otherHandle()->RecordLock());
}

// Another handle holds the record lock at the first keystroke (interactive):
// the message shows and the typed text goes.
TEST_F(ControlsForm, LockRefusalAbortsTheEdit) {
    master->LockingMethod = TLockingMethod::lmInteractive;
    open();
    auto o = otherHandle();
    // The other lock is in place before the key is typed, so the master's own request at that key
    // fails.
    ASSERT_TRUE(o->RecordLock());
    int denied = 0;
    master->OnLockDenied = [&](TCBMaster*) { ++denied; };
    typeInto(name, "Q");
    EXPECT_EQ(ui.texts(), std::vector<std::string>{kEditAborted});
    EXPECT_EQ(denied, 1);
    EXPECT_FALSE(master->Editing());
    EXPECT_FALSE(master->RecordLocked());
    // The "Q" is gone: a refusal at the first change reloads the record, whereas one at save keeps
    // the text.
    EXPECT_EQ(name->Text(), "SMITH");
    o->Unlock();
    EXPECT_EQ(otherHandle()->FieldAsString("NAME"), "SMITH");
}

// At save (non-interactive) a refused lock writes nothing, says the record is
// in use and keeps the edit with the typed text; the next save goes through.
TEST_F(ControlsForm, LockRefusedAtSaveKeepsTheTypedValues) {
    master->LockingMethod = TLockingMethod::lmNonInteractive;
    open();
    auto o = otherHandle();
    ASSERT_TRUE(o->RecordLock());
    int denied = 0;
    master->OnLockDenied = [&](TCBMaster*) { ++denied; };
    typeInto(name, "Q");
    // The key is accepted although the record is locked elsewhere, because this method asks for no
    // lock while typing.
    ASSERT_TRUE(master->Editing());
    master->SaveButtonClick();
    EXPECT_EQ(ui.texts(), std::vector<std::string>{kSaveLockRefusedText});
    EXPECT_EQ(denied, 1);
    EXPECT_TRUE(master->Editing());
    EXPECT_FALSE(master->RecordLocked());
    EXPECT_EQ(name->Text(), "SMITHQ");
    o->Unlock();
    EXPECT_EQ(otherHandle()->FieldAsString("NAME"), "SMITH");

    // The same edit is saved again without retyping, which works because the refusal left both the
    // text and edit mode in place.
    master->SaveButtonClick();
    EXPECT_FALSE(master->Editing());
    EXPECT_EQ(otherHandle()->FieldAsString("NAME"), "SMITHQ");
}

TEST_F(ControlsForm, EventOrder) {
    std::vector<std::string> log;
    // Scattering() must still be true inside OnScatter; "scatter?" in the log would show that it
    // had been reset too early.
    master->OnScatter = [&](TCBMaster* m) { log.push_back(m->Scattering() ? "scatter" : "scatter?"); };
    master->OnEditRequest = [&](TCBMaster*, bool&) { log.push_back("request"); };
    master->OnEditStatusChange = [&](TCBMaster*, bool e) { log.push_back(e ? "editing" : "browsing"); };
    master->OnSaveButtonClick = [&](TCBMaster*, bool&) { log.push_back("save"); };
    master->OnGather = [&](TCBMaster*) { log.push_back("gather"); };
    name->OnChange = [&](TCBEdit*) { log.push_back(master->Scattering() ? "change(loading)" : "change"); };
    name->OnGather = [&](TCBEdit*, std::string&) { log.push_back("name.gather"); };
    // open() accounts for the first three entries, the key for the next three and the save for the
    // last five. The request and the switch to editing come before the edit's own change event, so
    // an OnChange handler already finds the master editing.
    open();
    typeInto(name, "A");
    master->SaveButtonClick();
    // The reload after the save shows the same text, so no change fires.
    const std::vector<std::string> expected = {"change(loading)", "scatter", "browsing", "request", "editing",
                                               "change", "save", "name.gather", "gather", "scatter", "browsing"};
    EXPECT_EQ(log, expected);
}

TEST_F(ControlsForm, EditRequestVetoKeepsBrowsingWithTypedText) {
    master->LockingMethod = TLockingMethod::lmInteractive;
    // Clearing the flag refuses edit mode before a lock is requested. Unlike a refused lock, the
    // veto leaves the typed text on the screen.
    master->OnEditRequest = [](TCBMaster*, bool& should) { should = false; };
    open();
    typeInto(name, "Q");
    EXPECT_FALSE(master->Editing());
    EXPECT_FALSE(master->RecordLocked());
    EXPECT_EQ(name->Text(), "SMITHQ");
}

// One control that cannot write its field stops the save: no field is
// written, the form stays in edit mode (interactive: still holding the lock)
// and names the control. Once mended, the save goes through.
TEST_F(ControlsForm, FailingControlStopsTheSave) {
    auto* broken = new TCBEdit(form.get());
    broken->setObjectName(QStringLiteral("edtBroken"));
    broken->FieldName = "NOSUCH";
    broken->SetCBMaster(master);
    for (TLockingMethod method : {TLockingMethod::lmNonInteractive, TLockingMethod::lmInteractive}) {
        const bool interactive = method == TLockingMethod::lmInteractive;
        master->LockingMethod = method;
        // The previous round ended with an empty field name, so the fault has to be put back.
        broken->FieldName = "NOSUCH";
        open();
        // Just the messages of the save are to be counted below.
        ui.clear();
        name->selectAll();
        typeInto(name, "CHANGED");
        bool gathered = false;
        // The master's OnGather runs once its controls have been gathered; a control that fails
        // keeps it from firing.
        master->OnGather = [&](TCBMaster*) { gathered = true; };
        master->SaveButtonClick();
        EXPECT_FALSE(gathered);
        EXPECT_TRUE(master->Editing());
        EXPECT_EQ(master->RecordLocked(), interactive);
        EXPECT_EQ(name->Text(), "CHANGED");
        ASSERT_EQ(ui.texts().size(), 1u);
        EXPECT_TRUE(contains(ui.texts(), "edtBroken")) << ui.texts()[0];
        {
            // The block ends this handle's life before the second save: in the non-interactive
            // round it has just taken the lock that the save will need.
            auto o = otherHandle();
            EXPECT_EQ(o->FieldAsString("NAME"), "SMITH");
            EXPECT_EQ(o->RecordLock(), !interactive);
        }
        // An edit without a field name has nothing to store and no longer stands in the way of the
        // save.
        broken->FieldName.clear();
        master->SaveButtonClick();
        EXPECT_TRUE(gathered);
        EXPECT_FALSE(master->Editing());
        EXPECT_FALSE(master->RecordLocked());
        auto o = otherHandle();
        EXPECT_EQ(o->FieldAsString("NAME"), "CHANGED");
        ASSERT_TRUE(o->RecordLock());
        // The next round expects SMITH in the record again.
        o->ReplaceString("NAME", "SMITH");
        o->Unlock();
    }
}

TEST_F(ControlsForm, DeactivateClearsControlsAndKeepsEditing) {
    for (bool editing : {true, false}) {
        // The round before ended with the table closed.
        if (!t->IsOpen()) t->Open();
        open();
        if (editing) typeInto(name, "Q");
        // Closing the table is enough to deactivate the master; the test does not call it.
        t->Close();
        EXPECT_FALSE(master->Active());
        EXPECT_EQ(master->Editing(), editing);
        EXPECT_EQ(name->Text(), "");
        EXPECT_FALSE(paid->isChecked());
        EXPECT_EQ(notes->Text(), "");
        EXPECT_FALSE(master->SaveButton()->isEnabled());
        // Edit mode outlives the close, so it is ended by hand before the next round.
        master->EndEdit();
    }
}

TEST_F(ControlsForm, ReadOnlyEditSkipsItsFieldButCheckBoxWrites) {
    open();
    name->setReadOnly(true);
    // SetText still changes the text of a read-only edit, so IGNORED would turn up in the record
    // if the edit were gathered.
    name->SetText("IGNORED");
    paid->SetReadOnly(true);
    paid->setChecked(false);
    master->SaveButtonClick();
    auto o = otherHandle();
    EXPECT_EQ(o->FieldAsString("NAME"), "SMITH");
    EXPECT_FALSE(o->FieldAsBoolean("PAID"));
}

// The owner locks the record before it activates the master, as the entry
// points lock a document's header. Whether that lock outlives the edit
// depends on the keep-lock request: without it, the master's unlock releases
// every lock of the handle.
TEST_F(ControlsForm, KeepLockDecidesWhetherTheOwnersLockOutlivesTheEdit) {
    enum class End { Save, Cancel, FailingSave };
    struct Case {
        TLockingMethod method;
        bool keepLock;
        End end;
        // Whether other handles still find the record locked once the edit has ended.
        bool ownerLockAfter;
    };
    const auto ni = TLockingMethod::lmNonInteractive;
    const auto in = TLockingMethod::lmInteractive;
    // The Cancel rows show the difference between the methods. Without KeepLock, a non-interactive
    // cancel has no lock of the master's to release, so the owner's stays; an interactive one
    // releases the lock taken at the first key, and the owner's goes with it.
    const Case cases[] = {
        {ni, false, End::Save, false},       {ni, true, End::Save, true},
        {ni, false, End::Cancel, true},      {ni, true, End::Cancel, true},
        {ni, false, End::FailingSave, false}, {ni, true, End::FailingSave, true},
        {in, false, End::Save, false},       {in, true, End::Save, true},
        {in, false, End::Cancel, false},     {in, true, End::Cancel, true},
    };
    auto* broken = new TCBEdit(form.get());
    broken->setObjectName(QStringLiteral("edtBroken"));
    broken->SetCBMaster(master);
    for (const Case& c : cases) {
        // "0 keep 1 end 2" in a failure message means non-interactive, lock kept, FailingSave.
        SCOPED_TRACE(std::to_string(c.method == in) + " keep " + std::to_string(c.keepLock) + " end " +
                     std::to_string(static_cast<int>(c.end)));
        ui.clear();
        master->LockingMethod = c.method;
        master->KeepLock = c.keepLock;
        broken->FieldName = c.end == End::FailingSave ? "NOSUCH" : "";
        t->Go(1);
        // The owner locks through the same handle that the master uses, so the master's own
        // request does not collide with it.
        ASSERT_TRUE(t->RecordLock());
        master->Activate();
        EXPECT_FALSE(otherHandle()->RecordLock()) << "activation leaves the owner's lock alone";
        name->selectAll();
        typeInto(name, "GREEN");
        if (c.end == End::Cancel)
            EXPECT_TRUE(master->CancelButtonClick());
        else
            master->SaveButtonClick();
        EXPECT_EQ(master->Editing(), c.end == End::FailingSave);
        EXPECT_EQ(otherHandle()->FieldAsString("NAME"), c.end == End::Save ? "GREEN" : "SMITH");
        EXPECT_EQ(otherHandle()->RecordLock(), !c.ownerLockAfter);
        // A failed save leaves the edit open. Cancelling it must not change the lock state that
        // the save left.
        if (c.end == End::FailingSave) {
            EXPECT_TRUE(master->CancelButtonClick());
        }
        // RecordLocked() tells of the master's own lock, so it is false even where the owner's
        // lock remains.
        EXPECT_FALSE(master->RecordLocked());
        EXPECT_EQ(otherHandle()->RecordLock(), !c.ownerLockAfter);
        // The owner clears the request for its next document: a kept lock is
        // the owner's now, so the next activation does not release it.
        master->KeepLock = false;
        master->Activate();
        EXPECT_EQ(otherHandle()->RecordLock(), !c.ownerLockAfter);
        // Drops a lock that was kept, then takes a new one to put the name back for the next
        // round.
        t->Unlock();
        ASSERT_TRUE(t->RecordLock());
        t->ReplaceString("NAME", "SMITH");
        t->Unlock();
    }
}

// After a save that went through, the controls are loaded again from the
// record unless the owner asked to keep them as they are. A refused lock
// leaves them, and the edit, as the user left them.
TEST_F(ControlsForm, NoRedisplayAfterGatherKeepsTheControlsAsGathered) {
    struct Case {
        bool noRedisplay;
        bool otherHoldsLock;
        const char* shown;
        int scattersAtSave;
    };
    // OnGather overwrites the gathered GREEN in the record. A reload therefore shows FROMGATHER,
    // while without one the edit still says GREEN although the record does not.
    const Case cases[] = {{false, false, "FROMGATHER", 1}, {true, false, "GREEN", 0}, {true, true, "GREEN", 0},
                          {false, true, "GREEN", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.noRedisplay) + " " + std::to_string(c.otherHoldsLock));
        ui.clear();
        master->NoRedisplayAfterGather = c.noRedisplay;
        // The owner writes a field of its own while the record is gathered.
        master->OnGather = [&](TCBMaster*) { t->ReplaceString("NAME", "FROMGATHER"); };
        open();
        name->selectAll();
        typeInto(name, "GREEN");
        auto o = otherHandle();
        // The other handle can take the lock after the typing because the master, left at its
        // default method, has not asked for it yet.
        if (c.otherHoldsLock) {
            ASSERT_TRUE(o->RecordLock());
        }
        int scatters = 0;
        // Set after open(), so just the loads caused by the save are counted.
        master->OnScatter = [&](TCBMaster*) { ++scatters; };
        master->SaveButtonClick();
        master->OnScatter = nullptr;
        EXPECT_EQ(master->Editing(), c.otherHoldsLock);
        EXPECT_EQ(scatters, c.scattersAtSave);
        EXPECT_EQ(name->Text(), c.shown);
        EXPECT_EQ(otherHandle()->FieldAsString("NAME"), c.otherHoldsLock ? "SMITH" : "FROMGATHER");
        EXPECT_EQ(ui.texts().size(), c.otherHoldsLock ? 1u : 0u);
        // Destroying the handle frees its lock, which t needs a few lines down.
        o.reset();
        master->OnGather = nullptr;
        master->NoRedisplayAfterGather = false;
        t->Go(1);
        ASSERT_TRUE(t->RecordLock());
        t->ReplaceString("NAME", "SMITH");
        t->Unlock();
    }
}

// A form over KEYED, whose UCODE tag is unique: saving the second row with the
// first row's code violates it.
class UniqueKeyForm : public testing::DbFixture {
protected:
    void SetUp() override {
        platform::testing::testApp();
        DbFixture::SetUp();
        CreateTables({"Keyed"});
        t = MakeTable("KEYED");
        // A duplicate code is to surface as an exception, the ECBUniqueTagViolation that the test
        // looks for.
        t->UniqueTagHandling = TUniqueTagHandling::uthException;
        t->Open();
        // ONE becomes record 1 and TWO record 2; the test edits the second.
        for (const char* code : {"ONE", "TWO"}) {
            t->AppendStart();
            t->ReplaceString("CODE", code);
            ASSERT_TRUE(t->AppendEnd());
        }
        form = std::make_unique<QWidget>();
        master = new TRwtCBMasterHoriz(form.get());
        master->CancelDialog = false;
        master->SetCBDataSource(t.get());
        code = new TCBEdit(form.get());
        code->setObjectName(QStringLiteral("edtCode"));
        code->FieldName = "CODE";
        code->SetCBMaster(master);
    }
    void TearDown() override {
        form.reset();
        t.reset();
        DbFixture::TearDown();
    }
    // Reads through a new handle, so a change still pending in t is not mistaken for a stored one.
    std::string codeOnFile(int recNo) {
        auto o = MakeTable("KEYED");
        o->Open();
        o->Go(recNo);
        return o->FieldAsString("CODE");
    }
    // A lock won by the probe ends with the local handle on return.
    bool otherCanLock(int recNo) {
        auto o = MakeTable("KEYED");
        o->Open();
        o->Go(recNo);
        return o->RecordLock();
    }

    std::unique_ptr<TCBTable> t;
    std::unique_ptr<QWidget> form;
    TRwtCBMasterHoriz* master = nullptr;
    TCBEdit* code = nullptr;
};

TEST_F(UniqueKeyForm, CancelAfterAViolationDiscardsTheChangeWithoutWritingIt) {
    enum class Handling { Unhandled, Raise, StayInEdit, Abandon };
    struct Case {
        Handling handling;
        bool onGatherThrows;
    };
    const Case cases[] = {{Handling::Unhandled, false}, {Handling::Raise, false}, {Handling::StayInEdit, false},
                          {Handling::Abandon, false},   {Handling::Unhandled, true}, {Handling::StayInEdit, true}};
    for (bool keepLock : {false, true}) {
        for (TLockingMethod method : {TLockingMethod::lmNonInteractive, TLockingMethod::lmInteractive}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::to_string(static_cast<int>(c.handling)) + (c.onGatherThrows ? " OnGather throws" : "") +
                             (method == TLockingMethod::lmInteractive ? " interactive" : "") +
                             (keepLock ? " keeping the lock" : ""));
                master->LockingMethod = method;
                master->KeepLock = keepLock;
                master->OnUniqueTagViolation = nullptr;
                if (c.handling != Handling::Unhandled) {
                    // The handler answers with a number: 0 raises the violation, 1 abandons the
                    // edit, 2 stays in it. Without a handler the violation is raised as well.
                    const int action = c.handling == Handling::Raise ? 0 : c.handling == Handling::Abandon ? 1 : 2;
                    // action is captured by value because it goes out of scope before the save
                    // calls the handler.
                    master->OnUniqueTagViolation = [action](TCBMaster*, int& a) { a = action; };
                }
                master->OnGather = nullptr;
                // The outcome expected below is the same as without this throw: the violation
                // decides what happens, and the runtime_error must not take its place.
                if (c.onGatherThrows) master->OnGather = [](TCBMaster*) { throw std::runtime_error("gather failed"); };
                t->Go(2);
                master->Activate();
                code->selectAll();
                QTest::keyClicks(code, QStringLiteral("ONE"));
                ASSERT_TRUE(master->Editing());
                const bool raises = c.handling == Handling::Unhandled || c.handling == Handling::Raise;
                if (raises)
                    EXPECT_THROW(master->SaveButtonClick(), ECBUniqueTagViolation);
                else
                    EXPECT_NO_THROW(master->SaveButtonClick());
                EXPECT_EQ(codeOnFile(2), "TWO");
                // Abandon has ended the edit within the save. The other answers leave it open, and
                // cancelling must then neither throw nor write the duplicate.
                if (c.handling == Handling::Abandon) {
                    EXPECT_FALSE(master->Editing());
                } else {
                    EXPECT_TRUE(master->Editing());
                    bool cancelled = false;
                    EXPECT_NO_THROW(cancelled = master->CancelButtonClick());
                    EXPECT_TRUE(cancelled);
                    EXPECT_FALSE(master->Editing());
                }
                EXPECT_FALSE(master->RecordLocked());
                EXPECT_EQ(code->Text(), "TWO");
                EXPECT_EQ(codeOnFile(2), "TWO");
                // With KeepLock the record stays locked for others even after the abandoned or
                // cancelled edit.
                EXPECT_EQ(otherCanLock(2), !keepLock);
                // The table is usable again: a valid change saves.
                code->selectAll();
                QTest::keyClicks(code, QStringLiteral("THREE"));
                // The throwing handler must be gone before a save that is expected to succeed.
                master->OnGather = nullptr;
                EXPECT_NO_THROW(master->SaveButtonClick());
                EXPECT_EQ(codeOnFile(2), "THREE");
                t->Go(2);
                ASSERT_TRUE(t->RecordLock());
                t->ReplaceString("CODE", "TWO");
                // Also frees a lock kept by KeepLock, so the next round starts with an unlocked
                // record.
                t->Unlock();
            }
        }
    }
}

TEST(ControlsUnbound, EventsFireWithoutMasterOrField) {
    platform::testing::testApp();
    TCBEdit edit;
    // The handler fills the string it is given, and Scatter() shows the result although no field
    // supplies a value. Gather() then hands the shown text to OnGather.
    edit.OnScatter = [](TCBEdit*, std::string& d) { d = "filled"; };
    std::string gathered;
    edit.OnGather = [&](TCBEdit*, std::string& d) { gathered = d; };
    edit.Scatter();
    EXPECT_EQ(edit.Text(), "filled");
    edit.Gather();
    EXPECT_EQ(gathered, "filled");
    TCBCheckBox box;
    box.OnScatter = [](TCBCheckBox*, bool& d) { d = true; };
    box.Scatter();
    EXPECT_TRUE(box.isChecked());
}

TEST(ControlsEditKeys, EscapeRestoresTheEntryTextOnlyAfterAChange) {
    platform::testing::testApp();
    TCBEdit edit;
    edit.SetText("ABC");
    // The focus event is sent by hand, as the edit is not on screen; it marks "ABC" as the text
    // that Escape returns to.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&edit, &in);
    int keyDowns = 0;
    edit.OnActionKey = [&](TCBEdit*, int&, Qt::KeyboardModifiers) { ++keyDowns; };
    QTest::keyClick(&edit, Qt::Key_Escape);  // unchanged: plain key handling
    EXPECT_EQ(edit.Text(), "ABC");
    // Puts the cursor at the end with nothing selected, so "DE" is added to "ABC" and does not
    // replace it.
    edit.end(false);
    QTest::keyClicks(&edit, QStringLiteral("DE"));
    EXPECT_TRUE(edit.ChangedSinceEntry());
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(edit.Text(), "ABC");
    EXPECT_FALSE(edit.ChangedSinceEntry());
    // Neither Escape reached OnActionKey, not even the one that had nothing to restore.
    EXPECT_EQ(keyDowns, 0);
}

TEST(ControlsEditKeys, CharCaseConvertsTypedLetters) {
    platform::testing::testApp();
    TCBEdit edit;
    edit.CharCase = TEditCharCase::ecUpperCase;
    QTest::keyClicks(&edit, QStringLiteral("v20.2y"));
    // Digits and the point pass through unchanged.
    EXPECT_EQ(edit.Text(), "V20.2Y");
}

TEST(ControlsEditKeys, ActionKeyUsesTheShiftRecordedAtThePreviousKey) {
    platform::testing::testApp();
    TCBEdit edit;
    std::vector<std::pair<int, bool>> fired;  // key, Ctrl in the recorded state
    edit.OnActionKey = [&](TCBEdit*, int& k, Qt::KeyboardModifiers s) {
        fired.emplace_back(k, (s & Qt::ControlModifier) != 0);
    };
    QTest::keyClick(&edit, Qt::Key_A);
    QTest::keyClick(&edit, Qt::Key_S, Qt::ControlModifier);  // Ctrl's own key-down recorded it
    QTest::keyClick(&edit, Qt::Key_B);                       // recorded at the S
    QTest::keyClick(&edit, Qt::Key_C);
    QTest::keyClick(&edit, Qt::Key_F5);
    QTest::keyClick(&edit, Qt::Key_PageDown);
    // A and C are missing because they are plain letters and the key before them left no Ctrl on
    // record. B is reported with Ctrl although it was typed without it, and F5 and PageDown are
    // reported without a modifier.
    const std::vector<std::pair<int, bool>> expected = {
        {Qt::Key_S, true}, {Qt::Key_B, true}, {Qt::Key_F5, false}, {Qt::Key_PageDown, false}};
    EXPECT_EQ(fired, expected);
}

}  // namespace
}  // namespace dbaccess
