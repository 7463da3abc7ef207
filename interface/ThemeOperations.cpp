#include "interface/ThemeOperations.h"

#include "interface/InterfaceTheme.h"
#include "interface/SkinProperties.h"
#include "nimbet_core/Logging.h"

#include <QtCore/QObject>

namespace {

bool taken(const InterfaceSkinSet* set, const QString& name)
{
    return set != nullptr && set->findSkin(name) != nullptr;
}

} // namespace

bool setSkinPropertyValue(InterfaceTheme& theme, Interface::ThemedItemType type,
                          const QString& skinName, const QString& key, const QVariant& value)
{
    InterfaceSkin* skin = theme.getSkin(type, skinName);
    if (!skin)
        return false;
    if (SkinProperty* property = skin->property(key)) {
        property->setValue(value);
        return true;
    }
    const SkinProperties* catalogue = SkinProperties::forItemType(type);
    std::unique_ptr<SkinProperty> property = catalogue ? catalogue->cloneEntry(key) : nullptr;
    if (!property) {
        _gInternalError(QStringLiteral("Skin property '%1' not recognised for item type %2")
                            .arg(key)
                            .arg(int(type))
                            .toStdString(),
                        __LINE__, "interface/theme_operations");
        return false;
    }
    property->setValue(value);
    return skin->addProperty(std::move(property)) != nullptr;
}

QString newSkinName(const InterfaceSkinSet* set)
{
    const QString base = QObject::tr("New State");
    if (!taken(set, base))
        return base;
    // Every skin can block at most one number, so a free one is found within size + 1 tries.
    for (int n = 1;; ++n) {
        const QString name = QObject::tr("New State %1").arg(n);
        if (!taken(set, name))
            return name;
    }
}

QString copiedSkinName(const InterfaceSkinSet* set, const QString& sourceName)
{
    const QString first = QObject::tr("Copy of %1").arg(sourceName);
    if (!taken(set, first))
        return first;
    for (int n = 2;; ++n) {
        const QString name = QObject::tr("Copy %1 of %2").arg(n).arg(sourceName);
        if (!taken(set, name))
            return name;
    }
}
