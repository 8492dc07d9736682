#!/usr/bin/env python3
"""The learning curve of python/examples/train_ppo.py: trains on a level for some minutes and prints
the mean return, the share of the task done and the success rate of the last 20 episodes at every
whole minute (a benchmark to read, not a test: nothing passes or fails).

    python3 python/bench_learning.py --level t_0 --minutes 10 --envs 6
"""
import argparse
import os
import subprocess
import sys
import tempfile


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--level", default="t_0")
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--envs", type=int, default=6)
    parser.add_argument("--max-seconds", type=float, default=120)
    args = parser.parse_args()
    example = os.path.join(os.path.dirname(os.path.abspath(__file__)), "examples", "train_ppo.py")
    with tempfile.TemporaryDirectory() as folder:
        curve = os.path.join(folder, "curve.tsv")
        subprocess.run([sys.executable, example, "--level", args.level, "--minutes", str(args.minutes), "--envs",
                        str(args.envs), "--max-seconds", str(args.max_seconds), "--curve", curve],
                       check=True, stdout=subprocess.DEVNULL)
        rows = [line.split("\t") for line in open(curve).read().splitlines()[1:]]
    print("%8s %10s %9s %8s %9s %8s" % ("minutes", "steps", "episodes", "return", "task done", "success"))
    shown = -1
    for minutes, steps, episodes, ret, done, success in rows:
        if int(float(minutes)) > shown or (minutes, steps) == tuple(rows[-1][:2]):
            shown = int(float(minutes))
            print("%8.1f %10s %9s %8s %9s %8s" % (float(minutes), steps, episodes, ret, done, success))


if __name__ == "__main__":
    main()
