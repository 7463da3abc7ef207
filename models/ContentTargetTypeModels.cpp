#include "models/ContentTargetTypeModels.h"

#include "archive/ArchiveAccess.h"
#include "model/Composition.h"
#include "model/ModelNames.h"

namespace {

constexpr quint32 CompositionArray = 36;

} // namespace

ContentTargetTypeModel* ContentTargetTypeModel::instance()
{
    static ContentTargetTypeModel* model = new ContentTargetTypeModel();
    return model;
}

ContentTargetTypeModel::ContentTargetTypeModel()
{
    auto add = [this](quint32 type, qint8 nameIndex) {
        auto* item = new QStandardItem(contentTargetName(nameIndex));
        item->setData(QVariant::fromValue(uint(type)), TypeRole);
        item->setEditable(false);
        appendRow(item);
    };
    add(AllTypes, -1);
    for (qint8 type = 0; type < 8; ++type)
        add(quint32(type), type);
}

ContentTargetTypeProxyModel::ContentTargetTypeProxyModel(GuiFeaturesManager* features, QObject* parent)
    : QSortFilterProxyModel(parent)
    , GuiFeatureListener(features)
{
    watchFeature(FurtherTargetsFeature, true);
    watchFeature(SecondaryFeature, true);
}

void ContentTargetTypeProxyModel::setShowAll(bool show)
{
    if (show == m_showAll)
        return;
    m_showAll = show;
    invalidateFilter();
}

void ContentTargetTypeProxyModel::guiFeaturesChanged() { invalidateFilter(); }

bool ContentTargetTypeProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!sourceModel())
        return false;
    const quint8 type =
        quint8(sourceModel()->index(sourceRow, 0, sourceParent).data(ContentTargetTypeModel::TypeRole).toUInt());
    if (type >= 2 && type <= 7)
        return isFeatureEnabled(FurtherTargetsFeature);
    if (type == 1)
        return isFeatureEnabled(SecondaryFeature);
    if (type == ContentTargetTypeModel::AllTypes)
        return m_showAll;
    return true;
}

ContentTargetTypeProxyModel* createContentTargetTypeModel(GuiFeaturesManager* features, QObject* parent)
{
    auto* proxy = new ContentTargetTypeProxyModel(features, parent);
    proxy->setSourceModel(ContentTargetTypeModel::instance());
    return proxy;
}

Qt::ItemFlags FreeContentTargetTypesProxyModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    if (!index.isValid())
        return flags;
    const quint32 n = index.data(ContentTargetTypeModel::TypeRole).toUInt() & 0x1Fu;
    if (m_usedTypes >> n & 1u)
        flags &= ~Qt::ItemIsEnabled;
    return flags;
}

void FreeContentTargetTypesProxyModel::setComposition(qint32 compositionId)
{
    if (compositionId == m_compositionId)
        return;
    m_compositionId = compositionId;
    recompute();
}

void FreeContentTargetTypesProxyModel::refresh() { recompute(); }

void FreeContentTargetTypesProxyModel::recompute()
{
    const quint32 old = m_usedTypes;
    m_usedTypes = 0;
    if (m_compositionId != -1) {
        if (Archive::databaseExists() && Archive::findArray(CompositionArray)) {
            const Archive::ConstObjectPtr<Composition> composition(Archive::getObject(CompositionArray, quint32(m_compositionId)));
            if (composition)
                for (quint8 type = 0; type < 8; ++type)
                    if (composition->hasContentTarget(type))
                        m_usedTypes |= 1u << type;
        }
        if (m_usedTypes == old)
            return;
    } else if (old == 0) {
        return;
    }
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {});
}
