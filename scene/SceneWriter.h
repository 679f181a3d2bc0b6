#pragma once

#include "Scene.h"

#include <QByteArray>

namespace DotTicker {

/// The JSON file of \a scene, every field written out (each zone's colours
/// and font, each item's runs): SceneReader reads it back as the same scene.
QByteArray writeScene(const Scene& scene);

} // namespace DotTicker
