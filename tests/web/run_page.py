#!/usr/bin/python3
"""The page in a real browser: the end-to-end table's conversion cases, the dump's cases and edits,
an offline load from file:// with no request, and a 64 MiB source in bounded memory.

Run with Debian's python3, which has python3-selenium; chromium runs headless.
"""
import argparse
import json
import os
import shutil
import struct
import sys
import tempfile
import time

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
# The case table is imported from the source tree, which the tests never write into.
sys.dont_write_bytecode = True
import cases as case_table  # noqa: E402
from messages import (CRLF_IN_VALUE, KEYS_IN_EACH_OTHER, MALFORMED_TABLE, MATCHING_QUOTE_MISSING,  # noqa: E402
                      MESSAGE2_IN_MESSAGE1, QUOTE_IN_VALUE, missing, no_quote)
from run_cases import Platform, contents  # noqa: E402

KEYS = [b"Message1", b"Message2"] + [b"Copyright%d" % n for n in range(1, 7)]
SCAN_MESSAGES = {MATCHING_QUOTE_MISSING} | {missing(k.decode()) for k in KEYS} | {no_quote(k.decode()) for k in KEYS}
# strtbl-dump's refusals of a table, which the page makes too.
REFUSALS = [MALFORMED_TABLE, QUOTE_IN_VALUE, CRLF_IN_VALUE, KEYS_IN_EACH_OTHER, MESSAGE2_IN_MESSAGE1]
WAIT_SECONDS = 120
# What converting a source may add to the browser's peak memory, whatever the source's size.
BOUNDED_GROWTH_MIB = 24


def table_of(values):
    return b"".join(struct.pack(">I", len(value)) + value for value in values)


def values_of(table):
    values, offset = [], 0
    for _ in KEYS:
        (length,) = struct.unpack(">I", table[offset:offset + 4])
        values.append(table[offset + 4:offset + 4 + length])
        offset += 4 + length
    assert offset == len(table), "bytes after the eighth record"
    return values


class Page:
    """One browser on the page, with downloads into a folder of their own."""

    def __init__(self, options):
        self.page = os.path.abspath(options.page)
        self.work = os.path.abspath(options.work_dir)
        shutil.rmtree(self.work, ignore_errors=True)
        self.downloads = os.path.join(self.work, "downloads")
        self.files = os.path.join(self.work, "files")
        os.makedirs(self.downloads)
        os.makedirs(self.files)
        self.profile = tempfile.mkdtemp(prefix="strtbl-page-")
        browser = webdriver.ChromeOptions()
        browser.binary_location = options.chromium
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                         "--lang=" + options.language, "--user-data-dir=" + self.profile,
                         "--window-size=1100,1300"):
            browser.add_argument(argument)
        browser.add_experimental_option("prefs", {"download.default_directory": self.downloads,
                                                  "download.prompt_for_download": False,
                                                  "intl.accept_languages": options.language})
        browser.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(options.chromedriver), options=browser)
        self.driver.execute_cdp_cmd("Page.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": self.downloads})
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.count = 0

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def load(self):
        started = time.monotonic()
        self.driver.get("file://" + self.page)
        WebDriverWait(self.driver, WAIT_SECONDS).until(
            lambda driver: driver.execute_script("return document.body.dataset.ready"))
        return time.monotonic() - started

    def element(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def text(self, element_id):
        return self.driver.execute_script(f"return document.getElementById('{element_id}').textContent")

    def visible(self, element_id):
        return not self.driver.execute_script(f"return document.getElementById('{element_id}').closest('[hidden]')")

    def take(self, name, data=None, path=None):
        """Hands a file to the page's input and waits until the page is done with it."""
        if path is None:
            self.count += 1
            folder = os.path.join(self.files, str(self.count))
            os.makedirs(folder)
            path = os.path.join(folder, name)
            with open(path, "wb") as out:
                out.write(data)
        # Emptied first: the same file chosen again would not count as a change.
        self.driver.execute_script("document.body.dataset.state = ''; document.getElementById('file').value = ''")
        self.element("file").send_keys(path)
        WebDriverWait(self.driver, WAIT_SECONDS).until(
            lambda driver: driver.execute_script("return document.body.dataset.state") == "done")

    def clear_downloads(self):
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))

    def download(self, button_id):
        """Clicks a download button once; the name of the file that arrives and its bytes."""
        self.clear_downloads()
        self.element(button_id).click()

        def arrived(driver):
            names = os.listdir(self.downloads)
            done = [name for name in names if not name.endswith((".crdownload", ".tmp"))]
            return done[0] if len(done) == 1 and len(names) == 1 else None
        name = WebDriverWait(self.driver, WAIT_SECONDS).until(arrived)
        with open(os.path.join(self.downloads, name), "rb") as file:
            return name, file.read()

    def refused_download(self, button_id):
        """Clicks a button that must refuse: what the table's status says, or None if a file came."""
        self.clear_downloads()
        self.element(button_id).click()
        time.sleep(0.5)
        return None if os.listdir(self.downloads) else self.text("edit-status")

    def message(self):
        return self.text("message") if self.visible("failure") else None


