#!/usr/bin/env python3
"""Checks the layering of the engine, the game and the apps against their CMake links.

Every library and executable declared in the CMakeLists.txt files under engine/, game/ and
apps/ (parkour_module, add_library, add_executable, with target_link_libraries and
target_include_directories) is a module. A file belongs to the module that lists it among
its sources; a header belongs to the module of its folder (by the source of the same name
when a folder declares several). A file may include the headers of its own module and of the
modules its module links, directly or through what those pass on PUBLIC, as CMake itself
would let the compiler see them; a header on its module's public include folder only what
the module passes on PUBLIC, since its users include it too. Anything else, an upward include
that would make a cycle included, fails the check, as does a cycle in the links themselves.

The README's table of modules (between the two layer-table markers) is made from the same
declarations: `--write-readme` rewrites it, keeping the descriptions written there, and the
check fails when the table differs from what it would write, or a module has no
description.

Usage: check_layers.py [--root DIR] [--write-readme]; exit status 1 when something fails.
"""

from __future__ import annotations

import argparse
import os
import re
import sys
from dataclasses import dataclass, field
from pathlib import Path

SOURCE_FOLDERS = ("engine", "game", "apps")
CODE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
HEADER_SUFFIXES = (".h", ".hpp")
LINK_KEYWORDS = ("PUBLIC", "PRIVATE", "INTERFACE")
README_BEGIN = "<!-- layer-table:begin (made by tools/check_layers.py --write-readme) -->"
README_END = "<!-- layer-table:end -->"
TABLE_HEADER = ("| Module | Folder | What it holds | May use |", "|---|---|---|---|")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


@dataclass
class Module:
    name: str  # the name used in links: engine::core, game::rooms, parkour_app
    target: str  # the CMake target
    cmake_dir: Path  # relative to the root
    sources: list[Path] = field(default_factory=list)
    include_dirs: list[Path] = field(default_factory=list)
    public: list[str] = field(default_factory=list)
    private: list[str] = field(default_factory=list)
    order: int = 0  # declaration order over the whole tree


class LayerError(Exception):
    """A declaration the check cannot read; the message says where."""


# ---- Reading CMake -----------------------------------------------------------------------


def strip_comments(text: str) -> str:
    lines = []
    for line in text.splitlines():
        out, quoted = [], False
        for ch in line:
            if ch == '"':
                quoted = not quoted
            if ch == "#" and not quoted:
                break
            out.append(ch)
        lines.append("".join(out))
    return "\n".join(lines)


def commands(text: str):
    """Yields (command name, argument list) for every command call of a CMake file."""
    text = strip_comments(text)
    end = 0
    for match in re.finditer(r"\b([A-Za-z_][A-Za-z0-9_]*)\s*\(", text):
        if match.start() < end:
            continue  # inside the arguments of the command before
        depth, at = 1, match.end()
        while at < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[at], 0)
            at += 1
        end = at
        body = text[match.end() : at - 1]
        yield match.group(1).lower(), re.findall(r'"[^"]*"|[^\s"]+', body)


def expand(word: str, root: Path, cmake_dir: Path) -> str:
    word = word.strip('"')
    for variable in ("PROJECT_SOURCE_DIR", "CMAKE_SOURCE_DIR"):
        word = word.replace("${%s}" % variable, str(root))
    for variable in ("CMAKE_CURRENT_SOURCE_DIR", "CMAKE_CURRENT_LIST_DIR"):
        word = word.replace("${%s}" % variable, str(root / cmake_dir))
    return word


def relative_dir(word: str, root: Path, cmake_dir: Path) -> Path:
    path = Path(expand(word, root, cmake_dir))
    if not path.is_absolute():
        path = root / cmake_dir / path
    return Path(os.path.relpath(os.path.normpath(path), root))


def split_links(args: list[str]) -> tuple[list[str], list[str]]:
    public, private, into = [], [], None
    for arg in args:
        if arg in LINK_KEYWORDS:
            into = public if arg in ("PUBLIC", "INTERFACE") else private
        elif into is not None:
            into.append(arg)
        else:
            private.append(arg)  # the plain signature links privately for our purpose
    return public, private


def keyword_values(args: list[str], keyword: str, keywords: tuple[str, ...]) -> list[str]:
    values, taking = [], False
    for arg in args:
        if arg in keywords:
            taking = arg == keyword
        elif taking:
            values.append(arg)
    return values


