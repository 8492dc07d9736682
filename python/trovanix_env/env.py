"""The game as a reinforcement-learning environment over `trovanix agent`.

TrovanixEnv follows Gymnasium's Env API (reset(seed, options) -> (obs, info); step(action) ->
(obs, reward, terminated, truncated, info); action_space; observation_space) and is a real
gymnasium.Env when Gymnasium is installed. TrovanixVectorEnv steps several of them with batched
numpy arrays, in lock-step from this process or with one worker process per game
(asynchronous=True). docs/agent.md describes the observation vector, the rewards and the info.
"""
import base64
import math
import multiprocessing
import random

from . import spaces
from .client import AgentClient, AgentError

try:  # pragma: no cover - depends on the environment
    import gymnasium as _gym
    _Base = _gym.Env if spaces.HAVE_GYMNASIUM else object
except ImportError:  # pragma: no cover
    _gym = None
    _Base = object
try:  # pragma: no cover - depends on the environment
    import numpy as _np
except ImportError:  # pragma: no cover
    _np = None

# The observation vector the game answers (docs/agent.md): its layout's version and parts.
VECTOR_VERSION = 1
HEADER_SIZE, PALLET_SLOTS, PALLET_ENTRIES, RAYS = 32, 8, 11, 16
VECTOR_SIZE = HEADER_SIZE + PALLET_SLOTS * PALLET_ENTRIES + RAYS
DISCRETE_ACTIONS = [  # (throttle, steer, fork)
    (0, 0, 0), (1, 0, 0), (-1, 0, 0), (1, -1, 0), (1, 1, 0), (-1, -1, 0), (-1, 1, 0), (0, 0, 1), (0, 0, -1)]


def controls_for(throttle, steer, fork):
    """The named control states for a throttle, steer and fork command, each -1..1."""
    for name, v in (("throttle", throttle), ("steer", steer), ("fork", fork)):
        if not (isinstance(v, (int, float)) and math.isfinite(v) and -1.0 <= v <= 1.0):
            raise ValueError("%s must be a finite number from -1 to 1, not %r" % (name, v))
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


def check_action(kind, action):
    """The (throttle, steer, fork) of an action of this kind ("continuous" or "discrete"); raises
    ValueError naming what is wrong (a wrong type, a number out of range, NaN or infinity)."""
    if kind == "discrete":
        if _np is not None and isinstance(action, _np.ndarray) and action.shape == ():
            action = action[()]
        if not spaces.is_whole(action):
            raise ValueError("a discrete action is a whole number from 0 to %d, not %r (%s)" % (
                len(DISCRETE_ACTIONS) - 1, action, type(action).__name__))
        index = int(action)
        if not 0 <= index < len(DISCRETE_ACTIONS):  # -1 would pick the last move silently
            raise ValueError("a discrete action is from 0 to %d, not %d" % (len(DISCRETE_ACTIONS) - 1, index))
        return DISCRETE_ACTIONS[index]
    if isinstance(action, (str, bytes)) or not hasattr(action, "__len__"):
        raise ValueError("a continuous action is 3 numbers (throttle, steer, fork), not %r" % (action,))
    values = list(action.reshape(-1)) if hasattr(action, "reshape") else list(action)
    if len(values) != 3:
        raise ValueError("a continuous action is 3 numbers (throttle, steer, fork), not %d" % len(values))
    out = []
    for name, v in zip(("throttle", "steer", "fork"), values):
        if isinstance(v, bool) or (_np is not None and isinstance(v, _np.bool_)) or not (
                isinstance(v, (int, float)) or (_np is not None and isinstance(v, (_np.integer, _np.floating)))):
            raise ValueError("%s must be a number, not %r (%s)" % (name, v, type(v).__name__))
        v = float(v)
        if not math.isfinite(v):
            raise ValueError("%s must be finite, not %r" % (name, v))
        if not -1.0 <= v <= 1.0:
            raise ValueError("%s must be from -1 to 1, not %r" % (name, v))
        out.append(v)
    return tuple(out)


