#include <QApplication>

#include "app/AppState.h"
#include "app/Application.h"
#include "app/Files.h"
#include "pinyin/MainWindow.h"
#include "skins/SkinSwitcher.h"
#include "speech/SpeechVoice.h"

int main(int argc, char* argv[])
{
    QApplication qtApplication(argc, argv);
    app::initRunDirectory();

    app::AppState& state = app::appState();
    state.speechVoice = speech::createSpeechVoice();

    app::Application application;
    application.addShutdownStep([&state] { state.release(); });
    application.addShutdownStep([] { skins::unloadSkinEngine(); });
    return application.run([] { return new pinyin::MainWindow; });
}
