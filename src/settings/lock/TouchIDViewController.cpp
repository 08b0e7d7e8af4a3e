#include "settings/lock/TouchIDViewController.h"

#include "components/lock/LockComponent.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/NavigationController.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace settings {

namespace {

constexpr int RowHeight = 44;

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
    auto *view = new QWidget();
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new QListWidget(view);
    m_table->setObjectName(QStringLiteral("TouchIDTable"));
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_table);
    connect(m_table, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        didSelectRow(m_table->row(item));
        m_table->clearSelection();
    });
    setView(view);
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
    if (m_table)
        m_table->viewport()->update();
}

QLabel *TouchIDViewController::makeRowLabel(const QString &text, const QColor &color) {
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(13);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // In the list's viewport a label would draw in the list's text colour, hiding the grey of a
    // row that cannot be used.
    label->setForegroundRole(QPalette::WindowText);
    label->setContentsMargins(16, 0, 16, 0);
    return label;
}

void TouchIDViewController::updateCells() {
    view();
    lock::LockComponent &component = lock::LockComponent::shared();
    const bool hasPasscode = component.isPasscodeSet();
    const QColor black(Qt::black);
    const QColor grey(Qt::gray);
    const auto addRow = [this](QWidget *cell) {
        auto *item = new QListWidgetItem(m_table);
        item->setSizeHint(QSize(0, RowHeight));
        m_table->setItemWidget(item, cell);
    };
    if (!m_setPasscodeCell) {
        m_setPasscodeCell =
            makeRowLabel(QStringLiteral("Set Passcode"), hasPasscode ? grey : black);
        addRow(m_setPasscodeCell);
    }
    if (!m_deletePasscodeCell) {
        m_deletePasscodeCell =
            makeRowLabel(QStringLiteral("Delete Passcode"), hasPasscode ? black : grey);
        addRow(m_deletePasscodeCell);
    }
    if (!m_useTouchIDToggleCell) {
        m_useTouchIDToggleCell = new QWidget();
        auto *rowLayout = new QHBoxLayout(m_useTouchIDToggleCell);
        rowLayout->setContentsMargins(0, 0, 16, 0);
        m_useTouchIDLabel = makeRowLabel(useBiometricsLabel(), QColor());
        m_useTouchIDLabel->setPalette(QPalette());
        QFont font = m_useTouchIDLabel->font();
        font.setBold(true);
        m_useTouchIDLabel->setFont(font);
        m_touchIDSwitch = new QCheckBox(m_useTouchIDToggleCell);
        m_touchIDSwitch->setObjectName(QStringLiteral("touchIDSwitch"));
        rowLayout->addWidget(m_useTouchIDLabel, 1);
        rowLayout->addWidget(m_touchIDSwitch);
        connect(m_touchIDSwitch, &QCheckBox::clicked, this,
                [this]() { userTappedSwitch(m_touchIDSwitch); });
        addRow(m_useTouchIDToggleCell);
        if (QListWidgetItem *item = m_table->item(UseTouchIDRow))
            item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    }
    configureTouchIDToggle();
    m_useTouchIDToggleCell->setEnabled(true);
    m_useTouchIDLabel->setEnabled(true);
}

void TouchIDViewController::configureTouchIDToggle() {
    if (!m_touchIDSwitch)
        return;
    const bool usable =
        lock::LockComponent::shared().isPasscodeSet() && lock::LockComponent::canUseBiometrics();
    m_touchIDSwitch->setEnabled(usable);
    const QSignalBlocker blocker(m_touchIDSwitch);
    m_touchIDSwitch->setChecked(lock::LockComponent::useBiometrics());
}

QString TouchIDViewController::rowLabel(int row) {
    view();
    switch (row) {
    case SetPasscodeRow:
        return m_setPasscodeCell->text();
    case DeletePasscodeRow:
        return m_deletePasscodeCell->text();
    case UseTouchIDRow:
        return m_useTouchIDLabel->text();
    default:
        return {};
    }
}

QColor TouchIDViewController::rowLabelColor(int row) {
    view();
    const QLabel *label = row == SetPasscodeRow      ? m_setPasscodeCell
                          : row == DeletePasscodeRow ? m_deletePasscodeCell
                                                     : m_useTouchIDLabel;
    return label ? label->palette().color(QPalette::WindowText) : QColor();
}

QCheckBox *TouchIDViewController::touchIDSwitch() {
    view();
    return m_touchIDSwitch;
}

QListWidget *TouchIDViewController::tableView() {
    view();
    return m_table;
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

void TouchIDViewController::userTappedSwitch(QCheckBox *sender) {
    if (sender != m_touchIDSwitch)
        return;
    lock::LockComponent::setUseBiometrics(sender->isChecked());
}

} // namespace settings
