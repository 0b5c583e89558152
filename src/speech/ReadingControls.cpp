#include "speech/ReadingControls.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>

#include "app/EditBoxes.h"
#include "app/GbkCodec.h"
#include "app/HostServices.h"
#include "speech/SpeechVoice.h"

namespace speech {

ReadingControls::ReadingControls(const ReadingWidgets& widgets, SpeechVoice* voice, app::HostServices& host,
                                 QObject* parent)
    : QObject(parent)
    , m_widgets(widgets)
    , m_voice(voice)
    , m_host(host)
{
    // Text typed into the voice list is never used, so it must not become an item either.
    if (m_widgets.voiceList)
        m_widgets.voiceList->setInsertPolicy(QComboBox::NoInsert);
    if (m_widgets.applyVoice)
        connect(m_widgets.applyVoice, &QPushButton::clicked, this, &ReadingControls::applyChosenVoice);
    if (m_widgets.readText)
        connect(m_widgets.readText, &QPushButton::clicked, this, &ReadingControls::readOutput);
    if (m_widgets.stopReading)
        connect(m_widgets.stopReading, &QPushButton::clicked, this, &ReadingControls::stopReading);
    if (m_widgets.output)
        connect(m_widgets.output, &app::LineEditBox::contentChanged, this,
                &ReadingControls::readOutputAfresh);
}

namespace {

QStringList shownTexts(const app::GbkTexts& descriptions)
{
    QStringList texts;
    for (const app::GbkText& description : descriptions)
        texts.append(app::toQString(description));
    return texts;
}

} // namespace

void ReadingControls::fillVoiceList()
{
    if (!m_voice) {
        showVoices({});
        return;
    }
    // The engine (espeak-ng's libraries and data, the sound server's connection) took a good part of
    // the start and of the memory of a program that sits idle: the voices it listed last time are
    // what it lists while its data stays the same, so the window shows those, and the engine is made
    // at the user's first key or click in any window, ahead of anything that could be read aloud.
    // Whatever needs it sooner makes it and waits. Without them the list waits for the engine's.
    const std::optional<app::GbkTexts> remembered = m_voice->rememberedVoices();
    if (!remembered) {
        showVoices(m_voice->isAvailable() == 1 ? shownTexts(m_voice->listVoices()) : QStringList());
        m_voice->selectVoice(selectedVoiceText());
        return;
    }
    showVoices(shownTexts(*remembered));
    m_voice->selectVoice(selectedVoiceText());
    m_voice->whenEngineMade([controls = QPointer<ReadingControls>(this)] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [controls] {
                if (controls)
                    controls->showEngineVoices();
            },
            Qt::QueuedConnection);
    });
    QCoreApplication::instance()->installEventFilter(this);
}

bool ReadingControls::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        // the user's first act in any window: what the user does next may be heard
        QCoreApplication::instance()->removeEventFilter(this);
        m_voice->startEngine();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ReadingControls::showVoices(const QStringList& voices)
{
    m_shownVoices = voices;
    QComboBox* list = m_widgets.voiceList;
    if (!list)
        return;
    list->clear();
    list->addItems(voices); // in one change: the pop-up lays its items out once
    list->setCurrentIndex(app::comboItemCount(list) > 0 ? 0 : -1);
}

void ReadingControls::showEngineVoices()
{
    const QStringList voices =
        m_voice->isAvailable() == 1 ? shownTexts(m_voice->listVoices()) : QStringList();
    if (voices == m_shownVoices)
        return;
    const QString chosen =
        m_shownVoices.value(m_widgets.voiceList ? m_widgets.voiceList->currentIndex() : -1);
    showVoices(voices);
    if (const qsizetype at = voices.indexOf(chosen); at > 0 && m_widgets.voiceList)
        m_widgets.voiceList->setCurrentIndex(int(at));
    m_voice->selectVoice(selectedVoiceText());
}

void ReadingControls::applyChosenVoice()
{
    if (m_voice)
        m_voice->selectVoice(selectedVoiceText());
}

void ReadingControls::readOutput()
{
    if (!m_voice)
        return;
    m_voice->setRate(currentRate());
    m_voice->speak(kSpeakText, outputContent());
}

void ReadingControls::stopReading()
{
    if (m_voice)
        m_voice->stopSpeaking();
}

void ReadingControls::readOutputAfresh()
{
    m_host.clearClipboard();
    if (!m_voice)
        return;
    m_voice->stopSpeaking();
    m_voice->setRate(currentRate());
    m_voice->speak(kSpeakText, outputContent());
}

app::GbkText ReadingControls::selectedVoiceText() const
{
    const QComboBox* list = m_widgets.voiceList;
    // the chosen item's own text: in the editable list, what is typed over it is never a voice
    return list && list->currentIndex() >= 0 ? app::gbkFromQString(list->itemText(list->currentIndex()))
                                             : app::GbkText();
}

std::int32_t ReadingControls::currentRate() const
{
    return m_widgets.rate ? m_widgets.rate->value() : 0;
}

app::GbkText ReadingControls::outputContent() const
{
    return m_widgets.output ? app::gbkFromQString(m_widgets.output->text()) : app::GbkText();
}

} // namespace speech
