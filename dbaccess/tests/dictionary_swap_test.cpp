// A process killed in the middle of UpdateStructures or Rebuild, at each
// rename of the data, memo and index files, leaves a table that the next
// open or dictionary run makes whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbaccess/tests/fixture.h"
#include "platform/fileswap/file_set_swap.h"
#include "platform/paths/paths.h"

namespace dbaccess {
namespace {

using testing::DbFixture;

// With 150 rows the codes run from K1000 to K1149, all of four digits, so their order as text is
// also their order as numbers.
constexpr int kRows = 150;

// Only the width of NAME varies, so two texts made with 20 and 30 differ in one field and
// UpdateStructures has work to do. The tags cover a plain key, an expression, a descending order,
// a filter and a unique key.
std::string Structure(int nameWidth) {
    return "DEFINEFILE('SWAPT')\nDESCRIPTION('Swapped')\n"
           "DEFINEFIELD('CODE','C',10,0)\n"
           "DEFINEFIELD('NAME','C'," +
           std::to_string(nameWidth) +
           ",0)\n"
           "DEFINEFIELD('AMT','N',8,2)\n"
           "DEFINEFIELD('NOTE','M',10,0)\n"
           "DEFINETAG('BY_CODE','CODE','',FALSE,FALSE)\n"
           "DEFINETAG('BY_NAME','UPPER(NAME)','',FALSE,FALSE)\n"
           "DEFINETAG('AMT_DESC','AMT','',FALSE,TRUE)\n"
           "DEFINETAG('BIG','CODE','AMT>50',FALSE,FALSE)\n"
           "DEFINETAG('UCODE','CODE','',TRUE,FALSE)\n";
}

// The order matters: CheckWhole takes the orders at index 0 as BY_CODE and at index 3 as BIG.
const char* const kTags[] = {"BY_CODE", "BY_NAME", "AMT_DESC", "BIG", "UCODE"};

// 37 and 150 share no factor, so i * 37 % 150 hits each value once and the codes are distinct but
// out of order: rows 0, 1 and 5 get K1000, K1037 and K1035. A repeated code would drop rows from
// the unique tag UCODE.
std::string CodeOf(int i) { return "K" + std::to_string((i * 37) % kRows + 1000); }
// Names repeat after 51 rows, rows 0 and 51 both being "Jones 0", and mix upper and lower case.
// BY_NAME therefore has equal keys to order and a real use for UPPER.
std::string NameOf(int i) { return (i % 3 ? "smith " : "Jones ") + std::to_string(i % 17); }
// Every fifth note is empty and the others differ in length: row 1 has 47 letters, row 128 has
// 936. A memo attached to the wrong row would show.
std::string NoteOf(int i) { return i % 5 == 0 ? std::string() : std::string(40 + i * 7 % 900, static_cast<char>('a' + i % 26)); }

// The output is read to its end before pclose, so the command cannot stall on a full pipe. The
// status is the raw wait status, 0 when the command ended with exit code 0.
std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    *status = pclose(pipe);
    return out;
}

// The helpers run in the order Build, CrashDuring, CheckWhole. They use ASSERT macros, which only
// leave the helper itself, so they return void and the test asks HasFatalFailure between them.
class DictionarySwapCrash : public DbFixture {
protected:
    void Build() {
        WriteFile("Stru.txt", Structure(20));
        CreateTables({"Swapped"});
        auto t = MakeTable("SWAPT");
        t->Open();
        for (int i = 0; i < kRows; ++i) {
            t->AppendStart();
            t->ReplaceString("CODE", CodeOf(i));
            t->ReplaceString("NAME", NameOf(i));
            // Amounts run from 0.25 to 99.25, so the filter AMT>50 of BIG takes some rows and
            // leaves others: row 1 has 13.25, row 4 has 52.25.
            t->ReplaceFloat("AMT", (i * 13) % 100 + 0.25);
            ASSERT_TRUE(t->AppendEnd());
            if (!NoteOf(i).empty()) {
                ASSERT_TRUE(t->RecordLock());
                t->ReplaceMemo("NOTE", NoteOf(i));
                t->Unlock();
            }
        }
    }

