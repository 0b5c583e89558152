// The hotkey and the paste keystroke against a real X server (run_live.sh starts a private Xvfb).
// Registration identifiers are counted per process, so the cases run in the order written.
#include <X11/keysym.h>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "app/HostServices.h"
#include "platform/x11/KeyboardMapping.h"
#include "platform/x11/X11Connection.h"
#include "voice/HotkeyService.h"
#include "voice/KeyInjector.h"

namespace {

// One deadline of 10 seconds bounds every wait for a process, a key or a window in these tests.
constexpr int kDeadlineMs = 10000;

/** A top-level window with a hotkey handler that records every press it gets. */
struct HotkeyWindow
{
    // The handler records the identifier it is called with and whether a modal widget was active
    // at that moment. It captures this, so the records stay in the struct even after the window is
    // reset.
    std::int32_t registerF3()
    {
        return voice::hotkeyService().registerHotkey(
            window.get(), Qt::Key_F3, Qt::NoModifier, [this](std::int32_t id) {
                presses.push_back(id);
                duringModal.push_back(QApplication::activeModalWidget() != nullptr);
            });
    }

    // Held by pointer so a test can destroy the window, and with it the registration, while still
    // reading the records.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::vector<std::int32_t> presses;
    std::vector<bool> duringModal;
};

/**
 * Runs a tool to its end while our events go on (xclip asks us for the clipboard and waits for the
 * answer); its exit code, or -1 when it could not run or overran the deadline.
 */
int run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    // qWaitFor keeps our event loop running while waiting, so xclip's request for our clipboard
    // can be answered. A tool that overruns is killed and reaped before -1 is returned, and a
    // crash also gives -1.
    QProcess process;
    process.start(program, arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kDeadlineMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    // Output is read only after the process has ended, so it is complete.
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitCode();
}

QString rivalPath()
{
    // Empty when X11_RIVAL is unset; initTestCase stops the run in that case.
    return qEnvironmentVariable("X11_RIVAL");
}

/** The rival's verdict on F3: 0 when every lock state of it can be grabbed, 1 when some is held. */
int f3HeldElsewhere()
{
    // A rival that cannot run gives -1, which equals neither expected answer, so the comparison
    // fails instead of passing.
    return run(rivalPath(), {"check"});
}

void pressKey(const char* keysymName)
{
    // QCOMPARE in a helper returns from the helper only; the calling test goes on and fails
    // through its own later checks.
    QCOMPARE(run("xdotool", {"key", keysymName}), 0);
}

/** A rival client started in one of its modes, waited for until it has said how it went. */
class Rival
{
public:
    // Waits for the process to start, then until it has written a line or exited. It succeeds only
    // if a line is there, so a rival that exits silently counts as not up.
    bool start(const QStringList& arguments)
    {
        m_process.start(rivalPath(), arguments);
        if (!m_process.waitForStarted(kDeadlineMs))
            return false;
        return QTest::qWaitFor(
                   [this] { return m_process.canReadLine() || m_process.state() != QProcess::Running; },
                   kDeadlineMs) &&
               m_process.canReadLine();
    }
    // The first line is the rival's status, which the tests compare with "ready".
    QByteArray firstLine() { return m_process.readLine().trimmed(); }
    /** Keys it has received since the first line. */
    QByteArray keys() { return m_process.readAllStandardOutput(); }
    // Output accumulates in m_seen across calls and is matched on whole lines, so waiting for "F3"
    // is not satisfied by a line such as "F35".
    bool waitForKey(const QByteArray& name)
    {
        return QTest::qWaitFor(
            [&] {
                m_seen += m_process.readAllStandardOutput();
                return m_seen.split('\n').contains(name);
            },
            kDeadlineMs);
    }
    // Adds whatever arrived since the last read and returns everything seen so far, so nothing
    // already consumed by waitForKey is lost.
    QByteArray seen() { return m_seen += m_process.readAllStandardOutput(); }
    void stop()
    {
        // Closing its input comes first; the rival is killed only if it has not finished within
        // the deadline. stop also runs from the destructor, where waiting on a finished process
        // returns at once.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kDeadlineMs))
            m_process.kill();
        m_process.waitForFinished(kDeadlineMs);
    }
    ~Rival() { stop(); }

private:
    QProcess m_process;
    QByteArray m_seen;
};

std::uint16_t currentModifierState()
{
    const platform::x11::X11Connection x = platform::x11::qtConnection();
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(x.connection, xcb_query_pointer(x.connection, x.root), nullptr);
    // The mask holds the modifier and lock bits in its low byte and pointer buttons above it. A
    // failed query counts as no modifiers.
    const std::uint16_t mask = reply ? reply->mask : 0;
    free(reply);
    return mask;
}

bool keyIsDown(std::uint32_t keysym)
{
    const platform::x11::X11Connection x = platform::x11::qtConnection();
    const auto mapping = platform::x11::KeyboardMapping::load(x.connection);
    const xcb_keycode_t keycode = mapping.keycodeOf(keysym);
    xcb_query_keymap_reply_t* reply =
        xcb_query_keymap_reply(x.connection, xcb_query_keymap(x.connection), nullptr);
    // The keymap reply holds one bit per keycode: keycode k is byte k / 8, bit k % 8, so keycode
    // 37 is bit 5 of byte 4. An unmapped keysym gives keycode 0, whose bit is never set because X
    // keycodes start at 8.
    const bool down = reply && (reply->keys[keycode / 8] & (1 << (keycode % 8)));
    free(reply);
    return down;
}

QString clipboardSeenByOthers()
{
    QByteArray output;
    // Reading through xclip shows what another client gets for CLIPBOARD rather than what Qt
    // holds. A failed read gives an empty string.
    if (run("xclip", {"-o", "-selection", "clipboard"}, &output) != 0)
        return {};
    return QString::fromUtf8(output);
}

/** Waits, without running our event loop, until another client owns CLIPBOARD. */
bool clipboardOwnerChangesWithoutOurEvents()
{
    // Polls the owner every 10 ms with plain requests, so our event loop never runs and Qt hears
    // of no selection change while waiting. Returns false when the atom cannot be interned or the
    // deadline passes; 9 is the length of "CLIPBOARD".
    const platform::x11::X11Connection x = platform::x11::qtConnection();
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(x.connection, xcb_intern_atom(x.connection, 0, 9, "CLIPBOARD"), nullptr);
    if (!atom)
        return false;
    const xcb_atom_t clipboard = atom->atom;
    free(atom);
    const std::uint32_t ourBase = xcb_get_setup(x.connection)->resource_id_base;
    const std::uint32_t ourMask = xcb_get_setup(x.connection)->resource_id_mask;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kDeadlineMs) {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            x.connection, xcb_get_selection_owner(x.connection, clipboard), nullptr);
        const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
        free(reply);
        // Our windows have ids whose bits outside the client mask equal our resource base. With
        // base 0x00400000 and mask 0x001FFFFF, 0x00400005 is ours and 0x00600001 belongs to
        // another client. XCB_NONE means no owner.
        if (owner != XCB_NONE && (owner & ~ourMask) != ourBase)
            return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace

class LiveX11Test : public QObject
{
    Q_OBJECT

private slots:
    // Stops the whole run unless Qt is on xcb with a live server, the rival is named, and F3 is
    // free in every lock state before anything here registers it.
    void initTestCase()
    {
        QVERIFY2(platform::x11::qtConnection().connection, "the test needs the xcb platform and an X server");
        QVERIFY2(!rivalPath().isEmpty(), "X11_RIVAL must name the rival client");
        QCOMPARE(f3HeldElsewhere(), 0);
    }

