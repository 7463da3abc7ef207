#include "nimbet_core/ProductCatalogue.h"

#include <QtCore/QRegularExpression>

#include <array>
#include <atomic>

namespace {

constexpr int kEditionCount = 6;

struct ModelName {
    const char* shortName;
    const char* longName;
};

using EditionNames = std::array<ModelName, kEditionCount>;

// Rows of editions not named are empty. Names are the same in every user language.
const std::array<EditionNames, 11>& controllerNames()
{
    static const std::array<EditionNames, 11> table = {{
        /* 0 */ {{{"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* 1 */ {{{"KVD", ""}, {"OJR", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* 2 */ {{{"KVD X", ""}, {"OJR V", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* 3 */ {{{"WNF", ""}, {"OWNF", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* 4 */ {{{"QMZ", ""}, {"Kyvon", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* 5 */ {{{"QMZ+", ""}, {"Kyvon Pro", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* 6 */ {{{"WNQ", ""}, {"O-WQ", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* 7 */ {{{"JGM", "Quindo Control"}, {"JGM", ""}, {"YDMX", ""}, {"DIN-HXRT", ""},
                  {"", ""}, {"", ""}}},
        /* 8 */ {{{"WNQ 5", ""}, {"O-WQ5", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* 9 */ {{{"WNQ 8", ""}, {"O-WQ8", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* 10 */ {{{"KDMX-3", ""}, {"", ""}, {"", ""}, {"", ""},
                   {"Enact", "Pathwell Enact Controller"},
                   {"Sprindle", "Corvane Sprindle Controller"}}},
    }};
    return table;
}

const std::array<EditionNames, 20>& deviceNames()
{
    static const std::array<EditionNames, 20> table = {{
        /* d 100 */ {{{"Local", ""}, {"Local", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* e 101 */ {{{"ZEK 80", ""}, {"ZEK 80", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* f 102 */ {{{"ZEK 44", ""}, {"ZEK 44", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* g 103 */ {{{"ZEK 08", ""}, {"ZEK 08", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* h 104 */ {{{"HUY", ""}, {"HUY", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* i 105 */ {{{"ZEK A", ""}, {"ZEK A", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* j 106 */ {{{"ZEK D", ""}, {"ZEK D", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* k 107 */ {{{"HUJ", ""}, {"HUJ", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* l 108 */ {{{"EXT", ""}, {"WNF-ZEK", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* m 109 */ {{{"FOV 20", ""}, {"FOV 20", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* n 110 */ {{{"FOV 10", ""}, {"FOV 10", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* o 111 */ {{{"JGL5", "Quindo Touch 5"}, {"", ""}, {"", ""}, {"", ""},
                      {"BRYV 5IN", "Enact 5\" Touchscreen"}, {"BRYV 5IN", "Enact 5\" Touchscreen"}}},
        /* p 112 */ {{{"JGL8", "Quindo Touch 8"}, {"", ""}, {"", ""}, {"", ""},
                      {"BRYV 8IN", "Enact 8\" Touchscreen"}, {"BRYV 8IN", "Enact 8\" Touchscreen"}}},
        /* q 113 */ {{{"JGLA", "Quindo Touch App"}, {"", ""}, {"", ""}, {"", ""},
                      {"Enact Remote", ""}, {"Enact Remote", ""}}},
        /* r 114 */ {{{"ZEK G4", ""}, {"ZEK G4", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* s 115 */ {{{"ZEK D4", ""}, {"ZEK D4", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* t 116 */ {{{"WNQ", ""}, {"O-WQ", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* u 117 */ {{{"WNQ 5", ""}, {"O-WQ5", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* v 118 */ {{{"WNQ 8", ""}, {"O-WQ8", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        /* w 119 */ {{{"ZEK 84", ""}, {"ZEK 84", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
    }};
    return table;
}

bool isControllerId(ProductModel model) { return model <= 10; }
bool isDeviceId(ProductModel model) { return model >= 100 && model <= 119; }

QString pick(const ModelName& name, bool shortForm)
{
    if (shortForm || name.longName[0] == '\0')
        return QString::fromUtf8(name.shortName);
    return QString::fromUtf8(name.longName);
}

const std::array<const char*, kEditionCount> kEditionNames = {
    "Velmar", "Ostrana", "Yarrow", "Dinex", "Pathwell", "Corvane"};
const std::array<const char*, kEditionCount> kFirmIdentifiers = {
    "velmar", "ostrana", "yarrow", "dinex", "pathwell", "corvane"};

} // namespace

QString productModelName(ProductModel model, EditionIndex edition, bool shortForm)
{
    if (edition == kNoEdition) {
        if (isControllerId(model))
            return QStringLiteral("Controller");
        if (isDeviceId(model))
            return QStringLiteral("Device");
        return pick(controllerNames()[0][0], shortForm);
    }
    if (edition >= kEditionCount)
        edition = 0;
    if (isDeviceId(model))
        return pick(deviceNames()[model - 100][edition], shortForm);
    if (isControllerId(model))
        return pick(controllerNames()[model][edition], shortForm);
    return pick(controllerNames()[0][edition], shortForm);
}

QString productModelShortName(ProductModel model, EditionIndex edition)
{
    return productModelName(model, edition, true);
}

QString controllerModelName(ProductModel model, EditionIndex edition, bool shortForm)
{
    if (!isControllerId(model))
        return {};
    if (edition >= kEditionCount)
        edition = 0;
    return pick(controllerNames()[model][edition], shortForm);
}

QString productModelNameAnnotated(const QString& text, ProductModel model, EditionIndex edition)
{
    return productModelName(model, edition, false) + QStringLiteral(" (") + text + QLatin1Char(')');
}

ProductModel productModelFromName(const QString& name)
{
    struct Key { const char* key; ProductModel model; };
    // Order matters: the first match wins, and touch panel station names give the remote-device
    // models, never the controller models of the same name.
    static const Key keys[] = {
        {"KVD", 1}, {"OJR", 1}, {"KVDX", 2}, {"OJRV", 2}, {"WNF", 3}, {"OWNF", 3},
        {"QMZ", 4}, {"KYVON", 4}, {"QMZ+", 5}, {"KYVONPRO", 5},
        {"WNQ", 116}, {"O-WQ", 116}, {"WNQ5", 117}, {"O-WQ5", 117}, {"WNQ8", 118}, {"O-WQ8", 118},
        {"JGM", 7}, {"KDMX-3", 10}, {"ZEK84", 119}, {"ZEK80", 101}, {"ZEK44", 102},
        {"ZEK08", 103}, {"HUY", 104}, {"ZEKA", 105}, {"ZEKD", 106}, {"QRV", 106},
        {"HUJ", 107}, {"WRQ", 107}, {"EXT", 108}, {"FOV20", 109}, {"FOV10", 110},
        {"ZEKG4", 114}, {"JGL5", 111}, {"JGL8", 112}, {"JGLA", 113}, {"ZEKD4", 115},
    };
    static const QRegularExpression space(QStringLiteral("\\s"));
    QString key = name.toUpper();
    key.remove(space);
    for (const Key& k : keys) {
        if (key == QLatin1String(k.key))
            return k.model;
    }
    return kNoProductModel;
}

bool isControllerModel(ProductModel m) { return m >= 1 && m <= 10; }

int remoteDeviceIoPortCount(ProductModel m)
{
    switch (m) {
    case 1: case 101: case 108: case 119: return 8;
    case 7: return 2;
    case 102: return 4;
    default: return 0;
    }
}
bool isControllerGroupOne(ProductModel m) { return (m >= 1 && m <= 6) || m == 8 || m == 9; }
bool isControllerGroupTwo(ProductModel m) { return m == 7 || m == 10; }
bool isRemoteDeviceModel(ProductModel m) { return m >= 101 && m <= 119; }
bool isDeviceGroupOne(ProductModel m) { return (m >= 101 && m <= 110) || (m >= 114 && m <= 119); }
bool isDeviceGroupTwo(ProductModel m) { return m >= 111 && m <= 115; }
bool isTouchStationModel(ProductModel m) { return m >= 116 && m <= 118; }
bool isNodeModel(ProductModel m) { return isControllerModel(m) || (isRemoteDeviceModel(m) && m != 113); }

bool modelUsesSmallUploadBlocks(ProductModel m)
{
    return (m >= 101 && m <= 110) || m == 114 || m == 115 || m == 119;
}

bool modelUploadCarriesDigest(ProductModel m) { return !modelUsesSmallUploadBlocks(m); }

quint16 modelInputCount(ProductModel m)
{
    switch (m) {
    case 1: return 8;
    case 7: return 2;
    case 101: return 8;
    case 102: return 4;
    case 108: return 8;
    case 119: return 8;
    default: return 0;
    }
}

quint16 modelOutputCount(ProductModel m)
{
    switch (m) {
    case 7: return 2;
    case 102: return 4;
    case 103: return 8;
    case 119: return 4;
    default: return 0;
    }
}

quint16 deviceDmxPortCount(ProductModel m)
{
    switch (m) {
    case 101: case 102: case 103: case 119: return 1;
    case 109: return 20;
    case 110: return 10;
    case 114: return 4;
    default: return 0;
    }
}

quint16 universePortCount(ProductModel m)
{
    switch (m) {
    case 1: case 7: case 10: return 2;
    case 109: return 20;
    case 110: return 10;
    case 114: return 4;
    default: return 0;
    }
}

quint16 daliInterfaceBusCount(ProductModel m)
{
    switch (m) {
    case 106: return 1;
    case 115: return 4;
    default: return 0;
    }
}

quint16 buttonPanelButtonCount(ProductModel m)
{
    switch (m) {
    case 104: return 8;
    case 107: return 16;
    default: return 0;
    }
}

bool controllerHasAudioInput(int type, int variant)
{
    switch (type) {
    case 5: return variant == 2 || variant == 4;
    case 4: return variant > 1;
    case 2: return variant > 3;
    default: return false;
    }
}

quint16 fovNodePortCount(quint8 hardwareCode)
{
    switch (hardwareCode) {
    case 0x68: return 8;
    case 0x6B: return 16;
    default: return 0;
    }
}

std::pair<int, int> touchScreenResolution(ProductModel m)
{
    switch (m) {
    case 3: case 116: return {480, 272};
    case 117: return {800, 480};
    case 118: return {1024, 768};
    default: return {-1, -1};
    }
}

ProductModel touchStationModelForResolution(int width, int height)
{
    const int large = std::max(width, height);
    const int small = std::min(width, height);
    if (large == 480 && small == 272)
        return 116;
    if (large == 800 && small == 480)
        return 117;
    if (large == 1024 && small == 768)
        return 118;
    return kNoProductModel;
}

QString touchScreenModelText(int width, int height, EditionIndex edition)
{
    switch (touchStationModelForResolution(width, height)) {
    case 116: {
        const QString controller = edition == kNoEdition ? QStringLiteral("Controller")
                                                         : controllerModelName(3, edition, false);
        return controller + QLatin1Char('/') + productModelName(116, edition, false);
    }
    case 117: return productModelName(117, edition, false);
    case 118: return productModelName(118, edition, false);
    default: return {};
    }
}

QString firmwareApplicationName(ProductModel m, int g)
{
    const char* name = nullptr;
    switch (m) {
    case 1: if (g == 1) name = "kvd.app"; break;
    case 2: if (g >= 0 && g <= 4) name = "kvdx.app"; break;
    case 3: if (g == 1) name = "wnf.app"; break;
    case 4: if (g >= 0 && g <= 3) name = "qmz.app"; break;
    case 5: if (g >= 0 && g <= 4) name = "qmz.app"; break;
    case 101: case 102: case 103:
        if (g == 1) name = "zek.app";
        else if (g == 2) name = "zek2.app";
        break;
    case 104: case 107: if (g == 1) name = "huy.app"; break;
    case 105: if (g == 1) name = "zeka.app"; break;
    case 106: if (g >= 0 && g <= 2) name = "zekd.app"; break;
    case 108: if (g == 1) name = "ext.app"; break;
    case 109: case 110: if (g == 1) name = "fov.app"; break;
    case 111: case 112: if (g == 1) name = "jgl.app"; break;
    case 114: if (g == 1) name = "zekg4.app"; break;
    case 115: if (g == 1) name = "zekd4.app"; break;
    case 116: if (g == 1) name = "wnq-legacy.app"; break;
    case 117: case 118: if (g == 1) name = "wnq.app"; break;
    case 119: name = "zek84.app"; break;
    default: break;
    }
    return name ? QString::fromLatin1(name) : QString();
}

QString editionName(EditionIndex edition)
{
    if (edition == kNoEdition)
        return QStringLiteral("Unknown");
    if (edition >= kEditionCount)
        edition = 0;
    return QString::fromLatin1(kEditionNames[edition]);
}

namespace {
std::atomic<EditionIndex> g_runningEdition{0};
}

EditionIndex runningEdition()
{
    return g_runningEdition.load();
}

void setRunningEdition(EditionIndex edition)
{
    g_runningEdition.store(edition >= kEditionCount ? EditionIndex(0) : edition);
}

QString editionProductName()
{
    return editionName(runningEdition());
}

QString editionFirmIdentifier(EditionIndex edition)
{
    if (edition >= kEditionCount)
        edition = 0;
    return QString::fromLatin1(kFirmIdentifiers[edition]);
}

QString editionManufacturerName(EditionIndex edition, int form)
{
    if (edition >= kEditionCount)
        return QStringLiteral("Unknown Manufacturer");
    const bool shortForm = form == 1;
    switch (edition) {
    case 0: return shortForm ? QStringLiteral("Velmar") : QStringLiteral("Velmar Controls");
    case 1: return shortForm ? QStringLiteral("Ostrana") : QStringLiteral("Ostrana Lighting Systems");
    default: return {};
    }
}

EditionIndex editionFromName(const QString& name)
{
    for (int i = 0; i < kEditionCount; ++i) {
        if (name == QLatin1String(kEditionNames[i]))
            return EditionIndex(i);
    }
    return 0;
}

EditionIndex editionFromManufacturerName(const QString& name)
{
    struct Key { const char* name; EditionIndex edition; };
    static const Key keys[] = {{"Velmar Controls", 0}, {"Ostrana Lighting Systems", 1},
                               {"Pathwell Lighting", 4}, {"Corvane Controls", 5}};
    for (const Key& k : keys) {
        if (name == QLatin1String(k.name))
            return k.edition;
    }
    return 0;
}
