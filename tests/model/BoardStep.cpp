#include "BoardStep.h"

#include <DotTicker/Color.h>

#include <array>
#include <cstdio>
#include <random>

namespace {

// A line as C++ source would spell it, so that a printed sequence can be pasted
// into a test: control characters, lone surrogates and the like as \u escapes.
std::string Quote(const QString& text)
{
    std::string quoted = "\"";
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pair) {
            quoted += QString(text.mid(i, 2)).toStdString();
            ++i;
        } else if (c.unicode() < 0x20 || c.isSurrogate() || c == u'"' || c == u'\\' || !c.isPrint()) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", c.unicode());
            quoted += escape;
        } else {
            quoted += QString(c).toStdString();
        }
    }
    return quoted + "\"";
}

// A long line that repeats one piece is written as the piece and a count.
std::string QuoteLine(const QString& text)
{
    if (text.size() > 40) {
        for (qsizetype period = 1; period <= 10; ++period) {
            const QString piece = text.left(period);
            if (text.size() % period == 0 && piece.repeated(text.size() / period) == text)
                return Quote(piece) + ".repeated(" + std::to_string(text.size() / period) + ")";
        }
    }
    return Quote(text);
}

std::string QuoteList(const QStringList& lines)
{
    std::string list = "{";
    for (qsizetype i = 0; i < lines.size(); ++i)
        list += (i ? ", " : "") + QuoteLine(lines.at(i));
    return list + "}";
}

std::string Hex(int64_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "$%06llX", static_cast<unsigned long long>(value));
    return text;
}

// Pieces that lines are made of: plain and Japanese text, characters the
// board's font lacks (they come from fallback faces or not at all), characters
// without width, control characters and a lone surrogate.
const std::array<QString, 18> Pieces = {
    QStringLiteral("A"),
    QStringLiteral("Hello"),
    QStringLiteral(" "),
    QStringLiteral("LED 123"),
    QStringLiteral("電光掲示板"),
    QStringLiteral("表示行位置= 0"),
    QStringLiteral("ﾃﾞﾝｺｳ"),
    QStringLiteral("!"),
    QString::fromUtf8("\xF0\x9F\x98\x80"),        // an emoji
    QString::fromUtf8("\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7"),  // Devanagari conjunct
    QString::fromUtf8("\xE1\x9A\xA0\xE1\x9B\x87"),  // runes
    QString::fromUtf8("e\xCC\x81"),                // e and a combining accent
    QString::fromUtf8("\xE2\x80\x8B"),             // zero-width space
    QStringLiteral("\t"),
    QString(QChar(0xD800)),                        // a lone surrogate
    QString(QChar(0x0000)),
    QString::fromUtf8("\xEF\xBF\xBF"),             // a noncharacter
    QStringLiteral("|||||"),
};

// Pieces of long lines.
const std::array<QString, 4> LongPieces = {
    QStringLiteral("WIDE "),
    QStringLiteral("電光掲示板"),
    QStringLiteral("ﾃﾞﾝｺｳ"),
    QString::fromUtf8("\xF0\x9F\x98\x80"),
};

