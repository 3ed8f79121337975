#!/usr/bin/env python3
"""Lists the program's user-interface texts that a shipped language file lacks.

The texts are the literals marked UiText("...") or Tr("...") in src/ (adjacent literals joined, C escapes
decoded); a text holding a line break can have no entry and is left out. The language files are those that
translations/translations.txt lists, read as the program reads them (section "Strings", keys without regard to
case or surrounding blanks). Exits 1 naming each missing text, or a listed file that does not exist.

    check_translations.py SOURCE_FOLDER
"""
import pathlib
import re
import sys

MARKER = re.compile(r'\b(?:UiText|Tr)\(\s*((?:"(?:[^"\\\n]|\\.)*"\s*)+)\)')
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def decode(literal: str) -> str:
    # C string escapes as the compiler reads them (UTF-8 source).
    return literal.encode("utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def program_texts(source: pathlib.Path) -> dict:
    texts = {}
    for path in sorted((source / "src").rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        # Comment lines (which show the markers as examples) are not the program's texts.
        code = "\n".join("" if line.lstrip().startswith("//") else line
                         for line in path.read_text(encoding="utf-8").split("\n"))
        for match in MARKER.finditer(code):
            text = "".join(decode(part) for part in LITERAL.findall(match.group(1)))
            if text and "\n" not in text and "\r" not in text:
                line = code.count("\n", 0, match.start()) + 1
                texts.setdefault(text, f"{path.relative_to(source)}:{line}")
    return texts


def language_keys(path: pathlib.Path) -> set:
    data = path.read_bytes()
    if data.startswith(b"\xff\xfe"):
        text = data[2:].decode("utf-16-le")
    else:
        text = data.decode("utf-8-sig")
    keys, in_strings, seen = set(), False, False
    for raw in text.split("\n"):
        line = raw.strip()
        if not line:
            continue
        if line.startswith("["):
            name = line[1:line.find("]")] if "]" in line else line[1:]
            in_strings = not seen and name.strip().lower() == "strings"
            seen = seen or in_strings
        elif in_strings and "=" in line and line.index("=") > 0:
            key, value = line.split("=", 1)
            if value.strip().strip('"'):
                keys.add(key.strip().casefold())
    return keys


def main() -> int:
    source = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    folder = source / "translations"
    texts = program_texts(source)
    listed = [n for n in (folder / "translations.txt").read_text(encoding="utf-8").splitlines() if n.strip()]
    problems = 0
    for name in listed:
        path = folder / (name + ".clf")
        if not path.is_file():
            print(f"{name}: translations.txt lists it, but {path.name} does not exist")
            problems += 1
            continue
        keys = language_keys(path)
        missing = [t for t in texts if t.strip().casefold() not in keys]
        for text in missing:
            print(f"{name}: no translation of \"{text}\" ({texts[text]})")
        problems += len(missing)
    if problems:
        print(f"{problems} texts lack a translation")
        return 1
    print(f"every one of {len(texts)} texts is translated in {', '.join(listed)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
