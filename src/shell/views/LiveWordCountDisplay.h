#pragma once

#include "shell/views/ViewAdditions.h"

#include <QLabel>

namespace shell {

// The live word count in the root view's corner: the editor's count as it stands, in the ink
// colour at a quarter of its strength. It is read, not pressed: no click and no key reach it, and
// a screen reader reads the count in words.
class LiveWordCountDisplay : public QLabel, public Refreshable {
    Q_OBJECT

public:
    explicit LiveWordCountDisplay(QWidget *parent = nullptr);

    // shown: the count as drawn ("1,024 | 5,880"); reading: the same in words, for a screen
    // reader ("1,024 words, 5,880 characters").
    void setCount(const QString &shown, const QString &reading);

    void refreshFromDefaults() override;
};

} // namespace shell
