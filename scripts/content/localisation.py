#!/usr/bin/env python3
"""Checks the localisation table data/localisation/Localization.csv:

  - the first row is KEY and the languages; every row has one text per language, none empty;
  - every placeholder of the English text ({0}, {1:n0}, [s], [/s]) appears in each translation as
    often as in English, and a translation adds none, except {0} in the texts the game completes
    with a value (those may place the value themselves, where word order needs it);
  - a translation has as many lines as its English text and no space at either end;
  - with --layout PROGRAM: `PROGRAM ui check` in every language finds no text too wide for its box
    where the English text fits (boxes the English text already overflows are the layout's to mend,
    and are listed in the summary line).

    scripts/content/localisation.py --check           # exit 1 and list every fault
    scripts/content/localisation.py --check FILE.csv  # another table of the same form
    scripts/content/localisation.py --check --layout build/ci/trovanix --jobs 6
"""
import csv
import json
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from collections import Counter
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
TABLE = ROOT / "data" / "localisation" / "Localization.csv"
PLACEHOLDER = re.compile(r"\{\d+(?::[^{}]*)?\}|\[/?s\]")
# Texts the game shows with a value after them ("Round" + " 3"); a translation may hold "{0}" to
# put the value where its language wants it (see withValue in src/core/TextFormat.h).
COMPLETED_WITH_A_VALUE = {
    "ChallengeName2Label", "ChallengeName2LongLabel", "ChallengeHardName1Label", "ChallengeHardName2Label",
    "ChallengeHardName_XmasLetters", "UI_Round", "LevelLabel", "OwnedLabel", "StartsOnLabel", "EndsOnLabel",
}


def faults_of(path):
    faults = []
    try:
        with open(path, encoding="utf-8", newline="") as f:
            rows = list(csv.reader(f))
    except (OSError, UnicodeDecodeError, csv.Error) as e:
        return [f"{path}: cannot be read: {e}"]
    if not rows or not rows[0] or rows[0][0] != "KEY" or len(rows[0]) < 2:
        return [f"{path}: the first row must be KEY followed by the language names"]
    languages = rows[0][1:]
    for number, row in enumerate(rows[1:], start=2):
        if not row:
            continue
        key = row[0]
        where = f"{path.name} row {number} '{key}'"
        if len(row) != len(languages) + 1:
            faults.append(f"{where}: {len(row) - 1} texts for {len(languages)} languages")
            row = row + [""] * (len(languages) + 1 - len(row))
        english = row[1]
        wanted = Counter(PLACEHOLDER.findall(english))
        lines = english.count("\n")
        for language, text in zip(languages, row[1:]):
            if not text.strip():
                faults.append(f"{where}: no {language} text")
                continue
            if text != text.strip():
                faults.append(f"{where}: the {language} text starts or ends with a space")
            have = Counter(PLACEHOLDER.findall(text))
            for token, count in wanted.items():
                if have[token] < count:
                    faults.append(f"{where}: the {language} text lacks {token}")
            for token in have:
                if token not in wanted and not (token == "{0}" and key in COMPLETED_WITH_A_VALUE):
                    faults.append(f"{where}: the {language} text has {token}, which the English text has not")
            if text.count("\n") != lines:
                faults.append(f"{where}: the {language} text has {text.count(chr(10)) + 1} lines, English {lines + 1}")
    return faults


def too_wide(program, language):
    """(aspect, widget) -> detail of every text-too-wide finding of the layout check in a language."""
    run = subprocess.run([program, "ui", "check", "--json", "--language", language], capture_output=True, text=True)
    try:
        report = json.loads(run.stdout)
    except json.JSONDecodeError:
        raise RuntimeError(f"{program} ui check --language {language} gave no report (status {run.returncode}): "
                           f"{run.stderr.strip()[-400:]}")
    found = {}
    for aspect in report["aspects"]:
        for f in aspect["findings"]:
            if f["kind"] == "text-too-wide":
                found.setdefault((aspect["aspect"], f["first"]), f"{f['state']}: {f['detail']}")
    return found


def layout_faults(program, languages, jobs):
    with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        results = dict(zip(languages, pool.map(lambda language: too_wide(program, language), languages)))
    english = results[languages[0]]
    faults = []
    for language in languages[1:]:
        for (aspect, widget), detail in sorted(results[language].items()):
            if (aspect, widget) not in english:
                faults.append(f"{language} in {aspect}: {widget} is too narrow for its text ({detail})")
    return faults, english


def main(argv):
    args = argv[1:]
    layout, jobs = None, 1
    for option in ("--layout", "--jobs"):
        if option in args:
            at = args.index(option)
            if at + 1 >= len(args):
                print(f"{option} needs a value")
                return 2
            if option == "--layout":
                layout = args[at + 1]
            else:
                jobs = int(args[at + 1])
            del args[at:at + 2]
    if "--check" not in args:
        print(__doc__.strip())
        return 2
    args.remove("--check")
    if len(args) > 1:
        print(__doc__.strip())
        return 2
    path = Path(args[0]) if args else TABLE
    faults = faults_of(path)
    english_overflows = {}
    if layout and not faults:
        with open(path, encoding="utf-8", newline="") as f:
            languages = next(csv.reader(f))[1:]
        more, english_overflows = layout_faults(layout, languages, jobs)
        faults += more
    for fault in faults:
        print(fault)
    if faults:
        print(f"localisation: {len(faults)} faults in {path}")
        return 1
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.reader(f))
    print(f"localisation: {len(rows) - 1} keys, each with a text in all {len(rows[0]) - 1} languages")
    if layout:
        widgets = sorted({w for _, w in english_overflows})
        print(f"localisation: every language's texts fit where the English ones do; {len(widgets)} boxes are too "
              f"narrow in English already: " + ", ".join(widgets))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
