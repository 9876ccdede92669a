#!/usr/bin/env python3
"""Writes the starting seeds of every fuzz target into tests/fuzz/corpus/<name>/ (from the real skin files,
the documents the tests use and hand-written edge cases). run_all.sh merges what the fuzzer finds into the
same folders; re-running this only adds files."""
import hashlib
import os
import sys

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
corpus = os.path.join(root, "tests", "fuzz", "corpus")
skin = os.path.join(root, "skin")


def put(target, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "seed-" + hashlib.sha1(data).hexdigest()[:16])
    if not os.path.exists(path):
        with open(path, "wb") as f:
            f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


# Configuration documents.
for doc in [
    '{"kvr4":{"ver":"4.1","url":"https://h/four","md5":"AA"},"kvr64":{"ver":"64.1","url":"https://h/64","md5":"BB"},'
    '"kvr9":{"ver":"9.1","url":"https://h/nine","md5":"CC","url_spare":"x","sha256":"00ff"},'
    '"kvr":{"ver":"3.1","url":"https://h/three","md5":"DD"}}',
    '{"result":[{"app_download_url":"https://h/a.apk","app_package_name":"com.a","gamename":"A","gameid":"7",'
    '"game_slt_url":"s","resolution":"1","app_icon":"i","app_obb":"o","from_appstore":"1","xapk":"1"},'
    '{"app_download_url":5,"gamename":"G"},[],null],"launch_h":"h","launch_V":"v","title":"T","runapp":"r",'
    '"qqlink":"q","shortcutname":"S","shortcuturl":"u","heapsize":"512","ad":1,"cleanmodel":0,"runappstore":1,'
    '"root":true}',
    '{"kvr64":{"url":5}}', '[1,2,3]', '{"a":"\\u00e9\\ud83d\\ude00\\u0000x"}', '{"ad":2147483648,"root":1}',
    '{"kvr9":{"url":"a\\u0000b"}}', '{"x":1e400,"y":-0,"z":[{},{"":""}]}', '"str"', '{', '',
]:
    put("json_documents", doc)

# Layouts: the skin's own and small hand-written ones.
layouts = [read(os.path.join(skin, n)) for n in ("mainframe.xml", "downloaderbox.xml", "scrollbar.xml")]
small_layouts = [
    '<Window size="300,200" caption="0,0,0,30" roundcorner="4,4"><Font id="0" name="Sans" size="12"/>'
    '<Image name="i" restype="x" mask="#FFFF00FF"/><Default name="Button" value="bkcolor=&quot;#FF000000&quot;"/>'
    '<VerticalLayout bkcolor="#FFFFFFFF"><Label name="l" text="&lt;b&gt;hi" showhtml="true"/>'
    '<Button name="b" normalimage="file=\'close.png\' source=\'0,0,10,10\'"/><Edit name="e" text="x"/>'
    '<HorizontalLayout><Combo name="c"/><Progress value="50"/><RichEdit text="r"/></HorizontalLayout>'
    '<Include source="scrollbar.xml"/><TabLayout selectedid="1"><Control/><Control/></TabLayout>'
    '</VerticalLayout></Window>',
    '<?xml version="1.0" encoding="utf-8"?><!-- c --><Window><Control name="a" pos="1,2,3,4" float="true"/></Window>',
    '<Window><Include source="mainframe.xml" count="2"/></Window>',
    '<Window><VerticalLayout><Option group="g" selected="true"/><Option group="g"/></VerticalLayout></Window>',
    '<a b="&amp;&lt;&gt;&quot;&apos;&x;"><c/>text<d></d></a>',
    '<Window><Button', '<Window a="1" a="2"></Window', '<',
]
for data in layouts + small_layouts:
    put("dialog_builder", data)
    data = data.encode() if isinstance(data, str) else data
    put("markup", b"\x00" + data)  # UTF-8
    put("markup", b"\x01\xff\xfe" + data.decode("utf-8", "replace").encode("utf-16-le"))
    put("markup", b"\x01\xfe\xff" + data.decode("utf-8", "replace").encode("utf-16-be")[:200])
    put("markup", b"\x02\xef\xbb\xbf" + data[:300])

# XML: the language bundles and edge cases of the reader.
bundles = sorted(os.listdir(os.path.join(skin, "language")))
for name in bundles[:3]:
    data = read(os.path.join(skin, "language", name))
    put("language_bundle", data)
    put("xml_reader", data)
