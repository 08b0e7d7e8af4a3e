#!/usr/bin/python3
"""Reference answers for the text diff tests.

Generates seeded random cases (old text, new text, third text, a match query) and prints, one
JSON object per line, the answers of the Python diff-match-patch module with its diff time limit
off: the raw and semantically cleaned diffs, the patch text, the result of applying the patches
to the third text, and the fuzzy match.

usage: oracle.py SEED COUNT [FIRST_INDEX]
"""

import json
import multiprocessing
import random
import sys

import diff_match_patch

WORDS = (
    "the of and to a in that it was he for on are as with his they at be this from I have or "
    "by one had not but what all were when we there can an your which their said if do will "
    "each about how up out them then she many some so these would other into has more her two "
    "like him see time could no make than first been its who now people my made over did down "
    "only way find use may water long little very after words called just where most know "
    "river morning lantern harbour quietly remembered letter window garden winter silence"
).split()

ALPHABETS = (
    "ab",
    "abc",
    "ab \n",
    "xy.\r\n",
    "a\U0001F600b\U0001D538 \u00e9\n",
    "\U0001F600\U0001F601\U0001F602\u4e00\u4e8c",
    "e\u0301 .\n",
)


def random_string(rng, alphabet, size):
    return "".join(rng.choice(alphabet) for _ in range(size))


def prose(rng, words, newline="\n"):
    out = []
    for _ in range(words):
        word = rng.choice(WORDS)
        if rng.random() < 0.08:
            word = word.capitalize()
        out.append(word)
        r = rng.random()
        if r < 0.06:
            out.append("." + newline + (newline if rng.random() < 0.3 else ""))
        elif r < 0.12:
            out.append(", ")
        else:
            out.append(" ")
    return "".join(out)


def mutate(rng, text, edits, alphabet):
    for _ in range(edits):
        kind = rng.random()
        pos = rng.randint(0, len(text))
        span = rng.randint(0, min(12, len(text) - pos))
        if kind < 0.35:
            text = text[:pos] + random_string(rng, alphabet, rng.randint(1, 6)) + text[pos:]
        elif kind < 0.6:
            text = text[:pos] + text[pos + span:]
        elif kind < 0.85:
            text = text[:pos] + random_string(rng, alphabet, rng.randint(1, 6)) + text[pos + span:]
        else:
            block = text[pos:pos + span]
            text = text[:pos] + text[pos + span:]
            dest = rng.randint(0, len(text))
            text = text[:dest] + block + text[dest:]
    return text


def word_edits(rng, text, edits, newline="\n"):
    for _ in range(edits):
        pos = rng.randint(0, len(text))
        kind = rng.random()
        if kind < 0.4:
            text = text[:pos] + rng.choice(WORDS) + " " + text[pos:]
        elif kind < 0.7:
            text = text[:pos] + text[pos + rng.randint(1, 30):]
        elif kind < 0.9:
            text = text[:pos] + rng.choice(WORDS) + newline + text[pos + rng.randint(0, 8):]
        else:
            span = rng.randint(20, 120)
            block = text[pos:pos + span]
            text = text[:pos] + text[pos + span:]
            dest = rng.randint(0, len(text))
            text = text[:dest] + block + text[dest:]
    return text


def third_text(rng, old, new, mutate_old):
    r = rng.random()
    if r < 0.1:
        return new
    if r < 0.2:
        return old
    if r < 0.25:
        return ""
    return mutate_old(old)


