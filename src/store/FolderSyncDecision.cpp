#include "store/FolderSyncDecision.h"

#include "shell/support/StringAdditions.h"
#include "store/PathOrder.h"
#include "store/SyncedNames.h"

#include <algorithm>
#include <functional>

namespace FolderSyncDecision {

namespace {

QString keyOf(const QString &name) {
    return StringAdditions::normalizedDropboxPath(name);
}

QString lastComponent(const QString &path) {
    return path.section(QLatin1Char('/'), -1);
}

QString composed(const QString &name) {
    return name.normalized(QString::NormalizationForm_C);
}

QString parentOfLower(const QString &pathLower) {
    const qsizetype slash = pathLower.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QString(QLatin1String("")) : pathLower.left(slash);
}

QString joinServerPath(const QString &folder, const QString &name) {
    return (folder == u"/" ? QString() : folder) + QLatin1Char('/') + name;
}

bool byName(const QString &a, const QString &b) {
    const int order = sortInPathOrder(a, b);
    return order != 0 ? order < 0 : a < b;
}

// Of several entries with one key, the one that keeps it: the name last synced, else the name
// the other side uses, else the first in path order.
template <typename Entry, typename NameOf>
qsizetype keeperOf(const QList<Entry> &entries, NameOf nameOf, const QString &recordedName,
                   const QString &otherSideName) {
    for (const QString &wanted : {recordedName, otherSideName}) {
        for (qsizetype i = 0; !wanted.isEmpty() && i < entries.size(); ++i) {
            if (nameOf(entries[i]) == wanted) {
                return i;
            }
        }
    }
    qsizetype first = 0;
    for (qsizetype i = 1; i < entries.size(); ++i) {
        if (byName(nameOf(entries[i]), nameOf(entries[first]))) {
            first = i;
        }
    }
    return first;
}

Item itemFor(const QString &key, Action action) {
    Item item;
    item.key = key;
    item.action = action;
    return item;
}

// A record of a file that never reached the server (its upload failed): it stands for nothing
// there, so the local file is not taken for one deleted there.
bool isUnsyncedFile(const Record &record) {
    return !record.isFolder && !record.lastSyncDate.isValid() && record.lastSyncHash.isEmpty() &&
           !isPlaceholderState(record.state);
}

struct Name {
    std::optional<Record> record;
    QList<LocalEntry> locals; // files and folders
    std::optional<LocalEntry> link;
    QList<dropbox::Metadata> servers;
    QList<dropbox::Metadata> refused; // server entries whose names cannot be local names
};

// One pass's view of the names of the folder.
class Pass {
public:
    explicit Pass(const Input &input)
        : m_input(input) {}

    QList<Item> run();

private:
    void gather();
    void decideName(const QString &key, Name &name);
    void decideWithoutRecord(Item &item, const LocalEntry *local, const dropbox::Metadata *server);
    void decideWithRecord(Item &item, const Record &record, const LocalEntry *local,
                          const dropbox::Metadata *server, bool lookAlikes);
    // One item on each side under one key, named differently in letter case: which side follows
    // the other, if the record tells (or records the name when both sides agree).
    bool decideCaseRename(Item &item, const Record &record, const LocalEntry &local,
                          const dropbox::Metadata &server);
    void decideForLink(Item &item, const std::optional<Record> &record, const LocalEntry &link,
                       const dropbox::Metadata *server);
    // Each name gone there whose item came back under a new name becomes one MoveHere.
    void pairRenamesThere();
    void add(Item item);
    // The local file holds the recorded version under another stamp: that stamp is recorded.
    void keepStamp(Item &item, const LocalEntry &local, const Record &record);
    // A file on both sides: recorded when its content hash is the server's, else downloaded.
    void recordOrDownload(Item &item, const LocalEntry &local, const dropbox::Metadata &server);
    QString serverPathOf(const LocalEntry &local) const;
    QString newLocalPath(const dropbox::Metadata &server) const;

