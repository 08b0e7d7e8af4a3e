#pragma once

#include "settings/kit/IFCellController.h"

class QLineEdit;

// A row with a text field. Every edit (each keystroke, not only the end of editing) stores the
// field's text, or with numeric values the number it reads as (text that is no number removes
// the key), and then tells the update target with the field as sender; so Return has nothing to
// finish and leaves the keyboard in the field. A disabled row shows its value right-aligned and
// cannot be edited.
class IFTextCellController : public IFValueCellController {
    Q_OBJECT

public:
    enum class AutocapitalizationType { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };
    enum class AutocorrectionType { Default = 0, No = 1, Yes = 2 };

    IFTextCellController(const QString &label, const QString &placeholder, const QString &key,
                         std::shared_ptr<IFCellModel> model, QObject *parent = nullptr);

    QString placeholder() const { return m_placeholder; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool numericValues() const { return m_numericValues; }
    void setNumericValues(bool numeric) { m_numericValues = numeric; }
    // Kept for the on-screen keyboards of other systems; a desktop keyboard has one layout.
    int keyboardType() const { return m_keyboardType; }
    void setKeyboardType(int type) { m_keyboardType = type; }
    int returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(int type) { m_returnKeyType = type; }
    AutocapitalizationType autocapitalizationType() const { return m_autocapitalization; }
    void setAutocapitalizationType(AutocapitalizationType type) { m_autocapitalization = type; }
    AutocorrectionType autocorrectionType() const { return m_autocorrection; }
    void setAutocorrectionType(AutocorrectionType type) { m_autocorrection = type; }
    bool secureTextEntry() const { return m_secureTextEntry; }
    void setSecureTextEntry(bool secure) { m_secureTextEntry = secure; }
    int indentationLevel() const { return m_indentationLevel; }
    void setIndentationLevel(int level) { m_indentationLevel = level; }
    // 0 never, 1 while editing (the default), 2 unless editing, 3 always.
    int clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(int mode) { m_clearButtonMode = mode; }

    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    void updateValue(QObject *field);

private:
    QString m_placeholder;
    bool m_enabled = true;
    bool m_numericValues = false;
    int m_keyboardType = 1;
    int m_returnKeyType = 0;
    AutocapitalizationType m_autocapitalization = AutocapitalizationType::None;
    AutocorrectionType m_autocorrection = AutocorrectionType::No;
    bool m_secureTextEntry = false;
    int m_indentationLevel = 0;
    int m_clearButtonMode = 1;
};
