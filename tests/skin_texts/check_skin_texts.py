#!/usr/bin/env python3
"""Checks the skin's string table and language bundles for completeness and consistency.

    check_skin_texts.py [SKIN_DIR]     (default: the repository's skin/ folder)

The table (multi_language.tsv) must hold every identifier in every language, each translation carrying the
same placeholders ("{name}", printf conversions) and inline formatting tags as the English text; the bundles
(language/downloader_XX.xml) must hold their identifiers in order with the texts of their language's column.
Prints one line per fault and exits 1 when there is any.
"""

import collections
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree

# Column order of the table, with each language's own name (the second header row).
LANGUAGES = [
    ("zh_CN", "简体中文"), ("zh_TW", "繁體中文"), ("en_US", "English"), ("ko_KR", "한국어"),
    ("vi_VN", "Tiếng Việt"), ("th_TH", "ภาษาไทย"), ("in_ID", "Bahasa Indonesia"), ("ja_JP", "日本語"),
    ("ru_RU", "Русский"), ("pt_PT", "Português"), ("es_ES", "Español"), ("ar_IL", "العربية"),
    ("tr_TR", "Türkçe"), ("fr_FR", "Français"), ("de_DE", "Deutsch"), ("it_IT", "Italiano"),
    ("fa_IR", "فارسی"), ("ms_MY", "Bahasa Melayu"), ("uk_UA", "Українська"),
]
CODES = [code for code, _ in LANGUAGES]
ENGLISH = "en_US"

TABLE_IDS = """
Title_wndTitle Label_installing_waiting Label_getversion_info Label_downloading Button_install_now
Button_install_fast Button_start_player MsgBox_error MsgBox_accept_protocol MsgBox_error_path
MsgBox_disk_notEnough Label_choice_path MSGBox_noice MsgBox_exit sure cancel browser Label_path_error
Button_install_define Button_install_back protocol_accept protocol_accept_btn progress_downloading_label
progress_downloading_label2 progress_download_label progress_install_label progress_finish_label
Label_installingapp_waiting homepage error download_error_content go_homePage installing_exit_tip Reject Accept
Yes No accept_protocol titlename installSucess googleDriver_downloadingPage googleDriver_downloadLow
googleDriver_downloadError install_error_tip download_error_tip reDownload download_error_tip2 downloadBybrowser
download_slowtip download_close facebook_tip minimize_tip confirm close_tip progress_preparing_game
format_label_value format_percent
""".split()

BUNDLE_IDS = """
Title_wndTitle Label_installing_waiting Label_getversion_info Label_downloading Button_install_now
Button_install_fast Button_start_player MsgBox_error MsgBox_accept_protocol MsgBox_error_path
MsgBox_disk_notEnough Label_choice_path MSGBox_noice MsgBox_exit sure cancel browser Label_path_error
Button_install_define Button_install_back protocol_accept protocol_accept_btn progress_downloading_label
progress_downloading_label2 progress_download_label progress_install_label progress_finish_label
Label_installingapp_waiting homepage error download_error_content go_homePage installing_exit_tip Reject Accept
Yes No accept_protocol titlename installSucess googleDriver_downloadingPage googleDriver_downloadLow
googleDriver_downloadError install_error_tip download_error_tip reDownload facebook download_error_tip2
downloadBybrowser download_slowtip download_close
""".split()

# Bundle code (the market code of the file name) -> table column.
BUNDLE_COLUMNS = {
    "ar": "ar_IL", "cn": "zh_CN", "de": "de_DE", "en": "en_US", "es": "es_ES", "fa": "fa_IR", "fr": "fr_FR",
    "id": "in_ID", "jp": "ja_JP", "kr": "ko_KR", "pt": "pt_PT", "ru": "ru_RU", "th": "th_TH", "tr": "tr_TR",
    "tw": "zh_TW", "vn": "vi_VN",
}

# The bundles name the community button's text "facebook"; the table keys it by the tooltip that shows it.
BUNDLE_TABLE_ID = {"facebook": "facebook_tip"}

# English texts that other code and its tests rely on word for word.
FIXED_ENGLISH = {
    "Title_wndTitle": "Nimbaro Installer",
    "Label_downloading": "Downloading...",
    "Button_install_now": "Install",
    "MsgBox_error": "Error",
    "MsgBox_accept_protocol": "Please accept protocol",
    "MsgBox_error_path": "Error file path",
    "MsgBox_disk_notEnough": "Disk space not enough",
    "MSGBox_noice": "Prompt",
    "MsgBox_exit": "Do you want to stop the installation?",
    "progress_downloading_label2": "Downloading {name}",
    "download_error_tip2": "Failed to download simulator kernel. Download it with your browser?",
    "downloadBybrowser": "Download by browser",
    "download_slowtip": "Slow download? Download faster with browser",
    "download_close": "Close",
}

