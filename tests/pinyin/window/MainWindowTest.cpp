/*
 * Drives MainWindow through its named controls as a user would. Clicking 按钮1 looks up the text in
 * 编辑框1 and appends readings to 编辑框2, 透明标签2 counts look-ups, 按钮2 clears the output, and 标签4 shows a
 * clock. init resets the app state and builds a new window for each test, handing it a QuietHost
 * so that clipboard clears are only counted; cleanup destroys the window. PressCatcher, installed
 * on the whole application, records which widget a click lands on, to show that decorative labels
 * pass clicks through.
 */
#include "pinyin/MainWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "Control.h"
#include "app/AppState.h"
#include "app/EditBoxes.h"
#include "app/GbkCodec.h"
#include "app/HostServices.h"

namespace {

/** Notes which control each press reaches, and keeps it from acting on it. */
class PressCatcher : public QObject
{
public:
    // Object name of the widget that got the latest press; stays empty if no press reached a
    // widget.
    QString pressed;

protected:
    // Returning true for both press and release swallows the whole click, so the control is
    // identified without acting on it; all other events and non-widget objects pass through.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool button =
            event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
        if (!button || !watched->isWidgetType())
            return false;
        if (event->type() == QEvent::MouseButtonPress)
            pressed = watched->objectName();
        return true;
    }
};

/** Keeps the look-up's side effects on the clipboard away from the desktop. */
class QuietHost : public app::HostServices
{
public:
    // Counts clear requests instead of touching the desktop clipboard.
    void clearClipboard() override { ++clears; }
    int clears = 0;
};

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<pinyin::MainWindow> m_window;
    QuietHost m_host;

    // Controls are found by their object names, which are the form's Chinese names.
    template <class T> T* control(const char* name) { return testsupport::control<T>(m_window.get(), name); }
    app::LineEditBox* input() { return control<app::LineEditBox>("编辑框1"); }
    app::LineEditBox* output() { return control<app::LineEditBox>("编辑框2"); }
    QString counter() { return control<QLabel>("透明标签2")->text(); }
    void click(const char* name) { QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton); }
    void lookUp(const QString& text)
    {
        input()->setText(text);
        click("按钮1");
    }

