// Output path rules for POSIX and Windows, run on any host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/output_path.h"

namespace strtbl {
namespace {

// Checks how the table's path is made from the source's path, and the naming rules around it. The
// path rules are passed in as a value, so both the POSIX and the Windows set run on any host
// through CheckOutputPaths, which compares MakeOutputPath with the expected path of each case. The
// remaining tests take bare file names: the stem of a name, the source name made from a table's
// name, and whether a name is meant as a table.
struct PathCase {
    const char* name;
    std::string source;
    std::string output;
};

void CheckOutputPaths(const PathRules& rules, const std::vector<PathCase>& cases) {
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeOutputPath(c.source, rules), c.output);
    }
}

// Only a dot in the last part of the path, and not at its start, opens an extension: d.d/file and
// .hidden gain .DAT, while a.b.txt loses just .txt. The slash is the one separator, so a backslash
// or a trail byte 0x5C stays part of the name.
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

TEST(MakeOutputPath, WindowsRules) {
    CheckOutputPaths(WindowsPathRules(),
                     {
                         {"backslashes", "C:\\d\\a.txt", "C:\\d\\a.DAT"},
                         {"forward slashes, joined with a backslash", "C:/d/a.txt", "C:/d\\a.DAT"},
                         {"no separator stays relative", "a.txt", "a.DAT"},
                         {"root separator kept once", "\\a.txt", "\\a.DAT"},
                         {"root slash kept as it is", "/a.txt", "/a.DAT"},
                         {"drive-relative", "C:a.txt", "C:a.DAT"},
                         {"two dots", "C:\\d\\a.b.txt", "C:\\d\\a.b.DAT"},
                         {"mixed separators", "a/b\\c.x", "a/b\\c.DAT"},
                         {"root and no dot", "\\c", "\\c.DAT"},
                         {"a trailing separator leaves an empty stem", "d\\", "d\\.DAT"},
                         {"leading dot only", "d\\.x", "d\\.x.DAT"},
                         // Bytes, not characters: 0x5C separates wherever it stands. The
                         // Windows layer hands paths over as UTF-8, where it is never a trail byte.
                         {"0x5C separates, leaving the name \".txt\"", "C:\\d\\\x95\x5c.txt", "C:\\d\\\x95\\.txt.DAT"},
                     });
}

TEST(StemPart, IsTheNameUpToItsLastDot) {
    struct Case {
        const char* name;
        std::string fileName;
        std::string stem;
    };
    // A dot in first place does not count, so .x is its own stem; a dot in last place does, so
    // "a." gives "a".
    const std::vector<Case> cases = {
        {"two dots", "a.b.txt", "a.b"}, {"no dot", "c", "c"}, {"leading dot only", ".x", ".x"}, {"empty", "", ""},
        {"ends in a dot", "a.", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StemPart(c.fileName), c.stem);
    }
}

// The page's names: a source text named after its table, and which names are meant as tables.
TEST(SourceNameFor, TakesTheTablesStem) {
    struct Case {
        const char* name;
        const char* tableName;
        const char* sourceName;
    };
    // The stem rule above applies here too: .DAT is all stem, so .txt is added behind it instead
    // of replacing it.
    const Case cases[] = {
        {"a table", "title.DAT", "title.txt"},
        {"the last dot only", "a.b.DAT", "a.b.txt"},
        {"a name that is only a leading dot", ".DAT", ".DAT.txt"},
        {"no extension", "title", "title.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SourceNameFor(c.tableName), c.sourceName);
    }
}

TEST(NamesATable, IsTheDatExtensionInAnyCase) {
    struct Case {
        const char* fileName;
        bool table;
    };
    // The extension must be complete and have a stem before it: .dat alone is a name with a
    // leading dot, DAT has no dot, and .DATA is a different extension.
    const Case cases[] = {
        {"title.DAT", true},   {"title.dat", true}, {"title.Dat", true}, {"a.txt.DAT", true}, {"title.txt", false},
        {"title.DATA", false}, {"DAT", false},      {".dat", false},     {"title.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(NamesATable(c.fileName), c.table);
    }
}

}  // namespace
}  // namespace strtbl