    // Three rounds, each with its own window. The identifier must be kFirstHotkeyId plus the
    // round, F3 must be held as soon as it is registered, and a press must reach the handler with
    // that identifier. Destroying the window must then free F3 again.
    void identifiersCountUpAndEachWindowTakesItsKeyAlong()
    {
        for (int opening = 0; opening < 3; ++opening) {
            HotkeyWindow w;
            const std::int32_t id = w.registerF3();
            QCOMPARE(id, voice::kFirstHotkeyId + opening);
            // Later tests expect identifiers to continue from here, kFirstHotkeyId + 3 after the
            // last round.
            m_nextId = id + 1;
            QCOMPARE(f3HeldElsewhere(), 1);
            pressKey("F3");
            QVERIFY2(QTest::qWaitFor([&] { return !w.presses.empty(); }, kDeadlineMs),
                     "F3 never reached the handler");
            QCOMPARE(w.presses, std::vector<std::int32_t>{id});
            w.window.reset();
            QCOMPARE(f3HeldElsewhere(), 0);
        }
    }

    void f3ReachesUsWhileAnotherProgramHasTheFocus_data()
    {
        QTest::addColumn<QStringList>("locks");
        // Each row lists the lock keys to toggle and the modifier bits they must set: CapsLock
        // sets Lock, and the test expects NumLock on Mod2.
        QTest::addColumn<int>("lockMask");
        QTest::newRow("no lock") << QStringList{} << 0;
        QTest::newRow("CapsLock") << QStringList{"Caps_Lock"} << int(XCB_MOD_MASK_LOCK);
        QTest::newRow("NumLock") << QStringList{"Num_Lock"} << int(XCB_MOD_MASK_2);
        QTest::newRow("both") << QStringList{"Caps_Lock", "Num_Lock"}
                              << int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
    }

