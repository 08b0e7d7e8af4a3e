#include "store/FolderSyncDecision.h"

#include <QTest>

using namespace FolderSyncDecision;

namespace {

const QString Folder = QStringLiteral("/home/u/Documents/Notes");
const QString Root = QStringLiteral("/home/u/Documents");
const QDateTime Synced = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
const QDateTime Later = Synced.addSecs(60);

// "Café.txt" composed and decomposed.
const QString CafeComposed = QStringLiteral("Caf\u00e9.txt");
const QString CafeDecomposed = QStringLiteral("Cafe\u0301.txt");

struct Case {
    QHash<QString, Record> records;
    QList<LocalEntry> local;
    QList<dropbox::Metadata> server;
    QSet<QString> types{QStringLiteral("txt")};
};

// A file's stamp: written at time (its change time then too), of size bytes.
SyncFiles::FileStamp stampAt(const QDateTime &time, qint64 size = 5) {
    const SyncFiles::FileTime at{time.toSecsSinceEpoch(), 0};
    return {at, at, size, 1};
}

LocalEntry file(const QString &name, const QDateTime &modified = Synced, qint64 size = 5) {
    LocalEntry entry;
    entry.name = name;
    entry.path = Folder + QLatin1Char('/') + name;
    entry.modified = SyncFiles::FileTime{modified.toSecsSinceEpoch(), 0};
    entry.size = size;
    entry.stamp = stampAt(modified, size);
    return entry;
}

// A file whose stamp is not the recorded one (its change time is later), read for its hash.
LocalEntry readFile(const QString &name, const QString &contentHash, qint64 size = 5) {
    LocalEntry entry = file(name, Synced, size);
    entry.stamp->changed.seconds = Later.toSecsSinceEpoch();
    entry.contentHash = contentHash;
    return entry;
}

LocalEntry folder(const QString &name) {
    LocalEntry entry = file(name);
    entry.kind = LocalEntry::Kind::Folder;
    return entry;
}

// A symbolic link, whatever it points to (a file, a folder, nothing).
LocalEntry link(const QString &name) {
    LocalEntry entry = file(name, Later);
    entry.kind = LocalEntry::Kind::SymbolicLink;
    return entry;
}

dropbox::Metadata serverFile(const QString &name, const QDateTime &modified = Synced,
                             const QString &rev = QStringLiteral("0123456789")) {
    dropbox::Metadata entry;
    entry.kind = dropbox::Metadata::Kind::File;
    entry.name = name;
    entry.pathDisplay = QStringLiteral("/Pennrow/Notes/") + name;
    entry.pathLower = entry.pathDisplay.toLower();
    entry.rev = rev;
    entry.serverModified = modified;
    entry.clientModified = modified;
    entry.contentHash = QStringLiteral("hash");
    return entry;
}

dropbox::Metadata serverFolder(const QString &name) {
    dropbox::Metadata entry = serverFile(name);
    entry.kind = dropbox::Metadata::Kind::Folder;
    entry.id = QStringLiteral("id:") + name;
    return entry;
}

Record fileRecord(const QString &name, PathState state = PathStateSynced) {
    return {false, name, Synced, QStringLiteral("hash"), {}, state, Synced, {}, stampAt(Synced)};
}

Record folderRecord(const QString &name) {
    return {true, name, {}, {}, QStringLiteral("id:") + name, PathStateSynced, {}, {}, {}};
}

QString key(const QString &name) {
    return name.toLower().normalized(QString::NormalizationForm_C);
}

QString actionName(Action action) {
    switch (action) {
    case Action::Keep:
        return QStringLiteral("Keep");
    case Action::RecordFolder:
        return QStringLiteral("RecordFolder");
    case Action::RecordFile:
        return QStringLiteral("RecordFile");
    case Action::Forget:
        return QStringLiteral("Forget");
    case Action::Download:
        return QStringLiteral("Download");
    case Action::CreateHere:
        return QStringLiteral("CreateHere");
    case Action::Upload:
        return QStringLiteral("Upload");
    case Action::DeleteHere:
        return QStringLiteral("DeleteHere");
    case Action::DeleteThere:
        return QStringLiteral("DeleteThere");
    case Action::MoveAsideHere:
        return QStringLiteral("MoveAsideHere");
    case Action::ReplaceHere:
        return QStringLiteral("ReplaceHere");
    case Action::MoveAsideThere:
        return QStringLiteral("MoveAsideThere");
    case Action::RefuseLink:
        return QStringLiteral("RefuseLink");
    case Action::RefuseName:
        return QStringLiteral("RefuseName");
    case Action::RenameHere:
        return QStringLiteral("RenameHere");
    case Action::RenameThere:
        return QStringLiteral("RenameThere");
    case Action::MoveHere:
        return QStringLiteral("MoveHere");
    }
    return {};
}

// One line per item: the action, what it acts on here and there, and the record updates.
QString describe(const Item &item) {
    QStringList parts{actionName(item.action)};
    if (!item.localPath.isEmpty()) {
        parts.append(QStringLiteral("here=") + item.localPath.mid(Folder.size() + 1));
    }
    if (!item.serverPath.isEmpty()) {
        parts.append(QStringLiteral("there=") + item.serverPath);
    }
    if (!item.expectedRev.isEmpty()) {
        parts.append(QStringLiteral("rev=") + item.expectedRev);
    }
    if (!item.newName.isEmpty()) {
        parts.append(QStringLiteral("new=") + item.newName);
    }
    if (item.forgetRecord) {
        parts.append(QStringLiteral("forget"));
    }
    if (item.clientMTime) {
        parts.append(QStringLiteral("client-date"));
    }
    if (item.syncedName) {
        parts.append(QStringLiteral("name=") + *item.syncedName);
    }
    if (item.localStamp) {
        parts.append(QStringLiteral("stamp"));
    }
    return parts.join(QLatin1Char(' '));
}

Input inputOf(const Case &c) {
    Input input;
    input.folderPath = Folder;
    input.folderServerPath = QStringLiteral("/Pennrow/Notes");
    input.folderLower = QStringLiteral("/pennrow/notes");
    input.localRoot = Root;
    input.types = c.types;
    input.records = c.records;
    input.localEntries = c.local;
    input.serverEntries = c.server;
    return input;
}

QStringList decideCase(const Case &c) {
    QStringList lines;
    for (const Item &item : decide(inputOf(c))) {
        lines.append(describe(item));
    }
    return lines;
}

} // namespace