class TGenerator
{
public:
    explicit TGenerator(uint32_t seed)
        : FRandom(seed)
    {
    }

    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }
    bool Chance(int percent) { return Between(1, 100) <= percent; }

    template <typename T, size_t N>
    T OneOf(const std::array<T, N>& values) { return values[Between(0, N - 1)]; }

    QString Line()
    {
        if (Chance(15))
            return QString();
        if (Chance(6)) {
            // Often wider than the board's glyph window of 4096 columns, yet
            // under a thousand characters: the board measures longer lines in
            // pieces, whose rounded widths may add up to a pixel more or less
            // than the whole line's, which the model measures.
            const QString piece = OneOf(LongPieces);
            return piece.repeated(Between(200, 1000) / piece.size());
        }
        QString line;
        for (int piece = Between(1, 3); piece > 0; --piece)
            line += OneOf(Pieces);
        return line;
    }

    QStringList Lines(int most)
    {
        QStringList lines;
        for (int count = Between(0, most); count > 0; --count)
            lines.append(Line());
        return lines;
    }

    TBoardEvent Event() { return static_cast<TBoardEvent>(Between(0, BoardEventCount - 1)); }

    // An action that a handler may also do; ticks come only from the timer.
    TAction Action()
    {
        TAction action;
        action.Kind = Kind();
        switch (action.Kind) {
        case TActionKind::Resize:
            action.Value = Chance(50) ? OneOf(std::array{0, 1, 2, 3, 4, 5, 7, 30, 31, 32, 300, 301, 369, 370})
                                      : Between(3, 900);
            action.Height = Chance(50) ? OneOf(std::array{0, 1, 33, 34, 72}) : Between(1, 150);
            break;
        case TActionKind::SetLightColor:
        case TActionKind::SetDarkColor:
        case TActionKind::SetBackColor:
            action.Value = OneOf(std::array{clBlack, clMaroon, clRed, clLime, clTeal, clWhite, clYellow, clBlue});
            break;
        case TActionKind::SetShowIndex:
            action.Value = Between(-2, 6);
            break;
        case TActionKind::SetShowInterval:
            action.Value = OneOf(std::array<int64_t, 6>{0, 1, 50, 100, 250, 0xFFFFFFFF});
            break;
        case TActionKind::SetShowFontH:
            action.Value = OneOf(std::array{-5, 0, 1, 2, 5, 11, 16, 24, 40});
            break;
        case TActionKind::SetShowLoop:
            action.Value = Chance(50);
            break;
        case TActionKind::SetShowStrings:
        case TActionKind::AssignLines:
            action.Lines = Lines(5);
            break;
        case TActionKind::AddLine:
            action.Lines = {Line()};
            break;
        case TActionKind::InsertLine:
            action.Value = Between(-1, 5);
            action.Lines = {Line()};
            break;
        case TActionKind::DeleteLine:
            action.Value = Between(-1, 5);
            break;
        case TActionKind::AssignHandler:
        case TActionKind::UnassignHandler:
            action.Event = Event();
            break;
        default:
            break;
        }
        return action;
    }

    TActionKind Kind()
    {
        // How often each action comes, relative to the others.
        static constexpr std::array<std::pair<TActionKind, int>, 24> weights = {{
            {TActionKind::ShowStart, 14},
            {TActionKind::ShowStop, 8},
            {TActionKind::ShowEnd, 8},
            {TActionKind::ShowClear, 3},
            {TActionKind::Paint, 4},
            {TActionKind::FontChange, 1},
            {TActionKind::Resize, 5},
            {TActionKind::SetLightColor, 3},
            {TActionKind::SetDarkColor, 2},
            {TActionKind::SetBackColor, 2},
            {TActionKind::SetShowIndex, 5},
            {TActionKind::SetShowInterval, 3},
            {TActionKind::SetShowFontH, 5},
            {TActionKind::SetShowLoop, 7},
            {TActionKind::SetShowStrings, 7},
            {TActionKind::SetOwnStrings, 1},
            {TActionKind::AddLine, 5},
            {TActionKind::InsertLine, 3},
            {TActionKind::DeleteLine, 5},
            {TActionKind::ClearLines, 2},
            {TActionKind::AssignLines, 3},
            {TActionKind::AssignOwnLines, 1},
            {TActionKind::AssignHandler, 3},
            {TActionKind::UnassignHandler, 3},
        }};
        int total = 0;
        for (const auto& weight : weights)
            total += weight.second;
        int roll = Between(1, total);
        for (const auto& [kind, weight] : weights) {
            if (roll <= weight)
                return kind;
            roll -= weight;
        }
        return TActionKind::ShowStart;
    }

    TStep Step()
    {
        TStep step;
        const int roll = Between(1, 100);
        if (roll <= 40) {
            step.Action.Kind = TActionKind::Tick;
            // Now and then enough ticks to scroll a line wider than the glyph picture may be.
            step.Action.Value = Chance(4) ? Between(4000, 9000) : OneOf(std::array{1, 1, 1, 2, 3, 5, 10, 30, 100, 300});
        } else if (roll <= 55) {
            step.Armed = true;
            step.ArmedOn = Event();
            step.Action = Action();
        } else {
            step.Action = Action();
        }
        return step;
    }

