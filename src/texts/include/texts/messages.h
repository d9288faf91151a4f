// The run's own console messages and how any message is printed.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "outcome/outcome.h"
#include "platform/platform.h"
#include "scan/entry_keys.h"

namespace strtbl {

// Fixed Shift_JIS texts; each ends in a blank and a line feed, and those with
// a placeholder hold exactly one "%s" or "%d".
extern const std::string_view kBadArgumentsMessage;  // 引数が正しくありません
extern const std::string_view kArgumentCountLine;  // argc:%d
extern const std::string_view kArgumentLine;  // argv:%s
extern const std::string_view kNotOpenedMessage;  // ファイルを開けませんでした %s
extern const std::string_view kNotReadMessage;  // ファイルを読み込めませんでした %s
extern const std::string_view kNotWrittenMessage;  // ファイルに書き込めませんでした %s
// strtbl-dump: no memory to hold the table named, or the source made of it.
extern const std::string_view kNoMemoryMessage;  // メモリが足りません %s
// What fills a message's placeholder where standard output, not a file, is
// meant: plain ASCII, so that it reads the same in every character set.
extern const std::string_view kStandardOutputName;  // (standard output)

// Why extraction failed, one text per key where the key is named:
// "KEY が見つかりません", "KEY の後に \" が見つかりません", "対になる \" が見つかりません".
extern const std::array<std::string_view, kEntryCount> kKeyMissingMessages;
extern const std::array<std::string_view, kEntryCount> kNoQuoteAfterKeyMessages;
extern const std::string_view kMatchingQuoteMissingMessage;

// strtbl-dump: why a table cannot be turned back into a source.
extern const std::string_view kMalformedTableMessage;  // 文字列テーブルの形式が正しくありません %s
extern const std::string_view kQuoteInValueMessage;  // 値に " が含まれているため元に戻せません %s
extern const std::string_view kCrLfInValueMessage;  // 値に CR LF が含まれているため元に戻せません %s
extern const std::string_view kKeysInEachOtherMessage;  // キー名が互いの値に含まれているため元に戻せません %s
extern const std::string_view
    kMessage2InMessage1Message;  // Message1 の値に Message2 が含まれているため元に戻せません %s
extern const std::string_view kNotReproducibleMessage;  // 同じ表に変換されるソースを作れません %s
// strtbl-dump: -o names the table it reads, or the source that table was made from.
extern const std::string_view kOutputIsTableMessage;  // 出力先が読み込むテーブルそのものです %s

// A message ready to print: its fixed text and what fills its placeholder.
struct Message {
    std::string_view text;
    std::string argument;
};

// A message as it is shown: the fixed Shift_JIS text with the argument (a
// path as the caller has it, or a number) where its placeholder stood, and
// where the argument lies in it, so that each part can be shown as what it is.
struct RenderedMessage {
    std::string bytes;
    std::size_t argumentStart = 0;
    std::size_t argumentSize = 0;
    std::string_view Argument() const { return std::string_view(bytes).substr(argumentStart, argumentSize); }
};
RenderedMessage Render(const Message& message);

// The fixed text each outcome is told by; empty for success.
std::string_view TextOf(const Outcome& outcome);
// The outcome's message, naming its file: what strtbl and strtbl-dump print
// and the page shows. Empty for success.
RenderedMessage Render(const Outcome& outcome);

// When a name's control characters are shown as \xHH (EscapedName): only on
// a terminal or a console, where they would act, so that a pipe or a file
// gets the name's exact bytes; or always, for a format of the program's own
// whose lines a name must not break or forge (strtbl-check's).
enum class NameEscapes { OnTerminal, Always };

// Prints a file name or an argument as the platform shows paths, with its
// control characters escaped as `escapes` says.
void PrintName(const platform::Console& console, platform::Stream stream, std::string_view name, NameEscapes escapes);

// Prints the fixed text through the console's conversion and the argument
// with PrintName (escaped on a terminal), where printf would place it in the
// placeholder. strtbl prints every message on standard output; strtbl-dump,
// whose standard output is its product, on standard error.
void PrintMessage(const platform::Console& console, platform::Stream stream, const RenderedMessage& message);

// The report of a wrong argument count: the message, the count, and every
// argument, the program's own path at index 0 included.
void PrintArgumentReport(const platform::Console& console, platform::Stream stream,
                         const std::vector<std::string>& arguments);

}  // namespace strtbl