def message_text(program_bytes):
    """A message as the page shows it: decoded, without the final line feed."""
    return program_bytes.decode("cp932")[:-1]


def conversion_cases():
    """The table's cases that come down to one source's bytes: a table, or a scan's message."""
    platform = Platform("posix", b"/", b"strtbl", b"\n", own_memory=False)
    for case in case_table.convert_cases(platform):
        if "posix" not in case.platforms or len(case.args) != 1:
            continue
        source = case.files.get(case.args[0])
        if not isinstance(source, (bytes, case_table.Fixture)):
            continue  # a directory, a link, a FIFO, a sparse giant: the file system's part
        if case.status == 0 and case.after:
            made = [name for name, value in case.after.items() if case.files.get(name) != value]
            if len(made) == 1 and made[0].endswith(b".DAT"):
                yield case, contents(source), ("table", contents(case.after[made[0]]))
        elif case.status == 1 and case.stdout in SCAN_MESSAGES:
            yield case, contents(source), ("message", message_text(case.stdout))


def check_conversions(page, problems):
    count = 0
    for case, source, (kind, expected) in conversion_cases():
        count += 1
        name = os.path.basename(case.args[0])
        try:
            name = name.decode("utf-8")
        except UnicodeDecodeError:
            name = "source.txt"  # a Shift_JIS name: the file system's part, not the page's
        if len(name.encode("utf-8")) > 200:
            # The longest names: the browser's download needs room for a suffix of its own.
            name = "source.txt"
        page.take(name, source)
        if kind == "table":
            offered, table = page.download("save-table")
            stem = name.rsplit(".", 1)[0] if "." in name.lstrip(".") else name
            if table != expected:
                problems.append(f"{case.name}: the downloaded table differs from the program's")
            if offered != stem + ".DAT":
                problems.append(f"{case.name}: offered as {offered!r}, expected {stem + '.DAT'!r}")
        else:
            shown = page.message()
            if shown != expected:
                problems.append(f"{case.name}: the page showed {shown!r}, the program {expected!r}")
    if count < 10:
        problems.append(f"only {count} conversion cases were found in the table")
    return count


def check_fault_places(page, problems):
    """Beyond the program: the line and column of the key or the quote at fault."""
    rows = [
        ("no quote after Copyright3", b'Message1 "a"\nMessage2 "b"\nCopyright1 "1"\nCopyright2 "2"\n'
         b"  Copyright3\nCopyright4\nCopyright5\nCopyright6\n", "Line 5, column 3"),
        ("Message1's quote unclosed before Message2", b'Message1 = "a\nMessage2 "b"\nCopyright1 "1"\n'
         b'Copyright2 "2"\nCopyright3 "3"\nCopyright4 "4"\nCopyright5 "5"\nCopyright6 "6"\n', "Line 1, column 12"),
        ("the last value unclosed", b'Message1 "a"\nMessage2 "b"\nCopyright1 "1"\nCopyright2 "2"\n'
         b'Copyright3 "3"\nCopyright4 "4"\nCopyright5 "5"\nCopyright6 "6\n', "Line 8, column 12"),
        ("quotes before Message1 are not its quotes", b'Copyright1 "1"\nMessage1 = "a\nMessage2 "b"\n'
         b'Copyright2 "2"\nCopyright3 "3"\nCopyright4 "4"\nCopyright5 "5"\nCopyright6 "6"\n', "Line 2, column 12"),
        ("a missing key has no place", b'Message1 "a"\nMessage2 "b"\n', ""),
    ]
    for name, source, place in rows:
        page.take("place.txt", source)
        shown = page.text("where")
        if not shown.startswith(place) or (not place and shown):
            problems.append(f"{name}: the page placed it at {shown!r}, expected {place!r}")


def check_names_in_messages(page, problems):
    """A file name in a message shows as its own characters, decoded apart from the Shift_JIS around it."""
    name = "翻訳.DAT"
    page.take(name, b"not a table")
    expected = MALFORMED_TABLE.decode("cp932").replace("%s", name)[:-1]
    shown = page.message()
    if shown is None or expected not in shown:
        problems.append(f"a table named {name}: the page said {shown!r}, expected {expected!r}")


