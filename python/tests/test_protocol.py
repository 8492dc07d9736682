"""The agent protocol itself: a level played to its summary by requests, replayed byte for byte,
and bad requests that are answered without ending the session."""
import json
import os
import subprocess
import sys
import unittest

try:
    import trovanix_env  # noqa: F401
except ImportError:  # run from the source tree
    sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
from trovanix_env.client import AgentClient, find_program  # noqa: E402


def run_requests(requests):
    """Every answer line of one session fed these request lines."""
    text = "".join(json.dumps(r, separators=(",", ":")) + "\n" for r in requests)
    done = subprocess.run([find_program(), "agent", "--log-level", "error"], input=text, capture_output=True,
                          text=True, timeout=600, check=True)
    return done.stdout.splitlines()


class Protocol(unittest.TestCase):
    def test_a_level_driven_by_requests_reaches_its_summary_and_replays_byte_for_byte(self):
        requests, answers = [], []
        with AgentClient() as agent:
            def ask(request, check=True, replay_as=None):
                # Replayed with the id the client gave it: the answer echoes it.
                request_id = agent.send(request)
                requests.append(dict(replay_as or request, id=request_id))
                line = agent.receive_line()
                answers.append(line)
                answer = json.loads(line)
                if check and "error" in answer:
                    raise AssertionError(answer["error"])
                return answer

            ask({"op": "play", "level": "1", "seed": 5, "reward": {"crash": -0.5}})
            buttons = [w["path"] for w in ask({"op": "widgets"})["widgets"] if w["path"].endswith("StartButton")]
            self.assertTrue(buttons, "the start popup's button is listed")
            answer = ask({"op": "press", "widget": buttons[0]})
            rewards, steps = 0.0, 0
            while not answer.get("ended") and steps < 20000:
                level = answer["observation"]["level"]
                if level["poster_shown"]:
                    claimed = ask({"op": "press", "widget": "UI Root/PosterPanel/PosterCollect/PosterClaimButton"},
                                  check=False)
                    answer = claimed if "error" not in claimed else ask({"op": "step", "frames": 1})
                    continue
                if level["summary_shown"]:
                    answer = ask({"op": "step", "frames": 10})
                    continue
                # The bot chooses; the request that replays it names the controls it chose.
                request_id = agent.send({"op": "step", "frames": 1, "driver": "bot"})
                line = agent.receive_line()
                answer = json.loads(line)
                requests.append({"op": "step", "frames": 1, "controls": answer["controls"], "id": request_id})
                answers.append(line)
                rewards += answer["reward"]
                steps += 1
            self.assertTrue(answer["ended"], "the level reached its summary")
            level = answer["observation"]["level"]
            self.assertEqual(level["delivered"], level["to_deliver"])
            # The reward table: a pallet 1, a crash -0.5 (as asked), the finish 1, parking 1.
            self.assertEqual(answer["episode"]["outcome"], "completed")
            self.assertAlmostEqual(rewards, level["delivered"] - 0.5 * level["crashes"] + 1 + (
                1 if answer["episode"]["parked"] else 0))
            self.assertAlmostEqual(rewards, answer["episode"]["return"])
            while "summary" not in answer["observation"]["level"]:
                answer = ask({"op": "step", "frames": 10})
            self.assertGreaterEqual(answer["observation"]["level"]["summary"]["stars"], 1)
            summary_widgets = ask({"op": "widgets"})["widgets"]
            self.assertTrue(any("Summary" in w["path"] for w in summary_widgets), summary_widgets[:5])

        requests.append({"op": "quit"})
        replayed = run_requests(requests)
        self.assertEqual(len(replayed), len(answers) + 1)
        for i, (again, first) in enumerate(zip(replayed, answers)):
            if again != first:
                self.fail("answer %d differs: %s ... / %s ..." % (i, again[:300], first[:300]))

    def test_bad_requests_are_answered_and_the_session_goes_on(self):
        answers = run_requests([
            {"op": "step"},
            {"op": "fly"},
            {"op": "play", "level": "999"},
            {"op": "play", "level": "1", "difficulty": "brutal"},
            {"op": "play", "level": "1"},
            {"op": "step", "frames": 0},
            {"op": "step", "controls": {"turbo": True}},
            {"op": "step", "controls": {"pedal": 300}},
            {"op": "press", "widget": "Nowhere/Button"},
            {"op": "observe", "image": {"width": 8, "height": 8}},
            {"op": "observe"},
            {"op": "step", "frames": 2.5},
            {"op": "play", "level": "1", "seed": 1.5},
            {"op": "observe"},
            {"op": "quit"},
        ])
        parsed = [json.loads(a) for a in answers]
        self.assertEqual(len(parsed), 15)
        errors = [p.get("error", "") for p in parsed]
        self.assertIn("no game yet", errors[0])
        self.assertIn("unknown op 'fly'", errors[1])
        self.assertIn("999", errors[2])
        self.assertIn("difficulty", errors[3])
        self.assertNotIn("error", parsed[4])
        self.assertIn("'frames'", errors[5])
        self.assertIn("unknown control 'turbo'", errors[6])
        self.assertIn("'pedal'", errors[7])
        self.assertIn("no object 'Nowhere/Button'", errors[8])
        self.assertIn("trovanix-desktop agent", errors[9])
        self.assertNotIn("error", parsed[10])
        self.assertEqual(parsed[10]["observation"]["scene"], "1")
        # A number that is not whole is refused, not cut: the game goes on as it was.
        self.assertIn("'frames' must be a whole number", errors[11])
        self.assertIn("'seed' must be a whole number", errors[12])
        self.assertEqual(parsed[13]["observation"]["frame"], parsed[10]["observation"]["frame"])
        self.assertEqual(parsed[14], {"ok": True})
        # A line that is not JSON at all.
        done = subprocess.run([find_program(), "agent"], input="{oops\n", capture_output=True, text=True, timeout=60)
        self.assertIn("not a JSON request", json.loads(done.stdout)["error"])


if __name__ == "__main__":
    unittest.main()
