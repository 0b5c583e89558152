// Ten thousand program writes of the main window's output box, each one read aloud afresh, must not
// make the process grow: resident memory after the run stays where it was after a warm-up.
#include <algorithm>

#include <QCoreApplication>
#include <QtTest>

#include "QuietFakes.h"
#include "app/AppState.h"
#include "app/EditBoxes.h"
#include "pinyin/MainWindow.h"
#include "pinyin/PronunciationDictionary.h"

namespace {

constexpr int kWrites = 10000;
constexpr int kWarmUpWrites = 1000;
// Flat means within 5% of the warm resident size, plus 2 MB for what the allocator keeps or
// returns in whole arenas independently of any leak.
constexpr double kGrowth = 0.05;
constexpr long kSlackKb = 2048;

} // namespace

class OutputMemoryLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void tenThousandWritesLeaveResidentMemoryFlat()
    {
        loadtest::CountingHost host;
        app::resetAppStateForTesting();
        auto engine = std::make_unique<loadtest::CountingEngine>();
        const auto spoken = engine->spoken;
        app::appState().speechVoice = std::make_shared<speech::SpeechVoice>(std::move(engine));

        auto window = std::make_unique<pinyin::MainWindow>(voice::RecognitionServices{.host = host});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* output = window->findChild<app::LineEditBox*>(QStringLiteral("编辑框2"));
        QVERIFY(output);

        // Writes as the window makes them: readings appended one by one, the box emptied now and
        // then, now and then a whole new content; painting and deferred work run in between.
        const QString readings[] = {QStringLiteral("xing  "), QStringLiteral("hang  "),
                                    QStringLiteral("heng  "), QStringLiteral("中  ")};
        long baselineKb = 0, highestKb = 0, lastKb = 0;
        for (int n = 0; n < kWrites; ++n) {
            if (n % 40 == 39)
                output->setContent({});
            else if (n % 40 == 20)
                output->setContent(QStringLiteral("第%1次").arg(n));
            else
                output->append(readings[n % 4]);
            if (n % 20 == 19)
                QCoreApplication::processEvents();
            if (n + 1 == kWarmUpWrites) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                baselineKb = loadtest::residentKb();
                QVERIFY2(baselineKb > 0, "no VmRSS in /proc/self/status");
            } else if (n + 1 > kWarmUpWrites && (n + 1) % 500 == 0) {
                lastKb = loadtest::residentKb();
                highestKb = std::max(highestKb, lastKb);
            }
        }
        QCOMPARE(*spoken, long(kWrites)); // every write was read aloud afresh
        QCOMPARE(host.clears, long(kWrites));

        const long limitKb = long(baselineKb * (1 + kGrowth)) + kSlackKb;
        qInfo("resident: %ld kB after %d writes, highest %ld kB, %ld kB at the end (limit %ld kB)",
              baselineKb, kWarmUpWrites, highestKb, lastKb, limitKb);
        QVERIFY2(highestKb <= limitKb,
                 qPrintable(QStringLiteral("resident memory grew from %1 kB to %2 kB over %3 writes")
                                .arg(baselineKb)
                                .arg(highestKb)
                                .arg(kWrites - kWarmUpWrites)));

        window.reset();
        app::resetAppStateForTesting();
    }
};

QTEST_MAIN(OutputMemoryLoadTest)
#include "OutputMemoryLoadTest.moc"
