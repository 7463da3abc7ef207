#include "widgets/BrevixTabBarModel.h"

BrevixTabBarModel::BrevixTabBarModel(QObject* parent) : QObject(parent) {}

void BrevixTabBarModel::removeTab(int index)
{
    if (!validIndex(index))
        return;
    const bool wasLast = index == count() - 1;
    m_tabs.removeAt(index);
    if (index < m_current || (index == m_current && wasLast)) {
        --m_current;
        emit currentChanged(m_current);
    }
    emit tabCountChanged();
}

void BrevixTabBarModel::removeOtherTabs(int index)
{
    if (!validIndex(index) || count() == 1)
        return;
    const Tab kept = m_tabs.at(index);
    m_tabs = {kept};
    m_current = 0;
    emit currentChanged(0);
    emit tabCountChanged();
}

void BrevixTabBarModel::moveTab(int from, int to)
{
    if (!validIndex(from) || !validIndex(to) || from == to)
        return;
    m_tabs.move(from, to);
    int current = m_current;
    if (m_current == from)
        current = to;
    else if (from < to && m_current > from && m_current <= to)
        --current;
    else if (from > to && m_current >= to && m_current < from)
        ++current;
    if (current != m_current) {
        m_current = current;
        emit currentChanged(current);
    }
    emit tabMoved(from, to);
}

void BrevixTabBarModel::clear()
{
    if (m_tabs.isEmpty())
        return;
    m_tabs.clear();
    m_current = -1;
    emit currentChanged(-1);
    emit tabCountChanged();
}

QString BrevixTabBarModel::tabText(int index, bool*) const
{
    return validIndex(index) ? m_tabs.at(index).text : QString();
}

void BrevixTabBarModel::setTabText(int index, const QString& text)
{
    if (!validIndex(index) || m_tabs.at(index).text == text)
        return;
    m_tabs[index].text = text;
    emit tabTextChanged(index, text);
}

void BrevixTabBarModel::setCurrentIndex(int index)
{
    if (index == m_current)
        return;
    if (index != -1 && (!validIndex(index) || !m_tabs.at(index).enabled))
        return;
    m_current = index;
    emit currentChanged(index);
}

bool BrevixTabBarModel::isTabEditable(int) const
{
    return true;
}

int BrevixTabBarModel::addTab(const QString& text, const QVariant& data)
{
    m_tabs.append(Tab{text, true, data});
    if (count() == 1) {
        m_current = 0;
        emit currentChanged(0);
    }
    emit tabCountChanged();
    return count() - 1;
}

int BrevixTabBarModel::insertTab(int index, const QString& text, const QVariant& data)
{
    if (index < 0 || index > count())
        index = count();
    m_tabs.insert(index, Tab{text, true, data});
    if (m_current >= index) {
        ++m_current;
        emit currentChanged(m_current);
    } else if (count() == 1) {
        m_current = 0;
        emit currentChanged(0);
    }
    emit tabCountChanged();
    return index;
}

QVariant BrevixTabBarModel::tabData(int index) const
{
    return validIndex(index) ? m_tabs.at(index).data : QVariant();
}

void BrevixTabBarModel::setTabData(int index, const QVariant& data)
{
    if (validIndex(index))
        m_tabs[index].data = data;
}

int BrevixTabBarModel::findData(const QVariant& data) const
{
    for (int i = 0; i < count(); ++i)
        if (m_tabs.at(i).data == data)
            return i;
    return -1;
}

bool BrevixTabBarModel::isTabEnabled(int index) const
{
    return validIndex(index) ? m_tabs.at(index).enabled : true;
}

void BrevixTabBarModel::setTabEnabled(int index, bool enabled)
{
    if (validIndex(index))
        m_tabs[index].enabled = enabled;
}

void ArchiveTabBarModel::removeTab(int index)
{
    if (validIndex(index))
        closeObject(objectAt(index));
}

void ArchiveTabBarModel::clear()
{
    clearObjects(true);
}

void ArchiveTabBarModel::setCurrentIndex(int index)
{
    if (validIndex(index) && isTabEnabled(index))
        setCurrentObject(objectAt(index));
}

void ArchiveTabBarModel::setObjectIds(const QList<quint32>& ids, quint32 current)
{
    const int previous = currentIndex();
    const bool wasBlocked = blockSignals(true);
    BrevixTabBarModel::clear();
    for (quint32 id : ids) {
        const int index = addTab(objectText(id), QVariant::fromValue(id));
        if (id == current)
            BrevixTabBarModel::setCurrentIndex(index);
    }
    blockSignals(wasBlocked);
    emit tabCountChanged();
    if (currentIndex() != previous)
        emit currentChanged(currentIndex());
}
