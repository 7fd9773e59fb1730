#!/usr/bin/env python3
"""The module symbol check (cmake/check_module_symbols.py) on small module graphs:
each case names the modules with their dependencies, what each defines and
leaves undefined, and the breaches expected."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "cmake"))
import check_module_symbols  # noqa: E402


def graph(**dependencies):
    return {module: (f"lib{module}.a", list(names)) for module, names in dependencies.items()}


class BreachesTest(unittest.TestCase):
    def test_cases(self):
        cases = [
            ("a use of a direct dependency", graph(Low=[], High=["Low"]),
             {"Low": ({"f"}, set()), "High": (set(), {"f"})}, {}),
            ("a use through a dependency's dependency", graph(Core=[], Mid=["Core"], High=["Mid"]),
             {"Core": ({"f"}, set()), "Mid": (set(), set()), "High": (set(), {"f"})}, {}),
            ("a use of a higher module (the culling's of the shader asset's type information)",
             graph(Camera=[], Shader=["Camera"]),
             {"Camera": ({"cull"}, {"typeinfo for Shader"}), "Shader": ({"typeinfo for Shader"}, {"cull"})},
             {"Camera": [("typeinfo for Shader", ["Shader"])]}),
            ("a use of a module beside it", graph(Core=[], Audio=["Core"], Video=["Core"]),
             {"Core": (set(), set()), "Audio": ({"mix"}, set()), "Video": (set(), {"mix"})},
             {"Video": [("mix", ["Audio"])]}),
            ("a symbol defined in two modules, one of them reached", graph(A=[], B=[], User=["B"]),
             {"A": ({"f"}, set()), "B": ({"f"}, set()), "User": (set(), {"f"})}, {}),
            ("a symbol no module defines (the C++ runtime's)", graph(A=[]),
             {"A": (set(), {"memcpy"})}, {}),
            ("the global new and delete, which the core replaces", graph(Core=[], Kit=[]),
             {"Core": ({"_Znwm", "_ZdlPvm"}, set()), "Kit": (set(), {"_Znwm", "_ZdlPvm"})}, {}),
            ("a cycle that is allowed reaches both ways", graph(A=["B"], B=["A"]),
             {"A": ({"a"}, {"b"}), "B": ({"b"}, {"a"})}, {}),
        ]
        for name, modules, symbols, expected in cases:
            with self.subTest(name):
                self.assertEqual(check_module_symbols.breaches(modules, symbols), expected)


if __name__ == "__main__":
    unittest.main()
