// A thousand recognised phrases within ten seconds, delivered into the real recognition window while
// it runs modally over the real main window, as a user gets it by clicking "进入语音识别".
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "Bytes.h"
#include "FakeRecognizer.h"
#include "Gbk.h"
#include "QuietFakes.h"
#include "TemporaryFolder.h"
#include "app/AppState.h"
#include "app/EditBoxes.h"
#include "app/Files.h"
#include "app/GbkCodec.h"
#include "app/WindowManager.h"
#include "pinyin/MainWindow.h"
#include "voice/RecognitionWindow.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPhrases = 1000;
constexpr qint64 kScheduleMs = 9000; // the injection schedule: phrase i is due at i * 9 ms
// Bounds that only a window falling behind can break, not a loaded machine or a slow disk: a window
// that spends a phrase's worth of time per phrase ends far beyond twice the schedule. How fast it
// really is belongs to the benchmarks.
constexpr qint64 kAllowedMs = 2 * kScheduleMs; // all of them must have been delivered within this
constexpr qint64 kWatchdogMs = 60000;          // closes the window if the run gets stuck
constexpr qint64 kLongestClockGapMs = 3000;

// Mixed phrases, as the recognizer delivers them: Chinese words and English commands, none of them a
// trigger word, every one distinct so that a lost, doubled or swapped phrase shows.
std::string phrase(int n) // GBK bytes
{
    return n % 2 ? testsupport::gbk("第" + std::to_string(n) + "句话") : "open file " + std::to_string(n);
}

} // namespace

class RecognitionLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aThousandPhrasesInTenSecondsLandInOrderWhileTheClockTicks();

private:
    std::unique_ptr<testsupport::TemporaryFolder> m_runFolder;
    fs::path m_runDir;
    loadtest::CountingHost m_host;
    loadtest::NoHotkeys m_hotkeys;
    loadtest::NoKeys m_keys;
    voicetest::RecognizerJournal m_journal;
};

void RecognitionLoadTest::init()
{
    m_runFolder = std::make_unique<testsupport::TemporaryFolder>("marqeth-load");
    m_runDir = m_runFolder->path();
    app::useRunDirectory(m_runDir);
    app::resetAppStateForTesting();
    app::appState().speechVoice =
        std::make_shared<speech::SpeechVoice>(std::make_unique<loadtest::CountingEngine>());
}

void RecognitionLoadTest::cleanup()
{
    for (const QPointer<QWidget>& window : [] {
             QList<QPointer<QWidget>> all;
             for (QWidget* w : QApplication::topLevelWidgets())
                 all << w;
             return all;
         }())
        delete window.data();
    app::resetAppStateForTesting();
    m_runFolder.reset();
}

