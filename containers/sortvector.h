#pragma once
// An owning container of polymorphic elements that each carry a small integer identity (their
// index). A vector of slots finds an element by index in one access; an intrusive doubly linked
// list keeps the elements in ascending index order for iteration without sorting. Slots grow in
// steps up to a fixed maximum, so a damaged or runaway index can never grow the container beyond
// it.

#include "nimbet_core/Assert.h"

#include <QtCore/QtGlobal>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace sortvector_detail {
[[noreturn]] void failUnlink();
[[noreturn]] void failIterator();
} // namespace sortvector_detail

template <class T>
struct list_node {
    T* next = nullptr;
    T* prev = nullptr;
};

// Base of the elements a sortvector holds.
class sortvector_el {
public:
    sortvector_el() = default;
    // A copy carries the index but is linked into no list.
    sortvector_el(const sortvector_el& other)
        : m_id(other.m_id)
    {
    }
    sortvector_el& operator=(const sortvector_el& other)
    {
        m_id = other.m_id;
        return *this;
    }
    virtual ~sortvector_el();
    // True when this element's index is smaller than the other's.
    virtual bool lessThan(const sortvector_el& other) const { return m_id < other.m_id; }
    // A heap copy of the element, index included, not linked.
    virtual sortvector_el* clone() const = 0;

    quint16 getId() const { return m_id; }

private:
    template <class>
    friend class poly_list;
    template <class>
    friend class sortvector;

    list_node<sortvector_el> m_links;
    bool m_linked = false;
    quint16 m_id = 0;
};

// The intrusive list of sortvector elements, in the order they were linked.
template <class T>
class poly_list {
public:
    class iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;

        iterator() = default;
        iterator(sortvector_el* node, const poly_list* list)
            : m_node(node)
            , m_list(list)
        {
        }
        T& operator*() const
        {
            if (!m_node)
                sortvector_detail::failIterator();
            return static_cast<T&>(*m_node);
        }
        T* operator->() const { return &**this; }
        iterator& operator++()
        {
            if (!m_node)
                sortvector_detail::failIterator();
            m_node = m_node->m_links.next;
            return *this;
        }
        iterator operator++(int)
        {
            iterator old = *this;
            ++*this;
            return old;
        }
        iterator& operator--()
        {
            m_node = m_node ? m_node->m_links.prev : (m_list ? m_list->m_last : nullptr);
            if (!m_node)
                sortvector_detail::failIterator();
            return *this;
        }
        iterator operator--(int)
        {
            iterator old = *this;
            --*this;
            return old;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.m_node == b.m_node; }
        sortvector_el* node() const { return m_node; }

