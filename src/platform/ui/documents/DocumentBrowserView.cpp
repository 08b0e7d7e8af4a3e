#include "platform/ui/documents/DocumentBrowserView.h"

#include "platform/CocoaErrors.h"
#include "platform/SafeFileWrite.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "platform/ui/ReturnPresses.h"
#include "platform/ui/controls/FlatButton.h"
#include "platform/ui/documents/BrowserListView.h"
#include "platform/ui/documents/ContentTypes.h"
#include "platform/ui/documents/FolderRowsModel.h"
#include "platform/ui/documents/SplitterHandleAccessible.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

// The file system model's icons are never shown (the list draws its own, DocumentFilterModel):
// it is given none, since each would be looked up in the desktop's icon theme, whose first
// reading holds up the first frame.
class NoFileIcons : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override {
        Q_UNUSED(type);
        return {};
    }
    QIcon icon(const QFileInfo &info) const override {
        Q_UNUSED(info);
        return {};
    }
};

// Shared by every model and the threads that gather their files' facts, for the whole process.
QAbstractFileIconProvider *noFileIcons() {
    static NoFileIcons provider;
    return &provider;
}

constexpr int PlacePathRole = Qt::UserRole + 1;

// Where the user browsed last, kept across launches: a new browser starts there.
const QString LastBrowsedFolderDefaultsKey = QStringLiteral("DocumentBrowserLastFolder");

// A small outline picture of a folder or of a document in color.
QPixmap outlinePicture(bool folder, const QColor &color) {
    QPixmap pixmap(QSize(36, 36));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    if (folder) {
        path.moveTo(2, 4.5);
        path.lineTo(7, 4.5);
        path.lineTo(8.5, 6);
        path.lineTo(16, 6);
        path.lineTo(16, 14.5);
        path.lineTo(2, 14.5);
        path.closeSubpath();
    } else {
        path.moveTo(4, 2);
        path.lineTo(10.5, 2);
        path.lineTo(14, 5.5);
        path.lineTo(14, 16);
        path.lineTo(4, 16);
        path.closeSubpath();
        path.moveTo(6.5, 8.5);
        path.lineTo(11.5, 8.5);
        path.moveTo(6.5, 11);
        path.lineTo(11.5, 11);
    }
    painter.drawPath(path);
    painter.end();
    return pixmap;
}

// The outline in the tint, and in the highlighted text's colour on a selected row, whose
// background is the tint.
QIcon outlineIcon(bool folder, const QColor &color, const QColor &selectedColor) {
    QIcon icon(outlinePicture(folder, color));
    icon.addPixmap(outlinePicture(folder, selectedColor), QIcon::Selected);
    return icon;
}

// Names in the order a person expects: runs of digits by their value ("2" before "10"), the
// rest without regard to case.
int compareNaturally(const QString &left, const QString &right) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < left.size() && j < right.size()) {
        if (left.at(i).isDigit() && right.at(j).isDigit()) {
            qsizetype endLeft = i;
            qsizetype endRight = j;
            while (endLeft < left.size() && left.at(endLeft).isDigit())
                ++endLeft;
            while (endRight < right.size() && right.at(endRight).isDigit())
                ++endRight;
            const QString a = left.mid(i, endLeft - i).remove(QRegularExpression("^0+(?=.)"));
            const QString b = right.mid(j, endRight - j).remove(QRegularExpression("^0+(?=.)"));
            if (a.size() != b.size())
                return a.size() < b.size() ? -1 : 1;
            if (const int order = a.compare(b))
                return order;
            i = endLeft;
            j = endRight;
            continue;
        }
        const int order = QString::compare(left.mid(i, 1), right.mid(j, 1), Qt::CaseInsensitive);
        if (order != 0)
            return order;
        ++i;
        ++j;
    }
    if (i < left.size() || j < right.size())
        return i < left.size() ? 1 : -1;
    return left.compare(right);
}

// Folders and accepted documents of the file-system model, folders first, names in the order a
// person expects ("2" before "10"), extensions shown or not.
class DocumentFilterModel : public QSortFilterProxyModel {
public:
    explicit DocumentFilterModel(QObject *parent)
        : QSortFilterProxyModel(parent) {}

