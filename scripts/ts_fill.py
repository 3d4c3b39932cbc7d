#!/usr/bin/env python3
"""Fills English translations in a .ts file from a JSON object {source: translation}.

Usage: scripts/ts_fill.py translations/zm_config_tool_qt_en.ts pairs.json
Prints the sources that still have no finished translation.
"""
import json
import sys
import xml.etree.ElementTree as ET

ts_path, pairs_path = sys.argv[1], sys.argv[2]
pairs = json.load(open(pairs_path, encoding="utf-8"))
tree = ET.parse(ts_path)
missing = []
for msg in tree.getroot().iter("message"):
    src = msg.findtext("source")
    tr = msg.find("translation")
    if src in pairs:
        tr.text = pairs[src]
        tr.attrib.pop("type", None)
    if tr.get("type") == "unfinished" or not (tr.text or ""):
        missing.append(src)
tree.write(ts_path, encoding="utf-8", xml_declaration=True)
for m in missing:
    print("MISSING:", repr(m))
