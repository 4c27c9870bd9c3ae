#!/usr/bin/env python3
"""The layering check on a small tree (testdata/layers) that breaks its rule in each way the check
knows: it reports exactly the expected lines, and the uses the rule allows stay unreported."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_document_reads  # noqa: E402
import check_layers  # noqa: E402

TREE = os.path.join(HERE, "testdata", "layers")
# The small tree's document class and its views.
DOCUMENT = ("high/high.h", "Doc", ("top",))


class LayersCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.build = cls.temp.name
        query = os.path.join(cls.build, ".cmake", "api", "v1", "query")
        os.makedirs(query)
        open(os.path.join(query, "codemodel-v2"), "w").close()
        subprocess.run(["cmake", "-S", TREE, "-B", cls.build, "-G", "Ninja"], check=True,
                       stdout=subprocess.DEVNULL)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_every_break_of_the_small_tree_is_reported_once_and_nothing_else(self):
        breaks = check_layers.check(TREE, self.build, os.path.join(TREE, "layers.md"), DOCUMENT)
        with open(os.path.join(TREE, "expected.txt")) as lines:
            expected = lines.read().splitlines()
        self.assertEqual(sorted(breaks), sorted(expected))

    def test_the_command_fails_with_the_lines_and_a_count(self):
        run = subprocess.run([sys.executable, os.path.join(HERE, "check_layers.py"), "--root", TREE, "--build",
                              self.build, "--rules", os.path.join(TREE, "layers.md"), "--document",
                              DOCUMENT[0], DOCUMENT[1], *DOCUMENT[2]],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("low/low.cpp:3: low includes high.h of high, which is not below it", run.stdout)
        self.assertIn("top/top.cpp:22: reads Doc::mpNext; a view reads the document through its accessors",
                      run.stdout)
        self.assertIn("check-layers: 7 breaks of the layering rule", run.stdout)

    def test_the_levels_and_the_header_lists_of_the_rule_decide(self):
        rules = os.path.join(self.build, "open.md")
        with open(rules, "w") as out:
            out.write("```layers\n0 low\n1 high\n2 side\n3 top\n```\n")
        # With side above high and no header list, side's link and top's use of high_more.h pass;
        # high's test now uses a library above it.
        breaks = check_layers.check(TREE, self.build, rules, (DOCUMENT[0], DOCUMENT[1], ()))
        self.assertEqual(sorted(breaks), sorted([
            "high/high_test.cpp:3: high includes side.h of side, which is not below it",
            "low/low.cpp:3: low includes high.h of high, which is not below it",
            "top/top.cpp:7: top includes low.h of low, which its link list does not name",
        ]))


    def test_the_views_read_the_document_through_its_accessors_only(self):
        # Public fields, in brace, array and plain declarations, and nothing else of the class.
        with open(os.path.join(TREE, "high", "high.h")) as header:
            self.assertEqual(check_document_reads.public_fields(header.read(), "Doc"), {"mValue", "mpNext", "mCells"})
        # Reads outside the views' folders, in their tests and in comments pass; the views' reads
        # fail, and a missing document header fails rather than passing unchecked.
        self.assertEqual(check_document_reads.field_reads(TREE, "high/high.h", "Doc", ("high", "low", "side")), [])
        self.assertEqual(len(check_document_reads.field_reads(TREE, "high/high.h", "Doc", ("top",))), 2)
        self.assertEqual(check_document_reads.field_reads(TREE, "high/gone.h", "Doc", ("top",)),
                         ["high/gone.h: the document's header, whose fields the views may not read, is missing"])


if __name__ == "__main__":
    unittest.main()