    // Runs the operation in a child that kills itself just before rename
    // `step` (3: after the last one, before the journal goes).
    void CrashDuring(bool rebuild, int step) {
        // The hook is set after the fork, in the child alone, so the parent's later swaps run
        // undisturbed. SIGKILL cannot be caught and runs no destructors, so nothing gets tidied up
        // on the way out.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            platform::SetFileSetSwapStepHook([step](int at) {
                if (at == step) ::kill(::getpid(), SIGKILL);
            });
            WriteFile("Stru.txt", Structure(rebuild ? 20 : 30));
            TCBDataDictionary dict("cbdChild");
            dict.SetDataBaseName("cdbTest");
            // Exit codes 2 and 3 tell a swap that never reached the step from an operation that
            // reported an error. _exit keeps the child from running the exit handlers it inherited
            // from the test program.
            dict.OnFileException = [](const std::exception&) { _exit(3); };
            dict.LoadDictionary();
            dict.SelectDescription("Swapped");
            if (rebuild)
                dict.Rebuild();
            else
                dict.UpdateStructures();
            _exit(2);  // the kill did not come
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
        // The journal is there for each step, even 0, so it must be written before the first
        // rename and go only after the last.
        ASSERT_TRUE(platform::FileSetSwapPending(dir + "SWAPT.SWP"));
    }

    // Record numbers in the order of each tag.
    std::vector<std::vector<std::int32_t>> TagOrders(TCBTable& t) {
        std::vector<std::vector<std::int32_t>> orders;
        for (const char* tag : kTags) {
            t.SetTag(tag);
            std::vector<std::int32_t> recs;
            for (t.GoTop(); !t.Eof(); t.Skip(1)) recs.push_back(t.RecNo());
            orders.push_back(std::move(recs));
        }
        // The source is handed back with no tag selected.
        t.SetTag("");
        return orders;
    }

    void CheckWhole(int nameWidth) {
        std::vector<std::vector<std::int32_t>> before;
        {
            // The block closes this source before Reindex below, because the dictionary skips a
            // file that is open in this program.
            auto t = MakeTable("SWAPT");
            t->Open();  // finishes the swap when a dictionary run has not
            ASSERT_EQ(t->RecCount(), kRows);
            ASSERT_EQ(t->FieldLength("NAME"), nameWidth);
            for (int i = 0; i < kRows; ++i) {
                t->Go(i + 1);
                ASSERT_EQ(t->FieldAsString("CODE"), CodeOf(i)) << i;
                ASSERT_EQ(t->FieldAsString("NAME"), NameOf(i)) << i;
                ASSERT_EQ(t->FieldAsString("NOTE"), NoteOf(i)) << i;
            }
            before = TagOrders(*t);
            // If BIG selected nothing, comparing its order before and after would prove nothing.
            EXPECT_FALSE(before[3].empty());
        }
        EXPECT_FALSE(platform::FileSetSwapPending(dir + "SWAPT.SWP"));
        // rfind with start 0 matches only at the front of the name, so this finds leftover work
        // files, whose names begin with "_$".
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            EXPECT_NE(entry.path().filename().string().rfind("_$", 0), 0u) << entry.path();

        // Every tag as a fresh reindex builds it.
        TCBDataDictionary dict("cbdCheck");
        dict.SetDataBaseName("cdbTest");
        std::string failure;
        dict.OnFileException = [&](const std::exception& e) { failure = e.what(); };
        dict.LoadDictionary();
        dict.SelectDescription("Swapped");
        dict.Reindex();
        ASSERT_EQ(failure, "");
        auto t = MakeTable("SWAPT");
        t->Open();
        // The indexes that came through the swap must give the same record order, tag by tag, as
        // ones just built from the data.
        EXPECT_EQ(TagOrders(*t), before);
        t->Close();

        ReadWithPerlXBase(before[0]);
    }

    // Reads the files with a program that shares no code with the tables under test, so a fault
    // made alike in writing and reading would still show. Without the Perl modules the check
    // passes with a note.
    void ReadWithPerlXBase(const std::vector<std::int32_t>& byCode) {
        int status = 0;
        RunCommand("perl -MXBase -MXBase::Index -e 1 2>/dev/null", &status);
        if (status != 0) {
            std::fprintf(stderr, "Perl XBase not installed: the outside reader is skipped\n");
            return;
        }
        // The script prints one line for each record, then the record numbers in BY_CODE order.
        // XBase counts records from 0, hence the 1 added to last_fetched.
        std::ofstream(dir + "read.pl") << "use strict; use XBase;\n"
                                          "my ($dbf, $mdx) = @ARGV;\n"
                                          "my $t = XBase->new($dbf) or die XBase->errstr;\n"
                                          "for my $i (0 .. $t->last_record) {\n"
                                          "  my ($del, $code, $name, $amt, $note) = $t->get_record($i);\n"
                                          "  $code =~ s/\\s+$//; $name =~ s/\\s+$//;\n"
                                          "  print \"$code|$name|\", length($note // ''), \"\\n\";\n"
                                          "}\n"
                                          "my $c = $t->prepare_select_with_index([$mdx, 'BY_CODE']) or die $t->errstr;\n"
                                          "while (my @f = $c->fetch) { print 'T', $c->last_fetched + 1, \"\\n\" }\n";
        // Perl's error text is folded into the output, so it appears in the failure message, and a
        // mere warning also breaks the comparison.
        const std::string out =
            RunCommand("perl " + dir + "read.pl " + dir + "SWAPT.DBF " + dir + "SWAPT.MDX 2>&1", &status);
        ASSERT_EQ(status, 0) << out;
        std::string expected;
        // Row 1, for example, must read K1037|smith 1|47.
        for (int i = 0; i < kRows; ++i)
            expected += CodeOf(i) + "|" + NameOf(i) + "|" + std::to_string(NoteOf(i).size()) + "\n";
        for (std::int32_t rec : byCode) expected += "T" + std::to_string(rec) + "\n";
        EXPECT_EQ(out, expected);
    }
};

