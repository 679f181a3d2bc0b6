/*
 * Reads and writes the brace markup of an item's runs. parse() runs a Reader over the markup once,
 * left to right. Plain characters and doubled braces collect as pending text, while colour, font
 * and reset tags change the look that later runs take. Field tags close the pending text and add a
 * field run. Any error throws a MarkupError from inside the Reader, which parse() catches and
 * turns into an empty result plus the message; write() goes the other way.
 */
#include "SceneMarkup.h"

#include <QDateTime>
#include <cctype>

namespace DotTicker::SceneMarkup {

namespace {

const QString DefaultTimeFormat = QStringLiteral("HH:mm");
const QString DefaultDateFormat = QStringLiteral("yyyy-MM-dd");

struct MarkupError
{
    QString message;
};

// True only for '#' followed by exactly six ASCII hex digits; the 0x7F test keeps wider UTF-16
// units away from isxdigit, which accepts only unsigned-char values.
bool IsHexColor(const QString& text)
{
    if (text.size() != 7 || text[0] != QLatin1Char('#'))
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i].unicode() > 0x7F || !isxdigit(text[i].unicode()))
            return false;
    }
    return true;
}

class Reader
{
public:
    explicit Reader(const QString& markup) : m_markup(markup) {}

    QList<SceneRun> read()
    {
        for (qsizetype at = 0; at < m_markup.size();) {
            const QChar c = m_markup[at];
            // {{ is tested before a lone {, so a doubled brace is always text and never opens a
            // tag.
            if (c == QLatin1Char('{') && at + 1 < m_markup.size() && m_markup[at + 1] == QLatin1Char('{')) {
                m_text += QLatin1Char('{');
                at += 2;
            } else if (c == QLatin1Char('}')) {
                // readTag consumes the } that closes a tag, so a } seen here closes nothing and
                // must be doubled.
                if (at + 1 >= m_markup.size() || m_markup[at + 1] != QLatin1Char('}'))
                    fail(at, QStringLiteral("a lone }: write }} for a brace"));
                m_text += QLatin1Char('}');
                at += 2;
            } else if (c == QLatin1Char('{')) {
                at = readTag(at);
            } else {
                m_text += c;
                ++at;
            }
        }
        endText();
        return m_runs;
    }

private:
    [[noreturn]] void fail(qsizetype at, const QString& message)
    {
        // Positions are reported 1-based: a fault at index 6 reads "at character 7".
        throw MarkupError{QStringLiteral("at character %1: %2").arg(at + 1).arg(message)};
    }

    // Reads the tag that opens at \a at; returns where the markup goes on.
    qsizetype readTag(qsizetype at)
    {
        // The tag ends at the first } after it, so an argument can never hold a }; a { before that
        // point is refused just below.
        const qsizetype close = m_markup.indexOf(QLatin1Char('}'), at + 1);
        if (close < 0)
            fail(at, QStringLiteral("a { that is never closed: write {{ for a brace"));
        const QString tag = m_markup.mid(at + 1, close - at - 1);
        if (tag.contains(QLatin1Char('{')))
            fail(at, QStringLiteral("a { inside a field"));
        const qsizetype colon = tag.indexOf(QLatin1Char(':'));
        const QString name = colon < 0 ? tag : tag.left(colon);
        const QString argument = colon < 0 ? QString() : tag.mid(colon + 1);
        const bool hasArgument = colon >= 0;

        if (tag == QLatin1String("/")) {
            endText();
            m_color.reset();
            m_font.clear();
        } else if (name.startsWith(QLatin1Char('#'))) {
            if (hasArgument || !IsHexColor(name))
                fail(at, QStringLiteral("a colour is #RRGGBB, not \"%1\"").arg(tag));
            endText();
            // The six digits fill the low 24 bits, and the OR makes the colour opaque: #00FF00
            // becomes 0xFF00FF00.
            m_color = 0xFF000000 | name.mid(1).toUInt(nullptr, 16);
        } else if (name == QLatin1String("font")) {
            if (argument.trimmed().isEmpty())
                fail(at, QStringLiteral("{font:…} needs a font's name"));
            endText();
            m_font = argument;
        } else if (name == QLatin1String("time")) {
            addField(SceneRun::Kind::Time, hasArgument ? argument : DefaultTimeFormat, at);
        } else if (name == QLatin1String("date")) {
            addField(SceneRun::Kind::Date, hasArgument ? argument : DefaultDateFormat, at);
        } else if (name == QLatin1String("minutes")) {
            const QDateTime until = QDateTime::fromString(argument, Qt::ISODateWithMs);
            // A time without Z or an offset parses as local time and is refused, as is one that
            // does not parse at all.
            if (!until.isValid() || until.timeSpec() == Qt::LocalTime)
                fail(at, QStringLiteral("{minutes:…} needs a time with its zone, as 2026-12-14T10:42:00+09:00"));
            addField(SceneRun::Kind::Minutes, argument, at);
        } else if (name == QLatin1String("topic")) {
            if (argument.isEmpty() || argument.contains(QLatin1Char('+')) || argument.contains(QLatin1Char('#')))
                fail(at, QStringLiteral("{topic:…} needs a topic's name, without wildcards"));
            addField(SceneRun::Kind::Topic, argument, at);
        } else {
            fail(at, QStringLiteral("unknown field \"%1\"").arg(name));
        }
        return close + 1;
    }

