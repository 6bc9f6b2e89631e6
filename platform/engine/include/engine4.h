/* Kestr32 dBASE IV engine: the C interface.
 *
 * Handles. CODE4 (engine context), DATA4 (open table) and FIELD4 (one field
 * of one open table) are 32-bit values that a process-wide registry maps to
 * the live object; 0 is the null handle. A closed object's handle never
 * resolves again: every call given a stale or foreign handle returns its
 * failure value (0, null, or e4param) and does nothing.
 *
 * Results. 0 is success (r4success). Positive values are conditions
 * (r4bof, r4eof, r4entry, r4unique ...), negative values are
 * errors (e4...) that are also stored as the context's error code, read and
 * cleared with code4errorCode. error4text gives a text for every code.
 *
 * Settings. Every integer setting call takes (CODE4, value): value -5 reads
 * the setting without changing it; any other value sets it. The result is
 * the value the setting had before the call (so -5 gives the current value).
 * An invalid CODE4 gives e4param.
 *
 * Files. Tables are dBASE IV .DBF files with .DBT memo files (block size
 * 512). Created files carry the version byte 0x8B when they have memo
 * fields and 0x03 otherwise, language driver byte 0x57 (Windows ANSI); text
 * is Windows-1252 bytes. Names given to d4open/d4create may use '\' as a
 * folder separator and may omit ".DBF"; opening finds the file name ignoring
 * case within its folder; d4create upper-cases the file-name part.
 *
 * Locks. fcntl open-file-description locks on bytes far above any data:
 *   L = 2^40;  record n: byte L + n;  append lock: byte L;
 *   file lock and lock-all: bytes L .. L + 2^32 (all records and appends);
 *   memo-file append lock: byte L - 2;
 *   index lock: byte L - 3, held exclusively while a writer changes a
 *   record of a shared table that has index files, from its unique tests
 *   to its last index page (on a shared table without index files, around
 *   the record's write alone, and shared around each record read without
 *   a lock, so that such a read never meets a record half written) (it may wait for the memo-file append lock
 *   under it, which is held only around one memo allocation), and shared
 *   while a reader seeks or walks a tag where it cannot read without it
 *   (see Write order); held only for the length of one call;
 *   open lock: byte L - 1, held shared by every open and exclusive by an
 *   exclusive open, tested once at open time.
 * Every DATA4 (clones included) has its own open file description, so its
 * locks are its own: two handles conflict as two processes would, and
 * closing or unlocking one never releases another's. Lock calls retry up to
 * code4lockAttempts times (-1: for ever) with 20 ms between attempts, and
 * so does the append lock; the record lock the engine takes by itself to
 * write a changed record of an unlocked shared record (lock enforcement
 * off) uses code4lockAttemptsSingle. In exclusive access mode every lock
 * succeeds at once without touching the file.
 *
 * Write order. Every write reaches the files in this order, so that no
 * index entry ever names a record that is not complete on disk:
 *   1. the unique tests (a refused write changes nothing);
 *   2. memo blocks: a new or rewritten memo goes to blocks of the .DBT's
 *      free-block chain or past its end, never over a memo in use;
 *   3. the "being written" mark in the .MDX header;
 *   4. the record (an append: with the end mark after it), then the header
 *      count (an append); the blocks of the memos the record no longer
 *      names go back to the free-block chain (records waiting in memory:
 *      once written);
 *   5. the index pages, then the .MDX header with its change counter moved;
 *   6. the mark cleared.
 * A delete or a key change is a record write like any other: the record
 * before the index. What a reader in another process may see:
 *   - through tags (seeks, tag walks, queries) nothing of a write until
 *     step 6, then all of it: a shared writer holds the index lock exclusively from
 *     step 1 to step 6, and a reader either holds it shared or, on a local
 *     file system, reads without it and checks the .MDX header (mapped, so
 *     no system call) before and after: a mark or a moved change counter
 *     sends the call back to its start, under the lock;
 *   - in record order (no lock): a changed record from step 4 on, before
 *     its entries move; an appended record once the count is written
 *     (step 4), its keys after step 6 (a seek for them waits for the lock);
 *     every record whole: a read the mapped header cannot prove (a mark,
 *     a moved counter, a file system not mapped) is made under the index
 *     lock held shared, so it waits for a writer at work;
 *   - after a crash between steps 3 and 6: the mark. Whoever next opens the
 *     index or takes the index lock (the writer's lock is gone with it)
 *     checks every tag against the records (entries past the count, keys
 *     that differ, records missing), rebuilds the index file from the
 *     records and writes a line naming the tags that disagreed to the
 *     error file (error4file). A crash before step 3 leaves nothing for the
 *     tags to disagree with: at most memo blocks nobody refers to, or a
 *     whole record past the count that the next append writes over.
 * An exclusive table sets the mark with its first change and clears it
 * when d4flush, d4unlock or d4close has written everything out.
 *
 * Buffering. A table opened exclusively keeps appended records in memory
 * and writes them, the end mark and the header in blocks, and on d4flush,
 * d4unlock and d4close; its reads go through a read window (sequential
 * reading) and a cache of the records read out of order (up to 256 MB), and
 * its index pages stay in memory until d4flush, d4unlock or d4close. A
 * shared table under this handle's file lock (d4lockAll, d4lockFile,
 * d4lockAppend) does the same: nobody else can write it, so appended and
 * rewritten records, the count and the index pages wait in memory (the
 * index as read fresh when the lock was taken; records read through the
 * buffers an exclusive table uses, dropped when the lock goes), other
 * handles of this table in the process read them from there, and they go
 * out in the write order above, under the index lock held exclusively, on
 * d4flush, d4unlock, d4close, before a call that gives the lock up, and
 * whenever 16 MB of appends has gathered. Readers in other processes
 * therefore see a window all at once or not at all through tags, and in
 * record order only once its keys follow (a seek waits for the index
 * lock); their cached index pages are dropped when they find the change
 * counter moved. Without the file lock a shared table writes every change
 * at once, index pages included (in the write order above); an append takes the append lock, re-reads the
 * record count, writes the record with the end mark and then the header
 * count, so the file size is header + count x record length + 1 after every
 * append. Only appends, pack and zap write a shared table's count (a flush
 * writes the update date alone), so a handle that has not seen another's
 * appends never writes an older count back.
 *
 * Shared reads. Each handle of a shared table has a read-ahead window of
 * consecutive records (4 KB at first, doubling up to 128 KB while reading
 * goes on in order) used when records are read in order: record-order walks
 * (d4skip without a tag, forward or back), relation and query scans, and tag
 * walks whose next record lies a few records ahead. d4go to a record outside
 * the window, and any read out of order, reads the record from the file, or
 * on an indexed table through the buffers a seek reads its records through
 * (below), under the same index counter rule.
 * The rules:
 *   - a record this handle has locked (or all of them under a file lock) is
 *     always read from the file, never from the window;
 *   - d4refresh, d4refreshRecord, d4recCountDo, taking any lock (record,
 *     file, append) and any write through this handle drop the window; a
 *     write through any handle of the same process, pack, zap and memo
 *     compress make every window of the file stale;
 *   - the window never reaches past the record count known when it was
 *     filled;
 *   - so data written by another process may be seen late only by an
 *     unlocked read inside a window filled since the last drop: the
 *     staleness any reader has without locks.
 * A seek, a tag walk or a query move (relate4top, relate4bottom,
 * relate4skip) reads without the index lock where it can (see Write order)
 * and then reads its records through buffers of the table (those an
 * exclusive table uses) kept while the index's change counter stays where
 * it was: every write of an indexed record moves it, so these copies are
 * never stale, and d4refresh keeps them.
 * A sorted query (relate4sortSet) on a shared table keeps the records it
 * read while collecting its rows (up to 64 MB) and walks the sorted rows
 * from those copies under the same rules: a record this handle has locked
 * is read from the file, and after any drop or write every row is read from
 * the file. Record-order query scans re-read the count at relate4top and
 * when they pass the known end, as d4skip does.
 * code4optimize (and d4optimize for one table, -1 there following the
 * context) turns the window on or off: 0 reads every record of a shared
 * table from the file; -1 (the default) and 1 read ahead. code4optSuspend
 * turns it off until code4optStart. Exclusive tables always buffer (nobody
 * else can change them); code4optimizeWrite is kept for callers and changes
 * nothing: a shared table's writes always go out at once.
 * Pack, zap, reindex and the index build read the file in 1 MB blocks (a
 * shared table's under the file lock).
 */
