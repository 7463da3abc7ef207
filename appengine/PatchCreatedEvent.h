#pragma once
// Posted to the application when a patch was made: the universe it went to and the fixtures
// patched. The main GUI object hands it to the views concerned. The events that name archive
// objects (created, edit requests) are in object_models/ArchiveObjectEvent.h.

#include <QtCore/QEvent>

#include <set>

// A patch was created: the universe it went to and the fixtures patched.
class PatchCreatedEvent : public QEvent {
public:
    PatchCreatedEvent(qint32 universeId, std::set<quint32> fixtureIds)
        : QEvent(type()), m_universeId(universeId), m_fixtureIds(std::move(fixtureIds))
    {
    }
    static QEvent::Type type();
    qint32 universeId() const { return m_universeId; }
    const std::set<quint32>& fixtureIds() const { return m_fixtureIds; }

private:
    qint32 m_universeId;
    std::set<quint32> m_fixtureIds;
};
