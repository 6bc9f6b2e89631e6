// Reads of files the site may reach through its own links (control files,
// settings kept in another of its folders): the link is followed, but what
// it leads to must be a regular file, opened without waiting on a FIFO and
// read up to a cap, so that a link to a FIFO or to /dev/zero neither hangs
// the program nor fills its memory.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "platform/safefile/safe_file.h"

namespace platform {

// Opens path for reading, a symbolic link at the name followed, without
// waiting on a FIFO, and checks that it is a regular file (its stat in st):
// the descriptor, made blocking again, or -1 with refused's status and
// reason set. access is O_RDONLY, or O_RDWR for a file the caller writes
// in place (a table's own files, opened as the engine opens them).
int OpenRegularFollowingLinks(const std::string& path, ReadResult& refused, struct stat& st,
                              int access = O_RDONLY);

// As ReadRegularFile, but a symbolic link at the name is followed.
ReadResult ReadRegularFileFollowingLinks(const std::string& path, std::size_t maxBytes);

// The first count bytes (or fewer, when the file is shorter) of a regular
// file of any size, the link at the name followed as the engine follows
// one: a table's or an archive's header. Not ok for a FIFO, a device or a
// folder, which are never waited on.
ReadResult ReadHeadFollowingLinks(const std::string& path, std::size_t count);

// Copies a regular file (a link at from followed, a FIFO or a device
// refused without waiting) to the file `to` through a SafeTemporary renamed
// over it, so that whatever stands at `to`, a link planted there included,
// is replaced and never written through. The copy keeps the source's
// permission bits. False with *reason (when given); `to` then stands as it
// was.
bool CopyRegularFile(const std::string& from, const std::string& to, std::string* reason = nullptr);

// Reads the open file `in` to its end into `out`; false with *reason (when
// given) on a read or write failure. Neither is closed nor committed.
bool CopyOpenFileInto(int in, SafeTemporary& out, std::string* reason = nullptr);

// The cap of the reads of text files the program keeps (control files,
// lists, small records): far more than any of them holds.
inline constexpr std::size_t kTextFileReadCap = std::size_t{64} << 20;

}  // namespace platform
