// strtbl-check's words for each finding, English and Japanese side by side.
#include "texts/findings_text.h"

#include "scan/entry_keys.h"

namespace strtbl {
namespace {

// The index isn't checked here. FindingText calls this for both `key` and `otherKey` before it
// looks at the finding's kind, so both must index EntryKeys even in a finding whose sentence names
// neither.
std::string Key(std::size_t key) { return std::string(EntryKeys[key]); }

std::string PlaceText(const TextPlace& place, Language language) {
    const std::string line = std::to_string(place.line);
    const std::string column = std::to_string(place.column);
    return language == Language::Japanese ? line + " 行 " + column + " 列" : "line " + line + ", column " + column;
}

// Two-way choice: an encoding other than Utf8 is named Shift_JIS, so a third enumerator would need
// its own case here.
std::string EncodingName(TextEncoding encoding) { return encoding == TextEncoding::Utf8 ? "UTF-8" : "Shift_JIS"; }

// Each mark as the character it is, which the output shows in its own
// character set, whatever encoding the source typed it in.
std::string_view MarkCharacter(QuoteMark mark) {
    // No default case, so a compiler that warns about unhandled enumerators can point here when a
    // mark is added.
    switch (mark) {
        case QuoteMark::LeftDouble: return "\u201c";
        case QuoteMark::RightDouble: return "\u201d";
        case QuoteMark::FullWidth: return "\uff02";
    }
    // Reached only by a value outside the three cases; the list that Marks builds still gets a
    // character in that position.
    return "?";
}

// "“", "“ or ”", "“, ” or ＂" (Japanese: "“", "“ と ”", "“、” と ＂").
std::string Marks(const std::vector<QuoteMark>& marks, bool japanese) {
    std::string text;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        // The separator goes before each mark but the first, and the last one gets the "or". With
        // three marks, i = 1 gives 2 < 3 and a comma, and i = 2 gives 3 < 3, false, and " or ".
        // With two marks, i = 1 is already the last, so no comma appears.
        if (i > 0) text += i + 1 < marks.size() ? (japanese ? "、" : ", ") : (japanese ? " と " : " or ");
        text += MarkCharacter(marks[i]);
    }
    return text;
}

// `otherPlace` comes already worded in the language that `ja` selects, and is where the other key
// stands. It is put between parentheses without a test, so the finding needs a place for it.
std::string TakesAnotherKeysValueText(const Finding& finding, const std::string& otherPlace, bool ja) {
    const std::string key = Key(finding.key);
    const std::string other = Key(finding.otherKey);
    std::string marks;
    // `marks` stays empty when the finding lists no quotes. When filled, it brings its own closing
    // "。" or "; ", so the sentence around it reads on correctly either way.
    if (!finding.quotes.empty()) {
        marks = ja ? "strtbl が引用符とするのは ASCII の \" だけで、" + Marks(finding.quotes, true) + " は違います。"
                   : "strtbl takes only the ASCII \", not " + Marks(finding.quotes, false) + "; ";
    }
    return ja ? key + " に自分の \" がありません。" + marks + "次の \" は " + other + " (" + otherPlace +
                    ") の後にあるため、" + key + " の値は " + other + " の値になります"
              : key + " has no quotes of its own: " + marks + "the next \" comes after " + other + " (" + otherPlace +
                    "), so " + key + " takes " + other + "'s value";
}

// Here `otherPlace` is where the \" that ends the value stands, not where the other key does, as
// it is in TakesAnotherKeysValueText.
std::string ClosingQuoteMissingText(const Finding& finding, const std::string& otherPlace, bool ja) {
    const std::string key = Key(finding.key);
    const std::string other = Key(finding.otherKey);
    // With `intoLine` the other key is named as the start of the line the value runs into; without
    // it, as an entry the value runs over whole.
    if (finding.intoLine) {
        return ja ? key + " の値の閉じる \" がおそらく抜けています。値は改行を越えて " + other + " で始まる行に入り、" +
                        otherPlace + " の \" で終わります"
                  : "the closing \" of " + key +
                        "'s value is probably missing: the value runs over its line end into "
                        "the line that starts with " +
                        other + ", and ends at the \" at " + otherPlace;
    }
    return ja ? key + " の値の閉じる \" がおそらく抜けています。値は " + other + " のエントリを越えて、" + otherPlace +
                    " の \" で終わります"
              : "the closing \" of " + key + "'s value is probably missing: the value runs over the entry of " + other +
                    ", and ends at the \" at " + otherPlace;
}

// The key named is the failure's own `keyIndex`, not the finding's `key`. It is looked up before
// the kind is known, so it must be a valid index even for a file that could not be opened.
std::string FailureText(const Finding& finding, bool japanese) {
    const std::string key = Key(finding.failure.keyIndex);
    // Message1 has its own wording for both quote failures, because its texts name a limit, the
    // next Message2, that the other keys' texts don't have.
    const bool message1 = finding.failure.keyIndex == kMessage1Key;
    switch (finding.failure.kind) {
        case OutcomeKind::NotOpened: return japanese ? "ファイルを開けませんでした" : "the file could not be opened";
        case OutcomeKind::NotRead: return japanese ? "ファイルを読み込めませんでした" : "the file could not be read";
        case OutcomeKind::NoMemory: return japanese ? "メモリが足りません" : "not enough memory";
        case OutcomeKind::KeyMissing: return japanese ? key + " が見つかりません" : key + " was not found";
        case OutcomeKind::NoQuoteAfterKey:
            if (message1) {
                return japanese ? "Message1 の後、次の Message2 より前に \" が見つかりません"
                                : "no \" follows Message1 before the next Message2";
            }
            return japanese ? key + " の後に \" が見つかりません" : "no \" follows " + key;
        case OutcomeKind::MatchingQuoteMissing:
            if (message1) {
                return japanese ? "Message1 の値の対になる \" が次の Message2 より前に見つかりません"
                                : "the closing \" of Message1's value was not found before the next Message2";
            }
            return japanese ? key + " の値の対になる \" が見つかりません"
                            : "the closing \" of " + key + "'s value was not found";
        // An outcome kind without a case above gets this general sentence. Because of the default,
        // a compiler need not warn when a new kind lacks its own text.
        default: return japanese ? "変換できません" : "the source does not convert";
    }
}

}  // namespace

