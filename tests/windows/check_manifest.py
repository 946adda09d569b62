#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The manifest built into brindlewick.exe, as Windows will read it:
    check_manifest.py GAME.exe
Windows takes the process's manifest from resource 1 of type 24 and ignores,
without a word, any setting outside the namespace it belongs to; a game it
thinks unaware of the screen's scale is drawn small and stretched blurry.
Wine treats every program as aware, so this is checked in the file itself.
"""
import subprocess
import sys
import xml.etree.ElementTree as ET

SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
V1 = "{urn:schemas-microsoft-com:asm.v1}"
V3 = "{urn:schemas-microsoft-com:asm.v3}"


def resources(exe, kind):
    listed = subprocess.run(["wrestool", "-l", "-t", str(kind), exe], capture_output=True,
                            text=True, check=True).stdout
    return [line for line in listed.splitlines() if line.strip()]


def problems(exe):
    listed = resources(exe, 24)
    if len(listed) != 1 or "--name=1 " not in listed[0]:
        return [f"one manifest as resource 1 expected, found: {listed}"]
    text = subprocess.run(["wrestool", "-x", "--raw", "-t", "24", "-n", "1", exe], capture_output=True,
                          check=True).stdout
    root = ET.fromstring(text)
    found = []
    if root.tag != V1 + "assembly":
        found.append(f"the root is {root.tag}, not an assembly")
    settings = root.find(f"{V3}application/{V3}windowsSettings")
    if settings is None:
        return found + ["no application/windowsSettings in the v3 namespace"]
    awareness = settings.find(SETTINGS_2016 + "dpiAwareness")
    if awareness is None or awareness.text.replace(" ", "").split(",")[0] != "PerMonitorV2":
        found.append("dpiAwareness (2016 namespace) does not ask for PerMonitorV2 first")
    aware = settings.find(SETTINGS_2005 + "dpiAware")
    if aware is None or aware.text.strip().lower() != "true/pm":
        found.append("dpiAware (2005 namespace, for Windows 8.1) is not true/pm")
    level = root.find(f"{V3}trustInfo/{V3}security/{V3}requestedPrivileges/"
                      f"{V3}requestedExecutionLevel")
    if level is None or level.get("level") != "asInvoker":
        found.append("the game does not run as the player (requestedExecutionLevel asInvoker)")
    return found


def main():
    found = problems(sys.argv[1])
    for problem in found:
        print(f"FAIL: manifest: {problem}", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
