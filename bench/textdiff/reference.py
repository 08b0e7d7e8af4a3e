#!/usr/bin/python3
"""Inputs and the reference timings for the text diff benchmark.

  reference.py generate DIR      writes the benchmark cases into DIR
  reference.py time DIR CASE N [WARMUP]
                                 times make-and-apply of CASE with the Python module, N samples;
                                 prints the median time of one make-and-apply in milliseconds
                                 and writes the merged text to DIR/CASE.python

Times are the process's processor time, and a case that runs for less than SAMPLE_SECONDS is
repeated back to back within each sample (the repeats double until a sample lasts that long),
as bench_textdiff does on the other side.
"""

import os
import random
import statistics
import sys
import time

WORDS = (
    "the of and to a in that it was he for on are as with his they at be this from I have or "
    "by one had not but what all were when we there can an your which their said if do will "
    "each about how up out them then she many some so these would other into has more her two "
    "like him see time could no make than first been its who now people my made over did down "
    "only way find use may water long little very after words called just where most know "
    "river morning lantern harbour quietly remembered letter window garden winter silence "
    "captain whispered evening shadow beneath mountain carriage sister promise forgotten"
).split()

# Benchmark cases: name -> (size in characters, scattered edits on the changed side, edits on
# the target side, moved block length)
CASES = {
    "novel-1mb-200-edits": (1_000_000, 200, 50, 0),
    "moved-block-100kb": (100_000, 0, 10, 20_000),
    "few-edits-100kb": (100_000, 10, 10, 0),
    "few-edits-1mb": (1_000_000, 10, 10, 0),
    "few-edits-10mb": (10_000_000, 10, 10, 0),
}


def novel(rng, size):
    """Paragraphs of sentences, one paragraph per line, chapters now and then."""
    out = []
    total = 0
    chapter = 1
    while total < size:
        if rng.random() < 0.01:
            piece = "\nChapter %d\n\n" % chapter
            chapter += 1
        else:
            sentences = []
            for _ in range(rng.randint(2, 9)):
                words = [rng.choice(WORDS) for _ in range(rng.randint(5, 22))]
                words[0] = words[0].capitalize()
                if rng.random() < 0.2:
                    words.insert(rng.randint(1, len(words) - 1), "\u2014")
                sentences.append(" ".join(words) + rng.choice(".....?!"))
            piece = " ".join(sentences) + "\n"
        out.append(piece)
        total += len(piece)
    return "".join(out)[:size]


def scattered_edits(rng, text, count):
    """Word-sized edits at random places, applied from the end so positions stay valid."""
    positions = sorted(rng.sample(range(len(text)), count), reverse=True)
    for pos in positions:
        kind = rng.random()
        if kind < 0.4:
            text = text[:pos] + rng.choice(WORDS) + " " + text[pos:]
        elif kind < 0.7:
            text = text[:pos] + text[pos + rng.randint(1, 15):]
        else:
            text = text[:pos] + rng.choice(WORDS) + text[pos + rng.randint(1, 10):]
    return text


def move_block(rng, text, length):
    start = rng.randint(0, len(text) - length)
    block = text[start:start + length]
    rest = text[:start] + text[start + length:]
    dest = rng.randint(0, len(rest))
    return rest[:dest] + block + rest[dest:]


def generate(folder):
    os.makedirs(folder, exist_ok=True)
    for name, (size, edits, target_edits, block) in CASES.items():
        rng = random.Random(name)
        base = novel(rng, size)
        changed = move_block(rng, base, block) if block else scattered_edits(rng, base, edits)
        target = scattered_edits(rng, base, target_edits)
        for suffix, text in (("base", base), ("changed", changed), ("target", target)):
            with open(os.path.join(folder, "%s.%s" % (name, suffix)), "w", encoding="utf-8",
                      newline="") as f:
                f.write(text)


def read(folder, name, suffix):
    with open(os.path.join(folder, "%s.%s" % (name, suffix)), encoding="utf-8", newline="") as f:
        return f.read()


SAMPLE_SECONDS = 0.05
MAXIMUM_REPEATS = 1 << 16


def time_sample(base, changed, target, repeats):
    """The average seconds of REPEATS make-and-apply runs back to back, and the merged text."""
    import diff_match_patch
    dmp = diff_match_patch.diff_match_patch()
    started = time.process_time()
    for _ in range(repeats):
        patches = dmp.patch_make(base, changed)
        merged, flags = dmp.patch_apply(patches, target)
    return (time.process_time() - started) / repeats, merged


def time_case(folder, name, runs, warmup=0):
    base, changed, target = (read(folder, name, s) for s in ("base", "changed", "target"))
    for _ in range(warmup):
        time_sample(base, changed, target, 1)
    repeats = 1
    while repeats < MAXIMUM_REPEATS:
        seconds, merged = time_sample(base, changed, target, repeats)
        if seconds * repeats >= SAMPLE_SECONDS:
            break
        repeats *= 2
    timings = []
    for _ in range(runs):
        seconds, merged = time_sample(base, changed, target, repeats)
        timings.append(seconds * 1000)
    with open(os.path.join(folder, name + ".python"), "w", encoding="utf-8", newline="") as f:
        f.write(merged)
    print("%.4f" % statistics.median(timings))


if __name__ == "__main__":
    if sys.argv[1] == "generate":
        generate(sys.argv[2])
    else:
        time_case(sys.argv[2], sys.argv[3], int(sys.argv[4]),
                  int(sys.argv[5]) if len(sys.argv) > 5 else 0)
