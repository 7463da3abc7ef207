#pragma once
// The project's text slots: named values that dynamic texts show. "time" and "date" are live
// values the generator fills itself and are never slots. Slots come from the project's text slot
// values; callers only change the value of a slot that exists.

#include <QtCore/QString>

#include <map>
#include <mutex>
#include <optional>

class TextGenerator {
public:
    static TextGenerator& instance();

    // Replaces every slot with the project's values (names that are empty, "time" or "date" are
    // dropped).
    void setSlots(const std::map<QString, QString>& values);
    void clearSlots();
    // Takes the slots from the current project's text slot values (misc object 11); none when
    // the project has none. The engine's reloadTextSlots hook calls this.
    void loadProjectSlots();

    bool hasSlot(const QString& name) const;
    std::optional<QString> getSlotValue(const QString& name) const;
    // False, with nothing changed, when the slot does not exist.
    bool setSlotValue(const QString& name, const QString& value);
    static bool isLiveName(const QString& name);

private:
    mutable std::recursive_mutex m_mutex;
    std::map<QString, QString> m_slots;
};
