#!/usr/bin/env python3
"""Runs the package's tests in a virtual environment made for the run, with the package in it, and
Gymnasium too when $TROVANIX_GYMNASIUM asks for it:

    TROVANIX_GYMNASIUM=pip            pip install the package with its gymnasium extra (gymnasium,
                                      numpy) from the package registry
    TROVANIX_GYMNASIUM=/path/wheels   gymnasium and numpy from a folder of wheels, offline (the
                                      package itself on the venv's path)
    (unset or "none")                 no Gymnasium: the contract checks run on the package's own
                                      spaces and the Gymnasium-only tests are skipped

The venv is removed afterwards. The exit status is the tests' (or 2 when the venv or an install
asked for fails)."""
import os
import shutil
import subprocess
import sys
import tempfile
import venv

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = os.path.dirname(HERE)


def main():
    gymnasium = os.environ.get("TROVANIX_GYMNASIUM", "none")
    root = tempfile.mkdtemp(prefix="trovanix-venv-")
    try:
        # With the system's packages: Debian's numpy (python3-numpy, from scripts/setup) is seen.
        venv.create(root, with_pip=gymnasium != "none", system_site_packages=True)
        python = os.path.join(root, "bin", "python")
        pip = [python, "-m", "pip", "--disable-pip-version-check", "--no-input", "-q"]
        build = os.path.join(root, "package")
        shutil.copytree(PACKAGE, build, ignore=shutil.ignore_patterns("__pycache__", "tests", "*.egg-info"))
        if gymnasium == "pip":
            # From the registry: the package built and installed with its Gymnasium extra.
            steps = [pip + ["install", build + "[gymnasium]"]]
        else:
            # Offline, pip cannot build even a pure package (it needs the `wheel` package): the
            # package goes on the venv's path as an editable install would put it.
            site = subprocess.run([python, "-c", "import sysconfig; print(sysconfig.get_paths()['purelib'])"],
                                  capture_output=True, text=True, check=True).stdout.strip()
            with open(os.path.join(site, "trovanix_env.pth"), "w") as pth:
                pth.write(build + "\n")
            steps = []
            if gymnasium != "none":
                steps.append(pip + ["install", "--no-index", "--find-links", gymnasium, "gymnasium", "numpy"])
        for step in steps:
            if subprocess.run(step, cwd=root).returncode != 0:
                print("run_in_venv: failed: " + " ".join(step[3:]), file=sys.stderr)
                return 2
        have = subprocess.run([python, "-c", "import trovanix_env, sys; sys.exit(0 if trovanix_env.HAVE_GYMNASIUM else 1)"],
                              cwd=root).returncode == 0
        print("run_in_venv: %s; the venv is %s" % (
            "with Gymnasium" if have else "without Gymnasium (TROVANIX_GYMNASIUM=pip or a wheel folder adds it)", root),
              flush=True)
        # From the venv's folder, so the installed package is the one imported.
        return subprocess.run([python, "-m", "unittest", "discover", "-s", HERE, "-t", HERE], cwd=root).returncode
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
