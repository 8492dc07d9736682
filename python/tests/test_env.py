"""The environment API on four parallel games: reset, step, spaces, seeding, a random agent."""
import os
import random
import sys
import unittest

try:
    import trovanix_env
except ImportError:  # run from the source tree
    sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
    import trovanix_env
from trovanix_env import TrovanixEnv, TrovanixVectorEnv  # noqa: E402


def _desktop_program():
    try:
        return trovanix_env.find_program(pictures=True)
    except FileNotFoundError:
        return None


class EnvironmentContract(unittest.TestCase):
    def test_reset_and_step_follow_the_api_and_stay_in_their_spaces(self):
        env = TrovanixEnv(level="1", frame_skip=10)
        try:
            obs, info = env.reset(seed=3)
            self.assertTrue(env.observation_space.contains(obs))
            self.assertIn("raw", info)
            self.assertFalse(info["raw"]["level"]["controls_locked"], "reset closes the start popup")
            action = env.action_space.sample()
            self.assertTrue(env.action_space.contains(action))
            result = env.step(action)
            self.assertEqual(len(result), 5)
            obs, reward, terminated, truncated, info = result
            self.assertTrue(env.observation_space.contains(obs))
            self.assertIsInstance(reward, float)
            self.assertIsInstance(terminated, bool)
            self.assertIsInstance(truncated, bool)
            self.assertEqual(info["frames"], 10)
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

    def test_dict_observations_and_bad_settings(self):
        env = TrovanixEnv(level="1", observation="dict")
        try:
            obs, _ = env.reset(seed=1)
            self.assertEqual(set(obs), {"forklift", "level", "targets"})
            self.assertTrue(env.observation_space.contains(obs))
        finally:
            env.close()
        with self.assertRaises(ValueError):
            TrovanixEnv(actions="joystick")
        with self.assertRaises(KeyError):
            trovanix_env.make("Trovanix/Nowhere-v0")

    def test_a_random_agent_runs_1000_steps_on_four_parallel_games(self):
        vec = TrovanixVectorEnv(num_envs=4, level="1", frame_skip=4, actions="continuous", max_seconds=60)
        try:
            observations, infos = vec.reset(seed=100)
            self.assertEqual(len(observations), 4)
            seeds = {info["seed"] for info in infos}
            self.assertEqual(len(seeds), 4, "each game has its own seed")
            vec.single_action_space.seed(5)
            steps, episodes_ended = 0, 0
            for _ in range(250):
                actions = [vec.single_action_space.sample() for _ in range(4)]
                observations, rewards, terminated, truncated, infos = vec.step(actions)
                steps += 4
                for i in range(4):
                    self.assertTrue(vec.single_observation_space.contains(observations[i]))
                    if terminated[i] or truncated[i]:
                        episodes_ended += 1
                        self.assertIn("final_observation", infos[i])
            self.assertEqual(steps, 1000)
            # 250 steps of 4 frames is 20 s of game time: no game reached its 60 s limit yet.
            self.assertEqual(episodes_ended, 0)
        finally:
            vec.close()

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
            self.assertEqual(set(obs), {"forklift", "level", "targets", "image"})
            self.assertTrue(env.observation_space.contains(obs))
        finally:
            env.close()
        with self.assertRaises(ValueError):
            TrovanixEnv(image=(0, 10))


if __name__ == "__main__":
    unittest.main()
