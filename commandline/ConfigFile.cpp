#include "ConfigFile.h"

#include "CommandError.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Far more than any sign's options; a file this large is a mistake.
constexpr qint64 LargestFile = 1024 * 1024;

struct TEntry
{
    int Line = 0;
    QString Key;
    QString Value;
};

QByteArray ReadFile(const QString& Path)
{
    // A FIFO or a device would be waited on, or read without end.
    const QFileInfo info(Path);
    if (info.exists() && !info.isFile())
        throw TCommandError(QStringLiteral("--config: '%1' is not a regular file").arg(Path));
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        throw TCommandError(QStringLiteral("--config: cannot read '%1': %2").arg(Path, file.errorString()));
    const QByteArray data = file.read(LargestFile + 1);
    if (data.size() > LargestFile)
        throw TCommandError(QStringLiteral("--config: '%1' is larger than 1 MiB").arg(Path));
    return data;
}

QList<TEntry> Entries(const QString& Path)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(ReadFile(Path));
    if (decoder.hasError())
        throw TCommandError(QStringLiteral("--config: '%1' is not UTF-8 text").arg(Path));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QList<TEntry> entries;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString line = lines[index].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int number = int(index + 1);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals).trimmed();
        if (equals < 0 || key.isEmpty())
            throw TCommandError(QStringLiteral("%1:%2: expected key = value").arg(Path).arg(number));
        entries.append({number, key, line.mid(equals + 1).trimmed()});
    }
    return entries;
}

enum class TKind { Unknown, Switch, Valued };

// What Key names among Parser's options, found out by parsing it alone: the
// parser is the one list of the options, whoever added them.
TKind Kind(QCommandLineParser& Parser, const QString& Program, const QString& Key)
{
    // One letter would be a short name, and --config names this file.
    if (Key.size() < 2 || Key.startsWith(QLatin1Char('-')) || Key == QLatin1String("config"))
        return TKind::Unknown;
    const bool parsed = Parser.parse({Program, QStringLiteral("--") + Key});
    if (!Parser.unknownOptionNames().isEmpty())
        return TKind::Unknown;
    return parsed ? TKind::Switch : TKind::Valued;
}

} // namespace

QCommandLineOption TConfigFile::Option()
{
    return {QStringLiteral("config"),
            QStringLiteral("Reads options from a file, one `key = value` a line (see the service guide); "
                           "the command line's options win."),
            QStringLiteral("file")};
}

TConfigFile::TConfig TConfigFile::Read(QCommandLineParser& Parser, const QStringList& Arguments,
                                       const QProcessEnvironment& Environment, const QHash<QString, QString>& Secrets)
{
    TConfig config{Arguments, Environment, {}};
    if (Arguments.isEmpty() || !Parser.parse(Arguments) || !Parser.isSet(QStringLiteral("config")))
        return config;
    const QString path = Parser.value(QStringLiteral("config"));
    const QList<TEntry> entries = Entries(path);

    QList<TKind> kinds;
    for (const TEntry& entry : entries) {
        const TKind kind = Secrets.contains(entry.Key) ? TKind::Valued : Kind(Parser, Arguments.constFirst(), entry.Key);
        if (kind == TKind::Unknown)
            throw TCommandError(QStringLiteral("%1:%2: unknown key '%3'").arg(path).arg(entry.Line).arg(entry.Key));
        if (kind == TKind::Switch && entry.Value != QLatin1String("true") && entry.Value != QLatin1String("false"))
            throw TCommandError(QStringLiteral("%1:%2: %3 is a switch: expected true or false")
                                    .arg(path).arg(entry.Line).arg(entry.Key));
        kinds.append(kind);
    }

    Parser.parse(Arguments);
    QStringList fileArguments;
    bool holdsSecret = false;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const TEntry& entry = entries[index];
        if (Secrets.contains(entry.Key)) {
            holdsSecret = true;
            // The environment is the command line's kind: what it gives wins.
            if (!Environment.contains(Secrets.value(entry.Key)))
                config.Environment.insert(Secrets.value(entry.Key), entry.Value);
            continue;
        }
        const bool isSwitch = kinds[index] == TKind::Switch;
        if (Parser.isSet(entry.Key) || (isSwitch && entry.Value == QLatin1String("false")))
            continue;
        fileArguments.append(isSwitch ? QStringLiteral("--") + entry.Key : QStringLiteral("--%1=%2").arg(entry.Key, entry.Value));
    }
    config.Arguments = QStringList{Arguments.constFirst()} + fileArguments + Arguments.mid(1);

    if (holdsSecret && (QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther)))
        config.Warnings.append(QStringLiteral("%1 holds a password and others may read it: chmod 600 it").arg(path));
    return config;
}