    private:
        sortvector_el* m_node = nullptr;
        const poly_list* m_list = nullptr;
    };

    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const sortvector_el* node)
            : m_node(node)
        {
        }
        const_iterator(const iterator& it)
            : m_node(it.node())
        {
        }
        const T& operator*() const
        {
            if (!m_node)
                sortvector_detail::failIterator();
            return static_cast<const T&>(*m_node);
        }
        const T* operator->() const { return &**this; }
        const_iterator& operator++()
        {
            if (!m_node)
                sortvector_detail::failIterator();
            m_node = m_node->m_links.next;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_node == b.m_node; }

    private:
        const sortvector_el* m_node = nullptr;
    };

    poly_list() = default;
    poly_list(const poly_list&) = delete;
    poly_list& operator=(const poly_list&) = delete;

    iterator begin() { return iterator(m_first, this); }
    iterator end() { return iterator(nullptr, this); }
    const_iterator begin() const { return const_iterator(m_first); }
    const_iterator end() const { return const_iterator(nullptr); }
    bool empty() const { return m_first == nullptr; }
    T* first() const { return static_cast<T*>(m_first); }
    T* last() const { return static_cast<T*>(m_last); }

    // Links the element after `after` (at the front when null).
    void linkAfter(sortvector_el* after, sortvector_el* element)
    {
        element->m_links.prev = after;
        element->m_links.next = after ? after->m_links.next : m_first;
        if (element->m_links.next)
            element->m_links.next->m_links.prev = element;
        else
            m_last = element;
        if (after)
            after->m_links.next = element;
        else
            m_first = element;
        element->m_linked = true;
    }
    void append(sortvector_el* element) { linkAfter(m_last, element); }

    void unlink(sortvector_el* element)
    {
        if (!element || !element->m_linked)
            sortvector_detail::failUnlink();
        if (element->m_links.prev)
            element->m_links.prev->m_links.next = element->m_links.next;
        else
            m_first = element->m_links.next;
        if (element->m_links.next)
            element->m_links.next->m_links.prev = element->m_links.prev;
        else
            m_last = element->m_links.prev;
        element->m_links = {};
        element->m_linked = false;
    }

    // Unlinks and deletes the elements from `from` up to (not including) `to`.
    void eraseRange(iterator from, iterator to)
    {
        // The end position must be reachable before anything is deleted.
        for (sortvector_el* n = from.node(); n != to.node(); n = n->m_links.next)
            if (!n)
                sortvector_detail::failIterator();
        sortvector_el* n = from.node();
        while (n != to.node()) {
            sortvector_el* next = n->m_links.next;
            unlink(n);
            delete n;
            n = next;
        }
    }

private:
    sortvector_el* m_first = nullptr;
    sortvector_el* m_last = nullptr;
};

template <class T>
class sortvector {
public:
    using iterator = typename poly_list<T>::iterator;
    using const_iterator = typename poly_list<T>::const_iterator;
    static constexpr quint32 NoIndex = 0xFFFFFFFFu;

    // The step is lowered to the maximum when larger; `step` empty slots are made at once.
    explicit sortvector(quint32 step = 256, quint32 maximum = 16384)
        : m_maximum(std::min<quint32>(maximum, 65536))
        , m_step(std::max<quint32>(1, std::min(step, m_maximum)))
    {
        m_slots.resize(std::min(m_step, m_maximum), nullptr);
    }

    sortvector(const sortvector& other)
        : m_count(other.m_count)
        , m_maximum(other.m_maximum)
        , m_step(other.m_step)
        , m_highest(other.m_highest)
    {
        m_slots.resize(other.m_slots.size(), nullptr);
        for (const T& element : other) {
            T* copy = static_cast<T*>(element.clone());
            m_list.append(copy);
        }
        for (T& element : *this)
            m_slots[element.getId()] = &element;
    }

    sortvector& operator=(const sortvector& other)
    {
        if (this != &other) {
            sortvector copy(other);
            swap(copy);
        }
        return *this;
    }

    ~sortvector() { clear(); }

    void swap(sortvector& other)
    {
        // The list heads hold plain pointers to the elements, so swapping them moves the lists.
        std::swap(m_slots, other.m_slots);
        std::swap(m_count, other.m_count);
        std::swap(m_maximum, other.m_maximum);
        std::swap(m_step, other.m_step);
        std::swap(m_highest, other.m_highest);
        swapLists(other);
    }

    // Takes the element and returns its index, or NoIndex when no index could be given (the
    // element then stays with the caller). requested -1 takes the first free slot.
    quint32 add(std::unique_ptr<T>& element, qint64 requested = -1)
    {
        if (!element)
            return NoIndex;
        quint32 index = NoIndex;
        if (requested == -1) {
            index = firstFree();
            if (index == NoIndex) {
                m_slots.resize(std::min<std::size_t>(m_slots.size() + m_step, m_maximum), nullptr);
                index = firstFree();
            }
            if (index == NoIndex)
                return NoIndex;
        } else {
            if (requested < 0 || requested >= qint64(m_maximum))
                return NoIndex;
            const quint32 r = quint32(requested);
            if (r >= m_slots.size()) {
                const std::size_t grown =
                    m_slots.size() + std::size_t(m_step) * ((r - m_slots.size()) / m_step + 1);
                m_slots.resize(std::min<std::size_t>(grown, m_maximum), nullptr);
            }
            if (r >= m_slots.size() || m_slots[r] != nullptr)
                return NoIndex;
            index = r;
        }
        T* raw = element.release();
        raw->m_id = quint16(index);
        sortvector_el* after = m_list.last();
        while (after && !after->lessThan(*raw))
            after = after->m_links.prev;
        m_list.linkAfter(after, raw);
        ++m_count;
        m_slots[index] = raw;
        m_highest = std::max<qint32>(m_highest, qint32(index));
        return index;
    }

