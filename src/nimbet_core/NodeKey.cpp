#include "nimbet_core/NodeKey.h"

bool NodeKey::isNull() const
{
    const bool noType = (m_type.index() == 0 && std::get<0>(m_type) == NoControllerType)
        || (m_type.index() == 1 && std::get<1>(m_type) == NoDeviceType);
    return noType && m_text.isEmpty();
}

int NodeKey::compare(const NodeKey& a, const NodeKey& b)
{
    if (a.m_type.index() != b.m_type.index())
        return a.m_type.index() < b.m_type.index() ? -1 : 1;
    const unsigned va = a.m_type.index() == 0 ? std::get<0>(a.m_type) : std::get<1>(a.m_type);
    const unsigned vb = b.m_type.index() == 0 ? std::get<0>(b.m_type) : std::get<1>(b.m_type);
    if (va != vb)
        return va < vb ? -1 : 1;
    const int text = QString::compare(a.m_text, b.m_text, Qt::CaseSensitive);
    return text < 0 ? -1 : text > 0 ? 1 : 0;
}
