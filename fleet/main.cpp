#include "FleetCommand.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return RunFleetCommand(QCoreApplication::arguments());
}
