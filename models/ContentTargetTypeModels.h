#pragma once
// The content target types a composition can hold (0 "Primary", 1 "Secondary", 2 to 7 "Target 3"
// to "Target 8", and 255 for all of them): the one fixed list, the list as the project's GUI
// features allow it (the secondary target needs feature 26, the further targets feature 35), and
// the list for adding a target to one composition, with the types it already has disabled.

#include "appengine/GuiFeaturesManager.h"

#include <QtCore/QIdentityProxyModel>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QStandardItemModel>

class ContentTargetTypeModel : public QStandardItemModel {
public:
    static constexpr int TypeRole = Qt::UserRole + 1; // 257
    static constexpr quint32 AllTypes = 255;

    // The program's one list, built on first use.
    static ContentTargetTypeModel* instance();

private:
    ContentTargetTypeModel();
};

class ContentTargetTypeProxyModel : public QSortFilterProxyModel, public GuiFeatureListener {
public:
    static constexpr int SecondaryFeature = 26;
    static constexpr int FurtherTargetsFeature = 35;

    ContentTargetTypeProxyModel(GuiFeaturesManager* features, QObject* parent = nullptr);
    void setShowAll(bool show);
    bool showAll() const { return m_showAll; }
    void guiFeaturesChanged() override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool m_showAll = true;
};

// A proxy over the fixed list for the given features manager, owned by the parent.
ContentTargetTypeProxyModel* createContentTargetTypeModel(GuiFeaturesManager* features, QObject* parent);

class FreeContentTargetTypesProxyModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void setComposition(qint32 compositionId);
    // Reads the composition's targets again (after it changed).
    void refresh();
    qint32 composition() const { return m_compositionId; }
    quint32 usedTypes() const { return m_usedTypes; }

private:
    void recompute();
    qint32 m_compositionId = -1;
    quint32 m_usedTypes = 0;
};
