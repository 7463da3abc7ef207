#pragma once
// The project's text slots and the engine's dynamic texts. Slots are named values that dynamic
// texts show; "time" and "date" are live values the generator fills itself and are never slots.
// Callers only change the value of a slot that exists. Every dynamic text element has one
// TextBuffer under the key (timeline user number << 16 | element number); a slot change
// re-renders the buffers that show it, as their change behaviour says.
//
// One process-wide object; one recursive mutex guards the slots and every buffer. The per-pixel
// path (sample, rasterSize, rasterData, scrollOffset) reads the immutable snapshot a buffer
// publishes after every change, so it never sees a buffer half rebuilt.

#include "io/TextBuffer.h"

#include <QtCore/QString>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

class TextSlotValues;

class TextGenerator {
public:
    static TextGenerator& instance();

    // Replaces every slot with the project's values (names that are empty, "time" or "date" are
    // dropped); slots that buffers show stay, empty.
    void setSlots(const std::map<QString, QString>& values);
    void clearSlots();
    // Takes the slots from the current project's text slot values (misc object 11); none when
    // the project has none. The engine's reloadTextSlots hook calls this.
    void loadProjectSlots();
    // Forgets every buffer and slot (project close).
    void reset();

    bool hasSlot(const QString& name) const;
    std::optional<QString> getSlotValue(const QString& name) const;
    // False, with nothing changed, when the slot does not exist. Re-renders the slot's buffers.
    bool setSlotValue(const QString& name, const QString& value);
    static bool isLiveName(const QString& name);
    std::map<QString, QString> slotValues() const;
    // Re-renders the slot's buffers (the clock calls it for "time" and "date").
    void refreshSlot(const QString& name);
    // An edit of the project's slot values while it runs.
    void onTextSlotValuesChange(const TextSlotValues& oldValues, const TextSlotValues& newValues);

    // Creates or updates the buffer of a dynamic text element.
    void buildBuffer(quint16 timeline, quint16 element, const QString& sourceText,
                     const std::vector<TextSegment>& segments, const TextSettings& settings, quint16 width,
                     quint16 height);
    void refreshFont(quint16 timeline, quint16 element);
    // TextBuffer::NoListener when the pool is full or there is no buffer.
    quint16 addListener(quint16 timeline, quint16 element, TextBuffer::Listener callback, void* context);
    void removeListener(quint16 timeline, quint16 element, quint16 id);
    // Recaches a buffer whose slot change waits for the scroll to loop.
    void recachePending(quint16 timeline, quint16 element);

    // The 16.16 level of target pixel (x, y); 0 without a buffer or outside the text.
    qint32 sample(quint16 timeline, quint16 element, qint32 position, quint8 cycles, qint32 x, qint32 y);
    // Width in the low half, height in the high half; -1 without a buffer.
    qint64 rasterSize(quint16 timeline, quint16 element) const;
    QByteArray rasterData(quint16 timeline, quint16 element) const;
    qint32 scrollOffset(quint16 timeline, quint16 element) const;
    // The buffer's published state (tests and the text media player); null without a buffer.
    std::shared_ptr<const TextRaster> snapshot(quint16 timeline, quint16 element) const;
    // Calls f with the buffer under the mutex; false without a buffer.
    bool inspect(quint16 timeline, quint16 element, const std::function<void(const TextBuffer&)>& f) const;

    // Where buffers find fonts by FontData id; by default the current project's font array.
    void setFontSource(TextBuffer::FontSource source);

    static quint32 key(quint16 timeline, quint16 element) { return quint32(timeline) << 16 | element; }

private:
    TextGenerator();
    struct Slot {
        QString value;
        bool changed = false;
        std::set<quint32> dependents;
    };
    void refreshDependents(const Slot& slot);
    QString slotText(const QString& name) const;
    TextBuffer* findBuffer(quint32 key);
    std::shared_ptr<const TextRaster> findSnapshot(quint32 key) const;

    mutable std::recursive_mutex m_mutex;
    std::map<QString, Slot> m_slots;
    std::map<quint32, TextBuffer> m_buffers;
    TextBuffer::FontSource m_fonts;
    // Moves on whenever any buffer publishes, so the sample cache knows when to look again.
    std::atomic<quint64> m_generation{1};
};

// Installs the generator as the engine's text lookup and as the receiver of the frame-array
// build's dynamic text areas (done once when the generator is first used).
void installTextGeneratorHooks();
