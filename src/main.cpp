#include <cstring>

#include <QAccessible>
#include <QApplication>

#include "app/AppState.h"
#include "app/Application.h"
#include "app/SystemLanguage.h"
#include "pinyin/MainWindow.h"
#include "platform/fontconfig/FontConfiguration.h"
#include "platform/libc/StartupHeap.h"
#include "platform/sphinx/EngineProbe.h"
#include "skins/SkinSwitcher.h"
#include "speech/SpeechVoice.h"

int main(int argc, char* argv[])
{
    // a trial load of a speech engine the user added, in a child of the program: whatever
    // pocketsphinx makes of a broken model ends that child, not the program
    if (argc > 1 && std::strcmp(argv[1], platform::sphinx::kEngineProbeFlag) == 0)
        return platform::sphinx::runEngineProbe(argc, argv);
    platform::libc::prepareStartupHeap();
    // fontconfig reads its configuration and font list on a thread of its own while Qt connects to the
    // display; the main thread needs it for the first control it builds.
    std::jthread fontConfiguration = platform::fontconfig::loadFontConfiguration();

    QApplication qtApplication(argc, argv);
    // the desktop groups the windows under the menu entry of this name and shows its icon
    QGuiApplication::setDesktopFileName(QStringLiteral("org.marqeth.Marqeth"));
    fontConfiguration.join();
    // before anything can show a message box: its buttons speak the user's language
    app::installQtTranslations();
    // Qt's first accessibility query loads the D-Bus library for the accessibility bridge. Asked here
    // rather than by the first label, so that it is loaded before the speech engine's thread can load
    // espeak-ng and its sound libraries: the dynamic loader takes one library tree at a time, and the
    // main thread waited for the whole of the other's.
    QAccessible::isActive();
    // The speech engine (espeak-ng with its sound libraries and data, the sound server's connection)
    // is not started here: the main window shows the voices it listed last time and starts it at the
    // user's first key or click, or waits for it when it fills the voice list for the first time.
    app::AppState& state = app::appState();
    state.speechVoice = speech::createSpeechVoice();
    app::initRunDirectory();

    app::Application application;
    application.addShutdownStep([&state] { state.release(); });
    application.addShutdownStep([] { skins::unloadSkinEngine(); });
    return application.run([] { return new pinyin::MainWindow; });
}
