// strtbl-check's findings as text, in English or Japanese, in UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "check/findings.h"
#include "texts/language.h"

namespace strtbl {

// "error", "warning" or "note": the GNU form's words, the same in every
// language, so that editors and build tools recognise each line.
std::string_view SeverityWord(Severity severity);

// What a finding says, after "SOURCE:LINE:COLUMN: SEVERITY: ", without a line end.
std::string FindingText(const Finding& finding, Language language);

// ":LINE:COLUMN: SEVERITY: TEXT\n", the part of a finding's line after the
// source's name, which the program prints as a path.
std::string FindingLineAfterName(const Finding& finding, Language language);

}  // namespace strtbl
