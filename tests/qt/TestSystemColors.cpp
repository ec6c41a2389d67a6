/*
 * Checks systemColor against three sources: xpDefaultColor when no application exists, the
 * application palette read afresh on every call once a QApplication exists, and ScopedSystemColors
 * overrides that stack and unwind with their scopes. QtTest runs the slots in declaration order,
 * so the no-application test must stay first, and QTEST_APPLESS_MAIN keeps QTest from creating an
 * application before it.
 */
#include "qt/SystemColors.h"

#include <QApplication>
#include <QPalette>
#include <QTest>

// Runs without QTEST_MAIN's application: the first test needs none to exist.
class TestSystemColors : public QObject
{
    Q_OBJECT

private slots:
    void withoutApplicationXpDefaultsServe();
    void followsTheApplicationPalette();
    void scopedLookupsNestAndRestore();
};

void TestSystemColors::withoutApplicationXpDefaultsServe()
{
    QVERIFY(QCoreApplication::instance() == nullptr);
    for (SystemColor index :
         {SystemColor::ButtonShadow, SystemColor::ButtonHighlight, SystemColor::GradientActiveCaption})
        QCOMPARE(systemColor(index), xpDefaultColor(index));
}

void TestSystemColors::followsTheApplicationPalette()
{
    // QApplication keeps a reference to argc and to the argv strings, so both stay alive until
    // application is destroyed at the end of this slot.
    int argc = 1;
    char name[] = "test_qt_system_colors";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);

    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Light, QColor(1, 2, 3));
    palette.setColor(QPalette::Dark, QColor(4, 5, 6));
    QApplication::setPalette(palette);
    // Light feeds ButtonHighlight and Dark feeds ButtonShadow, while GradientActiveCaption below
    // keeps its XP default even with an application.
    QCOMPARE(systemColor(SystemColor::ButtonHighlight), QColor(1, 2, 3));
    QCOMPARE(systemColor(SystemColor::ButtonShadow), QColor(4, 5, 6));
    QCOMPARE(systemColor(SystemColor::GradientActiveCaption), xpDefaultColor(SystemColor::GradientActiveCaption));

    // A later palette change shows at once: nothing is cached.
    palette.setColor(QPalette::Dark, QColor(7, 8, 9));
    QApplication::setPalette(palette);
    QCOMPARE(systemColor(SystemColor::ButtonShadow), QColor(7, 8, 9));
}

void TestSystemColors::scopedLookupsNestAndRestore()
{
    // This is whatever lookup is current when no scope is open, and the last check expects it back
    // once both scopes have closed.
    const QColor platform = systemColor(SystemColor::GradientActiveCaption);
    {
        ScopedSystemColors outer([](SystemColor) { return QColor(10, 10, 10); });
        QCOMPARE(systemColor(SystemColor::GradientActiveCaption), QColor(10, 10, 10));
        {
            ScopedSystemColors inner([](SystemColor) { return QColor(20, 20, 20); });
            QCOMPARE(systemColor(SystemColor::GradientActiveCaption), QColor(20, 20, 20));
        }
        QCOMPARE(systemColor(SystemColor::GradientActiveCaption), QColor(10, 10, 10));
    }
    QCOMPARE(systemColor(SystemColor::GradientActiveCaption), platform);
}

QTEST_APPLESS_MAIN(TestSystemColors)
#include "TestSystemColors.moc"
