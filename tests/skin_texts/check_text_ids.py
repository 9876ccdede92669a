#!/usr/bin/env python3
"""Checks that every text id the program asks for is in the string table.

    check_text_ids.py [ROOT]     (default: the repository)

Ids come from the product's sources (each call of getText, textWithName or GetLanguageString; its id must be
a literal, or a choice between literals, so that no id escapes this list; only the helpers themselves pass
ids through) and from the skin's layouts (every attribute value
"@id"). An id missing from the table would be shown to the user as its own name. Prints one line per fault
and exits 1 when there is any.
"""

import pathlib
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_skin_texts as texts  # noqa: E402

SOURCE_FOLDERS = ["app", "ui", "model", "skinui"]
CALL = re.compile(r"\b(?:getText|textWithName|GetLanguageString)\s*\(")
# The helpers, which take an id and hand it on.
PASS_THROUGH = {"skinui/resources/language_table.cpp", "ui/language_forms.cpp"}
LITERAL = re.compile(r'L?"([A-Za-z0-9_]+)"')
# getText's argument: one literal, or `condition ? "a" : "b"`.
ARGUMENT = re.compile(r'\s*(?:[^()"?;]*\?\s*)?L?"[A-Za-z0-9_]+"\s*(?::\s*L?"[A-Za-z0-9_]+"\s*)?[,)]')
# The helper's own definitions and declarations, which pass an id through.
DEFINITION = re.compile(r"\b(?:getText|textWithName|GetLanguageString)\s*\(\s*(?:const\s+)?std::")
LAYOUT_ID = re.compile(r'="@([A-Za-z0-9_]+)"')


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def source_ids(root, faults):
    ids = {}
    for folder in SOURCE_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            text = path.read_text(encoding="utf-8")
            where = path.relative_to(root)
            for call in CALL.finditer(text):
                if DEFINITION.match(text, call.start()):
                    continue
                argument = ARGUMENT.match(text, call.end())
                at = f"{where}:{line_of(text, call.start())}"
                if not argument:
                    if str(where) not in PASS_THROUGH:
                        faults.add(at, "a text is asked for by an id that is not a literal: pass a literal")
                    continue
                for literal in LITERAL.finditer(argument.group(0)):
                    ids.setdefault(literal.group(1), at)
    return ids


def layout_ids(root):
    ids = {}
    for path in sorted((root / "skin").rglob("*.xml")):
        if path.parent.name == "language":
            continue
        text = path.read_text(encoding="utf-8-sig")
        for match in LAYOUT_ID.finditer(text):
            ids.setdefault(match.group(1), f"{path.relative_to(root)}:{line_of(text, match.start())}")
    return ids


def check(root):
    root = pathlib.Path(root)
    faults = texts.Faults()
    table = texts.read_table(root / "skin" / "multi_language.tsv", texts.Faults())
    asked = layout_ids(root)
    asked.update(source_ids(root, faults))
    for identifier, where in sorted(asked.items(), key=lambda item: item[1]):
        if identifier not in table:
            faults.add(where, f"asks for the text {identifier!r}, which the table does not have")
    return faults.lines, len(asked)


def main(argv):
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    faults, count = check(root)
    for line in faults:
        print(line)
    print(f"text ids asked for by code and layouts: {count}: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