    const Input &m_input;
    QHash<QString, Name> m_names;
    bool m_listingEmpty = false;
    QList<Item> m_items;
};

void Pass::gather() {
    for (auto it = m_input.records.cbegin(); it != m_input.records.cend(); ++it) {
        m_names[it.key()].record = it.value();
    }
    for (const LocalEntry &entry : m_input.localEntries) {
        if (entry.kind == LocalEntry::Kind::SymbolicLink) {
            m_names[keyOf(entry.name)].link = entry;
        } else if (SyncedNames::isSyncedName(entry.name, entry.isFolder(), m_input.types)) {
            m_names[keyOf(entry.name)].locals.append(entry);
        }
    }
    m_listingEmpty = m_input.serverEntries.isEmpty();
    for (const dropbox::Metadata &entry : m_input.serverEntries) {
        const QString name = lastComponent(entry.pathDisplay);
        if (entry.isDeleted() || parentOfLower(entry.pathLower) != m_input.folderLower ||
            !SyncedNames::isSyncedName(name, entry.isFolder(), m_input.types)) {
            continue;
        }
        Name &named = m_names[keyOf(name)];
        (SyncFiles::isAcceptableName(name) ? named.servers : named.refused).append(entry);
    }
}

QList<Item> Pass::run() {
    gather();
    QStringList keys = m_names.keys();
    std::sort(keys.begin(), keys.end(), byName);
    for (const QString &key : std::as_const(keys)) {
        decideName(key, m_names[key]);
    }
    pairRenamesThere();
    return m_items;
}

namespace {

// What tells that a server entry is the item a record stands for: a folder's id, a file's content
// hash as last synced. Null where the record tells nothing (a placeholder, a file never synced).
QString identityOfRecord(const Record &record) {
    if (record.isFolder) {
        return record.lastSyncID.isEmpty() ? QString()
                                           : QStringLiteral("folder ") + record.lastSyncID;
    }
    if (isPlaceholderState(record.state) || !record.lastSyncDate.isValid() ||
        record.lastSyncHash.isEmpty()) {
        return QString();
    }
    return QStringLiteral("file ") + record.lastSyncHash;
}

QString identityOfEntry(const dropbox::Metadata &entry) {
    if (entry.isFolder()) {
        return entry.id.isEmpty() ? QString() : QStringLiteral("folder ") + entry.id;
    }
    return entry.contentHash.isEmpty() ? QString() : QStringLiteral("file ") + entry.contentHash;
}

} // namespace

void Pass::pairRenamesThere() {
    QHash<QString, QList<qsizetype>> gone;
    QHash<QString, QList<qsizetype>> arrived;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items[i];
        const Name &name = m_names[item.key];
        if (item.action == Action::DeleteHere && name.record && name.locals.size() == 1) {
            const QString identity = identityOfRecord(*name.record);
            if (!identity.isNull()) {
                gone[identity].append(i);
            }
        } else if (item.action == Action::CreateHere && !item.forgetRecord && !name.record &&
                   name.locals.isEmpty() && !name.link) {
            const QString identity = identityOfEntry(*item.serverEntry);
            if (!identity.isNull()) {
                arrived[identity].append(i);
            }
        }
    }
    QList<qsizetype> dropped;
    for (auto it = gone.cbegin(); it != gone.cend(); ++it) {
        const QList<qsizetype> newNames = arrived.value(it.key());
        // Two of a kind on either side: which went where cannot be told.
        if (it.value().size() != 1 || newNames.size() != 1) {
            continue;
        }
        Item &moved = m_items[it.value().first()];
        const dropbox::Metadata &entry = *m_items[newNames.first()].serverEntry;
        moved.action = Action::MoveHere;
        moved.serverEntry = entry;
        moved.serverPath = entry.pathDisplay;
        moved.newName = lastComponent(entry.pathDisplay);
        dropped.append(newNames.first());
    }
    std::sort(dropped.begin(), dropped.end(), std::greater<>());
    for (const qsizetype index : std::as_const(dropped)) {
        m_items.removeAt(index);
    }
}

void Pass::add(Item item) {
    if (item.forgetRecord) {
        item.clientMTime.reset();
        item.syncedName.reset();
        item.folderID.clear();
        item.localStamp.reset();
    }
    const bool updatesRecord = item.forgetRecord || item.clientMTime || item.syncedName ||
                               !item.folderID.isEmpty() || item.localStamp;
    if (item.action != Action::Keep || updatesRecord) {
        m_items.append(item);
    }
}

QString Pass::serverPathOf(const LocalEntry &local) const {
    return joinServerPath(m_input.folderServerPath, local.name);
}

QString Pass::newLocalPath(const dropbox::Metadata &server) const {
    return SyncFiles::childPath(m_input.folderPath, lastComponent(server.pathDisplay),
                                m_input.localRoot);
}

void Pass::decideName(const QString &key, Name &name) {
    if (!name.refused.isEmpty()) {
        // Held: whatever stands here under that name (a record, a local file) is left as it is,
        // neither uploaded nor deleted for want of the server's entry.
        for (const dropbox::Metadata &entry : std::as_const(name.refused)) {
            Item refused = itemFor(key, Action::RefuseName);
            refused.serverEntry = entry;
            refused.serverPath = entry.pathDisplay;
            add(refused);
        }
        return;
    }
    const QString recordedName = name.record ? name.record->lastSyncName : QString();
    const LocalEntry *local = nullptr;
    const dropbox::Metadata *server = nullptr;
    if (!name.servers.isEmpty()) {
        const QString localName = name.locals.size() == 1 ? name.locals.first().name : QString();
        const qsizetype kept = keeperOf(
            name.servers, [](const dropbox::Metadata &entry) { return entry.name; }, recordedName,
            localName);
        for (qsizetype i = 0; i < name.servers.size(); ++i) {
            if (i != kept) {
                Item aside = itemFor(key, Action::MoveAsideThere);
                aside.serverEntry = name.servers[i];
                aside.serverPath = name.servers[i].pathDisplay;
                add(aside);
            }
        }
        server = &name.servers[kept];
    }
    if (!name.locals.isEmpty()) {
        const qsizetype kept = keeperOf(
            name.locals, [](const LocalEntry &entry) { return entry.name; }, recordedName,
            server != nullptr ? server->name : QString());
        for (qsizetype i = 0; i < name.locals.size(); ++i) {
            if (i != kept) {
                Item aside = itemFor(key, Action::MoveAsideHere);
                aside.localPath = name.locals[i].path;
                add(aside);
            }
        }
        local = &name.locals[kept];
    }

    Item item = itemFor(key, Action::Keep);
    if (local == nullptr && name.link) {
        decideForLink(item, name.record, *name.link, server);
    } else if (name.record &&
               !(local != nullptr && server == nullptr && isUnsyncedFile(*name.record))) {
        decideWithRecord(item, *name.record, local, server,
                         name.locals.size() > 1 || name.servers.size() > 1);
    } else {
        decideWithoutRecord(item, local, server);
    }
    if (item.action == Action::Upload && name.record && name.record->refusedUpload && local &&
        local->modified == name.record->refusedUpload) {
        // Refused as it stands: the record keeps the reason until the file changes.
        item.action = Action::Keep;
    }
    add(item);
}

void Pass::decideWithoutRecord(Item &item, const LocalEntry *local,
                               const dropbox::Metadata *server) {
    if (local != nullptr && server != nullptr) {
        item.localPath = local->path;
        item.serverEntry = *server;
        item.serverPath = server->pathDisplay;
        if (local->isFolder() && server->isFolder()) {
            item.action = Action::RecordFolder;
        } else if (!local->isFolder() && server->isFile()) {
            recordOrDownload(item, *local, *server);
        } else {
            item.action = Action::MoveAsideHere;
        }
    } else if (local != nullptr) {
        item.action = Action::Upload;
        item.localPath = local->path;
        item.serverPath = serverPathOf(*local);
    } else if (server != nullptr) {
        item.action = Action::CreateHere;
        item.localPath = newLocalPath(*server);
        item.serverEntry = *server;
        item.serverPath = server->pathDisplay;
    }
}

void Pass::decideWithRecord(Item &item, const Record &record, const LocalEntry *local,
                            const dropbox::Metadata *server, bool lookAlikes) {
    if (server == nullptr && m_listingEmpty) {
        // An empty listing deletes nothing here: what has a record counts as unchanged there.
        if (local == nullptr) {
            item.action = Action::Forget;
            item.forgetRecord = true;
        } else if (!local->isFolder() && !holdsSyncedVersion(*local, record)) {
            item.action = Action::Upload;
            item.localPath = local->path;
            item.serverPath = serverPathOf(*local);
        } else if (!local->isFolder()) {
            item.localPath = local->path;
            keepStamp(item, *local, record);
        }
        return;
    }
    if (server != nullptr) {
        item.serverEntry = *server;
        item.serverPath = server->pathDisplay;
        if (server->isFile() && server->clientModified != record.clientMTime) {
            item.clientMTime = server->clientModified;
        }
    }
    if (local != nullptr) {
        item.localPath = local->path;
    }
    const bool serverKindChanged = server != nullptr && server->isFolder() != record.isFolder;
    const bool localKindChanged = local != nullptr && local->isFolder() != record.isFolder;

    if (serverKindChanged) {
        item.forgetRecord = true;
        if (local != nullptr && local->isFolder() == server->isFolder()) {
            // Both sides made the same change of kind: as if new on both sides.
            item.action = local->isFolder() ? Action::RecordFolder : Action::Download;
        } else if (local != nullptr) {
            item.action = Action::ReplaceHere;
        } else {
            item.action = Action::CreateHere;
            item.localPath = newLocalPath(*server);
        }
        return;
    }

    if (server == nullptr) {
        if (local == nullptr) {
            item.action = Action::Forget;
            item.forgetRecord = true;
        } else if (localKindChanged) {
            item.action = Action::Upload;
            item.forgetRecord = true;
            item.serverPath = serverPathOf(*local);
        } else {
            item.action = Action::DeleteHere;
        }
        return;
    }

    const bool placeholder = isPlaceholderState(record.state);
    const bool neverSynced = !record.lastSyncDate.isValid();
    const bool serverChanged =
        server->isFile() &&
        (neverSynced || server->serverModified != record.lastSyncDate ||
         (!record.lastSyncHash.isEmpty() && record.lastSyncHash != server->contentHash));

    if (local == nullptr) {
        if (server->isFile() && (serverChanged || placeholder)) {
            // Changed on the server since the local copy was deleted: the change wins.
            item.action = Action::Download;
            item.localPath = newLocalPath(*server);
        } else {
            item.action = Action::DeleteThere;
            item.localPath = m_input.folderPath + QLatin1Char('/') +
                             (record.lastSyncName.isEmpty() ? item.key : record.lastSyncName);
        }
        return;
    }

    if (localKindChanged) {
        if (serverChanged) {
            item.action = Action::MoveAsideHere;
            item.forgetRecord = true;
        } else {
            item.action = Action::DeleteThere;
        }
        return;
    }

    if (!lookAlikes && decideCaseRename(item, record, *local, *server)) {
        return;
    }
    if (local->isFolder()) {
        if (composed(local->name) == composed(server->name)) {
            item.syncedName = server->name;
        }
        if (record.lastSyncID.isEmpty() && !server->id.isEmpty()) {
            item.folderID = server->id;
        }
        return;
    }

    const bool holdsSynced = !placeholder && holdsSyncedVersion(*local, record);
    const bool localChanged =
        !placeholder && !(record.state == PathStateError && neverSynced) && !holdsSynced;
    if (holdsSynced) {
        keepStamp(item, *local, record);
    }
    if (serverChanged) {
        // Download first; a merged result goes up with the cleanup pass. The same bytes on both
        // sides need neither.
        recordOrDownload(item, *local, *server);
    } else if (localChanged || (placeholder && local->size > 0)) {
        item.action = Action::Upload;
        item.expectedRev = server->rev;
    }
}

bool Pass::decideCaseRename(Item &item, const Record &record, const LocalEntry &local,
                            const dropbox::Metadata &server) {
    const QString here = composed(local.name);
    const QString there = composed(server.name);
    const QString recorded = composed(record.lastSyncName);
    if (here == there) {
        if (!recorded.isEmpty() && recorded != here) {
            item.syncedName = server.name; // renamed alike on both sides
        }
        return false;
    }
    if (recorded.isEmpty()) {
        return false; // who renamed it cannot be told: each side keeps its name
    }
    // Renamed here, or there; renamed differently on both sides, the server's name wins. The
    // contents are compared again once the names agree.
    const bool renamedHere = recorded == there;
    item.action = renamedHere ? Action::RenameThere : Action::RenameHere;
    item.newName = renamedHere ? local.name : server.name;
    item.clientMTime.reset();
    return true;
}

void Pass::keepStamp(Item &item, const LocalEntry &local, const Record &record) {
    if (local.stamp && local.stamp != record.localStamp) {
        item.localStamp = local.stamp;
    }
}

void Pass::recordOrDownload(Item &item, const LocalEntry &local, const dropbox::Metadata &server) {
    if (!local.contentHash.isEmpty() && local.contentHash == server.contentHash) {
        item.action = Action::RecordFile;
        item.localStamp = local.stamp;
    } else {
        item.action = Action::Download;
    }
}

void Pass::decideForLink(Item &item, const std::optional<Record> &record, const LocalEntry &link,
                         const dropbox::Metadata *server) {
    item.localPath = link.path;
    if (server == nullptr) {
        if (record && !m_listingEmpty) {
            // Gone there: what was kept of it goes; the link stays.
            item.action = Action::Forget;
            item.forgetRecord = true;
        }
        return;
    }
    item.serverEntry = *server;
    item.serverPath = server->pathDisplay;
    if (server->isFolder()) {
        item.action = Action::RefuseLink;
        return;
    }
    const bool keptAlready =
        record && !record->isFolder && record->lastSyncDate.isValid() &&
        record->lastSyncDate == server->serverModified &&
        (record->lastSyncHash.isEmpty() || record->lastSyncHash == server->contentHash);
    if (!keptAlready) {
        item.action = Action::Download;
        item.forgetRecord = record && record->isFolder;
    }
}

} // namespace

