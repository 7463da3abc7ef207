#include "models/GenericObjectModel.h"

#include "util/names/ObjectDisplayNames.h"

#include "archive/ArchiveAccess.h"
#include "interface/InterfaceConfiguration.h"
#include "io_modules/IoMInstance.h"
#include "model/Composition.h"
#include "model/PixelMatrix.h"
#include "output/EdmxPassThroughBus.h"
#include "programming/FontData.h"
#include "programming/Timeline.h"
#include "programming/Trigger.h"

#include <QtCore/QCoreApplication>

namespace {

struct SpecialRow {
    quint32 id;
    const char* context;
    const char* text;
};

constexpr quint32 NoneId = 0xFFFFFFFFu;
constexpr quint32 AllId = 0xFFFFFFFEu;

template <class T>
struct Traits;

template <>
struct Traits<Composition> {
    static constexpr quint32 Array = 36;
    static std::vector<SpecialRow> special()
    {
        return {{NoneId, "CompositionModel", QT_TRANSLATE_NOOP("CompositionModel", "None")},
                {AllId, "CompositionModel", QT_TRANSLATE_NOOP("CompositionModel", "All Compositions")}};
    }
    static QString text(quint32 id) { return compositionDisplayName(id, false, nullptr, 0); }
};
template <>
struct Traits<Adjustment> {
    static constexpr quint32 Array = 43;
    static std::vector<SpecialRow> special() { return {}; }
    static QString text(quint32 id) { return adjustmentDisplayName(id, false); }
};
template <>
struct Traits<FontData> {
    static constexpr quint32 Array = 11;
    static std::vector<SpecialRow> special() { return {}; }
    static QString text(quint32 id) { return fontDisplayName(id, nullptr, 0); }
};
template <>
struct Traits<EdmxPassThroughBus> {
    static constexpr quint32 Array = EdmxPassThroughBus::ArrayId;
    static std::vector<SpecialRow> special()
    {
        return {{NoneId, "EdmxPassThroughBusModel", QT_TRANSLATE_NOOP("EdmxPassThroughBusModel", "None")}};
    }
    static QString text(quint32 id) { return edmxPassThroughBusDisplayName(id, true, false); }
};
template <>
struct Traits<InterfaceConfiguration> {
    static constexpr quint32 Array = InterfaceConfigurationArrayId;
    static std::vector<SpecialRow> special()
    {
        return {{NoneId, "InterfaceConfigurationModel", QT_TRANSLATE_NOOP("InterfaceConfigurationModel", "None")}};
    }
    static QString text(quint32 id) { return interfaceDisplayName(id); }
};
template <>
struct Traits<IoMInstance> {
    static constexpr quint32 Array = IoMInstance::ArrayId;
    static std::vector<SpecialRow> special()
    {
        return {{NoneId, "IoMInstanceModel", QT_TRANSLATE_NOOP("IoMInstanceModel", "Any")}};
    }
    static QString text(quint32 id) { return ioModuleInstanceDisplayName(id); }
};
template <>
struct Traits<PixelMatrix> {
    static constexpr quint32 Array = PixelMatrix::ArrayId;
    static std::vector<SpecialRow> special()
    {
        return {{NoneId, "PixelMatrixModel", QT_TRANSLATE_NOOP("PixelMatrixModel", "None")}};
    }
    static QString text(quint32 id) { return pixelMatrixDisplayName(id, 0); }
};
template <>
struct Traits<Timeline> {
    static constexpr quint32 Array = Timeline::ArrayId;
    static std::vector<SpecialRow> special()
    {
        return {{NoneId, "TimelineModel", QT_TRANSLATE_NOOP("TimelineModel", "Any")}};
    }
    static QString text(quint32 id) { return timelineDisplayName(id, true); }
};
template <>
struct Traits<Trigger> {
    static constexpr quint32 Array = Trigger::ArrayId;
    static std::vector<SpecialRow> special() { return {}; }
    static QString text(quint32 id) { return triggerDisplayName(id, true); }
};

} // namespace

template <class T>
GenericObjectModel<T>* GenericObjectModel<T>::get()
{
    static GenericObjectModel<T> model;
    return &model;
}