def split_vector(vector):
    """The parts of an observation vector: forklift (10), level (22), pallets (8 x 11), rays (16)."""
    v = list(vector)
    pallets = [v[HEADER_SIZE + i * PALLET_ENTRIES:HEADER_SIZE + (i + 1) * PALLET_ENTRIES] for i in range(PALLET_SLOTS)]
    return {"forklift": v[0:10], "level": v[10:HEADER_SIZE], "pallets": pallets, "rays": v[VECTOR_SIZE - RAYS:]}


def make_spaces(observation, actions, image):
    """The action space and the observation space of an environment so made."""
    action_space = spaces.box(-1.0, 1.0, (3,)) if actions == "continuous" else spaces.discrete(len(DISCRETE_ACTIONS))
    picture_space = spaces.image(image[1], image[0]) if image else None
    inf = float("inf")
    if observation == "vector":
        return action_space, spaces.box(-inf, inf, (VECTOR_SIZE,))
    if observation == "image":
        return action_space, picture_space
    parts = {"forklift": spaces.box(-inf, inf, (10,)), "level": spaces.box(-inf, inf, (HEADER_SIZE - 10,)),
             "pallets": spaces.box(-inf, inf, (PALLET_SLOTS, PALLET_ENTRIES)), "rays": spaces.box(0.0, 1.0, (RAYS,))}
    if picture_space:
        parts["image"] = picture_space
    return action_space, spaces.dict_space(parts)


