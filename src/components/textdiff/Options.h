#pragma once

namespace textdiff {

// Tuning of the diff, the fuzzy matcher and the patches. The defaults are the conventional ones;
// both mergers of the application use them unchanged.
struct Options {
    // Seconds a diff may spend before it settles for a coarser answer; 0 or less means no limit
    // (and then the half-match shortcut, which may miss the minimal diff, is not used either).
    double diffTimeout = 1.0;
    // Cost of an empty edit operation, in characters, for the efficiency clean-up.
    int diffEditCost = 4;
    // 0.0 accepts only a perfect match, 1.0 accepts anything.
    double matchThreshold = 0.5;
    // How far from the expected location a match may lie: a match this many characters away
    // scores as badly as a complete mismatch. 0 demands the exact location.
    int matchDistance = 1000;
    // When a long deletion is applied fuzzily, how closely the deleted text must match (0.0 to
    // 1.0, 1.0 accepts anything).
    double patchDeleteThreshold = 0.5;
    // Characters of context kept on each side of a change.
    int patchMargin = 4;
    // Longest pattern the bit-parallel matcher handles at once (1 to 64); longer patterns are
    // matched by their head and tail.
    int matchMaxBits = 32;
};

} // namespace textdiff