def check_tables(page, problems):
    """Inspect, then the dump's source or its refusal, for every case of the dump's table."""
    platform = Platform("posix", b"/", b"strtbl-dump", b"\n", own_memory=False)
    count = 0
    for case in case_table.dump_cases(platform):
        if case.args != [b"t.DAT"] or not isinstance(case.files.get(b"t.DAT"), (bytes, case_table.Fixture)):
            continue
        if case.stdout_on_terminal or case.console is not None:
            continue  # what a terminal shows a person, not the source's bytes
        if case.status != 0 and not any(case.stderr == refusal.replace(b"%s", b"t.DAT") for refusal in REFUSALS):
            continue  # the file system's part: stdout full, a folder, no table
        count += 1
        page.take("t.DAT", contents(case.files[b"t.DAT"]))
        if case.status == 0:
            if not page.visible("table"):
                problems.append(f"{case.name}: the page did not take the table")
                continue
            offered, source = page.download("save-source")
            if source != case.stdout or offered != "t.txt":
                problems.append(f"{case.name}: the page's source {offered!r} {source!r} "
                                f"differs from strtbl-dump's {case.stdout!r}")
        else:
            expected = message_text(case.stderr)
            shown = page.message() if not page.visible("table") else None
            if shown is None:
                shown = page.refused_download("save-source")
                if shown is None:
                    problems.append(f"{case.name}: a source was offered where strtbl-dump refuses")
                    continue
            if expected not in shown:
                problems.append(f"{case.name}: the page said {shown!r}, strtbl-dump {expected!r}")
    return count


def edit(page, index, text):
    area = page.element(f"value-{index}")
    area.clear()
    area.send_keys(text)


def check_edits(page, problems):
    good = contents(case_table.Fixture("good.DAT"))
    old = values_of(good)
    # Untouched, the table comes back byte for byte.
    page.take("good.DAT", good)
    offered, table = page.download("save-table")
    if table != good or offered != "good.DAT":
        problems.append(f"an untouched table came back as {offered!r}, {len(table)} bytes")
    # Edited in Shift_JIS, the value is its Shift_JIS bytes; a byte that is no character
    # survives as \xHH, and the other values stay as they were.
    page.take("good.DAT", good)
    page.element("encoding").find_element(By.CSS_SELECTOR, "input[value=shift_jis]").click()
    edit(page, 0, "新しい値 \\x81\\\\x")
    _, table = page.download("save-table")
    expected = old[:]
    expected[0] = "新しい値 ".encode("cp932") + b"\x81\\x"
    if values_of(table) != expected:
        problems.append(f"a Shift_JIS edit gave {values_of(table)!r}")
    # Edited in UTF-8; a value with bytes that are no UTF-8 shows them and keeps them.
    # A CR, which a text box would turn into a line break, shows as a byte and stays one, and
    # so do an escape, a C1 control and a direction override, as strtbl-dump shows them.
    controls = b"\x1b[1m\xc2\x9b\xe2\x80\xae!\x7f"
    raw = table_of([b"caf\xc3\xa9", b"\xff\xfe", b"a\rb\r\n", controls, b"", b"", b"", b"z"])
    page.take("raw.DAT", raw)
    for index, shown in ((1, "\\xFF\\xFE"), (2, "a\\x0Db\\x0D\n")):
        if page.element(f"value-{index}").get_attribute("value") != shown:
            problems.append(f"value {index} showed as {page.element(f'value-{index}').get_attribute('value')!r}")
    page.element("encoding").find_element(By.CSS_SELECTOR, "input[value=utf-8]").click()
    if page.element("value-3").get_attribute("value") != "\\x1B[1m\\xC2\\x9B\\xE2\\x80\\xAE!\\x7F":
        problems.append(f"value 3 showed in UTF-8 as {page.element('value-3').get_attribute('value')!r}")
    edit(page, 7, "ü")
    edit(page, 2, "a\\x0Db\\x0D\n!")
    _, table = page.download("save-table")
    if values_of(table) != [b"caf\xc3\xa9", b"\xff\xfe", b"a\rb\r\n!", controls, b"", b"", b"", "ü".encode()]:
        problems.append(f"a UTF-8 edit gave {values_of(table)!r}")
    # A character Shift_JIS lacks is refused, not replaced.
    page.take("good.DAT", good)
    page.element("encoding").find_element(By.CSS_SELECTOR, "input[value=shift_jis]").click()
    edit(page, 0, "emoji 😀")
    shown = page.refused_download("save-table")
    if shown != 'Message1: "😀" cannot be written in Shift_JIS.':
        problems.append(f"a character Shift_JIS lacks was not refused by name: {shown!r}")
    # An edit that a source cannot carry makes the dump's refusal.
    page.take("good.DAT", good)
    page.element("encoding").find_element(By.CSS_SELECTOR, "input[value=shift_jis]").click()
    edit(page, 1, 'say "hi"')
    shown = page.refused_download("save-source")
    if shown is None or message_text(QUOTE_IN_VALUE.replace(b"%s", b"good.DAT")) not in shown:
        problems.append(f"a quote in a value was not refused: {shown!r}")


def append_to_value(page, index, text):
    """Types `text` at the end of a value at once, as a paste would: send_keys is too slow for long ones."""
    page.driver.execute_script(
        "const area = document.getElementById(arguments[0]); area.value += arguments[1];"
        "area.dispatchEvent(new Event('input'));", f"value-{index}", text)


