// Every fixed text of both programs, for tests that must see each one.
#pragma once

#include <string_view>
#include <vector>

#include "texts/messages.h"

namespace strtbl {

// Gathers the fixed message texts into a new vector on each call, first the ones listed by name,
// then two whole ranges; the views own no characters.
inline std::vector<std::string_view> AllFixedTexts() {
    std::vector<std::string_view> texts = {
        kBadArgumentsMessage,    kArgumentCountLine,           kArgumentLine,           kNotOpenedMessage,
        kNotReadMessage,         kNotWrittenMessage,           kNoMemoryMessage,        kMalformedTableMessage,
        kQuoteInValueMessage,    kCrLfInValueMessage,          kKeysInEachOtherMessage, kMessage2InMessage1Message,
        kNotReproducibleMessage, kMatchingQuoteMissingMessage, kOutputIsTableMessage,
    };
    // Inserted as a range, so an entry added to it arrives by itself, while a new single text must
    // be named above.
    texts.insert(texts.end(), kKeyMissingMessages.begin(), kKeyMissingMessages.end());
    texts.insert(texts.end(), kNoQuoteAfterKeyMessages.begin(), kNoQuoteAfterKeyMessages.end());
    return texts;
}

}  // namespace strtbl