def cmake_files(root: Path) -> list[Path]:
    """The CMakeLists.txt files of the source folders in the order the build adds them, so
    that modules come in the order of their layers; files the build does not add come last."""
    ordered: list[Path] = []

    def follow(folder: Path):
        cmake_file = folder / "CMakeLists.txt"
        if not cmake_file.is_file() or cmake_file in ordered:
            return
        if folder != root:
            ordered.append(cmake_file)
        for name, args in commands(cmake_file.read_text(encoding="utf-8")):
            if name == "add_subdirectory" and args:
                sub = Path(os.path.normpath(folder / expand(args[0], root, folder.relative_to(root))))
                if folder != root or sub.relative_to(root).parts[0] in SOURCE_FOLDERS:
                    follow(sub)

    follow(root)
    found = sorted(p for folder in SOURCE_FOLDERS for p in (root / folder).rglob("CMakeLists.txt"))
    return ordered + [p for p in found if p not in ordered]


def read_modules(root: Path) -> dict[str, Module]:
    """Every module, by the name links use, aliases included (they map to the same object)."""
    by_target: dict[str, Module] = {}
    aliases: dict[str, str] = {}
    order = 0
    for cmake_file in cmake_files(root):
        cmake_dir = cmake_file.parent.relative_to(root)
        for name, args in commands(cmake_file.read_text(encoding="utf-8")):
            order += 1
            if name == "parkour_module":
                parkour_module(args, root, cmake_dir, by_target, aliases, order)
            elif name in ("add_library", "add_executable") and args:
                add_target(args, root, cmake_dir, by_target, aliases, order)
            elif name == "target_link_libraries" and args:
                module = by_target.get(aliases.get(args[0], args[0]))
                if module:
                    public, private = split_links(args[1:])
                    module.public += public
                    module.private += private
            elif name == "target_include_directories" and args:
                module = by_target.get(aliases.get(args[0], args[0]))
                if module:
                    dirs = [a for a in args[1:] if a not in LINK_KEYWORDS + ("SYSTEM", "BEFORE")]
                    module.include_dirs += [relative_dir(d, root, cmake_dir) for d in dirs]
    modules = dict(by_target)
    for alias, target in aliases.items():
        if target in by_target:
            modules[alias] = by_target[target]
    return modules


def parkour_module(args, root, cmake_dir, by_target, aliases, order):
    keywords = ("NAMESPACE", "INCLUDE", "SOURCES", "PUBLIC", "PRIVATE")
    name = args[0]
    namespace = (keyword_values(args, "NAMESPACE", keywords) or [""])[0]
    if not namespace:
        raise LayerError(f"{cmake_dir}/CMakeLists.txt: parkour_module({name}) has no NAMESPACE")
    target = f"{namespace}_{name}"
    module = Module(f"{namespace}::{name}", target, cmake_dir, order=order)
    module.sources = [cmake_dir / s for s in keyword_values(args, "SOURCES", keywords)]
    module.include_dirs = [
        relative_dir(d, root, cmake_dir) for d in keyword_values(args, "INCLUDE", keywords)
    ]
    module.public = keyword_values(args, "PUBLIC", keywords)
    module.private = keyword_values(args, "PRIVATE", keywords)
    by_target[target] = module
    aliases[module.name] = target


def add_target(args, root, cmake_dir, by_target, aliases, order):
    target = args[0]
    if "ALIAS" in args:
        aliases[target] = args[args.index("ALIAS") + 1]
        return
    if "IMPORTED" in args or "INTERFACE" in args[1:2]:
        return
    flags = ("STATIC", "SHARED", "OBJECT", "MODULE", "WIN32", "MACOSX_BUNDLE", "EXCLUDE_FROM_ALL")
    sources = [cmake_dir / expand(a, root, cmake_dir) for a in args[1:] if a not in flags]
    by_target[target] = Module(target, target, cmake_dir, sources=sources, order=order)


# ---- Who may see whom ----------------------------------------------------------------------


def unique_modules(modules: dict[str, Module]) -> list[Module]:
    """Every module once, in declaration order."""
    seen, result = set(), []
    for module in modules.values():
        if module.target not in seen:
            seen.add(module.target)
            result.append(module)
    return sorted(result, key=lambda m: m.order)


