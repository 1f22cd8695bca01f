"""Batch runs of stlmesh over many files, on Dask distributed.

    python3 -m stlmesh.batch info models/ --out results.jsonl
    python3 -m stlmesh.batch check @paths.txt --scheduler tcp://HOST:8786 --out checks.jsonl

Each file gives one JSON object on one line: "path", "ok", "error" and
"seconds", then the keys of stltool info --json or check --json (from the
library's report definitions, through Mesh.info and Mesh.check), or the
"output" a thumbnail or convert run wrote. The worker side is
stlmesh.batch.tasks; placement, retries and scaling are Dask's.
"""

from .command_line import main

__all__ = ["main"]