    void addField(SceneRun::Kind kind, const QString& argument, qsizetype at)
    {
        // {time:} with an empty argument fails here, while {time} alone gets the default format.
        if (argument.isEmpty())
            fail(at, QStringLiteral("an empty format"));
        endText();
        m_runs.append(SceneRun{kind, argument, m_color, m_font});
    }

    // The text read since the last tag becomes a run, or joins the run before
    // it when that is text drawn alike.
    void endText()
    {
        if (m_text.isEmpty())
            return;
        // Text of the same colour and font as the run before it is merged into that run:
        // "{#FF0000}x{#FF0000}y" gives the single run "xy".
        if (!m_runs.isEmpty()) {
            SceneRun& last = m_runs.last();
            if (last.kind == SceneRun::Kind::Text && last.litColor == m_color && last.font == m_font) {
                last.text += m_text;
                m_text.clear();
                return;
            }
        }
        m_runs.append(SceneRun{SceneRun::Kind::Text, m_text, m_color, m_font});
        m_text.clear();
    }

    const QString& m_markup;
    QList<SceneRun> m_runs;
    QString m_text;
    std::optional<QRgb> m_color;
    QString m_font;
};

QString Escaped(QString text)
{
    text.replace(QLatin1Char('{'), QLatin1String("{{"));
    text.replace(QLatin1Char('}'), QLatin1String("}}"));
    return text;
}

QString FieldName(SceneRun::Kind kind)
{
    switch (kind) {
    case SceneRun::Kind::Time:
        return QStringLiteral("time");
    case SceneRun::Kind::Date:
        return QStringLiteral("date");
    case SceneRun::Kind::Minutes:
        return QStringLiteral("minutes");
    case SceneRun::Kind::Topic:
        return QStringLiteral("topic");
    case SceneRun::Kind::Text:
        break;
    }
    return QString();
}

} // namespace

std::optional<QList<SceneRun>> parse(const QString& markup, QString* errorString)
{
    try {
        // The length is checked before any reading starts, and it is reported through the same
        // path as a markup fault.
        if (markup.size() > LengthLimit)
            throw MarkupError{QStringLiteral("longer than %1 characters").arg(LengthLimit)};
        return Reader(markup).read();
    } catch (const MarkupError& error) {
        if (errorString)
            *errorString = error.message;
        return std::nullopt;
    }
}

QString write(const QList<SceneRun>& runs)
{
    QString markup;
    // The colour and font that the markup written so far draws in.
    SceneRun look;
    for (const SceneRun& run : runs) {
        // A tag can set a colour or a font but cannot remove one. Dropping either therefore needs
        // {/}, which resets both. look is then cleared so that whichever of the two the run keeps
        // is written again.
        if ((!run.litColor && look.litColor) || (run.font.isEmpty() && !look.font.isEmpty())) {
            markup += QLatin1String("{/}");
            look = SceneRun();
        }
        if (run.litColor && run.litColor != look.litColor)
            markup += QStringLiteral("{#%1}").arg(*run.litColor & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
        if (run.font != look.font)
            markup += QStringLiteral("{font:%1}").arg(run.font);
        look = run;
        if (run.kind == SceneRun::Kind::Text)
            markup += Escaped(run.text);
        else
            markup += QStringLiteral("{%1:%2}").arg(FieldName(run.kind), run.text);
    }
    return markup;
}

} // namespace DotTicker::SceneMarkup
