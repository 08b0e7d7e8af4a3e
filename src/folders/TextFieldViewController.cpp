#include "folders/TextFieldViewController.h"

#include <QLineEdit>

TextFieldViewController::TextFieldViewController(QObject *parent)
    : shell::ViewController(parent) {}

TextFieldViewController::~TextFieldViewController() = default;

QLineEdit *TextFieldViewController::textField() {
    return qobject_cast<QLineEdit *>(view());
}
