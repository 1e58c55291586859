#!/usr/bin/env python3
"""Makes every generated content file: runs each generator of tools/ in order.

Usage:
    tools/build_content.py                 rewrites the project's content/
    tools/build_content.py --out DIR       copies content/ to DIR (new or empty) and
                                           rewrites the copy, leaving content/ alone
    tools/build_content.py --check [--work DIR]
                                           builds a copy in a new folder under DIR (default:
                                           the system's temporary folder) and compares it with
                                           content/, byte for byte, then runs each scene
                                           generator again on its own, which must change
                                           nothing; exits 1 naming each file that differs
                                           (the copy is then kept to look at)

The world scenes are built from nothing: each generator writes only the roots it owns (see
tools/content_files.py), so a root no generator makes does not survive a build. The
hand-written files are listed in engine/content/FORMAT.md ("Where the content comes from").
"""
import argparse
import pathlib
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # the check must not leave files in the source tree

import content_files  # noqa: E402
import make_booster_icons  # noqa: E402
import make_courses  # noqa: E402
import make_icons  # noqa: E402
import make_sounds  # noqa: E402
import place_bots  # noqa: E402
import place_finish  # noqa: E402
import place_guards  # noqa: E402
import place_mechanics  # noqa: E402

# In order: the courses first (the level the others stand on), then what is placed on them.
GENERATORS = [
    ("courses", make_courses.main),
    ("mechanics", place_mechanics.main),
    ("bots", place_bots.main),
    ("guards and boss", place_guards.main),
    ("finish lines", place_finish.main),
    ("icons", make_icons.main),
    ("booster icons", make_booster_icons.main),
    ("sounds", make_sounds.main),
]
# The scenes several generators write root by root; built from an empty scene each time.
WORLD_SCENES = ["World 01", "World 02"]
# The generators that write roots of those scenes: each must give the same scenes when run
# again on its own.
SCENE_GENERATORS = ["courses", "mechanics", "bots", "guards and boss", "finish lines"]


def build(content):
    for world in WORLD_SCENES:
        content_files.write(content / "scenes" / (world + ".json"), {"objects": []})
    for name, generate in GENERATORS:
        print("build_content: %s" % name, flush=True)
        generate(content)


def copy_content(out):
    if out.exists() and any(out.iterdir()):
        sys.exit("build_content: %s is not empty; give a new or empty folder" % out)
    shutil.copytree(content_files.CONTENT, out, dirs_exist_ok=True)


def files_under(root):
    return {p.relative_to(root).as_posix() for p in root.rglob("*") if p.is_file()}


def differences(expected, actual):
    """The files (relative paths) that are missing from, new in or different in `actual`."""
    want, got = files_under(expected), files_under(actual)
    found = ["missing: " + f for f in sorted(want - got)]
    found += ["new: " + f for f in sorted(got - want)]
    found += ["differs: " + f for f in sorted(want & got)
              if (expected / f).read_bytes() != (actual / f).read_bytes()]
    return found


def scene_bytes(content):
    return {w: (content / "scenes" / (w + ".json")).read_bytes() for w in WORLD_SCENES}


def rerun_changes(content):
    """Runs each scene generator again on its own over a finished build; names the scenes a
    second run changed."""
    before = scene_bytes(content)
    found = []
    for name, generate in GENERATORS:
        if name not in SCENE_GENERATORS:
            continue
        generate(content)
        after = scene_bytes(content)
        found += ["running the %s again changes: scenes/%s.json" % (name, w)
                  for w in WORLD_SCENES if after[w] != before[w]]
        before = after
    return found


def check(work):
    if work:
        work.mkdir(parents=True, exist_ok=True)
    folder = pathlib.Path(tempfile.mkdtemp(prefix="content-check-", dir=work))
    out = folder / "content"
    copy_content(out)
    build(out)
    found = differences(content_files.CONTENT, out) or rerun_changes(out)
    if not found:
        shutil.rmtree(folder)
        print("build_content: the committed content is what the tools make")
        return 0
    print("build_content: the content is not what the tools make "
          "(run tools/build_content.py and commit the result):")
    for line in found:
        print("  " + line)
    print("build_content: the fresh build is in %s" % out)
    return 1


def main():
    parser = argparse.ArgumentParser(description="Makes every generated content file.")
    parser.add_argument("--out", type=pathlib.Path, help="build into a copy of content/ here")
    parser.add_argument("--check", action="store_true",
                        help="build a copy and compare it with content/")
    parser.add_argument("--work", type=pathlib.Path,
                        help="with --check: the folder the copy is made in")
    args = parser.parse_args()
    if args.check:
        return check(args.work)
    if args.out:
        copy_content(args.out)
        build(args.out)
    else:
        build(content_files.CONTENT)
    return 0


if __name__ == "__main__":
    sys.exit(main())