# Where a language really uses the English word, a translation equal to the English text is no oversight.
SAME_AS_ENGLISH = {
    "sure": {"in_ID", "ja_JP", "pt_PT", "fr_FR", "de_DE", "it_IT", "ms_MY"},
    "MsgBox_error": {"es_ES"},
    "error": {"es_ES"},
    "No": {"es_ES", "it_IT"},
    "progress_download_label": {"de_DE", "it_IT"},
    "confirm": {"in_ID", "ja_JP", "pt_PT", "fr_FR", "de_DE", "it_IT", "ms_MY"},
    # Most languages write "label: value" and "45%" as English does.
    "format_label_value": set(CODES) - {"zh_CN", "zh_TW", "ja_JP", "fr_FR"},
    "format_percent": set(CODES) - {"tr_TR", "fr_FR", "de_DE"},
}

# Forms a language's texts must not use: German software addresses the user as "Sie", and French keeps its
# high punctuation on the line with a no-break space (a plain one lets "?" wrap onto a line of its own).
FORBIDDEN = {
    "de_DE": [(re.compile(r"\b(du|dich|dir|dein\w*|wähle|prüfe|probier|versuch)\b|\bbitte \w+e\b", re.IGNORECASE),
               "addresses the user as du, not Sie")],
    "fr_FR": [(re.compile(r" [?!;:]"), "a plain space before high punctuation (use U+202F, or U+00A0 before ':')")],
}

# The loader keeps at most this many UTF-16 code units of a cell.
MAX_CELL_UNITS = 512

# Named placeholders the code fills ("{name}"), and printf conversions, as the code would see them if it ever
# formatted a text ("%%" included).
PLACEHOLDER = re.compile(r"\{[a-z]+\}|%(?:\d+\$)?[-+ #0]*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|z|j|t)?[diouxXeEfFgGaAcsSpn%]")
# Inline tags of formatted labels: "<" or "{", an optional "/", one lower-case letter, then a blank or the end of
# the tag; the tag runs to the next ">" or "}".
TAG = re.compile(r"[<{](/?)([a-z])(?=[ >}])([^>}]*)[>}]")
# Tags that open a scope a later closing tag ends ("i" with an image description is an inline image instead).
SCOPED_TAGS = set("abcfiprsu")


def utf16_units(text):
    return len(text.encode("utf-16-le")) // 2


def placeholders(text):
    return sorted(PLACEHOLDER.findall(text))


def tags(text):
    """The text's tags as comparable tuples (closing, letter, argument), in text order."""
    return [(bool(m.group(1)), m.group(2), m.group(3).strip()) for m in TAG.finditer(text)]


def tag_nesting_fault(text):
    open_tags = []
    for closing, letter, argument in tags(text):
        if not closing:
            if letter in SCOPED_TAGS and not (letter == "i" and "=" in argument):
                open_tags.append(letter)
        elif letter not in open_tags:
            return f"closes <{letter}> before opening it"
        else:
            # A closing tag also ends whatever was opened inside it.
            del open_tags[len(open_tags) - 1 - open_tags[::-1].index(letter):]
    return f"leaves <{open_tags[0]}> open" if open_tags else None


class Faults:
    def __init__(self):
        self.lines = []

    def add(self, where, what):
        self.lines.append(f"{where}: {what}")


def read_table(path, faults):
    """Returns {identifier: {language: text}}; faults in the file's form are recorded as found."""
    where = path.name
    try:
        data = path.read_bytes()
    except OSError as error:
        faults.add(where, f"cannot be read ({error.strerror})")
        return {}
    if data.startswith(b"\xef\xbb\xbf"):
        faults.add(where, "starts with a byte-order mark")
        data = data[3:]
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        faults.add(where, f"is not UTF-8 (byte {error.start})")
        return {}
    if re.search(r"\r(?!\n)|(?<!\r)\n", text):
        faults.add(where, "has a line not ended by CR LF")
    lines = re.split(r"\r\n|\r|\n", text)
    if lines and lines[-1] == "":
        lines.pop()

    expected_header = [
        ["Code", "language_code"] + CODES,
        ["Language", "language_name"] + [name for _, name in LANGUAGES],
    ]
    for number, expected in enumerate(expected_header, start=1):
        got = lines[number - 1].split("\t") if len(lines) >= number else []
        if got != expected:
            faults.add(f"{where}:{number}", f"header row is {got!r}, expected {expected!r}")

    table = {}
    order = []
    for number, line in enumerate(lines[2:], start=3):
        at = f"{where}:{number}"
        if not line:
            faults.add(at, "empty line")
            continue
        cells = line.split("\t")
        if len(cells) != 2 + len(CODES):
            faults.add(at, f"has {len(cells)} cells, expected {2 + len(CODES)}")
            continue
        kind, identifier, texts = cells[0], cells[1], cells[2:]
        if kind != "Label":
            faults.add(at, f"row kind {kind!r}, expected 'Label'")
        if identifier in table:
            faults.add(at, f"identifier {identifier} appears twice")
            continue
        table[identifier] = dict(zip(CODES, texts))
        order.append(identifier)

    for identifier in TABLE_IDS:
        if identifier not in table:
            faults.add(where, f"missing identifier {identifier}")
    for identifier in order:
        if identifier not in TABLE_IDS:
            faults.add(where, f"unknown identifier {identifier}")
    known = [identifier for identifier in order if identifier in TABLE_IDS]
    if known != [identifier for identifier in TABLE_IDS if identifier in table]:
        faults.add(where, "identifiers are not in the expected order")
    return table


