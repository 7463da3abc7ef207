#pragma once
// Looking up the current project's objects from the playback thread.

#include "archive/ArchiveAccess.h"
#include "archive/ObjectPtr.h"

#include <QtCore/QtGlobal>

#include <exception>

// A committed object of the current project, or none (also when no project is open: the engine
// then plays nothing from it rather than failing the pass).
template <class T>
Archive::ConstObjectPtr<T> projectObject(quint32 arrayId, quint32 objectId)
{
    try {
        return Archive::ConstObjectPtr<T>(Archive::getObject(arrayId, objectId).slot());
    } catch (const std::exception&) {
        return {};
    }
}
