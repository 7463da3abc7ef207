#pragma once
// A tab model bound to one tab-state object of the project (array 35): every user action runs
// the matching tab-state operation, which commits at once, outside the undo stack. The list
// changes only when the owner, told of the commit, calls setObjectIds with the stored state.

#include "widgets/BrevixTabBarModel.h"

class OrchelinArchiveTabBarModel : public ArchiveTabBarModel {
public:
    OrchelinArchiveTabBarModel(quint32 stateIndex, QObject* parent = nullptr);

    quint32 stateIndex() const { return m_stateIndex; }

    void removeOtherTabs(int index) override;
    void moveTab(int from, int to) override;
    void addObject(quint32 id) override;
    void insertObject(int position, quint32 id) override;
    void closeObject(quint32 id) override;
    void clearObjects(bool persistent) override;
    void setCurrentObject(quint32 id) override;

    // Rebuilds the tabs from the committed state object (empty when it is missing).
    void reloadFromState();

private:
    quint32 m_stateIndex;
};
