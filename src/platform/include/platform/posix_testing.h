// What the POSIX seam decides, as functions its tests call directly; the programs never do.
#pragma once

#include <sys/types.h>

#include <string_view>

#include "platform/platform.h"

namespace strtbl::platform::testing {

// How a terminal whose locale names `codeset` is given the program's texts:
// the UTF-8 form built into the program, the Shift_JIS bytes as they are, or
// through iconv. Names compare without case, '-' or '_' ("utf-8" is "UTF8").
enum class TerminalForm { ShiftJis, Utf8, Converted };
TerminalForm FormForCodeset(std::string_view codeset);

// True when two files are one: the same device and the same inode.
bool SameFileIdentity(dev_t readDevice, ino_t readInode, dev_t replacedDevice, ino_t replacedInode);

// What a directory entry is, as lstat (or, through a link, stat) tells it.
enum class EntryKind {
    Missing,  // nothing there, or a link that leads nowhere
    Regular,
    Directory,
    Device,  // a FIFO, a character or a block device
    Link,  // a symbolic link, seen without following it
    Other,  // a socket, or anything else
};

// What stands at an output path. For a link: what it leads to, who owns it,
// and who owns the folder it stands in.
struct OutputEntry {
    EntryKind entry = EntryKind::Missing;
    EntryKind target = EntryKind::Missing;
    uid_t linkOwner = 0;
    uid_t folderOwner = 0;
};

// The kernel's rule for a link in a sticky, world-writable folder
// (protected_symlinks), applied in every folder: a link is followed only
// when it belongs to the user who follows it or to the folder's owner, for
// anyone else could have put it there to aim a write elsewhere.
bool MayFollowLink(uid_t linkOwner, uid_t folderOwner, uid_t effectiveUser);

// How the writer treats `entry`, for a program run by `effectiveUser`. A link
// is followed to a FIFO, a device or a socket only when MayFollowLink allows;
// any other link is replaced by the table like a link to a file, its target
// left alone.
OutputTarget TargetOf(const OutputEntry& entry, uid_t effectiveUser);

// What a signal does to a run.
enum class SignalRole {
    // Ignored while the program runs (SIGPIPE, SIGXFSZ): the write fails
    // instead (EPIPE, EFBIG) and the program reports it.
    Ignored,
    // Its default action ends the program: while a temporary table may
    // exist, it is removed first, and the program still ends by the signal.
    RemovesTemporaryTable,
    // The signal cannot be caught (SIGKILL, SIGSTOP), does not end the
    // program (SIGCHLD, SIGWINCH, a job-control stop), is the C library's own,
    // or is no signal at all.
    LeftAlone,
};
SignalRole RoleOf(int signalNumber);

// The handler of every RemovesTemporaryTable signal while a temporary table
// may exist: removes it, then raises the signal again.
void RemoveTemporaryTable(int signalNumber);

}  // namespace strtbl::platform::testing