#ifndef KESTR_ENGINE4_H
#define KESTR_ENGINE4_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t CODE4;
typedef uint32_t DATA4;
typedef uint32_t FIELD4;
typedef uint32_t INDEX4;  /* an open index (.MDX) file of a table */
typedef uint32_t TAG4;    /* one tag of an open index file */
typedef uint32_t EXPR4;   /* a parsed expression bound to a table */
typedef uint32_t RELATE4; /* a query (filter and sort) over a table */

/* Results (conditions). */
#define r4success 0
#define r4found 0
#define r4bof 2          /* d4skip moved before the first record */
#define r4after 2        /* d4seek: positioned on the next greater key */
#define r4eof 3          /* at end of file (d4top/d4bottom on an empty table, d4skip past the end) */
#define r4entry 5        /* d4go: no such record */
#define r4unique 20      /* unique-key violation, nothing written */
#define r4uniqueContinue 25 /* unique-key handling "continue"; d4flush counts it as done */

/* Errors (negative; stored as the context's error code). */
#define e4lock (-50)     /* not locked: a lock call could not get the lock within its attempts,
                            or a field of a shared record this handle has not locked was assigned */
#define e4open (-60)     /* file could not be opened (missing, no permission) */
#define e4create (-61)   /* file could not be created */
#define e4exists (-62)   /* file exists and code4safety is on */
#define e4read (-63)     /* read error */
#define e4write (-64)    /* write error (also: table opened read-only) */
#define e4header (-65)   /* not a dBASE table: truncated or invalid header */
#define e4fieldDesc (-66) /* invalid field descriptor */
#define e4count (-67)    /* header record count beyond the file size */
#define e4memo (-68)     /* memo reference invalid or past the end of the memo file */
#define e4memoFile (-69) /* memo file missing or invalid */
#define e4exclusive (-70) /* file is opened exclusively elsewhere */
#define e4inUse (-71)    /* exclusive open refused: file is open elsewhere */
#define e4instance (-72) /* file already open in this context (code4singleOpen) */
#define e4record (-73)   /* record number out of range (code4errGo) */
#define e4numeric (-74)  /* value too wide for a numeric field */
#define e4append (-75)   /* d4append without d4appendStart */
#define e4needExclusive (-76) /* operation needs exclusive access or the file lock */
#define e4fieldType (-77) /* value or field of a type that cannot be converted */
#define e4fieldName (-78) /* unknown field name (code4errFieldName) */
#define e4tagName (-79)  /* unknown tag name (code4errTagName) */
#define e4server (-80)   /* client/server mode is not provided */
#define e4notIndexed (-81) /* no tag to seek in: the table has no open index file */
#define e4fieldDef (-82) /* invalid field definition for d4create */
#define e4index (-83)    /* index file invalid or damaged (a corrupt page; d4reindex repairs it) */
#define e4tagDef (-84)   /* invalid tag definition: name, key type or length (C keys 1..100
                            fixed characters), too many tags */
