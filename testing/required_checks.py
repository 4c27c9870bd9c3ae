"""What a check does when it cannot run here (a tool, a device, a render of the test program is
missing). tools/test.sh sets the whole environment up and exports TESSORN_REQUIRE_CHECKS=1: then a
check that cannot run fails. Elsewhere it reports a skip (exit code 77, SKIP_RETURN_CODE of its
ctest entry).

A check finds this module beside its own folder's:
    sys.path.insert(0, os.path.join(<the project root>, "testing"))
"""
import os
import sys

SKIP = 77
VARIABLE = "TESSORN_REQUIRE_CHECKS"


def required():
    """Whether a check that cannot run is a failure here."""
    return os.environ.get(VARIABLE, "") not in ("", "0")


def cannot_run(what):
    """Ends the check with one line that names what is missing: a failure when checks are required,
    else a skip."""
    if required():
        print(f"FAIL: {what} ({VARIABLE} is set: the environment should provide it)", flush=True)
        sys.exit(1)
    print(f"SKIP: {what}", flush=True)
    sys.exit(SKIP)
