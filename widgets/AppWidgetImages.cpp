#include "widgets/AppWidgetImages.h"

#include <QtCore/QtGlobal>

static void registerAppWidgetImages()
{
    Q_INIT_RESOURCE(app_widget_images);
}

void initialiseAppWidgetImages()
{
    static const bool registered = [] {
        registerAppWidgetImages();
        return true;
    }();
    Q_UNUSED(registered);
}
