// strtbl-check [--encoding shift_jis|utf-8] [--werror] [--byte-columns] SOURCE...: what strtbl says of each source.
#include <optional>
#include <string>
#include <vector>

#include "check/findings.h"
#include "platform/platform.h"
#include "texts/findings_text.h"
#include "texts/messages.h"
#include "texts/program.h"

namespace {

using strtbl::platform::Stream;

struct CheckRequest {
    std::vector<std::string> sources;
    strtbl::CheckOptions options;
    bool warningsAreErrors = false;
    // An --encoding name that is none of those taken: the run answers with
    // the names it takes instead of checking anything.
    std::optional<std::string> unknownEncoding;
};

// The names as editors spell them too: case, '-' and '_' aside ("Shift_JIS",
// "UTF-8", "utf8").
std::optional<strtbl::TextEncoding> EncodingNamed(const std::string& name) {
    std::string folded;
    for (const char c : name) {
        if (c == '-' || c == '_') continue;
        folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (folded == "shiftjis") return strtbl::TextEncoding::ShiftJis;
    if (folded == "utf8") return strtbl::TextEncoding::Utf8;
    return std::nullopt;
}

// Options before or among the sources until "--"; at least one source.
std::optional<CheckRequest> ParseArguments(const std::vector<std::string>& arguments) {
    CheckRequest request;
    bool optionsEnded = false;
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (optionsEnded || argument.rfind("--", 0) != 0) {
            request.sources.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--werror") {
            request.warningsAreErrors = true;
        } else if (argument == "--byte-columns") {
            request.options.columns = strtbl::ColumnUnit::Byte;
        } else if (argument == "--encoding" || argument.rfind("--encoding=", 0) == 0) {
            std::string name;
            if (argument == "--encoding") {
                if (++index == arguments.size()) return std::nullopt;
                name = arguments[index];
            } else {
                name = argument.substr(11);
            }
            const std::optional<strtbl::TextEncoding> encoding = EncodingNamed(name);
            if (request.options.encoding || request.unknownEncoding) return std::nullopt;
            if (encoding) {
                request.options.encoding = encoding;
            } else {
                request.unknownEncoding = name;
            }
        } else {
            return std::nullopt;
        }
    }
    if (request.sources.empty()) return std::nullopt;
    return request;
}

int Run(int argc, char* argv[]) {
    const std::vector<std::string> arguments = strtbl::platform::ProgramArguments(argc, argv);
    // How each stream shows the texts is decided here, once, for the whole run.
    const strtbl::platform::Console console;
    int status = 0;
    if (strtbl::PrintInformation(console, arguments, strtbl::Program::Check, "strtbl-check " STRTBL_VERSION, status)) {
        return status;
    }
    const strtbl::Language language = strtbl::LocaleLanguage();
    const std::optional<CheckRequest> request = ParseArguments(arguments);
    if (!request) {
        strtbl::PrintArgumentReport(console, Stream::Error, arguments);
        return 1;
    }
    if (request->unknownEncoding) {
        const strtbl::TextAroundName text = strtbl::UnknownEncodingText(language);
        strtbl::platform::WriteLocaleText(console, Stream::Error, text.before);
        strtbl::PrintName(console, Stream::Error, *request->unknownEncoding, strtbl::NameEscapes::Always);
        strtbl::platform::WriteLocaleText(console, Stream::Error, text.after);
        return 1;
    }
    bool failed = false;
    // Each finding is one line of the program's own: a name's line feed or
    // escape sequence is shown as \xHH, in a pipe too, so that it can neither
    // break a line nor forge one.
    for (const std::string& source : request->sources) {
        std::vector<strtbl::Finding> findings;
        const strtbl::Outcome read = strtbl::CheckFile(source, request->options, findings);
        if (!read.Succeeded()) {
            // The whole file is at fault: the GNU form without a place.
            strtbl::Finding finding;
            finding.failure = read;
            strtbl::PrintName(console, Stream::Output, source, strtbl::NameEscapes::Always);
            strtbl::platform::WriteLocaleText(console, Stream::Output,
                                              ": error: " + strtbl::FindingText(finding, language) + "\n");
            failed = true;
            continue;
        }
        for (const strtbl::Finding& finding : findings) {
            strtbl::PrintName(console, Stream::Output, source, strtbl::NameEscapes::Always);
            strtbl::platform::WriteLocaleText(console, Stream::Output, strtbl::FindingLineAfterName(finding, language));
            failed = failed || finding.severity == strtbl::Severity::Error ||
                     (request->warningsAreErrors && finding.severity == strtbl::Severity::Warning);
        }
    }
    return strtbl::platform::FinishStandardOutput(console) && !failed ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    return strtbl::GuardedMain([&] { return Run(argc, argv); });
}
