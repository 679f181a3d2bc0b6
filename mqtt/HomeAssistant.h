#pragma once

#include "Topics.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// Home Assistant's MQTT discovery for one sign: a device named after the
// sign, with a text entity for its lines and one for an alert, a switch for
// running, a sensor for the line on show and a light for its brightness. Every entity reads the state the
// sign publishes, and is available while that state says "online". The
// commands are the JSON the sign itself reads, made by each entity's command
// template: the lines, running and brightness go to the sign's change topic,
// the alert to its alert topic.
//
// The configurations go to PREFIX/COMPONENT/NODE/OBJECT/config, where NODE is
// the sign id with every character but letters, digits and - written as _
// and the hex digits of its UTF-8 bytes ("p1-north" stays "p1-north").
class THomeAssistant
{
public:
    struct TMessage
    {
        QString Topic;
        QByteArray Payload;
    };

    // Version is the sign program's, shown on the device. Throws TFleetError
    // for a discovery prefix that cannot begin a topic or a bad sign id.
    THomeAssistant(const QString& DiscoveryPrefix, const TTopics& Topics, const QString& SignId, const QString& Version);

    // One retained configuration message for each entity.
    QList<TMessage> Configurations() const;
    // The sign id as one level of a discovery topic.
    static QString NodeId(const QString& SignId);

private:
    QJsonObject Entity(const QString& Component, const QString& Object, const QString& Name) const;

    QString FPrefix;
    TTopics FTopics;
    QString FSignId;
    QString FVersion;
};
