#pragma once

// The sync state of one path. Only the temporary placeholder is kept across launches; every other
// record starts at PathStateUnknown in each process.
enum PathState : unsigned {
    PathStateUnknown = 0,
    PathStateLocal = 1, // no record: never synced (reported, never stored)
    PathStateSynced = 2,
    PathStateError = 3,
    PathStateTemporaryPlaceholder = 4, // an empty local file waiting for its download
    PathStatePermanentPlaceholder = 5,
};

inline bool isPlaceholderState(unsigned state) {
    return state == PathStateTemporaryPlaceholder || state == PathStatePermanentPlaceholder;
}

// What the sync is doing with a path right now.
enum PathActivity : unsigned {
    PathActivityIdle = 0,
    PathActivityFetching = 2,
    PathActivitySending = 3,
};
