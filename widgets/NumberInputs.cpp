#include "widgets/NumberInputs.h"

#include "appengine/usage_tracker/UsageTracker.h"
#include "model/FreeUserNumbers.h"

#include <QtGui/QPalette>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <limits>

namespace {

// Sets the bits first to last (inclusive).
void markRange(FreeNumberSelector::Bits& bits, std::size_t first, std::size_t last)
{
    bits.set(first, last - first + 1, true);
}

} // namespace

// ---- FreeNumberSelector

FreeNumberSelector::FreeNumberSelector(QWidget* parent)
    : QSpinBox(parent)
{
    connect(this, &QSpinBox::valueChanged, this, [this](int value) { onValueChanged(value); });
}

FreeNumberSelector::~FreeNumberSelector() = default;

void FreeNumberSelector::setFreeNumbers(const FreeUserNumbers& pool, unsigned int count)
{
    // A block of no numbers would make every number of every run valid, the first one even
    // beyond the pool; one number is the least a caller can mean.
    const qint64 runLength = std::max(count, 1u);
    const Bits& freeBits = pool.bits();
    const std::size_t capacity = std::min<std::size_t>(pool.capacity(), freeBits.size());
    m_valid = Bits(capacity);

    // The runs of free numbers, found a word at a time: a run starts at a free bit and ends at
    // the next used one. Number 0 is never free, so no run starts at 0.
    const Bits usedBits = ~freeBits;
    std::size_t start = freeBits.find_first();
    if (start == 0)
        start = freeBits.find_next(0);
    while (start < capacity) {
        std::size_t end = usedBits.find_next(start); // the first used number after the run
        if (end > capacity)
            end = capacity;
        // Valid first numbers: start .. end - count, when the run holds `count` numbers.
        const qint64 lastFirst = qint64(end) - runLength;
        if (lastFirst >= qint64(start))
            markRange(m_valid, start, std::size_t(lastFirst));
        if (end >= capacity)
            break;
        start = freeBits.find_next(end);
    }

    const std::size_t first = m_valid.find_first();
    if (first == Bits::npos)
        return;
    std::size_t last = first;
    for (std::size_t n = m_valid.find_next(first); n != Bits::npos; n = m_valid.find_next(n))
        last = n;
    const int intMax = std::numeric_limits<int>::max();
    m_accepted = int(std::min<std::size_t>(first, intMax));
    setMaximum(int(std::min<std::size_t>(last, intMax)));
    setMinimum(m_accepted);
    setValue(m_accepted);
}

bool FreeNumberSelector::isValid(int value) const
{
    if (value == m_accepted)
        return true;
    return value >= 0 && std::size_t(value) < m_valid.size() && m_valid.test(std::size_t(value));
}

void FreeNumberSelector::onValueChanged(int value)
{
    const bool valid = isValid(value);
    if (valid != m_isValid) {
        m_isValid = valid;
        QPalette shown = palette();
        const QColor base = valid ? QColor(255, 255, 255) : QColor(240, 200, 200);
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            shown.setBrush(group, QPalette::Base, QBrush(base));
        setPalette(shown);
    }
    if (valid)
        m_accepted = value;
}

void FreeNumberSelector::stepBy(int steps)
{
    if (steps == 0)
        return;
    qint64 current = value();
    if (steps < 0) {
        for (int i = 0; i < -steps; ++i) {
            qint64 n = std::min<qint64>(current - 1, qint64(m_valid.size()) - 1);
            while (n >= 1 && !m_valid.test(std::size_t(n)))
                --n;
            if (n < 1)
                return;
            current = n;
        }
    } else {
        if (m_valid.empty())
            return;
        for (int i = 0; i < steps; ++i) {
            if (current < 0)
                current = 0;
            if (std::size_t(current) >= m_valid.size() - 1)
                return;
            const std::size_t next = m_valid.find_next(std::size_t(current));
            if (next == Bits::npos)
                return;
            current = qint64(next);
        }
    }
    m_accepted = int(current);
    setValue(int(current));
}

// ---- DeviceNumberSpinBox

DeviceNumberSpinBox::DeviceNumberSpinBox(unsigned int maximumDeviceNumber, QWidget* parent)
    : QSpinBox(parent)
    , m_maximum(maximumDeviceNumber)
{
    setRange(1, int(std::min<unsigned int>(std::max(maximumDeviceNumber, 1u), std::numeric_limits<int>::max())));
}

