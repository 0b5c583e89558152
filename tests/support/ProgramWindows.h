#pragma once

#include <memory>
#include <vector>

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "app/Files.h"
#include "app/HostServices.h"
#include "pinyin/MainWindow.h"
#include "settings/SettingsWindow.h"
#include "voice/RecognitionWindow.h"
#include "voice/SpeechRecognizer.h"

namespace testsupport {

/** Keeps the desktop's clipboard out of it. */
class QuietHost : public app::HostServices
{
public:
    void clearClipboard() override {}
};

/**
 * The program's three windows side by side, in a run directory of their own and without a
 * recognizer: the main window, the settings window and the recognition window, in that order.
 */
class ProgramWindows
{
public:
    ProgramWindows()
    {
        app::useRunDirectory(m_runDirectory.path().toStdString());
        const voice::RecognitionServices services{.host = m_host,
                                                  .makeRecognizer = [](QWidget*) { return nullptr; }};
        m_windows.emplace_back(new pinyin::MainWindow(services));
        m_windows.emplace_back(new settings::SettingsWindow(m_host));
        m_windows.emplace_back(new voice::RecognitionWindow(services));
    }

    /** Shows all three; false when one of them is not on the screen in time. */
    bool show()
    {
        for (const auto& window : m_windows) {
            window->show();
            if (!QTest::qWaitForWindowExposed(window.get()))
                return false;
        }
        return true;
    }

    std::vector<QWidget*> windows() const
    {
        std::vector<QWidget*> all;
        for (const auto& window : m_windows)
            all.push_back(window.get());
        return all;
    }

private:
    QTemporaryDir m_runDirectory;
    QuietHost m_host;
    std::vector<std::unique_ptr<QWidget>> m_windows;
};

} // namespace testsupport
