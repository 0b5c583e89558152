/*
 * Drives the settings window through Qt Test the way a user would, against a fresh temporary
 * test.ini for each test, and checks its layout, how stored values turn into selections, what a
 * save writes and which message boxes appear. init points the app state's settings path at that
 * file before each test, and cleanup closes any settings window still open before the folder goes.
 * Tests reach the window through WindowManager under "SettingsWindow" and its controls by object
 * name. FakeHost records message boxes, and its whileShown hook lets a test look at the file and
 * the window at the moment a box is up. The rename defined below counts renames onto one chosen
 * path.
 */
#include "settings/SettingsWindow.h"

#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "Bytes.h"
#include "Control.h"
#include "Gbk.h"
#include "ProfileBytes.h"
#include "app/AppState.h"
#include "app/Files.h"
#include "app/GbkCodec.h"
#include "app/HostServices.h"
#include "app/WindowLook.h"
#include "app/WindowManager.h"
#include "settings/ProfileFile.h"

namespace fs = std::filesystem;
using testsupport::control;
using testsupport::gbk;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

/** Message boxes return at once; each call is recorded, and a test may look around meanwhile. */
class FakeHost : public app::HostServices
{
public:
    // One recorded message box call, with its arguments kept in the order they were passed.
    struct Shown
    {
        QString content;
        app::MessageBoxStyle style;
        QString title;
    };

    // Records the call before running the hook, so the hook can already see it in shown. It then
    // answers kOk, as if the user pressed OK.
    std::int32_t messageBox(const QString& content, app::MessageBoxStyle style, const QString& title) override
    {
        shown.push_back({content, style, title});
        // whileShown is empty unless a test sets it, and calling an empty std::function would
        // throw.
        if (whileShown)
            whileShown();
        return app::kOk;
    }

    // Calls are kept in order, so tests can check shown[0] and then shown[1] after a second save.
    std::vector<Shown> shown;
    // Runs synchronously inside messageBox. Lambdas set here may capture a test's locals by
    // reference, so init replaces the whole host before the next test.
    std::function<void()> whileShown;
};

// Ways to make the settings path unwritable. The data column carries them as int and the test
// casts them back.
enum class Obstacle
{
    ReadOnlyFile,
    Folder,
    LinkToReadOnlyFile,
    HugeFile
};

// Renames whose target equals this path are counted in g_renames. While it is empty nothing is
// counted.
fs::path g_renamesOnto;
int g_renames = 0;

} // namespace

// Counts the renames onto one file: a save must replace the settings file exactly once.
extern "C" int rename(const char* from, const char* to)
{
    // Looks up the next definition of rename once, on the first call, so every rename still really
    // happens whether or not it is counted.
    static const auto real =
        reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    // fs::path equality compares the paths element by element without touching the disk, so
    // another spelling of the same file is not counted.
    if (!g_renamesOnto.empty() && fs::path(to) == g_renamesOnto)
        ++g_renames;
    return real(from, to);
}

class SettingsWindowTest : public QObject
{
    Q_OBJECT

private:
    // qFatal stops the whole run here, because every caller goes on to use the returned window.
    QWidget* open()
    {
        settings::openSettingsWindow(m_host);
        QWidget* window = app::WindowManager::instance().window("SettingsWindow");
        if (!window)
            qFatal("the settings window did not open");
        return window;
    }
    static QComboBox* box(QWidget* window, const char* name) { return control<QComboBox>(window, name); }
    static QString label(QWidget* window, const char* name) { return control<QLabel>(window, name)->text(); }
    // The paste option is the check box named "选择框1".
    static QCheckBox* pasteBox(QWidget* window) { return control<QCheckBox>(window, "选择框1"); }

