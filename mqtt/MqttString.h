#pragma once

#include <QString>

// What MQTT takes as a string (a topic, a client id, a user name): UTF-8
// without U+0000 and without halves of surrogate pairs; Mosquitto's library
// and broker refuse control characters and noncharacters too.
namespace MqttString {

// Whether Text can go to the broker as an MQTT string.
bool IsValid(const QString& Text);
// Text for a message of one line: every UTF-16 unit of a character MQTT does
// not take written as \uXXXX, as in JSON.
QString Shown(const QString& Text);

} // namespace MqttString
