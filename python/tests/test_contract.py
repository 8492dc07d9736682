"""The Gymnasium API contract on the package's environments: the rules Gymnasium's own checker
applies (reset, step, spaces, seeding, render, close), written out here so they run with or without
Gymnasium; with Gymnasium installed they run on real gymnasium.Env objects and spaces, and
Gymnasium's checker and registry are tried as well."""
import os
import sys
import unittest

try:
    import trovanix_env
except ImportError:  # run from the source tree
    sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
    import trovanix_env
from trovanix_env import HAVE_GYMNASIUM, TrovanixEnv  # noqa: E402


def plain(x):
    """A comparable form of an observation or action (lists, dicts, bytes, numpy arrays)."""
    if isinstance(x, dict):
        return {k: plain(v) for k, v in x.items()}
    if hasattr(x, "tolist"):
        return x.tolist()
    if isinstance(x, (bytes, bytearray)):
        return bytes(x)
    if isinstance(x, (list, tuple)):
        return [plain(v) for v in x]
    return x


def is_number(x):
    return isinstance(x, (int, float)) or type(x).__name__.startswith(("float", "int"))


class Contract(unittest.TestCase):
    CASES = [
        {"observation": "vector", "actions": "continuous"},
        {"observation": "dict", "actions": "discrete", "frame_skip": 3},
    ]

    def check(self, **kwargs):
        env, twin = TrovanixEnv(level="1", **kwargs), TrovanixEnv(level="1", **kwargs)
        try:
            # Spaces: what reset and step give lies in them; samples lie in them and repeat with a seed.
            self.assertTrue(hasattr(env.action_space, "sample") and hasattr(env.observation_space, "contains"))
            env.action_space.seed(42)
            actions = [env.action_space.sample() for _ in range(6)]
            env.action_space.seed(42)
            self.assertEqual(plain(actions), plain([env.action_space.sample() for _ in range(6)]))
            for a in actions:
                self.assertTrue(env.action_space.contains(a))

            # reset(seed=...) gives (observation, info); the same seed the same observation.
            result = env.reset(seed=123)
            self.assertEqual(len(result), 2)
            obs, info = result
            self.assertIsInstance(info, dict)
            self.assertTrue(env.observation_space.contains(obs), obs)
            obs_twin, _ = twin.reset(seed=123, options={})
            self.assertEqual(plain(obs), plain(obs_twin))

            # step gives (observation, reward, terminated, truncated, info) of the right kinds, and
            # the same actions after the same seed give the same results.
            for a in actions:
                result = env.step(a)
                self.assertEqual(len(result), 5)
                obs, reward, terminated, truncated, info = result
                self.assertTrue(env.observation_space.contains(obs))
                self.assertTrue(is_number(reward), type(reward))
                self.assertIsInstance(terminated, bool)
                self.assertIsInstance(truncated, bool)
                self.assertIsInstance(info, dict)
                twin_result = twin.step(a)
                self.assertEqual(plain(result[:4]), plain(twin_result[:4]))

            # reset() without a seed goes on from the last seeded one: the same in both.
            self.assertEqual(plain(env.reset()[0]), plain(twin.reset()[0]))
            self.assertEqual(env.reset()[1]["seed"], twin.reset()[1]["seed"])
            # A different seed starts a different game.
            self.assertNotEqual(env.reset(seed=1)[1]["seed"], env.reset(seed=2)[1]["seed"])

            # No render mode: render() draws nothing. close() may be called twice.
            self.assertIsNone(env.render())
        finally:
            env.close()
            env.close()
            twin.close()

    def test_the_contract_holds_for_each_kind_of_observation_and_action(self):
        for case in self.CASES:
            with self.subTest(**case):
                self.check(**case)

    @unittest.skipUnless(HAVE_GYMNASIUM, "Gymnasium is not installed: the rules above ran on the package's own spaces")
    def test_gymnasium_checker_and_registry(self):  # pragma: no cover - needs Gymnasium
        import gymnasium
        from gymnasium.utils.env_checker import check_env
        self.assertTrue(trovanix_env.register())
        env = gymnasium.make("Trovanix/Career-1-v0", frame_skip=5)
        try:
            self.assertIsInstance(env.unwrapped, gymnasium.Env)
            check_env(env.unwrapped, skip_render_check=True)
        finally:
            env.close()


if __name__ == "__main__":
    unittest.main()
