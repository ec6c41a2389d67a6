/*
 * Exercises the TProgressBarXP widget through Qt Test data tables. Property writes are applied by
 * name through Qt's property system, and the clamped minimum, maximum, position and rounded
 * percent are then read back. A paint-counting event filter checks that each write repaints before
 * it returns. A grabbed widget is compared pixel for pixel with DrawProgressXP painting the same
 * size at the bar's percent. A form built by setupUi must contain the promoted bar with the values
 * the form sets.
 */
#include "FixedColors.h"
#include "qt/ProgressBarXPUnit.h"
#include "ui_PromotedBarForm.h"

#include <QEvent>
#include <QPainter>
#include <QTest>

#include <limits>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // Paint events seen so far, summed over every object the filter is installed on; tests read it
    // directly.
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // The filter only observes: the base implementation returns false, so the paint still
        // reaches the widget.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestProgressBarXP : public QObject
{
    Q_OBJECT

private slots:
    void settersNormalise_data();
    void settersNormalise();
    void settersRepaintAtOnce_data();
    void settersRepaintAtOnce();
    void paintsTheWholeBarForItsPercent_data();
    void paintsTheWholeBarForItsPercent();
    void formPlacesThePromotedBar();
};

void TestProgressBarXP::settersNormalise_data()
{
    // Each step is split on '=' and written with setProperty, so a later step sees the clamping
    // done by earlier ones.
    QTest::addColumn<QStringList>("steps"); // "Property=value", applied in order
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("percent");

    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();

    QTest::addRow("as constructed") << QStringList {} << 0 << 100 << 0 << 0;
    QTest::addRow("position within range") << QStringList {"Position=40"} << 0 << 100 << 40 << 40;
    // MinPosition 150 exceeds the max of 100, so max is raised to 150 and position 40 is pulled up
    // to 150; a range of zero width reports 0 percent.
    QTest::addRow("min above max moves max and position")
        << QStringList {"Position=40", "MinPosition=150"} << 150 << 150 << 150 << 0;
    // MaxPosition 10 is below min 20, so max stays at 20 and position 60 is pulled down to 20.
    QTest::addRow("max below min is raised back to min")
        << QStringList {"MinPosition=20", "Position=60", "MaxPosition=10"} << 20 << 20 << 20 << 0;
    QTest::addRow("position above max stores max") << QStringList {"Position=150"} << 0 << 100 << 100 << 100;
    QTest::addRow("position below min stores min")
        << QStringList {"MinPosition=10", "Position=5"} << 10 << 100 << 10 << 0;
    QTest::addRow("raising min drags position along")
        << QStringList {"Position=5", "MinPosition=10"} << 10 << 100 << 10 << 0;
    QTest::addRow("lowering max drags position along")
        << QStringList {"Position=90", "MaxPosition=50"} << 0 << 50 << 50 << 100;
    // The rows fit percent = (position - min) * 100 / (max - min), rounded half to even: 1 * 100 /
    // 8 = 12.5 gives 12, and 3 * 100 / 8 = 37.5 gives 38.
    QTest::addRow("1 of 0..8: 12.5 rounds to even 12")
        << QStringList {"MaxPosition=8", "Position=1"} << 0 << 8 << 1 << 12;
    QTest::addRow("3 of 0..8: 37.5 rounds to even 38")
        << QStringList {"MaxPosition=8", "Position=3"} << 0 << 8 << 3 << 38;
    QTest::addRow("5 of 0..8: 62.5 rounds to even 62")
        << QStringList {"MaxPosition=8", "Position=5"} << 0 << 8 << 5 << 62;
    QTest::addRow("1 of 0..3: 33.3 rounds down") << QStringList {"MaxPosition=3", "Position=1"} << 0 << 3 << 1 << 33;
    QTest::addRow("2 of 0..3: 66.7 rounds up") << QStringList {"MaxPosition=3", "Position=2"} << 0 << 3 << 2 << 67;
    // Position 0 lies 50 steps of 100 above -50, so the bar reports 50 percent.
    QTest::addRow("negative range") << QStringList {"MinPosition=-50", "MaxPosition=50", "Position=0"} << -50 << 50 << 0
                                    << 50;
    // With min equal to max the bar reports 0 percent even at full position.
    QTest::addRow("empty range") << QStringList {"MinPosition=5", "MaxPosition=5", "Position=5"} << 5 << 5 << 5 << 0;
    // The span of the whole 32-bit range does not fit 32 bits.
    QTest::addRow("whole 32-bit range") << QStringList {QStringLiteral("MinPosition=%1").arg(lowest),
                                                        QStringLiteral("MaxPosition=%1").arg(highest),
                                                        "Position=0"}
                                        << lowest << highest << 0 << 50;
    // Position at the top of the full int range must give exactly 100 percent.
    QTest::addRow("whole 32-bit range, full") << QStringList {QStringLiteral("MinPosition=%1").arg(lowest),
                                                              QStringLiteral("MaxPosition=%1").arg(highest),
                                                              QStringLiteral("Position=%1").arg(highest)}
                                              << lowest << highest << highest << 100;
}