    void f3ReachesUsWhileAnotherProgramHasTheFocus()
    {
        QFETCH(QStringList, locks);
        QFETCH(int, lockMask);
        HotkeyWindow w;
        w.window->show();
        QCOMPARE(w.registerF3(), m_nextId++);

        Rival other;
        QVERIFY2(other.start({"window", "other program"}), "the other program did not come up");
        QCOMPARE(other.firstLine(), QByteArray("ready"));
        // Each xdotool press toggles a lock, so pressing the same list again at the end turns them
        // off.
        for (const QString& lock : locks)
            pressKey(lock.toLatin1());
        // The low byte keeps the modifier and lock bits and drops pointer buttons.
        QVERIFY2(QTest::qWaitFor([&] { return (currentModifierState() & 0xFF) == lockMask; }, kDeadlineMs),
                 "the lock keys did not take effect");

        pressKey("F3");
        QVERIFY2(QTest::qWaitFor([&] { return w.presses.size() == 1; }, kDeadlineMs), "first F3 was lost");
        // A second press checks that delivery goes on after the first one under the same lock
        // state.
        pressKey("F3");
        QVERIFY2(QTest::qWaitFor([&] { return w.presses.size() == 2; }, kDeadlineMs), "second F3 was lost");
        // The other program has the focus (it gets an ordinary key) but never sees F3.
        pressKey("a");
        QVERIFY2(other.waitForKey("a"), "the other program did not have the focus");
        QVERIFY2(!other.seen().split('\n').contains("F3"), "F3 leaked to the focused program");

        // Lock state stays on the shared server, so the locks are toggled off again before the
        // next test, which expects none set.
        for (const QString& lock : locks)
            pressKey(lock.toLatin1());
        QVERIFY(QTest::qWaitFor([&] { return (currentModifierState() & 0xFF) == 0; }, kDeadlineMs));
    }

    void pressesArriveWhileOurMessageBoxIsOpen()
    {
        HotkeyWindow w;
        w.window->show();
        QCOMPARE(w.registerF3(), m_nextId++);

        // messageBox runs its own modal loop, so the driver timer acts from inside it. Once the
        // box is the active modal widget, it sends F3 once through a detached xdotool, which
        // returns at once, and it accepts the box as soon as the press has been recorded.
        bool pressed = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (!pressed) {
                pressed = true;
                QProcess::startDetached("xdotool", {"key", "F3"});
            } else if (!w.presses.empty()) {
                box->accept();
            }
        });
        driver.start(20);
        // Closes any modal widget after the deadline, so a lost press cannot leave the test
        // waiting forever.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        giveUp.start(kDeadlineMs);
        app::hostServices().messageBox(QStringLiteral("按下F3即可彻底显示/隐藏本程序"),
                                       app::kStyleInformation);
        driver.stop();

