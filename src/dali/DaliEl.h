#pragma once
// The DALI element of a look: the channel values a look, a DALI scene play-out or a DALI action
// gives one DALI fixture, with a DALI fade-time code and a flag. Channel 0 is the level.

#include <QtCore/QtGlobal>

#include <map>

class InStream;
class OutStream;

class DaliEl {
public:
    static constexpr quint32 ArchiveTypeId = 275;
    // The record that held one value of the layout of version 194.
    static constexpr int LegacyValueTag = 408;
    static constexpr quint8 NoFade = 255;

    // Channels 0 to 3 give 255, channel 4 gives 128, every other channel 0.
    static quint8 defaultValue(quint8 channel);

    quint8 value(quint8 channel) const;
    bool hasValue(quint8 channel) const { return m_values.count(channel) != 0; }
    void setValue(quint8 channel, quint8 value) { m_values[channel] = value; }
    // The stored value or the default, inverted when asked; 255 is sent as 254.
    quint8 outputValue(quint8 channel, bool invert) const;
    // Takes every channel value of the other element.
    void merge(const DaliEl& other);
    // Exactly one channel is stored, and it is channel 0.
    bool isLevelOnly() const { return m_values.size() == 1 && m_values.begin()->first == 0; }

    const std::map<quint8, quint8>& values() const { return m_values; }
    quint8 fadeCode = NoFade;
    bool flag = false;

    // The fields inside the owner's tag 275.
    void read(InStream& in);
    void write(OutStream& out) const;

    friend bool operator==(const DaliEl&, const DaliEl&) = default;

private:
    std::map<quint8, quint8> m_values;
};
