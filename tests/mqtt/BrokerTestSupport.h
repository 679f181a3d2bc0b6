#pragma once

#include "BrokerConnection.h"
#include "TestBroker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <sys/prctl.h>
#include <csignal>

// A program the test starts ends with the test, also with one that crashes.
inline void EndsWithTheTest(QProcess& Process)
{
    Process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// A test with a broker of its own, started, and an operator's connection to it.
class BrokerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString error = FBroker.Start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        FOperator = std::make_unique<TBrokerConnection>(FBroker.Settings(QStringLiteral("operator")), QString());
        FOperator->Open();
        ASSERT_TRUE(QTest::qWaitFor([this] { return FOperator->IsConnected(); }, 10000)) << FBroker.Log().toStdString();
    }

    // Publishes as Connection and waits for the broker's answer: empty when it took the message.
    static QString Publish(TBrokerConnection& Connection, const QString& Topic, const QByteArray& Payload, bool Retain = true)
    {
        QSignalSpy answers(&Connection, &TBrokerConnection::published);
        const int messageId = Connection.Publish(Topic, Payload, Retain);
        if (messageId == 0)
            return QStringLiteral("not connected");
        const bool answered = QTest::qWaitFor([&] {
            for (const QList<QVariant>& answer : answers)
                if (answer.at(0).toInt() == messageId)
                    return true;
            return false;
        }, 10000);
        if (!answered)
            return QStringLiteral("no answer");
        for (const QList<QVariant>& answer : answers)
            if (answer.at(0).toInt() == messageId)
                return answer.at(1).toString();
        return {};
    }

    QString Publish(const QString& Topic, const QByteArray& Payload, bool Retain = true)
    {
        return Publish(*FOperator, Topic, Payload, Retain);
    }

    // The retained message of Topic as the operator reads it now, as a JSON object;
    // empty after five seconds without one.
    QJsonObject Retained(const QString& Topic)
    {
        TBrokerConnection reader(FBroker.Settings(QStringLiteral("operator")), QString());
        QSignalSpy messages(&reader, &TBrokerConnection::messageReceived);
        reader.Subscribe({Topic});
        reader.Open();
        if (!QTest::qWaitFor([&] { return !messages.isEmpty(); }, 5000))
            return {};
        return QJsonDocument::fromJson(messages.constLast().at(1).toByteArray()).object();
    }

    TTestBroker FBroker;
    std::unique_ptr<TBrokerConnection> FOperator;
};
