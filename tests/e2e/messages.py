"""The converter's console messages, encoded here independently of the program (code page 932)."""


def _sjis(text):
    return text.encode("cp932")


BAD_ARGUMENTS = _sjis("引数が正しくありません \n")
NOT_OPENED = _sjis("ファイルを開けませんでした %s \n")
NOT_READ = _sjis("ファイルを読み込めませんでした %s \n")
NOT_WRITTEN = _sjis("ファイルに書き込めませんでした %s \n")
NO_MEMORY = _sjis("メモリが足りません %s \n")
MATCHING_QUOTE_MISSING = _sjis('対になる " が見つかりません \n')
MALFORMED_TABLE = _sjis("文字列テーブルの形式が正しくありません %s \n")
QUOTE_IN_VALUE = _sjis('値に " が含まれているため元に戻せません %s \n')
KEYS_IN_EACH_OTHER = _sjis("キー名が互いの値に含まれているため元に戻せません %s \n")
CRLF_IN_VALUE = _sjis("値に CR LF が含まれているため元に戻せません %s \n")
MESSAGE2_IN_MESSAGE1 = _sjis("Message1 の値に Message2 が含まれているため元に戻せません %s \n")
OUTPUT_IS_TABLE = _sjis("出力先が読み込むテーブルそのものです %s \n")


def missing(key):
    return _sjis(f"{key} が見つかりません \n")


def no_quote(key):
    return _sjis(f'{key} の後に " が見つかりません \n')


def with_path(message, path):
    return message.replace(b"%s", path)


def bad_arguments(argv):
    lines = [BAD_ARGUMENTS, b"argc:%d \n" % len(argv)]
    lines += [b"argv:" + argument + b" \n" for argument in argv]
    return b"".join(lines)
