// What the POSIX seam decides, as functions its tests call directly; the programs never do.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace strtbl::platform::testing {

// How a terminal whose locale names `codeset` is given the program's texts:
// the UTF-8 form built into the program, the Shift_JIS bytes as they are, or
// through iconv. Names compare without case, '-' or '_' ("utf-8" is "UTF8").
enum class TerminalForm { ShiftJis, Utf8, Converted };
TerminalForm FormForCodeset(std::string_view codeset);

// True when two files are one: the same device and the same inode.
bool SameFileIdentity(dev_t readDevice, ino_t readInode, dev_t replacedDevice, ino_t replacedInode);

// The handler of SIGINT, SIGTERM, SIGHUP and SIGQUIT while a temporary table
// may exist: removes it, then raises the signal again.
void RemoveTemporaryTable(int signalNumber);

}  // namespace strtbl::platform::testing
