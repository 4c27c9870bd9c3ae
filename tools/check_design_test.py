#!/usr/bin/env python3
"""The design check on a small tree (testdata/design) that breaks each rule: every break is
reported once and nothing else (comments, strings, names, other switches, the type table, tests,
the choosers at the top of the routines folder, the allowed lines)."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_design  # noqa: E402

TREE = os.path.join(HERE, "testdata", "design")
ALLOW = os.path.join(TREE, "allow.txt")


def run(root, allow):
    return subprocess.run([sys.executable, os.path.join(HERE, "check_design.py"), "--root", root, "--allow", allow],
                          capture_output=True, text=True)


class DesignCheck(unittest.TestCase):
    def test_every_break_of_the_small_tree_is_reported_once_and_nothing_else(self):
        breaks, stale = check_design.check(TREE, ALLOW)
        with open(os.path.join(TREE, "expected.txt")) as lines:
            expected = lines.read().splitlines()
        self.assertEqual(sorted(breaks), sorted(expected))
        self.assertEqual(stale, [f"{ALLOW}: allows nothing any more: slots | src/mod/routines/osc/Slots.cpp | v[9]"])

    def test_each_rule_fails_the_command_with_its_line(self):
        # One bad file a rule, alone in an otherwise clean tree.
        cases = {
            "slots": ("src/mod/routines/osc/Slots.cpp", "numbered voice slot v[3]"),
            "type-literal": ("src/mod/model/Types.cpp", "type id 170 by number"),
            "type-chain": ("src/mod/model/Chains.cpp", "chain of type comparisons"),
            "routine-include": ("src/mod/routines/midi/Direct.cpp", "routine file includes TSModul.h"),
        }
        for rule, (bad, message) in cases.items():
            with self.subTest(rule=rule), tempfile.TemporaryDirectory() as root:
                target = os.path.join(root, bad)
                os.makedirs(os.path.dirname(target))
                shutil.copy(os.path.join(TREE, bad), target)
                allow = os.path.join(root, "allow.txt")
                open(allow, "w").close()
                result = run(root, allow)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(f"{bad}:", result.stdout)
                self.assertIn(message, result.stdout)
                self.assertRegex(result.stdout, r"check-design: \d+ breaks of the design rules")

    def test_a_clean_tree_passes_and_a_stale_or_malformed_allow_line_fails(self):
        with tempfile.TemporaryDirectory() as root:
            good = os.path.join(root, "src", "mod", "routines", "osc")
            os.makedirs(good)
            shutil.copy(os.path.join(TREE, "src/mod/routines/osc/SawState.h"), good)
            allow = os.path.join(root, "allow.txt")
            open(allow, "w").close()
            self.assertEqual(run(root, allow).returncode, 0)
            with open(allow, "w") as out:
                out.write("slots | src/mod/routines/osc/SawState.h | v[7] | nothing there\n")
            stale = run(root, allow)
            self.assertEqual(stale.returncode, 1)
            self.assertIn("allows nothing any more", stale.stdout)
            with open(allow, "w") as out:
                out.write("slots | src/mod/routines/osc/SawState.h | v[7]\n")
            malformed = run(root, allow)
            self.assertNotEqual(malformed.returncode, 0)
            self.assertIn("bad line 1 in the allow list", malformed.stderr)


if __name__ == "__main__":
    unittest.main()
