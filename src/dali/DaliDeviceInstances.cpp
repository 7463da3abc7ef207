#include "dali/DaliDeviceInstances.h"

#include <QtCore/QCoreApplication>

#include <iterator>
#include <tuple>

namespace {

template <class T>
int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

auto fields(const DaliDeviceInstance& i)
{
    return std::make_tuple(i.instanceType, i.enabled, i.primaryGroup, i.eventScheme, i.eventPriority, i.eventFilter);
}

} // namespace

int DaliDeviceInstances::compare(const DaliDeviceInstances& a, const DaliDeviceInstances& b)
{
    if (int c = threeWay(a.instanceCount, b.instanceCount))
        return c;
    if (int c = threeWay(a.capabilities, b.capabilities))
        return c;
    if (int c = threeWay(a.instances.size(), b.instances.size()))
        return c;
    // Same number of entries: walk both in key order (the key takes part, so records stored
    // under other numbers still order consistently).
    for (auto i = a.instances.begin(), j = b.instances.begin(); i != a.instances.end(); ++i, ++j) {
        if (int c = threeWay(i->first, j->first))
            return c;
        if (int c = threeWay(fields(i->second), fields(j->second)))
            return c;
    }
    return 0;
}

QString daliInstanceTypeName(quint8 type)
{
    static const char* const names[] = {"Generic",
                                        "Push Button",
                                        "Absolute Input Device",
                                        "Occupancy Sensor",
                                        "Light Sensor",
                                        "Colour Sensor",
                                        "General Purpose Sensor"};
    constexpr const char* disambiguation = "Part 103 Instance Type";
    if (type < std::size(names))
        return QCoreApplication::translate("Dali", names[type], disambiguation);
    if (type == 255)
        return {};
    return QCoreApplication::translate("Dali", "Other (Part %1)", disambiguation).arg(300 + int(type));
}