def check_long_values(page, problems):
    """A long value shows its start and its size, is edited whole on request, or is replaced
    by a file's bytes; each comes back byte for byte."""
    long_value = b"a" * 200_000 + "日本".encode()
    values = [long_value, b"m2", b"c1", b"c2", b"c3", b"c4", b"c5", b"c6"]
    page.take("long.DAT", table_of(values))
    if page.message() is not None or not page.visible("table"):
        problems.append(f"a table with a 200,000-byte value was not shown: {page.message()!r}")
        return
    area = page.element("value-0")
    shown = area.get_attribute("value")
    if shown != "a" * 4096 + "…" or area.get_attribute("readonly") is None:
        problems.append(f"the long value showed as {len(shown)} characters, read-only: {area.get_attribute('readonly')}")
    if page.text("size-0") != "200,006 bytes; the first 4,096 are shown.":
        problems.append(f"the long value's size line said {page.text('size-0')!r}")
    # Untouched, it comes back as it was.
    _, table = page.download("save-table")
    if values_of(table) != values:
        problems.append("an untouched long value did not come back byte for byte")
    page.element("edit-whole-0").click()
    if page.element("value-0").get_attribute("value") != long_value.decode():
        problems.append("the long value, edited whole, did not show all of it")
    append_to_value(page, 0, "!")
    _, table = page.download("save-table")
    if values_of(table) != [long_value + b"!"] + values[1:]:
        problems.append("the edited long value did not come back as its UTF-8 bytes")
    # Replaced from a file: any bytes, kept as they are.
    replacement = bytes(range(256)) * 4096 + b"\x87\x90"
    path = os.path.join(page.files, "replacement.bin")
    with open(path, "wb") as out:
        out.write(replacement)
    page.element("replace-0").send_keys(path)
    WebDriverWait(page.driver, WAIT_SECONDS).until(lambda driver: "replacement.bin" in page.text("edit-status"))
    _, table = page.download("save-table")
    if values_of(table) != [replacement] + values[1:]:
        problems.append("a value replaced from a file did not come back as the file's bytes")


def check_byte_order_marks(page, problems):
    """A value that starts with a byte-order mark shows it and keeps it when edited."""
    values = [b"\xef\xbb\xbfHello", b"m2", b"c1", b"c2", b"c3", b"c4", b"c5", b"c6"]
    page.take("mark.DAT", table_of(values))
    shown = page.element("value-0").get_attribute("value")
    if shown != "\ufeffHello":
        problems.append(f"a value with a byte-order mark showed as {shown!r}")
    append_to_value(page, 0, "!")
    _, table = page.download("save-table")
    if values_of(table)[0] != b"\xef\xbb\xbfHello!":
        problems.append(f"the edited value came back as {values_of(table)[0]!r}")


def check_shift_jis_forms(page, problems):
    """Edits take the Encoding Standard's Shift_JIS forms, the JIS forms input methods type are
    written as the characters Windows shows and said so, and untouched bytes stay as they are."""
    values = [b"m1", b"\x87\x90", b"c1", b"c2", b"c3", b"c4", b"c5", b"c6"]  # 87 90 decodes as 81 E0 does
    page.take("forms.DAT", table_of(values))
    page.element("encoding").find_element(By.CSS_SELECTOR, "input[value=shift_jis]").click()
    edit(page, 0, "ⅰ−〜¥")
    size = page.text("size-0")
    if "〜" not in size:
        problems.append(f"the size line did not say that 〜 takes the Windows form: {size!r}")
    _, table = page.download("save-table")
    got = values_of(table)
    if got[0] != b"\xfa\x40\x81\x7c\x81\x60\x5c":
        problems.append(f"ⅰ−〜¥ in Shift_JIS came out as {got[0]!r}")
    if got[1] != b"\x87\x90":
        problems.append(f"an untouched value came out as {got[1]!r}")


def check_lone_surrogates(page, problems):
    """In UTF-8, half of a surrogate pair is refused by name, never written as U+FFFD."""
    page.take("good.DAT", contents(case_table.Fixture("good.DAT")))
    page.element("encoding").find_element(By.CSS_SELECTOR, "input[value=utf-8]").click()
    page.driver.execute_script(
        "const area = document.getElementById('value-0'); area.value = 'a\\ud800b';"
        "area.dispatchEvent(new Event('input'));")
    size = page.text("size-0")
    if size != 'Message1: "U+D800" cannot be written in UTF-8.':
        problems.append(f"a lone surrogate was not refused by name: {size!r}")
    shown = page.refused_download("save-table")
    if shown is None or "U+D800" not in shown:
        problems.append(f"a table was offered with a lone surrogate: {shown!r}")


