#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QKeySequence>

#include "app/GbkCodec.h"
#include "app/HostServices.h"
#include "voice/HotkeyService.h"
#include "voice/KeyInjector.h"

namespace voicetest {

/** One line per call to the desktop, in the order they were made, shared by the fakes below. */
using CallLog = std::vector<std::string>;

/** Records clipboard, message box and program calls; programs can be passed on to the real runner. */
class RecordingHost : public app::HostServices
{
public:
    explicit RecordingHost(CallLog& log)
        : m_log(log)
    {
    }

    // The log holds texts as GBK bytes, as the program stores them.
    bool setClipboardText(const QString& text) override
    {
        m_log.push_back("clipboard " + app::gbkFromQString(text).bytes());
        return clipboardWorks;
    }
    void clearClipboard() override { m_log.push_back("clear clipboard"); }
    std::int32_t messageBox(const QString& content, app::MessageBoxStyle style, const QString& title) override
    {
        m_log.push_back("message " + app::gbkFromQString(content).bytes() + " style " +
                        std::to_string(style) + " title " + app::gbkFromQString(title).bytes());
        if (onMessageBox)
            onMessageBox();
        return app::kOk;
    }
    bool runProgram(const app::GbkText& commandLine, bool wait, std::int32_t) override
    {
        m_log.push_back("run " + commandLine.bytes() + (wait ? " wait" : ""));
        bool started = false;
        if (reallyRun)
            started = app::HostServices::runProgram(commandLine, wait);
        if (onRunProgram)
            onRunProgram();
        return started;
    }

    bool clipboardWorks = true;
    bool reallyRun = false;
    std::function<void()> onRunProgram;
    std::function<void()> onMessageBox;

private:
    CallLog& m_log;
};

class RecordingKeys : public voice::KeyInjector
{
public:
    explicit RecordingKeys(CallLog& log)
        : m_log(log)
    {
    }
    bool pressKeys(const QList<Qt::Key>& keys) override
    {
        std::string line = "keys";
        for (const Qt::Key key : keys)
            line += " " + QKeySequence(key).toString(QKeySequence::PortableText).toStdString();
        m_log.push_back(line);
        return true;
    }

private:
    CallLog& m_log;
};

/** Records every registration, keeps the last one's handler and answers each with `answer`. */
class RecordingHotkeys : public voice::HotkeyService
{
public:
    std::int32_t registerHotkey(QObject* window, Qt::Key key, Qt::KeyboardModifiers modifiers,
                                voice::HotkeyHandler pressed) override
    {
        this->window = window;
        keys.push_back(key);
        this->modifiers = modifiers;
        this->pressed = std::move(pressed);
        if (onRegister)
            onRegister();
        return answer;
    }

    /** The registered key pressed anywhere: the service calls the last registration's handler. */
    void press() { pressed(voice::kFirstHotkeyId); }

    std::int32_t answer = 0;
    std::function<void()> onRegister;
    QObject* window = nullptr;
    std::vector<Qt::Key> keys;
    Qt::KeyboardModifiers modifiers = Qt::KeypadModifier; // one no caller asks for
    voice::HotkeyHandler pressed;
};

} // namespace voicetest
