#pragma once
// Where the read-only files the program ships with (help pages, release notes, interface fonts
// and layouts, gradients, the IO module library, firmware images, themes) are found: in the
// installed layout, "share/orchelin" beside the executable's "bin" folder, and otherwise in the
// source tree the program was built from (its "resources" folder for the shared resources).

#include <QtCore/QString>

struct ResourceLocations {
    QString installFolder;   // <exe>/../share/orchelin
    QString developmentRoot; // the source tree

    // The locations of the running program.
    static ResourceLocations current();
};

// Registers the Qt search-path prefix "firmware" with the installed firmware folder.
void registerFirmwareSearchPath();
void registerFirmwareSearchPath(const ResourceLocations& locations);

// The installed file when it exists, else the development file when it exists, else empty.
QString resourceFilePath(const QString& name);
QString resourceFilePath(const ResourceLocations& locations, const QString& name);

// The installed resource folder when it exists, else the development "resources" folder when it
// exists, else empty.
QString resourcesFolder();
QString resourcesFolder(const ResourceLocations& locations);

// As resourceFilePath, with links and "." and ".." resolved.
QString canonicalResourcePath(const QString& name);
QString canonicalResourcePath(const ResourceLocations& locations, const QString& name);

// The installed themes folder, unchecked.
QString themesFolder();
QString themesFolder(const ResourceLocations& locations);