def layer_order(modules: dict[str, Module]) -> list[Module]:
    """Every module after all it links, otherwise in declaration order (links in a cycle,
    which the check reports, keep their declaration order)."""
    waiting, placed, result = unique_modules(modules), set(), []
    while waiting:
        ready = next(
            (m for m in waiting
             if all(link.target in placed for link in ours(m.public + m.private, modules))),
            waiting[0],
        )
        waiting.remove(ready)
        placed.add(ready.target)
        result.append(ready)
    return result


def ours(links: list[str], modules: dict[str, Module]) -> list[Module]:
    return [modules[link] for link in links if link in modules]


def passed_on(module: Module, modules: dict[str, Module], memo: dict[str, set[str]]) -> set[str]:
    """The module and everything it passes on PUBLIC, transitively."""
    if module.target in memo:
        return memo[module.target]
    memo[module.target] = {module.target}  # a cycle stops here; find_cycle reports it
    seen = {module.target}
    for link in ours(module.public, modules):
        seen |= passed_on(link, modules, memo)
    memo[module.target] = seen
    return seen


def visible(module: Module, modules: dict[str, Module], memo: dict[str, set[str]]) -> set[str]:
    seen = {module.target}
    for link in ours(module.public + module.private, modules):
        seen |= passed_on(link, modules, memo)
    return seen


def find_cycle(modules: dict[str, Module]) -> list[str] | None:
    state: dict[str, int] = {}  # 1 on the path, 2 done
    path: list[str] = []

    def visit(module: Module) -> list[str] | None:
        state[module.target] = 1
        path.append(module.name)
        for link in ours(module.public + module.private, modules):
            if state.get(link.target) == 1:
                return path[path.index(link.name) :] + [link.name]
            if link.target not in state:
                found = visit(link)
                if found:
                    return found
        path.pop()
        state[module.target] = 2
        return None

    for module in unique_modules(modules):
        if module.target not in state:
            found = visit(module)
            if found:
                return found
    return None


# ---- Which file belongs to which module ------------------------------------------------------


class Ownership:
    def __init__(self, root: Path, modules: dict[str, Module]):
        self.root = root
        self.all = unique_modules(modules)
        self.by_source = {}
        for module in self.all:
            for source in module.sources:
                self.by_source.setdefault(Path(os.path.normpath(source)), []).append(module)
        self.dirs = {m.cmake_dir for m in self.all}

    def owners(self, file: Path) -> list[Module]:
        if file in self.by_source:
            return self.by_source[file]
        if file.suffix not in HEADER_SUFFIXES:
            return []
        return self.header_owner(file)

    def header_owner(self, header: Path) -> list[Module]:
        cmake_dir = next((p for p in header.parents if p in self.dirs), None)
        if cmake_dir is None:
            return []
        candidates = [m for m in self.all if m.cmake_dir == cmake_dir]
        rules = (
            lambda m: any(s.stem == header.stem for s in m.sources),
            lambda m: m.name.split("::")[-1] == header.stem or m.target == header.stem,
            lambda m: any(s.parent == header.parent for s in m.sources),
            lambda m: m.name.split("::")[-1] == cmake_dir.name,
        )
        for rule in rules:
            if len(candidates) == 1:
                break
            narrowed = [m for m in candidates if rule(m)]
            if narrowed:
                candidates = narrowed
        if len(candidates) > 1:
            names = ", ".join(m.name for m in candidates)
            raise LayerError(
                f"{header}: cannot tell which module owns this header ({names}); name it after "
                "one of their sources or put it in that module's folder"
            )
        return candidates


def code_files(root: Path) -> list[Path]:
    files = []
    for folder in SOURCE_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in CODE_SUFFIXES and path.is_file():
                files.append(path.relative_to(root))
    return files


def resolve(include: str, file: Path, root: Path, include_dirs: list[Path]) -> Path | None:
    for base in [file.parent] + include_dirs:
        candidate = Path(os.path.normpath(base / include))
        if (root / candidate).is_file():
            return candidate
    return None


def includes(root: Path, file: Path):
    text = (root / file).read_text(encoding="utf-8", errors="replace")
    for number, line in enumerate(text.splitlines(), 1):
        match = INCLUDE_LINE.match(line)
        if match:
            yield number, match.group(1)


def is_public_header(file: Path, module: Module) -> bool:
    return file.suffix in HEADER_SUFFIXES and any(
        d in file.parents for d in module.include_dirs
    )


