#include <future>

#include <QApplication>

#include "app/AppState.h"
#include "app/Application.h"
#include "pinyin/MainWindow.h"
#include "skins/SkinSwitcher.h"
#include "speech/SpeechVoice.h"

int main(int argc, char* argv[])
{
    // Loading the voices reads espeak-ng's data folder; it touches nothing of Qt, so it runs while
    // Qt connects to the display, and the main window only waits for what is left of it.
    std::future<std::shared_ptr<speech::SpeechVoice>> voice =
        std::async(std::launch::async, speech::createSpeechVoice);

    QApplication qtApplication(argc, argv);
    // the desktop groups the windows under the menu entry of this name and shows its icon
    QGuiApplication::setDesktopFileName(QStringLiteral("org.marqeth.Marqeth"));
    app::initRunDirectory();

    app::AppState& state = app::appState();
    state.speechVoice = voice.get();

    app::Application application;
    application.addShutdownStep([&state] { state.release(); });
    application.addShutdownStep([] { skins::unloadSkinEngine(); });
    return application.run([] { return new pinyin::MainWindow; });
}
