"""Action and observation spaces: Gymnasium's when it is installed, else small stand-ins with the
same use (shape, low, high, n, contains, sample, seed) over plain lists (pictures: bytes of RGB rows)."""
import math
import random

try:  # pragma: no cover - depends on the environment
    import gymnasium as _gym
    import numpy as _np
except ImportError:  # pragma: no cover
    _gym = None
    _np = None

HAVE_GYMNASIUM = _gym is not None


class _Space:
    def __init__(self):
        self._rng = random.Random()

    def seed(self, seed=None):
        self._rng = random.Random(seed)
        return [seed]


class Box(_Space):
    def __init__(self, low, high, shape):
        super().__init__()
        self.shape = tuple(shape)
        size = math.prod(self.shape)
        self.low = [float(low)] * size if not isinstance(low, (list, tuple)) else [float(v) for v in low]
        self.high = [float(high)] * size if not isinstance(high, (list, tuple)) else [float(v) for v in high]

    def sample(self):
        return [self._rng.uniform(lo, hi) for lo, hi in zip(self.low, self.high)]

    def contains(self, x):
        values = list(x)
        return len(values) == len(self.low) and all(
            isinstance(v, (int, float)) and lo <= v <= hi for v, lo, hi in zip(values, self.low, self.high))


class Discrete(_Space):
    def __init__(self, n):
        super().__init__()
        self.n = n

    def sample(self):
        return self._rng.randrange(self.n)

    def contains(self, x):
        return isinstance(x, int) and 0 <= x < self.n


class Image(_Space):
    """Pictures as raw RGB rows (bytes), top row first: shape (height, width, 3)."""

    def __init__(self, height, width):
        super().__init__()
        self.shape = (height, width, 3)
        self.low, self.high = 0, 255

    def sample(self):
        return bytes(self._rng.randrange(256) for _ in range(self.shape[0] * self.shape[1] * 3))

    def contains(self, x):
        return isinstance(x, (bytes, bytearray)) and len(x) == self.shape[0] * self.shape[1] * 3


class Dict(_Space):
    def __init__(self, spaces):
        super().__init__()
        self.spaces = dict(spaces)

    def sample(self):
        return {k: s.sample() for k, s in self.spaces.items()}

    def contains(self, x):
        return isinstance(x, dict) and x.keys() == self.spaces.keys() and all(
            s.contains(x[k]) for k, s in self.spaces.items())


def box(low, high, shape):
    if HAVE_GYMNASIUM:
        return _gym.spaces.Box(low=low, high=high, shape=shape, dtype=_np.float32)
    return Box(low, high, shape)


def discrete(n):
    return _gym.spaces.Discrete(n) if HAVE_GYMNASIUM else Discrete(n)


def dict_space(spaces):
    return _gym.spaces.Dict(spaces) if HAVE_GYMNASIUM else Dict(spaces)


def image(height, width):
    if HAVE_GYMNASIUM:
        return _gym.spaces.Box(low=0, high=255, shape=(height, width, 3), dtype=_np.uint8)
    return Image(height, width)


def picture(rgb, height, width):
    """A picture observation in the space's own type, from raw RGB rows."""
    if HAVE_GYMNASIUM:
        return _np.frombuffer(rgb, dtype=_np.uint8).reshape(height, width, 3).copy()
    return bytes(rgb)


def vector(values):
    """A vector observation in the space's own type."""
    if HAVE_GYMNASIUM:
        return _np.asarray(values, dtype=_np.float32)
    return [float(v) for v in values]
