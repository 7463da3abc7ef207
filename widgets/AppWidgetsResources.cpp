#include "widgets/AppWidgetsResources.h"

#include <QtCore/QtGlobal>

#include <mutex>

// Outside any namespace: the resource's registration function is declared by the macro.
void initialiseAppWidgetsResources()
{
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(app_widgets_resources); });
}
