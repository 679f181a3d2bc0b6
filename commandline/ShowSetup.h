#pragma once

#include "ShowSettings.h"

#include <DotTicker/OffscreenShow.h>

// Sets Board up for a show of Settings, with the demonstration window's face
// (or the font the settings name) in black ink, and paints its field of
// unlit dots. Board's looping is left as it is. Every program that shows the
// same settings gets the same pictures.
void SetUpShow(DotTicker::OffscreenShow& Board, const TShowSettings& Settings);

// The face lines are drawn in for a font setting: the demonstration window's
// Gothic for none, else the family, dot face or font file it names.
QString FaceName(const QString& Font);