/* Expression errors are -400 .. -413 (see expr4parse below); a tag whose key
 * or filter names a missing field gives -401, a filter that is not logical -412. */
#define e4memory (-90)   /* out of memory */
#define e4param (-300)   /* invalid handle or parameter */

/* Field and tag definitions for d4create; each list ends with name == NULL.
 * type is the type letter ('C', 'N', ...); len and dec as in the header
 * (D, L and memo fields take their fixed widths 8, 1 and 10). */
typedef struct FIELD4INFO {
  const char *name;
  int type;
  unsigned len;
  unsigned dec;
} FIELD4INFO;

typedef struct TAG4INFO {
  const char *name;       /* 1..10 characters */
  const char *expression; /* key: C (fixed length 1..100), N, D or L */
  const char *filter;     /* FOR expression (logical); NULL or blank: none */
  int unique;      /* 0; r4unique: a second row with a key fails its write or
                      append (20, nothing changes); r4uniqueContinue: the row is
                      written but left out of this tag; other non-zero values
                      follow code4errDefaultUnique */
  int descending;  /* 0 ascending, non-zero descending */
} TAG4INFO;

/* ---- Engine context ---- */
CODE4 code4initP(void);
int code4initUndo(CODE4 c4);   /* closes every file of the context, ends it */
int code4close(CODE4 c4);      /* closes every file of the context */
/* Always refuses (no server mode): e4server. */
int code4connect(CODE4 c4, const char *serverId, const char *processId, const char *userId,
                 const char *password, const char *protocol);
