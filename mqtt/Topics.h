#pragma once

#include <QString>

// The topic tree of a fleet, under one prefix (default "dotticker"):
//   PREFIX/group/NAME/set     retained: what the signs of group NAME should show
//   PREFIX/group/NAME/alert   an alert for the group's signs; empty cancels
//   PREFIX/sign/ID/set        retained: what sign ID should show, over its groups
//   PREFIX/sign/ID/alert      an alert for sign ID; empty cancels
//   PREFIX/sign/ID/change     not retained: fields that replace those of sign ID's set
//                             until its next set (Home Assistant's commands)
//   PREFIX/sign/ID/state      retained, published by sign ID: what it shows, online or not
class TTopics
{
public:
    // Throws TFleetError for a prefix that is empty, holds a wildcard (+ or
    // #) or a character MQTT does not take (MqttString), starts with $ or a
    // slash or ends with a slash.
    explicit TTopics(const QString& Prefix = QStringLiteral("dotticker"));

    // Each throws TFleetError for a name that is empty, longer than 100
    // characters, or holds a slash, a wildcard or a character MQTT does not
    // take: a control character, a noncharacter, half of a surrogate pair.
    QString GroupSet(const QString& Group) const;
    QString GroupAlert(const QString& Group) const;
    QString SignSet(const QString& Sign) const;
    QString SignAlert(const QString& Sign) const;
    QString SignChange(const QString& Sign) const;
    QString SignState(const QString& Sign) const;
    // The filter of every sign's state topic.
    QString AllSignStates() const;
    // The sign whose state topic Topic is; empty for any other topic.
    QString SignOfState(const QString& Topic) const;

    // Throws TFleetError, naming What ("sign", "group"), unless Name can be one level of a topic.
    static void CheckName(const QString& Name, const QString& What);
    // Throws TFleetError, naming What ("topic prefix"), unless Prefix can be
    // the first levels of the topics a client publishes to, as above.
    static void CheckPrefix(const QString& Prefix, const QString& What);

private:
    QString Topic(const QString& Kind, const QString& Name, const QString& Leaf) const;

    QString FPrefix;
};