class TrovanixEnv(_Base):
    """One level of the game. `level` is a level id or scene name; `observation` "vector", "dict"
    or "image"; `actions` "continuous" (throttle, steer, fork in -1..1) or "discrete" (9 moves);
    `frame_skip` physics steps per step; `reward` entries of the reward table to change (see
    docs/agent.md); `max_seconds` of game time before the episode is cut (truncated). `image`
    (width, height) asks for a picture of the camera's view after every step (the observation with
    "image", an entry of "dict" observations, else info["image"]): the game then runs in
    `trovanix-desktop agent`, which draws it offscreen."""

    metadata = {"render_modes": ["rgb_array"]}

    def __init__(self, level="1", difficulty="normal", observation="vector", actions="continuous", frame_skip=5,
                 reward=None, max_seconds=300, program=None, data_dir=None, image=None, render_mode=None):
        if observation not in ("vector", "dict", "image"):
            raise ValueError("observation must be 'vector', 'dict' or 'image'")
        if actions not in ("continuous", "discrete"):
            raise ValueError("actions must be 'continuous' or 'discrete'")
        if not spaces.is_whole(frame_skip) or frame_skip < 1:
            raise ValueError("frame_skip must be a whole number of at least 1")
        if render_mode not in (None, "rgb_array"):
            raise ValueError("render_mode must be None or 'rgb_array'")
        if reward is not None and not isinstance(reward, dict):
            raise ValueError("reward is a dict of reward table entries (delivery, crash, finish, parking, failure, time)")
        if image is None and (observation == "image" or render_mode == "rgb_array"):
            image = (128, 128)
        if image is not None:
            width, height = (int(v) for v in image)
            if not (1 <= width <= 4096 and 1 <= height <= 4096):
                raise ValueError("image is (width, height), each 1 to 4096 pixels")
            image = (width, height)
        self.level, self.difficulty, self.frame_skip = str(level), difficulty, int(frame_skip)
        self.reward_table, self.max_seconds, self.image, self.render_mode = reward, max_seconds, image, render_mode
        self._observation_kind, self._action_kind = observation, actions
        self.action_space, self.observation_space = make_spaces(observation, actions, image)
        self._client = None
        self._client = AgentClient(program=program, data_dir=data_dir, pictures=image is not None)
        self._rng = random.Random()
        self._last = None
        self._picture = None
        self._return, self._length = 0.0, 0

    # ---- Gymnasium API -------------------------------------------------------------------------

    def reset(self, seed=None, options=None):
        if _Base is not object:
            super().reset(seed=seed)  # Gymnasium's own np_random, seeded as its checker expects
        if seed is not None:
            self._rng = random.Random(seed)
            self.action_space.seed(seed)
        game_seed = seed if seed is not None else self._rng.randrange(2 ** 31)
        play = {"op": "play", "level": self.level, "difficulty": self.difficulty, "seed": game_seed,
                "max_seconds": self.max_seconds}
        if self.reward_table:
            play["reward"] = dict(self.reward_table)
        answer = self._start(self._client.request(play))
        if self.image:
            answer = self._client.request({"op": "observe", "image": self._image_request()})
            self._picture = self._decode(answer["image"])
        self._last = answer
        self._return, self._length = 0.0, 0
        info = {"raw": answer["observation"], "seed": game_seed, "action_mask": self._mask(answer)}
        if self.image and self._observation_kind == "vector":
            info["image"] = self._picture
        return self._observe(answer), info

    def step(self, action):
        self.send_step(action)
        return self.finish_step()

    def render(self):
        """The last picture of the camera's view (render_mode "rgb_array"), else None."""
        return self._picture if self.render_mode == "rgb_array" else None

    def close(self):
        """Ends the game; never raises, may be called twice."""
        client, self._client = getattr(self, "_client", None), None
        if client:
            client.close()

    def __del__(self):
        self.close()

    # ---- Split step, for vectors of environments ------------------------------------------------

    def send_step(self, action):
        """Checks the action and sends its step (ValueError for a bad action: nothing is sent)."""
        throttle, steer, fork = check_action(self._action_kind, action)
        request = {"op": "step", "frames": self.frame_skip, "controls": controls_for(throttle, steer, fork)}
        if self.image:
            request["image"] = self._image_request()
        self._step_id = self._client.send(request)

    def finish_step(self):
        answer = self._client.receive(self._step_id)
        reward, frames = float(answer["reward"]), answer["frames"]
        if self.image:
            self._picture = self._decode(answer["image"])
        if answer["observation"]["level"] and answer["observation"]["level"]["poster_shown"] and not answer["ended"]:
            answer = self._claim_poster(answer)
            reward += float(answer.get("reward", 0))
            if self.image:
                self._picture = self._decode(self._client.request({"op": "observe", "image": self._image_request()})["image"])
        self._last = answer
        self._return += reward
        self._length += 1
        terminated, truncated = bool(answer["ended"]), bool(answer["cut"])
        outcome = answer["episode"]["outcome"]
        info = {"raw": answer["observation"], "frames": frames, "outcome": outcome,
                "is_success": outcome == "completed", "action_mask": self._mask(answer)}
        if terminated or truncated:
            info["episode"] = {"r": self._return, "l": self._length}
        if self.image and self._observation_kind == "vector":
            info["image"] = self._picture
        return self._observe(answer), reward, terminated, truncated, info

    # ---- Helpers ---------------------------------------------------------------------------------

    def _mask(self, answer):
        """The discrete moves that do something now: all while the driver has the controls, else
        only standing still (a popup, the summary, the episode's end)."""
        level = answer["observation"].get("level") or {}
        driving = bool(level) and not (level.get("controls_locked") or level.get("poster_shown") or
                                       level.get("summary_shown") or answer.get("episode", {}).get("outcome"))
        mask = [1] * len(DISCRETE_ACTIONS) if driving else [1] + [0] * (len(DISCRETE_ACTIONS) - 1)
        return _np.asarray(mask, dtype=_np.int8) if _np is not None else mask

    def _image_request(self):
        return {"width": self.image[0], "height": self.image[1], "format": "rgb"}

    def _decode(self, image):
        return spaces.picture(base64.b64decode(image["data"]), image["height"], image["width"])

    def _press_when_reachable(self, widget, frames=400):
        for _ in range(frames):
            answer = self._client.request({"op": "press", "widget": widget}, check=False)
            if "error" not in answer:
                return answer
            self._client.request({"op": "step", "frames": 1})
        raise AgentError("could not press " + widget)

    def _start(self, answer):
        """Closes the start popup by its button, as a player does, and waits for the controls."""
        widgets = self._client.request({"op": "widgets"})["widgets"]
        start = [w["path"] for w in widgets if w["kind"] == "Button" and w["path"].endswith("StartButton")]
        if start:
            answer = self._press_when_reachable(start[0])
        for _ in range(500):
            if not (answer["observation"].get("level") or {}).get("controls_locked"):
                break
            answer = self._client.request({"op": "step", "frames": 1})
        return answer

    def _claim_poster(self, answer):
        widgets = self._client.request({"op": "widgets"})["widgets"]
        claim = [w["path"] for w in widgets if w["path"].endswith("PosterClaimButton")]
        reward = 0.0
        if claim:
            answer = self._press_when_reachable(claim[0])
            reward += float(answer.get("reward", 0))
        for _ in range(500):  # as many frames as the start popup gets, never a session that hangs
            if not (answer["observation"].get("level") or {}).get("poster_shown"):
                answer["reward"] = reward
                return answer
            answer = self._client.request({"op": "step", "frames": 1})
            reward += float(answer["reward"])
        raise AgentError("the poster panel did not close")

    def _observe(self, answer):
        if self._observation_kind == "image":
            return self._picture
        v = answer["vector"]
        if self._observation_kind == "vector":
            return spaces.vector(v)
        p = split_vector(v)
        parts = {"forklift": spaces.vector(p["forklift"]), "level": spaces.vector(p["level"]),
                 "pallets": spaces.vector(p["pallets"], (PALLET_SLOTS, PALLET_ENTRIES)), "rays": spaces.vector(p["rays"])}
        if self.image:
            parts["image"] = self._picture
        return parts