def check_no_requests(page, problems):
    """Only the page itself was loaded, and nothing was refused by its policy."""
    own = "file://" + page.page
    seen = 0
    for entry in page.driver.get_log("performance"):
        if '"Network.requestWillBeSent"' not in entry["message"]:
            continue
        params = json.loads(entry["message"])["message"]["params"]
        if params.get("documentURL") != own:
            continue  # the browser's own pages, before the page was opened
        seen += 1
        url = params["request"]["url"]
        if not (url == own or url.startswith("blob:")):
            problems.append(f"the page requested {url[:100]}")
    if seen == 0:
        problems.append("the browser's log of requests did not show the page itself")
    for entry in page.driver.get_log("browser"):
        if entry["level"] in ("SEVERE", "WARNING"):
            problems.append(f"the browser logged: {entry['message'][:200]}")


def check_labels(page, problems, expected):
    """The page's own words follow the browser's language, and every control has a label."""
    shown = page.text("choose-label")
    if shown != expected:
        problems.append(f"the file input is labelled {shown!r}, expected {expected!r}")
    unlabelled = page.driver.execute_script(
        "return [...document.querySelectorAll('input, button, textarea')].filter(e => !e.closest('[hidden]')"
        " && e.labels !== undefined && !e.labels.length && !e.textContent.trim() && !e.getAttribute('aria-label')).map(e => e.id)")
    if unlabelled:
        problems.append(f"controls without a label: {unlabelled}")


def check_one_button_each(page, problems):
    """After a conversion: one button for the table and one for the source, and nothing else to click."""
    page.take("good.txt", contents(case_table.Fixture("good.txt")))
    shown = page.driver.execute_script(
        "return [...document.querySelectorAll('#result button, #table > .actions button, a[download]')]"
        ".filter(e => !e.closest('[hidden]')).map(e => e.id + ' ' + e.textContent)")
    expected = ["save-table Download good.DAT", "save-source Download the text file good.txt"]
    if shown != expected:
        problems.append(f"after a conversion the page offered {shown!r}, expected {expected!r}")
    check_labels(page, problems, "Choose a text file or a table (.DAT)")
    # A name that is only a leading dot is all stem, as strtbl names it.
    page.take(".DAT", contents(case_table.Fixture("good.DAT")))
    if page.text("save-source") != "Download the text file .DAT.txt":
        problems.append(f"a table named .DAT offered its source as {page.text('save-source')!r}")


def check_utf8_note(page, problems):
    """A source whose texts are UTF-8 converts with a note that most Japanese programs read Shift_JIS."""
    values = ["タイトル", "m2", "c1", "c2", "c3", "c4", "c5", "c6"]
    for encoding, noted in (("utf-8", True), ("cp932", False)):
        source = b"".join(b'%s "%s"\n' % (key, value.encode(encoding)) for key, value in zip(KEYS, values))
        page.take("note.txt", source)
        if page.visible("note") != noted or (noted and "Shift_JIS" not in page.text("note")):
            problems.append(f"a {encoding} source: the note was {page.text('note')!r}, visible {page.visible('note')}")


def check_page_errors_stay_the_pages(page, problems):
    """A file that vanished before the page read it: the page's own words, never the browser's
    error text, and the page takes the next file as ever."""
    path = os.path.join(page.files, "vanished.txt")
    with open(path, "wb") as out:
        out.write(contents(case_table.Fixture("good.txt")))
    page.driver.execute_script(
        "const other = document.createElement('input'); other.type = 'file'; other.id = 'other-file';"
        "document.body.append(other);")
    page.element("other-file").send_keys(path)
    WebDriverWait(page.driver, WAIT_SECONDS).until(
        lambda driver: driver.execute_script("return document.getElementById('other-file').files[0].size") > 0)
    os.remove(path)
    page.driver.execute_script(
        "document.body.dataset.state = ''; const file = document.getElementById('file');"
        "file.files = document.getElementById('other-file').files; file.dispatchEvent(new Event('change'));")
    WebDriverWait(page.driver, WAIT_SECONDS).until(
        lambda driver: driver.execute_script("return document.body.dataset.state") == "done")
    said = page.text("result")
    if "Something went wrong while reading this file" not in said or "Error" in said or "undefined" in said:
        problems.append(f"a file that could not be read: the page said {said!r}")
    page.take("good.txt", contents(case_table.Fixture("good.txt")))
    if not page.visible("table"):
        problems.append(f"after a file that could not be read, the next did not convert: {page.text('status')!r}")


