#!/usr/bin/env python3
"""The node build against the desktop build: every automation script of tests/scripts, played by
both with the same seed, must print the same lines, end with the same status and leave the same
save files, byte for byte.

    python3 tests/web/node_parity.py NATIVE_PIMBO NODE_PIMBO_JS [SCRIPT ...]
"""
import difflib
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


def play(command, script, save_dir):
    run = subprocess.run(command + ["--headless", "--seed", "1", "--save-dir", str(save_dir), "--script", str(script)],
                         cwd=ROOT, capture_output=True, text=True, timeout=600)
    files = {p.relative_to(save_dir).as_posix(): p.read_bytes()
             for p in sorted(Path(save_dir).rglob("*")) if p.is_file()}
    return run.returncode, run.stdout, files


# A script that leaves the clock alone plays from the moment it starts, which differs between two
# runs by however long one took to start: both play it from this moment instead.
FIXED_START = "clock 15-06-2024 10:00:00\n"


def compare(native, node, script):
    """What differs between the two runs of one script, as lines; none when they agree."""
    with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b, tempfile.TemporaryDirectory() as c:
        text = script.read_text()
        if not any(line.startswith("clock ") for line in text.splitlines()):
            script = Path(c) / script.name
            script.write_text(FIXED_START + text)
        status_a, out_a, files_a = play([native], script, Path(a))
        status_b, out_b, files_b = play(["node", "--no-experimental-fetch", node], script, Path(b))
    problems = []
    if status_a != status_b:
        problems.append(f"exit status {status_a} natively, {status_b} in node")
    if out_a != out_b:
        diff = difflib.unified_diff(out_a.splitlines(), out_b.splitlines(), "native", "node", lineterm="", n=1)
        problems += ["output differs:"] + ["    " + line for line in list(diff)[:30]]
    for name in sorted(set(files_a) | set(files_b)):
        if name not in files_b:
            problems.append(f"{name}: saved natively, not in node")
        elif name not in files_a:
            problems.append(f"{name}: saved in node, not natively")
        elif files_a[name] != files_b[name]:
            problems.append(f"{name}: different contents")
    return problems


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    native, node = argv[1], argv[2]
    scripts = [Path(s) for s in argv[3:]] or sorted((ROOT / "tests" / "scripts").glob("*.pimbo"))
    passed = failed = 0
    # Scripts run side by side; their results print in the order of the list.
    with ThreadPoolExecutor(max_workers=max(1, os.cpu_count() or 1)) as pool:
        results = [pool.submit(compare, native, node, script) for script in scripts]
    for script, result in zip(scripts, results):
        problems = result.result()
        if problems:
            failed += 1
            print(f"FAIL {script.name}")
            for p in problems:
                print("  " + p)
        else:
            passed += 1
            print(f"ok   {script.name}")
        sys.stdout.flush()
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
