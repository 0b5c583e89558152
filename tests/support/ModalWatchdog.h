#pragma once

#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace testsupport {

/**
 * Acts on the next modal window as soon as it is shown, from inside the event loop that shows it.
 * Should none be shown within the deadline, or should the one acted on still be open by then, the
 * watchdog closes it and gaveUp() turns true: a failing test ends with its own message instead of
 * hanging until the suite's timeout. Watches for as long as it lives.
 */
class ModalWatchdog
{
public:
    explicit ModalWatchdog(std::function<void(QWidget*)> act, int deadlineMs = 30000)
        : m_act(std::move(act))
        , m_deadlineMs(deadlineMs)
    {
        m_clock.start();
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { check(); });
        m_poll.start();
    }

    bool gaveUp() const { return m_gaveUp; }

private:
    void check()
    {
        if (m_acting)
            return; // the action is running a nested event loop
        if (!m_acted) {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                m_acted = true;
                m_actedOn = modal;
                m_acting = true;
                m_act(modal);
                m_acting = false;
                return;
            }
        } else if (!m_actedOn || !m_actedOn->isVisible()) {
            m_poll.stop();
            return;
        }
        if (m_clock.elapsed() > m_deadlineMs) {
            m_gaveUp = true;
            m_poll.stop();
            if (m_actedOn)
                m_actedOn->close();
        }
    }

    std::function<void(QWidget*)> m_act;
    int m_deadlineMs;
    QElapsedTimer m_clock;
    QTimer m_poll;
    QPointer<QWidget> m_actedOn;
    bool m_acted = false;
    bool m_acting = false;
    bool m_gaveUp = false;
};

} // namespace testsupport
