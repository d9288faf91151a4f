// Message texts of the run, and printing with the argument kept apart from the fixed text.
#include "run/messages.h"

#include "platform/platform.h"

namespace strtbl {

const std::string_view kBadArgumentsMessage =
    "\x88\xf8\x90\x94\x82\xaa\x90\xb3\x82\xb5\x82\xad\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1 \n";
const std::string_view kArgumentCountLine = "argc:%d \n";
const std::string_view kArgumentLine = "argv:%s \n";
const std::string_view kNotOpenedMessage =
    "\x83t\x83@\x83" "C\x83\x8b\x82\xf0\x8aJ\x82\xaf\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd %s \n";
const std::string_view kNotReadMessage =
    "\x83t\x83@\x83" "C\x83\x8b\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x82\xc5"
    "\x82\xb5\x82\xbd %s \n";
const std::string_view kNotWrittenMessage =
    "\x83t\x83@\x83" "C\x83\x8b\x82\xc9\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x82\xc5"
    "\x82\xb5\x82\xbd %s \n";

void PrintMessage(const Message& message) {
    // A '%' never occurs inside a Shift_JIS character (trail bytes start at
    // 0x40), so the first '%' of a fixed text is its placeholder.
    const std::size_t placeholder = message.text.find('%');
    if (placeholder == std::string_view::npos) {
        platform::WriteFixedText(message.text);
        return;
    }
    platform::WriteFixedText(message.text.substr(0, placeholder));
    platform::WriteRawBytes(message.argument);
    platform::WriteFixedText(message.text.substr(placeholder + 2));
}

}  // namespace strtbl
