// Times one full repaint of the main window's 405 x 11 bar at 100 %, the
// heaviest frame it draws, and prints it against the goal. The windows repaint
// the bar every 20 ms and every 2 ms, so a frame must cost well under 0.1 ms.

#include "qt/ProgressBarXPUnit.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr double kGoalMicroseconds = 100.0;
constexpr int kRounds = 31;
constexpr int kIterationsPerRound = 400;

// Median over rounds of the mean time of one call, in microseconds: the median
// shrugs off rounds another process on the machine disturbed.
double medianMicroseconds(const std::function<void()>& work)
{
    for (int i = 0; i < kIterationsPerRound; ++i) // warm caches and lazy setup
        work();
    std::vector<double> rounds;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kIterationsPerRound; ++i)
            work();
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
        rounds.push_back(spent.count() / kIterationsPerRound);
    }
    std::nth_element(rounds.begin(), rounds.begin() + kRounds / 2, rounds.end());
    return rounds[kRounds / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    TProgressBarXP bar;
    bar.resize(405, 11);
    bar.SetPosition(100);
    bar.show();
    QApplication::processEvents();
    if (!bar.isVisible() || bar.Percent() != 100) {
        std::fprintf(stderr, "bench: the bar did not come up\n");
        return 1;
    }

    const double widget = medianMicroseconds([&] { bar.repaint(); });

    QImage image(405, 11, QImage::Format_RGB32);
    QPainter painter(&image);
    const double routine = medianMicroseconds([&] { DrawProgressXP(painter, QRect(0, 0, 405, 11), 100); });
    // A reference measured in the same run: one plain fill of the same area.
    const double fill = medianMicroseconds([&] { painter.fillRect(QRect(0, 0, 405, 11), QColor(1, 2, 3)); });
    painter.end();

    std::printf("one repaint of a 405 x 11 bar at 100 %% (median of %d rounds of %d)\n", kRounds, kIterationsPerRound);
    std::printf("  widget repaint (paint event, backing store) %8.2f us   goal < %.0f us   %5.1f %% of goal   %s\n",
                widget,
                kGoalMicroseconds,
                100.0 * widget / kGoalMicroseconds,
                widget < kGoalMicroseconds ? "met" : "MISSED");
    std::printf("  DrawProgressXP on a QImage                  %8.2f us   %5.1f %% of goal\n",
                routine,
                100.0 * routine / kGoalMicroseconds);
    std::printf("  reference: one fill of 405 x 11 pixels      %8.2f us   (widget repaint = %.1f fills)\n",
                fill,
                widget / fill);
    return widget < kGoalMicroseconds ? 0 : 2;
}
