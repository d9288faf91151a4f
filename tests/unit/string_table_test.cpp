// Record encoding and the table writer, with every file-system step made to fail in turn.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dump/source_layout.h"
#include "outcome/conversion.h"
#include "output/string_table.h"

namespace strtbl {
namespace {

// Turns bytes into text such as "00 01 ", so that a failed comparison shows readable digits in
// place of control characters and NULs.
std::string Hex(const std::string& bytes) {
    std::string out;
    // Two digits, the space and the terminating NUL.
    char digits[4];
    for (const char byte : bytes) {
        // Where char is signed, a byte of 0xff would otherwise widen to -1 and print as more than
        // two digits.
        const auto value = static_cast<unsigned char>(byte);
        std::snprintf(digits, sizeof digits, "%02x ", value);
        out += digits;
    }
    return out;
}

TEST(EncodeRecordLength, MostSignificantByteFirst) {
    struct Case {
        std::uint32_t length;
        std::string bytes;
    };
    // Strings with NUL bytes need the explicit count of 4, or they would end at the first NUL. 300
    // is 1 * 256 + 44, hence 01 2c in the last two bytes.
    const std::vector<Case> cases = {
        {0, std::string("\0\0\0\0", 4)},       {10, std::string("\0\0\0\x0a", 4)},
        {300, std::string("\0\0\x01\x2c", 4)}, {(1u << 24) + 1, std::string("\x01\0\0\x01", 4)},
        {0x7fffffff, "\x7f\xff\xff\xff"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const auto encoded = EncodeRecordLength(c.length);
        EXPECT_EQ(Hex(std::string(encoded.begin(), encoded.end())), Hex(c.bytes));
    }
}

// An in-memory file system that fails at one chosen step.
// ReadOnly: the output is a file the user may not write. Replace refuses
// (a folder at the output path); InUse: another program held a file for as
// long as the replacement retried.
enum class Step { None, ReadOnly, OpenInPlace, Create, FirstWrite, ThirdWrite, Close, Replace, InUse };

// The two descriptors differ so that the fake's write and identity steps can tell a temporary file
// from a device opened in place.
constexpr int kPendingDescriptor = 3;
constexpr int kDeviceDescriptor = 4;

struct FakeDisk {
    Step failAt = Step::None;
    int takenNames = 0;  // names already in use, as left by interrupted runs
    std::vector<std::string> triedNames;
    int writes = 0;
    std::string pending;
    std::string pendingPath;
    std::string finalContents = "old table";
    bool pendingExists = false;
    bool closed = false;
    std::string armedFor;  // the name an interruption would remove; empty when disarmed
    bool createdUnarmed = false;  // a file was created with no cleanup armed for its name
    platform::OutputTarget target = platform::OutputTarget::Replaceable;  // what stands at the output
    std::string device;  // what was written to a device at the output, in place
    std::string identityKeptFor;  // the file that took the replaced one's identity
    // Stays -1 unless the identity step runs; otherwise it holds the number of writes made before
    // it.
    int writesBeforeIdentity = -1;
};

// The fake's table of functions, each handed the fake itself.
platform::OutputFileSystem FileSystemOf(FakeDisk& fake) {
    // The entries are matched by position: the fake itself first, then the functions in the order
    // the platform's table declares them.
    return {&fake,
            [](void*) { return std::string("tag"); },
            [](void* context, const std::string&) { return static_cast<FakeDisk*>(context)->target; },
            [](void* context, const std::string&, platform::PendingFile& file) {
                FakeDisk& disk = *static_cast<FakeDisk*>(context);
                if (disk.failAt == Step::OpenInPlace) return false;
                file.descriptor = kDeviceDescriptor;
                return true;
            },
            [](void* context, const std::string& path, platform::PendingFile& file) {
                FakeDisk& disk = *static_cast<FakeDisk*>(context);
                disk.triedNames.push_back(path);
                // Sticky, and set before any outcome is chosen: one attempt under a name not armed
                // beforehand marks the whole run, even if that attempt creates nothing.
                disk.createdUnarmed |= disk.armedFor != path;
                if (disk.failAt == Step::Create) return platform::CreateResult::Failed;
                // The current attempt is already in triedNames. With takenNames 2, the first and
                // second attempts find their names in use and the third creates the file.
                if (static_cast<int>(disk.triedNames.size()) <= disk.takenNames) {
                    return platform::CreateResult::AlreadyExists;
                }
                file.descriptor = kPendingDescriptor;
                disk.pendingPath = path;
                disk.pendingExists = true;
                return platform::CreateResult::Created;
            },
            [](void* context, const std::string&, platform::PendingFile& file) {
                FakeDisk& disk = *static_cast<FakeDisk*>(context);
                // Relies on the writer having stored the temporary path in the file by now. The
                // write count below is noted for whichever descriptor is passed.
                if (file.descriptor == kPendingDescriptor) disk.identityKeptFor = file.temporaryPath;
                disk.writesBeforeIdentity = disk.writes;
            },
            [](void* context, platform::PendingFile& file, const char* bytes, std::size_t count) {
                FakeDisk& disk = *static_cast<FakeDisk*>(context);
                // Counted before the check, so the first write is number 1 and a failing write is
                // counted as well. A failing write stores none of its bytes.
                ++disk.writes;
                if ((disk.failAt == Step::FirstWrite && disk.writes == 1) ||
                    (disk.failAt == Step::ThirdWrite && disk.writes == 3)) {
                    return false;
                }
                (file.descriptor == kDeviceDescriptor ? disk.device : disk.pending).append(bytes, count);
                return true;
            },
            [](void* context, platform::PendingFile& file) {
                FakeDisk& disk = *static_cast<FakeDisk*>(context);
                file.descriptor = -1;
                // Recorded even when the close then reports failure, so a test can tell a file
                // that was never closed from one whose close failed.
                disk.closed = true;
                return disk.failAt != Step::Close;
            },
            [](void* context, const std::string&) { return static_cast<FakeDisk*>(context)->failAt != Step::ReadOnly; },
            [](void* context, const platform::PendingFile& file, const std::string&) {
                FakeDisk& disk = *static_cast<FakeDisk*>(context);
                if (disk.failAt == Step::InUse) return platform::ReplaceResult::StillInUse;
                // A path other than the one last created is refused too, so a writer that mixes up
                // its names cannot pass.
                if (disk.failAt == Step::Replace || file.temporaryPath != disk.pendingPath) {
                    return platform::ReplaceResult::Refused;
                }
                // The one place where the old output changes: the pending bytes take over whole,
                // or finalContents keeps "old table".
                disk.finalContents = disk.pending;
                disk.pendingExists = false;
                return platform::ReplaceResult::Replaced;
            },
            [](void* context, platform::PendingFile& file) {
                FakeDisk& disk = *static_cast<FakeDisk*>(context);
                // Removing some other path leaves pendingExists set, which the failure tests then
                // report.
                if (file.temporaryPath == disk.pendingPath) disk.pendingExists = false;
            },
            [](void* context, const std::string& path) { static_cast<FakeDisk*>(context)->armedFor = path; },
            [](void* context) { static_cast<FakeDisk*>(context)->armedFor.clear(); }};
}

// One value too large to be gathered with the others, so that the table
// leaves in several writes and a failure can strike in the middle.
constexpr std::size_t kLargeValue = 70000;  // 00 01 11 70

// Mixes short, empty and large values. The line feed in record 3 must come through as one byte,
// which gives that record its length of 9.
EntryValues SampleValues() { return {"abc", "", std::string(kLargeValue, 'x'), "line\nfeed", "", "", "", "z"}; }

std::string SampleTable() {
    // The counts keep the NULs: 15 is 4 + 3 + 4 + 4, and 30 is 4 + 9, three empty records of 4,
    // then 4 + 1. The literals are split after each length because in "\x03abc" the letters would
    // be read as further hex digits.
    return std::string(
               "\0\0\0\x03"
               "abc"
               "\0\0\0\0"
               "\0\x01\x11\x70",
               15) +
           std::string(kLargeValue, 'x') +
           std::string(
               "\0\0\0\x09"
               "line\nfeed"
               "\0\0\0\0"
               "\0\0\0\0"
               "\0\0\0\0"
               "\0\0\0\x01"
               "z",
               30);
}

TEST(WriteStringTable, WritesEightRecordsAndReplacesTheOutput) {
    FakeDisk fake;
    EXPECT_EQ(WriteStringTable("out.DAT", PiecesOf(SampleValues()), FileSystemOf(fake)), WriteResult::Written);
    EXPECT_EQ(Hex(fake.finalContents), Hex(SampleTable()));
    EXPECT_TRUE(fake.closed);
    EXPECT_FALSE(fake.pendingExists);
    EXPECT_FALSE(fake.createdUnarmed);
    // With the name still armed, a later interruption would try to remove a temporary file that
    // has already become the output.
    EXPECT_EQ(fake.armedFor, "") << "disarmed once the table is in place";
}

TEST(WriteStringTable, TheTemporaryFileStandsBesideTheOutputUnderAFreeName) {
    FakeDisk fake;
    // Two names in use force a third attempt, which must succeed.
    fake.takenNames = 2;
    EXPECT_EQ(WriteStringTable("dir/out.DAT", PiecesOf(SampleValues()), FileSystemOf(fake)), WriteResult::Written);
    // In the output's directory, of one fixed length, each attempt under a name of its own.
    ASSERT_EQ(fake.triedNames.size(), 3u);
    for (std::size_t index = 0; index < fake.triedNames.size(); ++index) {
        const std::string& name = fake.triedNames[index];
        EXPECT_EQ(name.rfind("dir/.strtbl-", 0), 0u) << name;
        // 27 characters are 8 for ".strtbl-", 16 in the middle and 3 for the attempt's suffix,
        // which runs "-00", "-01", "-02" here.
        EXPECT_EQ(name.size(), std::string("dir/").size() + 27) << name;
        EXPECT_EQ(name.substr(name.size() - 3), "-0" + std::to_string(index)) << name;
    }
    // Each name armed before it is tried: a name armed once for all would
    // remove another run's temporary file on an interruption.
    EXPECT_FALSE(fake.createdUnarmed);
    EXPECT_EQ(Hex(fake.finalContents), Hex(SampleTable()));
}

TEST(WriteStringTable, GivesUpWhenEveryNameIsTaken) {
    FakeDisk fake;
    // More than the writer may try: the fake would let attempt 1001 succeed, and the result would
    // then be Written.
    fake.takenNames = 1000;
    EXPECT_EQ(WriteStringTable("out.DAT", PiecesOf(SampleValues()), FileSystemOf(fake)), WriteResult::NotOpened);
    EXPECT_EQ(fake.finalContents, "old table");
    EXPECT_EQ(fake.writes, 0);
}

TEST(WriteStringTable, EightEmptyValuesGiveThirtyTwoZeroBytes) {
    FakeDisk fake;
    EXPECT_EQ(WriteStringTable("out.DAT", PiecesOf(EntryValues{}), FileSystemOf(fake)), WriteResult::Written);
    // Eight length fields of 4 bytes, each zero, with no value bytes between them.
    EXPECT_EQ(fake.finalContents, std::string(32, '\0'));
}

TEST(WriteStringTable, AnyFailureLeavesTheOldOutputAndNoTemporaryFile) {
    struct Case {
        const char* name;
        Step failAt;
        WriteResult expected;
    };
    // A refused replacement counts as NotOpened, like a failed create, while one that stays in use
    // counts as NotWritten, like a failed write or close. The later write strikes only if the
    // table leaves in at least three writes, which kLargeValue provides for.
    const std::vector<Case> cases = {
        {"read-only output", Step::ReadOnly, WriteResult::NotOpened},
        {"create", Step::Create, WriteResult::NotOpened},
        {"first write", Step::FirstWrite, WriteResult::NotWritten},
        {"later write", Step::ThirdWrite, WriteResult::NotWritten},
        {"close", Step::Close, WriteResult::NotWritten},
        {"replace", Step::Replace, WriteResult::NotOpened},
        {"files held by another program", Step::InUse, WriteResult::NotWritten},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDisk fake;
        fake.failAt = c.failAt;
        EXPECT_EQ(WriteStringTable("out.DAT", PiecesOf(SampleValues()), FileSystemOf(fake)), c.expected);
        EXPECT_EQ(fake.finalContents, "old table");
        // Where the file had been created, this holds only if the writer removed it under its own
        // path, since no replacement took place.
        EXPECT_FALSE(fake.pendingExists);
        EXPECT_FALSE(fake.createdUnarmed) << "armed before the file could exist";
        EXPECT_EQ(fake.armedFor, "") << "disarmed once the file is gone";
        if (c.failAt == Step::ReadOnly) {
            EXPECT_TRUE(fake.triedNames.empty()) << "nothing is made for an output that may not be written";
        } else if (c.failAt != Step::Create) {
            EXPECT_TRUE(fake.closed) << "the file must be closed";
        }
    }
}

TEST(WriteStringTable, TheNewFileTakesTheReplacedOnesIdentityBeforeAnyByte) {
    FakeDisk fake;
    ASSERT_EQ(WriteStringTable("out.DAT", PiecesOf(SampleValues()), FileSystemOf(fake)), WriteResult::Written);
    // The file given the identity must be the very one that was created and then moved over the
    // output.
    EXPECT_EQ(fake.identityKeptFor, fake.pendingPath);
    // 0 means the step ran before the first write; had it been skipped, the value would still be
    // -1.
    EXPECT_EQ(fake.writesBeforeIdentity, 0);
}

// A FIFO or a device is written as it stands: no temporary file, no
// replacement, the old output untouched; a socket is refused before anything.
TEST(WriteStringTable, ADeviceIsWrittenInPlaceAndASocketIsRefused) {
    struct Case {
        const char* name;
        platform::OutputTarget target;
        Step failAt;
        WriteResult expected;
    };
    // ThirdWrite again depends on the sample table needing three writes. Bytes already sent to a
    // device cannot be taken back, so its contents are compared only after success.
    const std::vector<Case> cases = {
        {"device", platform::OutputTarget::Device, Step::None, WriteResult::Written},
        {"device that cannot be opened", platform::OutputTarget::Device, Step::OpenInPlace, WriteResult::NotOpened},
        {"device refusing a write", platform::OutputTarget::Device, Step::ThirdWrite, WriteResult::NotWritten},
        {"device failing its close", platform::OutputTarget::Device, Step::Close, WriteResult::NotWritten},
        {"socket", platform::OutputTarget::Refused, Step::None, WriteResult::NotOpened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDisk fake;
        fake.target = c.target;
        fake.failAt = c.failAt;
        EXPECT_EQ(WriteStringTable("out.DAT", PiecesOf(SampleValues()), FileSystemOf(fake)), c.expected);
        EXPECT_TRUE(fake.triedNames.empty()) << "no temporary file";
        EXPECT_EQ(fake.finalContents, "old table");
        EXPECT_EQ(fake.armedFor, "");
        EXPECT_EQ(fake.writesBeforeIdentity, -1) << "a device keeps its own identity";
        if (c.expected == WriteResult::Written) {
            EXPECT_EQ(Hex(fake.device), Hex(SampleTable()));
        }
        if (c.target == platform::OutputTarget::Refused) {
            EXPECT_EQ(fake.writes, 0);
        }
        // A device that was opened must be closed even when a write fails. One that could not be
        // opened has nothing to close.
        if (c.failAt == Step::ThirdWrite || c.failAt == Step::Close) {
            EXPECT_TRUE(fake.closed);
        }
    }
}

TEST(WriteStringTable, ARecordIsItsPiecesInOrderAndRecordsMaySharePieces) {
    const std::string shared(std::size_t{100} * 1024, 's');  // past the gathering limit: written from its own bytes
    // Records 2 to 6 are not all filled: 3 to 6 stay without pieces and must still give a length
    // of zero each, the 16 NULs in the expected table.
    RecordPieces records;
    // The empty piece in the middle adds nothing: the record is "abc" with length 3.
    records[0] = {"ab", "", "c"};
    records[1] = {shared};
    records[2] = {shared};
    records[7] = {"x", shared};
    FakeDisk fake;
    ASSERT_EQ(WriteStringTable("out.DAT", records, FileSystemOf(fake)), WriteResult::Written);
    // 100 * 1024 is 102400, or 00 01 90 00. Record 7 has one byte more for its "x", so its length
    // ends in 01.
    const std::string sharedLength("\0\x01\x90\0", 4);
    const std::string expected = std::string(
                                     "\0\0\0\x03"
                                     "abc",
                                     7) +
                                 sharedLength + shared + sharedLength + shared + std::string(16, '\0') +
                                 std::string(
                                     "\0\x01\x90\x01"
                                     "x",
                                     5) +
                                 shared;
    EXPECT_EQ(fake.finalContents.size(), expected.size());
    // EXPECT_EQ would print both strings on a mismatch, about 300 KB each; the size check above
    // gives a first hint instead.
    EXPECT_TRUE(fake.finalContents == expected);
}

// The parts a table is handed over in: length fields, then pieces, shared
// pieces pointing at the same bytes, and nothing for an empty piece.
TEST(TableParts, AreEachLengthThenTheValuesPieces) {
    const std::string shared = "shared";
    RecordPieces records;
    records[0] = {"ab", "", "c"};
    records[1] = {shared};
    records[7] = {shared};
    RecordLengths lengths;
    std::vector<std::string_view> parts;
    ASSERT_TRUE(TableParts(records, lengths, parts));
    std::string joined;
    // The parts are views, so what they point at must stay alive and unchanged until they are
    // joined.
    for (const std::string_view part : parts) joined += part;
    const std::string empty(4, '\0');
    // The first seven bytes are a length and "abc", the next ten a length and "shared"; five empty
    // records follow before record 7. Octal escapes can stand before the letters, since a letter
    // ends them.
    EXPECT_EQ(joined, std::string("\0\0\0\3abc", 7) + std::string("\0\0\0\6shared", 10) + empty + empty + empty +
                          empty + empty + std::string("\0\0\0\6shared", 10));
    // Eight lengths, two pieces of record 0 whose empty piece gives no part, and one piece each
    // for records 1 and 7.
    EXPECT_EQ(parts.size(), 8u + 2u + 1u + 1u);
    // Parts 0 to 2 are record 0's length, "ab" and "c"; part 3 is record 1's length, so part 4 is
    // its value.
    EXPECT_EQ(parts[4].data(), shared.data());
    EXPECT_EQ(parts.back().data(), shared.data()) << "a shared value is pointed at, not copied";
}

TEST(WriteStringTable, AValueLongerThanALengthHoldsIsNotWritten) {
    // 2^32 + 4096 bytes as views of one small block: no length field holds
    // them, and a sum in a 32-bit size_t would wrap to 4096.
    const std::string block(4096, 'b');
    RecordPieces records;
    records[0] = {"first"};
    // 2^20 + 1 views of 4096 bytes each make the length without allocating 4 GiB of text.
    records[1].assign((std::size_t{1} << 20) + 1, std::string_view(block));
    FakeDisk fake;
    EXPECT_EQ(WriteStringTable("out.DAT", records, FileSystemOf(fake)), WriteResult::NotWritten);
    EXPECT_EQ(fake.finalContents, "old table");
    // Whether a temporary file was created first is left open; what counts is that none remains.
    EXPECT_FALSE(fake.pendingExists);
}

TEST(ParseStringTable, ReadsBackWhatTheWriterWroteForLengthsOfEveryByteWidth) {
    // Lengths whose second and third bytes differ, so that no byte of the
    // length can be misplaced unseen.
    const std::size_t sizes[] = {0xffff, 1u << 16, 70000, 1u << 24, (1u << 24) + 1};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        EntryValues values;
        // The large values stand first and last with a short one between, so a length read wrongly
        // in record 0 shifts every record after it.
        values[0] = std::string(size, 'a');
        values[3] = "mid";
        values[7] = std::string(size, 'z');
        FakeDisk fake;
        ASSERT_EQ(WriteStringTable("out.DAT", PiecesOf(values), FileSystemOf(fake)), WriteResult::Written);
        EntryValues readBack;
        ASSERT_TRUE(ParseStringTable(fake.finalContents, readBack));
        // Compared as a truth value so that a mismatch does not print values of up to 16 MiB.
        EXPECT_TRUE(readBack == values);
    }
}

TEST(WriteStringTable, HostFileSystemWritesLargeRecordsExactly) {
    const std::string path = ::testing::TempDir() + "strtbl_host_write.DAT";
    // Clears what an earlier run may have left, since a failed ASSERT below returns before the
    // removal at the end.
    std::remove(path.c_str());
    EntryValues values;
    // Line feeds throughout: a file written in text mode on Windows would turn each into CR LF,
    // and the size check would catch it.
    values[0] = std::string((1u << 24) + 1, '\n');
    values[7] = "end";
    // With no file system passed, the default one is used and the table goes to a real file.
    ASSERT_EQ(WriteStringTable(path, PiecesOf(values)), WriteResult::Written);

    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Eight lengths of 4 bytes, the large value and the 3 bytes of "end".
    ASSERT_EQ(table.size(), 32u + values[0].size() + 3);
    EXPECT_EQ(Hex(table.substr(0, 4)), "01 00 00 01 ");
    EXPECT_EQ(table.substr(4, values[0].size()), values[0]);
    // The last seven bytes are record 7: its length of 3, then "end" as 65 6e 64.
    EXPECT_EQ(Hex(table.substr(table.size() - 7)), "00 00 00 03 65 6e 64 ");
    std::remove(path.c_str());
}

}  // namespace
}  // namespace strtbl
