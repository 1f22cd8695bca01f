"""What the server that the local workers are forked from loads before it
forks them: Dask and the worker's side of the run, which each worker would
otherwise load after it starts. Imported in that server alone."""

import gc

from .local_cluster import keep_pandas_out

keep_pandas_out()

import distributed  # noqa: E402,F401  (for the workers)
import numpy  # noqa: E402,F401

from . import tasks  # noqa: E402,F401

try:
    import lz4  # noqa: F401  (Dask's compression, where installed)
except ImportError:
    pass

# Frozen out of the garbage collector's passes, in the server and in every
# worker forked from it: the server's exit, which the run waits for, took
# 0.4 s of passes over them, and a worker's collections skip them too.
gc.freeze()