Q_DECLARE_METATYPE(Case)

class FolderSyncDecisionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decisions_data();
    void decisions();
    void onlyFilesThatMayDifferAreRead();
};

void FolderSyncDecisionTest::decisions_data() {
    QTest::addColumn<Case>("input");
    QTest::addColumn<QStringList>("expected");
    const QString a = QStringLiteral("a.txt");
    const QString there = QStringLiteral("there=/Pennrow/Notes/a.txt");
    const QString unrelatedEntry = QStringLiteral("other.txt");

    // No record: first meeting of the two sides.
    QTest::newRow("new here") << Case{{}, {file(a)}, {serverFile(unrelatedEntry)}}
                              << QStringList{"Upload here=a.txt " + there,
                                             "CreateHere here=other.txt "
                                             "there=/Pennrow/Notes/other.txt"};
    QTest::newRow("new there") << Case{{}, {}, {serverFile(a)}}
                               << QStringList{"CreateHere here=a.txt " + there};
    QTest::newRow("new file on both sides")
        << Case{{}, {file(a)}, {serverFile(a)}} << QStringList{"Download here=a.txt " + there};
    QTest::newRow("new file on both sides, other content")
        << Case{{}, {readFile(a, QStringLiteral("mine"))}, {serverFile(a)}}
        << QStringList{"Download here=a.txt " + there};
    QTest::newRow("new file on both sides, the same content: recorded, nothing moves")
        << Case{{}, {readFile(a, QStringLiteral("hash"))}, {serverFile(a)}}
        << QStringList{"RecordFile here=a.txt " + there + " stamp"};
    QTest::newRow("new folder on both sides")
        << Case{{}, {folder("Sub")}, {serverFolder("Sub")}}
        << QStringList{"RecordFolder here=Sub there=/Pennrow/Notes/Sub"};
    QTest::newRow("new, a file here and a folder there")
        << Case{{}, {file("x.txt")}, {serverFolder("x.txt")}}
        << QStringList{"MoveAsideHere here=x.txt there=/Pennrow/Notes/x.txt"};

    // Synced before.
    const QHash<QString, Record> synced{{a, fileRecord(a)}};
    QTest::newRow("unchanged") << Case{synced, {file(a)}, {serverFile(a)}} << QStringList{};
    QTest::newRow("changed here") << Case{synced, {file(a, Later)}, {serverFile(a)}}
                                  << QStringList{"Upload here=a.txt " + there + " rev=0123456789"};
    QTest::newRow("changed there") << Case{synced, {file(a)}, {serverFile(a, Later)}}
                                   << QStringList{"Download here=a.txt " + there + " client-date"};
    QTest::newRow("changed on both sides: the merge comes down first")
        << Case{synced, {file(a, Later)}, {serverFile(a, Later)}}
        << QStringList{"Download here=a.txt " + there + " client-date"};
    Case sameDateNewHash{synced, {file(a)}, {serverFile(a)}};
    sameDateNewHash.server[0].contentHash = QStringLiteral("other");
    QTest::newRow("same date, other content there")
        << sameDateNewHash << QStringList{"Download here=a.txt " + there};
    // A local file whose stamp is not the recorded one is judged by its content: a time put
    // back (cp -p, touch -r) or a same-size edit within the second does not hide a change, and
    // a touch without a change transfers nothing.
    QTest::newRow("same size, time put back, other content here")
        << Case{synced, {readFile(a, QStringLiteral("mine"))}, {serverFile(a)}}
        << QStringList{"Upload here=a.txt " + there + " rev=0123456789"};
    QTest::newRow("same size, time put back, other content on both sides")
        << Case{synced, {readFile(a, QStringLiteral("mine"))}, {serverFile(a, Later)}}
        << QStringList{"Download here=a.txt " + there + " client-date"};
    QTest::newRow("touched, same content: the new stamp is recorded")
        << Case{synced, {readFile(a, QStringLiteral("hash"))}, {serverFile(a)}}
        << QStringList{"Keep here=a.txt " + there + " stamp"};
    Record older = fileRecord(a);
    older.localStamp.reset();
    QTest::newRow("record of an older version, same content")
        << Case{{{a, older}}, {readFile(a, QStringLiteral("hash"))}, {serverFile(a)}}
        << QStringList{"Keep here=a.txt " + there + " stamp"};
    QTest::newRow("record of an older version, other content")
        << Case{{{a, older}}, {readFile(a, QStringLiteral("mine"))}, {serverFile(a)}}
        << QStringList{"Upload here=a.txt " + there + " rev=0123456789"};
    QTest::newRow("empty listing, touched, same content")
        << Case{synced, {readFile(a, QStringLiteral("hash"))}, {}}
        << QStringList{"Keep here=a.txt stamp"};
    Case sameChange{synced, {readFile(a, QStringLiteral("both"))}, {serverFile(a, Later)}};
    sameChange.server[0].contentHash = QStringLiteral("both");
    QTest::newRow("the same change on both sides: recorded")
        << sameChange << QStringList{"RecordFile here=a.txt " + there + " client-date stamp"};
    // Another file came there, not the one gone (that would be a rename, below).
    dropbox::Metadata otherFile = serverFile("b.txt");
    otherFile.contentHash = QStringLiteral("other");
    QTest::newRow("deleted there")
        << Case{synced, {file(a)}, {otherFile}}
        << QStringList{"DeleteHere here=a.txt", "CreateHere here=b.txt "
                                                "there=/Pennrow/Notes/b.txt"};
    QTest::newRow("deleted here") << Case{synced, {}, {serverFile(a)}}
                                  << QStringList{"DeleteThere here=a.txt " + there};
    QTest::newRow("deleted here, changed there")
        << Case{synced, {}, {serverFile(a, Later)}}
        << QStringList{"Download here=a.txt " + there + " client-date"};
    QTest::newRow("deleted on both sides")
        << Case{synced, {}, {serverFile("b.txt")}}
        << QStringList{"Forget forget", "CreateHere here=b.txt there=/Pennrow/Notes/b.txt"};
    // An upload the server refused for good: that version is not sent again; a never-synced
    // file is not taken for one deleted there.
    Record refused = fileRecord(a, PathStateError);
    refused.lastSyncDate = {};
    refused.lastSyncHash.clear();
    refused.refusedUpload = file(a, Later).modified;
    const QHash<QString, Record> refusedRecords{{a, refused}};
    const QString unrelated =
        QStringLiteral("CreateHere here=other.txt there=/Pennrow/Notes/other.txt");
    QTest::newRow("refused upload, file unchanged")
        << Case{refusedRecords, {file(a, Later)}, {serverFile(unrelatedEntry)}}
        << QStringList{unrelated};
    QTest::newRow("refused upload, file changed since")
        << Case{refusedRecords, {file(a, Later.addSecs(1))}, {serverFile(unrelatedEntry)}}
        << QStringList{"Upload here=a.txt " + there, unrelated};
    Record failed = refused;
    failed.refusedUpload.reset();
    QTest::newRow("failed upload of a new file")
        << Case{{{a, failed}}, {file(a, Later)}, {serverFile(unrelatedEntry)}}
        << QStringList{"Upload here=a.txt " + there, unrelated};
    QTest::newRow("a folder there now, unchanged file here")
        << Case{synced, {file(a)}, {serverFolder(a)}}
        << QStringList{"ReplaceHere here=a.txt " + there + " forget"};
    QTest::newRow("a folder on both sides now")
        << Case{synced, {folder(a)}, {serverFolder(a)}}
        << QStringList{"RecordFolder here=a.txt " + there + " forget"};
    QTest::newRow("a folder here now, file unchanged there")
        << Case{synced, {folder(a)}, {serverFile(a)}}
        << QStringList{"DeleteThere here=a.txt " + there};
    QTest::newRow("a folder here now, file changed there")
        << Case{synced, {folder(a)}, {serverFile(a, Later)}}
        << QStringList{"MoveAsideHere here=a.txt " + there + " forget"};
    QTest::newRow("a folder here now, nothing there")
        << Case{synced, {folder(a)}, {serverFile("b.txt")}}
        << QStringList{"Upload here=a.txt " + there + " forget",
                       "CreateHere here=b.txt there=/Pennrow/Notes/b.txt"};

    // Renamed in letter case alone: the side that kept the synced name follows the other; the
    // contents wait for the names to agree.
    const QString upper = QStringLiteral("A.txt");
    const QString upperThere = QStringLiteral("there=/Pennrow/Notes/A.txt");
    QTest::newRow("file renamed in case here")
        << Case{synced, {file(upper)}, {serverFile(a)}}
        << QStringList{"RenameThere here=A.txt " + there + " new=A.txt"};
    QTest::newRow("file renamed in case there")
        << Case{synced, {file(a)}, {serverFile(upper)}}
        << QStringList{"RenameHere here=a.txt " + upperThere + " new=A.txt"};
    QTest::newRow("file renamed in case here, changed on both sides")
        << Case{synced, {file(upper, Later)}, {serverFile(a, Later)}}
        << QStringList{"RenameThere here=A.txt " + there + " new=A.txt"};
    QTest::newRow("file renamed in case differently on both sides: the server's name wins")
        << Case{synced, {file(upper)}, {serverFile("a.TXT")}}
        << QStringList{"RenameHere here=A.txt there=/Pennrow/Notes/a.TXT new=a.TXT"};
    QTest::newRow("file renamed alike on both sides: the name is recorded")
        << Case{synced, {file(upper)}, {serverFile(upper)}}
        << QStringList{"Keep here=A.txt " + upperThere + " name=A.txt"};
    Record unnamed = fileRecord(a);
    unnamed.lastSyncName.clear();
    QTest::newRow("names differing in case, no name recorded: each side keeps its own")
        << Case{{{a, unnamed}}, {file(upper)}, {serverFile(a)}} << QStringList{};
    Record unnamedFolder = folderRecord("sub");
    unnamedFolder.lastSyncName.clear();
    QTest::newRow("folder names differing in case, no name recorded: each side keeps its own")
        << Case{{{"sub", unnamedFolder}}, {folder("SUB")}, {serverFolder("sub")}} << QStringList{};
    QTest::newRow("composed here, decomposed there: no rename")
        << Case{{{key(CafeComposed), fileRecord(CafeComposed)}},
                {file(CafeComposed)},
                {serverFile(CafeDecomposed)}}
        << QStringList{};
    QTest::newRow("folder renamed in case here")
        << Case{{{"sub", folderRecord("sub")}}, {folder("SUB")}, {serverFolder("sub")}}
        << QStringList{"RenameThere here=SUB there=/Pennrow/Notes/sub new=SUB"};
    QTest::newRow("folder renamed in case there")
        << Case{{{"sub", folderRecord("sub")}}, {folder("sub")}, {serverFolder("Sub")}}
        << QStringList{"RenameHere here=sub there=/Pennrow/Notes/Sub new=Sub"};
    QTest::newRow("twins here, one of them under the synced name: no rename")
        << Case{synced, {file(upper), file(a)}, {serverFile(a)}}
        << QStringList{"MoveAsideHere here=A.txt"};

    // Renamed there under another name: the item gone there is the one that came, told by a
    // folder's id or by the content a file was last synced with; the local item follows it.
    const QString renamedThere = QStringLiteral("there=/Pennrow/Notes/b.txt new=b.txt");
    dropbox::Metadata changedThere = otherFile;
    changedThere.serverModified = Later;
    QTest::newRow("file renamed there") << Case{synced, {file(a)}, {serverFile("b.txt")}}
                                        << QStringList{"MoveHere here=a.txt " + renamedThere};
    QTest::newRow("file renamed there, changed here")
        << Case{synced, {readFile(a, QStringLiteral("mine"), 9)}, {serverFile("b.txt")}}
        << QStringList{"MoveHere here=a.txt " + renamedThere};
    QTest::newRow("file renamed and changed there: gone, and a new one")
        << Case{synced, {file(a)}, {changedThere}}
        << QStringList{"DeleteHere here=a.txt", "CreateHere here=b.txt there=/Pennrow/Notes/b.txt"};
    QTest::newRow("two files gone with the content of the one that came: no move")
        << Case{{{a, fileRecord(a)}, {"c.txt", fileRecord("c.txt")}},
                {file(a), file("c.txt")},
                {serverFile("b.txt")}}
        << QStringList{"DeleteHere here=a.txt", "CreateHere here=b.txt there=/Pennrow/Notes/b.txt",
                       "DeleteHere here=c.txt"};
    QTest::newRow("placeholder gone there, a file of no content came")
        << Case{{{a, fileRecord(a, PathStateTemporaryPlaceholder)}},
                {file(a, Later, 0)},
                {serverFile("b.txt")}}
        << QStringList{"DeleteHere here=a.txt", "CreateHere here=b.txt there=/Pennrow/Notes/b.txt"};
    dropbox::Metadata journal = serverFolder("Journal");
    journal.id = QStringLiteral("id:sub");
    QTest::newRow("folder renamed there")
        << Case{{{"sub", folderRecord("sub")}}, {folder("sub")}, {journal}}
        << QStringList{"MoveHere here=sub there=/Pennrow/Notes/Journal new=Journal"};
    QTest::newRow("folder gone there, another folder came")
        << Case{{{"sub", folderRecord("sub")}}, {folder("sub")}, {serverFolder("Journal")}}
        << QStringList{"CreateHere here=Journal there=/Pennrow/Notes/Journal",
                       "DeleteHere here=sub"};

    // Placeholders and failed first downloads.
    const QHash<QString, Record> placeholder{{a, fileRecord(a, PathStateTemporaryPlaceholder)}};
    QTest::newRow("empty placeholder")
        << Case{placeholder, {file(a, Later, 0)}, {serverFile(a)}} << QStringList{};
    QTest::newRow("placeholder the user wrote into")
        << Case{placeholder, {file(a, Later, 12)}, {serverFile(a)}}
        << QStringList{"Upload here=a.txt " + there + " rev=0123456789"};
    QTest::newRow("never synced, in error")
        << Case{{{a, {false, a, {}, {}, {}, PathStateError, {}, {}, {}}}},
                {file(a)},
                {serverFile(a)}}
        << QStringList{"Download here=a.txt " + there + " client-date"};

    // An empty listing deletes nothing here.
    QTest::newRow("empty listing, unchanged here") << Case{synced, {file(a)}, {}} << QStringList{};
    QTest::newRow("empty listing, changed here")
        << Case{synced, {file(a, Later)}, {}} << QStringList{"Upload here=a.txt " + there};
    QTest::newRow("empty listing, deleted here")
        << Case{synced, {}, {}} << QStringList{"Forget forget"};

    // Which names take part.
    QTest::newRow("other types stay out; their old records go")
        << Case{{{"a.bin", fileRecord("a.bin")}}, {file("a.bin")}, {serverFile("a.bin")}}
        << QStringList{"Forget forget"};
    Case extensionless{{}, {file("Makefile"), file(".txt"), file(".notes.txt")}, {}};
    QTest::newRow("no extension, without the empty type")
        << extensionless << QStringList{"Upload here=.notes.txt there=/Pennrow/Notes/.notes.txt"};
    extensionless.types.insert(QString());
    QTest::newRow("no extension, with the empty type")
        << extensionless
        << QStringList{"Upload here=.notes.txt there=/Pennrow/Notes/.notes.txt",
                       "Upload here=.txt there=/Pennrow/Notes/.txt",
                       "Upload here=Makefile there=/Pennrow/Notes/Makefile"};
    Case temporaries{
        {}, {file(".kelvora-write-0123456789abcdef"), file(".a.txt.l3k9.kelvora-download")}, {}};
    temporaries.types.insert(QString());
    QTest::newRow("temporary files are never documents") << temporaries << QStringList{};
    Case elsewhere{{}, {}, {serverFile(a)}};
    elsewhere.server[0].pathLower = QStringLiteral("/pennrow/other/a.txt");
    QTest::newRow("entries of another folder in the listing") << elsewhere << QStringList{};

    // Symbolic links: never uploaded, entered, deleted or replaced; a new or changed server file
    // comes down beside them.
    QTest::newRow("link, nothing there")
        << Case{{}, {link(a), link("Linked"), link("gone.txt")}, {}} << QStringList{};
    QTest::newRow("link, a new file there")
        << Case{{}, {link(a)}, {serverFile(a)}} << QStringList{"Download here=a.txt " + there};
    QTest::newRow("link, the file there kept beside it already")
        << Case{synced, {link(a)}, {serverFile(a)}} << QStringList{};
    QTest::newRow("link, the file there changed") << Case{synced, {link(a)}, {serverFile(a, Later)}}
                                                  << QStringList{"Download here=a.txt " + there};
    QTest::newRow("link, the file there deleted")
        << Case{synced, {link(a)}, {serverFile("b.txt")}}
        << QStringList{"Forget here=a.txt forget",
                       "CreateHere here=b.txt there=/Pennrow/Notes/b.txt"};
    QTest::newRow("link, empty listing") << Case{synced, {link(a)}, {}} << QStringList{};
    QTest::newRow("link, a folder there")
        << Case{{}, {link("Linked")}, {serverFolder("Linked")}}
        << QStringList{"RefuseLink here=Linked there=/Pennrow/Notes/Linked"};
    QTest::newRow("link in place of a synced folder, a file there now")
        << Case{{{"x.txt", folderRecord("x.txt")}}, {link("x.txt")}, {serverFile("x.txt")}}
        << QStringList{"Download here=x.txt there=/Pennrow/Notes/x.txt forget"};
    QTest::newRow("link in place of a synced folder, unchanged there")
        << Case{{{"sub", folderRecord("sub")}}, {link("sub")}, {serverFolder("sub")}}
        << QStringList{"RefuseLink here=sub there=/Pennrow/Notes/sub"};
    QTest::newRow("link beside a file of the same name: the file is synced")
        << Case{synced, {link("A.txt"), file(a, Later)}, {serverFile(a)}}
        << QStringList{"Upload here=a.txt " + there + " rev=0123456789"};

    // Server names that cannot be local names: refused one by one, the rest of the listing
    // synced; a record or a local file of the same name is left as it is.
    const QString bell = QStringLiteral("bell\u0007.txt");
    const QString alone = QStringLiteral("high ") + QChar(0xd800) + QStringLiteral(" alone.txt");
    QTest::newRow("control character there, beside a good name")
        << Case{{}, {}, {serverFile(bell), serverFile(a)}}
        << QStringList{"CreateHere here=a.txt " + there, "RefuseName there=/Pennrow/Notes/" + bell};
    QTest::newRow("lone surrogate there, nothing here")
        << Case{{}, {}, {serverFile(alone)}}
        << QStringList{"RefuseName there=/Pennrow/Notes/" + alone};
    QTest::newRow("refused name with a record and a changed file here: held")
        << Case{{{key(bell), fileRecord(bell)}}, {file(bell, Later)}, {serverFile(bell)}}
        << QStringList{"RefuseName there=/Pennrow/Notes/" + bell};
    QTest::newRow("refused folder there")
        << Case{{}, {}, {serverFolder(QStringLiteral("esc\u001b"))}}
        << QStringList{"RefuseName there=/Pennrow/Notes/esc\u001b"};

    // Look-alikes.
    QTest::newRow("two names here that differ in case")
        << Case{{}, {file("notes.txt"), file("Notes.txt")}, {}}
        << QStringList{"MoveAsideHere here=notes.txt",
                       "Upload here=Notes.txt there=/Pennrow/Notes/Notes.txt"};
    QTest::newRow("composed and decomposed here: the synced one keeps the name")
        << Case{{{key(CafeComposed), fileRecord(CafeDecomposed)}},
                {file(CafeComposed), file(CafeDecomposed)},
                {serverFile(CafeDecomposed)}}
        << QStringList{"MoveAsideHere here=" + CafeComposed};
    QTest::newRow("decomposed there, composed here")
        << Case{{}, {file(CafeComposed)}, {serverFile(CafeDecomposed)}}
        << QStringList{"Download here=" + CafeComposed + " there=/Pennrow/Notes/" + CafeDecomposed};
    QTest::newRow("decomposed there, nothing here: it comes down under its own name")
        << Case{{}, {}, {serverFile(CafeDecomposed)}}
        << QStringList{"CreateHere here=" + CafeDecomposed + " there=/Pennrow/Notes/" +
                       CafeDecomposed};
    QTest::newRow("composed and decomposed there")
        << Case{{}, {file(CafeDecomposed)}, {serverFile(CafeComposed), serverFile(CafeDecomposed)}}
        << QStringList{"MoveAsideThere there=/Pennrow/Notes/" + CafeComposed,
                       "Download here=" + CafeDecomposed + " there=/Pennrow/Notes/" +
                           CafeDecomposed};
}

