#include "appengine/ProductName.h"

#include <QtCore/QCoreApplication>

namespace {
QString& stored()
{
    static QString name;
    return name;
}
} // namespace

QString productName()
{
    if (!stored().isEmpty())
        return stored();
    const QString application = QCoreApplication::applicationName();
    return application.isEmpty() ? QStringLiteral("Orchelin") : application;
}

void setProductName(const QString& name)
{
    stored() = name;
}
