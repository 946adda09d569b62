#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What README.md, the manual page and docs/automation.md say, checked against the
real binary.

    check_documents.py CHECK BUILD_DIR

CHECK is one of the names in CHECKS below; each prints what is untrue and exits 1.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def read(relative):
    with open(os.path.join(ROOT, relative), encoding="utf-8") as f:
        return f.read()


def binary(build):
    return os.path.join(build, "src", "main", "brindlewick")


def environment():
    return dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                ASAN_OPTIONS="detect_leaks=0", BRIND_LOG="off")


def help_options(build):
    """The options --help lists, from its usage lines and its table."""
    text = subprocess.run([binary(build), "--help"], capture_output=True, text=True, check=True,
                          env=environment()).stdout
    return sorted(set(re.findall(r"--[a-z][a-z-]*", text)))


def unescape_man(text):
    return text.replace("\\-", "-").replace("\\fB", "").replace("\\fR", "").replace("\\fI", "")


def check_help_options(build):
    """Every option of --help is in README's usage block and in the manual page's synopsis and
    its OPTIONS section."""
    options = help_options(build)
    problems = []
    readme = read("README.md")
    usage = re.search(r"build/release/src/main/brindlewick \[--headless\].*?\n\n", readme, re.S)
    if not usage:
        return ["README.md: no usage block starting `build/release/src/main/brindlewick [--headless]`"]
    man = unescape_man(read("packaging/brindlewick.6"))
    synopsis = man[man.index(".SH SYNOPSIS"):man.index(".SH DESCRIPTION")]
    described = man[man.index(".SH OPTIONS"):man.index(".SH FILES")]
    for option in options:
        if option not in usage.group(0):
            problems.append(f"README.md: the usage lacks {option}")
        if option not in synopsis:
            problems.append(f"packaging/brindlewick.6: the synopsis lacks {option}")
        if not re.search(rf"^\.B[IR]? {re.escape(option)}\b", described, re.M):
            problems.append(f"packaging/brindlewick.6: OPTIONS does not describe {option}")
    if len(options) < 10:
        problems.append(f"--help names only {options}: the check reads it wrongly")
    return problems


def check_scene_names(build):
    """README and the manual page name every scene --scene accepts (the binary lists them
    when given one it does not know)."""
    run = subprocess.run([binary(build), "--headless", "--scene", "no-such-scene"],
                         capture_output=True, text=True, env=environment())
    listed = re.search(r"there are: (.*)", run.stderr)
    if not listed:
        return [f"--scene no-such-scene did not list the scenes: {run.stderr.strip()!r}"]
    scenes = re.findall(r"[a-z][a-z0-9_-]*", listed.group(1))
    readme, man = read("README.md"), unescape_man(read("packaging/brindlewick.6"))
    problems = []
    for scene in scenes:
        if not re.search(rf"`{re.escape(scene)}`", readme):
            problems.append(f"README.md does not name the scene `{scene}`")
        if not re.search(rf"\b{re.escape(scene)}\b", man[man.index(".SH OPTIONS"):]):
            problems.append(f"packaging/brindlewick.6 does not name the scene {scene}")
    return problems


def check_word_counts(build):
    """README quotes no count of the word list's words or categories: they change with every
    edit of the list, and a number written by hand goes stale."""
    readme = read("README.md")
    found = re.findall(r"\b[0-9][0-9,.]*\+? (?:categories|words|word categories)\b", readme)
    return [f"README.md quotes \"{f}\"; say it without a count" for f in found]


# A sample line for each command of the guide's table, run in this order in one
# session on a menu; the table's answer column says which members come back.
SAMPLES = [
    ("advance", "advance 7000"),
    ("tap", "tap 683 600"),
    ("touch", "touch began 10 10"),
    ("touch", "touch ended 10 10"),
    ("text", "text abc"),
    ("key", "key tab"),
    ("hover", "hover 10 10"),
    ("suspend", "suspend"),
    ("advance", "advance 1000"),
    ("resume", "resume"),
    ("resize", "resize 1024 768"),
    ("dump", "dump"),
    ("dump PATH", "dump {tmp}/tree.json"),
    ("shot", "shot {tmp}/frame.png"),
    ("raise", None),  # fatal without error reporting: checked on its own below
    ("quit", "quit"),
]


def documented_answers():
    """The Commands table of docs/automation.md: the command's first word -> the members of
    its answer ("dump PATH" has a row of its own)."""
    guide = read("docs/automation.md")
    table = guide[guide.index("## Commands"):guide.index("Coordinates are content units")]
    answers = {}
    for row in re.findall(r"^\| `([^|]+?)` \|.*\| (`\{.*\}`) \|$", table, re.M):
        command, answer = row
        members = set(re.findall(r'"([a-z]+)"', answer))
        for form in [c.strip().strip("`") for c in command.split("`, `")]:
            words = form.split()
            key = "dump PATH" if words[:2] == ["dump", "PATH"] else words[0]
            answers[key] = members
    return answers


