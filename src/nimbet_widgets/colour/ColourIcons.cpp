#include "nimbet_widgets/colour/ColourIcons.h"

#include <QtCore/QDir>

static void initColourIconResources()
{
    Q_INIT_RESOURCE(colour_icons);
}

void ensureNimbetIcons()
{
    static const bool done = [] {
        initColourIconResources();
        if (!QDir::searchPaths(QStringLiteral("nimbet")).contains(QStringLiteral(":")))
            QDir::addSearchPath(QStringLiteral("nimbet"), QStringLiteral(":"));
        return true;
    }();
    (void)done;
}
