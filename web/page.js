// The page: takes a source text or a table, hands its bytes to the programs' own code, and offers the result.
"use strict";

(() => {
  const encodingName = (encoding) => encoding === "utf-8" ? "UTF-8" : "Shift_JIS";

  // The page's own words. The keys' names and the outcomes come from the
  // binding: `keys` is the key list, and MEANINGS is keyed by outcome name.
  const LABELS = {
    en: {
      intro: "Turns a text file of eight quoted entries into the string table (.DAT) a program reads, " +
             "and shows and changes the texts of a table. It runs the same code as the strtbl programs.",
      choose: "Choose a text file or a table (.DAT)",
      dropHint: "Or drop a file anywhere on this page.",
      privacy: "Your file stays on this computer: the page sends nothing and works offline.",
      encoding: "Show and edit the texts as",
      escapes: "Bytes that are not text in this encoding, line returns (CR) and other control characters " +
               "show as codes such as \\x0D; leave them as they are to keep them. To type a backslash before " +
               "an x, type two.",
      saveTable: (name) => `Download ${name}`,
      saveSource: (name) => `Download the text file ${name}`,
      loading: "Loading…",
      ready: "Ready.",
      reading: (name) => `Reading ${name}…`,
      converted: (name) => `Done. The table ${name} is ready to download.`,
      failed: "This file could not be turned into a table.",
      refused: "There is no text file for this table.",
      notTable: "This file is not a table.",
      tableOf: (name) => `The texts of ${name}`,
      inspected: (name) => `${name} is a table. Its eight texts are below.`,
      bytes: (count) => `${count.toLocaleString("en")} bytes`,
      longValue: (count, shown) => `${count.toLocaleString("en")} bytes; the first ${shown.toLocaleString("en")} are shown.`,
      editWhole: "Edit all of it",
      replace: (key) => `Replace ${key} with a file…`,
      replaced: (name, count) => `Replaced with ${name}, ${count.toLocaleString("en")} bytes.`,
      where: (line, column) => `Line ${line}, column ${column}.`,
      notEncodable: (key, character, encoding) => `${key}: "${character}" cannot be written in ${encodingName(encoding)}.`,
      windowsForms: (characters) => `${characters.join(" ")} written as the characters Windows shows for them`,
      tableReady: (name) => `${name} was downloaded.`,
      sourceReady: (name) => `${name} was downloaded.`,
      utf8Note: "The texts are in UTF-8. Most Japanese programs read Shift_JIS: check which one the program " +
                "that reads this table expects.",
      noMemory: "There was not enough memory for this file. The page is ready for another one.",
      pageError: "Something went wrong while reading this file. The page is ready for another one.",
      findingsTitle: "What strtbl-check says of this file:",
      finding: (severity, line, column, text) =>
        `${severity === "warning" ? "Warning" : "Note"}, line ${line}, column ${column}: ${text}.`,
    },
    ja: {
      intro: "引用符で囲んだ 8 つの項目を持つテキストファイルを、プログラムが読む文字列テーブル (.DAT) に変換します。" +
             "テーブルの文字列の表示と変更もできます。strtbl プログラムと同じコードで動きます。",
      choose: "テキストファイルまたはテーブル (.DAT) を選択",
      dropHint: "ページのどこにでもファイルをドロップできます。",
      privacy: "ファイルはこのコンピューターから出ません。ページは何も送信せず、オフラインで動きます。",
      encoding: "文字列の表示と編集に使う文字コード",
      escapes: "この文字コードで文字にならないバイト、改行コードの CR などの制御文字は \\x0D のような記号で表示されます。" +
               "そのままにすればバイトは変わりません。x の前に円記号を打つときは 2 つ続けてください。",
      saveTable: (name) => `${name} をダウンロード`,
      saveSource: (name) => `テキストファイル ${name} をダウンロード`,
      loading: "読み込み中…",
      ready: "準備ができました。",
      reading: (name) => `${name} を読んでいます…`,
      converted: (name) => `変換しました。テーブル ${name} をダウンロードできます。`,
      failed: "このファイルはテーブルに変換できませんでした。",
      refused: "このテーブルのテキストファイルは作れません。",
      notTable: "このファイルはテーブルではありません。",
      tableOf: (name) => `${name} の文字列`,
      inspected: (name) => `${name} はテーブルです。8 つの文字列を下に示します。`,
      bytes: (count) => `${count.toLocaleString("ja")} バイト`,
      longValue: (count, shown) => `${count.toLocaleString("ja")} バイト。最初の ${shown.toLocaleString("ja")} バイトを表示しています。`,
      editWhole: "全体を編集",
      replace: (key) => `${key} をファイルで置き換える…`,
      replaced: (name, count) => `${name} (${count.toLocaleString("ja")} バイト) で置き換えました。`,
      where: (line, column) => `${line} 行目、${column} 列目。`,
      notEncodable: (key, character, encoding) => `${key}: 「${character}」は ${encodingName(encoding)} で書けません。`,
      windowsForms: (characters) => `${characters.join(" ")} は Windows で同じに見える文字として書き込みます`,
      tableReady: (name) => `${name} をダウンロードしました。`,
      sourceReady: (name) => `${name} をダウンロードしました。`,
      utf8Note: "文字列は UTF-8 です。日本語のプログラムの多くは Shift_JIS を読みます。このテーブルを読む" +
                "プログラムがどちらを使うか確かめてください。",
      noMemory: "このファイルに足りるメモリがありませんでした。別のファイルを選べます。",
      pageError: "このファイルを読む途中で問題が起きました。別のファイルを選べます。",
      findingsTitle: "strtbl-check がこのファイルについて示すこと:",
      finding: (severity, line, column, text) =>
        `${severity === "warning" ? "警告" : "注記"} (${line} 行 ${column} 列): ${text}。`,
    },
  };

  // What each outcome means, for someone who reads the program's message
  // beside it. `key` is the key at fault, `keys` the key list.
  const MEANINGS = {
    en: {
      NotRead: () => "The file could not be read: it is larger than 2 GB, or there was not enough memory.",
      NotWritten: () => "The table could not be made: there was not enough memory, or a text is larger than 4 GB.",
      KeyMissing: (key) => `The file has no entry ${key}.`,
      NoQuoteAfterKey: (key, keys) => key === keys[0]
        ? `The text of ${keys[0]} must be in double quotes ("…") before the next ${keys[1]}.`
        : `The text of ${key} must be in double quotes ("…").`,
      MatchingQuoteMissing: (key, keys) => key === keys[0]
        ? `The text of ${keys[0]} has no closing double quote before the next ${keys[1]}.`
        : `The text of ${key} has no closing double quote.`,
      MalformedTable: () => "It was not made by strtbl, or it is damaged.",
      QuoteInValue: () => "A text holds a double quote (\"), which a text file cannot hold.",
      CrLfInValue: () => "A text holds a Windows line end (CR LF), which a text file would turn into a plain one.",
      KeysInEachOther: () => "The texts name each other's entries in a circle, so no order of the entries works.",
      FirstValueHoldsItsBound: (key, keys) => `The text of ${keys[0]} holds the word ${keys[1]}, which would end it early.`,
      NotReproducible: () => "No text file turns back into exactly this table.",
    },
    ja: {
      NotRead: () => "ファイルを読めませんでした。2 GB より大きいか、メモリが足りません。",
      NotWritten: () => "テーブルを作れませんでした。メモリが足りないか、4 GB より大きい文字列があります。",
      KeyMissing: (key) => `ファイルに ${key} の項目がありません。`,
      NoQuoteAfterKey: (key, keys) => key === keys[0]
        ? `${keys[0]} の文字列は次の ${keys[1]} より前に二重引用符 ("…") で囲んでください。`
        : `${key} の文字列は二重引用符 ("…") で囲んでください。`,
      MatchingQuoteMissing: (key, keys) => key === keys[0]
        ? `${keys[0]} の文字列を閉じる二重引用符が、次の ${keys[1]} より前にありません。`
        : `${key} の文字列を閉じる二重引用符がありません。`,
      MalformedTable: () => "strtbl で作られたものではないか、壊れています。",
      QuoteInValue: () => "文字列に二重引用符 (\") があり、テキストファイルには書けません。",
      CrLfInValue: () => "文字列に Windows の改行 (CR LF) があり、テキストファイルでは普通の改行になってしまいます。",
      KeysInEachOther: () => "文字列が互いの項目名を含んでいて、どの順にも並べられません。",
      FirstValueHoldsItsBound: (key, keys) => `${keys[0]} の文字列に ${keys[1]} という語があり、そこで終わってしまいます。`,
      NotReproducible: () => "このテーブルに戻るテキストファイルを作れません。",
    },
  };

  const language = /^ja\b/i.test(navigator.language || "") ? "ja" : "en";
  const say = LABELS[language];
  document.documentElement.lang = language;
  const $ = (id) => document.getElementById(id);
  for (const element of document.querySelectorAll("[data-text]")) element.textContent = say[element.dataset.text];

  const utf8 = new TextEncoder();
  // A byte-order mark at the start of a value is part of it: shown and kept.
  const fromUtf8 = new TextDecoder("utf-8", {ignoreBOM: true});
  const shiftJis = new TextDecoder("shift_jis");

  // A value longer than this shows only its first SHOWN_BYTES; one up to
  // WHOLE_EDIT_BYTES can still be edited as a whole, any can be replaced.
  const LONG_VALUE_BYTES = 64 << 10;
  const SHOWN_BYTES = 4 << 10;
  const WHOLE_EDIT_BYTES = 16 << 20;

  // ---- The binding ------------------------------------------------------

  let strtbl = null;   // the module
  let session = 0;     // the binding's session: everything a task keeps
  let keys = [];       // the key list, in table order
  let kindNames = [];  // outcome names by number
  const DONE = "Done";

  const heap = () => strtbl.HEAPU8;
  const pointer = (address) => address >>> 0;  // above 2 GiB the binding's pointers read as negative
  const call = (name, ...args) => strtbl["_strtbl_web_" + name](session, ...args);
  const kindOf = (number) => kindNames[number];

  function cString(address) {
    const at = pointer(address), bytes = heap();
    let end = at;
    while (bytes[end] !== 0) ++end;
    return fromUtf8.decode(bytes.subarray(at, end));
  }

  async function startModule() {
    strtbl = await Promise.resolve(createStrtblModule());
    session = strtbl._strtbl_web_create();
    if (session === 0) throw new RangeError("no memory");
    keys = Array.from({length: strtbl._strtbl_web_key_count()}, (_, key) => cString(strtbl._strtbl_web_key_name(key)));
    kindNames = Array.from({length: strtbl._strtbl_web_outcome_count()},
                           (_, kind) => cString(strtbl._strtbl_web_outcome_name(kind)));
  }

  function putBytes(bytes, extra) {
    const at = pointer(call("buffer", bytes.length + (extra ? extra.length : 0)));
    if (at === 0) throw new RangeError("no memory");
    heap().set(bytes, at);
    if (extra) heap().set(extra, at + bytes.length);
  }

  function result() {
    const at = pointer(call("result"));
    return heap().slice(at, at + call("result_size"));
  }

  // A name handed over and a name answered, each in UTF-8.
  function nameCall(name, fileName) {
    const bytes = utf8.encode(fileName);
    putBytes(bytes);
    return call(name, bytes.length);
  }
  const tableNameOf = (name) => { nameCall("table_name", name); return fromUtf8.decode(result()); };
  const sourceNameOf = (name) => { nameCall("source_name", name); return fromUtf8.decode(result()); };

  // The last task's message, without its final line feed: Shift_JIS around
  // the argument, a name in UTF-8, each decoded as what it is.
  function messageText() {
    call("message");
    const bytes = result();
    const start = call("message_argument_start");
    const end = start + call("message_argument_size");
    return (shiftJis.decode(bytes.subarray(0, start)) + fromUtf8.decode(bytes.subarray(start, end)) +
            shiftJis.decode(bytes.subarray(end))).replace(/\n$/, "");
  }

  function meaningOf(kind) {
    const meaning = MEANINGS[language][kindOf(kind)];
    return meaning ? meaning(keys[call("fault_key")], keys) : "";
  }

  // ---- Showing results --------------------------------------------------

  const downloads = [];
  // One click, one file: the bytes go to the browser's downloads at once.
  function download(blob, name) {
    while (downloads.length > 4) URL.revokeObjectURL(downloads.shift());
    const url = URL.createObjectURL(blob);
    downloads.push(url);
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    link.hidden = true;
    document.body.append(link);
    link.click();
    link.remove();
  }

  function setStatus(text, bad) {
    $("status").textContent = text;
    $("status").classList.toggle("bad", !!bad);
  }

  function showFailure(status, message, meaning, where) {
    setStatus(status, true);
    $("message").textContent = message;
    $("meaning").textContent = meaning;
    $("where").textContent = where || "";
    $("failure").hidden = false;
  }

  function showNote(text) {
    $("note").textContent = text;
    $("note").hidden = false;
  }

  function editStatus(text, bad) {
    $("edit-status").textContent = text;
    $("edit-status").classList.toggle("bad", !!bad);
  }

  function reset() {
    $("failure").hidden = true;
    $("note").hidden = true;
    $("checked").hidden = true;
    $("table").hidden = true;
    editStatus("");
    table = null;
  }

  // ---- Text of values ---------------------------------------------------

  // The length of the UTF-8 character at `i`, or 0 where the bytes are none.
  function utf8Length(bytes, i) {
    const b = bytes[i];
    let length, low = 0x80, high = 0xbf;
    if (b < 0x80) return 1;
    if (b >= 0xc2 && b <= 0xdf) length = 2;
    else if (b >= 0xe0 && b <= 0xef) { length = 3; if (b === 0xe0) low = 0xa0; if (b === 0xed) high = 0x9f; }
    else if (b >= 0xf0 && b <= 0xf4) { length = 4; if (b === 0xf0) low = 0x90; if (b === 0xf4) high = 0x8f; }
    else return 0;
    if (i + length > bytes.length) return 0;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return 0;
    for (let k = 2; k < length; ++k) if (bytes[i + k] < 0x80 || bytes[i + k] > 0xbf) return 0;
    return length;
  }

  // The same for Shift_JIS (code page 932, as the browser decodes it).
  const strictShiftJis = new TextDecoder("shift_jis", {fatal: true});
  function shiftJisLength(bytes, i) {
    const b = bytes[i];
    if (b < 0x80 || (b >= 0xa1 && b <= 0xdf)) return 1;
    if (!((b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc)) || i + 1 >= bytes.length) return 0;
    try {
      strictShiftJis.decode(bytes.subarray(i, i + 2));
      return 2;
    } catch (error) {
      return 0;
    }
  }

  // The length of the control character at `i`, or 0, as strtbl-dump's view
  // finds them (ControlLength in src/outcome/readable.h): a C0 control but a
  // line feed or a tab, or DEL; in UTF-8 also a C1 control (C2 80 to C2 9F) and
  // a direction override or isolate (E2 80 AA to E2 80 AE, E2 81 A6 to E2 81 A9),
  // which would reorder the text box's line. A text box holds no CR either: it
  // reads one as a line break.
  function controlLength(bytes, i, encoding) {
    const b = bytes[i];
    if ((b < 0x20 && b !== 0x0a && b !== 0x09) || b === 0x7f) return 1;
    if (encoding !== "utf-8") return 0;
    if (b === 0xc2 && bytes[i + 1] >= 0x80 && bytes[i + 1] <= 0x9f) return 2;
    if (b === 0xe2 && bytes[i + 1] === 0x80 && bytes[i + 2] >= 0xaa && bytes[i + 2] <= 0xae) return 3;
    if (b === 0xe2 && bytes[i + 1] === 0x81 && bytes[i + 2] >= 0xa6 && bytes[i + 2] <= 0xa9) return 3;
    return 0;
  }

  const decoderFor = (encoding) => encoding === "utf-8" ? fromUtf8 : shiftJis;
  const lengthFor = (encoding) => encoding === "utf-8" ? utf8Length : shiftJisLength;
  const hex = (b) => "\\x" + b.toString(16).toUpperCase().padStart(2, "0");

  // The bytes as text: characters as they are, control characters and other
  // bytes as \xHH, and a backslash doubled only where it would read as the
  // start of one of those.
  function textOf(bytes, encoding) {
    const length = lengthFor(encoding), decoder = decoderFor(encoding);
    const units = [];  // characters, and numbers for raw bytes
    let start = 0;
    // One character at a time: spread into push, a long value would pass more
    // arguments than a call takes.
    const literal = (end) => {
      if (start < end) for (const character of decoder.decode(bytes.subarray(start, end))) units.push(character);
    };
    for (let i = 0; i < bytes.length;) {
      const control = controlLength(bytes, i, encoding);
      const n = control > 0 ? 0 : length(bytes, i);
      if (n > 0) { i += n; continue; }
      literal(i);
      const end = i + Math.max(control, 1);
      for (; i < end; ++i) units.push(bytes[i]);
      start = i;
    }
    literal(bytes.length);
    const isHex = (unit) => typeof unit === "string" && /^[0-9A-Fa-f]$/.test(unit);
    let text = "";
    units.forEach((unit, index) => {
      if (typeof unit === "number") { text += hex(unit); return; }
      const next = units[index + 1];
      const startsEscape = typeof next === "number" || next === "\\" ||
        (next === "x" && isHex(units[index + 2]) && isHex(units[index + 3]));
      text += unit === "\\" && startsEscape ? "\\\\" : unit;
    });
    return text;
  }

  // The first bytes of a long value, ended before a character the cut may have split.
  function wholeCharacters(bytes, encoding) {
    const length = lengthFor(encoding);
    let i = 0;
    while (i < bytes.length) {
      const n = length(bytes, i);
      if (n === 0 && bytes.length - i < 4) break;
      i += Math.max(n, 1);
    }
    return bytes.subarray(0, i);
  }

  // The Encoding Standard's Shift_JIS encoder, beside the forms its decoder
  // gives: U+00A5 and U+203E are single bytes, U+2212 is U+FF0D's form.
  const encoderForms = new Map([["\u00a5", [0x5c]], ["\u203e", [0x7e]], ["\u2212", [0x81, 0x7c]]]);
  // The JIS forms that input methods type for characters Windows shows from
  // these bytes (〜 ‖ ¢ £ ¬ for ～ ∥ ￠ ￡ ￢): written so, and said.
  const windowsForms = new Map([["\u301c", [0x81, 0x60]], ["\u2016", [0x81, 0x61]], ["\u00a2", [0x81, 0x91]],
                                ["\u00a3", [0x81, 0x92]], ["\u00ac", [0x81, 0xca]]]);
  let shiftJisForms = null;
  // Shift_JIS has no encoder in browsers: the forms come from its decoder.
  // The rows ED to EF (NEC's selection of IBM's characters) are left out, as
  // the Encoding Standard does: those characters take IBM's rows FA to FC.
  function shiftJisBytes(character) {
    if (encoderForms.has(character)) return encoderForms.get(character);
    if (!shiftJisForms) {
      shiftJisForms = new Map();
      for (let b = 0; b < 0x80; ++b) shiftJisForms.set(String.fromCharCode(b), [b]);
      for (let b = 0xa1; b <= 0xdf; ++b) shiftJisForms.set(shiftJis.decode(new Uint8Array([b])), [b]);
      const pair = new Uint8Array(2);
      for (let lead = 0x81; lead <= 0xfc; ++lead) {
        if ((lead > 0x9f && lead < 0xe0) || (lead >= 0xed && lead <= 0xef)) continue;
        for (let trail = 0x40; trail <= 0xfc; ++trail) {
          if (trail === 0x7f) continue;
          pair[0] = lead;
          pair[1] = trail;
          let decoded;
          try { decoded = strictShiftJis.decode(pair); } catch (error) { continue; }
          if (!shiftJisForms.has(decoded)) shiftJisForms.set(decoded, [lead, trail]);
        }
      }
    }
    return shiftJisForms.get(character);
  }

  // The bytes of an edited text; throws {character} for one the encoding
  // lacks. `written`, when given, gets each character written as the one
  // Windows shows for its bytes.
  function bytesOf(text, encoding, written) {
    const out = [];
    const literal = (piece) => {
      if (encoding === "utf-8") {
        // Half of a surrogate pair is no character: refused, not written as U+FFFD.
        const lone = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/.exec(piece);
        if (lone) throw {character: "U+" + lone[0].charCodeAt(0).toString(16).toUpperCase()};
        for (const byte of utf8.encode(piece)) out.push(byte);
        return;
      }
      for (const character of piece) {
        const form = windowsForms.get(character) || shiftJisBytes(character);
        if (!form) throw {character};
        if (written && windowsForms.has(character) && !written.includes(character)) written.push(character);
        out.push(...form);
      }
    };
    const escape = /\\(x[0-9A-Fa-f]{2}|\\)/g;
    let last = 0;
    for (let match; (match = escape.exec(text));) {
      literal(text.slice(last, match.index));
      if (match[1] === "\\") literal("\\"); else out.push(parseInt(match[1].slice(1), 16));
      last = escape.lastIndex;
    }
    literal(text.slice(last));
    return new Uint8Array(out);
  }

  // ---- The table view ---------------------------------------------------

  // The table in hand: its name and, per key, its size, the bytes shown
  // (all of them, or a long value's first ones), and whether its text was
  // edited. Values that are not edited stay in the binding as they are.
  let table = null;

  function guessEncoding(entries) {
    return entries.every((entry) => {
      const bytes = entry.whole ? entry.bytes : wholeCharacters(entry.bytes, "utf-8");
      for (let i = 0; i < bytes.length;) {
        const n = utf8Length(bytes, i);
        if (n === 0) return false;
        i += n;
      }
      return true;
    }) ? "utf-8" : "shift_jis";
  }

  // A value's bytes from the binding: all of them, or a long one's first ones.
  function fetchValue(key, whole) {
    const size = call("value_size", key);
    if (call("value", key, whole || size <= LONG_VALUE_BYTES ? size : SHOWN_BYTES) !== 1) {
      throw new RangeError("no memory");
    }
    return {size, bytes: result(), whole: whole || size <= LONG_VALUE_BYTES, edited: false};
  }

  function showTable(name) {
    table = {name, entries: keys.map((key, index) => fetchValue(index, false))};
    table.encoding = guessEncoding(table.entries);
    $("table-title").textContent = say.tableOf(name);
    $("save-table").textContent = say.saveTable(name);
    $("save-source").textContent = say.saveSource(sourceNameOf(name));
    for (const radio of document.querySelectorAll("input[name=encoding]")) radio.checked = radio.value === table.encoding;
    const list = $("values");
    list.textContent = "";
    keys.forEach((key, index) => list.append(valueRow(key, index)));
    fillValues();
    $("table").hidden = false;
  }

  function valueRow(key, index) {
    const row = document.createElement("div");
    row.className = "value";
    const label = document.createElement("label");
    label.htmlFor = "value-" + index;
    label.textContent = key;
    const area = document.createElement("textarea");
    area.id = "value-" + index;
    area.rows = 1;
    area.spellcheck = false;
    const size = document.createElement("span");
    size.className = "size";
    size.id = "size-" + index;
    area.setAttribute("aria-describedby", size.id);
    area.addEventListener("input", () => {
      table.entries[index].edited = true;
      try {
        const written = [];
        const count = bytesOf(area.value, table.encoding, written).length;
        size.textContent = say.bytes(count) + (written.length > 0 ? ` (${say.windowsForms(written)})` : "");
      } catch (problem) {
        size.textContent = say.notEncodable(key, problem.character, table.encoding);
      }
    });
    // A long value: edited as a whole on request, or replaced by a file's bytes.
    const tools = document.createElement("span");
    tools.className = "tools";
    tools.id = "tools-" + index;
    const whole = document.createElement("button");
    whole.type = "button";
    whole.id = "edit-whole-" + index;
    whole.textContent = say.editWhole;
    whole.addEventListener("click", () => {
      try {
        table.entries[index] = fetchValue(index, true);
        fillValue(index);
      } catch (error) {
        editStatus(say.noMemory, true);
      }
    });
    const replaceLabel = document.createElement("label");
    replaceLabel.className = "replace";
    replaceLabel.textContent = say.replace(key);
    const replace = document.createElement("input");
    replace.type = "file";
    replace.id = "replace-" + index;
    replaceLabel.append(replace);
    replace.addEventListener("change", () => {
      if (replace.files.length > 0) replaceValue(index, replace.files[0]);
      replace.value = "";
    });
    tools.append(whole, replaceLabel);
    // What strtbl-check says of this key's entry or value, filled after a conversion.
    const findings = document.createElement("div");
    findings.className = "findings";
    findings.id = "findings-" + index;
    findings.hidden = true;
    row.append(label, area, size, tools, findings);
    return row;
  }

  function fillValue(index) {
    const entry = table.entries[index];
    const area = $("value-" + index);
    const shown = entry.whole ? entry.bytes : wholeCharacters(entry.bytes, table.encoding);
    area.value = textOf(shown, table.encoding) + (entry.whole ? "" : "…");
    area.readOnly = !entry.whole;
    area.rows = Math.min(8, area.value.split("\n").length);
    $("size-" + index).textContent = entry.whole ? say.bytes(entry.size) : say.longValue(entry.size, shown.length);
    $("tools-" + index).hidden = entry.whole && entry.size <= LONG_VALUE_BYTES;
    $("edit-whole-" + index).hidden = entry.whole || entry.size > WHOLE_EDIT_BYTES;
  }

  function fillValues() {
    table.entries.forEach((entry, index) => fillValue(index));
  }

  // A file's bytes become the value, handed over a slice at a time.
  function replaceValue(index, file) {
    busy = busy.then(async () => {
      try {
        let first = true, ok = true;
        const hand = (bytes) => {
          putBytes(bytes);
          ok = call("set_value", index, bytes.length, first ? 0 : 1) === 1;
          first = false;
          return ok;
        };
        if (file.size === 0) hand(new Uint8Array(0));
        else await chunks(file, file.size, hand);
        if (!ok) throw new RangeError("no memory");
        table.entries[index] = fetchValue(index, false);
        fillValue(index);
        editStatus(say.replaced(file.name, file.size));
      } catch (error) {
        editStatus(say.noMemory, true);
      }
    });
  }

  // Edited texts, as their bytes, handed to the binding; false (and said why) when one cannot be.
  function handOverEdits() {
    try {
      table.entries.forEach((entry, index) => {
        if (!entry.edited) return;
        let bytes;
        try {
          bytes = bytesOf($("value-" + index).value, table.encoding);
        } catch (problem) {
          throw {message: say.notEncodable(keys[index], problem.character, table.encoding)};
        }
        putBytes(bytes);
        if (call("set_value", index, bytes.length, 0) !== 1) throw new RangeError("no memory");
        table.entries[index] = {size: bytes.length, bytes, whole: true, edited: false};
      });
      return true;
    } catch (problem) {
      editStatus(problem.message && !(problem instanceof Error) ? problem.message : say.noMemory, true);
      return false;
    }
  }

  function saveTable() {
    if (!handOverEdits()) return;
    const kind = call("make_table");
    if (kindOf(kind) !== DONE) {
      editStatus(`${messageText()} — ${meaningOf(kind)}`, true);
      return;
    }
    // The table as the binding's parts: each distinct piece copied once, as a
    // Blob that every record holding it shares.
    const pieces = new Map(), parts = [];
    for (let index = 0, count = call("table_part_count"); index < count; ++index) {
      const at = pointer(call("table_part", index)), size = call("table_part_size", index);
      const id = at + ":" + size;
      if (!pieces.has(id)) pieces.set(id, new Blob([heap().slice(at, at + size)]));
      parts.push(pieces.get(id));
    }
    download(new Blob(parts, {type: "application/octet-stream"}), table.name);
    editStatus(say.tableReady(table.name));
  }

  function saveSource() {
    if (!handOverEdits()) return;
    const kind = nameCall("make_source", table.name);
    if (kindOf(kind) !== DONE) {
      editStatus(`${say.refused} ${messageText()} — ${meaningOf(kind)}`, true);
      return;
    }
    const source = new Blob([result()], {type: "text/plain"});
    const name = sourceNameOf(table.name);
    download(source, name);
    editStatus(say.sourceReady(name));
  }

  // ---- Reading files ----------------------------------------------------

  // The file's first `until` bytes, a slice at a time, each read through a byte stream into the
  // one buffer that goes round: memory holds that buffer, whatever the file's size, and leaves no
  // garbage for the collector.
  const PIECE_BYTES = 4 << 20;
  async function chunks(file, until, each) {
    let buffer = new ArrayBuffer(PIECE_BYTES);
    for (let offset = 0; offset < until; offset += PIECE_BYTES) {
      const slice = file.slice(offset, Math.min(until, offset + PIECE_BYTES));
      const read = await readInto(slice, buffer);
      let bytes;
      if (read) {
        buffer = read.buffer;
        bytes = read.bytes;
      } else {
        buffer = new ArrayBuffer(PIECE_BYTES);  // the old one went to the read that stalled
        bytes = new Uint8Array(await slice.arrayBuffer());
      }
      if (each(bytes) === false) return;
    }
  }

  // Chromium now and then leaves a byte-stream read unanswered. A read that has not come after
  // this long is given up, and its slice read whole instead: slower, never stuck.
  const STALLED_READ_MS = 3000;

  // The slice's bytes in `buffer` (which the stream hands back as a new ArrayBuffer), or null
  // when a read stalled.
  async function readInto(slice, buffer) {
    const reader = slice.stream().getReader({mode: "byob"});
    let filled = 0, timer;
    const stalled = new Promise((resolve) => { timer = resolve; });
    try {
      while (filled < slice.size) {
        const wait = setTimeout(() => timer(null), STALLED_READ_MS);
        const got = await Promise.race([reader.read(new Uint8Array(buffer, filled, slice.size - filled)), stalled]);
        clearTimeout(wait);
        if (got === null) {
          reader.cancel().catch(() => {});
          return null;
        }
        if (got.value) buffer = got.value.buffer;
        if (got.done) break;
        filled += got.value.length;
      }
    } catch (error) {
      return null;
    }
    reader.releaseLock();
    return {buffer, bytes: new Uint8Array(buffer, 0, filled)};
  }

  // True when the file is a table, told from its length fields alone.
  async function isTable(file) {
    call("outline_begin");
    for (let at; (at = call("outline_next", file.size)) >= 0;) {
      putBytes(new Uint8Array(await file.slice(at, at + 4).arrayBuffer()));
      call("outline_take");
    }
    return call("outline_is_table", file.size) === 1;
  }

  // A table's bytes fed to the binding; a file meant as a table that is
  // none is refused without being read.
  async function inspect(file, read) {
    const name = utf8.encode(file.name);
    putBytes(name);
    call("inspect_begin", name.length);
    let fed = 1;
    if (read) {
      await chunks(file, file.size, (bytes) => {
        putBytes(bytes);
        fed = call("inspect_feed", bytes.length);
        return fed === 1;
      });
    }
    const kind = fed < 0 ? call("outcome") : call("inspect_finish");
    if (kindOf(kind) !== DONE) {
      showFailure(kindOf(kind) === "MalformedTable" ? say.notTable : say.failed, messageText(), meaningOf(kind));
      return;
    }
    setStatus(say.inspected(file.name));
    showTable(file.name);
  }

  // strtbl-check's findings on the source just converted, from the same code as the program's;
  // strtbl's own failure among them is the one the failure box shows.
  function checkFindings() {
    const count = call("check");
    const findings = [];
    for (let index = 0; index < count; ++index) {
      call("finding_severity", index);
      const severity = fromUtf8.decode(result());
      if (severity === "error" || call("finding_text", index, language === "ja" ? 1 : 0) !== 1) continue;
      findings.push({severity, key: call("finding_key", index), line: call("finding_line", index),
                     column: call("finding_column", index), text: fromUtf8.decode(result())});
    }
    return findings;
  }

  // Each finding in the list of the file's, at its line and column, and beside the value it concerns.
  function showFindings(findings) {
    const list = $("findings");
    list.textContent = "";
    for (const finding of findings) {
      const said = say.finding(finding.severity, finding.line, finding.column, finding.text);
      const item = document.createElement("li");
      item.textContent = said;
      list.append(item);
      const beside = finding.key >= 0 && $("findings-" + finding.key);
      if (beside) {
        const line = document.createElement("p");
        line.textContent = said;
        beside.append(line);
        beside.hidden = false;
      }
    }
    $("findings-title").textContent = say.findingsTitle;
    $("checked").hidden = findings.length === 0;
  }

  async function convert(file) {
    const name = utf8.encode(file.name);
    putBytes(name);
    let kind = call("convert_begin", file.size, name.length);
    if (kindOf(kind) === DONE) {
      let fed = 0;
      await chunks(file, file.size, (bytes) => {
        putBytes(bytes);
        fed = call("convert_feed", bytes.length);
        return fed === 0;
      });
      kind = fed < 0 ? call("outcome") : call("convert_finish");
    }
    const findings = kindOf(kind) === "NotRead" ? [] : checkFindings();
    if (kindOf(kind) === DONE) {
      const tableName = tableNameOf(file.name);
      setStatus(say.converted(tableName));
      showTable(tableName);
      if (table.encoding === "utf-8" && table.entries.some((entry) => entry.bytes.some((b) => b >= 0x80))) {
        showNote(say.utf8Note);
      }
      showFindings(findings);
      return;
    }
    showFindings(findings);
    let where = "";
    const offset = call("fault_offset");
    if (offset >= 0) {
      call("place_begin");
      await chunks(file, offset, (bytes) => {
        putBytes(bytes);
        return call("place_feed", bytes.length) === 1;
      });
      where = say.where(call("place_line"), call("place_column"));
    }
    showFailure(say.failed, messageText(), meaningOf(kind), where);
  }

  // After a failure the page itself did not foresee, the module starts again:
  // whatever state it was left in, the next file finds it fresh.
  async function recover(error) {
    const memory = error instanceof RangeError || /memory/i.test(String(error && error.message));
    showFailure(say.failed, "", memory ? say.noMemory : say.pageError);
    $("table").hidden = true;
    table = null;
    try {
      if (strtbl && session) call("free");
    } catch (ignored) {
      // a module that aborted cannot free; it is dropped whole
    }
    strtbl = null;
    session = 0;
    await startModule();
  }

  let busy = Promise.resolve();
  // Each task's time in milliseconds goes to the body's data-took, the time from opening the
  // page to being ready to data-ready: what bench/web reads.
  function take(file) {
    busy = busy.then(async () => {
      const started = performance.now();
      reset();
      setStatus(say.reading(file.name));
      try {
        if (await isTable(file)) {
          await inspect(file, true);
        } else if (nameCall("names_a_table", file.name) === 1) {
          await inspect(file, false);
        } else {
          await convert(file);
        }
      } catch (error) {
        try {
          await recover(error);
        } catch (again) {
          showFailure(say.failed, "", say.pageError);
        }
      }
      document.body.dataset.took = String(performance.now() - started);
      document.body.dataset.state = "done";
    });
  }

  // ---- Wiring -----------------------------------------------------------

  $("file").addEventListener("change", (event) => {
    if (event.target.files.length > 0) take(event.target.files[0]);
  });
  for (const radio of document.querySelectorAll("input[name=encoding]")) {
    radio.addEventListener("change", () => {
      if (!table || !radio.checked) return;
      // Edited texts keep their bytes under the encoding they were typed in.
      if (!handOverEdits()) {
        for (const other of document.querySelectorAll("input[name=encoding]")) other.checked = other.value === table.encoding;
        return;
      }
      table.encoding = radio.value;
      fillValues();
    });
  }
  $("save-table").addEventListener("click", saveTable);
  $("save-source").addEventListener("click", saveSource);
  document.addEventListener("dragover", (event) => {
    event.preventDefault();
    $("drop").classList.add("over");
  });
  document.addEventListener("dragleave", () => $("drop").classList.remove("over"));
  document.addEventListener("drop", (event) => {
    event.preventDefault();
    $("drop").classList.remove("over");
    if (event.dataTransfer.files.length > 0) take(event.dataTransfer.files[0]);
  });

  setStatus(say.loading);
  startModule().then(() => {
    setStatus(say.ready);
    document.body.dataset.ready = String(performance.now());
  }, () => setStatus(say.pageError, true));
})();