    void setAllowedContentTypes(const QStringList &types) {
        m_types = types;
        invalidateFilter();
    }
    void setIconColors(const QColor &color, const QColor &selectedColor) {
        m_folderIcon = outlineIcon(true, color, selectedColor);
        m_documentIcon = outlineIcon(false, color, selectedColor);
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
    }
    QIcon icon(bool folder) const { return folder ? m_folderIcon : m_documentIcon; }
    void setShowFileExtensions(bool show) {
        if (m_showExtensions == show)
            return;
        m_showExtensions = show;
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DisplayRole});
    }

    QVariant data(const QModelIndex &index, int role) const override {
        if (role == Qt::DecorationRole && index.column() == 0) {
            const auto *model = static_cast<const QFileSystemModel *>(sourceModel());
            return model->isDir(mapToSource(index)) ? m_folderIcon : m_documentIcon;
        }
        if (role == Qt::AccessibleDescriptionRole && index.column() == 0)
            return description(index);
        if (role == Qt::DisplayRole && index.column() == 0 && !m_showExtensions) {
            const QModelIndex source = mapToSource(index);
            const auto *model = static_cast<const QFileSystemModel *>(sourceModel());
            if (!model->isDir(source)) {
                const QFileInfo info = model->fileInfo(source);
                const QString base = info.completeBaseName();
                if (!base.isEmpty())
                    return base;
            }
        }
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override {
        const auto *model = static_cast<const QFileSystemModel *>(sourceModel());
        const QModelIndex source = model->index(row, 0, parent);
        // Only the folder being browsed is filtered; its ancestors stay so it can be reached.
        if (model->isDir(source))
            return true;
        return m_types.isEmpty() ||
               ContentTypes::fileConformsToAnyType(model->filePath(source), m_types);
    }

    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override {
        const auto *model = static_cast<const QFileSystemModel *>(sourceModel());
        const bool leftDir = model->isDir(left);
        if (leftDir != model->isDir(right))
            return leftDir;
        return compareNaturally(model->fileName(left), model->fileName(right)) < 0;
    }

private:
    // What a screen reader reads after a row's name: what the other columns show ("335 bytes,
    // plain text document, 15 Dec 2026 15:40"), since the list shows the names alone.
    QString description(const QModelIndex &index) const {
        QStringList parts;
        for (int column = 1; column < columnCount(index.parent()); ++column) {
            const QString part = this->index(index.row(), column, index.parent()).data().toString();
            if (!part.isEmpty())
                parts.append(part);
        }
        return parts.join(QStringLiteral(", "));
    }

    QStringList m_types;
    bool m_showExtensions = false;
    QIcon m_folderIcon;
    QIcon m_documentIcon;
};

} // namespace

