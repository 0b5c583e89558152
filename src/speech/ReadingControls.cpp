#include "speech/ReadingControls.h"

#include <QComboBox>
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

void ReadingControls::fillVoiceList()
{
    QComboBox* list = m_widgets.voiceList;
    if (list && m_voice && m_voice->isAvailable() == 1) {
        QStringList voices;
        for (const app::GbkText& description : m_voice->listVoices())
            voices.append(app::toQString(description));
        list->addItems(voices); // in one change: the pop-up lays its items out once
    }
    if (list)
        list->setCurrentIndex(app::comboItemCount(list) > 0 ? 0 : -1);
    if (m_voice)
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
