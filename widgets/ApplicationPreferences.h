#pragma once
// The preferences object the shared widgets read and follow: the program's own preferences unless
// a tool or a test installed another one.

class Preferences;

// Never null: the installed preferences, else BrevixPreferences::instance().
Preferences* applicationPreferences();
// Null restores the program's preferences. The installed object must outlive every widget that
// was built while it was installed.
void setApplicationPreferences(Preferences* preferences);