DocumentBrowserView::DocumentBrowserView(const QString &applicationDocumentsPath, QWidget *parent)
    : QWidget(parent)
    , m_model(new QFileSystemModel(this))
    , m_filter(new DocumentFilterModel(this))
    , m_rows(new FolderRowsModel(this)) {
    SplitterHandleAccessible::install();
    setAutoFillBackground(true);
    m_model->setIconProvider(noFileIcons());
    m_model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    m_model->setReadOnly(true);
    m_filter->setSourceModel(m_model);
    m_filter->setDynamicSortFilter(true);
    m_filter->sort(0);
    m_rows->setSourceModel(m_filter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildBar();
    layout->addWidget(m_bar);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    m_places = new BrowserListView(splitter);
    m_places->setAccessibleName(tr("Locations"));
    m_places->setFrameShape(QFrame::NoFrame);
    m_places->setSpacing(3);
    m_places->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_places->setSelectionMode(QAbstractItemView::SingleSelection);
    m_placesModel = new QStandardItemModel(this);
    buildPlaces(applicationDocumentsPath);
    m_places->setModel(m_placesModel);
    m_list = new BrowserListView(splitter);
    m_list->setAccessibleName(tr("Documents"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setModel(m_rows);
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(3);
    m_list->setIconSize(QSize(18, 18));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    splitter->addWidget(m_places);
    splitter->addWidget(m_list);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 600});
    QSplitterHandle *divider = splitter->handle(1);
    divider->setAccessibleName(tr("Locations Width"));
    // The splitter stacks each pane it takes under those before it, and a screen reader reads
    // them in their stacking: the places, the divider and the documents are put back in the
    // order they show in.
    m_places->raise();
    divider->raise();
    m_list->raise();
    layout->addWidget(splitter, 1);
    // The documents keep a current row, so that the arrows and Return work as soon as they have
    // the keyboard.
    connect(m_rows, &QAbstractItemModel::modelReset, this, &DocumentBrowserView::ensureCurrentRow);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this,
            &DocumentBrowserView::ensureCurrentRow);

    connect(m_list, &QListView::activated, this, &DocumentBrowserView::activate);
    // A document's menu, from the mouse or the keyboard; a folder has none.
    m_list->setRowHasMenu([this](const QModelIndex &index) {
        if (const std::optional<DocumentBrowserEntry> entry = entryWithoutTextName(index))
            return !entry->isFolder;
        return !m_model->isDir(sourceIndex(index));
    });
    connect(m_list, &BrowserListView::rowMenuRequested, this,
            &DocumentBrowserView::showDocumentMenu);
    // A place opens on a click and, from the keyboard, on Return.
    connect(m_places, &QListView::clicked, this, &DocumentBrowserView::openPlace);
    connect(m_places, &QListView::activated, this, &DocumentBrowserView::openPlace);
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this](const QString &folder) {
        if (QDir::cleanPath(folder) != m_currentFolder)
            return;
        // Read again after a change too: the entries the model drops may have changed with it.
        reloadEntriesWithoutTextNames();
        Q_EMIT directoryLoaded(m_currentFolder);
    });

    applyStyle();
    orderControls();
    // The first browser shows the application's documents; later ones the folder browsed last.
    if (!setCurrentFolder(UserDefaults::standard().stringForKey(LastBrowsedFolderDefaultsKey)) &&
        !setCurrentFolder(applicationDocumentsPath))
        browseMissingDocumentsFolder();
}

DocumentBrowserView::~DocumentBrowserView() = default;

void DocumentBrowserView::buildBar() {
    m_bar = new QWidget(this);
    m_bar->setAutoFillBackground(true);
    auto *barLayout = new QHBoxLayout(m_bar);
    barLayout->setContentsMargins(8, 6, 8, 6);
    m_leadingButtons = new QHBoxLayout();
    m_leadingButtons->setSpacing(6);
    barLayout->addLayout(m_leadingButtons);

    auto *up = new QToolButton(m_bar);
    up->setText(QStringLiteral("‹"));
    QFont arrow = up->font();
    arrow.setPointSizeF(arrow.pointSizeF() * 1.6);
    up->setFont(arrow);
    up->setAccessibleName(tr("Enclosing Folder"));
    up->setAutoRaise(true);
    ReturnPresses::install(up);
    connect(up, &QToolButton::clicked, this, &DocumentBrowserView::goUp);
    m_upButton = up;
    barLayout->addWidget(up);

    m_locationLabel = new QLabel(m_bar);
    m_locationLabel->setAlignment(Qt::AlignCenter);
    QFont bold = m_locationLabel->font();
    bold.setBold(true);
    m_locationLabel->setFont(bold);
    barLayout->addWidget(m_locationLabel, 1);

    m_createButton = new FlatButton(tr("Create Document"), m_bar);
    m_createButton->setVisible(false);
    ReturnPresses::install(m_createButton);
    connect(m_createButton, &QPushButton::clicked, this,
            &DocumentBrowserView::requestDocumentCreation);
    barLayout->addWidget(m_createButton);
}

void DocumentBrowserView::buildPlaces(const QString &applicationDocumentsPath) {
    m_applicationDocumentsPath = QDir::cleanPath(applicationDocumentsPath);
    const auto add = [this](const QString &title, const QString &path) {
        if (path.isEmpty())
            return;
        auto *item = new QStandardItem(title);
        item->setEditable(false);
        item->setData(QDir::cleanPath(path), PlacePathRole);
        m_placesModel->appendRow(item);
    };
    add(tr("Home"), QDir::homePath());
    add(QCoreApplication::applicationName().isEmpty() ? tr("Documents")
                                                      : QCoreApplication::applicationName(),
        applicationDocumentsPath);
    add(tr("Computer"), QDir::rootPath());
}

