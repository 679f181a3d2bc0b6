#include "OptionsParser.h"

#include "CommandError.h"
#include "ShowOptions.h"

#include <DotTicker/DotTickerVersion.h>

#include <QCoreApplication>

TOptionsParser::TOptionsParser(const QString& Description, const TShowSettings& Defaults)
{
    FParser.setApplicationDescription(Description);
    FParser.addHelpOption();
    FParser.addVersionOption();
    TShowOptions::Add(FParser, Defaults);
}

bool TOptionsParser::ReadArguments(const QStringList& Arguments)
{
    if (!FParser.parse(Arguments))
        throw TCommandError(FParser.errorText());
    if (HelpRequested() || VersionRequested() || FontListRequested())
        return false;
    if (!FParser.positionalArguments().isEmpty())
        throw TCommandError(QStringLiteral("unexpected argument '%1'").arg(FParser.positionalArguments().first()));
    return true;
}

bool TOptionsParser::HelpRequested() const
{
    return FParser.isSet(QStringLiteral("help"));
}

bool TOptionsParser::VersionRequested() const
{
    return FParser.isSet(QStringLiteral("version"));
}

bool TOptionsParser::FontListRequested() const
{
    return TShowOptions::FontListRequested(FParser);
}

QString TOptionsParser::WordsRequested() const
{
    if (HelpRequested())
        return FParser.helpText();
    if (VersionRequested())
        return QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(), QStringLiteral(DOTTICKER_VERSION_STRING));
    return TShowOptions::FontList();
}