def layer_faults(root: Path, modules: dict[str, Module]) -> list[str]:
    ownership = Ownership(root, modules)
    include_dirs = sorted({d for m in ownership.all for d in m.include_dirs})
    memo: dict[str, set[str]] = {}
    faults = []
    for file in code_files(root):
        for module in ownership.owners(file):
            allowed = visible(module, modules, memo)
            # What a public header includes, everyone who includes it includes too.
            public = is_public_header(file, module) and passed_on(module, modules, memo)
            for number, include in includes(root, file):
                header = resolve(include, file, root, include_dirs)
                if header is None:
                    continue  # a library's header or a generated one
                for owner in ownership.owners(header):
                    where = f'{file}:{number}: includes "{include}" of {owner.name}, which '
                    if owner.target not in allowed:
                        faults.append(
                            where + f"{module.name} does not link (directly or through what "
                            "its links pass on PUBLIC)"
                        )
                    elif public and owner.target not in public:
                        faults.append(
                            where + f"{module.name} links only PRIVATE, so the users of this "
                            "public header would not see it"
                        )
    cycle = find_cycle(modules)
    if cycle:
        faults.append("the links make a cycle: " + " -> ".join(cycle))
    return faults


# ---- The README's table ------------------------------------------------------------------------


def table_cell(text: str) -> str:
    return text.strip().replace("|", "\\|")


def read_descriptions(block: list[str]) -> dict[str, str]:
    descriptions = {}
    for line in block:
        cells = [c.strip() for c in re.split(r"(?<!\\)\|", line.strip())[1:-1]]
        if len(cells) == 4 and cells[0].startswith("`"):
            descriptions[cells[0].strip("`")] = cells[2]
    return descriptions


def uses(module: Module, modules: dict[str, Module]) -> str:
    links = [m.name for m in ours(module.public + module.private, modules)]
    links = sorted(set(links), key=lambda name: (name.startswith("engine::"), modules[name].order))
    return ", ".join(f"`{name}`" for name in links) or "nothing of ours"


def make_table(modules: dict[str, Module], descriptions: dict[str, str]) -> list[str]:
    rows = list(TABLE_HEADER)
    for module in layer_order(modules):
        rows.append(
            f"| `{module.name}` | `{module.cmake_dir}` | "
            f"{table_cell(descriptions.get(module.name, ''))} | {uses(module, modules)} |"
        )
    return rows


def readme_block(lines: list[str]) -> tuple[int, int]:
    try:
        begin = lines.index(README_BEGIN)
        end = lines.index(README_END, begin)
    except ValueError as missing:
        raise LayerError(f"README.md: the layer table's markers are missing ({README_BEGIN})") from missing
    return begin, end


def readme_faults(root: Path, modules: dict[str, Module], write: bool) -> list[str]:
    readme = root / "README.md"
    lines = readme.read_text(encoding="utf-8").splitlines()
    begin, end = readme_block(lines)
    block = lines[begin + 1 : end]
    table = make_table(modules, read_descriptions(block))
    if write and block != table:
        readme.write_text("\n".join(lines[: begin + 1] + table + lines[end:]) + "\n", encoding="utf-8")
        block = table
    faults = []
    if block != table:
        differing = next(
            (f"line {begin + 2 + i}: {have!r}, expected {want!r}"
             for i, (have, want) in enumerate(zip(block + [""] * len(table), table + [""] * len(block)))
             if have != want),
            "",
        )
        faults.append(
            "README.md: the table of modules differs from the CMake declarations ("
            + differing + "); run tools/check_layers.py --write-readme"
        )
    for row in table[2:]:
        if "|  |" in row:
            name = row.split("`")[1]
            faults.append(f"README.md: describe {name} in the table of modules")
    return faults


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parent.parent)
    parser.add_argument("--write-readme", action="store_true", help="rewrite the README's table")
    parser.add_argument("--no-readme", action="store_true", help="check the includes only")
    options = parser.parse_args()
    root = options.root.resolve()
    try:
        modules = read_modules(root)
        faults = layer_faults(root, modules)
        if not options.no_readme:
            faults += readme_faults(root, modules, options.write_readme)
    except (LayerError, OSError) as error:
        print(f"check_layers: {error}", file=sys.stderr)
        return 1
    for fault in faults:
        print(fault, file=sys.stderr)
    count = len(unique_modules(modules))
    if faults:
        print(f"check_layers: {len(faults)} fault(s) over {count} modules", file=sys.stderr)
        return 1
    print(f"check_layers: {count} modules, every include within the links")
    return 0


if __name__ == "__main__":
    sys.exit(main())