void DocumentBrowserView::setAllowsDocumentCreation(bool allows) {
    m_allowsDocumentCreation = allows;
    m_createButton->setVisible(allows);
}

void DocumentBrowserView::setAllowsPickingMultipleItems(bool allows) {
    m_allowsPickingMultipleItems = allows;
    m_list->setSelectionMode(allows ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
}

void DocumentBrowserView::setBrowserUserInterfaceStyle(UserInterfaceStyle style) {
    m_style = style;
    applyStyle();
}

void DocumentBrowserView::setTintColor(const QColor &color) {
    m_tintColor = color;
    applyStyle();
}

void DocumentBrowserView::setShouldShowFileExtensions(bool show) {
    m_showFileExtensions = show;
    static_cast<DocumentFilterModel *>(m_filter)->setShowFileExtensions(show);
    reloadEntriesWithoutTextNames();
}

void DocumentBrowserView::setDelegate(DocumentBrowserViewDelegate *delegate) {
    m_delegate = delegate;
    reloadEntriesWithoutTextNames();
}

void DocumentBrowserView::applyStyle() {
    QColor window(0xF2, 0xF2, 0xF7);
    QColor base(Qt::white);
    QColor text(Qt::black);
    QColor bar(0xF9, 0xF9, 0xF9);
    switch (m_style) {
    case UserInterfaceStyle::White:
        window = Qt::white;
        bar = Qt::white;
        break;
    case UserInterfaceStyle::Light:
        break;
    case UserInterfaceStyle::Dark:
        window = QColor(0x1C, 0x1C, 0x1E);
        base = QColor(0x2C, 0x2C, 0x2E);
        text = Qt::white;
        bar = QColor(0x16, 0x16, 0x17);
        break;
    }
    const QColor tint = m_tintColor.isValid() ? m_tintColor : QColor(0x00, 0x7A, 0xFF);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Button, bar);
    palette.setColor(QPalette::ButtonText, tint);
    palette.setColor(QPalette::Highlight, tint);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, tint);
    setPalette(palette);
    QPalette barPalette = palette;
    barPalette.setColor(QPalette::Window, bar);
    m_bar->setPalette(barPalette);
    m_places->setPalette(palette);
    m_list->setPalette(palette);
    static_cast<DocumentFilterModel *>(m_filter)->setIconColors(
        tint, palette.color(QPalette::HighlightedText));
    reloadEntriesWithoutTextNames();
}

void DocumentBrowserView::setAdditionalLeadingNavigationBarButtons(
    const QList<QAbstractButton *> &buttons) {
    for (QAbstractButton *old : additionalLeadingNavigationBarButtons()) {
        m_leadingButtons->removeWidget(old);
        old->deleteLater();
    }
    for (QAbstractButton *button : buttons) {
        button->setParent(m_bar);
        ReturnPresses::install(button);
        m_leadingButtons->addWidget(button);
        button->show();
    }
    orderControls();
}

void DocumentBrowserView::orderControls() {
    const QList<QAbstractButton *> leading = additionalLeadingNavigationBarButtons();
    QList<QWidget *> order(leading.cbegin(), leading.cend());
    order << m_upButton << m_createButton << m_places << m_list;
    for (qsizetype index = 1; index < order.size(); ++index)
        QWidget::setTabOrder(order[index - 1], order[index]);
    // A screen reader reads the bar's buttons in the order of their stacking.
    for (auto button = leading.crbegin(); button != leading.crend(); ++button)
        (*button)->lower();
}

QList<QAbstractButton *> DocumentBrowserView::additionalLeadingNavigationBarButtons() const {
    QList<QAbstractButton *> buttons;
    for (int i = 0; i < m_leadingButtons->count(); ++i) {
        if (auto *button = qobject_cast<QAbstractButton *>(m_leadingButtons->itemAt(i)->widget()))
            buttons.append(button);
    }
    return buttons;
}

void DocumentBrowserView::setCustomActions(const QList<DocumentBrowserAction> &actions) {
    m_customActions = actions;
}

