#include "appengine/ProjectColours.h"

#include "archive/ArchiveAccess.h"
#include "archive/Database.h"
#include "model/PanelStates.h"
#include "nimbet_widgets/colour/ColourPalette.h"
#include "nimbet_widgets/colour/ColourSwatch.h"

#include <vector>

ProjectColours::ProjectColours(QObject* parent)
    : QObject(parent)
{
}

ProjectColours::~ProjectColours()
{
    deactivate();
}

void ProjectColours::activate(int databaseId)
{
    deactivate();
    m_databaseId = databaseId;
    std::vector<quint32> swatchColours;
    std::vector<quint32> paletteColours;
    if (Archive::databaseExists(databaseId)) {
        const Archive::ConstObjectPtr<ColourDataState> state(Archive::getObject(StateArray, StateObject, databaseId));
        if (state) {
            swatchColours = state->swatchColours;
            paletteColours = state->paletteColours;
        }
    }

    m_swatch = new ColourSwatch(this);
    m_swatch->setSize(unsigned(swatchColours.size()));
    // Each colour goes to the front: the last first, so the swatch shows the stored order.
    for (auto it = swatchColours.rbegin(); it != swatchColours.rend(); ++it)
        m_swatch->addColour(RGBData::fromArgb(*it));
    m_palette = new ColourPalette(this);
    for (quint32 colour : paletteColours)
        m_palette->addColour(RGBData::fromArgb(colour));

    m_swatch->activate();
    ColourPaletteModel::addPalette(m_palette);
    connect(m_swatch, &ColourSwatch::swatchChanged, this, &ProjectColours::onColourSwatchChanged);
    connect(m_palette, &ColourPalette::changed, this, &ProjectColours::onColourPaletteChanged);
}

void ProjectColours::deactivate()
{
    if (m_swatch) {
        disconnect(m_swatch, nullptr, this, nullptr);
        m_swatch->deactivate();
        delete m_swatch;
    }
    if (m_palette) {
        disconnect(m_palette, nullptr, this, nullptr);
        ColourPaletteModel::removePalette(m_palette);
        delete m_palette;
    }
}

void ProjectColours::onColourSwatchChanged()
{
    // The database refuses edits from inside its change notification (a picker may record a
    // colour from a change handler): write after it, as an edit of its own.
    if (Archive::databaseExists(m_databaseId) && Archive::database(m_databaseId).isCallingTransponders()) {
        QMetaObject::invokeMethod(this, &ProjectColours::onColourSwatchChanged, Qt::QueuedConnection);
        return;
    }
    writeBack(List::Swatch);
}

void ProjectColours::onColourPaletteChanged()
{
    if (Archive::databaseExists(m_databaseId) && Archive::database(m_databaseId).isCallingTransponders()) {
        QMetaObject::invokeMethod(this, &ProjectColours::onColourPaletteChanged, Qt::QueuedConnection);
        return;
    }
    writeBack(List::Palette);
}

void ProjectColours::writeBack(List list)
{
    if (!Archive::databaseExists(m_databaseId))
        return;
    std::vector<quint32> colours;
    if (list == List::Swatch) {
        if (!m_swatch)
            return;
        for (const RGBData& c : m_swatch->colours())
            colours.push_back(c.toArgb());
    } else {
        if (!m_palette)
            return;
        for (const RGBData& c : m_palette->colours())
            colours.push_back(c.toArgb());
    }
    const int databaseId = m_databaseId;
    const auto fill = [&](ColourDataState& state) {
        if (list == List::Swatch)
            state.swatchColours = colours;
        else
            state.paletteColours = colours;
    };
    const bool committed = Archive::runEditTransaction(
        [&] {
            Archive::ObjectPtr edited = Archive::editObject(StateArray, StateObject, databaseId);
            if (auto* state = edited.as<ColourDataState>()) {
                fill(*state);
                return;
            }
            // A project without the state object (an old file) gets one.
            auto* state = new ColourDataState;
            fill(*state);
            Archive::ObjectPtr made(state);
            Archive::ObjectId id = StateObject;
            Archive::addObject(StateArray, id, made, databaseId);
        },
        {}, {}, databaseId);
    if (committed && m_modified)
        m_modified();
}
