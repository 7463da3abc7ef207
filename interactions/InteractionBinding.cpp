#include "interactions/InteractionBinding.h"

#include "model/StreamSupport.h"

MODEL_REGISTER_CLASS(InteractionBinding)

void InteractionBinding::setSource(const InteractionPropertyKey& key)
{
    m_source = key;
    if (!key.isValid())
        m_transform.reset();
}

void InteractionBinding::setTarget(const InteractionPropertyKey& key)
{
    m_target = key;
    if (!key.isValid())
        m_transform.reset();
}

void InteractionBinding::read(InStream& in)
{
    Model::readRecord(in, m_source);
    Model::readRecord(in, m_target);
    m_transform = InteractionTransforms::readTransform(in);
}

void InteractionBinding::write(OutStream& out) const
{
    Model::writeRecord(out, m_source);
    Model::writeRecord(out, m_target);
    InteractionTransforms::writeTransform(out, m_transform.get());
}