QList<DocumentBrowserAction> DocumentBrowserView::actionsForURLs(const QList<QUrl> &urls) const {
    QList<DocumentBrowserAction> offered;
    if (urls.isEmpty())
        return offered;
    for (const DocumentBrowserAction &action : m_customActions) {
        if (urls.size() > 1 && !action.supportsMultipleItems)
            continue;
        bool conforms = true;
        for (const QUrl &url : urls) {
            if (!url.isLocalFile() || !ContentTypes::fileConformsToAnyType(
                                          url.toLocalFile(), action.supportedContentTypes))
                conforms = false;
        }
        if (conforms)
            offered.append(action);
    }
    return offered;
}

bool DocumentBrowserView::performAction(const QString &identifier, const QList<QUrl> &urls) {
    for (const DocumentBrowserAction &action : actionsForURLs(urls)) {
        if (action.identifier == identifier && action.handler) {
            action.handler(urls);
            return true;
        }
    }
    return false;
}

void DocumentBrowserView::setAllowedContentTypes(const QStringList &contentTypes) {
    m_allowedContentTypes = contentTypes;
    static_cast<DocumentFilterModel *>(m_filter)->setAllowedContentTypes(contentTypes);
    reloadEntriesWithoutTextNames();
}

bool DocumentBrowserView::setCurrentFolder(const QString &folder) {
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || !info.isReadable())
        return false;
    const QString clean = QDir::cleanPath(info.absoluteFilePath());
    m_currentFolder = clean;
    UserDefaults &defaults = UserDefaults::standard();
    if (defaults.stringForKey(LastBrowsedFolderDefaultsKey) != clean)
        defaults.setString(LastBrowsedFolderDefaultsKey, clean);
    m_model->setRootPath(clean);
    m_rows->setFolder(m_filter->mapFromSource(m_model->index(clean)));
    reloadEntriesWithoutTextNames();
    m_locationLabel->setText(titleForFolder(clean));
    m_upButton->setEnabled(!QDir(clean).isRoot());
    selectBrowsedPlace();
    Q_EMIT currentFolderChanged(clean);
    return true;
}

void DocumentBrowserView::browseMissingDocumentsFolder() {
    m_currentFolder = m_applicationDocumentsPath;
    m_rows->setFolder(QModelIndex());
    reloadEntriesWithoutTextNames();
    m_locationLabel->setText(titleForFolder(m_currentFolder));
    m_upButton->setEnabled(false);
    selectBrowsedPlace();
}

bool DocumentBrowserView::tellDocumentsFolderIsMissing() {
    if (QFileInfo(m_applicationDocumentsPath).isDir() ||
        !(m_currentFolder + u'/').startsWith(m_applicationDocumentsPath + u'/'))
        return false;
    if (m_delegate)
        m_delegate->documentBrowserFailedToOpenPlace(
            this, Sandbox::documentsFolderMissingError(m_applicationDocumentsPath));
    return true;
}

void DocumentBrowserView::selectBrowsedPlace() {
    QItemSelectionModel *places = m_places->selectionModel();
    places->clearSelection();
    for (int row = 0; row < m_placesModel->rowCount(); ++row) {
        const QModelIndex place = m_placesModel->index(row, 0);
        if (place.data(PlacePathRole).toString() == m_currentFolder)
            places->select(place, QItemSelectionModel::Select);
    }
}

QString DocumentBrowserView::title() const {
    return m_locationLabel->text();
}

// A place is called by its own name ("Home", not the login name that names the home folder).
QString DocumentBrowserView::titleForFolder(const QString &folder) const {
    for (int row = 0; row < m_placesModel->rowCount(); ++row) {
        const QModelIndex place = m_placesModel->index(row, 0);
        if (place.data(PlacePathRole).toString() == folder)
            return place.data(Qt::DisplayRole).toString();
    }
    const QString name = QFileInfo(folder).fileName();
    return name.isEmpty() ? folder : name;
}

QStringList DocumentBrowserView::displayedNames() const {
    QStringList names;
    for (int row = 0; row < m_rows->rowCount(); ++row)
        names.append(m_rows->index(row, 0).data(Qt::DisplayRole).toString());
    return names;
}

void DocumentBrowserView::ensureCurrentRow() {
    // Current without being selected, as a list given the keyboard makes its first row.
    if (!m_list->currentIndex().isValid() && m_rows->rowCount() > 0)
        m_list->selectionModel()->setCurrentIndex(m_rows->index(0, 0),
                                                  QItemSelectionModel::NoUpdate);
}

