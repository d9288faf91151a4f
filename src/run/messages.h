// The run's own console messages and how any message is printed.
#pragma once

#include <string>
#include <string_view>

namespace strtbl {

// Fixed Shift_JIS texts; each ends in a blank and a line feed, and those with
// a placeholder hold exactly one "%s" or "%d".
extern const std::string_view kBadArgumentsMessage;   // 引数が正しくありません
extern const std::string_view kArgumentCountLine;     // argc:%d
extern const std::string_view kArgumentLine;          // argv:%s
extern const std::string_view kNotOpenedMessage;      // ファイルを開けませんでした %s
extern const std::string_view kNotReadMessage;        // ファイルを読み込めませんでした %s
extern const std::string_view kNotWrittenMessage;     // ファイルに書き込めませんでした %s

// A message ready to print: its fixed text and what fills its placeholder.
struct Message {
    std::string_view text;
    std::string argument;
};

// Prints the fixed text through the console's conversion and the argument
// byte for byte, as printf would place it in the placeholder.
void PrintMessage(const Message& message);

}  // namespace strtbl
