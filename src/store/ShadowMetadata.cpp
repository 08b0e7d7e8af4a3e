#include "store/ShadowMetadata.h"

#include "store/PathControllerManagedObjectContext.h"

ShadowMetadata *
ShadowMetadata::shadowMetadataWithNormalizedName(const QString &normalizedName,
                                                 PathControllerManagedObjectContext *context) {
    return context->insertRecord(normalizedName);
}

ShadowMetadata::ShadowMetadata(PathControllerManagedObjectContext *context,
                               const QString &normalizedName)
    : m_context(context)
    , m_normalizedName(normalizedName) {}

ShadowMetadata::~ShadowMetadata() = default;

void ShadowMetadata::addChild(ShadowMetadata *child) {
    if (child == nullptr || child->m_parent != nullptr || child == this) {
        return;
    }
    child->m_parent = this;
    child->m_normalizedPath.clear();
    m_children.append(child);
    child->markChanged();
}

QString ShadowMetadata::normalizedPath() const {
    if (m_normalizedPath.isEmpty()) {
        if (m_parent == nullptr) {
            m_normalizedPath = QStringLiteral("/");
        } else {
            const QString parentPath = m_parent->normalizedPath();
            m_normalizedPath = parentPath.endsWith(QLatin1Char('/'))
                                   ? parentPath + m_normalizedName
                                   : parentPath + QLatin1Char('/') + m_normalizedName;
        }
    }
    return m_normalizedPath;
}

QDateTime ShadowMetadata::wholeSeconds(const QDateTime &date) {
    if (!date.isValid()) {
        return {};
    }
    return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), Qt::UTC);
}

void ShadowMetadata::markChanged() {
    if (!m_deleted) {
        m_context->recordChanged(this);
    }
}

void ShadowMetadata::setLastSyncName(const QString &name) {
    if (name != m_lastSyncName || name.isNull() != m_lastSyncName.isNull()) {
        m_lastSyncName = name;
        markChanged();
    }
}

void ShadowMetadata::setLastSyncDate(const QDateTime &date) {
    Q_ASSERT_X(date.isValid() || !m_lastSyncDate.isValid(), "ShadowMetadata::setLastSyncDate",
               "shouldn't set last sync date to nil if it's already been set.");
    if (!date.isValid() && m_lastSyncDate.isValid()) {
        return;
    }
    const QDateTime stored = wholeSeconds(date);
    if (stored != m_lastSyncDate) {
        m_lastSyncDate = stored;
        markChanged();
    }
}

void ShadowMetadata::setLastSyncID(const QString &identifier) {
    Q_ASSERT_X(!identifier.isEmpty() || m_lastSyncID.isEmpty(), "ShadowMetadata::setLastSyncID",
               "shouldn't set last sync ID to nil if it's already been set.");
    if (identifier.isEmpty() && !m_lastSyncID.isEmpty()) {
        return;
    }
    if (identifier != m_lastSyncID) {
        m_lastSyncID = identifier;
        markChanged();
    }
}

void ShadowMetadata::setLastSyncHash(const QString &hash) {
    if (hash != m_lastSyncHash) {
        m_lastSyncHash = hash;
        markChanged();
    }
}

void ShadowMetadata::setLastSyncIsDirectory(bool directory) {
    if (directory != m_lastSyncIsDirectory) {
        m_lastSyncIsDirectory = directory;
        markChanged();
    }
}

void ShadowMetadata::setClientMTime(const QDateTime &date) {
    const QDateTime stored = wholeSeconds(date);
    if (stored != m_clientMTime) {
        m_clientMTime = stored;
        markChanged();
    }
}

void ShadowMetadata::setLastSyncText(const QString &text) {
    if (text != m_lastSyncText || text.isNull() != m_lastSyncText.isNull()) {
        m_lastSyncText = text;
        markChanged();
    }
}

void ShadowMetadata::setLocalStamp(const std::optional<SyncFiles::FileStamp> &stamp) {
    if (stamp != m_localStamp) {
        m_localStamp = stamp;
        markChanged();
    }
}

void ShadowMetadata::setPathState(PathState state) {
    const bool wasPlaceholder = m_pathState == PathStateTemporaryPlaceholder;
    if (state != m_pathState) {
        m_pathState = state;
        if (wasPlaceholder != (state == PathStateTemporaryPlaceholder)) {
            markChanged();
        }
    }
    m_context->pathStateChanged(this);
}

PathController *ShadowMetadata::pathController() const {
    return m_context->pathController();
}
