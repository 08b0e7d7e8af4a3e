#pragma once

#include "shell/ViewController.h"

#include <memory>

class QLineEdit;

namespace snippets {
class TextFieldExpansionController;
}

// The controller of a single text field (base of the title and the search field controllers).
// Its view is the field, or holds it. While snippet expansion is on, a snippet expansion
// controller sits in front of the field and expands abbreviations as they are typed.
class TextFieldViewController : public shell::ViewController {
    Q_OBJECT

public:
    explicit TextFieldViewController(QObject *parent = nullptr);
    ~TextFieldViewController() override;

    // The text field (subclasses whose view holds the field answer it).
    virtual QLineEdit *textField();

    virtual bool textFieldShouldBeginEditing(QLineEdit *) { return true; }
    virtual bool textFieldShouldEndEditing(QLineEdit *) { return true; }
    virtual bool textFieldShouldClear(QLineEdit *) { return true; }
    virtual void textFieldDidBeginEditing(QLineEdit *) {}

    // Takes away the expansion controller in place, then puts a new one in front of the field
    // when expansion is on.
    void textExpanderEnabledChanged();
    snippets::TextFieldExpansionController *textExpander() const { return m_textExpander.get(); }

protected:
    // Makes no view: subclasses make it first, then run this, which sets up snippet expansion and
    // follows its setting.
    void loadView() override;

private:
    void detachTextExpander();

    std::unique_ptr<snippets::TextFieldExpansionController> m_textExpander;
};
