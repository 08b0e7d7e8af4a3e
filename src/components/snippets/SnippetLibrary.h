#pragma once

#include "components/snippets/SnippetIndex.h"

namespace snippets {

// The stored snippets of this process, loaded once for all its expansion controllers. They are
// loaded again, at the next use, after this process stored new ones and after a controller asked
// for it (one is made, the application returns to the foreground). Main thread only.
class SnippetLibrary {
public:
    static SnippetLibrary &shared();

    // The snippets as stored now; none while none are loaded.
    const SnippetIndex &index();
    void setNeedsReload() { m_needsReload = true; }

private:
    SnippetIndex m_index;
    bool m_needsReload = true;
    quint64 m_loadedChanges = 0;
};

} // namespace snippets
