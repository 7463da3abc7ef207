#include "widgets/CustomPropertiesPropertyModel.h"

void SimpleCustomPropertiesPropertyModel::setValue(const QString& name, const QString& value)
{
    const auto it = m_values.constFind(name);
    if (it != m_values.constEnd() && *it == value)
        return;
    if (it == m_values.constEnd() && value.isEmpty())
        return;
    m_values.insert(name, value);
    emit valueChanged(name, value);
}

void SimpleCustomPropertiesPropertyModel::setNames(const QStringList& names)
{
    m_names = names;
    emit namesChanged(m_names);
    for (const QString& name : m_names)
        emit valueChanged(name, m_values.value(name));
}
