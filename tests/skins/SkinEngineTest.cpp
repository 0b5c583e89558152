// The skin engine as the program uses it: deployed into a temporary run directory, loaded from
// there, and applied to a live QApplication.

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QtTest>

#include "Bytes.h"
#include "app/Files.h"
#include "skins/BuiltinData.h"
#include "skins/SkinCatalog.h"
#include "skins/SkinFormat.h"
#include "skins/SkinSwitcher.h"

namespace fs = std::filesystem;
using testsupport::readBytes;

namespace {

// Returns a copy of the engine library the program carries, as a byte string that compares
// directly with what readBytes returns for the deployed file.
std::string carriedEngine()
{
    const auto library = skins::skinEngineLibrary();
    return {reinterpret_cast<const char*>(library.data()), library.size()};
}

skins::SkinDescription builtinDescription(int number)
{
    const auto block = skins::builtinSkin(number);
    // Unpacks the builtin block for this number and parses its description; both results are
    // dereferenced without a check, so the number must name a builtin skin whose block unpacks and
    // parses.
    return *skins::SkinDescription::parse(*skins::unpackSkinBlock(block.data(), block.size()));
}

QColor skinColour(int number, const char* key)
{
    // The key must be present in the skin's description, since its optional colour is dereferenced
    // directly.
    const skins::Rgb rgb = *builtinDescription(number).colour(key);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

bool engineIsMapped(const fs::path& path)
{
    // A file-backed mapping lists the file's path in /proc/self/maps, so finding the path there
    // means the library at that path is mapped into this process.
    return readBytes("/proc/self/maps").find(path.string()) != std::string::npos;
}

// The same font-family list goes into every fixed look, so the test does not depend on whichever
// of the two fonts is installed.
const QString kSans = QStringLiteral("\"Noto Sans CJK SC\", \"WenQuanYi Micro Hei\"");

QString fixedLook(const char* colour, const char* background, int pixelSize, bool bold)
{
    // The first arg call fills %1 to %3 and the later ones fill %4 and %5; for example
    // fixedLook("rgb(255, 255, 0)", "rgb(0, 0, 0)", 56, false) gives "color: rgb(255, 255, 0);
    // background-color: rgb(0, 0, 0); font-family: …; font-size: 56px; font-weight: normal;".
    return QStringLiteral(
               "color: %1; background-color: %2; font-family: %3; font-size: %4px; font-weight: %5;")
        .arg(QString::fromLatin1(colour), QString::fromLatin1(background), kSans)
        .arg(pixelSize)
        .arg(bold ? "bold" : "normal");
}

// A window with the kinds of fixed looks the main window carries: yellow on black labels, black on
// cyan edit boxes and red text without background, each set by the widget's own style sheet; and
// the ordinary controls a skin is meant to change.
struct FixedLookWindow
{
    QWidget window;
    // The child widgets are parented to window, so they are destroyed with it; members are built
    // in declaration order, and window comes first.
    QLabel* yellowLabel = new QLabel(QStringLiteral("输入汉字"), &window);
    QLineEdit* cyanBox = new QLineEdit(QStringLiteral("xing  hang  "), &window);
    QLabel* redLabel = new QLabel(QStringLiteral("字数输入次数"), &window);
    QPushButton* button = new QPushButton(QStringLiteral("获取拼音"), &window);
    QRadioButton* radio = new QRadioButton(QStringLiteral("皮肤33"), &window);

    FixedLookWindow()
    {
        window.resize(640, 260);
        yellowLabel->setGeometry(8, 8, 232, 48);
        yellowLabel->setStyleSheet(fixedLook("rgb(255, 255, 0)", "rgb(0, 0, 0)", 56, false));
        cyanBox->setGeometry(248, 8, 300, 60);
        cyanBox->setAlignment(Qt::AlignCenter);
        cyanBox->setStyleSheet(QStringLiteral("QLineEdit { %1 border: 2px inset rgb(128, 128, 128); }")
                                   .arg(fixedLook("rgb(0, 0, 0)", "rgb(0, 255, 255)", 40, true)));
        redLabel->setGeometry(8, 80, 488, 120);
        redLabel->setStyleSheet(fixedLook("rgb(255, 0, 0)", "transparent", 48, true));
        button->setGeometry(8, 210, 152, 40);
        radio->setGeometry(200, 220, 56, 16);
        // The window is shown at once, so grabs render it with the look that is current.
        window.show();
    }
};

// Measures in which the two widget styles differ, whether or not a style sheet wraps the style.
std::vector<int> styleMetrics(const QStyle* style)
{
    std::vector<int> metrics;
    for (QStyle::PixelMetric metric :
         {QStyle::PM_ScrollBarExtent, QStyle::PM_SliderThickness, QStyle::PM_SliderLength,
          QStyle::PM_MenuBarItemSpacing, QStyle::PM_ToolBarHandleExtent, QStyle::PM_TabBarTabHSpace})
        metrics.push_back(style->pixelMetric(metric));
    return metrics;
}

std::vector<int> styleMetrics(const QString& name)
{
    // QStyleFactory::create returns null for a name it does not know, and the result is then an
    // empty vector.
    const std::unique_ptr<QStyle> style(QStyleFactory::create(name));
    return style ? styleMetrics(style.get()) : std::vector<int>{};
}

QImage grabbed(QWidget* widget)
{
    // Pending events are processed first, so a palette, style or sheet change that was just
    // applied has repolished the widget before it is grabbed.
    QCoreApplication::processEvents();
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The positions of pure red pixels: the red text itself, whatever the background behind it.
QImage redMask(const QImage& image)
{
    // Format_Mono stores index 0 or 1 per pixel, so two masks compare equal exactly when the red
    // pixels sit at the same positions, whatever colour surrounds them.
    QImage mask(image.size(), QImage::Format_Mono);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            mask.setPixel(x, y, image.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0);
    return mask;
}

} // namespace

// QtTest runs the private slots in declaration order, and they share one run directory plus the
// look recorded in initTestCase, so a later test can depend on what earlier ones left behind.
class SkinEngineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void deploysOurEngineOverAnyOtherFile();
    void loadsTheEngineFromTheRunDirectory();
    void everySkinBecomesTheLookOfTheProcess_data();
    void everySkinBecomesTheLookOfTheProcess();
    void fixedLooksSurviveEverySkin();
    void applyingTheSameSkinAgainAppliesItAgain();
    void noSkinBringsBackTheOriginalLook();
    void aBlockTheEngineCannotUseChangesNothing();
    void unloadingLeavesQtWorking();

private:
    // The directory is kept for the whole run, so m_enginePath stays valid until the object is
    // destroyed.
    QTemporaryDir m_runDirectory;
    fs::path m_enginePath;
    QColor m_originalWindowColour;
    QString m_originalStyle;
};

void SkinEngineTest::initTestCase()
{
    QVERIFY(m_runDirectory.isValid());
    // Every later applySkin deploys and loads the engine from this directory.
    app::useRunDirectory(m_runDirectory.path().toStdString());
    m_enginePath = fs::path(m_runDirectory.path().toStdString()) / skins::kEngineFileName;
    // The palette and style are recorded before any skin is applied, so
    // noSkinBringsBackTheOriginalLook can compare against them.
    m_originalWindowColour = QApplication::palette().color(QPalette::Window);
    m_originalStyle = QApplication::style()->name();
}

void SkinEngineTest::deploysOurEngineOverAnyOtherFile()
{
    QTemporaryDir directory;
    // Its own directory is used so that m_runDirectory stays empty of the engine for
    // loadsTheEngineFromTheRunDirectory; the run directory is pointed back at the end.
    app::useRunDirectory(directory.path().toStdString());
    const fs::path path = fs::path(directory.path().toStdString()) / skins::kEngineFileName;

    skins::deploySkinEngine();
    QCOMPARE(fs::file_size(path), skins::skinEngineLibrary().size());
    QVERIFY(readBytes(path) == carriedEngine());

    // Same name, different content: deploying again must replace it with the carried bytes.
    std::ofstream(path, std::ios::trunc) << "another library";
    skins::deploySkinEngine();
    QVERIFY2(readBytes(path) == carriedEngine(), "a file that is not our engine was kept");

    fs::remove(path);
    skins::deploySkinEngine();
    QVERIFY(readBytes(path) == carriedEngine());

    fs::remove(path);
    fs::create_directory(path);
    // A directory under the engine's name is left as it is: still a directory, and still empty.
    skins::deploySkinEngine();
    QVERIFY(fs::is_directory(path));
    QVERIFY(fs::is_empty(path));

    app::useRunDirectory(m_runDirectory.path().toStdString());
}

void SkinEngineTest::loadsTheEngineFromTheRunDirectory()
{
    // Nothing has written the engine into the run directory yet, so applySkin itself must deploy
    // it before loading.
    QVERIFY(!fs::exists(m_enginePath));
    skins::applySkin(23);
    QVERIFY(readBytes(m_enginePath) == carriedEngine());
    QVERIFY2(engineIsMapped(m_enginePath), "the engine was not loaded from the run directory");
    QCOMPARE(QApplication::palette().color(QPalette::Window), skinColour(23, "palette.window"));

    // deleted while the program runs: the next skin writes it again
    fs::remove(m_enginePath);
    skins::applySkin(4);
    QVERIFY(readBytes(m_enginePath) == carriedEngine());
    QCOMPARE(QApplication::palette().color(QPalette::Window), skinColour(4, "palette.window"));
}

void SkinEngineTest::everySkinBecomesTheLookOfTheProcess_data()
{
    QTest::addColumn<int>("number");
    for (int n = 1; n <= skins::kSkinCount; ++n)
        QTest::addRow("skin %d", n) << n;
}

void SkinEngineTest::everySkinBecomesTheLookOfTheProcess()
{
    QFETCH(int, number);
    // a widget no rule of the skin names takes its colours from the palette; a slider too, except
    // for the window colour its style draws the slider's lines from, which is the skin's border
    QProgressBar liveBar;
    liveBar.show();
    QSlider liveSlider(Qt::Horizontal);
    liveSlider.show();
    // Both widgets are shown before the skin is applied, so the checks below cover widgets that
    // already exist, not only ones created afterwards.
    skins::applySkin(number);
    QCoreApplication::processEvents();

    const skins::SkinDescription skin = builtinDescription(number);
    const struct
    {
        QPalette::ColorRole role;
        const char* key;
    } roles[] = {{QPalette::Window, "palette.window"},
                 {QPalette::WindowText, "palette.window-text"},
                 {QPalette::Base, "palette.base"},
                 {QPalette::Text, "palette.text"},
                 {QPalette::ButtonText, "palette.button-text"},
                 {QPalette::Highlight, "palette.highlight"}};
    for (const auto& r : roles) {
        QCOMPARE(QApplication::palette().color(r.role), skinColour(number, r.key));
        QCOMPARE(liveBar.palette().color(r.role), skinColour(number, r.key));
        if (r.role != QPalette::Window)
            QCOMPARE(liveSlider.palette().color(r.role), skinColour(number, r.key));
    }
    // Darkening both sides by the same factor lets the border colour, made lighter by 140 and then
    // darker by 140, be compared with the slider's window colour made darker by 140.
    QCOMPARE(liveSlider.palette().color(QPalette::Window).darker(140).rgb(),
             skinColour(number, "controls.button-border").lighter(140).darker(140).rgb());
    // The skin's "skin.style" value must name a style QStyleFactory can create, and the running
    // style must measure the same on every metric listed.
    QCOMPARE(styleMetrics(QApplication::style()),
             styleMetrics(QString::fromStdString(skin.value("skin.style"))));
    const QString sheet = qApp->styleSheet();
    // The button-top colour text from the description has to appear literally in the application's
    // style sheet.
    QVERIFY(sheet.contains(QString::fromStdString(skin.value("controls.button-top"))));
    QVERIFY(QApplication::font().families().contains(QString::fromStdString(skin.value("skin.font-family"))));
    // the skin's rules never reach labels or line edits, whose colours belong to their windows
    QVERIFY(!sheet.contains(QStringLiteral("QLabel")));
    QVERIFY(!sheet.contains(QStringLiteral("QLineEdit")));
}

void SkinEngineTest::fixedLooksSurviveEverySkin()
{
    // the input box has the focus: a blinking cursor would make two grabs differ by their timing
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    // QVERIFY returns from the function when it fails, so the scope guard is what restores the
    // flash time on every path out.
    const auto restoreFlashTime = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
    FixedLookWindow window;
    // Skin 23 gives the baseline grabs; every skin in the loop, 23 included, is compared against
    // them.
    skins::applySkin(23);
    const QImage yellow = grabbed(window.yellowLabel);
    const QImage cyan = grabbed(window.cyanBox);
    const QImage red = redMask(grabbed(window.redLabel));
    const QImage button = grabbed(window.button);
    QCOMPARE(yellow.pixel(2, 2), qRgb(0, 0, 0));
    QCOMPARE(cyan.pixel(10, 10), qRgb(0, 255, 255));
    QVERIFY2(red != QImage(red.size(), QImage::Format_Mono), "no red text found");

    int changedButtons = 0;
    for (int n = 1; n <= skins::kSkinCount; ++n) {
        skins::applySkin(n);
        const QByteArray where = "under skin " + QByteArray::number(n);
        QVERIFY2(grabbed(window.yellowLabel) == yellow, where);
        QVERIFY2(grabbed(window.cyanBox) == cyan, where);
        QVERIFY2(redMask(grabbed(window.redLabel)) == red, where);
        // The widgets' own style sheets keep their font sizes even though each skin sets an
        // application font.
        QCOMPARE(window.yellowLabel->font().pixelSize(), 56);
        QCOMPARE(window.cyanBox->font().pixelSize(), 40);
        changedButtons += grabbed(window.button) != button ? 1 : 0;
        // "皮肤33" must still fit the width of its radio button
        QVERIFY2(window.radio->sizeHint().width() <= 56, where);
    }
    // Only one skin in the loop, 23 itself, is expected to leave the button looking as it did in
    // the baseline.
    QCOMPARE(changedButtons, skins::kSkinCount - 1);
}

void SkinEngineTest::applyingTheSameSkinAgainAppliesItAgain()
{
    skins::applySkin(5);
    QPalette other = QApplication::palette();
    other.setColor(QPalette::Window, QColor(1, 2, 3));
    QApplication::setPalette(other);
    // The palette is changed and the sheet cleared, so applying skin 5 again has to set both once
    // more instead of treating the skin as already in place.
    qApp->setStyleSheet(QString());
    skins::applySkin(5);
    QCOMPARE(QApplication::palette().color(QPalette::Window), skinColour(5, "palette.window"));
    QVERIFY(!qApp->styleSheet().isEmpty());
}

void SkinEngineTest::noSkinBringsBackTheOriginalLook()
{
    skins::applySkin(11);
    QVERIFY(QApplication::palette().color(QPalette::Window) != m_originalWindowColour);
    // Each of these numbers is passed to applySkin as no skin; applying skin 11 before each one
    // makes every round start from a skinned look.
    for (int none : {0, 34, -1}) {
        skins::applySkin(11);
        skins::applySkin(none);
        QCOMPARE(QApplication::palette().color(QPalette::Window), m_originalWindowColour);
        QCOMPARE(styleMetrics(QApplication::style()), styleMetrics(m_originalStyle));
        QVERIFY(qApp->styleSheet().isEmpty());
    }
}

void SkinEngineTest::aBlockTheEngineCannotUseChangesNothing()
{
    skins::applySkin(7);
    // the engine is loaded from the descriptor it was checked on: found by its own name
    void* module = dlopen("libmarqeth_skin_engine.so", RTLD_NOW | RTLD_NOLOAD);
    QVERIFY2(module, "the engine is not loaded");
    using Attach = std::int32_t (*)(const unsigned char*, std::int32_t, const char*, std::int32_t,
                                    std::int32_t, std::int32_t);
    auto attach = reinterpret_cast<Attach>(dlsym(module, "SkinH_AttachRes"));
    QVERIFY(attach);

    const auto skin = skins::builtinSkin(9);
    std::basic_string<unsigned char> damaged(skin.begin(), skin.end());
    // Flips a single bit in one byte of a valid block; the call on the next line passes only the
    // first 10 bytes, and the engine must reject both, returning 0.
    damaged[40] ^= 0x20;
    QCOMPARE(attach(damaged.data(), std::int32_t(damaged.size()), "", 0, 0, 0), 0);
    QCOMPARE(attach(skin.data(), 10, "", 0, 0, 0), 0);
    // The rejected blocks left the look of skin 7 in place.
    QCOMPARE(QApplication::palette().color(QPalette::Window), skinColour(7, "palette.window"));

    // The intact block is accepted, returning 1, and takes effect at once without going through
    // applySkin.
    QCOMPARE(attach(skin.data(), std::int32_t(skin.size()), "", 0, 0, 0), 1);
    QCOMPARE(QApplication::palette().color(QPalette::Window), skinColour(9, "palette.window"));
    dlclose(module);
}

void SkinEngineTest::unloadingLeavesQtWorking()
{
    auto window = std::make_unique<FixedLookWindow>();
    skins::applySkin(26);
    // The grab forces the window to be painted under the skin before the engine is unloaded.
    grabbed(&window->window);
    skins::unloadSkinEngine();

    // the style, palette, fonts and rules the engine set are still in use after it is gone
    QVERIFY(engineIsMapped(m_enginePath));
    FixedLookWindow another;
    QVERIFY(!grabbed(&another.window).isNull());
    // Destroying widgets, switching style and extending the sheet must all still work once the
    // engine is unloaded.
    window.reset();
    QApplication::setStyle(QStringLiteral("Windows"));
    qApp->setStyleSheet(qApp->styleSheet() + QStringLiteral(" QPushButton { padding: 3px; }"));
    QVERIFY(!grabbed(&another.window).isNull());

    // After the unload, applying a skin loads the engine again and takes effect.
    skins::applySkin(3);
    QCOMPARE(QApplication::palette().color(QPalette::Window), skinColour(3, "palette.window"));
    skins::unloadSkinEngine();
}

// QTEST_MAIN builds the QApplication the skins are applied to and runs the slots.
QTEST_MAIN(SkinEngineTest)
#include "SkinEngineTest.moc"
