#!/usr/bin/env python3
"""Steps per second of `trovanix agent` on level 1: one game and four in parallel, with an
observation every frame and every 10 frames. Prints the median of three runs of each.

    TROVANIX_PROGRAM=build/release/trovanix python3 python/bench_agent.py
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from trovanix_env import AgentClient  # noqa: E402

FRAMES = 3000


def run(games, frames_per_step):
    clients = [AgentClient() for _ in range(games)]
    try:
        for c in clients:
            c.request({"op": "play", "level": "1", "seed": 1})
        controls = {"forward": True, "pedal": 60, "wheel": 10}
        start = time.perf_counter()
        for _ in range(FRAMES // frames_per_step):
            for c in clients:
                c.send({"op": "step", "frames": frames_per_step, "controls": controls})
            for c in clients:
                c.receive()
        seconds = time.perf_counter() - start
        return games * FRAMES / seconds
    finally:
        for c in clients:
            c.close()


def main():
    print("%-34s %14s" % ("case", "frames/s"))
    for games in (1, 4):
        for every in (1, 10):
            figures = [run(games, every) for _ in range(3)]
            label = "%d game%s, observation every %d frame%s" % (games, "s" if games > 1 else "", every, "s" if every > 1 else "")
            print("%-34s %14.0f" % (label, statistics.median(figures)))
    print("a 128x128 picture every 10 frames: not measured (this build has no renderer for pictures)")


if __name__ == "__main__":
    main()
