#include "SignState.h"

#include "JsonFields.h"

#include <QJsonArray>

namespace {

template <typename T>
void Take(std::optional<T>& Field, const std::optional<T>& Other)
{
    if (Other)
        Field = Other;
}

} // namespace

TSignState TSignState::FromJson(const QByteArray& Payload)
{
    const QJsonObject object = JsonFields::Object(Payload);
    JsonFields::CheckNames(object, {"lines", "text", "litColor", "unlitColor", "gapColor", "interval", "speed", "rows",
                                    "looping", "running", "epoch", "chainOffset", "font", "spacing", "brightness", "night"});
    TSignState state;
    state.Lines = JsonFields::Lines(object);
    state.LitColor = JsonFields::Color(object, "litColor");
    state.UnlitColor = JsonFields::Color(object, "unlitColor");
    state.GapColor = JsonFields::Color(object, "gapColor");
    state.Interval = JsonFields::Interval(object);
    if (const auto rows = JsonFields::Integer(object, "rows", 1, 100))
        state.Rows = static_cast<int>(*rows);
    state.Looping = JsonFields::Boolean(object, "looping");
    state.Running = JsonFields::Boolean(object, "running");
    state.Epoch = JsonFields::Epoch(object);
    if (const auto offset = JsonFields::Integer(object, "chainOffset", 0, 1000000))
        state.ChainOffset = static_cast<int>(*offset);
    state.Font = JsonFields::Font(object);
    if (const auto spacing = JsonFields::Integer(object, "spacing", 0, 1000))
        state.Spacing = static_cast<int>(*spacing);
    if (const auto brightness = JsonFields::Integer(object, "brightness", 0, 100))
        state.Brightness = static_cast<int>(*brightness);
    if (object.contains(QLatin1String("night")))
        state.Night = TNightSchedule::FromJson(object.value(QLatin1String("night")));
    return state;
}

QJsonObject TSignState::ToJson() const
{
    QJsonObject object;
    if (Lines)
        object.insert(QStringLiteral("lines"), QJsonArray::fromStringList(*Lines));
    if (LitColor)
        object.insert(QStringLiteral("litColor"), JsonFields::ColorName(*LitColor));
    if (UnlitColor)
        object.insert(QStringLiteral("unlitColor"), JsonFields::ColorName(*UnlitColor));
    if (GapColor)
        object.insert(QStringLiteral("gapColor"), JsonFields::ColorName(*GapColor));
    if (Interval)
        object.insert(QStringLiteral("interval"), *Interval);
    if (Rows)
        object.insert(QStringLiteral("rows"), *Rows);
    if (Looping)
        object.insert(QStringLiteral("looping"), *Looping);
    if (Running)
        object.insert(QStringLiteral("running"), *Running);
    if (Epoch)
        object.insert(QStringLiteral("epoch"), JsonFields::EpochName(*Epoch));
    if (ChainOffset)
        object.insert(QStringLiteral("chainOffset"), *ChainOffset);
    if (Font)
        object.insert(QStringLiteral("font"), *Font);
    if (Spacing)
        object.insert(QStringLiteral("spacing"), *Spacing);
    if (Brightness)
        object.insert(QStringLiteral("brightness"), *Brightness);
    if (Night)
        object.insert(QStringLiteral("night"), Night->ToJson());
    return object;
}

void TSignState::Override(const TSignState& Other)
{
    Take(Lines, Other.Lines);
    Take(LitColor, Other.LitColor);
    Take(UnlitColor, Other.UnlitColor);
    Take(GapColor, Other.GapColor);
    Take(Interval, Other.Interval);
    Take(Rows, Other.Rows);
    Take(Looping, Other.Looping);
    Take(Running, Other.Running);
    Take(Epoch, Other.Epoch);
    Take(ChainOffset, Other.ChainOffset);
    Take(Font, Other.Font);
    Take(Spacing, Other.Spacing);
    Take(Brightness, Other.Brightness);
    Take(Night, Other.Night);
}
