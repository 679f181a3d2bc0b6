#pragma once

#include "SceneReader.h"

#include <DotTicker/DotFrame.h>

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace DotTicker {

// A scene from its JSON, or a failure saying why not.
inline Scene ReadScene(const QByteArray& json)
{
    SceneReader reader;
    const std::optional<Scene> scene = reader.read(json);
    if (!scene) {
        ADD_FAILURE() << reader.errorString().toStdString();
        return Scene();
    }
    return *scene;
}

// The frame's dots as text, a line a row: '#' lit, '.' unlit; a lit dot of a
// colour other than \a usual is 'o'.
inline QString DotsText(const DotFrame& frame, QRgb usual)
{
    QStringList rows;
    for (int row = 0; row < frame.rows(); ++row) {
        QString line;
        for (int column = 0; column < frame.columns(); ++column) {
            if (!frame.isLit(column, row))
                line += QLatin1Char('.');
            else
                line += QLatin1Char(frame.color(column, row) == usual ? '#' : 'o');
        }
        rows.append(line);
    }
    return rows.join(QLatin1Char('\n'));
}

} // namespace DotTicker
