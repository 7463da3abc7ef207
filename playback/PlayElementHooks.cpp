#include "playback/PlayElementHooks.h"

#include "playback/AddLook.h"
#include "playback/DaliPlayEl.h"
#include "playback/PlaybackAPI.h"
#include "playback/PlaybackEngine.h"

#include "model/fixtures/Fixture.h"
#include "model/fixtures/PatchRecords.h"

EngineHooks withPlayElementHooks(PlaybackEngine& engine, EngineHooks hooks)
{
    if (!hooks.playFixElement) {
        hooks.playFixElement = [&engine](const Archive::ConstObjectPtr<FixtureElement>& element, const Fixture&,
                                         bool dali) -> std::unique_ptr<PlayFixElement> {
            if (dali) {
                auto made = std::make_unique<DaliPlayFixElement>(engine, element);
                made->initialiseDaliFromProject();
                return made;
            }
            auto made = std::make_unique<PlayFixElement>(element);
            made->initialise();
            return made;
        };
    }
    if (!hooks.daliTarget) {
        hooks.daliTarget = [](PlayFixElement& element, bool add, quint32 line, const Patch::FixtureRecord& entry) {
            // A DALI patch entry names the short address in its start address.
            auto* dali = dynamic_cast<DaliPlayFixElement*>(&element);
            if (!dali || entry.startAddress > 63)
                return;
            if (add)
                dali->addTarget(qint32(line), quint8(entry.startAddress), entry.patchPoint);
            else
                dali->removeTarget(qint32(line), quint8(entry.startAddress), entry.patchPoint);
        };
    }
    if (!hooks.applyOverride) {
        hooks.applyOverride = [&engine](PlaybackBase& overrides, const std::vector<quint32>& elements,
                                        UserApi::OverrideData& data) {
            LevelOverride values;
            values.intensity = data.intensity;
            values.red = data.red;
            values.green = data.green;
            values.blue = data.blue;
            values.temperature = data.temperature;
            values.fade = data.fade;
            values.path = data.path;
            applyLevels(engine, overrides, elements, values);
            data.intensity = values.intensity;
            data.red = values.red;
            data.green = values.green;
            data.blue = values.blue;
            data.temperature = values.temperature;
        };
    }
    return hooks;
}
