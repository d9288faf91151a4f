// The page: takes a source text or a table, hands its bytes to the programs' own code, and offers the result.
"use strict";

(() => {
  const KEYS = ["Message1", "Message2", "Copyright1", "Copyright2", "Copyright3", "Copyright4",
                "Copyright5", "Copyright6"];
  // The binding's outcomes (src/web/strtbl_web.cpp).
  const DONE = 0, MALFORMED = 10;
  const encodingName = (encoding) => encoding === "utf-8" ? "UTF-8" : "Shift_JIS";

  const LABELS = {
    en: {
      intro: "Converts a source text of eight quoted entries into a string table, and shows, edits " +
             "and turns back a table: the same code as the strtbl and strtbl-dump programs.",
      choose: "Choose a source text or a table (.DAT)",
      dropHint: "Or drop a file anywhere on this page.",
      privacy: "Nothing leaves this computer: the page makes no request, and works offline.",
      encoding: "Show and edit the values as",
      escapes: "A byte that is no character in this encoding, or a CR, shows as \\xHH; write a " +
               "backslash before x and two hex digits, or before another backslash, as \\\\.",
      saveTable: "Download the table",
      saveSource: "Download the source text",
      loading: "Loading…",
      ready: "Ready.",
      reading: (name) => `Reading ${name}…`,
      converted: (name, size) => `Converted: ${name}, ${size} bytes.`,
      failed: "The conversion failed.",
      refused: "No source text for this table.",
      notTable: "This file is no string table.",
      download: (name) => `Download ${name}`,
      tableOf: (name) => `The eight values of ${name}`,
      inspected: (name) => `${name} is a string table.`,
      bytes: (count) => `${count} bytes`,
      where: (line, column) => `Line ${line}, column ${column} (counted in bytes).`,
      notEncodable: (key, character, encoding) => `${key}: "${character}" has no ${encodingName(encoding)} form.`,
      windowsForms: (characters) => `${characters.join(" ")} written as the characters Windows shows for them`,
      tableReady: (name, size) => `The table ${name}, ${size} bytes, is ready.`,
      sourceReady: (name, size) => `The source text ${name}, ${size} bytes, is ready.`,
      noMemory: "There was not enough memory for this file.",
    },
    ja: {
      intro: "引用符で囲んだ 8 つのエントリを持つソーステキストを文字列テーブルに変換し、テーブルを表示・編集・" +
             "ソースに戻します。strtbl と strtbl-dump と同じコードで動きます。",
      choose: "ソーステキストまたはテーブル (.DAT) を選択",
      dropHint: "ページのどこにでもファイルをドロップできます。",
      privacy: "ファイルはこのコンピューターから出ません。ページは通信せず、オフラインで動きます。",
      encoding: "値の表示と編集に使う文字コード",
      escapes: "この文字コードで文字にならないバイトと CR は \\xHH と表示されます。x と 16 進 2 桁の前、" +
               "または別の円記号の前の円記号は \\\\ と書いてください。",
      saveTable: "テーブルをダウンロード",
      saveSource: "ソーステキストをダウンロード",
      loading: "読み込み中…",
      ready: "準備ができました。",
      reading: (name) => `${name} を読んでいます…`,
      converted: (name, size) => `変換しました: ${name}、${size} バイト。`,
      failed: "変換できませんでした。",
      refused: "このテーブルのソーステキストは作れません。",
      notTable: "このファイルは文字列テーブルではありません。",
      download: (name) => `${name} をダウンロード`,
      tableOf: (name) => `${name} の 8 つの値`,
      inspected: (name) => `${name} は文字列テーブルです。`,
      bytes: (count) => `${count} バイト`,
      where: (line, column) => `${line} 行目、${column} バイト目。`,
      notEncodable: (key, character, encoding) => `${key}: 「${character}」は ${encodingName(encoding)} で表せません。`,
      windowsForms: (characters) => `${characters.join(" ")} は Windows で同じに見える文字として書き込みます`,
      tableReady: (name, size) => `テーブル ${name} (${size} バイト) の準備ができました。`,
      sourceReady: (name, size) => `ソーステキスト ${name} (${size} バイト) の準備ができました。`,
      noMemory: "このファイルに足りるメモリがありません。",
    },
  };

  // The program's messages in English, by outcome; `key` names the entry.
  const MEANINGS = {
    1: (key) => `The source lacks the entry ${key}.`,
    2: (key) => key === "Message1"
      ? "No double quote follows Message1 before the next Message2."
      : `No opening double quote follows ${key}.`,
    3: () => "A value's closing double quote is missing (for Message1: before the next Message2).",
    4: () => "The source is larger than strtbl reads (2,147,483,647 bytes).",
    5: () => "There was not enough memory to make the table.",
    10: () => "The file is not a string table: not eight records that fill it exactly.",
    11: () => "A value holds a double quote, which no source text can carry.",
    12: () => "A value holds CR LF, which a source text gives as LF.",
    13: () => "Key names in the values depend on each other in a cycle.",
    14: () => "The Message1 value holds Message2, which would end it.",
    15: () => "No source text gives back the same table.",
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
  const downloads = [];

  let strtbl = null;
  // The table in hand: its name and, per key, its bytes and whether the text was edited.
  let table = null;

  // ---- The binding ------------------------------------------------------

  const heap = () => strtbl.HEAPU8;
  const pointer = (address) => address >>> 0;  // above 2 GiB the binding's pointers read as negative

  function putBytes(bytes, extra) {
    const at = pointer(strtbl._strtbl_web_buffer(bytes.length + (extra ? extra.length : 0)));
    if (at === 0) throw new RangeError("no memory");
    heap().set(bytes, at);
    if (extra) heap().set(extra, at + bytes.length);
  }

  function result() {
    const at = pointer(strtbl._strtbl_web_result());
    return heap().slice(at, at + strtbl._strtbl_web_result_size());
  }

  // The programs' message in the result, without its final line feed:
  // Shift_JIS around the argument, a name in UTF-8, each decoded as what it is.
  const messageText = (bytes) => {
    const start = strtbl._strtbl_web_message_argument_start();
    const end = start + strtbl._strtbl_web_message_argument_size();
    return (shiftJis.decode(bytes.subarray(0, start)) + fromUtf8.decode(bytes.subarray(start, end)) +
            shiftJis.decode(bytes.subarray(end))).replace(/\n$/, "");
  };

  // ---- Showing results --------------------------------------------------

  function offer(link, row, bytes, name, type) {
    while (downloads.length > 4) URL.revokeObjectURL(downloads.shift());
    const url = URL.createObjectURL(new Blob([bytes], {type}));
    downloads.push(url);
    link.href = url;
    link.download = name;
    link.textContent = say.download(name);
    row.hidden = false;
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

  function reset() {
    $("failure").hidden = true;
    $("download-row").hidden = true;
    $("table").hidden = true;
    $("edit-download-row").hidden = true;
    $("edit-status").textContent = "";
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

  const decoderFor = (encoding) => encoding === "utf-8" ? fromUtf8 : shiftJis;
  const lengthFor = (encoding) => encoding === "utf-8" ? utf8Length : shiftJisLength;
  const hex = (b) => "\\x" + b.toString(16).toUpperCase().padStart(2, "0");

  // The bytes as text: characters as they are, other bytes as \xHH, and a
  // backslash doubled only where it would read as the start of one of those.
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
      // A text box holds no CR (it reads one as a line break): a CR shows as a byte, and stays one.
      const n = bytes[i] === 13 ? 0 : length(bytes, i);
      if (n > 0) { i += n; continue; }
      literal(i);
      units.push(bytes[i]);
      start = ++i;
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

  function guessEncoding(values) {
    return values.every((bytes) => {
      for (let i = 0; i < bytes.length;) {
        const n = utf8Length(bytes, i);
        if (n === 0) return false;
        i += n;
      }
      return true;
    }) ? "utf-8" : "shift_jis";
  }

  function showTable(name, values) {
    table = {name, encoding: guessEncoding(values), entries: values.map((bytes) => ({bytes, edited: false}))};
    $("table-title").textContent = say.tableOf(name);
    for (const radio of document.querySelectorAll("input[name=encoding]")) radio.checked = radio.value === table.encoding;
    const list = $("values");
    list.textContent = "";
    KEYS.forEach((key, index) => {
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
      row.append(label, area, size);
      list.append(row);
    });
    fillValues();
    $("table").hidden = false;
  }

  function fillValues() {
    table.entries.forEach((entry, index) => {
      const area = $("value-" + index);
      area.value = textOf(entry.bytes, table.encoding);
      area.rows = Math.min(8, area.value.split("\n").length);
      $("size-" + index).textContent = say.bytes(entry.bytes.length);
    });
  }

  // Each value's bytes: as they were unless its text was edited.
  function currentValues() {
    return table.entries.map((entry, index) => {
      if (!entry.edited) return entry.bytes;
      try {
        return bytesOf($("value-" + index).value, table.encoding);
      } catch (problem) {
        throw {message: say.notEncodable(KEYS[index], problem.character, table.encoding)};
      }
    });
  }

  function handOver(values) {
    values.forEach((bytes, key) => {
      putBytes(bytes);
      strtbl._strtbl_web_set_value(key, bytes.length);
    });
  }

  const tableNameOf = (name) => {
    putBytes(utf8.encode(name));
    strtbl._strtbl_web_table_name(utf8.encode(name).length);
    return fromUtf8.decode(result());
  };

  function editStatus(text, bad) {
    $("edit-status").textContent = text;
    $("edit-status").classList.toggle("bad", !!bad);
  }

  // The values as edited, handed to the binding; false (and said why) when one cannot be.
  function handOverEdits() {
    try {
      handOver(currentValues());
      return true;
    } catch (problem) {
      editStatus(problem.message || say.noMemory, true);
      return false;
    }
  }

  function saveTable() {
    if (!handOverEdits()) return;
    if (strtbl._strtbl_web_make_table() !== DONE) {
      editStatus(messageText(result()), true);
      return;
    }
    const bytes = result();
    const name = tableNameOf(table.name);
    editStatus(say.tableReady(name, bytes.length));
    offer($("edit-download"), $("edit-download-row"), bytes, name, "application/octet-stream");
  }

  function saveSource() {
    if (!handOverEdits()) return;
    const name = utf8.encode(table.name);
    putBytes(name);
    const outcome = strtbl._strtbl_web_make_source(name.length);
    if (outcome !== DONE) {
      $("edit-download-row").hidden = true;
      editStatus(`${say.refused} ${messageText(result())} — ${MEANINGS[outcome]()}`, true);
      return;
    }
    const bytes = result();
    const sourceName = table.name.replace(/\.[^.]*$/, "") + ".txt";
    editStatus(say.sourceReady(sourceName, bytes.length));
    offer($("edit-download"), $("edit-download-row"), bytes, sourceName, "text/plain");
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

  // True when the file is eight records that fill it exactly: read from the
  // lengths alone, without reading the values.
  async function isTable(file) {
    let offset = 0;
    for (let record = 0; record < KEYS.length; ++record) {
      if (offset + 4 > file.size) return false;
      const length = new DataView(await file.slice(offset, offset + 4).arrayBuffer()).getUint32(0);
      offset += 4 + length;
    }
    return offset === file.size;
  }

  async function inspect(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const name = utf8.encode(file.name);
    putBytes(bytes, name);
    const outcome = strtbl._strtbl_web_inspect(bytes.length, name.length);
    if (outcome !== DONE) {
      showFailure(say.notTable, messageText(result()), MEANINGS[outcome]());
      return;
    }
    const values = KEYS.map((key, index) => {
      strtbl._strtbl_web_value(index);
      return result();
    });
    setStatus(say.inspected(file.name));
    showTable(file.name, values);
  }

  // Line and column, both from 1, of the byte at `offset`.
  async function lineAndColumn(file, offset) {
    let line = 1, lineStart = 0, base = 0;
    await chunks(file, offset, (bytes) => {
      for (let i = bytes.indexOf(10); i >= 0; i = bytes.indexOf(10, i + 1)) {
        ++line;
        lineStart = base + i + 1;
      }
      base += bytes.length;
    });
    return [line, offset - lineStart + 1];
  }

  async function convert(file) {
    const name = utf8.encode(file.name);
    putBytes(name);
    let outcome = strtbl._strtbl_web_convert_begin(file.size, name.length);
    if (outcome === DONE) {
      let ranOut = false;
      await chunks(file, file.size, (bytes) => {
        putBytes(bytes);
        const fed = strtbl._strtbl_web_convert_feed(bytes.length);
        ranOut = fed < 0;
        return fed === 0;
      });
      outcome = ranOut ? 5 : strtbl._strtbl_web_convert_finish();
      if (ranOut) {
        showFailure(say.failed, say.noMemory, MEANINGS[5]());
        return;
      }
    }
    if (outcome === DONE) {
      const bytes = result();
      const tableName = tableNameOf(file.name);
      setStatus(say.converted(tableName, bytes.length));
      offer($("download"), $("download-row"), bytes, tableName, "application/octet-stream");
      showTable(tableName, KEYS.map((key, index) => {
        strtbl._strtbl_web_value(index);
        return result();
      }));
      return;
    }
    const message = messageText(result());
    const key = KEYS[strtbl._strtbl_web_fault_key()];
    let where = "";
    const offset = strtbl._strtbl_web_fault_offset();
    if (offset >= 0) where = say.where(...await lineAndColumn(file, offset));
    showFailure(say.failed, message, MEANINGS[outcome](key), where);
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
          await inspect(file);
        } else if (/\.dat$/i.test(file.name)) {
          const name = utf8.encode(file.name);
          putBytes(new Uint8Array(0), name);
          strtbl._strtbl_web_inspect(0, name.length);
          showFailure(say.notTable, messageText(result()), MEANINGS[MALFORMED]());
        } else {
          await convert(file);
        }
      } catch (error) {
        showFailure(say.failed, say.noMemory, String(error && error.message || error));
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
      try {
        table.entries = currentValues().map((bytes) => ({bytes, edited: false}));
      } catch (problem) {
        editStatus(problem.message, true);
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
  // Compiled synchronously (no fetch), the module may come back at once rather than as a promise.
  Promise.resolve(createStrtblModule()).then((module) => {
    strtbl = module;
    setStatus(say.ready);
    document.body.dataset.ready = String(performance.now());
  });
})();