/* Build switches; bit 0x80 set: stand-alone. */
uint32_t u4switch(void);

/* Settings (value -5 reads; result: the previous value). Defaults in brackets. */
int code4accessMode(CODE4 c4, int value);   /* 0 shared, 1 exclusive [0]; applies to later opens */
int code4readOnly(CODE4 c4, int value);     /* 1: later opens are read-only [0] */
int code4errDefaultUnique(CODE4 c4, int value); /* r4unique or r4uniqueContinue [r4uniqueContinue];
                                                  unique tags of index files opened later follow it */
int code4autoOpen(CODE4 c4, int value);     /* open the production index with the table [1] */
int code4safety(CODE4 c4, int value);       /* 1: d4create never overwrites [1] */
int code4lockAttempts(CODE4 c4, int value); /* attempts of d4lock... calls, -1 for ever [1] */
int code4lockAttemptsSingle(CODE4 c4, int value); /* attempts of the engine's own write locks [1] */
int code4lockEnforce(CODE4 c4, int value);  /* 1: assignments need the record lock [0] */
int code4unlockAutoSetCB(CODE4 c4, int value); /* before a lock with doUnlock: 0 off, 1 release
                                                  all locks of the context, 2 of the table [0] */
int code4singleOpen(CODE4 c4, int value);   /* 1: a file opens once per context (then clone) [1] */
int code4optimize(CODE4 c4, int value);     /* shared read-ahead: 0 off, -1 or 1 on [-1] */
int code4optimizeWrite(CODE4 c4, int value); /* write buffering hint (-1, 0, 1) [-1] */
int code4errOff(CODE4 c4, int value);       /* errors are never shown; kept for callers [0] */
int code4errFieldName(CODE4 c4, int value); /* 1: unknown field names set e4fieldName [1] */
int code4errTagName(CODE4 c4, int value);   /* 1: unknown tag names set e4tagName [1] */
int code4errGo(CODE4 c4, int value);        /* 1: d4go to a missing record sets e4record [1] */
int code4errExpr(CODE4 c4, int value);      /* 1: expr4... errors set the error code [1] */
int code4optStart(CODE4 c4);                /* starts read optimisation; 0 */
int code4optSuspend(CODE4 c4);              /* suspends it; 0 */
/* Error log: every error code the engine sets is appended as a line to this
 * file (NULL or "" stops logging). overwrite 1 empties the file first. */
int error4file(CODE4 c4, const char *fileName, int overwrite);
/* A second error log that receives every line the first one does, whether
 * or not the first is set (NULL or "" stops it). */
int error4fileAlso(CODE4 c4, const char *fileName);
/* Date picture of date4format/date4init (C, Y, M, D and literals) ["MM/DD/YY"]. */
int code4dateFormatSet(CODE4 c4, const char *picture);
const char *code4dateFormat(CODE4 c4);
const char *code4indexExtension(CODE4 c4);  /* "MDX" */

/* ---- Errors ---- */
/* value 0 returns the code and clears it; -5 reads it; other values set it. */
int code4errorCode(CODE4 c4, int value);
/* The text of a code (any code, not only the current one); never NULL. */
const char *error4text(CODE4 c4, long code);

/* ---- Files ---- */
DATA4 code4data(CODE4 c4, const char *alias); /* first open table with that alias, case ignored */
/* Every table handle open in this process, in any engine context and on any
 * thread (clones included): callback gets each one's data file path. Returns
 * how many there are; callback may be null to count only. */
typedef void (*OPEN4TABLE)(const char *path, void *user);
int code4openTables(OPEN4TABLE callback, void *user);
DATA4 d4open(CODE4 c4, const char *name);
DATA4 d4openClone(DATA4 d4);                 /* same file: own record, position and locks */
int d4aliasSet(DATA4 d4, const char *alias); /* up to 32 characters */
const char *d4alias(DATA4 d4);
const char *d4fileName(DATA4 d4);            /* full path of the .DBF */
/* Creates and opens the table (exclusive or shared per code4accessMode).
 * tags (NULL or empty for none) make the production index <TABLE>.MDX with
 * the table; every definition is checked before any file is written. */
