#!/usr/bin/env python3
"""Rewrites the "Buttons and labels, by scene" section of docs/automation.md from the game itself.

    tools/update_automation_doc.py [path/to/pimbo]

It runs `pimbo --list-objects` (which authors every scene without starting it) and keeps the
objects that carry a button action or a label text.
"""
import subprocess
import sys
import tempfile
from pathlib import Path

root = Path(__file__).resolve().parent.parent
binary = sys.argv[1] if len(sys.argv) > 1 else str(root / "build" / "debug" / "pimbo")
with tempfile.TemporaryDirectory() as saves:
    listing = subprocess.run([binary, "--list-objects", "--save-dir", saves], check=True,
                             capture_output=True, text=True).stdout

rows = []
for line in listing.splitlines():
    if line.startswith("scene "):
        rows.append(f"\n### {line[6:]}\n\n| object | button action / label text |\n|---|---|")
        continue
    name, _, rest = line.strip().partition("  ")
    if rest:
        rows.append(f"| `{name}` | {rest.replace('|', '/')} |")

doc_path = root / "docs" / "automation.md"
doc = doc_path.read_text()
marker = "## Buttons and labels, by scene"
doc = doc[: doc.index(marker)] + marker + "\n\nGenerated with `tools/update_automation_doc.py` from `pimbo --list-objects` (which also lists\nevery other named object).\n" + "\n".join(rows) + "\n"
doc_path.write_text(doc)
