#include "settings/kit/IFTextCellController.h"

#include "platform/ui/controls/FieldButtons.h"

#include "settings/kit/IFControlTableViewCell.h"
#include "settings/kit/SettingsEnvironment.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>

IFTextCellController::IFTextCellController(const QString &label, const QString &placeholder,
                                           const QString &key, std::shared_ptr<IFCellModel> model,
                                           QObject *parent)
    : IFValueCellController(label, key, std::move(model), parent)
    , m_placeholder(placeholder) {}

platform::TableViewCell *
IFTextCellController::cellForRowAtIndexPath(platform::TableView *tableView,
                                            const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    auto *cell = new IFControlTableViewCell(QStringLiteral("TextDataCell"));
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    cell->setIndentationLevel(m_indentationLevel);
    cell->textLabel()->setText(label());
    auto *field = new QLineEdit();
    const QVariant stored = storedValue();
    field->setText(stored.isValid() ? stored.toString() : QString());
    field->setFont(SettingsEnvironment::editorFont());
    field->resize(20, qMax(21, field->sizeHint().height()));
    field->setPlaceholderText(m_placeholder);
    field->setEchoMode(m_secureTextEntry ? QLineEdit::Password : QLineEdit::Normal);
    if (m_enabled && m_clearButtonMode != 0)
        platform::FieldButtons::enableClearButton(field);
    field->setFrame(false);
    field->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, SettingsEnvironment::valueColor());
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, SettingsEnvironment::tableColors().secondaryText);
    field->setPalette(palette);
    field->setEnabled(m_enabled);
    field->setReadOnly(!m_enabled);
    field->setAlignment((m_enabled ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    field->setAccessibleName(label());
    connect(field, &QLineEdit::textEdited, this, [this, field]() { updateValue(field); });
    cell->setView(field);
    cell->setViewStretches(true);
    return cell;
}

void IFTextCellController::updateValue(QObject *field) {
    auto *lineEdit = qobject_cast<QLineEdit *>(field);
    if (!lineEdit)
        return;
    const QString text = lineEdit->text();
    QVariant value = text;
    if (m_numericValues) {
        bool ok = false;
        const QString trimmed = text.trimmed();
        const qint64 whole = QLocale::c().toLongLong(trimmed, &ok);
        if (ok) {
            value = whole;
        } else {
            const double number = QLocale::c().toDouble(trimmed, &ok);
            value = ok ? QVariant(number) : QVariant();
        }
    }
    writeValueAndNotify(value, field);
}
