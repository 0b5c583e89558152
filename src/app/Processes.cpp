#include "app/Processes.h"

#include <QProcess>
#include <QStringList>

#include "app/GbkCodec.h"
#include "app/Logging.h"

namespace app {

std::vector<std::string> parseCommandLine(const Text& commandLine)
{
    std::vector<Text> parts;
    size_t i = 0;
    const size_t n = commandLine.size();
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };

    // The program: up to the closing quote when quoted, else up to the first blank; no escapes.
    Text program;
    if (i < n && commandLine[i] == '"') {
        ++i;
        while (i < n && commandLine[i] != '"')
            program.push_back(commandLine[i++]);
        if (i < n)
            ++i;
    } else {
        while (i < n && !isBlank(commandLine[i]))
            program.push_back(commandLine[i++]);
    }
    if (program.empty())
        return {};
    parts.push_back(program);

    // The arguments, by the C runtime's rules: 2n backslashes before a quote give n and the quote
    // toggles quoting; 2n+1 give n and a literal quote; "" inside quotes is a literal quote.
    while (true) {
        while (i < n && isBlank(commandLine[i]))
            ++i;
        if (i >= n)
            break;
        Text argument;
        bool quoted = false;
        while (i < n && (quoted || !isBlank(commandLine[i]))) {
            size_t backslashes = 0;
            while (i < n && commandLine[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < n && commandLine[i] == '"') {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument.push_back('"');
                    ++i;
                } else if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
                    argument.push_back('"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument.append(backslashes, '\\');
                if (i < n && (quoted || !isBlank(commandLine[i])))
                    argument.push_back(commandLine[i++]);
            }
        }
        parts.push_back(argument);
    }

    std::vector<std::string> utf8;
    utf8.reserve(parts.size());
    for (const Text& part : parts)
        utf8.push_back(gbkToUtf8(part));
    return utf8;
}

bool runProgram(const Text& commandLine, bool wait, std::int32_t /*showMode*/)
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
