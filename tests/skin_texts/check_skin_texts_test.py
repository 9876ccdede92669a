#!/usr/bin/env python3
"""Breaks a copy of the shipped skin texts in one way per case and expects check_skin_texts to name the fault.

A checker that silently stopped looking would still pass on the real files; these cases keep it honest.
"""

import pathlib
import shutil
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.dont_write_bytecode = True  # runs from the source tree
import check_skin_texts as checker  # noqa: E402

SKIN = HERE.parents[1] / "skin"


def edit_cell(skin, identifier, code, new_text):
    path = skin / "multi_language.tsv"
    lines = path.read_bytes().decode("utf-8").split("\r\n")
    column = 2 + checker.CODES.index(code)
    for i, line in enumerate(lines):
        cells = line.split("\t")
        if len(cells) > 1 and cells[1] == identifier:
            cells[column] = new_text
            lines[i] = "\t".join(cells)
            break
    else:
        raise AssertionError(f"no row {identifier}")
    path.write_bytes("\r\n".join(lines).encode("utf-8"))


def cell(skin, identifier, code):
    for line in (skin / "multi_language.tsv").read_bytes().decode("utf-8").split("\r\n"):
        cells = line.split("\t")
        if len(cells) > 1 and cells[1] == identifier:
            return cells[2 + checker.CODES.index(code)]
    raise AssertionError(f"no row {identifier}")


def edit_table(skin, change):
    path = skin / "multi_language.tsv"
    path.write_bytes(change(path.read_bytes().decode("utf-8")).encode("utf-8"))


def edit_bundle(skin, code, change):
    path = skin / "language" / f"downloader_{code}.xml"
    path.write_bytes(change(path.read_bytes().decode("utf-8-sig")).encode("utf-8-sig"))


def drop_row(identifier):
    return lambda text: "\r\n".join(line for line in text.split("\r\n") if f"\t{identifier}\t" not in line)


def duplicate_row(identifier):
    def change(text):
        lines = text.split("\r\n")
        row = next(line for line in lines if f"\t{identifier}\t" in line)
        return "\r\n".join(lines[:-1] + [row, ""])
    return change


def swap(first, second):
    return lambda text: text.replace(first, "\0").replace(second, first).replace("\0", second)


def swap_bundle_lines(first_id, second_id):
    def change(text):
        lines = text.split("\n")
        a = next(i for i, line in enumerate(lines) if f'id="{first_id}"' in line)
        b = next(i for i, line in enumerate(lines) if f'id="{second_id}"' in line)
        lines[a], lines[b] = lines[b], lines[a]
        return "\n".join(lines)
    return change


