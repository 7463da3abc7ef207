#pragma once
// The list behind a document tab strip: its tabs (text, enabled flag, free data), the current
// tab and four signals for every change. The tab bar never edits the list itself; it calls the
// virtual operations, so that a model can decide what a user action means. The plain model
// changes its list at once; the archive-backed models (ArchiveTabBarModel and below) turn every
// action into an edit of the tab state stored in the project and rebuild their list only when
// that stored state changes.
//
// Out-of-range indexes are ignored by every operation and answered with empty values.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

class BrevixTabBarModel : public QObject {
    Q_OBJECT
public:
    struct Tab {
        QString text;
        bool enabled = true;
        QVariant data;
    };

    explicit BrevixTabBarModel(QObject* parent = nullptr);

    virtual void removeTab(int index);
    virtual void removeOtherTabs(int index);
    virtual void moveTab(int from, int to);
    virtual void clear();
    // isDefault is set by models that show generated default names; the bar then offers the
    // name as a placeholder when renaming.
    virtual QString tabText(int index, bool* isDefault = nullptr) const;
    virtual void setTabText(int index, const QString& text);
    virtual void setCurrentIndex(int index);
    virtual bool isTabEditable(int index) const;

    int addTab(const QString& text, const QVariant& data = QVariant());
    int insertTab(int index, const QString& text, const QVariant& data = QVariant());
    int count() const { return int(m_tabs.size()); }
    int currentIndex() const { return m_current; }
    QVariant tabData(int index) const;
    void setTabData(int index, const QVariant& data);
    int findData(const QVariant& data) const;
    bool isTabEnabled(int index) const;
    void setTabEnabled(int index, bool enabled);

    // Set by the owner right after construction; nothing in the model reacts to them.
    bool tabsClosable = false;
    bool tabsMovable = false;
    bool tabsEditable = false;
    // Shown as one selected-looking tab while there is no tab at all.
    QString placeholderText;

signals:
    void currentChanged(int index);
    void tabCountChanged();
    void tabMoved(int from, int to);
    void tabTextChanged(int index, const QString&);

protected:
    bool validIndex(int index) const { return index >= 0 && index < count(); }

private:
    QList<Tab> m_tabs;
    int m_current = -1;
};

// Tabs whose data is an archive object number; user actions become object-level operations.
class ArchiveTabBarModel : public BrevixTabBarModel {
public:
    using BrevixTabBarModel::BrevixTabBarModel;

    void removeTab(int index) override;
    void removeOtherTabs(int index) override = 0;
    void moveTab(int from, int to) override = 0;
    void clear() override;
    void setCurrentIndex(int index) override;

    virtual void addObject(quint32 id) = 0;
    virtual void insertObject(int position, quint32 id) = 0;
    virtual void closeObject(quint32 id) = 0;
    // persistent: also empty the stored state; otherwise only this model's list.
    virtual void clearObjects(bool persistent) = 0;
    virtual void setCurrentObject(quint32 id) = 0;
    virtual QString objectText(quint32 id) const = 0;

    // Rebuilds every tab from the stored list and current object (the first tab when the
    // current one is not listed), with one tabCountChanged and currentChanged only when the
    // current index changed.
    void setObjectIds(const QList<quint32>& ids, quint32 current);

protected:
    quint32 objectAt(int index) const { return tabData(index).toUInt(); }
};
