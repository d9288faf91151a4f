// The three programs' --help texts, English and Japanese side by side.
#include "texts/help.h"

#include "platform/platform.h"

namespace strtbl {

// Asks the platform on each call and keeps no answer here. PrintInformation passes the result to
// HelpText.
Language LocaleLanguage() { return platform::LocaleIsJapanese() ? Language::Japanese : Language::English; }

namespace {

// Adjacent literals join with nothing between them, so each piece carries its own line feed. By
// the record layout stated here, a 5-byte value takes 4 + 5 = 9 bytes of the table, and eight
// empty values still make 8 x 4 = 32 bytes.
constexpr std::string_view kConvertEnglish =
    "usage: strtbl SOURCE\n"
    "       strtbl --help | --version\n"
    "\n"
    "Reads the eight values Message1, Message2, Copyright1 - Copyright6 from SOURCE\n"
    "and writes them as a string table beside it: the same folder, the same name,\n"
    "extension .DAT. A value is the bytes between the first \" after its key's first\n"
    "occurrence and the next \". CR LF is read as LF; no character set is converted.\n"
    "The table is eight records, each a 4-byte big-endian length and the bytes.\n"
    "\n"
    "Its messages are fixed Japanese texts: in the terminal's character set on a\n"
    "terminal, as Shift_JIS in a pipe or a file, and with STRTBL_MESSAGE_CHARSET=locale\n"
    "in the locale's character set everywhere. strtbl-check SOURCE shows what strtbl\n"
    "would say of a source, with its line and column, and what it takes silently.\n"
    "See man strtbl (README.txt in the Windows ZIP).\n"
    "\n"
    "Exit status: 0 success, 1 failure\n";

// Tells the same as kConvertEnglish, so a change to one belongs in both. The characters stand in
// the literals directly, not as escapes as in messages.cpp, so the compiler must read this file as
// UTF-8 and keep the literals in it. The second usage line is indented by 8 columns: three wide
// characters take 6, the colon and the blank 2.
constexpr std::string_view kConvertJapanese =
    "使い方: strtbl ソースファイル\n"
    "        strtbl --help | --version\n"
    "\n"
    "ソースファイルから Message1, Message2, Copyright1 - Copyright6 の 8 つの値を読み、\n"
    "同じフォルダに同じ名前、拡張子 .DAT の文字列テーブルとして書き出します。\n"
    "値は各キーの最初の出現の後にある最初の \" から次の \" までの間のバイト列です。\n"
    "CR LF は LF として読みます。文字コードは変換しません。\n"
    "文字列テーブルは 8 つのレコード (4 バイトのビッグエンディアンの長さと値のバイト列) です。\n"
    "\n"
    "メッセージは固定の日本語で、端末では端末の文字コード、パイプやファイルでは Shift_JIS、\n"
    "STRTBL_MESSAGE_CHARSET=locale のときはどこでもロケールの文字コードで書き出します。\n"
    "strtbl-check ソースファイル で、strtbl の失敗を行と列つきで、黙って受け入れられるものも\n"
    "あわせて確かめられます。詳しくは man strtbl (Windows の ZIP では README.txt) を参照してください。\n"
    "\n"
    "終了ステータス: 0 成功、1 失敗\n";

// The reader is to see \xHH, so the literal doubles the backslash; a single one would begin a hex
// escape without a digit, which does not compile.
constexpr std::string_view kDumpEnglish =
    "usage: strtbl-dump [-o FILE | --view] TABLE\n"
    "       strtbl-dump --help | --version\n"
    "\n"
    "Turns a string table back into a source text that strtbl converts into the\n"
    "same table. The source goes to standard output, or with -o (--output) into\n"
    "FILE, which is replaced only once it is complete. On a terminal or a console\n"
    "the values are shown decoded (Shift_JIS or UTF-8) and other bytes as \\xHH, and\n"
    "so they are everywhere with --view; in a pipe or a file the source is otherwise\n"
    "the exact bytes.\n"
    "\n"
    "Its messages go to standard error, as fixed Japanese texts, and with\n"
    "STRTBL_MESSAGE_CHARSET=locale in the locale's character set. strtbl-check\n"
    "checks a source. See man strtbl-dump (README.txt in the Windows ZIP).\n"
    "\n"
    "Exit status: 0 success, 1 failure\n";

// Option names, the variable's name and the status numbers stay as they are in kDumpEnglish,
// because users type or compare them literally.
constexpr std::string_view kDumpJapanese =
    "使い方: strtbl-dump [-o 出力ファイル | --view] 文字列テーブル\n"
    "        strtbl-dump --help | --version\n"
    "\n"
    "文字列テーブルを、strtbl が同じ表に変換するソーステキストに戻します。\n"
    "ソースは標準出力に書き出し、-o (--output) を付けるとそのファイルに書き出します。\n"
    "ファイルは最後まで書けたときだけ置き換えるので、失敗しても元のままです。\n"
    "端末やコンソールでは値を Shift_JIS か UTF-8 として読める形で示し、それ以外のバイトは \\xHH とします。\n"
    "--view を付けるとどこでもそう示し、付けなければパイプやファイルにはバイト列をそのまま書き出します。\n"
    "\n"
    "メッセージは固定の日本語で標準エラー出力に書き出し、STRTBL_MESSAGE_CHARSET=locale の\n"
    "ときはロケールの文字コードで書き出します。ソースは strtbl-check で確かめられます。\n"
    "詳しくは man strtbl-dump (Windows の ZIP では README.txt) を参照してください。\n"
    "\n"
    "終了ステータス: 0 成功、1 失敗\n";

// --help and --version have a usage line of their own because PrintInformation takes them only as
// the one argument. The column rule in numbers: a tab at column 3 moves on to column 9, and one at
// column 9 to column 17.
constexpr std::string_view kCheckEnglish =
    "usage: strtbl-check [--encoding shift_jis|utf-8] [--werror] [--byte-columns]\n"
    "                    SOURCE...\n"
    "       strtbl-check --help | --version\n"
    "\n"
    "Reads each source as strtbl reads it and prints one line per finding, in the\n"
    "form SOURCE:LINE:COLUMN: error|warning|note: TEXT. Errors are strtbl's own\n"
    "failures; warnings and notes are what strtbl takes without a word. Nothing\n"
    "is written. Columns count as an editor shows the line: a wide character\n"
    "(East Asian Wide or Fullwidth, every Shift_JIS double-byte one) takes 2, a\n"
    "tab moves on to the next of columns 9, 17, 25..., anything else takes 1.\n"
    "  --encoding      note every value that is not valid text in this encoding\n"
    "                  (without it, values that mix encodings are noted); the\n"
    "                  source is read in it (without it, UTF-8 when all of it is\n"
    "                  valid UTF-8, else Shift_JIS)\n"
    "  --werror        warnings fail as errors do\n"
    "  --byte-columns  count columns in bytes, for tools that want bytes\n"
    "\n"
    "The texts follow the locale's language and character set, wherever they go;\n"
    "STRTBL_MESSAGE_CHARSET is not needed. See man strtbl-check (README.txt in the\n"
    "Windows ZIP).\n"
    "\n"
    "Exit status: 0 without errors (with --werror, without warnings too), 1 otherwise\n";

// The usage line's continuation is indented by 21 columns here and by 20 in kCheckEnglish, to
// stand under the first option: the heading is 8 columns wide here and 7 there, and the program's
// name with its blank adds 13.
constexpr std::string_view kCheckJapanese =
    "使い方: strtbl-check [--encoding shift_jis|utf-8] [--werror] [--byte-columns]\n"
    "                     ソースファイル...\n"
    "        strtbl-check --help | --version\n"
    "\n"
    "各ソースを strtbl と同じように読み、1 件 1 行で「ソース:行:列: error|warning|note: 説明」\n"
    "の形で示します。error は strtbl の失敗、warning と note は strtbl が黙って受け入れる\n"
    "ものです。ファイルには何も書き込みません。列はエディターでの表示幅で数えます。\n"
    "全角の文字 (East Asian Width が Wide か Fullwidth の文字と、Shift_JIS の 2 バイト文字\n"
    "すべて) は 2、タブは次の 9, 17, 25... 列まで進み、それ以外は 1 と数えます。\n"
    "  --encoding      値がこの文字コードとして正しいか調べます (省略時は混在だけを示します)。\n"
    "                  ソースもこの文字コードで読みます (省略時は全体が UTF-8 として正しければ\n"
    "                  UTF-8、そうでなければ Shift_JIS)\n"
    "  --werror        警告もエラーとして扱います\n"
    "  --byte-columns  列をバイト単位で数えます (バイト数を求めるツール向け)\n"
    "\n"
    "説明はどこに書き出してもロケールの言語と文字コードに従います (STRTBL_MESSAGE_CHARSET は\n"
    "不要です)。詳しくは man strtbl-check (Windows の ZIP では README.txt) を参照してください。\n"
    "\n"
    "終了ステータス: 0 エラーなし (--werror では警告もなし)、1 それ以外\n";

}  // namespace

// The returned view points at a constant with static storage, so it stays valid for the whole run
// and nothing is copied.
std::string_view HelpText(Program program, Language language) {
    const bool japanese = language == Language::Japanese;
    // There is no default case, so that a compiler can warn when a Program is added without its
    // pair of texts.
    switch (program) {
        case Program::Convert: return japanese ? kConvertJapanese : kConvertEnglish;
        case Program::Dump: return japanese ? kDumpJapanese : kDumpEnglish;
        case Program::Check: return japanese ? kCheckJapanese : kCheckEnglish;
    }
    // Reached only when program holds a value outside the three enumerators; without this line
    // such a call would run off the end of the function, which is undefined behaviour.
    return kConvertEnglish;
}

}  // namespace strtbl