for data in [
    '<?xml version="1.0"?><!DOCTYPE s [<!ENTITY a "b">]><StringBundle ver="1"><String id="a">x&#65;&#x1F600;&#0;'
    '&#xD800;&#1114112;&amp;&bad;</String><![CDATA[<x>]]><?pi data?><!-- c --></StringBundle>',
    '<Strings><String id="a">1</String><String id="a">2</String><String>no id</String><String id="e"/></Strings>',
    '<a><b></a></b>', '</x><a/>', '<a/><b/>', '<a b=c d="e\' f=\'g">', '<!-- open', '<![CDATA[', '<a\x00b/>',
    '<StringBundle><String id="x"><b>nested</b></String></StringBundle>',
]:
    put("xml_reader", data)
    put("language_bundle", data)

# Formatted text: two bytes (style bits, width), then the text.
for style, width, text in [
    (0x00, 200, "plain words that wrap around the rectangle"),
    (0x20, 150, "<b>bold</b> <i>italic</i> <u #666666>under</u> <c #FF0000>red</c> {a link}target{/a}"),
    (0x50, 60, "<f 1>big</f> <f Sans 14 bold underline italic>face</f><n><p 5>para</p><x 10><y 30>line"),
    (0x41, 30, "<s>sel</s><v center>mid<v top>top <r><b>raw</b></r> <i file='close.png' source='0,0,8,8'>"),
    (0x82, 255, "\u0645\u0631\u062d\u0628\u0627 abc 123 <a x>\u0644\u064a\u0646\u0643</a>"),
    (0xff, 1, "averyveryverylongwordwithoutanyspace<a b>and a link that wraps</a>"),
    (0x00, 100, "@greeting <a unclosed"), (0x10, 80, "<<b>>{{b}} </b>{/b}<z> < b>"),
]:
    put("formatted_text", bytes([style, width]) + text.encode("utf-8"))

# Image descriptions.
for text in [
    "close.png", "file='close.png' source='0,0,10,10' corner='2,2,2,2' mask='0xffff00ff' fade='128'",
    "file='bg_white.png' dest='0,0,50,50' hole='true' xtiled='true' ytiled='true' hsl='true'",
    "res='1' restype='PNG'", "color='#FF102030' dest='1,1,9,9'", "file='a.png'dest='1,2,3,4'",
    "file='missing.png", "='=' ", "file='scrollbar.bmp' scale9='1,1,1,1' source='-5,-5,99999,99999'",
    "file='close.png' fade='-1' corner='100,100,100,100'",
]:
    put("image_description", text)

# String tables: first byte picks the UI language.
table = read(os.path.join(skin, "multi_language.tsv"))
lines = table.split(b"\n")
put("string_table", b"\x00" + b"\n".join(lines[:12]))
put("string_table", b"\x01" + b"\n".join(lines[:6]))
for data in [
    "Code\tlanguage_code\ten_US\tar_IL\nLanguage\tlanguage_name\tEnglish\tArabic\nhello\tx\tHello\t\u0645\n"
    "hello\tx\tAgain\nshort\n\"q\"\t\"quoted\ttab\"\tz\r\n",
    "Code\tlanguage_code\nLanguage\tlanguage_name\n", "wrong\theader\n", "\ufeffCode\tlanguage_code\ten_US\n",
    "Code\tlanguage_code\ten_US\nLanguage\tlanguage_name\tEnglish\nlong\tx\t" + "w" * 600 + "\n",
]:
    put("string_table", b"\x02" + data.encode("utf-8"))

# Executable path, line break, command line.
for data in [
    "/opt/x/nimbaro9_en_12345_x\nsilent=1|analytics=0",
    "nimbaro64_ens_com.example.game_5678_g1_g2_x.exe\n\"name=Game|package=com.g|apkurl=u\"",
    "Nimbaro4_tw_2500_x\n", "player_zz_42_x", "nimbaro3_fr_12345_g9_x\n=|==|a=b=c| KEY = v |silent=0",
    "a_b_c_d.e_f\n\"\"", "nimbaro9_en_+2147483648_x", "nimbaro9_english_-99999999999_x\npackage=p",
]:
    put("command_line", data)