# ---- Vectors of environments ---------------------------------------------------------------------

def _autoreset(env, result):
    """Gymnasium's same-step autoreset: an ended episode's last observation and info go into the
    new episode's info as final_observation and final_info."""
    observation, reward, terminated, truncated, info = result
    if terminated or truncated:
        final_observation, final_info = observation, info
        observation, info = env.reset()
        info = dict(info, final_observation=final_observation, final_info=final_info)
    return observation, reward, terminated, truncated, info


def _worker(connection, env_kwargs):
    """One game in a process of its own, as the asynchronous vector env drives it."""
    env = None
    try:
        env = TrovanixEnv(**env_kwargs)
        while True:
            command, data = connection.recv()
            try:
                if command == "reset":
                    connection.send(("ok", env.reset(seed=data)))
                elif command == "step":
                    connection.send(("ok", _autoreset(env, env.step(data))))
                elif command == "close":
                    connection.send(("ok", None))
                    return
            except Exception as e:  # noqa: BLE001 - handed to the main process
                connection.send(("error", (type(e).__name__, str(e))))
    except (EOFError, KeyboardInterrupt, BrokenPipeError):
        pass
    except Exception as e:  # noqa: BLE001 - the game could not start
        try:
            connection.send(("error", (type(e).__name__, str(e))))
        except Exception:  # noqa: BLE001
            pass
    finally:
        if env is not None:
            env.close()


def _stack(values):
    first = values[0]
    if isinstance(first, dict):
        return {k: _stack([v[k] for v in values]) for k in first}
    if _np is not None:
        return _np.stack([_np.asarray(v) for v in values])
    return list(values)


def _batch_infos(infos):
    """Per-env info dicts as Gymnasium's vector envs give them: one array a key (object arrays for
    values that are not numbers) and a "_key" mask of the envs that have it."""
    n = len(infos)
    out = {}
    for i, info in enumerate(infos):
        for key, value in info.items():
            if key not in out:
                numeric = isinstance(value, (bool, int, float)) and _np is not None
                out[key] = _np.zeros(n, dtype=type(value)) if numeric else (
                    _np.full(n, None, dtype=object) if _np is not None else [None] * n)
                out["_" + key] = _np.zeros(n, dtype=bool) if _np is not None else [False] * n
            out[key][i] = value
            out["_" + key][i] = True
    return out


class _Remote(Exception):
    pass


