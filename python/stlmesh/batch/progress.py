"""The progress bar of a batch run, drawn by tqdm on standard error when it
is a terminal: files done of those found so far (the total once every input
is walked), files per second and errors. Nothing at all otherwise."""

import sys


class Progress:
    def __init__(self, stream=None):
        stream = stream or sys.stderr
        self.bar = None
        self.errors = 0
        if stream.isatty():
            try:
                from tqdm import tqdm
            except ImportError:
                return
            self.bar = tqdm(total=0, unit="file", file=stream, dynamic_ncols=True,
                            bar_format="{n_fmt}/{total_fmt} files [{elapsed}, {rate_fmt}] "
                                       "{postfix}")
            self.bar.set_postfix_str("0 errors", refresh=False)

    def found(self):
        if self.bar is not None:
            self.bar.total += 1

    def found_all(self):
        if self.bar is not None:
            self.bar.refresh()

    def done(self, record):
        if self.bar is None:
            return
        if not record["ok"]:
            self.errors += 1
            self.bar.set_postfix_str(f"{self.errors} errors", refresh=False)
        self.bar.update(1)

    def close(self):
        if self.bar is not None:
            self.bar.close()