def make_case(rng, kind):
    if kind == "alphabet":
        alphabet = rng.choice(ALPHABETS)
        old = random_string(rng, alphabet, rng.randint(0, 40))
        new = mutate(rng, old, rng.randint(0, 4), alphabet)
        third = third_text(rng, old, new, lambda t: mutate(rng, t, rng.randint(0, 3), alphabet))
    elif kind == "empty":
        alphabet = rng.choice(ALPHABETS)
        texts = [random_string(rng, alphabet, rng.randint(0, 20)) for _ in range(3)]
        texts[rng.randint(0, 2)] = ""
        if rng.random() < 0.5:
            texts[rng.randint(0, 2)] = ""
        old, new, third = texts
    elif kind in ("prose", "crlf"):
        newline = "\r\n" if kind == "crlf" else "\n"
        old = prose(rng, rng.randint(20, 200), newline)
        new = word_edits(rng, old, rng.randint(1, 8), newline)
        third = third_text(rng, old, new,
                           lambda t: word_edits(rng, t, rng.randint(0, 4), newline))
    elif kind == "long":
        # Changes longer than the matcher's width: split patches, long fuzzy patterns.
        old = prose(rng, rng.randint(30, 120))
        pos = rng.randint(0, len(old))
        new = old[:pos] + prose(rng, rng.randint(10, 60)) + old[pos + rng.randint(0, 150):]
        third = third_text(rng, old, new, lambda t: word_edits(rng, t, rng.randint(0, 3)))
    elif kind == "alike":
        # Lines of one length that differ only in their middle: a line hash that reads only the
        # ends of lines collides for all of them, and the lines are hashed whole instead.
        numbers = [rng.randint(0, 999999) for _ in range(rng.randint(100, 300))]
        old = "".join("Entry of the ledger numbered %06d was closed and signed.\n"
                      % rng.choice(numbers) for _ in range(rng.randint(150, 400)))
        new = word_edits(rng, old, rng.randint(1, 6))
        third = word_edits(rng, old, rng.randint(0, 4))
    elif kind == "repetitive":
        # A few edits in a long text that repeats a phrase many times, some of them right beside
        # a copy of it: the patterns the contexts test are looked up in one pass over the old
        # text, which gives up on those found too often. Some texts hold a character beyond the
        # first plane, so that they are compared as code points.
        phrase = rng.choice((" quartz zebra %s", "\nquartz zebra %s\n")) % rng.choice(WORDS)
        old = prose(rng, rng.randint(2000, 5000))
        for _ in range(rng.randint(70, 140)):
            pos = rng.randint(0, len(old))
            old = old[:pos] + phrase + old[pos:]
        if rng.random() < 0.3:
            pos = rng.randint(0, len(old))
            old = old[:pos] + "\U0001F600" + old[pos:]
        new = old
        for _ in range(rng.randint(1, 4)):
            at = new.find(phrase, rng.randint(0, len(new)))
            if at != -1:
                at += len(phrase)
                new = new[:at] + rng.choice(WORDS) + " " + new[at:]
        new = word_edits(rng, new, rng.randint(0, 5))
        third = word_edits(rng, old, rng.randint(0, 6))
    else:  # large
        # Enough patches for the context search to index the texts. A phrase that the old
        # text holds a few times, with edits beside it, while the new text gains more copies of
        # it: contexts then recur in text that earlier patches inserted.
        phrase = " quartz zebra %s" % rng.choice(WORDS)
        old = prose(rng, rng.randint(4000, 12000))
        for _ in range(3):
            pos = rng.randint(0, len(old))
            old = old[:pos] + phrase + old[pos:]
        new = word_edits(rng, old, rng.randint(40, 90))
        for _ in range(rng.randint(1, 6)):
            pos = rng.randint(0, len(new))
            new = new[:pos] + phrase + new[pos:]
        at = new.find(phrase, len(new) // 2)
        if at != -1:
            new = new[:at + len(phrase)] + "!" + new[at + len(phrase) + 1:]
        third = word_edits(rng, old, rng.randint(0, 10))
    pattern_source = third or old or "x"
    start = rng.randint(0, len(pattern_source) - 1)
    pattern = pattern_source[start:start + rng.randint(1, 32)]
    pattern = mutate(rng, pattern, rng.randint(0, 2), "ab ")[:32] or "a"
    location = max(0, start + rng.randint(-40, 40))
    return old, new, third, pattern, location


def answer(job):
    seed, index = job
    # Each case has its own generator, so a case can be rebuilt from the seed and its index.
    rng = random.Random("%d:%d" % (seed, index))
    kinds = ["alphabet"] * 40 + ["empty"] * 5 + ["prose"] * 30 + ["crlf"] * 10 + ["long"] * 15
    kind = "large" if index % 250 == 249 else rng.choice(kinds)
    if index % 250 == 124:
        kind = "repetitive"
    elif index % 250 == 62:
        kind = "alike"
    old, new, third, pattern, location = make_case(rng, kind)
    dmp = diff_match_patch.diff_match_patch()
    dmp.Diff_Timeout = 0
    diffs = dmp.diff_main(old, new)
    semantic = list(diffs)
    dmp.diff_cleanupSemantic(semantic)
    patches = dmp.patch_make(old, new)
    applied, flags = dmp.patch_apply(patches, third)
    found = dmp.match_main(third, pattern, location)
    return json.dumps({
        "index": index, "kind": kind, "old": old, "new": new, "third": third,
        "diffs": diffs, "semantic": semantic, "patches": dmp.patch_toText(patches),
        "applied": applied, "flags": flags,
        "pattern": pattern, "location": location, "match": found,
    }) + "\n"


def main():
    seed = int(sys.argv[1])
    count = int(sys.argv[2])
    first = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    jobs = [(seed, index) for index in range(first, first + count)]
    with multiprocessing.Pool(3) as pool:
        for line in pool.imap(answer, jobs, chunksize=16):
            sys.stdout.write(line)
            sys.stdout.flush()


if __name__ == "__main__":
    main()
