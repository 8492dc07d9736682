"""Action and observation spaces: Gymnasium's when it is installed, else small stand-ins with the
same use (shape, dtype, low, high, n, contains, sample, seed) and the same values: numpy arrays
when numpy is installed (Debian's python3-numpy), else plain lists (pictures: bytes of RGB rows)."""
import math
import random

try:  # pragma: no cover - depends on the environment
    import numpy as _np
except ImportError:  # pragma: no cover
    _np = None
try:  # pragma: no cover - depends on the environment
    import gymnasium as _gym
except ImportError:  # pragma: no cover
    _gym = None

HAVE_NUMPY = _np is not None
HAVE_GYMNASIUM = _gym is not None and HAVE_NUMPY


def _finite(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v)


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
        self.dtype = _np.float32 if HAVE_NUMPY else float
        size = math.prod(self.shape)
        self.low = [float(low)] * size
        self.high = [float(high)] * size

    def sample(self):
        # Unbounded entries sample from a unit normal, as Gymnasium does.
        values = [self._rng.uniform(lo, hi) if math.isfinite(lo) and math.isfinite(hi) else self._rng.gauss(0, 1)
                  for lo, hi in zip(self.low, self.high)]
        return vector(values, self.shape)

    def contains(self, x):
        values = list(_np.asarray(x, dtype=float).reshape(-1)) if HAVE_NUMPY else list(x)
        if HAVE_NUMPY and tuple(_np.shape(x)) != self.shape:
            return False
        return len(values) == len(self.low) and all(
            _finite(float(v)) and lo <= v <= hi for v, lo, hi in zip(values, self.low, self.high))


class Discrete(_Space):
    def __init__(self, n):
        super().__init__()
        self.n = n
        self.shape = ()

    def sample(self):
        return self._rng.randrange(self.n)

    def contains(self, x):
        return is_whole(x) and 0 <= int(x) < self.n


class Image(_Space):
    """Pictures as raw RGB rows, top row first: shape (height, width, 3)."""

    def __init__(self, height, width):
        super().__init__()
        self.shape = (height, width, 3)
        self.low, self.high = 0, 255

    def sample(self):
        return picture(bytes(self._rng.randrange(256) for _ in range(math.prod(self.shape))), *self.shape[:2])

    def contains(self, x):
        if HAVE_NUMPY:
            return tuple(_np.shape(x)) == self.shape
        return isinstance(x, (bytes, bytearray)) and len(x) == math.prod(self.shape)


class Dict(_Space):
    def __init__(self, spaces):
        super().__init__()
        self.spaces = dict(spaces)

    def sample(self):
        return {k: s.sample() for k, s in self.spaces.items()}

    def contains(self, x):
        return isinstance(x, dict) and x.keys() == self.spaces.keys() and all(
            s.contains(x[k]) for k, s in self.spaces.items())


def is_whole(x):
    """A whole number as a discrete action is: an int or a numpy integer, never a bool, a float or
    a text."""
    if isinstance(x, bool) or (HAVE_NUMPY and isinstance(x, _np.bool_)):
        return False
    if isinstance(x, int):
        return True
    return HAVE_NUMPY and isinstance(x, _np.integer)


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
    if HAVE_NUMPY:
        return _np.frombuffer(rgb, dtype=_np.uint8).reshape(height, width, 3).copy()
    return bytes(rgb)


def vector(values, shape=None):
    """A vector observation in the space's own type."""
    if HAVE_NUMPY:
        array = _np.asarray(values, dtype=_np.float32)
        return array.reshape(shape) if shape is not None else array
    return [float(v) for v in values]