def check_large_table(page, problems, megabytes):
    """A table of `megabytes` MiB is inspected and comes back byte for byte."""
    values = [b"m1", b"m2", bytes(range(256)) * ((megabytes << 20) // 256), b"c2", b"c3", b"c4", b"c5", b"c6"]
    path = os.path.join(page.files, "large.DAT")
    with open(path, "wb") as out:
        out.write(table_of(values))
    page.take("large.DAT", path=path)
    if not page.visible("table") or not page.text("size-2").startswith(f"{len(values[2]):,} bytes"):
        problems.append(f"a {megabytes} MiB table was not shown: {page.text('status')!r} {page.text('size-2')!r}")
        return
    _, table = page.download("save-table")
    if table != table_of(values):
        problems.append(f"a {megabytes} MiB table did not come back byte for byte")
    os.remove(path)


def check_shared_value_source(page, problems, megabytes):
    """Seven keys that share one value of `megabytes` MiB: the table is made with the value held
    once; a source for it, which needs the value eight times over, ends in the page's own words
    or in the source, and the page then takes the next file as ever."""
    big = b"v" * (megabytes << 20)
    path = os.path.join(page.files, "shared.txt")
    with open(path, "wb") as out:
        out.write(b'Message1 "" Message2 ' + b" ".join(KEYS[2:]) + b' "' + big + b'"')
    page.take("shared.txt", path=path)
    os.remove(path)
    if not page.visible("table"):
        problems.append(f"the shared {megabytes} MiB value did not convert: {page.text('result')!r}")
        return
    _, table = page.download("save-table")
    if table != table_of([b"", big, big, big, big, big, big, big]):
        problems.append(f"the table of a shared {megabytes} MiB value differs from the program's")
    del table
    page.clear_downloads()
    page.element("save-source").click()
    WebDriverWait(page.driver, WAIT_SECONDS).until(lambda driver: page.text("edit-status"))
    said = page.text("edit-status")
    made = said == "shared.txt was downloaded."
    print(f"shared {megabytes} MiB value: the source was " + ("made" if made else f"refused: {said!r}"))
    if made:
        WebDriverWait(page.driver, WAIT_SECONDS).until(
            lambda driver: os.listdir(page.downloads) == ["shared.txt"])
    elif "not enough memory" not in said or "Error" in said:
        problems.append(f"a source for the shared value: the page said {said!r}")
    page.take("good.txt", contents(case_table.Fixture("good.txt")))
    _, table = page.download("save-table")
    if table != contents(case_table.Fixture("good.DAT")):
        problems.append("after a source too large for memory, the next file did not convert")


def check_script_holds_no_rules(problems):
    """The page's script asks the binding for the key list: it holds no key name of its own."""
    with open(os.path.join(HERE, "..", "..", "web", "page.js"), encoding="utf-8") as file:
        script = file.read()
    for key in KEYS:
        if key.decode() in script:
            problems.append(f"web/page.js names the key {key.decode()}")


# Pitfall 1: Copyright4's quotes forgotten, so that it takes Copyright5's value without a word.
FORGOTTEN_QUOTES = (b'Message1 "m1"\nMessage2 "m2"\nCopyright1 "c1"\nCopyright2 "c2"\nCopyright3 "c3"\n'
                    b'Copyright4 = font\nCopyright5 = "Licensed for Japan"\nCopyright6 "c6"\n')


# A translator's mistakes: Copyright3's closing quote forgotten; Copyright1 in quotes of other kinds.
FORGOTTEN_CLOSING_QUOTE = (b'Message1 "m1"\nMessage2 "m2"\nCopyright1 "c1"\nCopyright2 "c2"\nCopyright3 "text\n'
                           b'Copyright4 "x"\nCopyright5 "c5"\nCopyright6 "c6"\n')


def other_quotes(value):
    return (b'Message1 "m1"\nMessage2 "m2"\nCopyright1 = ' + value + b'\nCopyright2 "c2"\nCopyright3 "c3"\n'
            b'Copyright4 "c4"\nCopyright5 "c5"\nCopyright6 "c6"\n')


def check_findings(page, problems):
    """strtbl-check's findings, from the same code: in the list at their places and beside the value."""
    taken = ('Warning, line 6, column 1: Copyright4 has no quotes of its own: the next " comes after '
             "Copyright5 (line 7, column 1), so Copyright4 takes Copyright5's value.")
    comment = ["Warning, line 1, column 4: this Message1 in a comment is its first occurrence, which strtbl "
               "takes as Message1's entry; the entry meant is probably at line 2, column 1.",
               'Warning, line 1, column 17: Message2 has no quotes of its own: the next " comes after Message1 '
               "(line 2, column 1), so Message2 takes Message1's value.",
               "Warning, line 1, column 17: this Message2 in a comment is its first occurrence, which strtbl "
               "takes as Message2's entry; the entry meant is probably at line 3, column 1."]
    runs_over = ('Warning, line 5, column 12: the closing " of Copyright3\'s value is probably missing: the value '
                 'runs over the entry of Copyright4, and ends at the " at line 6, column 12.')

    def other_marks(marks):
        return (f'Warning, line 3, column 1: Copyright1 has no quotes of its own: strtbl takes only the ASCII ", '
                f'not {marks}; the next " comes after Copyright2 (line 4, column 1), so Copyright1 takes '
                "Copyright2's value.")
    curly, full_width = other_marks("\u201c or \u201d"), other_marks("\uff02")
    utf16 = ['Note, line 1, column 1: the file is UTF-16 (Notepad\'s "Unicode"), in which strtbl finds no key: '
             "save it as Shift_JIS or UTF-8 instead."]
    # Six wide characters before the key, 18 bytes in UTF-8: column 13, as strtbl-check counts it.
    labelled = taken.replace("line 6, column 1:", "line 6, column 13:")
    rows = [
        # name, source, the list's items, the text beside each value (by key index), the place of a failure
        ("forgotten quotes convert with a warning beside Copyright4", FORGOTTEN_QUOTES, [taken], {5: taken}, None),
        ("a forgotten closing quote, told beside Copyright3", FORGOTTEN_CLOSING_QUOTE, [runs_over], {4: runs_over},
         None),
        ("curly quotes in UTF-8, named", other_quotes("\u201cc1\u201d".encode()), [curly], {2: curly}, None),
        ("curly quotes in Shift_JIS, named", other_quotes(b"\x81\x67c1\x81\x68"), [curly], {2: curly}, None),
        ("full-width quotes in Shift_JIS (FA 57), named", other_quotes(b"\xfa\x57c1\xfa\x57"), [full_width],
         {2: full_width}, None),
        # The missing key has no place of its own: the note at 1:1 says why.
        ("a UTF-16 file: the note at its start, and the failure placed nowhere else",
         FORGOTTEN_QUOTES.decode().encode("utf-16"), utf16, {}, ""),
        ("a UTF-8 label before the key: the column as the line shows",
         FORGOTTEN_QUOTES.replace(b"Copyright4 = font", "著作権表示：Copyright4 = font".encode()),
         [labelled], {5: labelled}, None),
        ("a source that reads as it converts",
         b"".join(key + b' "' + key.lower() + b'"\n' for key in KEYS), [], {}, None),
        ("a key in a comment: strtbl's failure, and why", b"// Message1 and Message2 come first\n"
         b'Message1 "m1"\nMessage2 "m2"\nCopyright1 "c1"\nCopyright2 "c2"\nCopyright3 "c3"\n'
         b'Copyright4 "c4"\nCopyright5 "c5"\nCopyright6 "c6"\n', comment, {}, "Line 1, column 4"),
    ]
    for name, source, listed, beside, place in rows:
        page.take("checked.txt", source)
        shown = page.driver.execute_script(
            "return [...document.querySelectorAll('#findings li')].map(item => item.textContent)")
        if shown != listed or page.visible("checked") != bool(listed):
            problems.append(f"{name}: the page listed {shown!r}, expected {listed!r}")
        if place is not None and not (page.text("where").startswith(place) if place else page.text("where") == ""):
            problems.append(f"{name}: the failure was placed at {page.text('where')!r}, expected {place!r}")
        for index in range(len(KEYS)) if place is None else ():
            expected = beside.get(index, "")
            if page.text(f"findings-{index}") != expected or page.visible(f"findings-{index}") != bool(expected):
                problems.append(f"{name}: beside {KEYS[index].decode()} the page showed "
                                f"{page.text(f'findings-{index}')!r}, expected {expected!r}")


def check_japanese_explanations(page, problems):
    """Under a Japanese browser the explanation beside the program's message is Japanese too."""
    page.take("missing.txt", b'Message1 "a"\nMessage2 "b"\n')
    meaning = page.text("meaning")
    if meaning != "ファイルに Copyright1 の項目がありません。":
        problems.append(f"the Japanese page explained a missing key as {meaning!r}")
    page.take("forgotten.txt", FORGOTTEN_QUOTES)
    expected = ('警告 (6 行 1 列): Copyright4 に自分の " がありません。次の " は Copyright5 (7 行 1 列) の後にあるため、'
                "Copyright4 の値は Copyright5 の値になります。")
    if page.text("findings-5") != expected:
        problems.append(f"the Japanese page said of forgotten quotes {page.text('findings-5')!r}, expected {expected!r}")
    page.take("closing.txt", FORGOTTEN_CLOSING_QUOTE)
    expected = ('警告 (5 行 12 列): Copyright3 の値の閉じる " がおそらく抜けています。値は Copyright4 のエントリを越えて、'
                '6 行 12 列 の " で終わります。')
    if page.text("findings-4") != expected:
        problems.append(f"the Japanese page said of a forgotten closing quote {page.text('findings-4')!r}, "
                        f"expected {expected!r}")


def save_screenshots(page, folder):
    """Each state of the page, at a desktop's width and a phone's."""
    good_txt = contents(case_table.Fixture("good.txt"))
    states = [
        ("ready", None),
        ("converted", ("good.txt", good_txt)),
        ("failed", ("title.txt", b'Copyright1 "1"\nMessage1 = "a\nMessage2 "b"\nCopyright2 "2"\nCopyright3 "3"\n'
                              b'Copyright4 "4"\nCopyright5 "5"\nCopyright6 "6"\n')),
        ("utf-8-note", ("title.txt", "\n".join(f'{key.decode()} "タイトル {n}"' for n, key in enumerate(KEYS))
                        .encode())),
        ("table", ("good.DAT", contents(case_table.Fixture("good.DAT")))),
        ("long-value", ("long.DAT", table_of([b"a" * 100_000, b"m2", b"c1", b"c2", b"c3", b"c4", b"c5", b"c6"]))),
    ]
    os.makedirs(folder, exist_ok=True)
    for width, height, suffix in ((1100, 1300, "desktop"), (390, 1600, "phone")):
        page.driver.set_window_size(width, height)
        for state, file in states:
            if file:
                page.take(*file)
            page.driver.execute_script("window.scrollTo(0, 0)")
            page.driver.save_screenshot(os.path.join(folder, f"page-{state}-{suffix}.png"))


def renderer_peak_kib(profile):
    """The highest peak resident memory of this browser's renderer processes."""
    peak = 0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as file:
                command = file.read()
            if b"--type=renderer" not in command or profile.encode() not in command:
                continue
            with open(f"/proc/{pid}/status") as file:
                for line in file:
                    if line.startswith("VmHWM:"):
                        peak = max(peak, int(line.split()[1]))
        except OSError:
            continue
    return peak


def check_large_source(page, problems, megabytes):
    """A source of `megabytes` MiB, the last key after all of it, converts in bounded memory."""
    good = contents(case_table.Fixture("good.txt"))
    last = good.index(b"Copyright6")
    line = b"Filler text of the middle, read and passed over by the key finder.\n"
    path = os.path.join(page.files, "large.txt")
    with open(path, "wb") as out:
        out.write(good[:last])
        for _ in range((megabytes << 20) // (len(line) * 1024)):
            out.write(line * 1024)
        out.write(good[last:])
    before = renderer_peak_kib(page.profile)
    page.take("large.txt", path=path)
    after = renderer_peak_kib(page.profile)
    offered, table = page.download("save-table")
    if table != contents(case_table.Fixture("good.DAT")):
        problems.append("the large source gave another table")
    growth_mib = (after - before) / 1024
    print(f"large source: {os.path.getsize(path) >> 20} MiB, renderer peak grew by {growth_mib:.1f} MiB")
    # Read whole, the source would take its size twice (the file's bytes, their copy in the
    # module's memory); read a slice at a time into one buffer, memory grows by that buffer, the
    # module's copy of it and the values, whatever the source's size.
    if growth_mib > BOUNDED_GROWTH_MIB:
        problems.append(f"the renderer's peak memory grew by {growth_mib:.1f} MiB for a {megabytes} MiB source")
    os.remove(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--page", required=True)
    parser.add_argument("--chromium", required=True)
    parser.add_argument("--chromedriver", required=True)
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--language", default="en-US")
    parser.add_argument("--large-mib", type=int, default=64)
    parser.add_argument("--large-table-mib", type=int, default=200)
    parser.add_argument("--shared-value-mib", type=int, default=300)
    parser.add_argument("--screenshots", help="only save pictures of each state of the page into this folder")
    options = parser.parse_args()

    page = Page(options)
    problems = []
    check_script_holds_no_rules(problems)
    stage = "loading"
    try:
        seconds = page.load()
        if options.screenshots:
            save_screenshots(page, options.screenshots)
            return 0
        print(f"page ready in {seconds:.2f} s")
        stage = "the conversion cases"
        print(f"{check_conversions(page, problems)} conversion cases")
        stage = "the places of faults"
        check_fault_places(page, problems)
        stage = "the table cases"
        print(f"{check_tables(page, problems)} table cases")
        check_names_in_messages(page, problems)
        stage = "the edits"
        check_edits(page, problems)
        check_long_values(page, problems)
        check_byte_order_marks(page, problems)
        check_shift_jis_forms(page, problems)
        check_lone_surrogates(page, problems)
        check_labels(page, problems, "Choose a text file or a table (.DAT)")
        check_one_button_each(page, problems)
        check_utf8_note(page, problems)
        check_findings(page, problems)
        check_page_errors_stay_the_pages(page, problems)
        stage = "the large source"
        check_large_source(page, problems, options.large_mib)
        stage = "the large table"
        check_large_table(page, problems, options.large_table_mib)
        stage = "the shared value"
        check_shared_value_source(page, problems, options.shared_value_mib)
        check_no_requests(page, problems)
    except TimeoutException:
        problems.append(f"the page did not finish {stage}; it said {page.text('status')!r}")
    finally:
        page.close()
    # A browser whose language is Japanese gets the page in Japanese.
    options.language = "ja"
    japanese = Page(options)
    try:
        japanese.load()
        check_labels(japanese, problems, "テキストファイルまたはテーブル (.DAT) を選択")
        check_japanese_explanations(japanese, problems)
    except TimeoutException as error:
        problems.append(f"the page did not load in Japanese: {error}")
    finally:
        japanese.close()
    for problem in problems:
        print("FAIL", problem)
    print("page: " + ("ok" if not problems else f"{len(problems)} problems"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
