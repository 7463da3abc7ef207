#include "io_modules/IoModuleApiVersions.h"

const std::set<SoftwareVersion>& ioModuleApiVersions()
{
    static const std::set<SoftwareVersion> versions = {
        {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {2, 2, 1}, {2, 3, 0},
        {2, 4, 0}, {2, 5, 0}, {2, 6, 0}, {2, 7, 0}, {2, 8, 0}, {2, 8, 1},
    };
    return versions;
}

SoftwareVersion latestIoModuleApiVersion()
{
    const std::set<SoftwareVersion>& versions = ioModuleApiVersions();
    return versions.empty() ? SoftwareVersion() : *versions.rbegin();
}

bool isKnownIoModuleApiVersion(const SoftwareVersion& version)
{
    return ioModuleApiVersions().count(version) != 0;
}

const std::set<int>& ioModuleControllerApiVersions()
{
    static const std::set<int> versions = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    return versions;
}
