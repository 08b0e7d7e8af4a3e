#include "SyncFixture.h"

#include <QtTest>

class SyncConvergenceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholder() {}
};

QTEST_GUILESS_MAIN(SyncConvergenceTest)
#include "tst_syncconvergence.moc"