TEST_F(DictionarySwapCrash, KilledAtEachRenameTheNextRunFindsTheTableWhole) {
    for (const bool rebuild : {false, true})
        for (int step = 0; step <= 3; ++step)
            for (const bool secondRunIsDictionary : {false, true}) {
                SCOPED_TRACE(std::string(rebuild ? "Rebuild" : "UpdateStructures") + " killed before rename " +
                             std::to_string(step) + (secondRunIsDictionary ? ", then a dictionary run" : ", then an open"));
                // Each of the 16 rounds starts without the files of the round before. Stru.txt may
                // stay, as Build overwrites it.
                for (const auto& entry : std::filesystem::directory_iterator(dir))
                    if (entry.path().filename() != "Stru.txt") std::filesystem::remove(entry.path());
                Build();
                CrashDuring(rebuild, step);
                if (HasFatalFailure()) return;
                if (secondRunIsDictionary) {
                    TCBDataDictionary dict("cbdSecond");
                    dict.SetDataBaseName("cdbTest");
                    std::string failure;
                    dict.OnFileException = [&](const std::exception& e) { failure = e.what(); };
                    dict.LoadDictionary();
                    dict.SelectDescription("Swapped");
                    // Pack must finish the pending swap before its own work. It drops only deleted
                    // records and Build deletes none, so CheckWhole can still expect every row.
                    dict.Pack();
                    ASSERT_EQ(failure, "");
                }
                // A journal always means the new set was complete: it is the one in force.
                CheckWhole(rebuild ? 20 : 30);
                if (HasFatalFailure()) return;
            }
}

}  // namespace
}  // namespace dbaccess
