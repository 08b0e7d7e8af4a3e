#pragma once

#include "settings/kit/IFCellController.h"

#include <QStringList>
#include <QVariantList>

#include <optional>

// A row showing the stored choice at its right; tapping it opens the list of choices. The
// stored value is the position of the choice (0 for the first); choice values, where given, are
// what the list stores instead (in this program always the positions again).
class IFChoiceCellController : public IFValueCellController {
    Q_OBJECT

public:
    IFChoiceCellController(const QString &label, const QStringList &choices,
                           std::optional<QVariantList> choiceValues, const QString &key,
                           std::shared_ptr<IFCellModel> model, QObject *parent = nullptr);

    QStringList choices() const { return m_choices; }
    QString footerNote() const { return m_footerNote; }
    void setFooterNote(const QString &note) { m_footerNote = note; }
    int indentationLevel() const { return m_indentationLevel; }
    void setIndentationLevel(int level) { m_indentationLevel = level; }

    // The position shown: the stored value, repaired to 0 (and stored) when out of range.
    int currentIndex();

    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &indexPath) override;

private:
    QStringList m_choices;
    std::optional<QVariantList> m_choiceValues;
    QString m_footerNote;
    int m_indentationLevel = 0;
};
