#pragma once
// Which of the program's optional features the user has switched off, left to the program or
// switched on, per project.

#include "model/ArchiveTypes.h"

#include "nimbet_core/ProductCatalogue.h"

#include <map>

class GuiFeatures : public Archive::ObjectBase {
public:
    static constexpr quint32 ArchiveTypeId = 100;

    enum State : qint32 {
        Disabled = 0, // never available
        Auto = 1,     // made available when needed
        Enabled = 2,  // always available
    };

    static constexpr int FeatureCount = 52;
    // Features 0-51 by their default state, and those where Auto is not allowed (their union).
    static constexpr quint64 DefaultDisabledMask = 0x47F0CD0940000ull;
    static constexpr quint64 DefaultEnabledMask = 0x200000908C000ull;
    static constexpr quint64 AutoNotAllowedMask = DefaultDisabledMask | DefaultEnabledMask;

    static State defaultState(int feature);
    static bool isAutoAllowed(int feature);
    // The name the GUI shows (translation context "GuiFeature"); "Unknown" for features without
    // one. Features 16, 25, 26 and 35 carry model names of the edition.
    static QString featureName(int feature, EditionIndex edition);
    static QString stateName(State state);

    // Every feature 0-51 with its default state.
    GuiFeatures();

    // 0 for a feature without an entry.
    qint32 getFeatureState(qint32 feature) const;
    // Ignored for a feature without an entry, and for a state outside 0-255 (the stored range).
    void setFeatureState(qint32 feature, qint32 state);
    const std::map<qint32, qint32>& states() const { return m_states; }

    friend bool operator==(const GuiFeatures& a, const GuiFeatures& b) { return a.m_states == b.m_states; }

    // uint8 count, then per feature in ascending order uint8 id, uint8 state. Reading turns Auto
    // into Disabled where Auto is not allowed and keeps the defaults of features not stored.
    void read(InStream& in) override;
    void write(OutStream& out) const override;
    quint32 typeId() const override { return ArchiveTypeId; }
    GuiFeatures* clone() const override { return new GuiFeatures(*this); }

private:
    std::map<qint32, qint32> m_states;
};