        // Exactly one press is expected, and it must have been handled while the box was still
        // modal.
        QCOMPARE(w.presses.size(), std::size_t(1));
        QVERIFY2(w.duringModal.front(), "the press came only after the message box had closed");
    }

    void aRivalHoldingF3MakesRegistrationGiveZero_data()
    {
        // The rival grabs F3 either with no lock set or only with CapsLock, NumLock or both set.
        QTest::addColumn<QStringList>("held");
        QTest::newRow("plain") << QStringList{"plain"};
        QTest::newRow("CapsLock state only") << QStringList{"caps"};
        QTest::newRow("NumLock state only") << QStringList{"num"};
        QTest::newRow("both locks only") << QStringList{"both"};
    }

    void aRivalHoldingF3MakesRegistrationGiveZero()
    {
        QFETCH(QStringList, held);
        Rival rival;
        QVERIFY2(rival.start(QStringList{"grab"} + held), "the rival did not come up");
        QCOMPARE(rival.firstLine(), QByteArray("ready"));

        HotkeyWindow w;
        // Any one lock state held by the rival makes our registration give 0.
        QCOMPARE(w.registerF3(), 0);
        ++m_nextId; // the identifier is used up all the same
        // Only the plain row can check delivery, since F3 is pressed with no lock set. It must
        // reach the rival and not us.
        if (held.contains("plain")) {
            pressKey("F3");
            QVERIFY2(rival.waitForKey("F3"), "the rival's F3 did not reach it");
            QVERIFY(w.presses.empty());
        }
        rival.stop();
        // Nothing of our attempt stayed behind: every lock state is free for others again.
        QCOMPARE(f3HeldElsewhere(), 0);

        HotkeyWindow next;
        // The next registration gets the identifier after the used-up one.
        QCOMPARE(next.registerF3(), m_nextId++);
    }

    void aSecondRegistrationOfTheSameKeyGivesZeroUntilTheFirstWindowIsGone()
    {
        HotkeyWindow first;
        const std::int32_t firstId = first.registerF3();
        QCOMPARE(firstId, m_nextId++);
        {
            HotkeyWindow second;
            // Our own first registration holds F3, so the second one gives 0 as a rival's would.
            QCOMPARE(second.registerF3(), 0);
            ++m_nextId;
            // The last registration names the handler, whichever registration's key was pressed.
            pressKey("F3");
            QVERIFY(QTest::qWaitFor([&] { return !second.presses.empty(); }, kDeadlineMs));
            QCOMPARE(second.presses, std::vector<std::int32_t>{firstId});
            QVERIFY(first.presses.empty());
        }
        // The handler went with its window: the press is still taken from others, and reaches nobody.
        pressKey("F3");
        // The absence of a press cannot be waited for, so a fixed 200 ms pause gives a stray press
        // time to arrive.
        QTest::qWait(200);
        QVERIFY(first.presses.empty());

        first.window.reset();
        // Destroying the first window releases F3; a fresh registration then succeeds and receives
        // presses.
        QCOMPARE(f3HeldElsewhere(), 0);
        HotkeyWindow next;
        QCOMPARE(next.registerF3(), m_nextId++);
        pressKey("F3");
        QVERIFY(QTest::qWaitFor([&] { return !next.presses.empty(); }, kDeadlineMs));
    }

    void ctrlVPastesOurClipboardIntoTheFocusedProgram()
    {
        QWidget window;
        auto* edit = new QLineEdit(&window);
        (new QVBoxLayout(&window))->addWidget(edit);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The synchronous focus request puts our line edit under the keyboard before the clipboard
        // is set and the chord sent.
        QCOMPARE(run("xdotool", {"windowfocus", "--sync", QString::number(window.winId())}), 0);
        QVERIFY2(QTest::qWaitFor([&] { return edit->hasFocus() && window.isActiveWindow(); }, kDeadlineMs),
                 "the line edit never got the keyboard focus");

        const QString phrase = QString::fromUtf8("语音输入测试");
        QVERIFY(app::hostServices().setClipboardText(phrase));
        QVERIFY(voice::keyInjector().pressKeys({Qt::Key_Control, Qt::Key_V}));
        // The pasted text must reach the line edit, and xclip must then read the same text.
        // Neither key of the chord may stay down, which checks that the release half was sent.
        QVERIFY2(QTest::qWaitFor([&] { return edit->text() == phrase; }, kDeadlineMs),
                 qPrintable("the line edit holds \"" + edit->text() + "\""));
        QCOMPARE(clipboardSeenByOthers(), phrase);
        QVERIFY2(!keyIsDown(XK_Control_L) && !keyIsDown(XK_v), "a key of the chord stayed down");
    }

    void ourClipboardClaimWinsOverACopyWeHaveNotHeardOfYet()
    {
        // Another program copies while our event loop stands still, as when a phrase is handled
        // before the news of the copy: our last event time is older than the copy.
        QVERIFY(app::hostServices().setClipboardText(QStringLiteral("ours")));
        // Waiting until xclip reads "ours" makes sure our first claim is in place before the other
        // program copies.
        QVERIFY(QTest::qWaitFor([] { return clipboardSeenByOthers() == "ours"; }, kDeadlineMs));
        QProcess xclip;
        // xclip reads "theirs" from its input and claims the clipboard with it.
        xclip.start("xclip", {"-i", "-selection", "clipboard"});
        QVERIFY(xclip.waitForStarted(kDeadlineMs));
        xclip.write("theirs");
        xclip.closeWriteChannel();
        QVERIFY(xclip.waitForFinished(kDeadlineMs));
        // Once this returns, another client owns CLIPBOARD while Qt has still processed no event
        // about it.
        QVERIFY2(clipboardOwnerChangesWithoutOurEvents(), "the other program never took the clipboard");

        const QString phrase = QString::fromUtf8("新的一句");
        QVERIFY(app::hostServices().setClipboardText(phrase));
        // Compared once, without polling, so the claim must already hold when setClipboardText
        // returns true.
        QCOMPARE(clipboardSeenByOthers(), phrase);
    }

private:
    // The identifier the next registration, successful or not, should use, carried from one test
    // to the next.
    std::int32_t m_nextId = voice::kFirstHotkeyId;
};

QTEST_MAIN(LiveX11Test)
#include "LiveX11Test.moc"
