#!/usr/bin/env python3
"""Plants one fault per case in a copy of the product's sources and skin and expects check_text_ids to name it."""

import pathlib
import shutil
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.dont_write_bytecode = True
import check_text_ids as checker  # noqa: E402

ROOT = HERE.parents[1]


def edit(path, old, new):
    text = path.read_text(encoding="utf-8")
    assert old in text, (path, old)
    path.write_text(text.replace(old, new, 1), encoding="utf-8")


def drop_row(identifier):
    def change(root):
        path = root / "skin" / "multi_language.tsv"
        lines = path.read_bytes().decode("utf-8").split("\r\n")
        path.write_bytes("\r\n".join(line for line in lines if f"\t{identifier}\t" not in line).encode("utf-8"))
    return change


def append_code(code):
    def change(root):
        with open(root / "ui" / "message_boxes.cpp", "a", encoding="utf-8") as out:
            out.write("\nnamespace msg {\nvoid planted() {\n    " + code + "\n}\n}  // namespace msg\n")
    return change


# (what is planted, how, the words the fault must contain)
CASES = [
    ("the code asks for an id the table lacks", append_code('SkinUI::getText("no_such_text");'),
     "message_boxes.cpp:", "'no_such_text'"),
    ("a layout asks for an id the table lacks",
     lambda r: edit(r / "skin" / "mainframe.xml", 'tooltip="@minimize_tip"', 'tooltip="@minimise_tip"'),
     "skin/mainframe.xml:22", "'minimise_tip'"),
    ("the table loses the error boxes' button", drop_row("confirm"), "ui/message_boxes.cpp:53", "'confirm'"),
    ("the table loses the boxes' close tooltip", drop_row("close_tip"), "xml_messagebox.xml:9", "'close_tip'"),
    ("a name placeholder's text is missing", drop_row("Label_installingapp_waiting"), "main_frame_progress.cpp",
     "'Label_installingapp_waiting'"),
    ("one side of a choice is missing",
     lambda r: edit(r / "ui" / "main_frame.cpp", '"Button_install_now" :', '"Button_install_nwo" :'),
     "ui/main_frame.cpp:", "'Button_install_nwo'"),
    ("an id hidden in a variable", append_code('const char* id = "x"; SkinUI::getText(id);'),
     "message_boxes.cpp:", "not a literal"),
]


class CheckTextIds(unittest.TestCase):
    def test_the_shipped_program_asks_only_for_texts_the_table_has(self):
        faults, count = checker.check(ROOT)
        self.assertEqual(faults, [])
        self.assertGreater(count, 40, "the scan found the ids of code and layouts")

    def test_planted_faults_are_named(self):
        for what, plant, *words in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as temp:
                root = pathlib.Path(temp)
                for folder in checker.SOURCE_FOLDERS + ["skin"]:
                    shutil.copytree(ROOT / folder, root / folder)
                plant(root)
                faults, _ = checker.check(root)
                self.assertTrue(any(all(word in line for word in words) for line in faults),
                                f"no fault with {words} in {faults}")


if __name__ == "__main__":
    unittest.main()
