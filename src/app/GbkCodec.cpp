#include "app/GbkCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace app {

namespace {

// Opening the code page's converter costs far more than converting a label or a list item, and
// every text shown passes through here: each thread keeps one converter of each direction, reset
// before each text so that nothing carries over. Stateless: a lead byte left at the end is reported
// as U+FFFD instead of being kept for a next chunk that never comes.
QStringDecoder& gbkDecoder()
{
    thread_local QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    decoder.resetState();
    return decoder;
}

QStringEncoder& gbkEncoder()
{
    thread_local QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    encoder.resetState();
    return encoder;
}

} // namespace

QString gbkToQString(const Text& gbk)
{
    QStringDecoder& decoder = gbkDecoder();
    if (!decoder.isValid())
        return QString::fromLatin1(gbk.data(), qsizetype(gbk.size()));
    // The decoder swallows a lead byte left at the very end; show it as a replacement character.
    bool danglingLead = false;
    for (size_t i = 0; i < gbk.size();) {
        const bool lead =
            static_cast<unsigned char>(gbk[i]) >= 0x81 && static_cast<unsigned char>(gbk[i]) <= 0xFE;
        danglingLead = lead && i + 1 == gbk.size();
        i += lead ? 2 : 1;
    }
    QString text = decoder.decode(QByteArrayView(gbk.data(), qsizetype(gbk.size() - (danglingLead ? 1 : 0))));
    if (danglingLead)
        text.append(QChar(QChar::ReplacementCharacter));
    return text;
}

Text qStringToGbk(const QString& text)
{
    QStringEncoder& encoder = gbkEncoder();
    if (!encoder.isValid())
        return text.toLatin1().toStdString();
    QByteArray bytes = encoder.encode(text);
    return Text(bytes.constData(), size_t(bytes.size()));
}

std::string gbkToUtf8(const Text& gbk)
{
    return gbkToQString(gbk).toStdString();
}

Text utf8ToGbk(const std::string& utf8)
{
    return qStringToGbk(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

} // namespace app