DATA4 d4create(CODE4 c4, const char *name, const FIELD4INFO *fields, const TAG4INFO *tags);
int d4close(DATA4 d4);
int d4remove(DATA4 d4);          /* closes the table and deletes its .DBF, .DBT and .MDX */
int d4pack(DATA4 d4);            /* removes deleted records, rebuilds the indexes; exclusive or file lock */
/* Moves every memo down to the lowest free blocks of the memo file, its
 * records following, and cuts the file behind the last; exclusive or file
 * lock. A crash leaves every record with its text. It moves the index's
 * change counter as any record write does. */
int d4memoCompress(DATA4 d4);
int d4zap(DATA4 d4, long first, long last); /* removes records first..last, rebuilds the indexes */
long d4recCount(DATA4 d4);       /* the count as last read (appends of this process included) */
long d4recCountDo(DATA4 d4);     /* re-reads the header: sees other processes' appends */
/* Record-count repair. Opens the .DBF at path with the exclusive open lock,
 * counts the whole records the file holds (whatever their first byte), cuts
 * what follows them when it is an end mark, a partial record (it starts
 * with a deletion flag) or at most 3 per cent of the file, and leaves more
 * bytes of anything else; rewrites the end mark and sets the header count, then rebuilds the
 * production index (when the table has one) from the records kept. Result:
 * the count, or a negative error (e4inUse when anybody has the file open). */
long d4recCountRepair(CODE4 c4, const char *path);
/* Pack and zap go through a journal beside the table (<TABLE>.PCK): the
 * records that move are staged there first, so a stop at any point leaves
 * the table as before or as after. Every open for writing (and the
 * record-count repair) finishes or undoes what a stopped pack left before
 * it reads the table; d4packFinish does only that, for a table nobody need
 * open: 0 (nothing left, or dealt with), e4lock while a pack runs or
 * another user holds the file lock, or a negative error. */
int d4packFinish(CODE4 c4, const char *path);

/* ---- Index files and tags ----
 * An open table may have several index files; every write and append keeps
 * every tag of every open one current: a changed key moves its entry, a row
 * that stops passing a tag's filter (deleted, changed) leaves the tag at
 * once and a row that starts passing joins it. A table whose header has the
 * production-index flag (byte 28) opens <TABLE>.MDX with it when
 * code4autoOpen is on; a missing or damaged production index fails the open.
 * Clones share their table's index files; the selected tag is per handle.
 * Index names: NULL or "" is the production index; '\' separates folders;
 * ".MDX" is added to a name without extension. */
/* Creates the index from tags and builds it from the records (exclusive
 * use or the file lock; a file lock taken here is released again). NULL
 * name: the production index, and the table's production flag is set. An
 * open index of that file is closed first. */
INDEX4 i4create(DATA4 d4, const char *name, const TAG4INFO *tags);
/* Opens an index file; when it is open on the table already, its handle. */
INDEX4 i4open(DATA4 d4, const char *name);
int i4close(INDEX4 i4);          /* handles with a tag of it selected return to record order */
TAG4 i4tag(INDEX4 i4, const char *name); /* case ignored; 0 (and e4tagName) when none */
INDEX4 d4index(DATA4 d4, const char *name); /* an open index by file name (no folder or
                                               extension needed); NULL: the production index */
/* Rebuilds every open index of the table by sorting (exclusive use or the
 * file lock); unique tags keep the first record of each key. 0 or < 0. */
int d4reindex(DATA4 d4);
TAG4 d4tag(DATA4 d4, const char *name); /* any open index; 0 (and e4tagName) when none */
TAG4 d4tagNext(DATA4 d4, TAG4 t4);      /* tag order of the open files; 0: the first */
int d4tagSelect(DATA4 d4, TAG4 t4);     /* 0: record order. Position is kept. */
int d4tagSelectP(DATA4 d4, TAG4 t4);    /* the same */
TAG4 d4tagSelected(DATA4 d4);           /* 0 in record order */
const char *t4alias(TAG4 t4);           /* the tag name ("" for an invalid handle) */
const char *t4exprCB(TAG4 t4);          /* the key expression text */
const char *t4filterCB(TAG4 t4);        /* the filter expression text, "" for none */
int t4unique(TAG4 t4);                  /* 0, r4unique or r4uniqueContinue */
int t4descending(TAG4 t4);              /* 1 descending, 0 ascending */
/* The key of the current row in t4, the selected character tag, as its
 * entry holds it: *len bytes (the key length), not NUL ended, valid until
 * the next move. They are the key expression's text (expr4str, expr4len
 * bytes) on the row as the last tag move read it, so a reader of the key
 * after each skip needs no evaluation. NULL (*len 0) where that does not
 * hold: t4 not the selected tag, no tag move landed on the row (a d4go, an
 * end), the buffer was changed or is an append, or the entries are not
 * that text (not a character key, a key cut from a longer text, DTOC, CTOD
 * or DATE() in the key, which depend on the context that wrote them): the
 * caller evaluates the expression. */
