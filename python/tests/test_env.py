"""The environment API: reset, step, spaces, seeding, action checks, the info, the registry, games
that die, and vectors of games (in lock-step and with a worker process each)."""
import glob
import math
import os
import random
import signal
import subprocess
import sys
import tempfile
import time
import unittest

try:
    import trovanix_env
except ImportError:  # run from the source tree
    sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
    import trovanix_env
from trovanix_env import (AgentClient, GameExited, TrovanixEnv, TrovanixVectorEnv, VECTOR_SIZE,  # noqa: E402
                          check_action, find_program)

try:
    import numpy as np
except ImportError:  # pragma: no cover
    np = None

SCENES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "scenes")


def _desktop_program():
    try:
        return trovanix_env.find_program(pictures=True)
    except FileNotFoundError:
        return None


def expert(env):
    """The play command's bot's controls for the coming frame, as a continuous action."""
    c = env._client.request({"op": "bot_action"})["controls"]
    throttle = c["pedal"] / 100 if c["forward"] else (-c["reverse"] / 100 if c["brake"] else 0.0)
    steer = -1.0 if c["left"] else 1.0 if c["right"] else c["wheel"] / 100
    return [throttle, steer, 1.0 if c["up"] else -1.0 if c["down"] else 0.0]


class Environment(unittest.TestCase):
    def test_reset_and_step_follow_the_api_and_stay_in_their_spaces(self):
        env = TrovanixEnv(level="1", frame_skip=10)
        try:
            obs, info = env.reset(seed=3)
            self.assertTrue(env.observation_space.contains(obs))
            self.assertEqual(len(obs), VECTOR_SIZE)
            self.assertFalse(info["raw"]["level"]["controls_locked"], "reset closes the start popup")
            self.assertEqual(list(info["action_mask"]), [1] * 9)
            obs, reward, terminated, truncated, info = env.step(env.action_space.sample())
            self.assertTrue(env.observation_space.contains(obs))
            self.assertIsInstance(reward, float)
            self.assertIs(terminated, False)
            self.assertIs(truncated, False)
            self.assertEqual(info["frames"], 10)
            self.assertIs(info["is_success"], False)
            self.assertNotIn("episode", info, "episode statistics come at the episode's end")
        finally:
            env.close()

    def test_the_same_seed_and_actions_give_the_same_observations(self):
        def run(seed):
            env = TrovanixEnv(level="1", frame_skip=5, actions="discrete")
            try:
                obs, _ = env.reset(seed=seed)
                seen = [list(obs)]
                rng = random.Random(seed)
                for _ in range(30):
                    seen.append(list(env.step(rng.randrange(9))[0]))
                return seen
            finally:
                env.close()
        self.assertEqual(run(11), run(11))
        self.assertNotEqual(run(11), run(12))

    def test_bad_actions_are_refused_with_what_is_wrong_and_the_game_stays_where_it_was(self):
        cases = [("discrete", 2.7, "whole number"), ("discrete", "3", "whole number"), ("discrete", True, "whole number"),
                 ("discrete", 9, "from 0 to 8"), ("discrete", -1, "from 0 to 8"), ("discrete", None, "whole number"),
                 ("continuous", [float("nan"), 0, 0], "finite"), ("continuous", [0, float("inf"), 0], "finite"),
                 ("continuous", [1.5, 0, 0], "from -1 to 1"), ("continuous", ["1", 0, 0], "must be a number"),
                 ("continuous", [True, 0, 0], "must be a number"), ("continuous", [0, 0], "3 numbers"),
                 ("continuous", 0.5, "3 numbers")]
        if np is not None:
            cases += [("discrete", np.float32(1), "whole number"), ("continuous", np.array([0, np.nan, 0]), "finite")]
        for kind, action, why in cases:
            with self.subTest(kind=kind, action=action):
                with self.assertRaises(ValueError) as raised:
                    check_action(kind, action)
                self.assertIn(why, str(raised.exception))
        self.assertEqual(check_action("discrete", 3), (1, -1, 0))
        if np is not None:
            self.assertEqual(check_action("discrete", np.int64(1)), (1, 0, 0))
            self.assertEqual(check_action("continuous", np.array([0.5, -1, 0], dtype=np.float32)), (0.5, -1.0, 0.0))
        env = TrovanixEnv(level="1", actions="discrete", frame_skip=3)
        try:
            _, info = env.reset(seed=1)
            frame = info["raw"]["frame"]
            with self.assertRaises(ValueError):
                env.step(2.7)
            _, _, _, _, info = env.step(1)
            self.assertEqual(info["raw"]["frame"], frame + 3, "the refused action ran no frame")
        finally:
            env.close()

    def test_episodes_end_with_their_statistics_success_and_a_mask_of_no_moves(self):
        env = TrovanixEnv(level="t_0", frame_skip=5, max_seconds=200)
        try:
            env.reset(seed=1)
            total, steps = 0.0, 0
            while True:
                _, reward, terminated, truncated, info = env.step(expert(env))
                total, steps = total + reward, steps + 1
                if terminated or truncated:
                    break
            self.assertTrue(terminated, "the bot's controls finish t_0 (%s)" % info["outcome"])
            self.assertIs(info["is_success"], True)
            self.assertEqual(info["episode"]["l"], steps)
            self.assertAlmostEqual(info["episode"]["r"], total)
            self.assertGreaterEqual(total, 5 + 1, "five checkpoints and the finish")
            self.assertEqual(list(info["action_mask"]), [1] + [0] * 8)
            # A short limit cuts the next episode instead: truncated, not a success.
            env.max_seconds = 2
            env.reset(seed=1)
            while True:
                _, _, terminated, truncated, info = env.step([0.0, 0.0, 0.0])
                if terminated or truncated:
                    break
            self.assertEqual((terminated, truncated, info["is_success"], info["outcome"]), (False, True, False, "cut"))
        finally:
            env.close()

    def test_a_dead_game_raises_the_packages_error_with_its_status_and_close_never_raises(self):
        env = TrovanixEnv(level="1")
        env.reset(seed=1)
        os.kill(env._client.pid, signal.SIGKILL)
        with self.assertRaises(GameExited) as raised:
            env.step([0, 0, 0])
        self.assertEqual(raised.exception.status, -signal.SIGKILL)
        env.close()
        env.close()

    def test_answers_left_unread_are_skipped_by_their_ids(self):
        with AgentClient() as client:
            client.request({"op": "play", "level": "1"})
            client.send({"op": "step", "frames": 7})  # its answer is never awaited
            answer = client.request({"op": "observe"})
            self.assertEqual(client.skipped, 1)
            self.assertNotIn("reward", answer, "the observe's own answer, not the step's")
            with self.assertRaises(ValueError):
                client.send({"op": "observe", "pad": "x" * 70000})

    def test_the_registry_names_every_level_on_every_difficulty_with_its_step_limit(self):
        scenes = {os.path.splitext(n)[0] for n in os.listdir(SCENES)}
        registered = {e["kwargs"]["level"] for e in trovanix_env.ENVIRONMENTS.values()}
        playable = {s for s in scenes if s not in ("start", "mainMenu", "Ingame_UI", "forklift_test")}
        self.assertEqual(registered, playable)
        for env_id in ("Trovanix/Training-17-Extreme-v0", "Trovanix/PalletPressure-2-v0", "Trovanix/Rodeo-2-Zen-v0",
                       "Trovanix/Sandbox-v0", "Trovanix/Daily-Easy-v0", "Trovanix/Career-80-Hard-v0"):
            entry = trovanix_env.ENVIRONMENTS[env_id]
            self.assertGreater(entry["max_episode_steps"], 0)
            self.assertEqual(entry["max_episode_steps"], entry["kwargs"]["max_seconds"] * 50 // 5)
        env = trovanix_env.make("Trovanix/Training-3-Hard-v0")
        try:
            _, info = env.reset(seed=1)
            self.assertEqual(info["raw"]["scene"], "t_3")
        finally:
            env.close()
        with self.assertRaises(KeyError):
            trovanix_env.make("Trovanix/Nowhere-v0")

    def test_signals_remove_the_sessions_folder(self):
        with tempfile.TemporaryDirectory() as tmp:
            environment = dict(os.environ, TMPDIR=tmp)
            # SIGTERM while playing.
            game = subprocess.Popen([find_program(), "agent", "--log-level", "error"], stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, env=environment, text=True)
            game.stdin.write('{"op":"play","level":"1"}\n')
            game.stdin.flush()
            game.stdout.readline()
            self.assertEqual(len(glob.glob(os.path.join(tmp, "trovanix-agent-*"))), 1)
            game.send_signal(signal.SIGTERM)
            self.assertEqual(game.wait(timeout=30), 128 + signal.SIGTERM)
            game.stdin.close()
            game.stdout.close()
            self.assertEqual(glob.glob(os.path.join(tmp, "trovanix-agent-*")), [])
            # A reader that went away: the next answer cannot be written.
            game = subprocess.Popen([find_program(), "agent", "--log-level", "error"], stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=environment, text=True)
            game.stdout.close()
            game.stdin.write('{"op":"play","level":"1"}\n{"op":"observe"}\n')
            game.stdin.flush()
            self.assertEqual(game.wait(timeout=30), 1)
            game.stdin.close()
            self.assertEqual(glob.glob(os.path.join(tmp, "trovanix-agent-*")), [])
            # Killed outright: the next session's start removes its folder.
            game = subprocess.Popen([find_program(), "agent"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    env=environment, text=True)
            game.stdin.write('{"op":"observe"}\n')
            game.stdin.flush()
            game.stdout.readline()
            game.kill()
            game.wait()
            game.stdin.close()
            game.stdout.close()
            self.assertEqual(len(glob.glob(os.path.join(tmp, "trovanix-agent-*"))), 1)
            done = subprocess.run([find_program(), "agent"], input='{"op":"quit"}\n', env=environment,
                                  capture_output=True, text=True, timeout=60)
            self.assertEqual(done.returncode, 0)
            self.assertEqual(glob.glob(os.path.join(tmp, "trovanix-agent-*")), [])

    @unittest.skipUnless(_desktop_program(), "no trovanix-desktop (pictures need the desktop packages)")
    def test_picture_observations_show_the_view_and_repeat_with_the_seed(self):
        def run(seed):
            env = TrovanixEnv(level="1", observation="image", image=(48, 32), frame_skip=10, render_mode="rgb_array")
            try:
                self.assertEqual(tuple(env.observation_space.shape), (32, 48, 3))
                obs, _ = env.reset(seed=seed)
                pictures = [bytes(obs)]
                self.assertTrue(env.observation_space.contains(obs))
                for _ in range(4):
                    obs, _, _, _, _ = env.step([1.0, 0.5, 0.0])
                    self.assertTrue(env.observation_space.contains(obs))
                    pictures.append(bytes(obs))
                self.assertEqual(bytes(env.render()), pictures[-1])
                return pictures
            finally:
                env.close()
        first = run(4)
        self.assertGreater(len(set(first[-1][i:i + 3] for i in range(0, len(first[-1]), 3))), 8, "a drawn level")
        self.assertNotEqual(first[0], first[-1], "the view follows the forklift as it drives")
        self.assertEqual(first, run(4))
        env = TrovanixEnv(level="1", observation="dict", image=(16, 16))
        try:
            obs, _ = env.reset(seed=1)
            self.assertEqual(set(obs), {"forklift", "level", "pallets", "rays", "image"})
            self.assertTrue(env.observation_space.contains(obs))
        finally:
            env.close()
        with self.assertRaises(ValueError):
            TrovanixEnv(image=(0, 10))


@unittest.skipUnless(np is not None, "vectors of environments batch into numpy arrays (python3-numpy)")
class Vectors(unittest.TestCase):
    def check_in_step(self, asynchronous):
        vec = TrovanixVectorEnv(num_envs=3, asynchronous=asynchronous, level="1", actions="discrete", frame_skip=4)
        try:
            observations, infos = vec.reset(seed=100)
            self.assertEqual(observations.shape, (3, VECTOR_SIZE))
            self.assertEqual(len({s for s in infos["seed"]}), 3, "each game has its own seed")
            _, _, _, _, infos = vec.step([1, 1, 1])
            frames = [raw["frame"] for raw in infos["raw"]]
            for bad in (9, 2.7, "3", True):
                with self.assertRaises(ValueError):
                    vec.step([1, bad, 1])
            observations, rewards, terminated, truncated, infos = vec.step([3, 4, 0])
            self.assertEqual([raw["frame"] for raw in infos["raw"]], [f + 4 for f in frames], "every env in step")
            self.assertEqual((rewards.dtype, terminated.dtype, truncated.dtype), (np.float64, bool, bool))
            self.assertEqual(observations.dtype, np.float32)
            self.assertTrue(all(vec.single_observation_space.contains(o) for o in observations))
        finally:
            vec.close()
            vec.close()

    def test_a_bad_action_mid_step_leaves_every_env_in_step(self):
        for asynchronous in (False, True):
            with self.subTest(asynchronous=asynchronous):
                self.check_in_step(asynchronous)

    def test_ended_episodes_reset_in_the_same_step_with_their_final_observation_and_info(self):
        vec = TrovanixVectorEnv(num_envs=2, asynchronous=True, level="1", frame_skip=25, max_seconds=3)
        try:
            vec.reset(seed=5)
            for _ in range(10):
                observations, _, terminated, truncated, infos = vec.step([[0.5, 0, 0], [0, 0, 0]])
                if truncated.any():
                    break
            self.assertEqual(list(truncated), [True, True])
            self.assertFalse(terminated.any())
            self.assertTrue(infos["_final_observation"].all())
            for i in range(2):
                self.assertEqual(infos["final_info"][i]["outcome"], "cut")
                self.assertIn("episode", infos["final_info"][i])
                self.assertEqual(infos["final_observation"][i].shape, (VECTOR_SIZE,))
                # The returned observation is the new episode's first.
                self.assertLess(infos["raw"][i]["level"]["timer"], 1)
        finally:
            vec.close()


if __name__ == "__main__":
    unittest.main()
