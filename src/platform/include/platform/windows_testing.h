// What the Windows seam decides, as functions its tests call directly; the programs never do.
#pragma once

#include <windows.h>

namespace strtbl::platform::testing {

// The console handler that removes an interrupted run's temporary table; it
// returns FALSE, so that the default handler then ends the process.
BOOL WINAPI RemoveTemporaryTable(DWORD event);

}  // namespace strtbl::platform::testing
