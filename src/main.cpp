#include <QApplication>

#include "app/AppState.h"
#include "app/Application.h"
#include "pinyin/MainWindow.h"
#include "platform/fontconfig/FontConfiguration.h"
#include "skins/SkinSwitcher.h"
#include "speech/SpeechVoice.h"

int main(int argc, char* argv[])
{
    // fontconfig reads its configuration and font list on a thread of its own while Qt connects to the
    // display; the main thread needs it for the first control it builds.
    std::jthread fontConfiguration = platform::fontconfig::loadFontConfiguration();

    QApplication qtApplication(argc, argv);
    // the desktop groups the windows under the menu entry of this name and shows its icon
    QGuiApplication::setDesktopFileName(QStringLiteral("org.marqeth.Marqeth"));
    fontConfiguration.join();
    // The speech engine loads espeak-ng with its sound libraries and reads its data folder on a thread
    // of its own while the main window builds its controls; the window waits for what is left of it
    // only when it fills the voice list. Started after Qt has loaded its platform plugin: the loading
    // of both at once, beside fontconfig's thread, made the display connection take twice as long.
    app::AppState& state = app::appState();
    state.speechVoice = speech::createSpeechVoice();
    app::initRunDirectory();

    app::Application application;
    application.addShutdownStep([&state] { state.release(); });
    application.addShutdownStep([] { skins::unloadSkinEngine(); });
    return application.run([] { return new pinyin::MainWindow; });
}
