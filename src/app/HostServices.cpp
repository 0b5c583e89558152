#include "app/HostServices.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

#include "app/EditBoxes.h"
#include "app/Logging.h"
#include "app/Processes.h"
#include "app/SessionEnd.h"

namespace app {

namespace {

/**
 * On X11, Qt claims a selection with the time of the last event it saw. A program that copied after
 * that (the user, in another window, while ours was hidden) holds the selection from a later time,
 * and the server ignores our claim. Move Qt's time to the server's current time before claiming.
 */
void useCurrentX11Time()
{
    if (!qGuiApp || !qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!native || !screen)
        return;
    const auto now = quint32(quintptr(native->nativeResourceForScreen("gettimestamp", screen)));
    using SetTime = void (*)(QScreen*, quint32);
    // The platform hands its functions out under a generic type; this one takes the new time.
    const auto setTime = reinterpret_cast<SetTime>(
        reinterpret_cast<void (*)()>(native->nativeResourceFunctionForScreen("setapptime")));
    if (now != 0 && setTime)
        setTime(screen, now);
}

} // namespace

bool HostServices::setClipboardText(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    useCurrentX11Time();
    auto* data = new QMimeData;
    data->setText(text);
    clipboard->setMimeData(data, QClipboard::Clipboard);
    // Qt has claimed the selection and asked the server who holds it before returning, so a paste
    // keystroke sent after this finds our text. Our data comes back only when the claim stood.
    return clipboard->mimeData(QClipboard::Clipboard) == data;
}

void HostServices::clearClipboard()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(new QMimeData, QClipboard::Clipboard);
}

std::int32_t HostServices::messageBox(const QString& content, MessageBoxStyle style, const QString& title)
{
    if (sessionEnding()) { // nobody is left to answer, and the box would hold up the end
        qCInfo(lcApp) << "message not shown, the session is ending:" << content;
        return kOk;
    }
    QMessageBox box(nullptr);
    box.setWindowTitle(title.isEmpty() ? QStringLiteral("信息：") : title);
    // Texts come from files and the recognizer: one that looks like markup is still shown as written.
    box.setTextFormat(Qt::PlainText);
    box.setText(content);
    box.setIcon(style == kStyleInformation ? QMessageBox::Information
                : style == kStyleWarning   ? QMessageBox::Warning
                                           : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return kOk;
}

bool HostServices::runProgram(const GbkText& commandLine, bool wait, std::int32_t showMode)
{
    return app::runProgram(commandLine, wait, showMode);
}

HostServices& hostServices()
{
    static HostServices real;
    return real;
}

void closeWindow(QWidget* window)
{
    if (!window)
        return;
    window->setProperty("marqethClosing", true);
    // deleteLater waits for the event loop the request came from, so a message box the handler
    // shows afterwards runs its own loop without destroying the window underneath it.
    window->deleteLater();
}

void repaintNow(QWidget* control)
{
    if (control)
        control->repaint();
}

std::int32_t comboItemCount(const QComboBox* box)
{
    return box ? box->count() : 0;
}

QString comboItemText(const QComboBox* box, std::int32_t index)
{
    if (!box || index < 0 || index >= box->count())
        return {};
    return box->itemText(index);
}

void editAppend(LineEditBox* box, const QString& text)
{
    if (box)
        box->append(text);
}

void editAppend(TextEditBox* box, const QString& text)
{
    if (box)
        box->append(text);
}

} // namespace app