QModelIndex DocumentBrowserView::sourceIndex(const QModelIndex &listIndex) const {
    return m_filter->mapToSource(m_rows->mapToSource(listIndex));
}

void DocumentBrowserView::goUp() {
    QDir folder(m_currentFolder);
    if (folder.cdUp())
        setCurrentFolder(folder.absolutePath());
}

void DocumentBrowserView::reloadEntriesWithoutTextNames() {
    QList<DocumentBrowserEntry> entries;
    if (m_delegate && !m_currentFolder.isEmpty()) {
        for (DocumentBrowserEntry &entry :
             m_delegate->documentBrowserEntriesWithoutTextNames(this, m_currentFolder)) {
            // Listed as the other rows are: no hidden entries, documents of the accepted types.
            if (entry.name.startsWith(QLatin1Char('.')))
                continue;
            if (!entry.isFolder && !m_allowedContentTypes.isEmpty() &&
                !ContentTypes::fileConformsToAnyType(
                    m_currentFolder + QLatin1Char('/') + entry.name, m_allowedContentTypes))
                continue;
            entries.append(std::move(entry));
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const DocumentBrowserEntry &left, const DocumentBrowserEntry &right) {
                  if (left.isFolder != right.isFolder)
                      return left.isFolder;
                  return compareNaturally(left.shownName, right.shownName) < 0;
              });
    m_entriesWithoutTextNames = entries;
    const auto *filter = static_cast<const DocumentFilterModel *>(m_filter);
    QList<FolderRowsModel::ExtraRow> rows;
    for (const DocumentBrowserEntry &entry : std::as_const(entries))
        rows.append({entry.shownName, filter->icon(entry.isFolder)});
    m_rows->setExtraRows(rows);
}

std::optional<DocumentBrowserEntry>
DocumentBrowserView::entryWithoutTextName(const QModelIndex &index) const {
    const int extra = m_rows->extraRowOf(index);
    if (extra < 0 || extra >= m_entriesWithoutTextNames.size())
        return std::nullopt;
    return m_entriesWithoutTextNames[extra];
}

void DocumentBrowserView::pickEntryWithoutTextName(const DocumentBrowserEntry &entry) {
    if (m_delegate)
        m_delegate->documentBrowserDidPickEntryWithoutTextName(this, entry);
}

void DocumentBrowserView::activate(const QModelIndex &index) {
    // A row left over from the Documents folder gone opens nothing.
    if (tellDocumentsFolderIsMissing())
        return;
    if (const std::optional<DocumentBrowserEntry> entry = entryWithoutTextName(index)) {
        pickEntryWithoutTextName(*entry);
        return;
    }
    const QModelIndex source = sourceIndex(index);
    const QString path = m_model->filePath(source);
    if (m_model->isDir(source)) {
        setCurrentFolder(path);
        return;
    }
    pickDocuments({QUrl::fromLocalFile(path)});
}

void DocumentBrowserView::pickDocuments(const QList<QUrl> &urls) {
    if (!m_delegate || urls.isEmpty())
        return;
    m_delegate->documentBrowserDidPickDocumentURLs(
        this, m_allowsPickingMultipleItems ? urls : QList<QUrl>{urls.constFirst()});
}

void DocumentBrowserView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Shown where nothing has the keyboard (as the window's first screen, or in place of the
    // editor), the browser takes it in the documents.
    const QWidget *focused = window()->focusWidget();
    if (!focused || !focused->isVisible())
        m_list->setFocus(Qt::OtherFocusReason);
}

void DocumentBrowserView::focusInEvent(QFocusEvent *event) {
    // Given the keyboard itself, the browser hands it to the documents.
    QWidget::focusInEvent(event);
    m_list->setFocus(event->reason());
}

