#pragma once
// A fixed-capacity table of engine objects indexed by archive object id, with the same objects
// listed in creation order for stepping. The table owns its objects.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class ObjectTable {
public:
    explicit ObjectTable(std::size_t capacity) : m_slots(capacity, nullptr) {}
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;
    ~ObjectTable() { clear(); }

    std::size_t capacity() const { return m_slots.size(); }
    std::size_t size() const { return m_list.size(); }

    // Null for an id beyond the table or an empty slot.
    T* find(long long id) const
    {
        if (id < 0 || std::size_t(id) >= m_slots.size())
            return nullptr;
        return m_slots[std::size_t(id)];
    }

    // Stores the object at the id. An object already there is replaced at its place in the
    // stepping order and deleted. False (and the object deleted) for an id beyond the table.
    bool insert(long long id, std::unique_ptr<T> object)
    {
        if (id < 0 || std::size_t(id) >= m_slots.size() || !object)
            return false;
        T*& slot = m_slots[std::size_t(id)];
        T* raw = object.release();
        if (slot) {
            for (auto& entry : m_list) {
                if (entry == slot) {
                    entry = raw;
                    break;
                }
            }
            delete slot;
        } else {
            m_list.push_back(raw);
        }
        slot = raw;
        return true;
    }

    // Deletes the object at the id, if any.
    void remove(long long id)
    {
        std::unique_ptr<T> taken(take(id));
    }

    // Takes the object at the id out of the table without deleting it.
    T* take(long long id)
    {
        T* object = find(id);
        if (!object)
            return nullptr;
        m_slots[std::size_t(id)] = nullptr;
        for (auto it = m_list.begin(); it != m_list.end(); ++it) {
            if (*it == object) {
                m_list.erase(it);
                break;
            }
        }
        return object;
    }

    void clear()
    {
        for (T* object : m_list)
            delete object;
        m_list.clear();
        std::fill(m_slots.begin(), m_slots.end(), nullptr);
    }

    // Creation order.
    const std::vector<T*>& list() const { return m_list; }
    auto begin() const { return m_list.begin(); }
    auto end() const { return m_list.end(); }

private:
    std::vector<T*> m_slots;
    std::vector<T*> m_list;
};
