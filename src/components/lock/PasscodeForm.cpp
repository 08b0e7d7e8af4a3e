#include "components/lock/PasscodeForm.h"

#include "platform/ui/ViewController.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace lock {

PasscodeForm PasscodeForm::build(QWidget *view, const QString &prompt, const QString &doneTitle) {
    PasscodeForm form;
    view->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(14);
    form.prompt = new QLabel(prompt, view);
    form.prompt->setAlignment(Qt::AlignCenter);
    form.field = new QLineEdit(view);
    form.field->setEchoMode(QLineEdit::Password);
    form.field->setAlignment(Qt::AlignCenter);
    form.field->setMaximumWidth(280);
    form.error = new QLabel(view);
    form.error->setAlignment(Qt::AlignCenter);
    form.error->setVisible(false);
    auto *buttons = new QHBoxLayout();
    form.cancelButton =
        new QPushButton(QCoreApplication::translate("lock::PasscodeForm", "Cancel"), view);
    form.doneButton = new QPushButton(doneTitle, view);
    form.doneButton->setDefault(true);
    // Escape cancels, as in a desktop dialog.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), view);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, form.cancelButton, &QPushButton::click);
    buttons->addStretch(1);
    buttons->addWidget(form.cancelButton);
    buttons->addWidget(form.doneButton);
    buttons->addStretch(1);
    layout->addStretch(1);
    layout->addWidget(form.prompt);
    layout->addWidget(form.field, 0, Qt::AlignHCenter);
    layout->addWidget(form.error);
    layout->addLayout(buttons);
    layout->addStretch(2);
    return form;
}

void PasscodeForm::dismissScreen(platform::ViewController *screen) {
    auto *navigation = qobject_cast<platform::ViewController *>(screen->parent());
    platform::ViewController *presented = navigation ? navigation : screen;
    if (presented->presentingViewController())
        presented->dismissViewController(true);
}

} // namespace lock