def run_session(build, lines, data):
    run = subprocess.run([binary(build), "--driver", "--data-dir", data, "--seed", "1", "--epoch",
                          "1700000000"], input="".join(l + "\n" for l in lines),
                         capture_output=True, text=True, env=environment(), timeout=120)
    return [json.loads(l) for l in run.stdout.splitlines()], run.returncode


def check_automation_table(build):
    """Each command of the guide's table, run against the real binary, answers with the members
    the table gives it; the worked session answers as the guide shows."""
    answers = documented_answers()
    problems = []
    sampled = {name for name, _ in SAMPLES}
    for command in answers:
        if command not in sampled:
            problems.append(f"docs/automation.md documents `{command}`, which this check has no "
                            "sample for: add one to SAMPLES")
    with tempfile.TemporaryDirectory() as tmp:
        runnable = [(name, line.format(tmp=tmp)) for name, line in SAMPLES if line]
        replies, status = run_session(build, [line for _, line in runnable], os.path.join(tmp, "d"))
        if len(replies) != len(runnable):
            return problems + [f"the session answered {len(replies)} of {len(runnable)} commands"]
        for (name, line), reply in zip(runnable, replies):
            if name not in answers:
                problems.append(f"docs/automation.md has no row for `{name}`")
            elif name == "dump":
                if not {"time", "app", "root"} <= set(reply):
                    problems.append(f"`{line}` answered {sorted(reply)}")
            elif set(reply) != answers[name]:
                problems.append(f"`{line}` answered members {sorted(reply)}, the guide says "
                                f"{sorted(answers[name])}")
        suspended = replies[[l for _, l in runnable].index("advance 1000")]
        before = replies[[l for _, l in runnable].index("suspend")]
        if suspended["time"] != before["time"]:
            problems.append("`advance` while suspended let time pass; the guide says it returns "
                            "at once")
        if status != 0:
            problems.append(f"`quit` exited with {status}")

        # raise without error reporting: answers, then the program exits with 1.
        replies, status = run_session(build, ["advance 100", "raise boom", "advance 100"],
                                      os.path.join(tmp, "r"))
        if len(replies) < 2 or set(replies[1]) != answers.get("raise", set()) or status != 1:
            problems.append(f"`raise` answered {replies[1:2]} and exited with {status}; the guide "
                            "says it answers and the program exits with 1")

        problems += check_worked_session(build, tmp)
    return problems


def check_worked_session(build, tmp):
    """The guide's "A session": run as printed (with its data folder), the answers match."""
    guide = read("docs/automation.md")
    block = guide[guide.index("## A session"):guide.index("## From C++")]
    command = re.search(r"\$ printf '([^']*)'", block)
    shown = re.findall(r"^    (\{.*\})$", block, re.M)
    data_option = re.search(r"--data-dir (\S+)", block)
    if not command or not shown:
        return ["docs/automation.md: \"A session\" shows no printf line or no answers"]
    if not data_option:
        return ["docs/automation.md: the sample session has no --data-dir, so it would write "
                "into the player's own data folder"]
    lines = [l.replace("/tmp/", tmp + "/") for l in command.group(1).split("\\n") if l]
    replies, _ = run_session(build, lines, os.path.join(tmp, "session"))
    problems = []
    if len(replies) != len(shown):
        return [f"the worked session gives {len(replies)} answers, the guide shows {len(shown)}"]
    for line, reply, printed in zip(lines, replies, shown):
        expected = json.loads(printed.replace('{...}', '{}').replace(',...', ''))
        for key, value in expected.items():
            if key not in reply:
                problems.append(f"`{line}`: the guide shows {key}, the answer has none")
            elif key == "time" and abs(reply[key] - value) > 1e-6:
                problems.append(f"`{line}`: time {reply[key]}, the guide shows {value}")
            elif key in ("ok", "quit") and reply[key] != value:
                problems.append(f"`{line}`: {key} is {reply[key]}, the guide shows {value}")
        extra = set(reply) - set(expected) - ({"app", "root"} if line == "dump" else set())
        extra.discard("path")
        if extra:
            problems.append(f"`{line}` answers {sorted(extra)} too, which the guide does not show")
    return problems


CHECKS = {
    "help-options": check_help_options,
    "scene-names": check_scene_names,
    "word-counts": check_word_counts,
    "automation-table": check_automation_table,
}


def main():
    name, build = sys.argv[1], os.path.abspath(sys.argv[2])
    problems = CHECKS[name](build)
    for line in problems:
        print(line, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
