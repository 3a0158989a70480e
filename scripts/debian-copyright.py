#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Pavonne developers
# SPDX-License-Identifier: MIT

"""The tree's licensing as Debian's machine-readable copyright file, from the same data reuse reads.

    debian-copyright.py [--root DIR] [--output FILE] [--name NAME] [--contact WHO] [--source URL]
        the package's copyright file: a Files: * paragraph for what most files say in their SPDX
        lines, one paragraph for each [[annotations]] table of REUSE.toml, one for any other file
        that says otherwise, and the text of each licence from LICENSES/. A file that names no
        licence or no copyright holder, itself or through REUSE.toml, is reported, and nothing is
        written (status 1).
    debian-copyright.py --reuse-dep5 [--untracked] [--root DIR] [--output FILE]
        REUSE.toml's annotations alone as a .reuse/dep5, for reuse 1.x, which reads no REUSE.toml.
    debian-copyright.py --list [--untracked] [--root DIR]
        the files these are made from, NUL-separated: git's tracked files (with --untracked, also
        those it does not ignore), or without git every file of the tree but build trees and
        what the root .gitignore names.

Python 3.11's standard library only, since the build runs it.
"""

import argparse
import collections
import fnmatch
import os
import re
import subprocess
import sys
import tomllib
from pathlib import Path

DEP5_FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"

# As much of a file as reuse 1.x reads for its lines; later versions read more, but the lines
# stand at the top.
HEADER_BYTES = 4096

# What reuse itself leaves out: the licence texts, its own folder, and these names.
IGNORED_FOLDERS = ("LICENSES/", ".reuse/")
IGNORED_NAMES = re.compile(
    r"^(LICENSE.*|COPYING.*|\.git|\.gitkeep|\.hgtags|.*\.license|.*\.spdx(\..*)?)$")

# REUSE-IgnoreStart
COPYRIGHT_TAG = "SPDX-FileCopyrightText:"
LICENSE_TAG = "SPDX-License-Identifier:"
# REUSE-IgnoreEnd
IGNORE_START = "REUSE-" + "IgnoreStart"
IGNORE_END = "REUSE-" + "IgnoreEnd"
# The ends of the comment styles the tree uses, which may close a tag's line.
COMMENT_ENDS = re.compile(r"\s*(\*/|-->)?\s*$")


class Fault(Exception):
    pass


class Info(collections.namedtuple("Info", "copyrights licences")):
    """What a file is said to be: its copyright lines and licence expressions, sorted tuples."""

    @staticmethod
    def of(copyrights, licences):
        return Info(tuple(sorted(set(copyrights))), tuple(sorted(set(licences))))

    def __bool__(self):
        return bool(self.copyrights or self.licences)

    def licence(self):
        # SPDX writes the operators in capitals, Debian's format in small letters.
        expression = " AND ".join(
            f"({each})" if len(self.licences) > 1 and re.search(r"\s", each) else each
            for each in self.licences
        )
        return re.sub(r"\b(AND|OR|WITH)\b", lambda match: match.group(1).lower(), expression)


def withoutIgnoredBlocks(text):
    """The text less what stands between the ignore markers, as reuse reads it."""
    kept = []
    while IGNORE_START in text:
        before, _, text = text.partition(IGNORE_START)
        kept.append(before)
        _, found, after = text.partition(IGNORE_END)
        text = after if found else ""
    kept.append(text)
    return "".join(kept)


def tagValues(text, tag):
    values = []
    for line in text.splitlines():
        _, found, value = line.partition(tag)
        if found:
            value = COMMENT_ENDS.sub("", value).strip()
            if value:
                values.append(value)
    return values


def headerInfo(root, path):
    """The SPDX lines of a file, or of its .license file beside it."""
    source = root / (path + ".license")
    if not source.is_file():
        source = root / path
    with source.open("rb") as file:
        text = withoutIgnoredBlocks(file.read(HEADER_BYTES).decode("utf-8", errors="replace"))
    return Info.of(tagValues(text, COPYRIGHT_TAG), tagValues(text, LICENSE_TAG))