void DocumentBrowserView::openPlace(const QModelIndex &index) {
    const QString folder = index.data(PlacePathRole).toString();
    if (setCurrentFolder(folder))
        return;
    // The folder browsed stays, and so does its place's mark.
    selectBrowsedPlace();
    if (!m_delegate)
        return;
    const QString name = index.data(Qt::DisplayRole).toString();
    Error why;
    if (QFileInfo(folder).isDir())
        why = Error(CocoaErrorDomain, FileReadNoPermissionError,
                    tr("“%1” cannot be shown: its folder cannot be read.").arg(name));
    else if (folder == m_applicationDocumentsPath)
        why = Sandbox::documentsFolderMissingError(folder);
    else
        why = Error(CocoaErrorDomain, FileReadNoSuchFileError,
                    tr("“%1” cannot be shown: its folder is missing.").arg(name));
    m_delegate->documentBrowserFailedToOpenPlace(this, why);
}

void DocumentBrowserView::showDocumentMenu(const QModelIndex &index, const QPoint &globalPosition) {
    if (const std::optional<DocumentBrowserEntry> entry = entryWithoutTextName(index)) {
        // No URL reaches it, so it has no action but Open.
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(tr("Open"), this,
                        [this, chosen = *entry]() { pickEntryWithoutTextName(chosen); });
        menu->popup(globalPosition);
        return;
    }
    const QModelIndex source = sourceIndex(index);
    if (!source.isValid() || m_model->isDir(source))
        return;
    const QList<QUrl> urls{QUrl::fromLocalFile(m_model->filePath(source))};
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Open"), this, [this, urls]() { pickDocuments(urls); });
    const QList<DocumentBrowserAction> actions = actionsForURLs(urls);
    if (!actions.isEmpty())
        menu->addSeparator();
    for (const DocumentBrowserAction &action : actions) {
        const QString identifier = action.identifier;
        menu->addAction(action.localizedTitle, this,
                        [this, identifier, urls]() { performAction(identifier, urls); });
    }
    menu->popup(globalPosition);
}

void DocumentBrowserView::requestDocumentCreation() {
    if (!m_delegate || !m_allowsDocumentCreation || m_creationPending ||
        tellDocumentsFolderIsMissing())
        return;
    m_creationPending = true;
    QPointer<DocumentBrowserView> self(this);
    m_delegate->documentBrowserDidRequestDocumentCreation(
        this, [self](const QUrl &url, DocumentImportMode mode) {
            if (!self)
                return;
            self->m_creationPending = false;
            self->importCreatedDocument(url, mode);
        });
}

QString DocumentBrowserView::freeDestination(const QString &folder, const QString &name) {
    const QDir dir(folder);
    if (!QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QFileInfo info(name);
    const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
    const QString suffix = info.completeBaseName().isEmpty() || info.suffix().isEmpty()
                               ? QString()
                               : QStringLiteral(".") + info.suffix();
    for (int number = 2;; ++number) {
        const QString candidate = dir.filePath(base + QStringLiteral(" %1").arg(number) + suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

void DocumentBrowserView::importCreatedDocument(const QUrl &url, DocumentImportMode mode) {
    if (mode == DocumentImportMode::None || !url.isValid())
        return;
    const QString source = url.toLocalFile();
    const QString name = QFileInfo(source).fileName();
    const auto fail = [this, &url](const QString &description) {
        if (m_delegate)
            m_delegate->documentBrowserFailedToImportDocument(
                this, url, Error(CocoaErrorDomain, FileNoSuchFileError, description));
    };
    if (!url.isLocalFile() || !QFileInfo(source).isFile() || name.isEmpty()) {
        fail(tr("The document couldn’t be created."));
        return;
    }
    const QString destination = freeDestination(m_currentFolder, name);
    int moved =
        mode == DocumentImportMode::Move ? renameWithoutReplacing(source, destination) : EXDEV;
    const bool placed =
        moved == 0 || (moved == EXDEV && SafeFileWrite::createCopy(source, destination) &&
                       (mode != DocumentImportMode::Move || QFile::remove(source)));
    if (!placed) {
        fail(tr("The document couldn’t be created in “%1”.")
                 .arg(QFileInfo(m_currentFolder).fileName()));
        return;
    }
    const QModelIndex created =
        m_rows->mapFromSource(m_filter->mapFromSource(m_model->index(destination)));
    if (created.isValid())
        m_list->setCurrentIndex(created);
    if (m_delegate)
        m_delegate->documentBrowserDidImportDocument(this, url, QUrl::fromLocalFile(destination));
}

} // namespace platform
