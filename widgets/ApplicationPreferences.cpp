#include "widgets/ApplicationPreferences.h"

#include "appengine/BrevixPreferences.h"

namespace {
Preferences* g_installed = nullptr;
}

Preferences* applicationPreferences()
{
    return g_installed ? g_installed : BrevixPreferences::instance();
}

void setApplicationPreferences(Preferences* preferences)
{
    g_installed = preferences;
}