# (what breaks, how, the words the fault must contain)
CASES = [
    ("an identifier is missing", lambda s: edit_table(s, drop_row("minimize_tip")), "missing identifier minimize_tip"),
    ("an identifier is listed twice", lambda s: edit_table(s, duplicate_row("sure")), "identifier sure appears twice"),
    ("rows are out of order", lambda s: edit_table(s, swap("\tYes\t", "\tNo\t")), "not in the expected order"),
    ("a row lacks a language", lambda s: edit_table(s, lambda t: t.replace("\tСкасувати\r\n", "\r\n", 1)),
     "has 20 cells"),
    ("a language column is empty", lambda s: edit_cell(s, "browser", "de_DE", ""), "browser [de_DE]: empty text"),
    ("a translation is left in English", lambda s: edit_cell(s, "Button_install_back", "fr_FR", "Back"),
     "Button_install_back [fr_FR]: same as the English"),
    ("a translation drops the underline",
     lambda s: edit_cell(s, "protocol_accept_btn", "ru_RU", "пользовательское соглашение"),
     "protocol_accept_btn [ru_RU]: tags"),
    ("a translation turns its tags inside out",
     lambda s: edit_cell(s, "protocol_accept_btn", "ja_JP", "</u>利用規約<u>"),
     "protocol_accept_btn [ja_JP]: tags: closes <u> before opening it"),
    ("a translation gains a placeholder",
     lambda s: edit_cell(s, "MsgBox_exit", "ko_KR", cell(s, "MsgBox_exit", "ko_KR") + " %s"),
     "MsgBox_exit [ko_KR]: placeholders"),
    ("a text is too long for the loader", lambda s: edit_cell(s, "homepage", "th_TH", "ก" * 513),
     "homepage [th_TH]: longer than 512"),
    ("German slips back to du", lambda s: edit_cell(s, "MsgBox_exit", "de_DE", "Möchtest du die Installation abbrechen?"),
     "MsgBox_exit [de_DE]: addresses the user as du"),
    ("German asks informally", lambda s: edit_cell(s, "Label_path_error", "de_DE", "Ungültiger Ordner. Bitte wähle einen anderen."),
     "Label_path_error [de_DE]: addresses the user as du"),
    ("French puts a breakable space before '?'", lambda s: edit_cell(s, "MsgBox_exit", "fr_FR", "Voulez-vous arrêter ?"),
     "MsgBox_exit [fr_FR]: a plain space before high punctuation"),
    ("a quoted English text is reworded", lambda s: edit_cell(s, "MsgBox_exit", "en_US", "Stop installing?"),
     "MsgBox_exit [en_US]: English text"),
    ("the language codes are reordered", lambda s: edit_table(s, swap("\tde_DE", "\tfr_FR")), "multi_language.tsv:1"),
    ("a line ends in a bare LF", lambda s: edit_table(s, lambda t: t.replace("\r\n", "\n", 3)), "not ended by CR LF"),
    ("a bundle is missing", lambda s: (s / "language" / "downloader_vn.xml").unlink(), "downloader_vn.xml: missing"),
    ("a bundle for an unknown market", lambda s: shutil.copy(s / "language" / "downloader_en.xml",
                                                              s / "language" / "downloader_xx.xml"),
     "downloader_xx.xml: a bundle for no known market code"),
    ("a bundle's ids are out of order", lambda s: edit_bundle(s, "tr", swap_bundle_lines("Yes", "No")),
     "downloader_tr.xml: ids are not in the expected order"),
    ("a bundle lacks an id", lambda s: edit_bundle(s, "kr", lambda t: t.replace('id="facebook"', 'id="fb"')),
     "downloader_kr.xml: missing id facebook"),
    ("a bundle's text differs from the table",
     lambda s: edit_bundle(s, "de", lambda t: t.replace(">Durchsuchen<", ">Suchen<")),
     "downloader_de.xml String #17 (browser): text 'Suchen' differs"),
    ("a bundle's community text differs from the table's tooltip",
     lambda s: edit_bundle(s, "en", lambda t: t.replace('"facebook">Join the community<', '"facebook">Facebook<')),
     "downloader_en.xml String #47 (facebook): text 'Facebook' differs"),
    ("a bundle writes markup unescaped", lambda s: edit_bundle(s, "fr", lambda t: t.replace("&lt;u&gt;", "<u>", 1)),
     "downloader_fr.xml: is not well-formed XML"),
    ("a bundle has the wrong root", lambda s: edit_bundle(s, "es", lambda t: t.replace('ver="100"', 'ver="99"')),
     "downloader_es.xml: root is"),
]


def copy_of_skin(folder):
    skin = pathlib.Path(folder) / "skin"
    skin.mkdir()
    shutil.copy(SKIN / "multi_language.tsv", skin)
    shutil.copytree(SKIN / "language", skin / "language")
    return skin


class CheckerFindsFaults(unittest.TestCase):
    def test_an_untouched_copy_passes(self):
        with tempfile.TemporaryDirectory() as folder:
            self.assertEqual(checker.check(copy_of_skin(folder)), [])

    def test_each_fault_is_named(self):
        for what, breaks, expected in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                skin = copy_of_skin(folder)
                breaks(skin)
                faults = checker.check(skin)
                self.assertTrue(any(expected in fault for fault in faults),
                                f"no fault containing {expected!r} in:\n" + "\n".join(faults))


if __name__ == "__main__":
    unittest.main(verbosity=2)
