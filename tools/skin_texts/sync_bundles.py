#!/usr/bin/env python3
"""Rewrites the texts of the language bundles from the string table, so that the two never drift apart.

    sync_bundles.py [SKIN_DIR]     (default: the repository's skin/ folder)

The table (multi_language.tsv) is where translations are edited. Each bundle (language/downloader_XX.xml) keeps
its ids, their order and its layout; only the text between <String id="..."> and </String> is replaced with its
language's cell, XML-escaped. tests/skin_texts/check_skin_texts.py checks the result.
"""

import pathlib
import re
import sys
from xml.sax.saxutils import escape

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "skin_texts"))
sys.dont_write_bytecode = True
import check_skin_texts as texts  # noqa: E402

STRING = re.compile(r'(<String id="([^"]+)">)(.*?)(</String>)')


def sync(skin_dir):
    faults = texts.Faults()
    table = texts.read_table(skin_dir / "multi_language.tsv", faults)
    if faults.lines:
        return faults.lines
    changed = []
    for code, column in sorted(texts.BUNDLE_COLUMNS.items()):
        path = skin_dir / "language" / f"downloader_{code}.xml"
        old = path.read_bytes().decode("utf-8-sig")

        def replace(match):
            row = table.get(texts.BUNDLE_TABLE_ID.get(match.group(2), match.group(2)))
            return match.group(0) if row is None else match.group(1) + escape(row[column]) + match.group(4)

        new = STRING.sub(replace, old)
        if new != old:
            path.write_bytes(new.encode("utf-8-sig"))
            changed.append(path.name)
    print("rewritten: " + (", ".join(changed) if changed else "none"))
    return []


if __name__ == "__main__":
    problems = sync(pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "skin")
    for line in problems:
        print(line)
    sys.exit(1 if problems else 0)
