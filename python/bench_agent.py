#!/usr/bin/env python3
"""Steps per second of the agent protocol on level 1 (held controls, from the start popup closed):
one game and four in parallel processes, with an observation every frame and every 10 frames, and
with a 128x128 picture of the camera's view every 10 frames (from `trovanix-desktop agent`, offscreen
in software OpenGL; raw RGB as the Python package asks for it, and PNG). Prints the median of three runs of each, in frames per second of game play
summed over the games (a step of N frames counts N).

    TROVANIX_PROGRAM=build/release/trovanix \\
    TROVANIX_DESKTOP_PROGRAM=build/release/app/desktop/trovanix-desktop python3 python/bench_agent.py

With --scaling: how near to linear TrovanixVectorEnv scales from one game to eight (random discrete
actions on level 1, vector observations, 5 frames a step), in lock-step from one process and with a
worker process a game: environment steps per second, medians of three runs, and the ratio of
eight games' rate to eight times one game's. Needs numpy (python3-numpy).
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from trovanix_env import AgentClient, find_program  # noqa: E402

FRAMES = 3000
CONTROLS = {"forward": True, "pedal": 60, "wheel": 10}


def start(client):
    client.request({"op": "play", "level": "1", "seed": 1})
    client.request({"op": "press", "widget": "UI Root/LevelStartPopup/StartButton"})


def run(games, frames_per_step, picture=None, picture_format="rgb"):
    clients = [AgentClient(pictures=picture is not None) for _ in range(games)]
    try:
        for c in clients:
            start(c)
        request = {"op": "step", "frames": frames_per_step, "controls": CONTROLS}
        if picture:
            request["image"] = {"width": picture[0], "height": picture[1], "format": picture_format}
        start_time = time.perf_counter()
        for _ in range(FRAMES // frames_per_step):
            for c in clients:
                c.send(request)
            for c in clients:
                c.receive()
        seconds = time.perf_counter() - start_time
        return games * FRAMES / seconds
    finally:
        for c in clients:
            c.close()


def vector_rate(games, asynchronous, steps=300, frame_skip=5):
    """Environment steps per second of a vector of games under random actions."""
    import numpy as np
    from trovanix_env import TrovanixVectorEnv
    vec = TrovanixVectorEnv(num_envs=games, asynchronous=asynchronous, level="1", actions="discrete",
                            frame_skip=frame_skip, max_seconds=3600)
    try:
        vec.reset(seed=1)
        rng = np.random.default_rng(1)
        vec.step(rng.integers(0, 9, games))  # every worker warmed up
        start_time = time.perf_counter()
        for _ in range(steps):
            vec.step(rng.integers(0, 9, games))
        return games * steps / (time.perf_counter() - start_time)
    finally:
        vec.close()


def scaling(games=8, runs=3):
    print("%-44s %12s %12s %9s" % ("vector env (level 1, 5 frames a step)", "1 game", "%d games" % games, "scaling"))
    for asynchronous in (False, True):
        one = statistics.median(vector_rate(1, asynchronous) for _ in range(runs))
        many = statistics.median(vector_rate(games, asynchronous) for _ in range(runs))
        label = "asynchronous (a worker process a game)" if asynchronous else "lock-step from one process"
        print("%-44s %10.0f/s %10.0f/s %9.2f" % (label, one, many, many / (games * one)), flush=True)


def main():
    if "--scaling" in sys.argv[1:]:
        scaling()
        return
    try:
        find_program(pictures=True)
        pictures = True
    except FileNotFoundError as e:
        pictures = False
        why = str(e)
    cases = [(games, every, None, None) for games in (1, 4) for every in (1, 10)]
    if pictures:
        cases += [(games, 10, (128, 128), "rgb") for games in (1, 4)] + [(1, 10, (128, 128), "png")]
    print("%-58s %12s %12s" % ("case", "frames/s", "steps/s"))
    for games, every, picture, form in cases:
        figure = statistics.median(run(games, every, picture, form) for _ in range(3))
        what = "a 128x128 %s picture" % form.upper() if picture else "an observation"
        label = "%d game%s, %s every %d frame%s" % (games, "s" if games > 1 else "", what, every, "s" if every > 1 else "")
        print("%-58s %12.0f %12.0f" % (label, figure, figure / every))
    if not pictures:
        print("pictures not measured: " + why)


if __name__ == "__main__":
    main()