const char *d4tagKeyCurrent(DATA4 d4, TAG4 t4, unsigned *len);

/* ---- Seeking (the selected tag; without one, the first tag) ----
 * 0 found: on the first row of the key in tag order; r4after: on the row
 * with the next greater key; r4eof: nothing at or after it (end of file).
 * C keys match as prefixes (SMITH finds SMITHSON), N keys by value (text
 * "5" finds 5.00), D keys from "YYYYMMDD" text, L keys from T/Y or other.
 * Every seek and skip in tag order costs O(log n). */
int d4seek(DATA4 d4, const char *key);
int d4seekN(DATA4 d4, const char *key, int len);
int d4seekDouble(DATA4 d4, double key);     /* N tags: the value; D tags: the Julian day */
/* From the current row: 0 on the next row while it still matches the key;
 * r4after or r4eof as d4seek once it does not. A current row that does not
 * match the key seeks it. */
int d4seekNext(DATA4 d4, const char *key);
int d4seekNextN(DATA4 d4, const char *key, int len);
int d4seekNextDouble(DATA4 d4, double key);
/* Entries of the selected tag whose key lies from low to high, each bound
 * compared over its own length as a key range compares (NULL or "" for an
 * open end), counted from the index pages alone: no record is read. On a
 * tag this engine built the cost is two descents of the tree, whatever the
 * range (engine4_counts.h); on one another program wrote, the leaf pages of
 * the range. beforeCurrent: only the entries
 * before the current record's own. The count is what a walk in tag order
 * visits, so deleted records are in it unless the tag's filter drops them.
 * -1 when bounds are given on a tag that is not an ascending character tag;
 * e4notIndexed without a selected tag. */
long d4tagCount(DATA4 d4, const char *low, const char *high, int beforeCurrent);

/* ---- Moving ----
 * With a tag selected, top, bottom and skip follow tag order (descending
 * tags from the greatest key); d4go goes to a record in any order and the
 * next skip continues in tag order from that record. */
int d4top(DATA4 d4);             /* 0, r4eof for an empty table */
int d4bottom(DATA4 d4);
int d4skip(DATA4 d4, long n);    /* 0, r4eof past the end, r4bof before the top; 0 re-reads */
int d4go(DATA4 d4, long rec);    /* 0, r4entry for a missing record */
int d4goLow(DATA4 d4, long rec, int goForWrite);
int d4goEof(DATA4 d4);           /* r4eof */
int d4eof(DATA4 d4);
int d4bof(DATA4 d4);
long d4recNo(DATA4 d4);          /* record count + 1 at end of file, 0 before any move */
long d4recNoLow(DATA4 d4);
int d4deleted(DATA4 d4);
int d4refresh(DATA4 d4);         /* drops the read-ahead window, re-reads the count */
int d4refreshRecord(DATA4 d4);   /* re-reads the current record, forgetting changes */
int d4optimize(DATA4 d4, int value); /* per-table read-ahead: -1 as the context, 0 off, 1 on; previous value */

/* ---- Fields ---- */
FIELD4 d4field(DATA4 d4, const char *name); /* name ignoring case; 0 when none */
FIELD4 d4fieldJ(DATA4 d4, int j);           /* 1-based */
int d4fieldNumber(DATA4 d4, const char *name); /* 1-based; 0 when none */
int d4numFields(DATA4 d4);
/* Every field's handle, in field order, into out (at most n); the count
 * written. One call where a caller binds every column. */
int d4fieldHandles(DATA4 d4, FIELD4 *out, int n);
/* The fields' names, types, widths and decimals in order, as bytes (*len
 * their count): two tables whose bytes are equal have the same fields at the
 * same offsets. Valid while the table is open. */
