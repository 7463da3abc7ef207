// The few record fields the timeline itself reads and adjusts, reached through the operations
// table of the element's record type.

#include "programming/TimelineElParameters.h"

quint16 TimelineElParameters::textSlot() const
{
    return m_record && m_ops->textSlot ? m_ops->textSlot(m_record) : quint16(0xFFFF);
}

void TimelineElParameters::setTextSlot(quint16 slot)
{
    if (m_record && m_ops->setTextSlot)
        m_ops->setTextSlot(m_record, slot);
}

quint32 TimelineElParameters::mediaClipId() const
{
    return m_record && m_ops->mediaClipId ? m_ops->mediaClipId(m_record) : 0xFFFFFFFFu;
}

quint32 TimelineElParameters::stepCount() const
{
    return m_record && m_ops->stepCount ? m_ops->stepCount(m_record) : 0;
}

quint32 TimelineElParameters::stepFade() const
{
    return m_record && m_ops->stepFade ? m_ops->stepFade(m_record) : 0;
}

void TimelineElParameters::setStepFade(quint32 fade)
{
    if (m_record && m_ops->setStepFade)
        m_ops->setStepFade(m_record, fade);
}

int TimelineElParameters::daliFadeCode() const
{
    return m_record && m_ops->daliFadeCode ? m_ops->daliFadeCode(m_record) : 0;
}
