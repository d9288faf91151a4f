// Message texts of the run, and printing with the argument kept apart from the fixed text.
#include "texts/messages.h"

#include "outcome/readable.h"
#include "platform/platform.h"
#include "texts/utf8_text.h"

namespace strtbl {

// A const at namespace scope is local to its file unless declared extern before, so these
// definitions need messages.h included above to be visible elsewhere. This text has no
// placeholder, so Render adds no argument to it.
const std::string_view kBadArgumentsMessage =
    "\x88\xf8\x90\x94\x82\xaa\x90\xb3\x82\xb5\x82\xad\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1 \n";
// The placeholder only marks a place: Render puts a ready string there, so %d and %s are filled
// alike and no printf sees them.
const std::string_view kArgumentCountLine = "argc:%d \n";
const std::string_view kArgumentLine = "argv:%s \n";
// The literal is broken before the C because a hex escape takes every hex digit that follows:
// \x83C would be read as one number too large for a char. Letters such as t and J are no hex
// digits and need no break.
const std::string_view kNotOpenedMessage =
    "\x83t\x83@\x83"
    "C\x83\x8b\x82\xf0\x8aJ\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd %s \n";
const std::string_view kNotReadMessage =
    "\x83t\x83@\x83"
    "C\x83\x8b\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x82\xc5"
    "\x82\xb5\x82\xbd %s \n";
const std::string_view kNotWrittenMessage =
    "\x83t\x83@\x83"
    "C\x83\x8b\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x82\xc5"
    "\x82\xb5\x82\xbd %s \n";
const std::string_view kNoMemoryMessage =
    "\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1 %s \n";
// This is an argument, not a message: it has no line end and is printed through PrintName, not
// through the Shift_JIS conversion.
const std::string_view kStandardOutputName = "(standard output)";

// Broken before the e for the same reason as before the C above: e is a hex digit too.
const std::string_view kMalformedTableMessage =
    "\x95\xb6\x8e\x9a\x97\xf1\x83"
    "e\x81[\x83u\x83\x8b\x82\xcc\x8c`\x8e\xae\x82\xaa\x90\xb3\x82\xb5\x82\xad\x82\xa0"
    "\x82\xe8\x82\xdc\x82\xb9\x82\xf1 %s \n";
const std::string_view kQuoteInValueMessage =
    "\x92l\x82\xc9 \" \x82\xaa\x8a\xdc\x82\xdc\x82\xea\x82\xc4\x82\xa2\x82\xe9\x82\xbd\x82\xdf\x8c\xb3\x82\xc9\x96\xdf"
    "\x82\xb9\x82\xdc\x82\xb9\x82\xf1 %s \n";
const std::string_view kCrLfInValueMessage =
    "\x92l\x82\xc9 CR LF \x82\xaa\x8a\xdc\x82\xdc\x82\xea\x82\xc4\x82\xa2\x82\xe9\x82\xbd\x82\xdf\x8c\xb3\x82\xc9"
    "\x96\xdf\x82\xb9\x82\xdc\x82\xb9\x82\xf1 %s \n";
const std::string_view kKeysInEachOtherMessage =
    "\x83L\x81[\x96\xbc\x82\xaa\x8c\xdd\x82\xa2\x82\xcc\x92l\x82\xc9\x8a\xdc\x82\xdc\x82\xea\x82\xc4\x82\xa2\x82\xe9"
    "\x82\xbd\x82\xdf\x8c\xb3\x82\xc9\x96\xdf\x82\xb9\x82\xdc\x82\xb9\x82\xf1 %s \n";
// The two key names are spelled out here, not taken from the key list, so a change of a key's name
// must be repeated in this text.
const std::string_view kMessage2InMessage1Message =
    "Message1 \x82\xcc\x92l\x82\xc9 Message2 \x82\xaa\x8a\xdc\x82\xdc\x82\xea\x82\xc4\x82\xa2\x82\xe9\x82\xbd\x82\xdf"
    "\x8c\xb3\x82\xc9\x96\xdf\x82\xb9\x82\xdc\x82\xb9\x82\xf1 %s \n";
// The doubled backslashes are single 0x5C bytes, the second halves of double-byte characters;
// written singly they would start an escape.
const std::string_view kNotReproducibleMessage =
    "\x93\xaf\x82\xb6\x95\\\x82\xc9\x95\xcf\x8a\xb7\x82\xb3\x82\xea\x82\xe9\x83\\\x81[\x83X\x82\xf0\x8d\xec\x82\xea"
    "\x82\xdc\x82\xb9\x82\xf1 %s \n";
// strtbl-dump's -o refusal. strtbl keeps its one open message for a
// source named like its own table.
const std::string_view kOutputIsTableMessage =
    "\x8fo\x97\xcd\x90\xe6\x82\xaa\x93\xc7\x82\xdd\x8d\x9e\x82\xde\x83"
    "e\x81[\x83u\x83\x8b\x82\xbb\x82\xcc\x82\xe0\x82\xcc\x82\xc5\x82\xb7 %s \n";

// Message texts are Shift_JIS bytes, spelled as escapes so that the source
// file's own encoding cannot change them.
// " が見つかりません \n": ... was not found
#define STRTBL_NOT_FOUND " \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1 \n"
// " の後に \" が見つかりません \n": no double quote was found after ...
#define STRTBL_NO_QUOTE_AFTER \
    " \x82\xcc\x8c\xe3\x82\xc9 \" \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1 \n"

// Each key's texts, composed from the one key list and the fixed texts around it.
#define STRTBL_KEY_MISSING_(name, key) key STRTBL_NOT_FOUND,
// The key must be a string literal, since it joins the text after it at compile time. The comma at
// the end separates the array's elements.
#define STRTBL_KEY_NO_QUOTE_(name, key) key STRTBL_NO_QUOTE_AFTER,
// Elements stand in the order of the key list, which is what lets TextOf pick one by keyIndex.
const std::array<std::string_view, kEntryCount> kKeyMissingMessages = {STRTBL_ENTRY_KEYS(STRTBL_KEY_MISSING_)};
const std::array<std::string_view, kEntryCount> kNoQuoteAfterKeyMessages = {STRTBL_ENTRY_KEYS(STRTBL_KEY_NO_QUOTE_)};
#undef STRTBL_KEY_NO_QUOTE_
#undef STRTBL_KEY_MISSING_

#undef STRTBL_NO_QUOTE_AFTER
#undef STRTBL_NOT_FOUND

// "対になる \" が見つかりません \n": the matching double quote was not found
const std::string_view kMatchingQuoteMissingMessage =
    "\x91\xce\x82\xc9\x82\xc8\x82\xe9 \" \x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9"
    "\x82\xf1 \n";

// The view points at literals that live for the whole run. Done, and a kind outside the
// enumerators, end at the empty view below.
std::string_view TextOf(const Outcome& outcome) {
    switch (outcome.kind) {
        case OutcomeKind::Done: break;
        case OutcomeKind::NotOpened: return kNotOpenedMessage;
        case OutcomeKind::NotRead: return kNotReadMessage;
        case OutcomeKind::NotWritten: return kNotWrittenMessage;
        case OutcomeKind::NoMemory: return kNoMemoryMessage;
        // The index is not checked, so an outcome of this kind, or of the next, must carry a
        // keyIndex below kEntryCount.
        case OutcomeKind::KeyMissing: return kKeyMissingMessages[outcome.keyIndex];
        case OutcomeKind::NoQuoteAfterKey: return kNoQuoteAfterKeyMessages[outcome.keyIndex];
        case OutcomeKind::MatchingQuoteMissing: return kMatchingQuoteMissingMessage;
        case OutcomeKind::MalformedTable: return kMalformedTableMessage;
        case OutcomeKind::QuoteInValue: return kQuoteInValueMessage;
        case OutcomeKind::CrLfInValue: return kCrLfInValueMessage;
        case OutcomeKind::KeysInEachOther: return kKeysInEachOtherMessage;
        case OutcomeKind::FirstValueHoldsItsBound: return kMessage2InMessage1Message;
        case OutcomeKind::NotReproducible: return kNotReproducibleMessage;
        case OutcomeKind::OutputIsTable: return kOutputIsTableMessage;
    }
    return {};
}

// For example, "argc:%d \n" with "3" gives "argc:3 \n", argumentStart 5 and argumentSize 1.
RenderedMessage Render(const Message& message) {
    RenderedMessage rendered;
    // A '%' never occurs inside a Shift_JIS character (trail bytes start at
    // 0x40), so the first '%' of a fixed text is its placeholder, "%s" or "%d".
    const std::size_t placeholder = message.text.find('%');
    // Without a placeholder the argument is dropped. Its place is the end of the text with size 0,
    // so PrintMessage writes everything as the part before it.
    if (placeholder == std::string_view::npos) {
        rendered.bytes.assign(message.text);
        rendered.argumentStart = rendered.bytes.size();
        return rendered;
    }
    rendered.bytes.assign(message.text.substr(0, placeholder));
    rendered.argumentStart = rendered.bytes.size();
    rendered.argumentSize = message.argument.size();
    rendered.bytes += message.argument;
    // Skips the placeholder's two bytes. The argument is not searched again, so a file named "a%s"
    // keeps its name.
    rendered.bytes += message.text.substr(placeholder + 2);
    return rendered;
}

// The path is passed along for each kind, but texts without a placeholder, such as those naming a
// key, leave it out, and success renders as empty.
RenderedMessage Render(const Outcome& outcome) {
    return Render(
        Message{TextOf(outcome), outcome.namesStandardOutput ? std::string(kStandardOutputName) : outcome.path});
}

namespace {

void WriteFixedText(const platform::Console& console, platform::Stream stream, std::string_view shiftJisText) {
    std::string utf8;
    // A failed decoding leaves a partial text, which must not go on as if it were whole.
    if (!Utf8FromShiftJis(shiftJisText, utf8)) utf8.clear();  // the console converts, or shows the bytes
    platform::WriteFixedText(console, stream, shiftJisText, utf8);
}

}  // namespace

void PrintName(const platform::Console& console, platform::Stream stream, std::string_view name, NameEscapes escapes) {
    // Always is tested first, so the kind of stream matters only for OnTerminal.
    if (escapes == NameEscapes::Always || platform::IsTerminal(console, stream)) {
        platform::WriteNativeText(console, stream, EscapedName(name));
    } else {
        platform::WriteNativeText(console, stream, name);
    }
}

// Writes up to three parts in order, because the fixed text is Shift_JIS while the argument is in
// the platform's own form; converting the joined bytes at once would misread one of them.
void PrintMessage(const platform::Console& console, platform::Stream stream, const RenderedMessage& message) {
    const std::string_view bytes = message.bytes;
    WriteFixedText(console, stream, bytes.substr(0, message.argumentStart));
    if (message.argumentSize > 0) PrintName(console, stream, message.Argument(), NameEscapes::OnTerminal);
    // With no argument the start equals the size of the text, which substr accepts and answers
    // with an empty view; a start beyond it would throw.
    const std::string_view after = bytes.substr(message.argumentStart + message.argumentSize);
    if (!after.empty()) WriteFixedText(console, stream, after);
}

void PrintArgumentReport(const platform::Console& console, platform::Stream stream,
                         const std::vector<std::string>& arguments) {
    PrintMessage(console, stream, Render(Message{kBadArgumentsMessage, {}}));
    // The count includes the program's own path: strtbl called with two files reports 3, followed
    // by three argv lines.
    PrintMessage(console, stream, Render(Message{kArgumentCountLine, std::to_string(arguments.size())}));
    for (const std::string& argument : arguments) {
        PrintMessage(console, stream, Render(Message{kArgumentLine, argument}));
    }
}

}  // namespace strtbl