const char *d4layout(DATA4 d4, unsigned *len);
const char *f4name(FIELD4 f4);
int f4type(FIELD4 f4);                     /* 'C', 'N', ... */
unsigned long f4len(FIELD4 f4);            /* declared width */
int f4decimals(FIELD4 f4);
/* Field text: the stored bytes (memo fields: the memo text), NUL ended; the
 * pointer is valid until the next read of the same field. */
const char *f4str(FIELD4 f4);
/* The field's stored bytes inside the record buffer: f4len bytes, not NUL
 * ended, no copy (an I field: its 4 binary bytes). NULL for a memo field,
 * whose text is not in the record, and for a bad handle. The bytes are the
 * current row's until the record buffer next changes (a read, a move, an
 * assignment); the buffer itself stays at one address while the table is
 * open, so a pointer kept from an earlier call reads each later row. */
const char *f4ptr(FIELD4 f4);
const char *f4memoStr(FIELD4 f4);
unsigned f4memoLen(FIELD4 f4);
long f4long(FIELD4 f4);                    /* D fields: the Julian day */
int f4int(FIELD4 f4);
double f4double(FIELD4 f4);
int f4double2(FIELD4 f4, double *result);  /* 0, or e4param */
int f4true(FIELD4 f4);                     /* 1 for T, t, Y, y */

/* Assignments. Each returns 0 or an error (also set as the error code):
 * e4lock when lock enforcement is on and the shared record is not locked
 * by this handle (nothing changes), e4numeric when the value does not fit
 * a numeric field (nothing changes), e4write when the table is read-only. */
int f4assign(FIELD4 f4, const char *value);
int f4assignN(FIELD4 f4, const char *value, unsigned len);
int f4assignLong(FIELD4 f4, long value);
int f4assignInt(FIELD4 f4, int value);
int f4assignDouble(FIELD4 f4, double value);
int f4assignField(FIELD4 to, FIELD4 from);  /* converts between types */
/* Fields first..n of from's current row onto to's by position (n the smaller
 * field count), each as f4assignField copies it; stops at the first failure. */
int d4assignFields(DATA4 to, DATA4 from, int first);
int f4memoAssign(FIELD4 f4, const char *value);
int f4memoAssignN(FIELD4 f4, const char *value, unsigned len);

/* ---- Writing ---- */
/* Starts an append record from the current record buffer: 0 keeps the
 * fields but starts with empty memos, 1 keeps the memos too (copied). */
int d4appendStart(DATA4 d4, int useMemoEntries);
int d4blank(DATA4 d4);
int d4append(DATA4 d4);          /* in a shared table the new record ends up locked */
int d4appendBlank(DATA4 d4);
/* Writes the record buffer to record rec. doLock: lock it when not locked;
 * unlock: release this handle's locks afterwards. */
int d4writeLow(DATA4 d4, long rec, int unlock, int doLock);
int d4write(DATA4 d4, long rec);
int d4flush(DATA4 d4);           /* writes the changed record and every buffer; 0, or
                                    r4uniqueContinue when that write left a key out of a unique tag */
int d4changed(DATA4 d4, int flag); /* -1 reads, 0 clears (nothing will be written), 1 sets */
/* A watch over this thread's writes: called before each record the thread
 * writes (rec) or appends (rec 0), before any of it reaches the file. The
 * watch may read and write other records; its own writes are not shown to
 * it. 0 ends the watch. */
typedef void (*WRITE4WATCH)(void *context, DATA4 d4, long rec);
void code4writeWatch(WRITE4WATCH watch, void *context);
int d4delete(DATA4 d4);
int d4recall(DATA4 d4);

/* ---- Locks ----
 * 0 locked; e4lock (-50, also set as the error code) when another handle or
 * process holds a conflicting lock after all attempts. The failure is
 * negative so that callers testing for a negative result see it too. */
int d4lock(DATA4 d4, long rec);
int d4lockInternal(DATA4 d4, long rec, int doUnlock, int lockType);
int d4lockAll(DATA4 d4);
int d4lockAllInternal(DATA4 d4, int doUnlock);
int d4lockFile(DATA4 d4);
int d4lockAppend(DATA4 d4);
int d4lockTest(DATA4 d4, long rec); /* 1 when this handle holds the record (or the file) */
int d4unlock(DATA4 d4);          /* flushes, then releases this handle's locks only */

