#include "programming/TimelineFragment.h"

#include "archive/Stream.h"
#include "model/StreamSupport.h"

MODEL_REGISTER_RECORD(TimelineFragment)

TimelineFragment::TimelineFragment(const TimelineEl& element, quint32 frameArray, qint32 start, qint32 end,
                                   qint32 fadeIn, qint32 fadeOut)
    : m_start(start)
    , m_end(end)
    , m_fadeIn(fadeIn)
    , m_fadeOut(fadeOut)
    , m_element(element)
    , m_frameArray(frameArray)
{
}

bool TimelineFragment::sharesLinkedRow(const TimelineFragment& other) const
{
    const auto& a = m_element.linkedRows;
    const auto& b = other.m_element.linkedRows;
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (*i < *j)
            ++i;
        else if (*j < *i)
            ++j;
        else
            return true;
    }
    return false;
}

void TimelineFragment::setEnd(quint32 end)
{
    m_end = qint32(end);
    const qint32 type = m_element.type();
    if (type != 2 && type != 6 && type != 209)
        return;
    const quint32 steps = m_element.parameters.stepCount();
    if (steps == 0)
        return;
    const quint32 duration = quint32(m_end) - quint32(m_start);
    const quint32 fade = m_element.parameters.stepFade();
    if (quint64(duration) >= quint64(steps) * fade)
        return;
    m_element.parameters.setStepFade(duration / steps);
}

void TimelineFragment::moveStart(qint32 start)
{
    m_end = start + (m_end - m_start);
    m_start = start;
}

bool TimelineFragment::setElement(const TimelineEl& edit, quint32 frameArray)
{
    bool renew = false;
    if (edit.type() == m_element.type()) {
        renew = m_frameArray != NoFrameArray && m_element.contentDiffers(edit);
    } else if (edit.type() != -1) {
        m_element.setType(edit.type());
        m_frameArray = frameArray;
        renew = frameArray != NoFrameArray;
    }
    m_element.applyEdited(edit);
    return renew;
}

void TimelineFragment::read(InStream& in)
{
    in >> m_start >> m_end >> m_fadeIn >> m_fadeOut;
    if (in.version() <= 200 && m_start < 0)
        m_start = 0;
    Model::readRecord(in, m_element);
    in >> m_frameArray >> m_extra;
}

void TimelineFragment::write(OutStream& out) const
{
    out << m_start << m_end << m_fadeIn << m_fadeOut;
    Model::writeRecord(out, m_element);
    out << m_frameArray << m_extra;
}
