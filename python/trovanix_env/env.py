"""The game as a reinforcement-learning environment over `trovanix agent`.

TrovanixEnv follows Gymnasium's Env API (reset(seed, options) -> (obs, info); step(action) ->
(obs, reward, terminated, truncated, info); action_space; observation_space) and is a real
gymnasium.Env when Gymnasium is installed. TrovanixVectorEnv steps several environments, each its
own game process, in parallel.
"""
import base64
import math
import random

from . import spaces
from .client import AgentClient, AgentError

try:  # pragma: no cover - depends on the environment
    import gymnasium as _gym
    _Base = _gym.Env
except ImportError:  # pragma: no cover
    _gym = None
    _Base = object

VECTOR_SIZE = 16
DISCRETE_ACTIONS = [  # (throttle, steer, fork)
    (0, 0, 0), (1, 0, 0), (-1, 0, 0), (1, -1, 0), (1, 1, 0), (-1, -1, 0), (-1, 1, 0), (0, 0, 1), (0, 0, -1)]


def _clip(v):
    return max(-1.0, min(1.0, float(v)))


def controls_for(throttle, steer, fork):
    """The named control states for a throttle, steer and fork command, each -1..1."""
    throttle, steer, fork = _clip(throttle), _clip(steer), _clip(fork)
    c = {"wheel": int(round(steer * 100))}
    if throttle > 0.05:
        c.update(forward=True, pedal=int(round(throttle * 100)))
    elif throttle < -0.05:
        c.update(brake=True, reverse=int(round(-throttle * 100)))
    if fork > 0.33:
        c["up"] = True
    elif fork < -0.33:
        c["down"] = True
    return c


def _target(observation):
    """The first pallet still to deliver and its delivery point, else None."""
    points = observation.get("delivery_points") or []
    for i, pallet in enumerate(observation.get("pallets") or []):
        if not pallet["delivered"]:
            return pallet, (points[i] if i < len(points) else None)
    return None, None


def vector_observation(observation):
    """A fixed-size vector in -1..1 from an agent observation (see VECTOR_SIZE)."""
    v = [0.0] * VECTOR_SIZE
    forklift = observation.get("forklift")
    level = observation.get("level") or {}
    if forklift:
        x, _, z = forklift["position"]
        yaw = math.radians(forklift["rotation"][1])
        v[0:6] = [x / 50, z / 50, math.sin(yaw), math.cos(yaw), forklift["speed"] / 10, forklift["fork_height"] / 3]
        pallet, point = _target(observation)
        if pallet:
            v[9:11] = [(pallet["position"][0] - x) / 50, (pallet["position"][2] - z) / 50]
        if point:
            v[11:13] = [(point["position"][0] - x) / 50, (point["position"][2] - z) / 50]
        finish = observation.get("finish")
        if finish:
            v[13:16] = [(finish["position"][0] - x) / 50, (finish["position"][2] - z) / 50, 1.0 if finish["shown"] else 0.0]
    to_deliver = level.get("to_deliver") or 0
    v[6] = (level.get("timer") or 0) / 600
    v[7] = (level.get("delivered") or 0) / to_deliver if to_deliver else 0.0
    v[8] = to_deliver / 50
    return [_clip(x) for x in v]