/* ---- Expressions ----
 * Parsed against a table: fields by name or ALIAS->NAME, where ALIAS is this
 * table's alias or that of another open table of the same context (looked up
 * at parse time; a table closed later reads as blanks). The language, the
 * meaning of = between strings (equal after blank padding), result types and
 * lengths are those of the engine's expression module: C N D L types, dates
 * as "YYYYMMDD" texts, memo fields as C. Errors are -400 .. -413:
 *   -400 syntax, -401 unknown field, -402 unknown function, -403 argument
 *   count, -404 argument type, -405 operand types, -406 unterminated string,
 *   -407 parentheses, -408 unknown alias, -409 empty, -410 too complex,
 *   -411 bad date literal, -412 not logical, -413 memo could not be read;
 * error4text gives their texts. They become the context's error code only
 * while code4errExpr is on. Evaluation uses the handle's current record. */
EXPR4 expr4parseLow(DATA4 d4, const char *expression, const void *reserved); /* reserved: 0 */
EXPR4 expr4parse(DATA4 d4, const char *expression);
int expr4typeCB(EXPR4 e4);       /* 'C', 'N', 'D' or 'L'; 0 for an invalid handle */
int expr4type(EXPR4 e4);
int expr4lenCB(EXPR4 e4);        /* result length (N: width); -1 for an invalid handle */
int expr4true(EXPR4 e4);         /* 1 true, 0 false, below 0 error (-412 not logical) */
/* The result as text (C padded to its length, N formatted to its width and
 * decimals, D "YYYYMMDD", L "T"/"F"); valid until the next evaluation of this
 * expression; "" on error. */
const char *expr4str(EXPR4 e4);
double expr4double(EXPR4 e4);    /* N the value, D the Julian day, L 1/0, C its VAL; 0 on error */
int expr4double2(EXPR4 e4, double *result);
int expr4freeCB(EXPR4 e4);
int expr4free(EXPR4 e4);

/* ---- Relations: queries over one table ----
 * relate4querySet filters the rows (a logical expression, NULL or "" for all
 * rows), relate4sortSet orders them (NULL or "" for the table's order: the
 * selected tag, else record order). Moving positions the table handle on the
 * row. A query that is a range on a tag's key (KEY = 'X', KEY >= / <= / > / <
 * bounds, .AND. with other terms; KEY the whole key expression of an
 * ascending, unfiltered, non-unique tag, or its leading C field) walks that
 * range of the tag only: without a sort the selected tag's, with a sort any
 * tag's. Other queries read the records (in the selected tag's order). A sort
 * collects the matching rows once per relate4top and sorts them. Results:
 * 0 on a row, r4eof at the end (relate4top/relate4bottom: no rows), r4bof
 * when a backward skip passes the first row (it stays there). */
RELATE4 relate4init(DATA4 d4);
DATA4 relate4data(RELATE4 r4);
int relate4querySet(RELATE4 r4, const char *expression); /* 0 or the expression's error */
int relate4sortSet(RELATE4 r4, const char *expression);
int relate4skipEnable(RELATE4 r4, int enable); /* backward skips are always allowed; kept */
int relate4top(RELATE4 r4);
int relate4bottom(RELATE4 r4);
int relate4skip(RELATE4 r4, long n);
int relate4doAll(RELATE4 r4);   /* 0 (no related child tables to look up) */
int relate4free(RELATE4 r4, int closeFiles); /* closeFiles 1 also closes the table */

/* ---- Dates ("YYYYMMDD" texts, Julian day numbers: 1 Jan 2000 = 2451545) ----
 * Results that are dates take 9 bytes: 8 characters and a NUL. */
/* value laid out as picture (C, Y, M, D positions; NULL: "CCYYMMDD") into
 * result; a picture with a two-digit year alone means 19YY. 0, or -1 for a
 * value that is no calendar date (result blank); a blank value gives blanks. */
int date4init(char *result, const char *value, const char *picture);
/* yyyymmdd laid out by picture into result (strlen(picture) + 1 bytes);
 * CC century, YY year in century (YYYY alone: four digits), MM, DD. */
int date4format(const char *yyyymmdd, char *result, const char *picture);
long date4long(const char *yyyymmdd); /* 0 blank, below 0 invalid */
int date4assign(char *result, long julian); /* blanks for 0 or invalid */
int date4today(char *result);
/* The integer at the start of the first len characters (blanks, sign, digits). */
long c4atol(const char *text, int len);

#ifdef __cplusplus
}
#endif

#endif
