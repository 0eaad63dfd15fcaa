#!/usr/bin/env python3
"""Peak resident memory of lumeo-render on a long file: renders one hour of stereo 48 kHz noise
and reports the render's peak resident set size, which must stay below 64 MB however long the file.

usage: tools/render/memory_bench.py [--render PATH] [--minutes N] [--limit-mb N]
"""
import argparse
import os
import resource
import struct
import subprocess
import sys
import tempfile
import time

RATE = 48000
CHANNELS = 2


def write_noise_wav(path, frames):
    """16-bit PCM white noise at a quarter of full scale, written in chunks."""
    data_bytes = frames * CHANNELS * 2
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + data_bytes) + b"WAVEfmt " +
                struct.pack("<IHHIIHH", 16, 1, CHANNELS, RATE, RATE * CHANNELS * 2, CHANNELS * 2, 16) +
                b"data" + struct.pack("<I", data_bytes))
        chunk = 1 << 20
        left = data_bytes
        while left > 0:
            n = min(chunk, left)
            # Random bytes with the high byte of every sample shifted down by two bits: -12 dBFS noise.
            raw = bytearray(os.urandom(n))
            raw[1::2] = bytes(((b & 0x80) | (b >> 2)) for b in raw[1::2])
            f.write(raw)
            left -= n


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default_render = os.path.join(here, "..", "..", "build", "linux", "tools", "render", "lumeo-render")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--render", default=os.path.normpath(default_render))
    parser.add_argument("--minutes", type=float, default=60.0)
    parser.add_argument("--limit-mb", type=float, default=64.0)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="lumeo-memory-bench-") as work:
        source = os.path.join(work, "long.wav")
        frames = int(args.minutes * 60 * RATE)
        print(f"writing {args.minutes:g} minutes of stereo {RATE} Hz noise ...", flush=True)
        write_noise_wav(source, frames)
        started = time.monotonic()
        result = subprocess.run([args.render, "--quiet", source, "-o", os.path.join(work, "wet.wav")])
        seconds = time.monotonic() - started
        if result.returncode != 0:
            print(f"lumeo-render failed with status {result.returncode}", file=sys.stderr)
            return 1
        peak_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024.0  # kilobytes on Linux
        print(f"rendered {args.minutes * 60:g} s of audio in {seconds:.1f} s ({args.minutes * 60 / seconds:.0f}x realtime)")
        print(f"peak resident set: {peak_mb:.1f} MB (limit {args.limit_mb:g} MB)")
        return 0 if peak_mb < args.limit_mb else 1


if __name__ == "__main__":
    sys.exit(main())