class TrovanixEnv(_Base):
    """One level of the game. `level` is a level id or scene name; `observation` "vector", "dict"
    or "image"; `actions` "continuous" (throttle, steer, fork in -1..1) or "discrete" (9 moves);
    `frame_skip` physics steps per step; `reward` the agent's reward scheme. `image` (width,
    height) asks for a picture of the camera's view after every step (the observation with
    "image", an entry of "dict" observations, else info["image"]): the game then runs in
    `trovanix-desktop agent`, which draws it offscreen."""

    metadata = {"render_modes": ["rgb_array"]}

    def __init__(self, level="1", difficulty="normal", observation="vector", actions="continuous", frame_skip=5,
                 reward=None, max_seconds=300, program=None, data_dir=None, image=None,
                 render_mode=None):
        if observation not in ("vector", "dict", "image"):
            raise ValueError("observation must be 'vector', 'dict' or 'image'")
        if actions not in ("continuous", "discrete"):
            raise ValueError("actions must be 'continuous' or 'discrete'")
        if frame_skip < 1:
            raise ValueError("frame_skip must be at least 1")
        if render_mode not in (None, "rgb_array"):
            raise ValueError("render_mode must be None or 'rgb_array'")
        if image is None and (observation == "image" or render_mode == "rgb_array"):
            image = (128, 128)
        if image is not None:
            width, height = (int(v) for v in image)
            if not (1 <= width <= 4096 and 1 <= height <= 4096):
                raise ValueError("image is (width, height), each 1 to 4096 pixels")
            image = (width, height)
        self.level, self.difficulty, self.frame_skip = str(level), difficulty, int(frame_skip)
        self.reward_scheme, self.max_seconds, self.image, self.render_mode = reward, max_seconds, image, render_mode
        self._observation_kind, self._action_kind = observation, actions
        self.action_space = spaces.box(-1.0, 1.0, (3,)) if actions == "continuous" else spaces.discrete(len(DISCRETE_ACTIONS))
        picture_space = spaces.image(image[1], image[0]) if image else None
        if observation == "vector":
            self.observation_space = spaces.box(-1.0, 1.0, (VECTOR_SIZE,))
        elif observation == "image":
            self.observation_space = picture_space
        else:
            parts = {"forklift": spaces.box(-1.0, 1.0, (6,)), "level": spaces.box(-1.0, 1.0, (3,)),
                     "targets": spaces.box(-1.0, 1.0, (7,))}
            if picture_space:
                parts["image"] = picture_space
            self.observation_space = spaces.dict_space(parts)
        self._client = AgentClient(program=program, data_dir=data_dir, pictures=image is not None)
        self._rng = random.Random()
        self._last = None
        self._picture = None

    # ---- Gymnasium API -------------------------------------------------------------------------

    def reset(self, seed=None, options=None):
        if _gym is not None:
            super().reset(seed=seed)  # Gymnasium's own np_random, seeded as its checker expects
        if seed is not None:
            self._rng = random.Random(seed)
            self.action_space.seed(seed)
        game_seed = seed if seed is not None else self._rng.randrange(2 ** 31)
        play = {"op": "play", "level": self.level, "difficulty": self.difficulty, "seed": game_seed,
                "max_seconds": self.max_seconds}
        if self.reward_scheme:
            play["reward"] = dict(self.reward_scheme)
        answer = self._client.request(play)
        observation = self._start(answer["observation"])
        if self.image:
            answer = self._client.request({"op": "observe", "image": self._image_request()})
            observation = answer["observation"]
            self._picture = self._decode(answer["image"])
        self._last = observation
        info = {"raw": observation, "seed": game_seed}
        if self.image and self._observation_kind == "vector":
            info["image"] = self._picture
        return self._observe(observation), info

    def step(self, action):
        self.send_step(action)
        return self.finish_step()

    def render(self):
        """The last picture of the camera's view (render_mode "rgb_array"), else None."""
        return self._picture if self.render_mode == "rgb_array" else None

    def close(self):
        if self._client:
            self._client.close()
            self._client = None

    # ---- Split step, for vectors of environments ------------------------------------------------

    def send_step(self, action):
        throttle, steer, fork = self._command(action)
        request = {"op": "step", "frames": self.frame_skip, "controls": controls_for(throttle, steer, fork)}
        if self.image:
            request["image"] = self._image_request()
        self._client.send(request)

    def finish_step(self):
        answer = self._client.receive()
        observation = answer["observation"]
        if self.image:
            self._picture = self._decode(answer["image"])
        if (observation.get("level") or {}).get("poster_shown"):
            observation = self._claim_poster(observation)
            if self.image:
                self._picture = self._decode(self._client.request({"op": "observe", "image": self._image_request()})["image"])
        self._last = observation
        info = {"raw": observation, "frames": answer["frames"]}
        if self.image and self._observation_kind == "vector":
            info["image"] = self._picture
        return self._observe(observation), float(answer["reward"]), bool(answer["ended"]), bool(answer["cut"]), info

    # ---- Helpers ---------------------------------------------------------------------------------

    def _image_request(self):
        return {"width": self.image[0], "height": self.image[1], "format": "rgb"}

    def _decode(self, image):
        return spaces.picture(base64.b64decode(image["data"]), image["height"], image["width"])

    def _command(self, action):
        if self._action_kind == "discrete":
            index = int(action)
            if not 0 <= index < len(DISCRETE_ACTIONS):  # -1 would pick the last move silently
                raise ValueError("a discrete action is 0 to %d, not %r" % (len(DISCRETE_ACTIONS) - 1, action))
            return DISCRETE_ACTIONS[index]
        values = list(action)
        if len(values) != 3:
            raise ValueError("a continuous action is (throttle, steer, fork)")
        return values

    def _press_when_reachable(self, widget, frames=400):
        for _ in range(frames):
            answer = self._client.request({"op": "press", "widget": widget}, check=False)
            if "error" not in answer:
                return answer["observation"]
            self._client.request({"op": "step", "frames": 1})
        raise AgentError("could not press " + widget)

    def _start(self, observation):
        """Closes the start popup by its button, as a player does, and waits for the controls."""
        widgets = self._client.request({"op": "widgets"})["widgets"]
        start = [w["path"] for w in widgets if w["kind"] == "Button" and w["path"].endswith("StartButton")]
        if start:
            observation = self._press_when_reachable(start[0])
        for _ in range(500):
            if not (observation.get("level") or {}).get("controls_locked"):
                break
            observation = self._client.request({"op": "step", "frames": 1})["observation"]
        return observation

    def _claim_poster(self, observation):
        widgets = self._client.request({"op": "widgets"})["widgets"]
        claim = [w["path"] for w in widgets if w["path"].endswith("PosterClaimButton")]
        if claim:
            observation = self._press_when_reachable(claim[0])
        for _ in range(500):  # as many frames as the start popup gets, never a session that hangs
            if not (observation.get("level") or {}).get("poster_shown"):
                return observation
            observation = self._client.request({"op": "step", "frames": 1})["observation"]
        raise AgentError("the poster panel did not close")

    def _observe(self, observation):
        if self._observation_kind == "image":
            return self._picture
        v = vector_observation(observation)
        if self._observation_kind == "vector":
            return spaces.vector(v)
        parts = {"forklift": spaces.vector(v[0:6]), "level": spaces.vector(v[6:9]), "targets": spaces.vector(v[9:16])}
        if self.image:
            parts["image"] = self._picture
        return parts


class TrovanixVectorEnv:
    """`num_envs` environments in parallel processes: each step sends every action first, then
    reads every answer. An environment that ends is reset at once; its last observation is in
    infos[i]["final_observation"]."""

    def __init__(self, num_envs=4, **env_kwargs):
        if num_envs < 1:
            raise ValueError("num_envs must be at least 1")
        self.envs = [TrovanixEnv(**env_kwargs) for _ in range(num_envs)]
        self.num_envs = num_envs
        self.single_action_space = self.envs[0].action_space
        self.single_observation_space = self.envs[0].observation_space

    def reset(self, seed=None):
        results = [env.reset(seed=None if seed is None else seed + i) for i, env in enumerate(self.envs)]
        return [r[0] for r in results], [r[1] for r in results]

    def step(self, actions):
        for env, action in zip(self.envs, actions):
            env.send_step(action)
        results = [env.finish_step() for env in self.envs]
        observations, rewards, terminated, truncated, infos = (list(x) for x in zip(*results))
        for i, env in enumerate(self.envs):
            if terminated[i] or truncated[i]:
                infos[i]["final_observation"] = observations[i]
                observations[i], _ = env.reset()
        return observations, rewards, terminated, truncated, infos

    def close(self):
        for env in self.envs:
            env.close()
