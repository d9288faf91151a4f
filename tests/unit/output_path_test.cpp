// Output path rules for POSIX and Windows, run on any host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/output_path.h"

namespace strtbl {
namespace {

struct PathCase { const char* name; std::string source; std::string output; };

void CheckOutputPaths(const PathRules& rules, const std::vector<PathCase>& cases) {
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeOutputPath(c.source, rules), c.output);
    }
}

TEST(MakeOutputPath, PosixRules) {
    CheckOutputPaths(PosixPathRules(), {
        {"directory", "dir/a.txt", "dir/a.DAT"},
        {"no separator stays relative", "a.txt", "a.DAT"},
        {"root separator kept once", "/a.txt", "/a.DAT"},
        {"two dots", "a.b.txt", "a.b.DAT"},
        {"no dot", "noext", "noext.DAT"},
        {"leading dot only", ".hidden", ".hidden.DAT"},
        {"dot in the directory only", "d.d/file", "d.d/file.DAT"},
        {"backslash is a name byte", "x\\y.txt", "x\\y.DAT"},
        {"any extension becomes .DAT", "/srv/l10n/title.dat", "/srv/l10n/title.DAT"},
        {"deep absolute", "/a/b/c.d/e.f.g", "/a/b/c.d/e.f.DAT"},
        {"Shift_JIS name with trail 0x5C", "d/\x95\x5c.txt", "d/\x95\x5c.DAT"},
    });
}

TEST(MakeOutputPath, WindowsRulesWithShiftJisLeadBytes) {
    CheckOutputPaths(WindowsPathRules(IsShiftJisLeadByte), {
        {"backslashes", "C:\\d\\a.txt", "C:\\d\\a.DAT"},
        {"forward slashes, joined with a backslash", "C:/d/a.txt", "C:/d\\a.DAT"},
        {"no separator stays relative", "a.txt", "a.DAT"},
        {"root separator kept once", "\\a.txt", "\\a.DAT"},
        {"root slash kept as it is", "/a.txt", "/a.DAT"},
        {"drive-relative", "C:a.txt", "C:a.DAT"},
        {"trail byte 0x5C does not split the name", "C:\\d\\\x95\x5c.txt", "C:\\d\\\x95\x5c.DAT"},
        {"trail byte 0x5C in the directory", "C:\\\x95\x5c\\a.txt", "C:\\\x95\x5c\\a.DAT"},
        {"name ends in a trail 0x5C", "d\\\x83\x5c", "d\\\x83\x5c.DAT"},
    });
}

TEST(MakeOutputPath, WindowsRulesWithoutLeadBytesSplitAtEvery0x5C) {
    CheckOutputPaths(WindowsPathRules(nullptr), {
        {"0x5C separates, leaving the name \".txt\"", "C:\\d\\\x95\x5c.txt", "C:\\d\\\x95\\.txt.DAT"},
    });
}

TEST(PathParts, SplitAtTheLastSeparatorAndTheLastDot) {
    struct Case { const char* name; std::string path; std::string directory, fileName, stem; };
    const PathRules rules = WindowsPathRules(IsShiftJisLeadByte);
    const std::vector<Case> cases = {
        {"plain", "C:\\d\\a.b.txt", "C:\\d", "a.b.txt", "a.b"},
        {"mixed separators", "a/b\\c.x", "a/b", "c.x", "c"},
        {"no separator", "c.x", "", "c.x", "c"},
        {"root", "\\c", "", "c", "c"},
        {"trailing separator", "d\\", "d", "", ""},
        {"leading dot", "d\\.x", "d", ".x", ".x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DirectoryPart(c.path, rules), c.directory);
        EXPECT_EQ(FileNamePart(c.path, rules), c.fileName);
        EXPECT_EQ(StemPart(FileNamePart(c.path, rules), rules), c.stem);
    }
}

TEST(IsShiftJisLeadByte, CoversBothLeadRanges) {
    struct Case { unsigned char byte; bool lead; };
    const std::vector<Case> cases = {
        {0x5C, false}, {0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false},
        {0xDF, false}, {0xE0, true},  {0xFC, true}, {0xFD, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(IsShiftJisLeadByte(c.byte), c.lead);
    }
}

}  // namespace
}  // namespace strtbl