def reuseGlob(pattern):
    """REUSE.toml's path glob as a regular expression: * within one folder, ** across folders,
    a backslash before * or itself for the character."""
    parts = []
    index = 0
    while index < len(pattern):
        char = pattern[index]
        if char == "\\" and index + 1 < len(pattern) and pattern[index + 1] in "*\\":
            parts.append(re.escape(pattern[index + 1]))
            index += 2
        elif pattern.startswith("**", index):
            parts.append(".*")
            index += 2
            # "**/" also matches no folder at all.
            if pattern.startswith("/", index):
                index += 1
        elif char == "*":
            parts.append("[^/]*")
            index += 1
        else:
            parts.append(re.escape(char))
            index += 1
    return re.compile("".join(parts) + r"\Z")


def dep5Glob(pattern):
    """Debian's Files: pattern for a REUSE.toml one. Debian's * matches across folders too, so
    the translation may match more files; the caller checks."""
    out = []
    index = 0
    while index < len(pattern):
        char = pattern[index]
        if char == "\\" and index + 1 < len(pattern) and pattern[index + 1] in "*\\":
            out.append("\\" + pattern[index + 1])
            index += 2
        elif char == "*":
            out.append("*")
            index += 2 if pattern.startswith("**", index) else 1
        elif char == "?":
            out.append("\\?")
            index += 1
        else:
            out.append(char)
            index += 1
    return "".join(out)


def dep5Path(path):
    """One file as a Files: pattern that matches it alone."""
    return re.sub(r"([\\*?])", r"\\\1", path)


def dep5Matches(pattern, path):
    parts = []
    index = 0
    while index < len(pattern):
        char = pattern[index]
        if char == "\\" and index + 1 < len(pattern):
            parts.append(re.escape(pattern[index + 1]))
            index += 2
            continue
        parts.append({"*": ".*", "?": "."}.get(char, re.escape(char)))
        index += 1
    return re.fullmatch("".join(parts), path) is not None


class Annotation:
    KEYS = {"path", "precedence", "SPDX-FileCopyrightText", "SPDX-License-Identifier"}

    def __init__(self, table, number):
        where = f"REUSE.toml, annotation {number}"
        unknown = set(table) - self.KEYS
        if unknown:
            raise Fault(f"{where}: unknown keys {', '.join(sorted(unknown))}")
        self.paths = self.strings(table, "path", where)
        if not self.paths:
            raise Fault(f"{where}: no path")
        self.precedence = table.get("precedence", "closest")
        if self.precedence not in ("closest", "aggregate", "override"):
            raise Fault(f"{where}: precedence {self.precedence!r} is not closest, aggregate "
                        "or override")
        self.info = Info.of(
            self.strings(table, "SPDX-FileCopyrightText", where),
            self.strings(table, "SPDX-License-Identifier", where),
        )
        self.regexes = [reuseGlob(path) for path in self.paths]

    @staticmethod
    def strings(table, key, where):
        value = table.get(key, [])
        values = [value] if isinstance(value, str) else value
        if not isinstance(values, list) or not all(isinstance(each, str) for each in values):
            raise Fault(f"{where}: {key} must be a string or a list of strings")
        return values

    def matches(self, path):
        return any(regex.match(path) for regex in self.regexes)

    def dep5Patterns(self, files):
        """The Files: patterns that cover what this annotation covers of FILES, no more: a
        pattern whose Debian reading would take in other files is written out file by file."""
        patterns = []
        for path, regex in zip(self.paths, self.regexes):
            pattern = dep5Glob(path)
            wanted = {each for each in files if regex.match(each)}
            if any(dep5Matches(pattern, each) != (each in wanted) for each in files):
                patterns += [dep5Path(each) for each in sorted(wanted)]
            else:
                patterns.append(pattern)
        for pattern in patterns:
            if re.search(r"\s", pattern):
                raise Fault(f"REUSE.toml: {pattern!r} has a space, which Debian's format "
                            "cannot hold")
        return patterns