    /** Picks an item the way the user does: the keyboard on the closed box. */
    static void pick(QComboBox* box, int index)
    {
        // Each Up or Down key on a closed box moves the selection by one item and counts as a user
        // pick, unlike setCurrentIndex (see the end of notesChangeOnlyWhenTheUserPicks). index
        // must lie within the items: past the ends the key no longer moves the selection, and the
        // loop would not end.
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index)
            QTest::keyClick(box, Qt::Key_Up);
    }
    void closeAndWait(QWidget* window)
    {
        // The QPointer goes null once the widget is destroyed. QTRY_VERIFY2 keeps processing
        // events until then, so a deletion that the event loop performs later is still seen.
        QPointer<QWidget> guard(window);
        window->close();
        QTRY_VERIFY2(guard.isNull(), "the window was not destroyed after closing");
    }
    void writeSettings(const QString& language, const QString& scope, const QString& startOnOpen,
                       const QString& autoPaste)
    {
        // Parameters map to keys in order: language to sbfs, scope to sbqy, startOnOpen to sfzdyx,
        // autoPaste to zdzt. All are written GBK-encoded into section sys.
        const std::pair<const char*, QString> values[] = {
            {"sbfs", language}, {"sbqy", scope}, {"sfzdyx", startOnOpen}, {"zdzt", autoPaste}};
        for (const auto& [key, value] : values)
            QVERIFY(testsupport::writeProfileBytes(m_file, "sys", key, gbk(value)));
    }

    // Kept in an optional so that init can create a new folder for each test and cleanup can
    // delete it by resetting.
    std::optional<QTemporaryDir> m_folder;
    fs::path m_file;
    FakeHost m_host;

