#include "util/names/CapacityMessages.h"

#include <QtCore/QCoreApplication>

namespace {

struct CapacityWords {
    const char* mainText;
    const char* informativeText;
};

// The words stand as the translators know them, spellings included.
CapacityWords wordsOf(quint32 arrayId)
{
    switch (arrayId) {
    case 2: return {QT_TRANSLATE_NOOP("QObject", "the fixture(s)"), QT_TRANSLATE_NOOP("QObject", "fixture(s)")};
    case 3:
        return {QT_TRANSLATE_NOOP("QObject", "the fixture element(s)"), QT_TRANSLATE_NOOP("QObject", "fixture element(s)")};
    case 4:
        return {QT_TRANSLATE_NOOP("QObject", "the fixture instance(s)"),
                QT_TRANSLATE_NOOP("QObject", "fixture instance(s)")};
    case 6:
    case 13:
    case 48: return {QT_TRANSLATE_NOOP("QObject", "the scene(s)"), QT_TRANSLATE_NOOP("QObject", "scene(s)")};
    case 8: return {QT_TRANSLATE_NOOP("QObject", "the function(s)"), QT_TRANSLATE_NOOP("QObject", "function(s)")};
    case 10:
        return {QT_TRANSLATE_NOOP("QObject", "the custom preset(s)"), QT_TRANSLATE_NOOP("QObject", "custom preset(s)")};
    case 11: return {QT_TRANSLATE_NOOP("QObject", "the font(s)"), QT_TRANSLATE_NOOP("QObject", "font(s)")};
    case 12:
    case 22: return {QT_TRANSLATE_NOOP("QObject", "the interface(s)"), QT_TRANSLATE_NOOP("QObject", "interface(s)")};
    case 14: return {QT_TRANSLATE_NOOP("QObject", "the timeline(s)"), QT_TRANSLATE_NOOP("QObject", "timeline(s)")};
    case 16: return {QT_TRANSLATE_NOOP("QObject", "the trigger(s)"), QT_TRANSLATE_NOOP("QObject", "trigger(s)")};
    case 20:
        return {QT_TRANSLATE_NOOP("QObject", "the remote devices(s)"), QT_TRANSLATE_NOOP("QObject", "remote device(s)")};
    case 21:
        return {QT_TRANSLATE_NOOP("QObject", "the power supplies"), QT_TRANSLATE_NOOP("QObject", "power supply(s)")};
    case 23: return {QT_TRANSLATE_NOOP("QObject", "the layout(s)"), QT_TRANSLATE_NOOP("QObject", "layout(s)")};
    case 24: return {QT_TRANSLATE_NOOP("QObject", "the page(s)"), QT_TRANSLATE_NOOP("QObject", "page(s)")};
    case 26: return {QT_TRANSLATE_NOOP("QObject", "the control(s)"), QT_TRANSLATE_NOOP("QObject", "control(s)")};
    case 27: return {QT_TRANSLATE_NOOP("QObject", "the theme(s)"), QT_TRANSLATE_NOOP("QObject", "theme(s)")};
    case 28: return {QT_TRANSLATE_NOOP("QObject", "the folder(s)"), QT_TRANSLATE_NOOP("QObject", "folder(s)")};
    case 30: return {QT_TRANSLATE_NOOP("QObject", "the universes(s)"), QT_TRANSLATE_NOOP("QObject", "universe(s)")};
    case 34:
        return {QT_TRANSLATE_NOOP("QObject", "the fixture personalities"),
                QT_TRANSLATE_NOOP("QObject", "fixture personality(s)")};
    case 36:
        return {QT_TRANSLATE_NOOP("QObject", "the composition(s)"), QT_TRANSLATE_NOOP("QObject", "composition(s)")};
    case 40: return {QT_TRANSLATE_NOOP("QObject", "the IO module(s)"), QT_TRANSLATE_NOOP("QObject", "IO module(s)")};
    case 41: return {QT_TRANSLATE_NOOP("QObject", "the instance(s)"), QT_TRANSLATE_NOOP("QObject", "instance(s)")};
    case 45: return {QT_TRANSLATE_NOOP("QObject", "the space(s)"), QT_TRANSLATE_NOOP("QObject", "space(s)")};
    case 46: return {QT_TRANSLATE_NOOP("QObject", "the tag set(s)"), QT_TRANSLATE_NOOP("QObject", "tag set(s)")};
    case 47: return {QT_TRANSLATE_NOOP("QObject", "the tag(s)"), QT_TRANSLATE_NOOP("QObject", "tag(s)")};
    case 57:
        return {QT_TRANSLATE_NOOP("QObject", "the eDMX pass-through bus(es)"),
                QT_TRANSLATE_NOOP("QObject", "eDMX pass-through bus(es)")};
    case 58:
        return {QT_TRANSLATE_NOOP("QObject", "the third party device(s)"),
                QT_TRANSLATE_NOOP("QObject", "third party device(s)")};
    case 59: return {QT_TRANSLATE_NOOP("QObject", "the colour tag(s)"), QT_TRANSLATE_NOOP("QObject", "colour tag(s)")};
    // Every caller checks an array of the table; another still reads as a sentence.
    default: return {QT_TRANSLATE_NOOP("QObject", "the object(s)"), QT_TRANSLATE_NOOP("QObject", "object(s)")};
    }
}

QString tr(const char* text, int n = -1)
{
    return QCoreApplication::translate("QObject", text, nullptr, n);
}

} // namespace

QString insufficientCapacityMessage(quint32 arrayId, int needed)
{
    return tr("There is insufficient capacity to create %1.").arg(tr(wordsOf(arrayId).mainText, needed));
}

QString remainingCapacityMessage(quint32 arrayId, int free)
{
    const QString word = tr(wordsOf(arrayId).informativeText, free);
    if (free != 0)
        return tr("You can only create %1 more %2 in this project.", free).arg(QString::number(free), word);
    return tr("You cannot create any more %1 in this project.").arg(word);
}