template <class T>
quint32 GenericObjectModel<T>::arrayId()
{
    return Traits<T>::Array;
}

template <class T>
QString GenericObjectModel<T>::displayText(quint32 id)
{
    return Traits<T>::text(id);
}

template <class T>
void GenericObjectModel<T>::addSpecialEntries()
{
    for (const SpecialRow& special : Traits<T>::special())
        appendRow({special.id, QCoreApplication::translate(special.context, special.text), {}});
}

template <class T>
void GenericObjectModel<T>::activateProject()
{
    beginResetModel();
    clearRows();
    addSpecialEntries();
    if (Archive::databaseExists() && Archive::findArray(Traits<T>::Array)) {
        for (Archive::ObjectIterator<T> it(Archive::getArray(Traits<T>::Array)); it.next();)
            appendRow({it.currentId(), Traits<T>::text(it.currentId()), {}});
    }
    endResetModel();
}

template <class T>
void GenericObjectModel<T>::deactivateProject()
{
    beginResetModel();
    clearRows();
    endResetModel();
}

template <class T>
void GenericObjectModel<T>::onArrayChanged(const Archive::ArrayChangeSignal& signal)
{
    handleArrayChange(ItemModels::entriesOfClass<T>(signal), &Traits<T>::text);
}

template <class T>
void GenericObjectModel<T>::onArrayChanged(const Archive::ArrayChange<T>& change)
{
    const int lastColumn = std::max(columnCount() - 1, 0);
    for (const auto& edit : change.changed) {
        const int row = rowForObject(edit.id);
        if (row < 0)
            continue;
        m_rows.modify(m_rows.begin() + row, [&](Row& r) {
            r.name = Traits<T>::text(edit.id);
            r.object = edit.current;
        });
        emit dataChanged(index(row, 0), index(row, lastColumn), {});
    }
    RowBits removed(m_rows.size());
    for (const auto& entry : change.deleted) {
        const int row = rowForObject(entry.id);
        if (row >= 0)
            removed.set(std::size_t(row));
    }
    if (removed.any())
        removeRows(removed);
    std::vector<Row> added;
    added.reserve(change.created.size());
    for (const auto& entry : change.created)
        added.push_back({entry.id, Traits<T>::text(entry.id), entry.object});
    insertObjectRows(std::move(added));
}

template class GenericObjectModel<Composition>;
template class GenericObjectModel<Adjustment>;
template class GenericObjectModel<FontData>;
template class GenericObjectModel<EdmxPassThroughBus>;
template class GenericObjectModel<InterfaceConfiguration>;
template class GenericObjectModel<IoMInstance>;
template class GenericObjectModel<PixelMatrix>;
template class GenericObjectModel<Timeline>;
template class GenericObjectModel<Trigger>;

namespace ItemModels {

void activateGenericObjectModels()
{
    GenericObjectModel<Composition>::get()->activateProject();
    GenericObjectModel<Adjustment>::get()->activateProject();
    GenericObjectModel<FontData>::get()->activateProject();
    GenericObjectModel<EdmxPassThroughBus>::get()->activateProject();
    GenericObjectModel<InterfaceConfiguration>::get()->activateProject();
    GenericObjectModel<IoMInstance>::get()->activateProject();
    GenericObjectModel<PixelMatrix>::get()->activateProject();
    GenericObjectModel<Timeline>::get()->activateProject();
    GenericObjectModel<Trigger>::get()->activateProject();
}

void deactivateGenericObjectModels()
{
    GenericObjectModel<Composition>::get()->deactivateProject();
    GenericObjectModel<Adjustment>::get()->deactivateProject();
    GenericObjectModel<FontData>::get()->deactivateProject();
    GenericObjectModel<EdmxPassThroughBus>::get()->deactivateProject();
    GenericObjectModel<InterfaceConfiguration>::get()->deactivateProject();
    GenericObjectModel<IoMInstance>::get()->deactivateProject();
    GenericObjectModel<PixelMatrix>::get()->deactivateProject();
    GenericObjectModel<Timeline>::get()->deactivateProject();
    GenericObjectModel<Trigger>::get()->deactivateProject();
}

} // namespace ItemModels
