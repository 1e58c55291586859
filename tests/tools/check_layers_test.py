#!/usr/bin/env python3
"""The layering check on small trees of its own: an include outside the links fails with the
file, the line and both modules named; what the links allow, and the README's table as the
declarations make it, passes."""

import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

TOOL = Path(__file__).resolve().parents[2] / "tools" / "check_layers.py"

# An engine module, a low and a high game module, and an app on top; the README's table
# as the tool writes it for this tree.
TREE = {
    "CMakeLists.txt": "add_subdirectory(engine)\nadd_subdirectory(game)\nadd_subdirectory(apps)\n",
    "engine/CMakeLists.txt": "add_subdirectory(base)\n",
    "engine/base/CMakeLists.txt": """
        parkour_module(base NAMESPACE engine INCLUDE include
          SOURCES src/log.cpp)
    """,
    "engine/base/include/engine/log.h": "#pragma once\n",
    "engine/base/src/log.cpp": '#include "engine/log.h"\n',
    "game/CMakeLists.txt": "add_subdirectory(low)\nadd_subdirectory(high)\n",
    "game/low/CMakeLists.txt": """
        # The low module sees the engine's base only privately.
        parkour_module(low NAMESPACE game INCLUDE ${PROJECT_SOURCE_DIR}/game
          SOURCES low.cpp
          PRIVATE engine::base)
    """,
    "game/low/low.h": "#pragma once\n",
    "game/low/low.cpp": '#include "low/low.h"\n#include "engine/log.h"\n',
    "game/high/CMakeLists.txt": """
        parkour_module(high NAMESPACE game INCLUDE ${PROJECT_SOURCE_DIR}/game
          SOURCES high.cpp
          PUBLIC game::low)
    """,
    "game/high/high.h": '#pragma once\n#include "low/low.h"\n',
    "game/high/high.cpp": '#include "high/high.h"\n#include <vector>\n#include "nowhere/generated.h"\n',
    "apps/CMakeLists.txt": """
        add_library(tool_app common/app.cpp)
        target_include_directories(tool_app PUBLIC common)
        target_link_libraries(tool_app PUBLIC game::high)
        add_executable(tool main/main.cpp)
        target_link_libraries(tool PRIVATE tool_app)
    """,
    "apps/common/app.h": '#pragma once\n#include "high/high.h"\n',
    "apps/common/app.cpp": '#include "app.h"\n',
    "apps/main/main.cpp": '#include "app.h"\n#include "low/low.h"\n',
    "README.md": """
        # Tree

        <!-- layer-table:begin (made by tools/check_layers.py --write-readme) -->
        | Module | Folder | What it holds | May use |
        |---|---|---|---|
        | `engine::base` | `engine/base` | the log | nothing of ours |
        | `game::low` | `game/low` | low things | `engine::base` |
        | `game::high` | `game/high` | high things | `game::low` |
        | `tool_app` | `apps` | the app's parts | `game::high` |
        | `tool` | `apps` | the app | `tool_app` |
        <!-- layer-table:end -->
    """,
}


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.root = Path(tempfile.mkdtemp(prefix=f"check_layers-{self.id()}-"))
        for path, text in TREE.items():
            self.write(path, textwrap.dedent(text).lstrip("\n"))

    def tearDown(self):
        if sys.exc_info() == (None, None, None):
            shutil.rmtree(self.root, ignore_errors=True)

    def write(self, path, text):
        (self.root / path).parent.mkdir(parents=True, exist_ok=True)
        (self.root / path).write_text(text, encoding="utf-8")

    def append(self, path, text):
        self.write(path, (self.root / path).read_text(encoding="utf-8") + text)

    def check(self, *options):
        run = subprocess.run(
            [sys.executable, str(TOOL), "--root", str(self.root), *options],
            capture_output=True, text=True, timeout=60,
        )
        return run.returncode, run.stdout + run.stderr

    def test_includes_within_the_links_pass(self):
        status, output = self.check()
        self.assertEqual(status, 0, output)
        self.assertIn("5 modules", output)

    def test_includes_outside_the_links_fail_with_file_line_and_modules(self):
        cases = [
            # (file, planted line, what the message must say)
            ("game/low/low.cpp", '#include "high/high.h"\n',
             'game/low/low.cpp:3: includes "high/high.h" of game::high, which game::low does not link'),
            ("game/high/high.h", '#include "engine/log.h"\n',
             'game/high/high.h:3: includes "engine/log.h" of engine::base, which game::high does not link'),
            ("engine/base/src/log.cpp", '#include "low/low.h"\n',
             "engine/base/src/log.cpp:2: includes \"low/low.h\" of game::low, which engine::base does not link"),
            ("game/low/low.h", '#include "app.h"\n',
             'game/low/low.h:2: includes "app.h" of tool_app, which game::low does not link'),
            ("game/low/low.h", '#include "engine/log.h"\n',
             'game/low/low.h:2: includes "engine/log.h" of engine::base, which game::low links only PRIVATE'),
            ("apps/main/main.cpp", '#include "engine/log.h"\n',
             'apps/main/main.cpp:3: includes "engine/log.h" of engine::base, which tool does not link'),
        ]
        for path, line, message in cases:
            with self.subTest(path=path):
                original = (self.root / path).read_text(encoding="utf-8")
                self.append(path, line)
                status, output = self.check()
                self.write(path, original)
                self.assertEqual(status, 1, output)
                self.assertIn(message, output)

    def test_a_cycle_of_links_fails(self):
        self.write("game/low/CMakeLists.txt", textwrap.dedent(TREE["game/low/CMakeLists.txt"])
                   .replace("PRIVATE engine::base", "PRIVATE engine::base game::high"))
        status, output = self.check("--no-readme")
        self.assertEqual(status, 1, output)
        self.assertIn("the links make a cycle: game::low -> game::high -> game::low", output)

    def test_the_readme_table_follows_the_declarations(self):
        # A new link shows in the table; the check fails until the table is rewritten,
        # and the rewrite keeps the descriptions.
        self.write("game/high/CMakeLists.txt", textwrap.dedent(TREE["game/high/CMakeLists.txt"])
                   .replace("PUBLIC game::low", "PUBLIC game::low engine::base"))
        status, output = self.check()
        self.assertEqual(status, 1, output)
        self.assertIn("the table of modules differs", output)
        self.assertEqual(self.check("--write-readme")[0], 0)
        readme = (self.root / "README.md").read_text(encoding="utf-8")
        self.assertIn("| `game::high` | `game/high` | high things | `game::low`, `engine::base` |", readme)
        self.assertEqual(self.check()[0], 0)

    def test_a_new_module_needs_a_row_with_a_description(self):
        self.append("game/CMakeLists.txt", "add_subdirectory(top)\n")
        self.write("game/top/CMakeLists.txt",
                   "parkour_module(top NAMESPACE game INCLUDE ${PROJECT_SOURCE_DIR}/game\n"
                   "  SOURCES top.cpp PRIVATE game::high)\n")
        self.write("game/top/top.cpp", '#include "high/high.h"\n')
        self.assertEqual(self.check("--write-readme")[0], 1)
        status, output = self.check()
        self.assertEqual(status, 1, output)
        self.assertIn("describe game::top in the table of modules", output)

    def test_missing_markers_are_reported(self):
        self.write("README.md", "# Tree\n")
        status, output = self.check()
        self.assertEqual(status, 1, output)
        self.assertIn("markers are missing", output)


if __name__ == "__main__":
    unittest.main()