def check_translations(table, faults):
    for identifier, texts in table.items():
        english = texts[ENGLISH]
        if identifier in FIXED_ENGLISH and english != FIXED_ENGLISH[identifier]:
            faults.add(f"{identifier} [{ENGLISH}]", f"English text {english!r} must stay {FIXED_ENGLISH[identifier]!r}")
        nesting = tag_nesting_fault(english)
        if nesting:
            faults.add(f"{identifier} [{ENGLISH}]", f"tags: {nesting}")
        for code, text in texts.items():
            at = f"{identifier} [{code}]"
            if not text.strip():
                faults.add(at, "empty text")
                continue
            if text != text.strip():
                faults.add(at, "leading or trailing blanks")
            if utf16_units(text) > MAX_CELL_UNITS:
                faults.add(at, f"longer than {MAX_CELL_UNITS} UTF-16 units: the loader cuts it")
            for pattern, why in FORBIDDEN.get(code, ()):
                if pattern.search(text):
                    faults.add(at, why)
            if code == ENGLISH:
                continue
            if text == english and code not in SAME_AS_ENGLISH.get(identifier, ()):
                faults.add(at, f"same as the English text {english!r}: not translated")
            if placeholders(text) != placeholders(english):
                faults.add(at, f"placeholders {placeholders(text)} differ from the English {placeholders(english)}")
            if collections.Counter(tags(text)) != collections.Counter(tags(english)):
                faults.add(at, f"tags {tags(text)} differ from the English {tags(english)}")
            else:
                nesting = tag_nesting_fault(text)
                if nesting:
                    faults.add(at, f"tags: {nesting}")


def check_bundle(path, column, table, faults):
    where = f"language/{path.name}"
    try:
        data = path.read_bytes()
    except OSError:
        faults.add(where, "missing")
        return
    try:
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError as error:
        faults.add(where, f"is not UTF-8 (byte {error.start})")
        return
    if not text.startswith("<?xml"):
        faults.add(where, "does not start with an XML declaration")
    try:
        root = ElementTree.fromstring(data)
    except ElementTree.ParseError as error:
        faults.add(where, f"is not well-formed XML ({error})")
        return
    if root.tag != "StringBundle" or root.get("ver") != "100":
        faults.add(where, f"root is <{root.tag} ver={root.get('ver')!r}>, expected <StringBundle ver='100'>")

    ids = []
    for number, element in enumerate(root):
        identifier = element.get("id", "")
        at = f"{where} String #{number + 1} ({identifier or 'no id'})"
        if element.tag != "String":
            faults.add(at, f"element <{element.tag}>, expected <String>")
            continue
        if len(element):
            faults.add(at, "has child elements")
        ids.append(identifier)
        row = table.get(BUNDLE_TABLE_ID.get(identifier, identifier))
        if row is None:
            continue  # reported below as an unknown or a table fault
        got, expected = element.text or "", row[column]
        if got != expected:
            faults.add(at, f"text {got!r} differs from the table's {column} text {expected!r}")

    for identifier in BUNDLE_IDS:
        if identifier not in ids:
            faults.add(where, f"missing id {identifier}")
    for identifier, count in collections.Counter(ids).items():
        if identifier not in BUNDLE_IDS:
            faults.add(where, f"unknown id {identifier!r}")
        elif count > 1:
            faults.add(where, f"id {identifier} appears {count} times")
    if ids != BUNDLE_IDS and set(ids) == set(BUNDLE_IDS) and len(ids) == len(BUNDLE_IDS):
        faults.add(where, "ids are not in the expected order")


def check(skin_dir):
    """Returns the list of faults found in the skin folder's table and bundles."""
    skin_dir = pathlib.Path(skin_dir)
    faults = Faults()
    table = read_table(skin_dir / "multi_language.tsv", faults)
    check_translations(table, faults)
    language_dir = skin_dir / "language"
    for code, column in sorted(BUNDLE_COLUMNS.items()):
        check_bundle(language_dir / f"downloader_{code}.xml", column, table, faults)
    expected_files = {f"downloader_{code}.xml" for code in BUNDLE_COLUMNS}
    for path in sorted(language_dir.glob("downloader_*.xml")):
        if path.name not in expected_files:
            faults.add(f"language/{path.name}", "a bundle for no known market code")
    return faults.lines


def main(argv):
    skin_dir = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parents[2] / "skin"
    faults = check(skin_dir)
    for line in faults:
        print(line)
    print(f"skin texts in {skin_dir}: {len(TABLE_IDS)} identifiers x {len(CODES)} languages, "
          f"{len(BUNDLE_COLUMNS)} bundles: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