void RecognitionLoadTest::aThousandPhrasesInTenSecondsLandInOrderWhileTheClockTicks()
{
    auto* mainWindow = new pinyin::MainWindow(
        {.host = m_host, .hotkeys = m_hotkeys, .keys = m_keys, .makeRecognizer = [this](QWidget*) {
             return std::make_unique<voicetest::FakeRecognizer>(m_journal);
         }});
    mainWindow->show();
    auto* clockLabel = mainWindow->findChild<QLabel*>(QStringLiteral("标签4"));
    auto* clockTimer = mainWindow->findChild<QTimer*>(QStringLiteral("时钟3"));
    auto* openButton = mainWindow->findChild<QPushButton*>(QStringLiteral("按钮6"));
    QVERIFY(clockLabel && clockTimer && openButton);

    QElapsedTimer clock;
    std::vector<qint64> ticks; // when the main window's clock fired, in ms since the first phrase
    QStringList clockTexts;    // what the clock label showed, each change once
    connect(clockTimer, &QTimer::timeout, this, [&] {
        if (clock.isValid())
            ticks.push_back(clock.elapsed());
    });

    QPointer<voice::RecognitionWindow> window;
    std::string boxAtEnd; // GBK bytes, as the transcript file holds them
    fs::path transcriptPath;
    int delivered = 0;
    qint64 deliveredBy = -1;
    bool stuck = false;

    // Runs inside the modal loop of the recognition window: start listening, then deliver phrases
    // as they fall due, then take what the box holds and close the window like the close box does.
    QTimer injector;
    injector.setTimerType(Qt::PreciseTimer);
    injector.setInterval(5);
    connect(&injector, &QTimer::timeout, this, [&] {
        if (!window) {
            window = qobject_cast<voice::RecognitionWindow*>(
                app::WindowManager::instance().window("RecognitionWindow"));
            if (!window)
                return;
            window->findChild<QPushButton*>(QStringLiteral("按钮1"))->click();
            clock.start();
        }
        const qint64 now = clock.elapsed();
        if (now > kWatchdogMs)
            stuck = true;
        const int due = std::min<qint64>(kPhrases, now * kPhrases / kScheduleMs + 1);
        for (; delivered < due && m_journal.live; ++delivered)
            m_journal.live->hear({phrase(delivered)});
        if (!clockTexts.isEmpty() ? clockTexts.last() != clockLabel->text() : !clockLabel->text().isEmpty())
            clockTexts << clockLabel->text();
        if (delivered == kPhrases || stuck) {
            if (deliveredBy < 0)
                deliveredBy = now;
            injector.stop();
            boxAtEnd = app::gbkFromQString(
                           window->findChild<app::TextEditBox*>(QStringLiteral("编辑框1"))->content())
                           .bytes();
            transcriptPath = window->transcriptPath();
            window->close();
        }
    });
    injector.start();
    openButton->click(); // returns when the recognition window is gone

    QVERIFY2(!stuck, "the recognition window stopped taking phrases; the watchdog closed it");
    QVERIFY2(m_journal.made == 1 && delivered == kPhrases,
             qPrintable(QStringLiteral("delivered %1 of %2 phrases").arg(delivered).arg(kPhrases)));
    QVERIFY2(deliveredBy <= kAllowedMs,
             qPrintable(QStringLiteral("the window took %1 ms for what was due within %2 ms")
                            .arg(deliveredBy)
                            .arg(kScheduleMs)));

    std::string expected;
    for (int n = 0; n < kPhrases; ++n)
        expected += " " + phrase(n);
    if (boxAtEnd != expected) {
        const auto at = std::mismatch(expected.begin(), expected.end(), boxAtEnd.begin(), boxAtEnd.end());
        QFAIL(qPrintable(
            QStringLiteral("the transcript box differs from the phrases at byte %1 of %2 (box: %3)")
                .arg(at.first - expected.begin())
                .arg(expected.size())
                .arg(boxAtEnd.size())));
    }
    QVERIFY2(testsupport::readBytes(transcriptPath) == expected,
             qPrintable(QStringLiteral("the transcript file %1 does not hold the %2 phrases in order")
                            .arg(QString::fromStdString(transcriptPath.string()))
                            .arg(kPhrases)));
    QCOMPARE(m_host.programs, 0L); // none of them was a trigger word

    // The clock kept its pace while the phrases came in: no gap between ticks much beyond its
    // one-second period, and the label followed.
    QVERIFY2(
        ticks.size() >= std::size_t(deliveredBy / 1000 - 1),
        qPrintable(QStringLiteral("the clock ticked %1 times in %2 ms").arg(ticks.size()).arg(deliveredBy)));
    qint64 previous = 0, longestGap = 0;
    for (qint64 tick : ticks) {
        longestGap = std::max(longestGap, tick - previous);
        previous = tick;
    }
    longestGap = std::max(longestGap, deliveredBy - previous);
    QVERIFY2(longestGap <= kLongestClockGapMs,
             qPrintable(QStringLiteral("the clock stood still for %1 ms").arg(longestGap)));
    QVERIFY2(clockTexts.size() >= int(deliveredBy / 1000) - 2,
             qPrintable(QStringLiteral("the clock label showed only %1").arg(clockTexts.join(", "))));
    qInfo("%d phrases delivered in %lld ms; %zu clock ticks, longest gap %lld ms", kPhrases, deliveredBy,
          ticks.size(), longestGap);
    delete mainWindow;
}

QTEST_MAIN(RecognitionLoadTest)
#include "RecognitionLoadTest.moc"
