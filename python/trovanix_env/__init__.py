"""Trovanix as an environment for scripts and learning agents (see README, "The agent interface")."""
from .client import AgentClient, AgentError, find_program
from .env import DISCRETE_ACTIONS, VECTOR_SIZE, TrovanixEnv, TrovanixVectorEnv, controls_for, vector_observation
from .spaces import HAVE_GYMNASIUM

# Environment ids: career levels, and one of each other mode.
ENVIRONMENTS = {f"Trovanix/Career-{n}-v0": {"level": str(n)} for n in range(1, 81)}
ENVIRONMENTS.update({
    "Trovanix/PalletPressure-1-v0": {"level": "pp_1"},
    "Trovanix/Rodeo-1-v0": {"level": "r_1"},
    "Trovanix/Random-1-v0": {"level": "Random_1"},
    "Trovanix/Training-0-v0": {"level": "t_0"},
})


def make(env_id, **kwargs):
    """An environment by id (see ENVIRONMENTS); keyword arguments as TrovanixEnv takes them."""
    if env_id not in ENVIRONMENTS:
        raise KeyError("unknown environment %r" % env_id)
    return TrovanixEnv(**{**ENVIRONMENTS[env_id], **kwargs})


def register():
    """Registers the environments with Gymnasium (when it is installed); False otherwise."""
    if not HAVE_GYMNASIUM:
        return False
    import gymnasium
    for env_id, kwargs in ENVIRONMENTS.items():
        if env_id not in gymnasium.registry:
            gymnasium.register(id=env_id, entry_point="trovanix_env.env:TrovanixEnv", kwargs=kwargs)
    return True


__all__ = ["AgentClient", "AgentError", "ENVIRONMENTS", "HAVE_GYMNASIUM", "TrovanixEnv", "TrovanixVectorEnv",
           "controls_for", "find_program", "make", "register", "vector_observation", "VECTOR_SIZE", "DISCRETE_ACTIONS"]