DeviceNumberSpinBox::~DeviceNumberSpinBox() = default;

bool DeviceNumberSpinBox::setDeviceType(const TypeVariant& type)
{
    std::vector<TypeVariant> types;
    const bool valid = type.index() == 0 ? std::get<0>(type) != NodeKey::NoControllerType
                                         : std::get<1>(type) != NodeKey::NoDeviceType;
    if (valid)
        types.push_back(type);
    return setDeviceTypes(types);
}

bool DeviceNumberSpinBox::setDeviceTypes(const std::vector<TypeVariant>& types)
{
    m_types = types;
    if (!m_types.empty()) {
        for (unsigned int n = 1; n <= m_maximum; ++n) {
            if (!isNumberUsedByAnyType(n)) {
                setValue(int(n));
                setEnabled(true);
                return true;
            }
        }
    }
    setValue(1);
    clear();
    setEnabled(false);
    return false;
}

bool DeviceNumberSpinBox::setDeviceTypes(const std::vector<quint8>& remoteDeviceTypes)
{
    std::vector<TypeVariant> types;
    types.reserve(remoteDeviceTypes.size());
    for (quint8 t : remoteDeviceTypes)
        types.emplace_back(std::in_place_index<0>, t);
    return setDeviceTypes(types);
}

bool DeviceNumberSpinBox::setDeviceTypes(const std::vector<quint16>& otherMakerDeviceTypes)
{
    std::vector<TypeVariant> types;
    types.reserve(otherMakerDeviceTypes.size());
    for (quint16 t : otherMakerDeviceTypes)
        types.emplace_back(std::in_place_index<1>, t);
    return setDeviceTypes(types);
}

bool DeviceNumberSpinBox::isNumberUsedByAnyType(unsigned int number) const
{
    return std::any_of(m_types.begin(), m_types.end(),
                       [&](const TypeVariant& type) { return isNumberUsed(type, number); });
}

bool DeviceNumberSpinBox::stepToFreeNumber(unsigned int& number, bool up) const
{
    for (;;) {
        if (up) {
            if (number >= m_maximum)
                return false;
            ++number;
        } else {
            if (number <= 1)
                return false;
            --number;
        }
        if (!isNumberUsedByAnyType(number))
            return true;
    }
}

void DeviceNumberSpinBox::takeNumber(unsigned int number)
{
    setValue(int(number));
    emit editingFinished();
    selectAll();
}

void DeviceNumberSpinBox::selectFirstFreeFrom(unsigned int start)
{
    if (m_types.empty()) {
        takeNumber(start);
        return;
    }
    for (unsigned int n = std::max(start, 1u); n <= m_maximum; ++n) {
        if (!isNumberUsedByAnyType(n)) {
            takeNumber(n);
            return;
        }
    }
}

void DeviceNumberSpinBox::stepBy(int steps)
{
    if (steps == 0)
        return;
    unsigned int number = unsigned(std::max(value(), 1));
    if (stepToFreeNumber(number, steps > 0))
        takeNumber(number);
}

RemoteDeviceNumberSpinBox::~RemoteDeviceNumberSpinBox() = default;

bool RemoteDeviceNumberSpinBox::isNumberUsed(const TypeVariant& type, unsigned int number) const
{
    const quint8 letter = type.index() == 0 ? std::get<0>(type) : NodeKey::NoControllerType;
    return UsageTracker::isRemoteDeviceNumberUsed({letter, quint8(number)});
}

ThirdPartyDeviceNumberSpinBox::~ThirdPartyDeviceNumberSpinBox() = default;

bool ThirdPartyDeviceNumberSpinBox::isNumberUsed(const TypeVariant& type, unsigned int number) const
{
    const quint16 deviceType = type.index() == 1 ? std::get<1>(type) : NodeKey::NoDeviceType;
    return UsageTracker::isThirdPartyDeviceNumberUsed({deviceType, quint8(number)});
}

// ---- SteppedSpinBox

SteppedSpinBox::SteppedSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
    setRange(1, std::numeric_limits<int>::max());
}

SteppedSpinBox::~SteppedSpinBox() = default;

void SteppedSpinBox::stepBy(int steps)
{
    // The range clamps; computed wide so that a step at the top does not overflow.
    const qint64 wanted = qint64(value()) + steps;
    setValue(int(std::clamp<qint64>(wanted, minimum(), maximum())));
    emit stepped();
}