class TrovanixVectorEnv(_gym.vector.VectorEnv if spaces.HAVE_GYMNASIUM else object):
    """`num_envs` games stepped together with batched numpy arrays: observations (num_envs, ...),
    rewards (float64), terminated and truncated (bool); infos as Gymnasium's vector envs give them.
    An environment whose episode ends is reset in the same step: its last observation and info are
    in infos["final_observation"][i] and infos["final_info"][i] (masks "_final_observation",
    "_final_info"). asynchronous=False steps every game from this process (all sends, then all
    reads); True gives each game a worker process of its own, so that the answers' decoding runs
    in parallel too. Every action is checked before any is sent: a bad one raises ValueError and
    no game moves."""

    def __init__(self, num_envs=4, asynchronous=False, context="spawn", **env_kwargs):
        if _np is None:
            raise ImportError("TrovanixVectorEnv batches into numpy arrays: install numpy (Debian: python3-numpy)")
        if not spaces.is_whole(num_envs) or num_envs < 1:
            raise ValueError("num_envs must be a whole number of at least 1")
        self.num_envs, self.asynchronous = num_envs, asynchronous
        self._kind = env_kwargs.get("actions", "continuous")
        self.envs, self._workers, self._connections = [], [], []
        self.closed = False
        if asynchronous:
            ctx = multiprocessing.get_context(context)
            for _ in range(num_envs):
                parent, child = ctx.Pipe()
                process = ctx.Process(target=_worker, args=(child, env_kwargs), daemon=True)
                process.start()
                child.close()
                self._workers.append(process)
                self._connections.append(parent)
            image = env_kwargs.get("image")
            observation = env_kwargs.get("observation", "vector")
            if image is None and (observation == "image" or env_kwargs.get("render_mode") == "rgb_array"):
                image = (128, 128)
            self.single_action_space, self.single_observation_space = make_spaces(observation, self._kind, image)
        else:
            self.envs = [TrovanixEnv(**env_kwargs) for _ in range(num_envs)]
            self.single_action_space = self.envs[0].action_space
            self.single_observation_space = self.envs[0].observation_space
        if spaces.HAVE_GYMNASIUM:
            from gymnasium.vector.utils import batch_space
            self.action_space = batch_space(self.single_action_space, num_envs)
            self.observation_space = batch_space(self.single_observation_space, num_envs)

    def _gather(self, command, data):
        for connection, item in zip(self._connections, data):
            connection.send((command, item))
        results, error = [], None
        for i, connection in enumerate(self._connections):  # every answer read, so none is left behind
            try:
                status, value = connection.recv()
            except EOFError:
                status, value = "error", ("GameExited", "the worker of env %d ended" % i)
            if status == "error" and error is None:
                error = "env %d: %s: %s" % (i, value[0], value[1])
            results.append(value)
        if error:
            raise AgentError(error)
        return results

    def reset(self, seed=None, options=None):
        seeds = [None if seed is None else seed + i for i in range(self.num_envs)]
        if self.asynchronous:
            results = self._gather("reset", seeds)
        else:
            results = [env.reset(seed=s) for env, s in zip(self.envs, seeds)]
        return _stack([r[0] for r in results]), _batch_infos([r[1] for r in results])

    def step(self, actions):
        actions = list(actions)
        if len(actions) != self.num_envs:
            raise ValueError("%d actions for %d envs" % (len(actions), self.num_envs))
        for i, a in enumerate(actions):  # all checked before any is sent
            try:
                check_action(self._kind, a)
            except ValueError as e:
                raise ValueError("action %d: %s" % (i, e)) from None
        if self.asynchronous:
            results = self._gather("step", actions)
        else:
            for env, action in zip(self.envs, actions):
                env.send_step(action)
            results, error = [], None
            for i, env in enumerate(self.envs):
                try:
                    results.append(_autoreset(env, env.finish_step()))
                except AgentError as e:
                    error = error or e
            if error:
                raise error
        observations, rewards, terminated, truncated, infos = zip(*results)
        return (_stack(list(observations)), _np.asarray(rewards, dtype=_np.float64),
                _np.asarray(terminated, dtype=bool), _np.asarray(truncated, dtype=bool), _batch_infos(list(infos)))

    def close(self, **kwargs):
        """Ends every game; never raises, may be called twice."""
        if getattr(self, "closed", True):
            return
        self.closed = True
        for env in self.envs:
            env.close()
        for connection in self._connections:
            try:
                connection.send(("close", None))
            except Exception:  # noqa: BLE001
                pass
        for process, connection in zip(self._workers, self._connections):
            process.join(timeout=15)
            if process.is_alive():
                process.kill()
                process.join()
            try:
                connection.close()
            except Exception:  # noqa: BLE001
                pass

    def __del__(self):
        try:
            self.close()
        except Exception:  # noqa: BLE001
            pass
