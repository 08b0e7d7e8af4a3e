#pragma once

#include "shell/ViewController.h"

class QLineEdit;

// The controller of a single text field (base of the title and the search field controllers).
// Its view is the field, or holds it.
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
};