private slots:
    void init()
    {
        // App state is reset first, because the following lines set its settings path for this
        // test.
        app::resetAppStateForTesting();
        m_folder.emplace();
        QVERIFY(m_folder->isValid());
        m_file = fs::path(m_folder->path().toStdString()) / "test.ini";
        app::appState().settingsPath = m_file;
        // Drops the boxes recorded by the previous test and any hook it set.
        m_host = FakeHost();
    }

    void cleanup()
    {
        // A window left open would be reused by the next test's open() instead of being built
        // afresh, so it is closed and awaited before its folder is deleted.
        if (QWidget* window = app::WindowManager::instance().window("SettingsWindow"))
            closeAndWait(window);
        m_folder.reset();
    }

    // One row per control. It gives the object name, the geometry in window coordinates, and the
    // text; for a combo box the text is its items joined with '|'.
    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");
        QTest::newRow("标签1") << "标签1" << QRect(8, 8, 56, 24) << "识别引擎";
        QTest::newRow("组合框1") << "组合框1" << QRect(61, 10, 51, 20) << "中文|英文";
        QTest::newRow("标签4") << "标签4" << QRect(120, 13, 104, 16) << "创建中文识别引擎";
        QTest::newRow("标签3") << "标签3" << QRect(8, 48, 80, 24) << "识别区域为：";
        QTest::newRow("组合框2") << "组合框2" << QRect(88, 51, 80, 20) << "系统|程序本身";
        QTest::newRow("标签2") << "标签2" << QRect(174, 44, 152, 52)
                               << "指的是无论识别程序是否拥有系统焦点该识别程序都能进行语音识别";
        QTest::newRow("标签5") << "标签5" << QRect(8, 99, 216, 16) << "是否在运行本程序时自动开启语音识别";
        QTest::newRow("组合框3") << "组合框3" << QRect(224, 98, 56, 20) << "是的|不好";
        QTest::newRow("选择框1") << "选择框1" << QRect(8, 127, 192, 21) << "识别到语音后自动粘贴识别文本";
        QTest::newRow("按钮2") << "按钮2" << QRect(160, 153, 88, 27) << "加入常用单词";
        QTest::newRow("按钮1") << "按钮1" << QRect(256, 153, 71, 27) << "设置";
    }

    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        QWidget* window = open();
        QWidget* widget = window->findChild<QWidget*>(name);
        QVERIFY2(widget, qPrintable(name + " is missing"));
        QCOMPARE(widget->geometry(), place);
        // Only family and pixel size are compared with the GUI font, not every font attribute.
        QCOMPARE(widget->font().family(), app::guiFont().family());
        QCOMPARE(widget->font().pixelSize(), app::guiFont().pixelSize());

        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            QCOMPARE(items.join('|'), text);
            QVERIFY2(!combo->isEditable(), "a drop-down list has no edit field");
            // The popup becomes visible asynchronously, hence the QTRY_VERIFY.
            combo->showPopup();
            QWidget* dropped = combo->view()->window();
            QTRY_VERIFY(dropped->isVisible());
            // The dropped list together with the box must reach at least 160 px in height.
            QVERIFY2(dropped->height() + combo->height() >= 160,
                     qPrintable(
                         QStringLiteral("dropped list only %1 px").arg(dropped->height() + combo->height())));
            combo->hidePopup();
        } else if (auto* labelWidget = qobject_cast<QLabel*>(widget)) {
            QCOMPARE(labelWidget->text(), text);
            // Of all the labels, only 标签2 wraps its words.
            QCOMPARE(labelWidget->wordWrap(), name == "标签2");
            QCOMPARE(labelWidget->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QCOMPARE(button->text(), text);
        }
    }

    void window()
    {
        QWidget* window = open();
        QCOMPARE(window->windowTitle(), QStringLiteral("设置"));
        QCOMPARE(window->size(), QSize(338 - 6, 217 - 29));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
        // the committed desktop icon at the size title bars use: a red square, the glyph within
        const QImage icon = window->windowIcon().pixmap(QSize(32, 32)).toImage();
        QCOMPARE(icon.size(), QSize(32, 32));
        QCOMPARE(icon.pixelColor(2, 16), QColor(200, 30, 40));
        QVERIFY(window->isVisible());
        const QPoint screenCentre = window->screen()->availableGeometry().center();
        // A tolerance of 2 px in Manhattan distance absorbs the integer rounding of the two
        // centres.
        QVERIFY2((window->frameGeometry().center() - screenCentre).manhattanLength() <= 2, "not centred");
    }

    // Without a file, every box shows its first item and the paste box is unchecked, and merely
    // opening the window must not create the file.
    void defaultsWithoutFile()
    {
        QWidget* window = open();
        QCOMPARE(box(window, "组合框1")->currentText(), QStringLiteral("中文"));
        QCOMPARE(box(window, "组合框2")->currentText(), QStringLiteral("系统"));
        QCOMPARE(box(window, "组合框3")->currentText(), QStringLiteral("是的"));
        QVERIFY(!pasteBox(window)->isChecked());
        QVERIFY2(!fs::exists(m_file), "opening the window wrote the settings file");
    }

    void creationMapping_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("startOnOpen");
        QTest::addColumn<QString>("autoPaste");
        QTest::addColumn<QString>("shown");
        // A stored value selects an item only when it equals that item's text exactly, and only
        // "真" checks the paste box. Anything else, whether another word, empty, or the right word
        // with more after it, gives the defaults shown in the last three rows.
        QTest::newRow("the second words") << "英文"
                                          << "程序本身"
                                          << "不好"
                                          << "真"
                                          << "英文|程序本身|不好|checked";
        QTest::newRow("the first words") << "中文"
                                         << "系统"
                                         << "是的"
                                         << "假"
                                         << "中文|系统|是的|unchecked";
        QTest::newRow("other words") << "English"
                                     << "程序"
                                     << "否"
                                     << "TRUE"
                                     << "中文|系统|是的|unchecked";
        QTest::newRow("empty values") << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "中文|系统|是的|unchecked";
        QTest::newRow("words with more after them") << "英文1"
                                                    << "程序本身 x"
                                                    << "不好!"
                                                    << "真的"
                                                    << "中文|系统|是的|unchecked";
    }

    void creationMapping()
    {
        QFETCH(QString, language);
        QFETCH(QString, scope);
        QFETCH(QString, startOnOpen);
        QFETCH(QString, autoPaste);
        QFETCH(QString, shown);
        writeSettings(language, scope, startOnOpen, autoPaste);
        QWidget* window = open();
        const QString seen =
            QStringList{box(window, "组合框1")->currentText(), box(window, "组合框2")->currentText(),
                        box(window, "组合框3")->currentText(),
                        pasteBox(window)->isChecked() ? "checked" : "unchecked"}
                .join('|');
        QCOMPARE(seen, shown);
    }

    // The two notes, 标签4 and 标签2, keep their first texts even when the loaded selection is item 1;
    // they change only on user picks. In this test both boxes load at item 1, yet the notes still
    // read as they do for item 0.
    void notesChangeOnlyWhenTheUserPicks()
    {
        writeSettings("英文", "程序本身", "不好", "真");
        QWidget* window = open();
        QComboBox* language = box(window, "组合框1");
        QComboBox* scope = box(window, "组合框2");
        QCOMPARE(language->currentIndex(), 1);
        QCOMPARE(scope->currentIndex(), 1);
        QCOMPARE(label(window, "标签4"), QStringLiteral("创建中文识别引擎"));
        QCOMPARE(label(window, "标签2"),
                 QStringLiteral("指的是无论识别程序是否拥有系统焦点该识别程序都能进行语音识别"));

        // Picking item 0 keeps the language note unchanged, and picking item 1 switches it. The
        // scope box follows the same pattern with 标签2.
        pick(language, 0);
        QCOMPARE(label(window, "标签4"), QStringLiteral("创建中文识别引擎"));
        pick(language, 1);
        QCOMPARE(label(window, "标签4"), QStringLiteral("创建英文识别引擎"));
        pick(scope, 0);
        QCOMPARE(label(window, "标签2"),
                 QStringLiteral("指的是无论识别程序是否拥有系统焦点该识别程序都能进行语音识别"));
        pick(scope, 1);
        QCOMPARE(label(window, "标签2"),
                 QStringLiteral("指的是只有在识别程序拥有系统焦点的时候该识别程序才能进行语音识别。"));

        // the program setting the selection is no pick
        language->setCurrentIndex(0);
        scope->setCurrentIndex(0);
        // After the program's own setCurrentIndex calls, the notes still show the texts from the
        // last user picks.
        QCOMPARE(label(window, "标签4"), QStringLiteral("创建英文识别引擎"));
        QCOMPARE(label(window, "标签2"),
                 QStringLiteral("指的是只有在识别程序拥有系统焦点的时候该识别程序才能进行语音识别。"));
    }

    void saveWritesConfirmsThenCloses()
    {
        // Lines that did not come from this window, including a comment and other sys keys, must
        // survive byte for byte.
        const std::string otherLines =
            gbk("; 从另一台电脑带来\r\n[sys]\r\nltcx=\"chat.exe\" -q\r\nsxhzdkq=真\r\n");
        writeBytes(m_file, otherLines);
        QWidget* window = open();
        pick(box(window, "组合框1"), 1);
        pick(box(window, "组合框2"), 1);
        pick(box(window, "组合框3"), 1);
        QTest::mouseClick(pasteBox(window), Qt::LeftButton);
        QVERIFY(pasteBox(window)->isChecked());

        QPointer<QWidget> guard(window);
        std::string fileWhileShown;
        bool openWhileShown = false;
        // This runs inside the click, while the box is up. It captures the file and the window's
        // visibility at that moment, which proves the file is written before the confirmation
        // appears and the window is still open.
        m_host.whileShown = [&] {
            fileWhileShown = readBytes(m_file);
            openWhileShown = guard && guard->isVisible();
        };
        QTest::mouseClick(control<QPushButton>(window, "按钮1"), Qt::LeftButton);

        QCOMPARE(m_host.shown.size(), size_t(1));
        QCOMPARE(m_host.shown[0].content, QStringLiteral("设置成功!!"));
        QCOMPARE(m_host.shown[0].style, app::kStyleInformation);
        QCOMPARE(m_host.shown[0].title, QStringLiteral("成功"));
        QVERIFY2(openWhileShown, "the window was gone before the message box");
        // the new keys follow the others in the order they were written
        QCOMPARE(fileWhileShown,
                 otherLines + gbk("sbfs=英文\r\nsbqy=程序本身\r\nsfzdyx=不好\r\nzdzt=真\r\n"));
        // The window closes only after the confirmation box has returned.
        QTRY_VERIFY2(guard.isNull(), "the window was not destroyed after the message box");

        // Opening the window again reads the saved values back into the controls.
        window = open();
        QCOMPARE(box(window, "组合框1")->currentText(), QStringLiteral("英文"));
        QCOMPARE(box(window, "组合框2")->currentText(), QStringLiteral("程序本身"));
        QCOMPARE(box(window, "组合框3")->currentText(), QStringLiteral("不好"));
        QVERIFY(pasteBox(window)->isChecked());
    }

    void saveUntouchedWithoutFile()
    {
        QWidget* window = open();
        QTest::mouseClick(control<QPushButton>(window, "按钮1"), Qt::LeftButton);
        // Even with nothing changed and no file present, a save writes a sys section holding all
        // four keys with their default values; the unchecked paste box is stored as "假".
        QCOMPARE(readBytes(m_file), gbk("[sys]\r\nsbfs=中文\r\nsbqy=系统\r\nsfzdyx=是的\r\nzdzt=假\r\n"));
        QCOMPARE(m_host.shown.size(), size_t(1));
    }

    void saveReplacesTheFileOnce()
    {
        writeBytes(m_file, gbk("[sys]\r\nsbfs=英文\r\n"));
        QWidget* window = open();
        // Counting is switched on only around the save, so that renames from writing the file
        // earlier are not counted.
        g_renamesOnto = m_file;
        g_renames = 0;
        QTest::mouseClick(control<QPushButton>(window, "按钮1"), Qt::LeftButton);
        g_renamesOnto.clear();
        // one replacement of the whole file: a save killed half way leaves the old values or the new
        QCOMPARE(g_renames, 1);
        // The one key already in the file keeps its place, and the three missing keys follow it
        // with their defaults.
        QCOMPARE(readBytes(m_file), gbk("[sys]\r\nsbfs=英文\r\nsbqy=系统\r\nsfzdyx=是的\r\nzdzt=假\r\n"));
    }

    void saveWarnsAndStaysOpenWhenTheFileCannotBeWritten_data()
    {
        QTest::addColumn<int>("obstacle");
        QTest::addColumn<QString>("reason");
        // Each row pairs an obstacle with a fragment the warning text must contain.
        QTest::newRow("read-only file") << int(Obstacle::ReadOnlyFile) << QStringLiteral("文件是只读的");
        QTest::newRow("a folder named test.ini") << int(Obstacle::Folder) << QStringLiteral("文件夹");
        QTest::newRow("link to a read-only file")
            << int(Obstacle::LinkToReadOnlyFile) << QStringLiteral("只读");
        QTest::newRow("too big to be a settings file") << int(Obstacle::HugeFile) << QStringLiteral("大小");
    }

    void saveWarnsAndStaysOpenWhenTheFileCannotBeWritten()
    {
        QFETCH(int, obstacle);
        QFETCH(QString, reason);
        // Only the link case uses this path, as the read-only file the link points to.
        const fs::path target = m_file.parent_path() / "elsewhere.ini";
        switch (Obstacle(obstacle)) {
        case Obstacle::ReadOnlyFile:
            writeBytes(m_file, "[sys]\r\n");
            fs::permissions(m_file, fs::perms::owner_read);
            break;
        case Obstacle::Folder:
            fs::create_directory(m_file);
            break;
        case Obstacle::LinkToReadOnlyFile:
            writeBytes(target, "[sys]\r\n");
            fs::permissions(target, fs::perms::owner_read);
            fs::create_symlink(target, m_file);
            break;
        case Obstacle::HugeFile:
            // A comment line of kMaxProfileFileBytes characters, so with the header and line ends
            // the file is larger than that limit.
            writeBytes(m_file, "[sys]\r\n;" + std::string(settings::kMaxProfileFileBytes, 'x') + "\r\n");
            break;
        }
        // A folder has no bytes to compare, so before stays empty in that case. For the link,
        // is_regular_file follows the link, and the target's bytes are read.
        const std::string before = fs::is_regular_file(m_file) ? readBytes(m_file) : std::string();

        // Held as a QPointer so the later checks can tell whether the window has been destroyed.
        QPointer<QWidget> window = open();
        pick(box(window, "组合框1"), 1);
        QTest::mouseClick(control<QPushButton>(window, "按钮1"), Qt::LeftButton);

        QCOMPARE(m_host.shown.size(), size_t(1));
        const QString shown = m_host.shown[0].content;
        QVERIFY2(!shown.contains(QStringLiteral("设置成功")), qPrintable(shown));
        // The warning must name the settings path as given, must give the reason, and must use the
        // warning style rather than the success text.
        QVERIFY2(shown.contains(QString::fromStdString(m_file.string())), qPrintable(shown));
        QVERIFY2(shown.contains(reason), qPrintable(shown));
        QCOMPARE(m_host.shown[0].style, app::kStyleWarning);
        // Lets any deferred close run, so that the visibility check below is meaningful.
        QCoreApplication::processEvents();
        QVERIFY2(window && window->isVisible(), "the window closed although nothing was saved");
        // The user's pick survives the failed save.
        QCOMPARE(box(window, "组合框1")->currentIndex(), 1);
        if (fs::is_regular_file(m_file))
            QCOMPARE(readBytes(m_file), before);

        // once the obstacle is gone the same window saves and confirms
        if (fs::is_directory(m_file) || fs::is_symlink(m_file) || fs::file_size(m_file) > 100)
            fs::remove(m_file);
        else
            fs::permissions(m_file, fs::perms::owner_read | fs::perms::owner_write);
        // The lines above delete the folder, the link or the oversized file, or give the owner
        // write access again. The same window must then save on a second click, confirm, write
        // sbfs, and close; in the link case the save creates a regular file at m_file.
        QTest::mouseClick(control<QPushButton>(window, "按钮1"), Qt::LeftButton);
        QCOMPARE(m_host.shown.size(), size_t(2));
        QCOMPARE(m_host.shown[1].content, QStringLiteral("设置成功!!"));
        QCOMPARE(testsupport::readProfileBytes(m_file, "sys", "sbfs"), gbk("英文"));
        QTRY_VERIFY(window.isNull());
    }

    // The warning names the file as the file system does, characters the code page lacks included.
    void saveWarningNamesAPathOutsideTheCodePageAsItIs()
    {
        m_file = fs::path(m_folder->path().toStdString()) / "设置😀" / "test.ini";
        app::appState().settingsPath = m_file;
        // The save then fails because a folder stands where the file should be, and only the
        // warning's path is checked.
        fs::create_directories(m_file); // a folder where the file should be
        QPointer<QWidget> window = open();
        QTest::mouseClick(control<QPushButton>(window, "按钮1"), Qt::LeftButton);
        QCOMPARE(m_host.shown.size(), size_t(1));
        const QString shown = m_host.shown[0].content;
        // m_file.string() is turned into a QString as UTF-8, so the emoji must appear in the
        // warning unaltered.
        QVERIFY2(shown.contains(QString::fromStdString(m_file.string())), qPrintable(shown));
    }

    // The second button changes nothing: no write, no box, no close. The picks and the check stay
    // as they were, and the language note stays because the language box was never picked.
    void addWordsButtonDoesNothing()
    {
        writeSettings("英文", "系统", "不好", "真");
        const std::string before = readBytes(m_file);
        QWidget* window = open();
        pick(box(window, "组合框2"), 1);
        QTest::mouseClick(control<QPushButton>(window, "按钮2"), Qt::LeftButton);
        QCoreApplication::processEvents();
        // The registry still returns the same window, so it was neither closed nor replaced.
        QVERIFY(app::WindowManager::instance().window("SettingsWindow") == window);
        QCOMPARE(readBytes(m_file), before);
        QVERIFY(m_host.shown.empty());
        QCOMPARE(box(window, "组合框1")->currentIndex(), 1);
        QCOMPARE(box(window, "组合框2")->currentIndex(), 1);
        QCOMPARE(box(window, "组合框3")->currentIndex(), 1);
        QVERIFY(pasteBox(window)->isChecked());
        QCOMPARE(label(window, "标签4"), QStringLiteral("创建中文识别引擎"));
    }

    // Closing by the close box discards the picks and the changed check box: no file is created
    // and no box appears.
    void closeBoxWritesNothing()
    {
        QWidget* window = open();
        pick(box(window, "组合框1"), 1);
        QTest::mouseClick(pasteBox(window), Qt::LeftButton);
        closeAndWait(window);
        QVERIFY(!fs::exists(m_file));
        QVERIFY(m_host.shown.empty());
    }

    // A second open returns the existing window and restores it from minimized. It keeps the
    // unsaved pick and does not reread the file written in the meantime, so the scope stays at
    // item 0 although the file now holds item 1.
    void secondOpeningOnlyActivates()
    {
        QWidget* window = open();
        pick(box(window, "组合框1"), 1);
        window->showMinimized();
        QTRY_VERIFY(window->isMinimized());
        writeSettings("中文", "程序本身", "是的", "假");

        QCOMPARE(open(), window);
        QTRY_VERIFY2(!window->isMinimized(), "the window was not restored");
        QCOMPARE(box(window, "组合框1")->currentIndex(), 1);
        QCOMPARE(box(window, "组合框2")->currentIndex(), 0);
    }

    // With the settings path cleared, the window reads and writes the file named test.ini in the
    // run directory; here that is m_file's own folder, so m_file is that file.
    void runDirectoryFileWhenNoPathIsSet()
    {
        app::appState().settingsPath.clear();
        const fs::path previous = app::runDirectory();
        app::useRunDirectory(m_file.parent_path());
        writeSettings("英文", "系统", "是的", "假");
        QWidget* window = open();
        QCOMPARE(box(window, "组合框1")->currentIndex(), 1);
        QTest::mouseClick(control<QPushButton>(window, "按钮1"), Qt::LeftButton);
        QCOMPARE(testsupport::readProfileBytes(m_file, "sys", "sbfs"), gbk("英文"));
        // Puts back the run directory that was in use before this test.
        app::useRunDirectory(previous);
    }
};

// Builds main with a QApplication for the test class. The .moc include supplies the Q_OBJECT code
// for a class declared in this .cpp file.
QTEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
