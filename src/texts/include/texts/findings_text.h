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

// A line that names something the user gave, in the two parts around it,
// so that the program prints the name as it prints names.
struct TextAroundName {
    std::string before;
    std::string after;
};

// strtbl-check's answer to an --encoding name it does not know: the names it
// takes, shift_jis and utf-8, around the name given, ending in a line feed.
TextAroundName UnknownEncodingText(Language language);

}  // namespace strtbl
