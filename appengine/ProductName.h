#pragma once
// The product name of the edition and branding in use, for the texts that name the program.

#include <QtCore/QString>

// The name set at start-up; the application name until then ("Orchelin" without one).
QString productName();
void setProductName(const QString& name);