// The words are the same in both languages. Each is a string literal, so the returned view stays
// valid after the call.
std::string_view SeverityWord(Severity severity) {
    switch (severity) {
        case Severity::Error: return "error";
        case Severity::Warning: return "warning";
        case Severity::Note: return "note";
    }
    return "error";
}

std::string FindingText(const Finding& finding, Language language) {
    const bool ja = language == Language::Japanese;
    const std::string key = Key(finding.key);
    const std::string other = Key(finding.otherKey);
    // Empty when the finding has no other place. The key-in-word and key-in-comment case tests for
    // that itself; the other cases that use it insert it as it is.
    const std::string otherPlace = finding.otherPlace ? PlaceText(*finding.otherPlace, language) : std::string();
    const std::string count = std::to_string(finding.count);
    switch (finding.kind) {
        case FindingKind::Failure: return FailureText(finding, ja);
        case FindingKind::TakesAnotherKeysValue: return TakesAnotherKeysValueText(finding, otherPlace, ja);
        case FindingKind::ClosingQuoteMissing: return ClosingQuoteMissingText(finding, otherPlace, ja);
        case FindingKind::KeyInsideWord:
        case FindingKind::KeyInComment: {
            const bool comment = finding.kind == FindingKind::KeyInComment;
            std::string text = ja ? std::string(comment ? "コメントの中の " : "長い語の一部の ") + key +
                                        " が最初の出現のため、strtbl はこれを " + key + " のエントリとして使います"
                                  : "this " + key + (comment ? " in a comment" : " inside a longer word") +
                                        " is its first occurrence, which strtbl takes as " + key + "'s entry";
            // The first part ends without punctuation, so that this addition can bring its own "。"
            // or "; " and the sentence is still whole without it.
            if (finding.otherPlace) {
                text += ja ? "。意図したエントリはおそらく " + otherPlace + " です"
                           : "; the entry meant is probably at " + otherPlace;
            }
            return text;
        }
        case FindingKind::KeyAgain:
            // `count` is the number of later occurrences, without the first one: 1 gets the plain
            // sentence, while 3 reads "the first of 3 later occurrences".
            if (finding.count == 1) {
                return ja ? key + " が再び現れます。使われるのは " + otherPlace + " の最初の出現だけです"
                          : key + " stands again here; only its first occurrence, at " + otherPlace + ", counts";
            }
            return ja ? key + " が再び現れます (後の出現は全部で " + count + " 回)。使われるのは " + otherPlace +
                            " の最初の出現だけです"
                      : key + " stands again here, the first of " + count +
                            " later occurrences; only its first occurrence, at " + otherPlace + ", counts";
        case FindingKind::KeyInValue:
            return ja ? key + " の値にキー名 " + other + " が含まれています"
                      : "the value of " + key + " holds the key name " + other;
        case FindingKind::LoneCrInValue: {
            // A single CR gets no total; with a count of 4 the suffix is " (4 in all)", its
            // leading space included.
            const std::string inAll = finding.count == 1 ? std::string() : " (" + count + " in all)";
            const std::string inAllJa = finding.count == 1 ? std::string() : " (全部で " + count + " 個)";
            return ja ? key + " の値に LF の続かない CR があります" + inAllJa + "。CR のまま残ります"
                      : "the value of " + key + " holds a CR with no LF after it" + inAll + "; it stays a CR";
        }
        case FindingKind::ByteOrderMark:
            return ja ? "ファイルの先頭に UTF-8 のバイト順マーク (EF BB BF) があります"
                      : "the file starts with UTF-8's byte-order mark (EF BB BF)";
        case FindingKind::NotValidText:
            // "From here" means the finding's own place, which FindingLineAfterName prints ahead
            // of this text.
            return ja ? key + " の値はここから " + EncodingName(finding.encoding) + " として正しくありません"
                      : "the value of " + key + " is not valid " + EncodingName(finding.encoding) + " from here";
        case FindingKind::MixedEncodings:
            // The order of the keys matters: `key` has the value that is not UTF-8 and `otherKey`
            // the one that is.
            return ja ? key + " の値は UTF-8 ではありませんが、" + other +
                            " の値は UTF-8 です。値の文字コードが混在しています"
                      : "the value of " + key + " is not UTF-8, while that of " + other +
                            " is: the values mix encodings";
        case FindingKind::Utf16File:
            return ja ? "ファイルは UTF-16 (メモ帳の「Unicode」) で、strtbl にはキーが見えません。Shift_JIS か UTF-8 "
                        "で保存し直してください"
                      : "the file is UTF-16 (Notepad's \"Unicode\"), in which strtbl finds no key: save it as "
                        "Shift_JIS or UTF-8 instead";
        case FindingKind::StringTableFile:
            return ja ? "ファイルは文字列テーブルで、ソースではありません。strtbl-dump で中身を表示できます"
                      : "the file is a string table, not a source: strtbl-dump shows it";
        case FindingKind::EmptyFile: return ja ? "ファイルが空です" : "the file is empty";
    }
    // Each case above returns, so only a kind outside the enumerators gets here, and its line then
    // ends after the severity.
    return {};
}

std::string FindingLineAfterName(const Finding& finding, Language language) {
    return ":" + std::to_string(finding.place.line) + ":" + std::to_string(finding.place.column) + ": " +
           std::string(SeverityWord(finding.severity)) + ": " + FindingText(finding, language) + "\n";
}

// The two pieces go before and after the encoding name, which is not part of them. Japanese puts
// words on both sides of it, so one prefix would not do; the second piece ends the line.
TextAroundName UnknownEncodingText(Language language) {
    if (language == Language::Japanese) {
        return {"strtbl-check: 文字コード ", " は使えません。--encoding には shift_jis か utf-8 を指定してください\n"};
    }
    return {"strtbl-check: unknown encoding ", ": --encoding takes shift_jis or utf-8\n"};
}

}  // namespace strtbl