bool holdsSyncedVersion(const LocalEntry &entry, const Record &record) {
    if (entry.stamp && entry.stamp == record.localStamp) {
        return true;
    }
    return !entry.contentHash.isEmpty() && entry.contentHash == record.lastSyncHash;
}

QStringList pathsToHash(const Input &input) {
    QMultiHash<QString, qint64> serverFileSizes;
    for (const dropbox::Metadata &entry : input.serverEntries) {
        const QString name = lastComponent(entry.pathDisplay);
        if (entry.isFile() && SyncFiles::isAcceptableName(name) &&
            parentOfLower(entry.pathLower) == input.folderLower) {
            serverFileSizes.insert(keyOf(name), entry.size);
        }
    }
    QStringList paths;
    for (const LocalEntry &local : input.localEntries) {
        if (local.kind != LocalEntry::Kind::File ||
            !SyncedNames::isSyncedName(local.name, false, input.types)) {
            continue;
        }
        const QString key = keyOf(local.name);
        const auto record = input.records.constFind(key);
        const bool syncedFile = record != input.records.cend() && !record->isFolder &&
                                !isPlaceholderState(record->state) &&
                                !record->lastSyncHash.isEmpty();
        if (syncedFile) {
            if (!local.stamp || local.stamp != record->localStamp) {
                paths.append(local.path);
            }
        } else if ((record == input.records.cend() || isUnsyncedFile(*record)) &&
                   serverFileSizes.contains(key, local.size)) {
            paths.append(local.path);
        }
    }
    return paths;
}

QList<Item> decide(const Input &input) {
    return Pass(input).run();
}

} // namespace FolderSyncDecision
