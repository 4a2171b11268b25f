#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every source, build and script file of the project names its licence in an
SPDX line among its first lines (behind a shebang); configurations, test
fixtures, fuzz inputs and documents in prose do not, since a new first line
would move the lines they hold."""
import pathlib
import subprocess
import sys

LINE = "SPDX-License-Identifier: MIT"
ROOT = pathlib.Path(__file__).resolve().parent.parent


def needs_line(path: str) -> bool:
    p = pathlib.PurePosixPath(path)
    if p.parts[0] in ("examples",) or p.parts[:2] in (("fuzz", "corpus"), ("fuzz", "regressions"),
                                                       ("fuzz", "regressions-image"), ("fuzz", "image-corpus")):
        return False
    if p.suffix in (".cc", ".h", ".def", ".py", ".sh", ".zsh", ".fish", ".el", ".vim", ".cmake", ".1", ".5"):
        return True
    return path in ("CMakeLists.txt", "Makefile", ".ci/run") or p.parts[:2] in (("editors", "bash-completion"),
                                                                                 ("editors", "zsh"))


def main() -> int:
    files = subprocess.run(["git", "ls-files"], cwd=ROOT, check=True, capture_output=True, text=True).stdout.split()
    missing = [f for f in files if needs_line(f) and LINE not in "".join(
        (ROOT / f).read_text(encoding="utf-8", errors="replace").splitlines(keepends=True)[:3])]
    for f in missing:
        print(f"{f}: no '{LINE}' line at its top")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
