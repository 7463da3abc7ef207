#include "appengine/SetSimulationAudioEnabledCommand.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "archive/ArchiveAccess.h"
#include "model/GuiFeature.h"
#include "model/ProjectProperties.h"

#include <QtCore/QCoreApplication>

#include <utility>

namespace {
constexpr quint32 MiscArray = 0;
constexpr quint32 PropertiesObject = 0;
} // namespace

SetSimulationAudioEnabledCommand::SetSimulationAudioEnabledCommand(bool enabled, QUndoCommand* parent)
    : ArchiveCommand(QCoreApplication::translate("SetSimulationAudioEnabledCommand", "Set Simulation Audio Enabled"),
                     parent),
      m_value(enabled)
{
}

bool SetSimulationAudioEnabledCommand::prepare()
{
    const Archive::ConstObjectPtr<ProjectProperties> properties(Archive::getObject(MiscArray, PropertiesObject));
    return properties && properties->isSimulationAudioEnabled() != m_value;
}

void SetSimulationAudioEnabledCommand::swap()
{
    ProjectProperties* properties = Archive::editObject(MiscArray, PropertiesObject).as<ProjectProperties>();
    if (!properties)
        throw std::runtime_error("the project has no properties");
    const bool stored = properties->isSimulationAudioEnabled();
    properties->setSimulationAudioEnabled(m_value);
    m_value = stored;
    if (properties->isSimulationAudioEnabled())
        UsageTracker::addGuiFeatureUse(GuiFeature::TimelineAudio);
    else
        UsageTracker::removeGuiFeatureUse(GuiFeature::TimelineAudio);
}