void FolderSyncDecisionTest::decisions() {
    QFETCH(Case, input);
    QFETCH(QStringList, expected);
    QCOMPARE(decideCase(input), expected);
}

void FolderSyncDecisionTest::onlyFilesThatMayDifferAreRead() {
    // Recorded and unchanged, touched, without a record beside a server file of the same size or
    // of another size, alone, a placeholder, a folder.
    Case c{{{QStringLiteral("kept.txt"), fileRecord(QStringLiteral("kept.txt"))},
            {QStringLiteral("touched.txt"), fileRecord(QStringLiteral("touched.txt"))},
            {QStringLiteral("waiting.txt"),
             fileRecord(QStringLiteral("waiting.txt"), PathStateTemporaryPlaceholder)}},
           {file(QStringLiteral("kept.txt")), file(QStringLiteral("touched.txt"), Later),
            file(QStringLiteral("Same.txt")), file(QStringLiteral("other.txt"), Synced, 9),
            file(QStringLiteral("alone.txt")), file(QStringLiteral("waiting.txt"), Later, 0),
            folder(QStringLiteral("Sub"))},
           {serverFile(QStringLiteral("same.TXT")), serverFile(QStringLiteral("other.txt"))}};
    for (dropbox::Metadata &entry : c.server) {
        entry.size = 5;
    }
    QStringList read = pathsToHash(inputOf(c));
    read.sort();
    QCOMPARE(read, (QStringList{Folder + "/Same.txt", Folder + "/touched.txt"}));
}

QTEST_GUILESS_MAIN(FolderSyncDecisionTest)
#include "tst_foldersyncdecision.moc"