private:
    std::mt19937 FRandom;
};

} // namespace

std::string Describe(TBoardEvent Event)
{
    switch (Event) {
    case TBoardEvent::LineNext: return "OnLineNext";
    case TBoardEvent::LineEof: return "OnLineEof";
    case TBoardEvent::ShowActive: return "OnShowActive";
    }
    return "?";
}

std::string Describe(const TAction& Action)
{
    const std::string value = std::to_string(Action.Value);
    switch (Action.Kind) {
    case TActionKind::ShowStart: return "ShowStart()";
    case TActionKind::ShowStop: return "ShowStop()";
    case TActionKind::ShowEnd: return "ShowEnd()";
    case TActionKind::ShowClear: return "ShowClear()";
    case TActionKind::Tick: return "tick × " + value;
    case TActionKind::Paint: return "repaint()";
    case TActionKind::FontChange: return "emit qGuiApp->fontDatabaseChanged()";
    case TActionKind::Resize: return "resize(" + value + ", " + std::to_string(Action.Height) + ")";
    case TActionKind::SetLightColor: return "SetLightColor(" + Hex(Action.Value) + ")";
    case TActionKind::SetDarkColor: return "SetDarkColor(" + Hex(Action.Value) + ")";
    case TActionKind::SetBackColor: return "SetBackColor(" + Hex(Action.Value) + ")";
    case TActionKind::SetShowIndex: return "SetShowIndex(" + value + ")";
    case TActionKind::SetShowInterval: return "SetShowInterval(" + value + ")";
    case TActionKind::SetShowFontH: return "SetShowFontH(" + value + ")";
    case TActionKind::SetShowLoop: return Action.Value ? "SetShowLoop(true)" : "SetShowLoop(false)";
    case TActionKind::SetShowStrings: return "SetShowStrings(" + QuoteList(Action.Lines) + ")";
    case TActionKind::SetOwnStrings: return "SetShowStrings(ShowStrings())";
    case TActionKind::AddLine: return "ShowStrings().Add(" + QuoteLine(Action.Lines.value(0)) + ")";
    case TActionKind::InsertLine:
        return "ShowStrings().Insert(" + value + ", " + QuoteLine(Action.Lines.value(0)) + ")";
    case TActionKind::DeleteLine: return "ShowStrings().Delete(" + value + ")";
    case TActionKind::ClearLines: return "ShowStrings().Clear()";
    case TActionKind::AssignLines: return "ShowStrings().Assign(" + QuoteList(Action.Lines) + ")";
    case TActionKind::AssignOwnLines: return "ShowStrings().Assign(ShowStrings())";
    case TActionKind::AssignHandler: return "bind " + Describe(Action.Event);
    case TActionKind::UnassignHandler: return "unbind " + Describe(Action.Event);
    }
    return "?";
}

std::string Describe(const TStep& Step)
{
    if (Step.Armed)
        return "next " + Describe(Step.ArmedOn) + " handler does " + Describe(Step.Action);
    return Describe(Step.Action);
}

std::string EventRecord(TBoardEvent Event, int Argument, int ShowIndex, bool ShowActive)
{
    std::string record = Describe(Event);
    if (Event == TBoardEvent::LineNext)
        record += "(" + std::to_string(Argument) + ")";
    else if (Event == TBoardEvent::ShowActive)
        record += Argument ? "(true)" : "(false)";
    return record + " [ShowIndex " + std::to_string(ShowIndex) + (ShowActive ? ", active]" : ", stopped]");
}

std::vector<TStep> RandomSteps(uint32_t Seed)
{
    TGenerator generator(Seed);
    std::vector<TStep> steps;
    // Most sequences begin with some lines to show.
    if (generator.Chance(85)) {
        TStep lines;
        lines.Action.Kind = TActionKind::SetShowStrings;
        lines.Action.Lines = generator.Lines(4);
        steps.push_back(lines);
    }
    for (int count = generator.Between(5, 60); count > 0; --count)
        steps.push_back(generator.Step());
    return steps;
}
