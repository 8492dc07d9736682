"""Trovanix as an environment for scripts and learning agents (see docs/agent.md)."""
from .client import MAX_REQUEST_BYTES, AgentClient, AgentError, GameExited, find_program
from .env import (DISCRETE_ACTIONS, VECTOR_SIZE, VECTOR_VERSION, TrovanixEnv, TrovanixVectorEnv, check_action,
                  controls_for, make_spaces, split_vector)
from .spaces import HAVE_GYMNASIUM, HAVE_NUMPY

DIFFICULTIES = ("normal", "hard", "easy", "zen", "extreme")
FRAME_SKIP = 5
FRAMES_PER_SECOND = 50  # physics steps of 0.02 s

# (id stem, scene names, game seconds before the episode is cut) of every kind of level.
_KINDS = [
    ("Tutorial", [("0", "0")], 600),
    ("Career", [(str(n), str(n)) for n in range(1, 81)], 600),
    ("Training", [(str(n), "t_%d" % n) for n in range(18)], 300),
    ("Winter", [(str(n), "winter_%d" % n) for n in range(12)], 600),
    ("Easter", [(str(n), "easter_%d" % n) for n in range(12)], 600),
    ("Summer", [(str(n), "summer_%d" % n) for n in range(12)], 600),
    ("Halloween", [(str(n), "haloween_%d" % n) for n in range(12)], 600),
    ("Special", [(str(n), "xxx_%d" % n) for n in range(12)], 600),
    ("Rodeo", [(str(n), "r_%d" % n) for n in range(1, 11)], 300),
    ("PalletPressure", [(str(n), "pp_%d" % n) for n in range(1, 11)], 900),
    ("Random", [(str(n), "Random_%d" % n) for n in range(1, 6)], 600),
    ("Sandbox", [("", "Sandbox")], 600),
    ("Daily", [("", "Daily_1")], 600),
]


def _environments():
    """Every level on every difficulty: "Trovanix/Career-3-v0" is Normal, "Trovanix/Career-3-Hard-v0"
    the same level on Hard; "Trovanix/Sandbox-v0" and "Trovanix/Daily-v0" have no number."""
    table = {}
    for stem, levels, seconds in _KINDS:
        for number, scene in levels:
            for difficulty in DIFFICULTIES:
                name = "-".join(part for part in (stem, number, "" if difficulty == "normal" else difficulty.title()) if part)
                table["Trovanix/%s-v0" % name] = {
                    "kwargs": {"level": scene, "difficulty": difficulty, "max_seconds": seconds},
                    "max_episode_steps": seconds * FRAMES_PER_SECOND // FRAME_SKIP,
                }
    return table


ENVIRONMENTS = _environments()


def make(env_id, **kwargs):
    """An environment by id (see ENVIRONMENTS); keyword arguments as TrovanixEnv takes them. The
    episode is cut (truncated) after the id's max_seconds of game time; with another frame_skip
    than 5 the id's max_episode_steps scale with it."""
    if env_id not in ENVIRONMENTS:
        raise KeyError("unknown environment %r (Trovanix/Career-1-v0, Trovanix/Training-0-Hard-v0, ...)" % env_id)
    return TrovanixEnv(**{"frame_skip": FRAME_SKIP, **ENVIRONMENTS[env_id]["kwargs"], **kwargs})


def register():
    """Registers the environments with Gymnasium (when it is installed); False otherwise."""
    if not HAVE_GYMNASIUM:
        return False
    import gymnasium
    for env_id, entry in ENVIRONMENTS.items():
        if env_id not in gymnasium.registry:
            gymnasium.register(id=env_id, entry_point="trovanix_env.env:TrovanixEnv",
                               kwargs=dict(entry["kwargs"], frame_skip=FRAME_SKIP),
                               max_episode_steps=entry["max_episode_steps"])
    return True


__all__ = ["AgentClient", "AgentError", "DIFFICULTIES", "DISCRETE_ACTIONS", "ENVIRONMENTS", "GameExited",
           "HAVE_GYMNASIUM", "HAVE_NUMPY", "MAX_REQUEST_BYTES", "TrovanixEnv", "TrovanixVectorEnv", "VECTOR_SIZE",
           "VECTOR_VERSION", "check_action", "controls_for", "find_program", "make", "make_spaces", "register",
           "split_vector"]