void TestProgressBarXP::settersNormalise()
{
    QFETCH(QStringList, steps);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, position);
    QFETCH(int, percent);

    // A fresh bar starts at 0..100 with position 0, as the first row records.
    TProgressBarXP bar;
    for (const QString& step : steps) {
        const QStringList parts = step.split(u'=');
        // setProperty returns true only for a declared Qt property, so a misspelt name fails here
        // instead of silently creating a dynamic property; toInt gives 0 for text it cannot parse.
        QVERIFY(bar.setProperty(parts[0].toLatin1().constData(), parts[1].toInt()));
    }
    QCOMPARE(bar.property("MinPosition").toInt(), min);
    QCOMPARE(bar.property("MaxPosition").toInt(), max);
    QCOMPARE(bar.property("Position").toInt(), position);
    // Percent is read through the member function, the other three through their property names.
    QCOMPARE(bar.Percent(), percent);
}

void TestProgressBarXP::settersRepaintAtOnce_data()
{
    // Every row expects exactly one paint, including writes that leave the value as it was.
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("value");

    // The bar starts at 0..100, position 40.
    QTest::addRow("Position unchanged") << "Position" << 40;
    QTest::addRow("Position changed") << "Position" << 41;
    QTest::addRow("MinPosition unchanged") << "MinPosition" << 0;
    QTest::addRow("MaxPosition unchanged") << "MaxPosition" << 100;
    QTest::addRow("MaxPosition changed") << "MaxPosition" << 200;
}

void TestProgressBarXP::settersRepaintAtOnce()
{
    QFETCH(QString, property);
    QFETCH(int, value);

    TProgressBarXP bar;
    // A non-empty size, so the shown widget is exposed and actually paints.
    bar.resize(148, 13);
    bar.SetPosition(40);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCoreApplication::processEvents(); // let any pending paint pass first

    PaintCounter counter;
    // The filter is installed only after earlier paints are flushed, so the count covers the
    // setter alone.
    bar.installEventFilter(&counter);
    QVERIFY(bar.setProperty(property.toLatin1().constData(), value));
    // No event loop ran: the paint happened inside the setter.
    QCOMPARE(counter.count, 1);
}

void TestProgressBarXP::paintsTheWholeBarForItsPercent_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("percent");

    // The expected percent repeats the rounding checked above: 3 of 0..8 is 37.5, painted as 38.
    QTest::addRow("405x11 at 50") << QSize(405, 11) << 100 << 50 << 50;
    QTest::addRow("405x11 empty") << QSize(405, 11) << 100 << 0 << 0;
    QTest::addRow("148x13 at 3 of 8") << QSize(148, 13) << 8 << 3 << 38;
    QTest::addRow("148x13 full") << QSize(148, 13) << 100 << 100 << 100;
}

void TestProgressBarXP::paintsTheWholeBarForItsPercent()
{
    QFETCH(QSize, size);
    QFETCH(int, max);
    QFETCH(int, position);
    QFETCH(int, percent);

    FixedColors colours;
    TProgressBarXP bar;
    bar.resize(size);
    bar.SetMaxPosition(max);
    bar.SetPosition(position);

    // The reference is DrawProgressXP painting the whole widget rectangle from the origin, so any
    // inset, clipping or different percent in the widget's own painting shows as a mismatch.
    QImage expected = sentinelImage(size.width(), size.height());
    {
        QPainter painter(&expected);
        DrawProgressXP(painter, QRect(QPoint(0, 0), size), static_cast<qint16>(percent));
    }
    // grab renders the widget off screen; converting to RGB32 puts both images in one pixel format
    // before the size check and the full comparison.
    const QImage shown = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), size);
    QCOMPARE(shown, expected);
}

void TestProgressBarXP::formPlacesThePromotedBar()
{
    QWidget form;
    Ui::PromotedBarForm ui;
    ui.setupUi(&form);

    // setupUi creates the promoted widget, which is found here by object name; 8 and 3 are the
    // values the form assigns, and 38 is the percent they give.
    TProgressBarXP* bar = form.findChild<TProgressBarXP*>("ProgressBar");
    QVERIFY(bar != nullptr);
    QCOMPARE(bar->MaxPosition(), 8);
    QCOMPARE(bar->Position(), 3);
    QCOMPARE(bar->Percent(), 38);
}

// QTEST_MAIN supplies main and runs each private slot; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestProgressBarXP)
#include "TestProgressBarXP.moc"
