#!/usr/bin/env python3
"""Fills English translations in a .ts file from a JSON object {source: translation}.

Usage: scripts/ts_fill.py translations/zm_config_tool_qt_en.ts pairs.json

A source found in the JSON gets its translation and loses the "unfinished" mark. The file is written
back in the form lupdate writes it, so that scripts/update-translations.sh afterwards changes nothing.
Prints the sources that still have no finished translation.
"""
import json
import sys
import xml.etree.ElementTree as ET


def escape(text):
    # The characters lupdate writes as entities, in text and in attribute values alike.
    text = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return text.replace('"', "&quot;").replace("'", "&apos;")


def write_element(out, el):
    attrs = "".join(' %s="%s"' % (k, escape(v)) for k, v in el.attrib.items())
    # Never self-closed: lupdate writes an empty translation as an opening and a closing tag.
    out.append("<%s%s>" % (el.tag, attrs))
    out.append(escape(el.text or ""))
    for child in el:
        write_element(out, child)
    out.append("</%s>" % el.tag)
    out.append(escape(el.tail or ""))


def write_ts(path, root):
    out = ['<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n']
    root.tail = "\n"
    write_element(out, root)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("".join(out))


def main(argv):
    if len(argv) == 2 and argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    ts_path, pairs_path = argv[1], argv[2]
    with open(pairs_path, encoding="utf-8") as f:
        pairs = json.load(f)
    if not isinstance(pairs, dict):
        print("%s: a JSON object {source: translation} is expected" % pairs_path, file=sys.stderr)
        return 2
    root = ET.parse(ts_path).getroot()
    missing = []
    for msg in root.iter("message"):
        src = msg.findtext("source")
        tr = msg.find("translation")
        if tr is None:
            continue
        if src in pairs:
            tr.text = pairs[src]
            tr.attrib.pop("type", None)
        if tr.get("type") == "unfinished" or not (tr.text or ""):
            missing.append(src)
    write_ts(ts_path, root)
    for m in missing:
        print("MISSING:", repr(m))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
