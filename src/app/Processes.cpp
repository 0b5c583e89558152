#include "app/Processes.h"

#include <string_view>

#include <QProcess>
#include <QStringList>

#include "app/GbkCodec.h"
#include "app/Logging.h"

namespace app {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The splitting walks the GBK bytes: every byte that means something to it is ASCII, and a GBK
// trail byte is never a quote or a blank.

// The program: up to the closing quote when quoted, else up to the first blank; no escapes.
std::string readProgram(std::string_view line, size_t& i)
{
    std::string program;
    const size_t n = line.size();
    if (i < n && line[i] == '"') {
        ++i;
        while (i < n && line[i] != '"')
            program.push_back(line[i++]);
        if (i < n)
            ++i;
    } else {
        while (i < n && !isBlank(line[i]))
            program.push_back(line[i++]);
    }
    return program;
}

// A run of backslashes and what follows it, by the C runtime's rules: 2n backslashes before a quote
// give n and the quote toggles quoting; 2n+1 give n and a literal quote; "" inside quotes is a
// literal quote. Backslashes before anything else are literal.
void readEscapedRun(std::string_view line, size_t& i, std::string& argument, bool& quoted)
{
    const size_t n = line.size();
    size_t backslashes = 0;
    while (i < n && line[i] == '\\') {
        ++backslashes;
        ++i;
    }
    if (i >= n || line[i] != '"') {
        argument.append(backslashes, '\\');
        if (i < n && (quoted || !isBlank(line[i])))
            argument.push_back(line[i++]);
        return;
    }
    argument.append(backslashes / 2, '\\');
    if (backslashes % 2 == 1) {
        argument.push_back('"');
        ++i;
    } else if (quoted && i + 1 < n && line[i + 1] == '"') {
        argument.push_back('"');
        i += 2;
    } else {
        quoted = !quoted;
        ++i;
    }
}

std::string readArgument(std::string_view line, size_t& i)
{
    std::string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || !isBlank(line[i])))
        readEscapedRun(line, i, argument, quoted);
    return argument;
}

} // namespace

std::vector<std::string> parseCommandLine(const GbkText& gbkCommandLine)
{
    const std::string_view commandLine = gbkCommandLine.bytes();
    const auto utf8 = [](std::string gbkPart) { return toUtf8(GbkText::fromBytes(std::move(gbkPart))); };
    size_t i = 0;
    std::string program = readProgram(commandLine, i);
    if (program.empty())
        return {};
    std::vector<std::string> parts{utf8(std::move(program))};
    while (true) {
        while (i < commandLine.size() && isBlank(commandLine[i]))
            ++i;
        if (i >= commandLine.size())
            break;
        parts.push_back(utf8(readArgument(commandLine, i)));
    }
    return parts;
}

bool runProgram(const GbkText& commandLine, bool wait, std::int32_t /*showMode*/)
{
    const std::vector<std::string> parts = parseCommandLine(commandLine);
    if (parts.empty())
        return false;
    const QString program = QString::fromStdString(parts.front());
    QStringList arguments;
    for (size_t i = 1; i < parts.size(); ++i)
        arguments << QString::fromStdString(parts[i]);

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    const auto notStarted = [&] {
        qCDebug(lcApp).noquote() << "could not start" << program << "-" << process.errorString();
        return false;
    };
    if (!wait)
        return process.startDetached() || notStarted();

    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1))
        return notStarted();
    process.waitForFinished(-1);
    return true;
}

} // namespace app
