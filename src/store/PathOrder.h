#pragma once

#include <QString>

// The order in which sync sorts names: letters compare without regard to case, and runs of
// digits compare by their numeric value ("file 9" before "file 10"). Returns -1, 0 or 1. The
// context is unused; it is there for sort functions that pass one.
int sortInPathOrder(const QString &a, const QString &b, void *context = nullptr);