    T& at(quint32 id)
    {
        NIMBET_ASSERT(id < m_slots.size() && m_slots[id] != nullptr);
        return *m_slots[id];
    }
    const T& at(quint32 id) const
    {
        NIMBET_ASSERT(id < m_slots.size() && m_slots[id] != nullptr);
        return *m_slots[id];
    }
    // The element at an index, null when there is none.
    T* find(quint32 id) const { return id < m_slots.size() ? m_slots[id] : nullptr; }
    bool exists(quint32 id) const { return id < m_slots.size() && m_slots[id] != nullptr; }

    void erase(quint32 id)
    {
        NIMBET_ASSERT(exists(id));
        T* element = m_slots[id];
        m_list.unlink(element);
        --m_count;
        m_slots[id] = nullptr;
        delete element;
        updateHighest();
    }

    iterator erase(iterator it)
    {
        if (it == end())
            sortvector_detail::failIterator();
        NIMBET_ASSERT(exists(it->getId()));
        T* element = &*it;
        iterator next = std::next(it);
        m_slots[element->getId()] = nullptr;
        m_list.unlink(element);
        --m_count;
        delete element;
        updateHighest();
        return next;
    }

    void clear()
    {
        m_list.eraseRange(m_list.begin(), m_list.end());
        std::fill(m_slots.begin(), m_slots.end(), nullptr);
        m_count = 0;
        m_highest = -1;
    }

    iterator begin() { return m_list.begin(); }
    iterator end() { return m_list.end(); }
    const_iterator begin() const { return m_list.begin(); }
    const_iterator end() const { return m_list.end(); }

    quint32 size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    qint32 highestIndex() const { return m_highest; }
    quint32 slotCount() const { return quint32(m_slots.size()); }
    quint32 maximumSize() const { return m_maximum; }
    quint32 growthStep() const { return m_step; }

private:
    quint32 firstFree() const
    {
        // Elements mostly fill the slots from 0 upwards: when every slot below the count is
        // taken, the first free one lies above the highest index.
        if (m_highest + 1 == qint32(m_count))
            return m_count < m_slots.size() ? m_count : NoIndex;
        for (std::size_t i = 0; i < m_slots.size(); ++i)
            if (!m_slots[i])
                return quint32(i);
        return NoIndex;
    }

    void updateHighest()
    {
        // The list is in ascending index order: its last element has the highest index.
        T* last = m_list.last();
        m_highest = last ? qint32(last->getId()) : -1;
    }

    void swapLists(sortvector& other);

    std::vector<T*> m_slots;
    poly_list<T> m_list;
    quint32 m_count = 0;
    quint32 m_maximum;
    quint32 m_step;
    qint32 m_highest = -1;
};

template <class T>
void sortvector<T>::swapLists(sortvector& other)
{
    // Relink every element of both lists into the other container's list.
    std::vector<T*> mine;
    std::vector<T*> theirs;
    for (T& e : m_list)
        mine.push_back(&e);
    for (T& e : other.m_list)
        theirs.push_back(&e);
    for (T* e : mine)
        m_list.unlink(e);
    for (T* e : theirs)
        other.m_list.unlink(e);
    for (T* e : theirs)
        m_list.append(e);
    for (T* e : mine)
        other.m_list.append(e);
}