private slots:
    void init()
    {
        // Resets the shared app state so that a count or output left by an earlier test cannot
        // leak into the new window.
        app::resetAppStateForTesting();
        m_window = std::make_unique<pinyin::MainWindow>(voice::RecognitionServices{.host = m_host});
    }
    void cleanup() { m_window.reset(); }

    void layoutMatchesTheForm()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Marqeth"));
        QCOMPARE(control<QPushButton>("按钮1")->text(), QStringLiteral("获取拼音"));
        QCOMPARE(control<QPushButton>("按钮1")->geometry(), QRect(472, 8, 152, 48));
        QCOMPARE(output()->geometry(), QRect(216, 72, 672, 176));
        QCOMPARE(control<QPushButton>("按钮6")->text(), QStringLiteral("进入语音识别"));
        // There are 33 skin radio buttons, and none of them starts checked.
        for (int n = 1; n <= 33; ++n) {
            auto* radio = m_window->findChild<QRadioButton*>(QStringLiteral("单选框%1").arg(n));
            QVERIFY(radio);
            QCOMPARE(radio->text(), QStringLiteral("皮肤%1").arg(n));
            QVERIFY(!radio->isChecked());
        }
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QVERIFY(m_window->minimumSize() == m_window->maximumSize());
        QVERIFY(counter().isEmpty());
        QVERIFY(control<QLabel>("标签4")->text().isEmpty()); // the clock's first tick is a second away
    }

    void clicksPassDecorativeLabelsToTheControlBeneath_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("control");
        // Window coordinates that lie under a transparent label; the press must reach the control
        // beneath that label.
        QTest::newRow("进入语音识别 under 透明标签3") << QPoint(100, 404) << "按钮6";
        QTest::newRow("output box under 透明标签1") << QPoint(400, 240) << "编辑框2";
    }
    void clicksPassDecorativeLabelsToTheControlBeneath()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, control);
        m_window->show();
        // The window must be exposed before a click sent through windowHandle can be routed to a
        // child by position.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        PressCatcher catcher;
        qApp->installEventFilter(&catcher);
        // Through the window, as a user's click travels, so that it finds its control by position.
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, at);
        // Removed before the compare, since a failing QCOMPARE returns at once and would otherwise
        // leave a filter pointing at the destroyed local catcher.
        qApp->removeEventFilter(&catcher);
        QCOMPARE(catcher.pressed, control);
    }

    void lookUpAppendsEveryReadingAndCounts_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("expectedOutput");
        QTest::addColumn<QString>("expectedCounter");
        // Every reading is followed by two spaces, and 行 gives three readings in the order xing,
        // hang, heng.
        QTest::newRow("three readings") << QStringList{"行"} << "xing  hang  heng  "
                                        << "1";
        QTest::newRow("first character only") << QStringList{"中国"} << "zhong  "
                                              << "1";
        // The counter stays blank until the output holds a reading; after that any look-up counts,
        // even one of ASCII text, as the next row shows.
        QTest::newRow("ascii into empty output") << QStringList{"abc"} << ""
                                                 << "";
        QTest::newRow("ascii after readings counts") << QStringList{"中", "abc"} << "zhong  "
                                                     << "2";
        QTest::newRow("empty input") << QStringList{""} << ""
                                     << "";
        // Output is appended, not replaced: looking up 的 twice gives four readings and a count of
        // 2.
        QTest::newRow("two look-ups") << QStringList{"的", "的"} << "de  di  de  di  "
                                      << "2";
        QTest::newRow("radical without reading") << QStringList{"扌"} << ""
                                                 << "";
    }
    void lookUpAppendsEveryReadingAndCounts()
    {
        QFETCH(QStringList, inputs);
        QFETCH(QString, expectedOutput);
        QFETCH(QString, expectedCounter);
        for (const QString& text : inputs)
            lookUp(text);
        QCOMPARE(output()->text(), expectedOutput);
        QCOMPARE(counter(), expectedCounter);
    }

    void eachAppendIsOneChange()
    {
        int changes = 0;
        connect(output(), &app::LineEditBox::contentChanged, [&] { ++changes; });
        lookUp(QStringLiteral("行"));
        // 行 has three readings, so exactly one contentChanged signal is emitted per appended
        // reading.
        QCOMPARE(changes, 3);
    }

    void clearingShowsZeroAndKeepsTheCount()
    {
        for (int i = 0; i < 3; ++i)
            lookUp(QStringLiteral("中"));
        QCOMPARE(counter(), QStringLiteral("3"));
        // After three look-ups, clearing shows 0 but keeps the running count, so the next look-up
        // shows 4; the input box keeps its text.
        click("按钮2");
        QVERIFY(output()->text().isEmpty());
        QCOMPARE(counter(), QStringLiteral("0"));
        QCOMPARE(input()->text(), QStringLiteral("中"));
        lookUp(QStringLiteral("中"));
        QCOMPARE(counter(), QStringLiteral("4"));
    }

    void clearingAnEmptyBoxStillRaisesTheChange()
    {
        int changes = 0;
        connect(output(), &app::LineEditBox::contentChanged, [&] { ++changes; });
        click("按钮2");
        // Clearing an output that is already empty still emits contentChanged exactly once.
        QCOMPARE(changes, 1);
        QCOMPARE(counter(), QStringLiteral("0"));
    }

    void clockShowsTheDateTimeText()
    {
        // Called directly because the label stays empty until the clock's first tick.
        m_window->clockTick();
        const QString text = control<QLabel>("标签4")->text();
        // Year, month and day, then optional hour, minute and second, each allowed only when the
        // one before it is present.
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^\\d{4}年\\d{1,2}月\\d{1,2}日(\\d{1,2}时(\\d{1,2}分(\\d{1,2}秒)?)?)?$"))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        // The timer must replace the text on its own within 3000 ms, which shows the clock keeps
        // running after the manual tick.
        QTRY_VERIFY_WITH_TIMEOUT(control<QLabel>("标签4")->text() != text, 3000);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
