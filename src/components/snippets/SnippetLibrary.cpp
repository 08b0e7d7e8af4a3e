#include "components/snippets/SnippetLibrary.h"

#include "components/snippets/SnippetStore.h"

namespace snippets {

SnippetLibrary &SnippetLibrary::shared() {
    static SnippetLibrary library;
    return library;
}

const SnippetIndex &SnippetLibrary::index() {
    const quint64 changes = SnippetStore::changeCount();
    if (m_needsReload || changes != m_loadedChanges) {
        // A missing or unreadable file gives no snippets: nothing expands.
        m_index = SnippetIndex(SnippetStore::snippets());
        m_loadedChanges = changes;
        m_needsReload = false;
    }
    return m_index;
}

} // namespace snippets
