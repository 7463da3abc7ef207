#pragma once
// The source of the look that the live editor edits. getLook hands out a LookReference, an
// owning handle through which the look stays readable for as long as the handle lives (the
// provider may drop or replace its own copy meanwhile). A reference may refer to no look (the
// object holding it was deleted); the editor then behaves as if it had no provider.

#include <QtCore/QObject>

#include <memory>
#include <utility>

class Look;

class LookReference {
public:
    class AbstractInternal {
    public:
        virtual ~AbstractInternal() = default;
        virtual const Look* get() const = 0;
    };

    // Keeps an owner (a shared pointer to the object holding the look) and reads the look
    // through a getter applied to it.
    template <class Owner, class Getter>
    class Internal : public AbstractInternal {
    public:
        Internal(Owner owner, Getter getter) : m_owner(std::move(owner)), m_getter(std::move(getter)) {}
        const Look* get() const override { return m_getter(m_owner); }

    private:
        Owner m_owner;
        Getter m_getter;
    };

    LookReference() = default;
    explicit LookReference(std::unique_ptr<AbstractInternal> internal) : m_internal(std::move(internal)) {}
    template <class Owner, class Getter>
    static LookReference make(Owner owner, Getter getter)
    {
        return LookReference(std::make_unique<Internal<Owner, Getter>>(std::move(owner), std::move(getter)));
    }

    LookReference(LookReference&&) noexcept = default;
    LookReference& operator=(LookReference&&) noexcept = default;
    LookReference(const LookReference&) = delete;
    LookReference& operator=(const LookReference&) = delete;

    // The look, or null when the reference refers to none.
    const Look* get() const { return m_internal ? m_internal->get() : nullptr; }

private:
    std::unique_ptr<AbstractInternal> m_internal;
};

class LookProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual LookReference getLook() const = 0;

signals:
    // The provider now supplies a different look.
    void lookChanged();
};
