#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every source file of the tree names its licence in an SPDX line near its top.

    tools/licence_lines.py          names each source file without the line (exit 1)
    tools/licence_lines.py --fix    adds the line where it is missing

Source files: C++, CMake, Python, shell and JavaScript files, and the scripts
with a #! line; the pictures, sounds, word lists and documents carry their
licences in assets/LICENSE and LICENSE instead.
"""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IDENTIFIER = "SPDX-License-Identifier: GPL-3.0-or-later"
SLASHES = (".cpp", ".h", ".c", ".js", ".mjs")
HASHES = (".cmake", ".py", ".sh")
LOOK_AT = 5  # the line goes within the first few lines


def comment_for(path):
    name = os.path.basename(path)
    if name.endswith(SLASHES):
        return "// "
    if name.endswith(HASHES) or name == "CMakeLists.txt":
        return "# "
    with open(path, "rb") as f:
        if f.read(2) == b"#!":
            return "# "
    return None


def tracked_files():
    """The repository's files (committed or new, not ignored); every file outside a git
    checkout, such as an unpacked source tarball."""
    try:
        listed = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                                cwd=ROOT, capture_output=True, check=True).stdout
        names = listed.decode().split("\0")
    except (OSError, subprocess.CalledProcessError):
        names = [os.path.relpath(os.path.join(folder, f), ROOT)
                 for folder, _, files in os.walk(ROOT) for f in files]
    return [f for f in names if f and os.path.isfile(os.path.join(ROOT, f)) and not f.startswith(".git/")]


def skipped(relative):
    # Fuzz seeds are inputs, not code; what a build, a package manager or the CI service
    # brings is not ours to mark.
    return relative.startswith(("tests/fuzz/corpus/", "build", "node_modules/", ".ci/")) or \
        "/node_modules/" in relative


def missing(relative):
    with open(os.path.join(ROOT, relative), encoding="utf-8", errors="replace") as f:
        head = [next(f, "") for _ in range(LOOK_AT)]
    return not any("SPDX-License-Identifier:" in line for line in head)


def add_line(relative, comment):
    path = os.path.join(ROOT, relative)
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    at = 1 if lines and lines[0].startswith("#!") else 0
    lines.insert(at, f"{comment}{IDENTIFIER}\n")
    with open(path, "w", encoding="utf-8") as f:
        f.writelines(lines)


def main():
    fix = "--fix" in sys.argv[1:]
    without = []
    for relative in tracked_files():
        if skipped(relative):
            continue
        comment = comment_for(os.path.join(ROOT, relative))
        if comment and missing(relative):
            if fix:
                add_line(relative, comment)
            else:
                without.append(relative)
    for relative in without:
        print(f"{relative}: no '{IDENTIFIER}' line (tools/licence_lines.py --fix adds it)",
              file=sys.stderr)
    return 1 if without else 0


if __name__ == "__main__":
    sys.exit(main())
