#include "app/EditBoxes.h"

#include <limits>

#include <QScrollBar>
#include <QTextCursor>

#include "app/GbkCodec.h"

namespace app {

namespace {

QString fromCrlf(const Text& text)
{
    QString s = gbkToQString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

} // namespace

LineEditBox::LineEditBox(QWidget* parent)
    : QLineEdit(parent)
{
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::textEdited, this, &LineEditBox::contentChanged);
}

Text LineEditBox::content() const
{
    return qStringToGbk(text());
}

void LineEditBox::setContent(const Text& text)
{
    setText(gbkToQString(text));
    emit contentChanged();
}

void LineEditBox::append(const Text& text)
{
    // insert() would count as typing (textEdited); a program write raises exactly one change.
    setText(this->text() + gbkToQString(text));
    end(false);
    emit contentChanged();
}

TextEditBox::TextEditBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_systemWrite)
            emit contentChanged();
    });
}

Text TextEditBox::content() const
{
    QString s = toPlainText();
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return qStringToGbk(s);
}

void TextEditBox::setContent(const Text& text)
{
    m_systemWrite = true;
    setPlainText(fromCrlf(text));
    m_systemWrite = false;
    emit contentChanged();
}

void TextEditBox::append(const Text& text)
{
    m_systemWrite = true;
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    ensureCursorVisible();
    cursor.insertText(fromCrlf(text));
    setTextCursor(cursor);
    m_systemWrite = false;
    emit contentChanged();
}

} // namespace app
