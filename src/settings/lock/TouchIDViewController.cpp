#include "settings/lock/TouchIDViewController.h"

#include "components/lock/LockComponent.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/table/TableViewCell.h"
#include "settings/kit/SettingsEnvironment.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace settings {

namespace {

QString useBiometricsLabel() {
    const bool faceID =
        platform::Device::idiom() == platform::Device::Idiom::Phone && platform::Device::hasNotch();
    return faceID ? QStringLiteral("Use Face ID") : QStringLiteral("Use Touch ID");
}

} // namespace

TouchIDViewController::TouchIDViewController(QObject *parent)
    : platform::ViewController(parent) {}

TouchIDViewController::~TouchIDViewController() {
    disconnect(&lock::LockComponent::shared(), nullptr, this, nullptr);
}

void TouchIDViewController::loadView() {
    auto *table = new platform::TableView(platform::TableView::Style::Plain);
    table->setObjectName(QStringLiteral("TouchIDTable"));
    table->setDataSource(this);
    table->setDelegate(this);
    setView(table);
    SettingsEnvironment::nameTableByTitle(table, this);
}

void TouchIDViewController::viewDidLoad() {
    updateCells();
    connect(&platform::UserDefaults::standard(), &platform::UserDefaults::valueChanged, this,
            [this]() { refresh(); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    refresh();
            });
    connect(&lock::LockComponent::shared(), &lock::LockComponent::passcodeChanged, this,
            [this]() { refresh(); });
}

void TouchIDViewController::viewWillAppear(bool animated) {
    Q_UNUSED(animated);
    if (isViewLoaded())
        refresh();
}

void TouchIDViewController::refresh() {
    updateCells();
    tableView()->viewport()->update();
}

int TouchIDViewController::numberOfRowsInSection(platform::TableView *tableView, int section) {
    Q_UNUSED(tableView);
    return section == 0 ? numberOfRows() : 0;
}

platform::TableViewCell *TouchIDViewController::makeCell(int row, const QString &label,
                                                         const QColor &color) {
    auto *cell = new platform::TableViewCell();
    cell->setAccessibleName(label);
    auto *text = new QLabel(label);
    QFont font = text->font();
    font.setBold(true);
    font.setPointSize(13);
    text->setFont(font);
    if (color.isValid()) {
        // The table colours the cell's own label; this one keeps the colour it was built with.
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, color);
        text->setPalette(palette);
        text->setForegroundRole(QPalette::WindowText);
    }
    text->setContentsMargins(16, 0, 16, 0);
    auto *layout = new QHBoxLayout(cell->contentView());
    layout->setContentsMargins(0, 0, 16, 0);
    layout->addWidget(text, 1);
    m_rowLabels[row] = text;
    return cell;
}

platform::TableViewCell *
TouchIDViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                             const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    const int row = indexPath.row;
    platform::TableViewCell *cell = nullptr;
    switch (row) {
    case SetPasscodeRow:
        cell = makeCell(row, QStringLiteral("Set Passcode"), m_looks->setPasscodeColor);
        break;
    case DeletePasscodeRow:
        cell = makeCell(row, QStringLiteral("Delete Passcode"), m_looks->deletePasscodeColor);
        break;
    case UseTouchIDRow: {
        cell = makeCell(row, m_looks->useBiometricsLabel, QColor());
        // The switch acts, not the row.
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        auto *toggle = new platform::Switch(cell->contentView());
        toggle->setObjectName(QStringLiteral("touchIDSwitch"));
        toggle->setAccessibleName(m_looks->useBiometricsLabel);
        cell->contentView()->layout()->addWidget(toggle);
        connect(toggle, &platform::Switch::valueChanged, this,
                [this, toggle]() { userTappedSwitch(toggle); });
        m_touchIDSwitch = toggle;
        break;
    }
    default:
        return nullptr;
    }
    return cell;
}

void TouchIDViewController::didSelectRowAtIndexPath(platform::TableView *tableView,
                                                    const platform::IndexPath &indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    didSelectRow(indexPath.row);
}

void TouchIDViewController::updateCells() {
    platform::TableView *table = tableView();
    if (!m_looks) {
        const bool hasPasscode = lock::LockComponent::shared().isPasscodeSet();
        const QColor black(Qt::black);
        const QColor grey(Qt::gray);
        m_looks =
            RowLooks{useBiometricsLabel(), hasPasscode ? grey : black, hasPasscode ? black : grey};
    }
    if (table->numberOfSections() == 0)
        table->reloadData();
    configureTouchIDToggle();
}

void TouchIDViewController::configureTouchIDToggle() {
    if (!m_touchIDSwitch)
        return;
    const bool usable =
        lock::LockComponent::shared().isPasscodeSet() && lock::LockComponent::canUseBiometrics();
    m_touchIDSwitch->setEnabled(usable);
    m_touchIDSwitch->setOn(lock::LockComponent::useBiometrics());
}

QString TouchIDViewController::rowLabel(int row) {
    view();
    const QLabel *label = row >= 0 && row < numberOfRows() ? m_rowLabels[row].data() : nullptr;
    return label ? label->text() : QString();
}

QColor TouchIDViewController::rowLabelColor(int row) {
    view();
    const QLabel *label = row >= 0 && row < numberOfRows() ? m_rowLabels[row].data() : nullptr;
    return label ? label->palette().color(QPalette::WindowText) : QColor();
}

platform::Switch *TouchIDViewController::touchIDSwitch() {
    view();
    return m_touchIDSwitch;
}

platform::TableView *TouchIDViewController::tableView() {
    return static_cast<platform::TableView *>(view());
}

void TouchIDViewController::didSelectRow(int row) {
    if (row == SetPasscodeRow)
        userTappedSetPasscode();
    else if (row == DeletePasscodeRow)
        userTappedDeletePasscode();
}

void TouchIDViewController::userTappedSetPasscode() {
    lock::LockComponent &component = lock::LockComponent::shared();
    if (component.isPasscodeSet()) {
        auto *alert = new platform::Alert(QStringLiteral("Passcode already exists"),
                                          QStringLiteral("To set a new one, first delete the "
                                                         "existing one"));
        alert->addAction(QStringLiteral("OK"));
        presentViewController(alert, true);
        return;
    }
    presentViewController(component.createPasscodeViewController(), true);
}

void TouchIDViewController::userTappedDeletePasscode() {
    lock::LockComponent &component = lock::LockComponent::shared();
    if (component.isPasscodeSet()) {
        // Only whoever knows the passcode may delete it.
        const QPointer<TouchIDViewController> self(this);
        presentViewController(component.confirmPasscodeViewController([self] {
            lock::LockComponent::shared().deletePasscode();
            if (self)
                self->configureTouchIDToggle();
        }),
                              true);
        return;
    }
    auto *alert = new platform::Alert(QStringLiteral("No passcode"), QString());
    alert->addAction(QStringLiteral("OK"));
    presentViewController(alert, true);
}

void TouchIDViewController::userTappedSwitch(platform::Switch *sender) {
    if (sender != m_touchIDSwitch)
        return;
    lock::LockComponent::setUseBiometrics(sender->isOn());
}

} // namespace settings