def readAnnotations(root):
    path = root / "REUSE.toml"
    if not path.is_file():
        return []
    try:
        with path.open("rb") as file:
            data = tomllib.load(file)
    except tomllib.TOMLDecodeError as error:
        raise Fault(f"REUSE.toml: {error}") from error
    if data.get("version") != 1:
        raise Fault(f"REUSE.toml: version {data.get('version')!r}, not 1")
    tables = data.get("annotations", [])
    return [Annotation(table, number) for number, table in enumerate(tables, 1)]


def gitFiles(root, untracked):
    command = ["git", "-C", str(root), "ls-files", "-z", "--cached"]
    if untracked:
        command += ["--others", "--exclude-standard"]
    try:
        result = subprocess.run(command, capture_output=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        # No git, or one that will not read this tree (another user's): walked instead.
        return None
    return sorted(set(os.fsdecode(each) for each in result.stdout.split(b"\0") if each))


def walkedFiles(root):
    """Every file of a tree without git, less its build trees and what its .gitignore names in
    the plain forms (a name, a /rooted path, a trailing / for folders)."""
    rules = []
    ignore = root / ".gitignore"
    if ignore.is_file():
        for line in ignore.read_text(encoding="utf-8").splitlines():
            line = line.strip()
            if line and not line.startswith(("#", "!")):
                rules.append((line.rstrip("/"), line.endswith("/"), "/" in line.rstrip("/")))

    def ignored(relative, isFolder):
        for pattern, foldersOnly, rooted in rules:
            if foldersOnly and not isFolder:
                continue
            if rooted and fnmatch.fnmatchcase(relative, pattern.lstrip("/")):
                return True
            if not rooted and fnmatch.fnmatchcase(relative.rsplit("/", 1)[-1], pattern):
                return True
        return False

    files = []
    for folder, folders, names in os.walk(root):
        base = Path(folder).relative_to(root).as_posix()
        prefix = "" if base == "." else base + "/"
        folders[:] = [
            each for each in folders
            if each not in (".git", ".hg")
            and not (Path(folder) / each / "CMakeCache.txt").exists()
            and not ignored(prefix + each, True)
        ]
        files += [prefix + each for each in names if not ignored(prefix + each, False)]
    return sorted(files)


def treeFiles(root, untracked=False):
    files = gitFiles(root, untracked) if (root / ".git").exists() else None
    if files is None:
        files = walkedFiles(root)
    # Files deleted in the work tree but not in git's index, and links, which reuse skips.
    return [each for each in files if (root / each).is_file() and not (root / each).is_symlink()]


def coveredFiles(files):
    return [
        each for each in files
        if not each.startswith(IGNORED_FOLDERS) and not IGNORED_NAMES.match(each.rsplit("/", 1)[-1])
    ]


def effectiveInfo(root, path, annotations):
    """What reuse takes a file to be: its own lines, REUSE.toml's last matching annotation, or
    both, as the annotation's precedence says."""
    own = headerInfo(root, path)
    annotation = next((each for each in reversed(annotations) if each.matches(path)), None)
    if annotation is None or (annotation.precedence == "closest" and own):
        return own
    if annotation.precedence == "override" or not own:
        return annotation.info
    return Info.of(own.copyrights + annotation.info.copyrights,
                   own.licences + annotation.info.licences)


def paragraph(files, info):
    lines = ["Files: " + "\n ".join(files)]
    lines += ["Copyright: " + "\n ".join(info.copyrights)] if info.copyrights else []
    lines += ["License: " + info.licence()] if info.licences else []
    return "\n".join(lines)


def licenceParagraph(root, identifier):
    path = root / "LICENSES" / f"{identifier}.txt"
    if not path.is_file():
        raise Fault(f"LICENSES/{identifier}.txt: missing, and a file names {identifier}")
    text = path.read_text(encoding="utf-8").rstrip("\n")
    body = "\n".join(" " + line.rstrip() if line.strip() else " ." for line in text.split("\n"))
    return f"License: {identifier}\n{body}"


def packageCopyright(root, files, name, contact, source):
    annotations = readAnnotations(root)
    covered = coveredFiles(files)
    infos = {each: effectiveInfo(root, each, annotations) for each in covered}

    faults = []
    for path, info in infos.items():
        missing = [what for what, have in (("licence", info.licences),
                                           ("copyright", info.copyrights)) if not have]
        if missing:
            faults.append(f"{path}: no {' and no '.join(missing)}; give it the two SPDX lines, "
                          "or an entry in REUSE.toml")
    if faults:
        raise Fault("\n".join(faults))
    if not infos:
        raise Fault("no file to describe")

    header = [f"Format: {DEP5_FORMAT}"]
    header += [f"Upstream-Name: {name}"] if name else []
    header += [f"Upstream-Contact: {contact}"] if contact else []
    header += [f"Source: {source}"] if source else []
    paragraphs = ["\n".join(header)]

    # Files: * says what most files say; later paragraphs win, as REUSE.toml's later annotations do.
    common = collections.Counter(infos.values()).most_common(1)[0][0]
    paragraphs.append(paragraph(["*"], common))
    stanzas = [(annotation.dep5Patterns(covered), annotation.info) for annotation in annotations
               if any(annotation.matches(each) for each in covered)]
    paragraphs += [paragraph(patterns, info) for patterns, info in stanzas]

    # Files that Debian's reading of those paragraphs would describe otherwise than they are
    # (their own lines beside an annotation, or lines of another holder or licence), by name.
    otherwise = collections.defaultdict(list)
    for path, info in infos.items():
        described = common
        for patterns, stanzaInfo in stanzas:
            if any(dep5Matches(pattern, path) for pattern in patterns):
                described = stanzaInfo
        if described != info:
            otherwise[info].append(dep5Path(path))
    paragraphs += [paragraph(paths, info) for info, paths in otherwise.items()]

    identifiers = sorted({
        token
        for info in infos.values()
        for expression in info.licences
        for token in re.findall(r"[A-Za-z0-9.+:-]+", expression)
        if token not in ("AND", "OR", "WITH")
    })
    paragraphs += [licenceParagraph(root, identifier) for identifier in identifiers]
    return "\n\n".join(paragraphs) + "\n"


def reuseDep5(root, files, name):
    header = [f"Format: {DEP5_FORMAT}"] + ([f"Upstream-Name: {name}"] if name else [])
    paragraphs = ["\n".join(header)]
    covered = coveredFiles(files)
    for annotation in readAnnotations(root):
        patterns = annotation.dep5Patterns(covered)
        if patterns:
            paragraphs.append(paragraph(patterns, annotation.info))
    return "\n\n".join(paragraphs) + "\n"


def write(text, output):
    if output is None:
        sys.stdout.write(text)
        return
    path = Path(output)
    # Left as it is when nothing changed, so that what depends on it is not made again.
    if path.is_file() and path.read_text(encoding="utf-8") == text:
        return
    path.write_text(text, encoding="utf-8")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=Path(__file__).resolve().parent.parent, type=Path)
    parser.add_argument("--output")
    parser.add_argument("--name")
    parser.add_argument("--contact")
    parser.add_argument("--source")
    what = parser.add_mutually_exclusive_group()
    what.add_argument("--reuse-dep5", action="store_true")
    what.add_argument("--list", action="store_true")
    parser.add_argument("--untracked", action="store_true")
    arguments = parser.parse_args()

    root = arguments.root.resolve()
    try:
        files = treeFiles(root, arguments.untracked)
        if arguments.list:
            sys.stdout.write("".join(each + "\0" for each in files))
        elif arguments.reuse_dep5:
            write(reuseDep5(root, files, arguments.name), arguments.output)
        else:
            text = packageCopyright(root, files, arguments.name, arguments.contact,
                                    arguments.source)
            write(text, arguments.output)
    except Fault as fault:
        for line in str(fault).splitlines():
            print(f"debian-copyright: {line}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
