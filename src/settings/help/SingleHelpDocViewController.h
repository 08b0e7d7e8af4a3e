#pragma once

#include "platform/ui/ViewController.h"

class QTextBrowser;

// The whole help as one page, with a print button of its own.
class SingleHelpDocViewController : public platform::ViewController {
    Q_OBJECT

public:
    explicit SingleHelpDocViewController(QObject *parent = nullptr);

    // The page shown: the help document in the page template.
    static QString helpPage();
    QTextBrowser *webView();

    void viewWillAppear(bool animated) override;
    void dismissView();
    void printContent();

protected:
    void loadView() override;

private:
    QTextBrowser *m_webView = nullptr;
};
